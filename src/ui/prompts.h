// What the windows ask of the user: a file from the shared open dialog, a
// message box, a yes/no/cancel question, a dialog of the window's own. The application answers with real
// Qt dialogs (QtPrompts); tests answer from a script, so they drive the real
// widgets without timers or clicks on a screen.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "model/progress.h"
#include "platform/message_box.h"

class QDialog;
class QFileDialog;
class QWidget;

namespace halvesk {

enum class Answer { Yes, No, Cancel };
// The buttons of a question: Yes, No and Cancel where No does something of
// its own; Yes and Cancel where declining is all there is to it.
enum class Choices { YesNoCancel, YesCancel };

class Prompts {
public:
  virtual ~Prompts() = default;

  // Shows dialog as the caller prepared it (title, filter, empty file name)
  // and returns the chosen file's full path, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(QFileDialog& dialog) = 0;

  // A message box with one OK button and no owner window; returns once it is
  // closed. A box that does not block the windows leaves them usable while
  // it is open (the About box).
  virtual void Message(const std::string& text, const std::string& caption, MsgIcon icon, bool blocksWindows = true) = 0;

  // A question with the given buttons; closing the box answers Cancel.
  virtual Answer Ask(const std::string& text, const std::string& caption, Choices choices = Choices::YesNoCancel) = 0;

  // Runs a dialog of the window's own (its fields as the caller set them)
  // until the user accepts or cancels it; true when accepted.
  virtual bool Run(QDialog& dialog) = 0;

  // Runs work off the window's thread, the windows kept responsive: a
  // progress dialog over parent (titled title, saying label) shows how far
  // it is once it lasts, and its Cancel asks the work to stop at its next
  // step; nothing else can be started in the window meanwhile. An error
  // the work raised is raised here; false when it stopped on a Cancel.
  bool RunWork(QWidget* parent, const std::string& title, const std::string& label, const std::function<void(const Progress&)>& work);

  // The program is ending at a request of the system: from now on nothing
  // is shown and nothing waits on the user (files: none; questions:
  // Cancel; dialogs: cancelled).
  void EndNow() { ending_ = true; }
  bool Ending() const { return ending_; }

protected:
  // Asked, off the window's thread, at each step of the work RunWork runs
  // (by its label): true stops it there as a Cancel does (what a scripted
  // user answers).
  virtual bool CancelsWork(const std::string& label, std::size_t done, std::size_t total) {
    (void)label, (void)done, (void)total;
    return false;
  }

  bool ending_ = false;
};

// The real dialogs: QFileDialog::exec and QMessageBox without a parent.
class QtPrompts : public Prompts {
public:
  std::optional<std::string> ChooseFile(QFileDialog& dialog) override;
  void Message(const std::string& text, const std::string& caption, MsgIcon icon, bool blocksWindows = true) override;
  Answer Ask(const std::string& text, const std::string& caption, Choices choices = Choices::YesNoCancel) override;
  bool Run(QDialog& dialog) override;
};

// A filter in the "Name|*.a;*.b" form of the open dialogs, as a Qt name
// filter whose patterns also match upper-case names (the games ship
// LEVEL1.PHD and MAIN.SFX, and Linux file names are case-sensitive).
std::string QtNameFilter(const std::string& filter);

// The open dialogs' filter for level files, in that form.
extern const char* const kLevelFilter;

}  // namespace halvesk
