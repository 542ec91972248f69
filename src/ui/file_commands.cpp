#include "ui/file_commands.h"
#include "level/game_rules.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <cctype>

#include "catalogue/sound_names.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "sound/sfx_index.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/document_signal.h"
#include "platform/system.h"
#include "ui/paths.h"
#include "ui/program.h"
#include "ui/prompts.h"
#include "ui/view_context.h"

namespace halvesk {
namespace {

constexpr int kRecentLevels = 8;
const char* const kLevelTitle = "Choose a valid Tomb Raider File";
const char* const kSfxFilter = "TR Main SFX List(*.sfx)|*.*sfx";
const char* const kSfxTitle = "Choose a valid Tomb Raider SFX list";

// The folder part of a path, with its separator; empty for none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The extension a level of this game is saved with: the one its file has,
// when it is a level's (.phd, .tr2, .tub, in any case), else its game's.
std::string LevelExtension(const std::string& path, Game game) {
  const std::string name = FileNamePart(path);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    std::string ending = name.substr(dot);
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".phd" || ending == ".tr2" || ending == ".tub") return name.substr(dot);
  }
  return std::string(RulesOf(game).LevelExtension);
}

// A dragged level is only read: the drop is taken as a copy (or a link),
// never as a move that would tell the source to delete its file.
bool TakeAsCopyOrLink(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (!mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile()) return false;
  for (Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction})
    if (event->possibleActions() & action) {
      event->setDropAction(action);
      return true;
    }
  return false;
}

}  // namespace

FileCommands::FileCommands(ViewContext& context, QMainWindow* window)
    : QObject(window), program_(context.program), prompts_(context.prompts), window_(window) {
  File1 = window->menuBar()->addMenu("&File");
  File1->setObjectName("File1");
  OpenTR1 = File1->addAction("&Open TR...");
  Guardar_TR = File1->addAction("&Save  TR...");
  OpenTR1->setShortcuts(StandardKeyOr(QKeySequence::Open, QKeySequence(Qt::CTRL | Qt::Key_O)));
  Guardar_TR->setShortcuts(StandardKeyOr(QKeySequence::Save, QKeySequence(Qt::CTRL | Qt::Key_S)));
  SaveAs1 = File1->addAction("Save &As...");
  SaveAs1->setShortcuts(StandardKeyOr(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)));
  RecentMenu = File1->addMenu("Recent &Levels");
  RecentMenu->setObjectName("RecentMenu");
  File1->addSeparator();
  OpenGameFolder = File1->addAction("Open &Game Folder...");
  OpenGameFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  OpenSFX1 = File1->addAction("O&pen SFX...");
  File1->addSeparator();
  Close1 = File1->addAction("&Close");
  // Ctrl+Q on the desktops that close with it; Windows closes with Alt+F4
  // itself.
  if constexpr (kWindowsSystem)
    Close1->setShortcut(QKeySequence::Quit);
  else
    Close1->setShortcuts(StandardKeyOr(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
  for (auto [action, name, handler] :
       {std::tuple{OpenTR1, "OpenTR1", &FileCommands::OpenTR1Click}, {Guardar_TR, "Guardar_TR", &FileCommands::Guardar_TRClick},
        {SaveAs1, "SaveAs1", &FileCommands::SaveAs1Click}, {OpenSFX1, "OpenSFX1", &FileCommands::OpenSFX1Click},
        {OpenGameFolder, "OpenGameFolder", &FileCommands::OpenGameFolderClick}}) {
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, handler = handler] { RunGuarded([&] { (this->*handler)(); }); });
  }
  context.actions.Follow(Guardar_TR, CanSave);
  context.actions.Follow(SaveAs1, CanSave);
  context.actions.Follow(OpenSFX1, CanOpenBank);
  Close1->setObjectName("Close1");
  connect(Close1, &QAction::triggered, window, &QMainWindow::close);

  // What is read besides the level (the game's moveable names, the sound
  // names), made ready between reading a level and telling the views.
  program_.Doc.SetPreparer([this](Game game) { PrepareNames(game); });
  FollowDocument(context, this, &FileCommands::DocumentChanged);
  CreateRecovery();

  // What the last run left: the recent levels and the folders last used.
  const std::unique_ptr<QSettings> settings = Settings();
  recent_ = settings->value("recent/levels").toStringList();
  levelFolder_ = settings->value("folders/levels").toString();
  bankFolder_ = settings->value("folders/banks").toString();
  gameFolder_ = settings->value("last/gameFolder").toString();
  bankPath_ = settings->value("last/bank").toString();
  RefreshRecentMenu();
}

FileCommands::~FileCommands() {
  program_.Recovery.SetReporter({});
  program_.Doc.SetPreparer({});
}

void FileCommands::DocumentChanged(const DocumentChange& change) { RecoveryView(change); }

// What the views read besides the level, made ready once a level is read
// and before they are told: its game's moveable names and the sound names.
// A damaged file still leaves the names read before the damage; its error
// is shown once the lists are filled.
void FileCommands::PrepareNames(Game game) {
  try {
    program_.Names.Load(program_.DataFolder + "trresources.lst", game);
  } catch (...) {
    namesError_ = std::current_exception();
  }
  // The sound names are read again only when their file changed: opening
  // level after level stays quick.
  auto readAgain = [this](const std::string& path, std::optional<FileStamp>& known, auto& book, auto load) {
    const std::optional<FileStamp> stamp = StampOf(path);
    if (stamp && stamp == known) return;
    try {
      book = load(path);
      known = stamp;
    } catch (...) {
      book = {};
      known.reset();
      if (!namesError_) namesError_ = std::current_exception();
    }
  };
  readAgain(program_.DataFolder + "soundnames.lst", program_.Window.SoundNamesStamp, program_.SoundNameBook, LoadSoundNames);
  readAgain(program_.DataFolder + "effectnames.lst", program_.Window.EffectNamesStamp, program_.EffectNameBook, LoadEffectNames);
}

std::unique_ptr<QSettings> FileCommands::Settings() const {
  if (program_.SettingsFile.empty()) return std::make_unique<QSettings>("Quorvane", "Halvesk");
  return std::make_unique<QSettings>(PathText(program_.SettingsFile), QSettings::IniFormat);
}

// A level opened or saved under a name goes to the top of the recent levels.
void FileCommands::RememberLevel(const std::string& path) {
  const QString level = PathText(path);
  recent_.removeAll(level);
  recent_.prepend(level);
  while (recent_.size() > kRecentLevels) recent_.removeLast();
  levelFolder_ = PathText(FolderOf(path));
  RefreshRecentMenu();
  // Written a moment later, not in the way of the level appearing; closing
  // the window writes them in any case.
  if (!settingsTimer_) {
    settingsTimer_ = new QTimer(this);
    settingsTimer_->setSingleShot(true);
    settingsTimer_->setInterval(1000);
    connect(settingsTimer_, &QTimer::timeout, this, [this] { RunGuarded([&] { RememberSettings(); }); });
  }
  settingsTimer_->start();
}

void FileCommands::RememberSettings() {
  const std::unique_ptr<QSettings> settings = Settings();
  if (RememberWindow) RememberWindow(*settings);
  settings->setValue("recent/levels", recent_);
  settings->setValue("folders/levels", levelFolder_);
  settings->setValue("folders/banks", bankFolder_);
  settings->setValue("last/gameFolder", gameFolder_);
  settings->setValue("last/bank", bankPath_);
}

void FileCommands::RememberGameFolder(const std::string& folder) {
  gameFolder_ = PathText(folder);
  RememberSettings();
}

std::string FileCommands::LastGameFolder() const { return PathBytes(gameFolder_); }
std::string FileCommands::LastBank() const { return PathBytes(bankPath_); }

// File, Recent Levels: the last levels opened, newest first.
void FileCommands::RefreshRecentMenu() {
  RecentMenu->clear();
  for (int i = 0; i < recent_.size(); ++i) {
    const QString path = recent_[i];
    QAction* open = RecentMenu->addAction(QString("&%1 %2").arg(i + 1).arg(path));
    connect(open, &QAction::triggered, this, [this, path] { RunGuarded([&] { OpenRecent(path); }); });
  }
  RecentMenu->setEnabled(!recent_.isEmpty());
}

void FileCommands::OpenRecent(const QString& path) {
  const std::string file = PathBytes(path);
  if (!FileExists(file)) {
    recent_.removeAll(path);
    RefreshRecentMenu();
    RememberSettings();
    prompts_.Message(file + " is no longer there: it is taken off the recent levels.", kApplicationTitle, MsgIcon::Warning);
    return;
  }
  if (!ConfirmDiscard()) return;
  OpenLevel(file);
}

std::optional<std::string> FileCommands::ChooseFile(const char* filter, const char* title, const std::string& folder) {
  // The dialog starts empty: no file name is carried over from the last
  // time it was shown (pressing Enter must not open the level as a bank).
  // One open dialog shared by both Open commands, which set its filter and
  // title each time. It does not insist that the chosen file exists. The
  // dialogs are built when first needed: one costs more than the rest of the
  // window.
  if (!OpenDialog1) {
    OpenDialog1 = new QFileDialog(window_);
    OpenDialog1->setObjectName("OpenDialog1");
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setOption(QFileDialog::HideNameFilterDetails, true);
  }
  if (!folder.empty()) OpenDialog1->setDirectory(PathText(folder));
  OpenDialog1->selectFile(QString());
  if (auto* name = OpenDialog1->findChild<QLineEdit*>("fileNameEdit")) name->clear();
  OpenDialog1->setNameFilter(Q(QtNameFilter(filter)));
  OpenDialog1->setWindowTitle(title);
  return prompts_.ChooseFile(*OpenDialog1);
}

bool FileCommands::ConfirmDiscard() {
  const LevelDocument& doc = program_.Doc;
  // Only a level that Save can write has changes to lose.
  if (!doc.Unsaved()) return true;
  switch (prompts_.Ask("Save changes to " + doc.Path() + "?", kApplicationTitle)) {
    case Answer::Yes: return SaveCurrentLevel();  // a failed save raises, and the caller stops
    case Answer::No: return true;
    case Answer::Cancel: return false;
  }
  return false;
}

void FileCommands::OpenTR1Click() {
  if (!ConfirmDiscard()) return;
  const std::string folder = program_.Doc.IsOpen() ? FolderOf(program_.Doc.Path()) : PathBytes(levelFolder_);
  if (std::optional<std::string> path = ChooseFile(kLevelFilter, kLevelTitle, folder)) OpenLevel(*path);
}

void FileCommands::OpenGameFolderClick() {
  QFileDialog dialog(window_, "Open Game Folder");
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  const std::string folder = program_.Doc.IsOpen() ? FolderOf(program_.Doc.Path()) : PathBytes(levelFolder_);
  if (!folder.empty()) dialog.setDirectory(PathText(folder));
  if (std::optional<std::string> chosen = prompts_.ChooseFile(dialog))
    if (FolderWanted) FolderWanted(*chosen);
}

void FileCommands::OpenLevel(const std::string& path, const std::function<LevelDocument::FileRead()>& read) {
  // Edits of this level that an earlier run kept, before the file itself.
  if (OfferRecoveries(path)) return;
  // A save that was killed while it wrote the level in place left the
  // level's previous content beside it: say so before reading what may be
  // a torn file, and leave both for the user to compare.
  const std::vector<std::string> backups = InterruptedSaveBackups(path);
  if (!backups.empty()) {
    std::string list;
    for (const std::string& b : backups) list += "\n" + b;
    prompts_.Message("A save of " + path +
                         " did not finish (the program was ended, or the power failed, while it was writing).\n"
                         "The level's content from before that save is kept in:" +
                         list + "\nHalvesk leaves both files as they are: compare them and keep the one you want.",
                     kApplicationTitle, MsgIcon::Warning);
  }
  // The window opens a level to write it back: on Windows the read-only,
  // hidden and system attributes, which would stop the save, are cleared
  // (on POSIX nothing about the file changes).
  ClearFileAttributes(path);
  // An error here (the file cannot be read, its container is damaged) and a
  // refused file leave the record, the lists, LevelPath, the history and
  // the saved mark as they were.
  if (const std::optional<LevelDocument::Refused> refused = program_.Doc.Open(path, read ? read() : LevelDocument::Read(path))) {
    // A file of no PC level (a PlayStation level, any other file) is told
    // under the program's name, as every other error is.
    const RefusalMessage message = MessageFor(refused->Why);
    prompts_.Message(refused->Text, refused->Why == Refusal::TexturesOnly ? message.Caption : kApplicationTitle, message.Icon);
    return;
  }
  if (LevelOpened) LevelOpened();
  RememberLevel(path);
  if (EditedInAnotherWindow(path))
    prompts_.Message(path +
                         " has unsaved edits in another Halvesk window. Each window saves its own edits: the later save replaces "
                         "the level the other saved.",
                     kApplicationTitle, MsgIcon::Warning);
  // A damaged catalogue still leaves the moveables listed, with the names
  // it gave before the damage; its error is shown once the lists are filled.
  if (namesError_) std::rethrow_exception(std::exchange(namesError_, nullptr));
}

void FileCommands::OpenSFX1Click() {
  const BankDocument& bank = program_.Bank;
  // The dialog starts in the folder of the last bank, or of the level.
  std::string folder = FolderOf(bank.IsOpen() ? bank.Path() : program_.Doc.Path());
  if (!bank.IsOpen() && !bankFolder_.isEmpty()) folder = PathBytes(bankFolder_);
  if (std::optional<std::string> path = ChooseFile(kSfxFilter, kSfxTitle, folder)) OpenSfx(*path);
}

void FileCommands::OpenSfx(const std::string& path) {
  // A bank that cannot be opened (missing, not a bank) leaves the open one
  // as it was.
  program_.Bank.Open(path);
  bankFolder_ = PathText(FolderOf(path));
  bankPath_ = PathText(path);
  RememberSettings();
}

void FileCommands::Guardar_TRClick() { SaveCurrentLevel(); }

// File, Save As: the level written to another file, which it then is.
void FileCommands::SaveAs1Click() {
  LevelDocument& doc = program_.Doc;
  if (!doc.IsOpen()) return;
  if (!SaveDialog1) {
    SaveDialog1 = new QFileDialog(window_);
    SaveDialog1->setObjectName("SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setOption(QFileDialog::HideNameFilterDetails, true);
  }
  SaveDialog1->setNameFilter(Q(QtNameFilter(kLevelFilter)));
  SaveDialog1->setWindowTitle("Save the level as");
  SaveDialog1->setDirectory(PathText(FolderOf(doc.Path())));
  SaveDialog1->selectFile(FileNameText(doc.Path()));
  std::optional<std::string> path = prompts_.ChooseFile(*SaveDialog1);
  if (!path) return;
  // A name typed without an extension gets the level's own, as desktop
  // editors do: the open dialog's filter would otherwise hide the file.
  if (FileNamePart(*path).find('.') == std::string::npos) *path += LevelExtension(doc.Path(), doc.LevelGame());
  const bool cameInContainer = doc.Form() == LevelForm::Container;
  TellHowSaved(doc.SaveAs(*path), cameInContainer);
  RememberLevel(*path);
}

void FileCommands::DragEnter(QDragEnterEvent* event) {
  if (TakeAsCopyOrLink(event)) event->accept();
}

void FileCommands::DragMove(QDragMoveEvent* event) {
  if (TakeAsCopyOrLink(event)) event->accept();
}

// The drop is taken only once the level is to be opened: a folder is told
// before anything is asked, and a Cancel to the question about unsaved
// edits leaves the drop refused, so the source knows nothing was done.
void FileCommands::Drop(QDropEvent* event) {
  if (!TakeAsCopyOrLink(event)) return;
  const std::string path = PathBytes(event->mimeData()->urls().first().toLocalFile());
  RunGuarded([&] {
    if (IsFolder(path)) {
      prompts_.Message(path + " is a folder: drop a level file (.phd, .tr2, .tub) on the window to open it.",
                       kApplicationTitle, MsgIcon::Warning);
      return;
    }
    if (!ConfirmDiscard()) return;
    event->accept();
    OpenLevel(path);
  });
}

bool FileCommands::SaveCurrentLevel() {
  LevelDocument& doc = program_.Doc;
  // Nothing to save before the first level.
  if (!doc.IsOpen()) return false;
  // Another program may have written, moved or removed the file since it
  // was opened here: its change is not overwritten without asking, and only
  // what can work is offered (a file that is gone cannot be reopened).
  if (doc.ChangedOnDisk()) {
    const bool gone = !StampOf(doc.Path());
    const Answer a = prompts_.Ask(doc.Path() +
                                      (gone ? " is no longer on disk as Halvesk opened it (another program moved or removed it)."
                                              "\n\nYes: save the level there again."
                                              "\nNo: save it under another name (Save As)."
                                            : " was changed on disk by another program since Halvesk opened it."
                                              "\n\nYes: save the level as shown here over it (the other program's changes are lost)."
                                              "\nNo: reopen it from disk (the edits made here are lost).") +
                                      "\nCancel: do nothing.",
                                  kApplicationTitle);
    if (a == Answer::Cancel) return false;
    if (a == Answer::No) {
      if (gone) {
        SaveAs1Click();
        return !doc.Unsaved();
      }
      const std::string path = doc.Path();
      OpenLevel(path);
      return false;
    }
  }
  const bool cameInContainer = doc.Form() == LevelForm::Container;
  TellHowSaved(doc.Save(), cameInContainer);
  return true;
}

// What a save did that the user did not ask for: written over the file in a
// folder that takes no new file (told once a run), or a level that came in a
// ZLIB container written plain (told at that save; the level is plain after).
void FileCommands::TellHowSaved(WriteWay way, bool cameInContainer) {
  WindowState& w = program_.Window;
  const std::string& path = program_.Doc.Path();
  if (way == WriteWay::InPlaceBackupInCache && !w.ToldInPlace) {
    w.ToldInPlace = true;
    prompts_.Message("The folder of " + path +
                         " does not let Halvesk create files, so the level was written over its own file, "
                         "with a copy of its previous content kept in Halvesk's cache folder until the write was done.",
                     kApplicationTitle, MsgIcon::None);
  }
  if (cameInContainer)
    prompts_.Message(path +
                         " came in a ZLIB container and was saved as a plain level: the window writes levels plain.\n\n"
                         "To keep a level in its container, make its edits with the command-line tool and its "
                         "--container option (halvesk-cli add, replace, update, delete, retarget or apply).",
                     kApplicationTitle, MsgIcon::None);
}

}  // namespace halvesk
