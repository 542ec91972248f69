// A game's folder of levels, as the window holds it: each level file read
// once, with its game, its size and its problem count, or why it was
// refused; the levels read are kept, so that the open level's moveable can
// be compared with each of them without reading the files again.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level/level_io.h"
#include "platform/files.h"

namespace halvesk {

struct FolderLevel {
  std::string Path;
  uint64_t Size = 0;
  std::optional<FileStamp> Stamp;      // as the file was when it was read
  // The level read, none when refused: only what comparing its cues reads
  // (moveables, animations, commands, sound table) is kept; writing to it
  // reads the file again.
  std::shared_ptr<const LevelFile> File;
  std::string Refused;                 // why the file is no level that opens
  int Problems = 0;                    // its cue problems, as lint counts them

  std::optional<Game> Layout() const { return File ? File->Layout : std::nullopt; }
};

// The folder's level is the file at path, whose stamp is given: the same
// path, or the same file reached by another name.
bool IsFile(const FolderLevel& level, const std::string& path, const std::optional<FileStamp>& stamp);

// Reads one level file of a folder. Never raises: a file that cannot be
// read, or is no level, comes back with Refused.
FolderLevel ScanLevel(const std::string& path);

// The walk every reader of a game folder makes (the Levels panel's worker,
// check and lint of a folder, the tests, the benchmarks): the level files
// of a folder (LevelFilesIn: .phd, .tr2 and .tub, in byte order), or the
// paths given, each handed to visit with its index and the count, one
// after another, until cancel is set. Returns how many were visited.
// Raises only when the folder itself cannot be read.
using LevelVisit = std::function<void(const std::string& path, size_t index, size_t count)>;
size_t WalkLevels(const std::vector<std::string>& paths, const std::atomic<bool>* cancel, const LevelVisit& visit);

// Reads the level files of paths one after another (ScanLevel, over
// WalkLevels), reporting each as it is read with its index and the count;
// stops early, with what was read so far, once cancel is set.
using ScannedFn = std::function<void(const FolderLevel&, size_t index, size_t count)>;
std::vector<FolderLevel> ScanLevels(const std::vector<std::string>& paths, const std::atomic<bool>& cancel, const ScannedFn& each = {});
// The same for the level files of folder (LevelFilesIn). Raises only when
// the folder itself cannot be read.
std::vector<FolderLevel> ScanFolder(const std::string& folder, const std::atomic<bool>& cancel, const ScannedFn& each = {});

struct GameFolder {
  std::string Folder;  // empty when none is open
  std::vector<FolderLevel> Levels;
  bool Complete = false;  // every file was read (the scan was not cancelled)
};

}  // namespace halvesk
