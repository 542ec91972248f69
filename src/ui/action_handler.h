// The one place that says which of the window's actions and buttons can be
// used now: each control follows the core's check for its operation, and
// after every report of the documents and the selection the handler
// enables it, or disables it with the reason as its tooltip. The views
// make their controls and register them here; none of them sets its
// controls' enabled state itself.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "model/command_checks.h"

class QAbstractButton;
class QAction;

namespace halvesk {

class BankSignal;
class DocumentSignal;
class FolderSignal;
class SelectionSignal;

class ActionHandler : public QObject {
  Q_OBJECT
public:
  ActionHandler(const Workspace& workspace, DocumentSignal& doc, SelectionSignal& picked, BankSignal& bank, FolderSignal& folder,
                QObject* parent = nullptr);

  using CheckFn = Check (*)(const Workspace&);
  void Follow(QAction* action, CheckFn check);
  void Follow(QAbstractButton* button, CheckFn check);
  // An action whose text names what it would do ("&Undo Add Sound # 3"),
  // given again with each refresh.
  void FollowText(QAction* action, std::function<QString()> text);

  // Every control as the workspace stands now.
  void Refresh();

private:
  struct Control {
    QPointer<QObject> Object;
    CheckFn Verdict = nullptr;
    std::function<QString()> Text;
  };
  void Apply(const Control& c) const;

  const Workspace& workspace_;
  std::vector<Control> controls_;
};

}  // namespace halvesk
