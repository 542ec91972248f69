// Carrying one moveable's cues from a level to other levels of its game,
// file by file: each other level read with the bytes it held (to put back),
// planned, and then all those that take the change written together, or
// none. The window's Apply to Levels and the tool's copy-cues share it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anim/cue_carry.h"
#include "level/level_io.h"
#include "model/progress.h"
#include "platform/files.h"

namespace halvesk {

// A level of a game read for a change made across levels: read once, its
// bytes as read kept (to put back) with their stamp (to tell a change on
// disk since). Refused says why the file cannot take a change (it cannot
// be read, is no level, or a level of another game); empty when it was read.
struct LevelRead {
  std::string Path;
  std::string Refused;
  LevelFile File;
  std::vector<uint8_t> Previous;  // the file's bytes as read
  std::optional<FileStamp> Stamp;
};
// Reads path so (never raises). With game, a level of another game is refused.
LevelRead ReadForChange(const std::string& path, std::optional<Game> game = std::nullopt);
// Writes the levels together (SaveLevels), each given as the level read
// and its changed content, plain or, with keepContainers, in the form it
// came in; all or none. A file changed on disk since it was read is refused
// before anything is written. Raises, naming the file.
void WriteChangedLevels(const std::vector<std::pair<const LevelRead*, TR2_Nivel*>>& levels, bool keepContainers);

struct CarryTarget : LevelRead {
  CarryPlan Plan;
  int SoundsBrought = 0;  // set by WriteCarry with bringSounds

  // The file can take the cues (with allowUndefined, even those whose
  // sounds it does not define; with bringSounds, those whose sounds the
  // level they come from defines) and some would change.
  bool Takes(bool allowUndefined, bool bringSounds = false) const;
  // What carrying does to it, or why it is not written, in one line
  // (with bringSounds, the sounds brought in said so).
  std::string Summary(bool bringSounds = false) const;
};

// Reads path (once: its bytes kept as Previous are those the level is read
// from) and plans carrying moveable `moveable`'s cues of `from` (of game)
// there: one animation (from 1) or every one. Never raises: a file that
// cannot be read is told in Refused.
CarryTarget ReadCarryTarget(const std::string& path, const TR2_Nivel& from, Game game, uint32_t moveable,
                            std::optional<int32_t> animation, bool allCommands = false);
// Every path read so, in order, with progress told after each.
std::vector<CarryTarget> ReadCarryTargets(const std::vector<std::string>& paths, const TR2_Nivel& from, Game game, uint32_t moveable,
                                          std::optional<int32_t> animation, const Progress& progress = {});

// Carries the cues into every target that takes them and writes those
// files all or none (SaveLevels), each plain or, with keepContainers, in
// the form it came in. A file changed on disk since it was read is
// refused before anything is written. Raises, naming the file, with no
// level changed; returns the indices of the targets written. Their
// Previous bytes are then the backup set RestoreLevels puts back.
// With bringSounds, the sounds of the carried cues that a level does not
// define and `from` does are brought in the same write, as CopySound
// brings one (TR1's samples with them, TR2's and TR3's sample indices in
// the order the game loads them); a level that cannot take one is refused
// with why, before anything is written. Sounds brought are counted in
// SoundsBrought. Progress is told after each level is carried; a stop asked
// for is honoured until the first file is put in place.
std::vector<size_t> WriteCarry(const TR2_Nivel& from, std::vector<CarryTarget>& targets, bool allowUndefined,
                               bool keepContainers, bool bringSounds = false, const Progress& progress = {});

// A file's previous bytes, kept after a carry so it can be undone. One
// read back from the backup set on disk holds where its copy lies (Kept)
// and has its bytes read when they are needed (BytesOf).
struct PreviousFile {
  std::string Path;
  std::vector<uint8_t> Bytes;
  std::optional<FileStamp> Written;  // the file's stamp once the carry wrote it
  uint64_t WrittenDigest = 0;        // and a digest of what it wrote
  std::string Kept;                  // its copy in the backup set, when its bytes are not held
};
// What RestoreLevels did: the files put back, and those it left, with why.
struct Restored {
  std::vector<std::string> PutBack;
  std::vector<std::pair<std::string, std::string>> Left;
};
// Puts back the previous bytes of every file that still holds what the
// carry wrote (its stamp, or else its bytes, tell), those together, all or
// none. A file changed since (another program, another save) is left as it
// is and told, as is one that cannot be read. Progress is told after each
// file is checked; a stop asked for before they are put back changes none.
Restored RestoreLevels(const std::vector<PreviousFile>& files, const Progress& progress = {});

// The backup set kept on disk, in the user's cache folder (apply-backup/),
// so that a later run can still put the levels back: each level's whole
// path, its stamp and digest once written, and its previous bytes. Keeping
// an empty set removes it. Keeping raises when the files cannot be written;
// reading gives what can be read (nothing, when nothing was kept): the
// list, each copy's bytes left on disk until BytesOf reads them, so that a
// start with a game's worth kept reads none of it.
void KeepCarryBackup(const std::vector<PreviousFile>& files);
std::vector<PreviousFile> KeptCarryBackup();
// A previous file's bytes: those held, or else its kept copy's (raises,
// naming the copy, when it cannot be read).
std::vector<uint8_t> BytesOf(const PreviousFile& file);

}  // namespace halvesk
