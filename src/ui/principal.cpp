#include "ui/principal.h"

namespace halvesk {

PrincipalFrm::PrincipalFrm(QWidget* parent) : QMainWindow(parent) { FormCreate(); }

void PrincipalFrm::FormCreate() {
  setWindowTitle(QStringLiteral("Halvesk v1.0 by Quorvane"));
  setFixedSize(574, 314);
}

}  // namespace halvesk
