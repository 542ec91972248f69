/*
 * Applies one moveable's cue plan to other levels, writes those that take it, and can later put
 * their earlier bytes back. A target is read and planned by ReadCarryTarget, then WriteCarry
 * changes a copy of its level and hands it on to WriteChangedLevels. A non-empty Refused means the
 * target's plan is not to be used. The stamp taken at reading guards the write; the stamp and
 * digest in a PreviousFile guard the restore. KeepCarryBackup names copies by their place in the
 * set, and KeptCarryBackup parses the list it leaves.
 */
#include "model/game_carry.h"

#include <algorithm>

#include "platform/bytes.h"
#include "platform/errors.h"
#include "sound/sound_table.h"

namespace halvesk {

// Refused is tested first because a refused target may hold only a default Plan. A plan that
// changes no animation is turned down too, so a level that already has the cues is not rewritten.
bool CarryTarget::Takes(bool allowUndefined, bool bringSounds) const {
  return Refused.empty() && Plan.CanCarry() && Plan.ChangedAnimations() > 0 && (allowUndefined || !Plan.LeavesSilent(bringSounds));
}

std::string CarryTarget::Summary(bool bringSounds) const {
  if (!Refused.empty()) return "not written: " + Refused;
  return CarrySummary(Plan, bringSounds);
}

LevelRead ReadForChange(const std::string& path, std::optional<Game> game) {
  LevelRead l;
  l.Path = path;
  try {
    // The stamp is taken before the bytes. If the file changes between the two steps, the older
    // stamp no longer matches at write time and the write is refused; the other order would pair
    // old bytes with a new stamp.
    l.Stamp = StampOf(path);
    l.File = ReadLevelFile(path, l.Previous);
    if (!l.File.Layout) {
      l.Refused = l.File.Refusal;
    } else if (game && *l.File.Layout != *game) {
      l.Refused = "a TR" + std::to_string(VersionOf(*l.File.Layout)) + " level, not one of TR" + std::to_string(VersionOf(*game));
    }
  } catch (const std::exception& e) {
    l.Refused = e.what();
  }
  if (!l.Refused.empty()) {
    // clear alone keeps the capacity, so shrink_to_fit asks for the memory back: a folder may have
    // many refused files.
    l.Previous.clear();
    l.Previous.shrink_to_fit();
  }
  return l;
}

void WriteChangedLevels(const std::vector<std::pair<const LevelRead*, TR2_Nivel*>>& levels, bool keepContainers) {
  // A pass of its own over every file before any is saved, so a mismatch on the last one still
  // leaves the first unwritten.
  for (const auto& [read, level] : levels)
    if (StampOf(read->Path) != read->Stamp)
      throw Exception(read->Path + " was changed on disk by another program since it was read; no level was changed");
  std::vector<LevelToSave> saves;
  std::vector<std::vector<uint8_t>> previous;
  for (const auto& [read, level] : levels) {
    // Layout is dereferenced unchecked: callers must pass only levels whose Refused is empty.
    saves.push_back({level, read->Path, *read->File.Layout, keepContainers && read->File.Compressed});
    previous.push_back(read->Previous);
  }
  SaveLevels(saves, previous);
}

CarryTarget ReadCarryTarget(const std::string& path, const TR2_Nivel& from, Game game, uint32_t moveable,
                            std::optional<int32_t> animation, bool allCommands) {
  CarryTarget t;
  // Fills only the LevelRead part; Plan and SoundsBrought keep their defaults until planning
  // succeeds.
  static_cast<LevelRead&>(t) = ReadForChange(path, game);
  if (!t.Refused.empty()) return t;
  try {
    t.Plan = PlanCarry(from, game, t.File.Level, moveable, animation, allCommands);
  } catch (const std::exception& e) {
    // A failed plan is recorded like a failed read, so Takes turns the target down and Summary
    // gives the reason.
    t.Refused = e.what();
    t.Previous.clear();
    t.Previous.shrink_to_fit();
  }
  return t;
}

std::vector<CarryTarget> ReadCarryTargets(const std::vector<std::string>& paths, const TR2_Nivel& from, Game game, uint32_t moveable,
                                          std::optional<int32_t> animation, const Progress& progress) {
  std::vector<CarryTarget> targets;
  targets.reserve(paths.size());
  TellProgress(progress, 0, paths.size());
  for (const std::string& path : paths) {
    targets.push_back(ReadCarryTarget(path, from, game, moveable, animation));
    TellProgress(progress, targets.size(), paths.size());
  }
  return targets;
}

std::vector<size_t> WriteCarry(const TR2_Nivel& from, std::vector<CarryTarget>& targets, bool allowUndefined, bool keepContainers,
                               bool bringSounds, const Progress& progress) {
  // Indices into targets, rising. With targets 0 to 3 and 1 refused, chosen is {0, 2, 3}, so
  // carried[1] below belongs to targets[2].
  std::vector<size_t> chosen;
  for (size_t i = 0; i < targets.size(); ++i)
    if (targets[i].Takes(allowUndefined, bringSounds)) chosen.push_back(i);
  if (chosen.empty()) return chosen;
  // Every check before the first byte is written: each level takes the
  // commands, and (as they are written) the files are as they were read.
  std::vector<TR2_Nivel> carried;
  carried.reserve(chosen.size());
  TellProgress(progress, 0, chosen.size());
  for (const size_t i : chosen) {
    // The change is made on a copy, so an exception on a later level leaves every target's
    // File.Level as it was read.
    carried.push_back(targets[i].File.Level);
    try {
      CarryCues(from, targets[i].Plan, carried.back());
      if (bringSounds)
        for (const int16_t id : targets[i].Plan.BringableSounds) CopySound(from, carried.back(), *targets[i].File.Layout, id, id, false);
    } catch (const std::exception& e) {
      throw Exception(targets[i].Path + ": " + e.what() + "; no level was changed");
    }
    TellProgress(progress, carried.size(), chosen.size());
  }
  std::vector<std::pair<const LevelRead*, TR2_Nivel*>> levels;
  // Pointers into carried are taken only now that it has stopped growing; it must not be resized
  // before the write returns.
  for (size_t k = 0; k < chosen.size(); ++k) levels.push_back({&targets[chosen[k]], &carried[k]});
  WriteChangedLevels(levels, keepContainers);
  // Reached only when the write succeeded. Previous stays as read, since those are the bytes a
  // backup needs, and Stamp also remains the one from before the write.
  for (size_t k = 0; k < chosen.size(); ++k) {
    CarryTarget& t = targets[chosen[k]];
    t.File.Level = std::move(carried[k]);
    t.SoundsBrought = bringSounds ? static_cast<int>(t.Plan.BringableSounds.size()) : 0;
  }
  return chosen;
}

Restored RestoreLevels(const std::vector<PreviousFile>& files, const Progress& progress) {
  Restored done;
  std::vector<std::string> paths;
  std::vector<std::vector<uint8_t>> previous, now;
  TellProgress(progress, 0, files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const PreviousFile& f = files[i];
    try {
      std::vector<uint8_t> bytes = ReadFileBytes(f.Path);
      // The stamp may have moved with the very bytes the carry wrote (a
      // copy put back, a touch): the bytes decide.
      if (StampOf(f.Path) != f.Written && DigestOf(bytes) != f.WrittenDigest) {
        done.Left.push_back({f.Path, "it was changed on disk since the levels were written"});
      } else {
        // BytesOf may raise, so it comes before the other two pushes: a failure adds to none of
        // the three lists, and index i means the same file in each.
        previous.push_back(BytesOf(f));
        now.push_back(std::move(bytes));
        paths.push_back(f.Path);
      }
    } catch (const std::exception& e) {
      done.Left.push_back({f.Path, e.what()});
    }
    TellProgress(progress, i + 1, files.size());
  }
  std::vector<NewContents> contents;
  // The spans point into previous, which must outlive contents and stay unchanged until the files
  // are replaced.
  for (size_t i = 0; i < paths.size(); ++i) contents.push_back({paths[i], {std::span<const uint8_t>(previous[i])}, {}});
  if (!contents.empty()) ReplaceFilesTogether(contents, now);
  done.PutBack = std::move(paths);
  return done;
}

namespace {

constexpr const char* kBackupMagic = "Halvesk apply backup 1";

std::string BackupFolder() {
  // The cache path's last character is reused as the closing separator, so the path must be
  // non-empty and end in one: "/x/cache/" gives "/x/cache/apply-backup/".
  const std::string cache = UserCacheFolder();
  return cache + "apply-backup" + cache.substr(cache.size() - 1);
}

}  // namespace

void KeepCarryBackup(const std::vector<PreviousFile>& files) {
  const std::string folder = BackupFolder(), list = folder + "levels.txt";
  if (files.empty()) {
    for (const std::string& old : FilesEndingWith(folder, ".previous")) RemoveFile(old);
    RemoveFile(list);
    return;
  }
  CreateFolders(folder.substr(0, folder.size() - 1));
  std::string text = std::string(kBackupMagic) + "\n";
  std::vector<std::string> kept;
  // A copy left on disk under another name is read before any copy is
  // written: its name may be another's now.
  std::vector<std::vector<uint8_t>> moved(files.size());
  // If entry 0 is kept in 1.previous and entry 1 in 0.previous, writing entry 0 first would
  // overwrite the bytes entry 1 still needs.
  for (size_t i = 0; i < files.size(); ++i)
    if (files[i].Bytes.empty() && !files[i].Kept.empty() && files[i].Kept != folder + std::to_string(i) + ".previous")
      moved[i] = BytesOf(files[i]);
  for (size_t i = 0; i < files.size(); ++i) {
    const PreviousFile& f = files[i];
    const std::string name = std::to_string(i) + ".previous";
    // A copy already under its right name is neither read nor written again.
    const bool inPlace = f.Bytes.empty() && f.Kept == folder + name;
    if (!inPlace) {
      std::span<const uint8_t> pieces[] = {f.Bytes.empty() && !f.Kept.empty() ? std::span<const uint8_t>(moved[i]) : std::span<const uint8_t>(f.Bytes)};
      ReplaceFileContents(folder + name, pieces, Links::Replace);
    }
    kept.push_back(folder + name);
    const FileStamp st = f.Written.value_or(FileStamp{});
    // Eight fields split by spaces: path, copy name, stamp flag, four stamp numbers, digest. The
    // path is in hex so that a space in it cannot split the line. A missing stamp is written as
    // flag 0 with default numbers. KeptCarryBackup relies on this count and order.
    text += "level: " + HexOf(WholePathOf(f.Path)) + " " + name + " " + (f.Written ? "1" : "0") + " " + std::to_string(st.Device) + " " +
            std::to_string(st.Inode) + " " + std::to_string(st.Size) + " " + std::to_string(st.ModifiedNs) + " " +
            std::to_string(f.WrittenDigest) + "\n";
  }
  std::span<const uint8_t> pieces[] = {std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size())};
  // The list follows the copies it names, so a copy that cannot be written raises before the list
  // is replaced. Leftover copies are removed after it, once it no longer names them.
  ReplaceFileContents(list, pieces, Links::Replace);
  // Copies of an earlier, larger set go.
  for (const std::string& old : FilesEndingWith(folder, ".previous"))
    if (std::find(kept.begin(), kept.end(), old) == kept.end()) RemoveFile(old);
}

std::vector<uint8_t> BytesOf(const PreviousFile& file) {
  // Held bytes win over the kept copy; with neither, the result is empty.
  if (!file.Bytes.empty() || file.Kept.empty()) return file.Bytes;
  return ReadFileBytes(file.Kept);
}

std::vector<PreviousFile> KeptCarryBackup() {
  const std::string folder = BackupFolder();
  std::vector<PreviousFile> files;
  std::vector<std::string> lines;
  try {
    lines = ReadTextLines(folder + "levels.txt");
  } catch (const std::exception&) {
    return files;
  }
  if (lines.empty() || lines[0] != kBackupMagic) return files;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::optional<std::vector<std::string>> words = NoteFields(lines[i], "level: ");
    if (!words) continue;
    const std::vector<std::string>& fields = *words;
    const std::optional<std::string> path = fields.size() == 8 ? FromHex(fields[0]) : std::nullopt;
    // The name must be a plain one in the backup folder; one with a path separator is skipped. The
    // field count was checked through path, so fields[1] exists here.
    if (!path || fields[1].find_first_of("/\\") != std::string::npos) continue;
    try {
      PreviousFile f;
      f.Path = *path;
      // Its bytes stay on disk until a restore needs them.
      if (!FileExists(folder + fields[1])) continue;
      // Built just as KeepCarryBackup builds its names, so an entry whose place has not changed is
      // recognised there as already in place.
      f.Kept = folder + fields[1];
      if (fields[2] == "1")
        f.Written = FileStamp{std::stoull(fields[3]), std::stoull(fields[4]), std::stoull(fields[5]), std::stoll(fields[6])};
      // A number that does not parse raises before push_back, so that entry alone is dropped and
      // the loop goes on.
      f.WrittenDigest = std::stoull(fields[7]);
      files.push_back(std::move(f));
    } catch (const std::exception&) {
      // A copy that cannot be read is no backup.
    }
  }
  return files;
}

}  // namespace halvesk
