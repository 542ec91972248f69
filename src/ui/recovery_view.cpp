// The window's recovery: while the level has unsaved edits, a recovery file
// is kept current a few seconds after the last edit (written off the
// window's thread); it goes when the level is saved or closed without
// saving. A request to end the program writes it at once and ends without
// a question. The next start, and the next open of that level, offer what
// was kept.
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>

#include "model/recovery.h"
#include "platform/audio_output.h"
#include "ui/application.h"
#include "ui/file_commands.h"
#include "ui/program.h"
#include "ui/prompts.h"

namespace halvesk {

namespace {
constexpr int kRecoveryDelayMs = 3000;

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

void FileCommands::CreateRecovery() {
  recoveryTimer_ = new QTimer(this);
  recoveryTimer_->setSingleShot(true);
  recoveryTimer_->setInterval(kRecoveryDelayMs);
  connect(recoveryTimer_, &QTimer::timeout, this, [this] { RunGuarded([&] { KeepRecovery(); }); });
  // Each write's outcome comes back from the keeper's thread to this one.
  program_.Recovery.SetReporter([this](const std::string& error) {
    QMetaObject::invokeMethod(this, [this, error] { RunGuarded([&] { RecoveryWritten(error); }); }, Qt::QueuedConnection);
  });
}

// A recovery that cannot be written leaves the edits unprotected: the
// status bar says so, a box says it once, and the write is tried again
// until it goes through.
void FileCommands::RecoveryWritten(const std::string& error) {
  if (ending_) return;
  if (error.empty()) {
    if (std::exchange(recoveryFailing_, false))
      window_->statusBar()->showMessage("The unsaved edits are kept in a recovery file again", 8000);
    return;
  }
  const std::string text = "The unsaved edits cannot be kept in a recovery file (" + error +
                           "): a crash would lose them. Save to keep them; Halvesk tries again meanwhile.";
  window_->statusBar()->showMessage(QString::fromStdString(text));
  if (program_.Doc.Unsaved()) recoveryTimer_->start();
  if (!std::exchange(recoveryFailing_, true)) prompts_.Message(text, kApplicationTitle, MsgIcon::Warning);
}

void FileCommands::RecoveryView(const DocumentChange& change) {
  const LevelDocument& doc = program_.Doc;
  if (change.What == DocumentChange::Kind::Opened) {
    recoveryTimer_->stop();
    // The level before was saved, or closed without saving: its edits need
    // no keeping.
    DropRecovery();
    recoveryFile_ = std::exchange(recoveredFrom_, std::string());
  }
  if (doc.Unsaved()) {
    recoveryTimer_->start();
  } else {
    recoveryTimer_->stop();
    DropRecovery();
    recoveryFailing_ = false;  // nothing left unprotected: a later failure is told again
  }
}

std::vector<uint8_t> FileCommands::RecoveryContent() const {
  const LevelDocument& doc = program_.Doc;
  return RecoveryBytes(doc.Level(), *doc.Layout(), doc.Path(), doc.Stamp(), NowSeconds(), doc.Form() == LevelForm::Container,
                       doc.WaitingBankSamples() ? &*doc.WaitingBankSamples() : nullptr);
}

void FileCommands::KeepRecovery() {
  if (!program_.Doc.Unsaved() || ending_) return;
  if (recoveryFile_.empty()) recoveryFile_ = NewRecoveryPath(program_.Doc.Path());
  program_.Recovery.Keep(recoveryFile_, RecoveryContent());
}

void FileCommands::DropRecovery() {
  if (recoveryFile_.empty()) return;
  program_.Recovery.Drop(std::exchange(recoveryFile_, std::string()));
}

void FileCommands::KeepRecoveryNow() {
  if (!program_.Doc.Unsaved()) return;
  recoveryTimer_->stop();
  if (recoveryFile_.empty()) recoveryFile_ = NewRecoveryPath(program_.Doc.Path());
  program_.Recovery.Hold(recoveryFile_);
  program_.Recovery.Flush();
  WriteRecoveryNow(recoveryFile_, RecoveryContent());
}

// A request to end the program (SIGTERM, SIGHUP, the desktop session
// ending) never waits on a question: unsaved edits go to the recovery file
// at once, the sound stops, and the windows close.
void FileCommands::EndAtOnce() {
  if (ending_) return;
  ending_ = true;
  recoveryTimer_->stop();
  if (program_.Doc.Unsaved()) {
    const std::string file = recoveryFile_.empty() ? NewRecoveryPath(program_.Doc.Path()) : recoveryFile_;
    try {
      program_.Recovery.Flush();
      WriteRecoveryNow(file, RecoveryContent());
      recoveryFile_.clear();  // kept for the next start
      std::fprintf(stderr, "halvesk: the unsaved edits of %s are kept in %s; the next start offers them back\n",
                   program_.Doc.Path().c_str(), file.c_str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "halvesk: the unsaved edits of %s could not be kept: %s\n", program_.Doc.Path().c_str(), e.what());
    }
    std::fflush(stderr);
  }
  StopAudio();
  // The window closes without asking, and closes the others with it.
  window_->close();
}

void FileCommands::Closing() {
  if (ending_) return;
  recoveryTimer_->stop();
  DropRecovery();
}

// A write of several levels together that a kill cut short: the previous
// content is offered back, once a run.
void FileCommands::OfferPutBack(const std::string& levelPath) {
  for (const InterruptedWrite& write : InterruptedWrites(levelPath)) {
    if (!offered_.insert(write.Journal).second) continue;
    const std::string text = InterruptedWriteText(write) +
                             "\n\nPut the previous content back into the levels that have the new? Yes puts it back, No keeps "
                             "the levels as they are now, Cancel asks again at the next start.";
    switch (prompts_.Ask(text, kApplicationTitle)) {
      case Answer::Yes: {
        const std::vector<std::string> back = PutBackInterruptedWrite(write);
        window_->statusBar()->showMessage(QString("Previous content put back into %1 level%2").arg(back.size()).arg(back.size() == 1 ? "" : "s"),
                                          8000);
        break;
      }
      case Answer::No: ForgetInterruptedWrite(write); break;
      case Answer::Cancel: break;
    }
  }
}

bool FileCommands::OfferRecoveries(const std::string& levelPath) {
  OfferPutBack(levelPath);
  auto takenElsewhere = [&](const RecoveryInfo& info) {
    prompts_.Message("Another Halvesk window has opened the kept edits of " + info.LevelPath + " meanwhile.", kApplicationTitle,
                     MsgIcon::Warning);
  };
  for (const RecoveryInfo& info : ListRecoveries(levelPath)) {
    // Another window's recovery is live work, not abandoned: never offered.
    if (info.Live || program_.Recovery.Holds(info.File) || !offered_.insert(info.File).second) continue;
    const QString when = QDateTime::fromSecsSinceEpoch(info.SavedAt).toString("yyyy-MM-dd HH:mm:ss");
    QString text = QString("Halvesk kept unsaved edits of %1 (written %2), from a run that ended before they were saved.")
                       .arg(QString::fromStdString(info.LevelPath), when);
    if (LevelChangedSince(info))
      text += "\n\nThe level file has changed on disk since then (or is gone): saving the kept edits would replace what is there now.";
    text += "\n\nOpen the kept edits, keep them for later, or discard them?";
    QDialog dialog(window_);
    dialog.setWindowTitle("Recover unsaved edits");
    dialog.setObjectName("RecoveryDialog");
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* row = new QHBoxLayout();
    layout->addLayout(row);
    enum Choice { Open, Later, Discard } choice = Later;  // closing the dialog keeps them
    auto button = [&](const char* caption, Choice c) {
      auto* b = new QPushButton(caption, &dialog);
      b->setObjectName(caption);
      row->addWidget(b);
      connect(b, &QPushButton::clicked, &dialog, [&choice, &dialog, c] {
        choice = c;
        dialog.accept();
      });
      return b;
    };
    button("Open", Open)->setDefault(true);
    button("Keep for Later", Later);
    button("Discard", Discard);
    prompts_.Run(dialog);
    if (ending_) return false;
    // Another window may have taken it while the question was open.
    if (choice != Later && FileLockHeld(info.File + kRecoveryLockSuffix)) {
      takenElsewhere(info);
      continue;
    }
    if (choice == Discard) {
      DiscardRecovery(info);
    } else if (choice == Open) {
      if (!ConfirmDiscard()) return false;
      // This run keeps the file from now on: its lock first.
      if (!program_.Recovery.Hold(info.File)) {
        takenElsewhere(info);
        continue;
      }
      recoveredFrom_ = info.File;
      try {
        program_.Doc.OpenRecovered(info);
      } catch (...) {
        recoveredFrom_.clear();
        throw;
      }
      RememberLevel(info.LevelPath);
      window_->statusBar()->showMessage("Kept edits opened: save to write them to the level", 8000);
      // A damaged catalogue is told as an open tells it, once the lists are filled.
      if (namesError_) prompts_.Message(ErrorBoxText(std::exchange(namesError_, nullptr)), kApplicationTitle, MsgIcon::Error);
      return true;
    }
  }
  return false;
}

bool FileCommands::EditedInAnotherWindow(const std::string& levelPath) const {
  for (const RecoveryInfo& info : ListRecoveries(levelPath))
    if (info.Live && !program_.Recovery.Holds(info.File)) return true;
  return false;
}

}  // namespace halvesk
