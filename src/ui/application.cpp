/*
 * Turns exceptions that escape event handling into an error box. RunGuarded catches around a
 * single handler, notify around the whole of Qt's delivery of an event, and both answer false
 * after handing the exception to ReportError.
 */
#include "ui/application.h"

#include <new>

#include "platform/message_box.h"

namespace halvesk {

std::string ErrorBoxText(std::exception_ptr error) {
  std::string text;
  // Rethrowing recovers the type behind the pointer. bad_alloc has to be caught before its base
  // std::exception, or its own text would never be used.
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    text = "Out of memory";
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "Unknown error";
  }
  // The emptiness test comes first because back() needs at least one character; an empty message
  // becomes a lone full stop.
  if (text.empty() || text.back() != '.') text += '.';
  return text;
}

void ReportError(std::exception_ptr error) { ShowMessage(ErrorBoxText(error), kApplicationTitle, MsgIcon::Error); }

bool RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (...) {
    ReportError(std::current_exception());
    return false;
  }
}

QList<QKeySequence> StandardKeyOr(QKeySequence::StandardKey key, QKeySequence usual) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (keys.isEmpty()) keys.append(usual);
  return keys;
}

HalveskApplication::HalveskApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(kApplicationTitle);
  setApplicationVersion(HALVESK_VERSION);
}

bool HalveskApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportError(std::current_exception());
    return false;
  }
}

}  // namespace halvesk
