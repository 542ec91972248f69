/*
 * Turns the Prompts interface into real Qt dialogs, and runs long work on a second thread while
 * the window's thread shows its progress. File filters pass through QtNameFilter, which rewrites
 * the "Name|patterns" form into Qt's own. Each prompt tests ending_ first, so once EndNow has been
 * called it returns the cancelled answer without showing anything. RunWork shares only atomics
 * with its worker while that runs; the exception and the file faults are read back after the join.
 */
#include "ui/prompts.h"

#include <cctype>

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <thread>

#include "platform/files.h"
#include "ui/paths.h"

namespace halvesk {

const char* const kLevelFilter = "Tomb Raider Files(*.phd,*.tub,*.tr2)|*.phd;*.tub;*.tr2";
namespace {

// "*.phd" becomes "*.[pP][hH][dD]": each letter matches either case.
std::string EitherCase(const std::string& pattern) {
  // The cast keeps bytes above 127 from reaching isalpha as negative values, which is undefined.
  // Digits, dots and stars pass unchanged, so "*.tr2" becomes "*.[tT][rR]2".
  std::string out;
  for (char c : pattern) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      out += '[';
      out += static_cast<char>(std::tolower(u));
      out += static_cast<char>(std::toupper(u));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

// "Levels|*.phd;*.tub" gives "Levels (*.[pP][hH][dD] *.[tT][uU][bB])". A filter without a bar is
// returned as it is.
std::string QtNameFilter(const std::string& filter) {
  const size_t bar = filter.find('|');
  if (bar == std::string::npos) return filter;
  std::string patterns;
  std::string rest = filter.substr(bar + 1);
  size_t start = 0;
  // Empty pieces, as in "*.a;;*.b", are skipped. After the last piece start is size + 1, which
  // ends the loop.
  while (start <= rest.size()) {
    size_t end = rest.find(';', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) {
      if (!patterns.empty()) patterns += ' ';
      patterns += EitherCase(rest.substr(start, end - start));
    }
    start = end + 1;
  }
  return filter.substr(0, bar) + " (" + patterns + ")";
}

std::optional<std::string> QtPrompts::ChooseFile(QFileDialog& dialog) {
  if (ending_) return std::nullopt;
  const int result = dialog.exec();
  // The dialog is kept for the next Open; the file name's completion list can
  // outlive it on screen and take the keys meant for the main window.
  for (QCompleter* completer : dialog.findChildren<QCompleter*>())
    if (completer->popup()) completer->popup()->hide();
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList files = dialog.selectedFiles();
  if (files.isEmpty() || files.first().isEmpty()) return std::nullopt;
  return PathBytes(files.first());
}

void QtPrompts::Message(const std::string& text, const std::string& caption, MsgIcon icon, bool blocksWindows) {
  if (ending_) return;
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  box.setIcon(icon == MsgIcon::Error     ? QMessageBox::Critical
              : icon == MsgIcon::Warning ? QMessageBox::Warning
                                         : QMessageBox::NoIcon);
  box.setStandardButtons(QMessageBox::Ok);
  box.setWindowModality(blocksWindows ? Qt::ApplicationModal : Qt::NonModal);
  box.exec();
}

Answer QtPrompts::Ask(const std::string& text, const std::string& caption, Choices choices) {
  if (ending_) return Answer::Cancel;
  QMessageBox box;
  box.setWindowTitle(QString::fromStdString(caption));
  box.setText(QString::fromStdString(text));
  box.setIcon(QMessageBox::Question);
  box.setStandardButtons(choices == Choices::YesCancel ? QMessageBox::Yes | QMessageBox::Cancel
                                                       : QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  box.setDefaultButton(QMessageBox::Yes);
  // Escape and the close button count as Cancel, so dismissing the question never answers Yes or
  // No.
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

bool QtPrompts::Run(QDialog& dialog) { return !ending_ && dialog.exec() == QDialog::Accepted; }

bool Prompts::RunWork(QWidget* parent, const std::string& title, const std::string& label,
                      const std::function<void(const Progress&)>& work) {
  // The worker holds these locals by reference, so no path may leave the function before the join.
  std::atomic<bool> cancel{false}, finished{false};
  std::atomic<std::size_t> done{0}, total{0};
  std::exception_ptr error;
  // The worker meets the file faults a test armed here, and gives back
  // those it did not meet.
  ArmedFaults faults = TakeFileFaults();
  std::thread worker([&] {
    ArmFileFaults(faults);
    try {
      // Each step stores its counts and returns false once the work should stop. CancelsWork runs
      // on the worker here, so an override must not touch widgets.
      work([&](std::size_t d, std::size_t t) {
        done = d;
        total = t;
        return !cancel && !CancelsWork(label, d, t);
      });
    } catch (...) {
      error = std::current_exception();
    }
    faults = TakeFileFaults();
    finished = true;
  });
  // When the program is already ending the work still runs to its end, only without a dialog.
  if (!ending_) {
    // Shown once the work has lasted a moment; the window's own events go
    // on meanwhile (it repaints, the recovery is kept), its input does not.
    // Held by a guard: the window may go (the program ending) before the
    // work does.
    const QPointer<QProgressDialog> dialog = new QProgressDialog(QString::fromStdString(label), "Cancel", 0, 0, parent);
    dialog->setWindowTitle(QString::fromStdString(title));
    dialog->setObjectName("WorkProgress");
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMinimumDuration(400);
    // Otherwise reaching the maximum would reset and hide the dialog while the work may still be
    // finishing.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    QEventLoop loop;
    QTimer tick;
    QObject::connect(dialog, &QProgressDialog::canceled, dialog, [&cancel, dialog] {
      cancel = true;
      dialog->setLabelText("Cancelling...");
    });
    // Polling keeps every widget call on the window's thread. If the dialog has gone with its
    // parent, the loop ends and the join waits for the work.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
      if (finished || !dialog) {
        loop.quit();
        return;
      }
      // Until a total is known the range stays 0 to 0, which Qt shows as a busy bar. Larger counts
      // are capped to fit an int.
      if (total > 0) {
        dialog->setMaximum(static_cast<int>(std::min<std::size_t>(total, INT32_MAX)));
        dialog->setValue(static_cast<int>(std::min<std::size_t>(done, INT32_MAX)));
      }
    });
    tick.start(25);
    if (!finished) loop.exec();
    delete dialog.data();
  }
  worker.join();
  ArmFileFaults(faults);
  // Work that completes despite a late Cancel still returns true; only a raised Cancelled gives
  // false, and other exceptions go on to the caller.
  if (!error) return true;
  try {
    std::rethrow_exception(error);
  } catch (const Cancelled&) {
    return false;
  }
}

}  // namespace halvesk
