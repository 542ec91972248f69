/*
 * Keeps a list of controls, each with a check or a text function, and applies them to the
 * workspace. Follow and FollowText add an entry and apply it at once, so a control is right before
 * the first signal comes; after that, a change from any of the four signals refreshes the whole
 * list. The workspace is held by reference and has to outlive the handler.
 */
#include "ui/action_handler.h"

#include <QAbstractButton>
#include <QAction>

#include "ui/application.h"
#include "ui/bank_signal.h"
#include "ui/document_signal.h"
#include "ui/folder_signal.h"
#include "ui/selection_signal.h"

namespace halvesk {

ActionHandler::ActionHandler(const Workspace& workspace, DocumentSignal& doc, SelectionSignal& picked, BankSignal& bank,
                             FolderSignal& folder, QObject* parent)
    : QObject(parent), workspace_(workspace) {
  auto refresh = [this] { RunGuarded([&] { Refresh(); }); };
  connect(&doc, &DocumentSignal::Changed, this, refresh);
  connect(&picked, &SelectionSignal::Changed, this, refresh);
  connect(&bank, &BankSignal::Changed, this, refresh);
  connect(&folder, &FolderSignal::Changed, this, refresh);
}

void ActionHandler::Follow(QAction* action, CheckFn check) {
  controls_.push_back({action, check, {}});
  Apply(controls_.back());
}

void ActionHandler::Follow(QAbstractButton* button, CheckFn check) {
  controls_.push_back({button, check, {}});
  Apply(controls_.back());
}

void ActionHandler::FollowText(QAction* action, std::function<QString()> text) {
  controls_.push_back({action, nullptr, std::move(text)});
  Apply(controls_.back());
}

void ActionHandler::Refresh() {
  for (const Control& c : controls_) Apply(c);
}

void ActionHandler::Apply(const Control& c) const {
  // The pointer turns null when the control is deleted; its entry stays in the list and is passed
  // over.
  if (!c.Object) return;
  auto* action = qobject_cast<QAction*>(c.Object.data());
  auto* button = qobject_cast<QAbstractButton*>(c.Object.data());
  if (c.Text && action) action->setText(c.Text());
  // Entries made by FollowText carry no check, so their enabled state and tooltip are left alone.
  if (!c.Verdict) return;
  const Check check = c.Verdict(workspace_);
  const QString tip = QString::fromStdString(check.Enabled() ? check.Note : check.Why);
  if (action) {
    action->setEnabled(check.Enabled());
    // With nothing to tell, the tooltip is the action's own text without the mnemonic mark:
    // "&Undo" shows as "Undo".
    action->setToolTip(tip.isEmpty() ? action->text().remove('&') : tip);
  } else if (button) {
    button->setEnabled(check.Enabled());
    button->setToolTip(tip);
  }
}

}  // namespace halvesk
