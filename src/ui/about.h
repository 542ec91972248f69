// The readme window: the text of Readme.txt, read once when the window is
// created, in an editable view that fills the window. Nothing typed into it
// is saved. Closing it only hides it.
#pragma once

#include <QWidget>
#include <string>

class QPlainTextEdit;

namespace halvesk {

class About : public QWidget {
  Q_OBJECT
public:
  explicit About(QWidget* parent = nullptr);

  // Empties the view and fills it with the lines of folder + "Readme.txt",
  // as single-byte text. A file that cannot be read raises "Cannot open file
  // PATH" and leaves the view empty.
  void FormCreate(const std::string& folder);

  // Shows the window without blocking the main window: centred over it the
  // first time, brought to the front when it is already shown.
  void ShowBeside(const QWidget& mainWindow);

  QPlainTextEdit* Memo1 = nullptr;

private:
  bool placed_ = false;
};

}  // namespace halvesk
