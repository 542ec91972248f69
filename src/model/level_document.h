// The level document: one open level file with everything that belongs to
// it (the level record, its path, game and form, the file's identity when
// it was read or last written, the edit history and the saved mark) and the
// operations both front ends make on it: open, save, save as, a cue edit,
// undo and redo. Every change is reported to whoever listens, so that the
// views of a front end follow the level without refreshing one another.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "anim/edit_history.h"
#include "level/level.h"
#include "level/level_io.h"
#include "level/level_layout.h"
#include "model/recovery.h"
#include "model/reporter.h"
#include "platform/files.h"

namespace halvesk {

// What a change touched.
struct DocumentChange {
  enum class Kind {
    Opened,  // another level (or the same file again): everything is new
    Cues,    // the cues of one animation (an edit, an undo or a redo)
    Sounds,  // the sound table: the sounds the level defines, their settings and samples
    Saved,   // the saved state (a save, or an undo back to it): the level is as it was
  };
  Kind What = Kind::Opened;
  int32_t Animation = -1;  // with Cues: the level animation whose cues changed, -1 for several
  bool Written = false;    // with Saved: the level was written (not undone back to what was saved)
  bool BankWritten = false;  // with Saved: samples waiting for the save were appended to the game's bank
};

// How a level file holds its layout.
enum class LevelForm { Plain, Container };

class LevelDocument {
public:
  using Listener = std::function<void(const DocumentChange&)>;

  // Listeners are called after each change: keepers of derived state
  // first, then views, each in the order they subscribed (reporter.h).
  int Subscribe(Listener listener, Listening who = Listening::View) { return reports_.Subscribe(std::move(listener), who); }
  void Unsubscribe(int token) { reports_.Unsubscribe(token); }
  // Runs step once the report being made has reached every listener.
  void AfterReport(std::function<void()> step) { reports_.AfterReport(std::move(step)); }

  // Runs once a level has been read and before its Opened report (Open and
  // OpenRecovered), with its game: what the views read besides the level
  // (the game's moveable names, the sound names) is made ready there, so
  // that no view reads a file. It should not raise.
  using Preparer = std::function<void(Game game)>;
  void SetPreparer(Preparer preparer) { preparer_ = std::move(preparer); }

  // Why a file was refused: the message's kind and its whole text.
  struct Refused {
    Refusal Why = Refusal::NotALevel;
    std::string Text;
  };
  // Reads path and makes it the document's level, with an empty history
  // and nothing unsaved. The file is only read. A file that is no level of
  // the three games is refused: nothing changes and the answer says why.
  // File errors, a file cut short and one of another layout raise, naming
  // the file, and change nothing either.
  std::optional<Refused> Open(const std::string& path);
  // A level file as read for Open: its stamp, taken before it was read, and
  // what the read gave. Reading is the slow part of an open and touches
  // nothing of the document, so it may run ahead on another thread (the
  // level named at start-up is read while the window is built).
  struct FileRead {
    std::optional<FileStamp> Stamp;
    LevelFile File;
  };
  static FileRead Read(const std::string& path);
  // Open with the file as read already; read raises what Read raised.
  std::optional<Refused> Open(const std::string& path, FileRead read);

  // Makes the level a recovery file holds the document's level: named by
  // the level's own path and the stamp its file had when the edits began
  // (so a save over a file changed since is told as such), with an empty
  // history and everything unsaved. The level file itself is not read.
  // Raises when the recovery is damaged, changing nothing.
  void OpenRecovered(const struct RecoveryInfo& info);

  bool IsOpen() const { return game_.has_value(); }
  // The file's stamp when it was read or last written here.
  const std::optional<FileStamp>& Stamp() const { return stamp_; }
  const TR2_Nivel& Level() const { return level_; }
  // 1, 2 or 3 once a level is open; 0 before.
  int GameVersion() const { return game_ ? VersionOf(*game_) : 0; }
  std::optional<Game> Layout() const { return game_; }
  // The open level's game, which every procedure that reads its sounds or
  // names takes with it; TR1 before any level (nothing is read then).
  Game LevelGame() const { return game_.value_or(Game::TR1); }
  const std::string& Path() const { return path_; }
  LevelForm Form() const { return form_; }
  const EditHistory& History() const { return history_; }
  // The level differs from what was last saved (or opened).
  bool Unsaved() const { return IsOpen() && !history_.AtSaved(); }
  // The file is no longer as it was when it was opened or last written here
  // (another program wrote it, moved it or removed it).
  bool ChangedOnDisk() const;

  // Writes the level over its file: plain, as a save does, or as a ZLIB
  // container; what followed a container's stream is kept either way.
  WriteWay Save(bool asContainer = false);
  // Writes the level to path, which the document then names.
  WriteWay SaveAs(const std::string& path, bool asContainer = false);
  // Writes the level to path and leaves the document as it was: its file,
  // its saved mark and where its samples are read from (the bank samples
  // it names that wait are appended with it, and wait no more).
  void SaveCopy(const std::string& path, bool asContainer = false);

  // Samples put into the game's bank by sound edits (a WAV imported into a
  // TR2 or TR3 level), waiting for the level's save: each save appends
  // those the level names to the bank together with the level, both or
  // neither. The bank's path, its length and sample count when read, and
  // the images, numbered from that count. Opening a level drops them.
  // A recovery of the level keeps them (RecoveryBytes).
  using BankSamples = BankSamplesToWrite;
  const std::optional<BankSamples>& WaitingBankSamples() const { return bankSamples_; }
  // One more waiting sample, numbered after those waiting already; bank,
  // length and count are the bank's as read, and must be those of the
  // samples waiting already (raises otherwise).
  void AddWaitingBankSample(const std::string& bank, uint64_t length, uint32_t count, std::vector<uint8_t> image);

  // Runs a cue edit (add, replace, update, delete, or any run of them)
  // through the history under label, so that it can be undone; animation is
  // the level animation it is made in (-1 for several). Returns what edit
  // returned. Only edits of the anim command blocks belong here.
  // A merge key joins a run of edits into one change (EditHistory::Do).
  bool Edit(const std::string& label, int32_t animation, const std::function<bool(TR2_Nivel&)>& edit,
            const std::string& mergeKey = {});
  // Runs an edit of the sound table (the sounds the level defines, their
  // settings and samples) through the history under label, as Edit runs a
  // cue edit; it is reported as a change of the sounds.
  bool EditSounds(const std::string& label, const std::function<bool(TR2_Nivel&)>& edit);
  // Undoes or redoes one edit; the level animation it was made in, or -1
  // when there was nothing to do (or it was an edit of the sounds).
  int32_t Undo();
  int32_t Redo();

private:
  void Report(DocumentChange change);
  // Writes the level to path with the waiting bank samples it names;
  // whether the bank was written.
  WriteWay WriteWithBank(TR2_Nivel& level, const std::string& path, bool asContainer, bool& bankWritten);
  void AfterHistoryStep(bool sounds, bool cues, int32_t animation, bool wasSaved);

  TR2_Nivel level_;
  EditHistory history_;
  std::string path_;
  std::optional<Game> game_;
  LevelForm form_ = LevelForm::Plain;
  std::optional<FileStamp> stamp_;
  Reporter<DocumentChange> reports_;
  Preparer preparer_;
  std::optional<BankSamples> bankSamples_;
};

}  // namespace halvesk
