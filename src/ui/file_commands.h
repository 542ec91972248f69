// The File menu and what opens and writes files: Open (also a level dropped
// on the window, and a recent level), Save with its question when another
// program changed the file, Save As, Open SFX, and Close; the settings the
// window keeps between runs (recent levels, the folders last used); the
// names a level's views need, read as it opens; and the recovery of
// unsaved edits (recovery_view.cpp): kept current a few seconds after an
// edit, written at once on a request to end the program, and offered back
// by the next start and the next open of that level.
#pragma once

#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "level/level.h"
#include "level/level_io.h"
#include "model/level_document.h"
#include "ui/view_context.h"

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;
class QMainWindow;
class QMenu;
class QSettings;
class QTimer;

namespace halvesk {

class BankSignal;

// The File menu, its commands and its dialogs by their given names, under
// which the window shows them too.
struct FileMenuControls {
  QMenu *File1 = nullptr, *RecentMenu = nullptr;
  QAction *OpenTR1 = nullptr, *Guardar_TR = nullptr, *SaveAs1 = nullptr, *OpenSFX1 = nullptr, *Close1 = nullptr;
  QAction* OpenGameFolder = nullptr;
};

class FileCommands : public QObject, public FileMenuControls {
  Q_OBJECT
public:
  // Adds the File menu to window's menu bar.
  FileCommands(ViewContext& context, QMainWindow* window);
  // The document may outlive the window: it no longer prepares for it.
  ~FileCommands() override;

  // Built when first used: one costs more than the rest of the window.
  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;

  // Writes what the window itself keeps (its size and place, its tab).
  std::function<void(QSettings&)> RememberWindow;
  // Called once a level has opened from a file: the keyboard goes to the
  // first choice.
  std::function<void()> LevelOpened;

  void OpenTR1Click();
  void Guardar_TRClick();
  void SaveAs1Click();
  void OpenSFX1Click();
  // Asks for a game's folder and hands it to FolderWanted.
  void OpenGameFolderClick();
  std::function<void(const std::string& folder)> FolderWanted;
  // The steps of the two Open commands after their dialogs, also used to
  // open the files named on the command line; read, when given, gives the
  // file as read already (LevelDocument::Read), else it is read here.
  void OpenLevel(const std::string& path, const std::function<LevelDocument::FileRead()>& read = {});
  void OpenSfx(const std::string& path);
  // True when the level may be replaced: nothing unsaved, or the user said
  // to save (and the save went through) or to discard.
  bool ConfirmDiscard();

  // A level dragged onto the window, and dropped.
  void DragEnter(QDragEnterEvent* event);
  void DragMove(QDragMoveEvent* event);
  void Drop(QDropEvent* event);

  std::unique_ptr<QSettings> Settings() const;
  void RememberSettings();
  // The game folder listed and the bank opened last, kept between runs
  // with the recent levels (empty when none).
  void RememberGameFolder(const std::string& folder);
  std::string LastGameFolder() const;
  std::string LastBank() const;

  // The recovery of unsaved edits.
  // Offers first what a write of several levels cut short left (OfferPutBack).
  bool OfferRecoveries(const std::string& levelPath = {});
  void OfferPutBack(const std::string& levelPath = {});
  // Whether another running window keeps unsaved edits of the level.
  bool EditedInAnotherWindow(const std::string& levelPath) const;
  void EndAtOnce();
  void KeepRecoveryNow();
  bool Ending() const { return ending_; }
  // The window closes, having asked: nothing is left to recover.
  void Closing();

private:
  void PrepareNames(Game game);
  bool SaveCurrentLevel();
  void TellHowSaved(WriteWay way, bool cameInContainer);
  std::optional<std::string> ChooseFile(const char* filter, const char* title, const std::string& folder);
  void RememberLevel(const std::string& path);
  void RefreshRecentMenu();
  void OpenRecent(const QString& path);
  void DocumentChanged(const DocumentChange& change);
  void CreateRecovery();
  void RecoveryView(const DocumentChange& change);
  void KeepRecovery();
  void RecoveryWritten(const std::string& error);
  void DropRecovery();
  std::vector<uint8_t> RecoveryContent() const;

  Program& program_;
  Prompts& prompts_;
  QMainWindow* window_;
  std::exception_ptr namesError_;  // from the last open, shown once its lists are filled
  QStringList recent_;  // the recent levels, newest first
  QString levelFolder_, bankFolder_;  // the folders the open dialogs last used
  QString gameFolder_, bankPath_;    // the game folder listed and the bank opened last
  QTimer* settingsTimer_ = nullptr;  // writes the settings shortly after a level opens
  QTimer* recoveryTimer_ = nullptr;  // keeps the recovery file current a few seconds after an edit
  std::string recoveryFile_;   // this run's recovery file of the open level; empty when none is kept
  std::string recoveredFrom_;  // the recovery file being opened
  std::set<std::string> offered_;  // recoveries the user has answered this run
  bool recoveryFailing_ = false;   // the last recovery write failed (told once in a box; retried)
  bool ending_ = false;        // a request to end the program is being answered
};

}  // namespace halvesk
