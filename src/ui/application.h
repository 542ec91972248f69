// The application object and the one place where errors that escape an
// event handler end up: they are shown in an error box under the
// application's title with the error's text, and the editor goes on.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include <QApplication>
#include <QKeySequence>

namespace halvesk {

constexpr const char* kApplicationTitle = "Halvesk";

// The text an escaped error shows: its message with a full stop added when
// it lacks one ("Out of memory." for an allocation failure).
std::string ErrorBoxText(std::exception_ptr error);

// Shows error in the default error box (through the core's message boxes,
// which the window routes to its prompts).
void ReportError(std::exception_ptr error);

// Runs a handler; an error that escapes it is reported and false returned.
// Every window binding goes through here, so an error never unwinds through
// the toolkit's own frames.
bool RunGuarded(const std::function<void()>& handler);

// The platform's standard key for an action, or the usual one where the
// platform has none (a desktop without a key theme leaves Save As, and
// sometimes Quit, empty).
QList<QKeySequence> StandardKeyOr(QKeySequence::StandardKey key, QKeySequence usual);

// QApplication whose event delivery reports escaped errors as well, for
// anything that reaches the windows without a binding of ours.
class HalveskApplication : public QApplication {
public:
  HalveskApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace halvesk
