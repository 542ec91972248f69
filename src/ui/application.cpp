#include "ui/application.h"

#include <new>

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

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

namespace {

// Whether the field that has the keyboard has typing of its own that Undo
// (or Redo) would take back: text typed and not yet applied. A field
// showing what is applied has none, and the key goes to the document's
// history, as in desktop editors.
// Only single-line fields are judged so; any other widget keeps its keys.
bool FieldTakesUndo(QObject* receiver, bool redo) {
  auto* spin = qobject_cast<QAbstractSpinBox*>(receiver);
  auto* line = qobject_cast<QLineEdit*>(receiver);
  if (!spin && line) spin = qobject_cast<QAbstractSpinBox*>(line->parentWidget());
  if (auto* numbers = qobject_cast<QSpinBox*>(spin)) {
    bool ok = false;
    const int typed = numbers->locale().toInt(numbers->cleanText(), &ok);
    return !redo && (!ok || typed != numbers->value());
  }
  if (spin || !line || line->isReadOnly()) return true;
  return redo ? line->isRedoAvailable() : line->isUndoAvailable() && line->isModified();
}

}  // namespace

bool HalveskApplication::notify(QObject* receiver, QEvent* event) {
  try {
    if (event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(event);
      const bool undo = key->matches(QKeySequence::Undo), redo = key->matches(QKeySequence::Redo);
      // Left unaccepted, the key reaches the window's Undo or Redo.
      if ((undo || redo) && !FieldTakesUndo(receiver, redo)) return false;
    }
    return QApplication::notify(receiver, event);
  } catch (...) {
    ReportError(std::current_exception());
    return false;
  }
}

}  // namespace halvesk
