// The main window.
#pragma once

#include <QMainWindow>

namespace halvesk {

class PrincipalFrm : public QMainWindow {
  Q_OBJECT
public:
  explicit PrincipalFrm(QWidget* parent = nullptr);

private:
  void FormCreate();
};

}  // namespace halvesk
