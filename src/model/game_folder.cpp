#include "model/game_folder.h"

#include "anim/cue_review.h"
#include "anim/edit_history.h"
#include "level/embedded_data.h"
#include "level/level_check.h"

namespace halvesk {
namespace {

// What comparing and planning cues read of a level: its moveables, their
// animations and command stream, and its sound table. Kept alone, the
// file's image (textures, rooms, meshes, samples) is let go, and the next
// file is read into the same memory.
TR2_Nivel CueParts(const TR2_Nivel& l) {
  TR2_Nivel parts;
  parts.Version = l.Version;
  parts.NumAnimations = l.NumAnimations;
  parts.Animations = l.Animations;
  parts.NumAnimCommandWords = l.NumAnimCommandWords;
  parts.AnimCommands = l.AnimCommands;
  parts.NumMoveables = l.NumMoveables;
  parts.Moveables = l.Moveables;
  // The sound table without TR1's samples, which lie in the file's image.
  SoundTableCopy sounds = SoundTableCopy::Of(l);
  sounds.NumSamples = 0;
  sounds.Samples = Block();
  // The embedded sounds without their WAV images, which the folder never
  // plays: which IDs are defined, and how many samples each has.
  sounds.Trailing = Block();
  if (l.Embedded) {
    auto light = std::make_shared<EmbeddedData>(*l.Embedded);
    light->Payload.reset();
    for (EmbeddedSound& e : light->Sounds)
      for (EmbeddedSample& sample : e.Samples) sample.Wave = Block();
    sounds.Embedded = std::move(light);
  }
  sounds.PutBack(parts);
  parts.DemoLayout = l.DemoLayout;
  return parts;
}

}  // namespace

bool IsFile(const FolderLevel& level, const std::string& path, const std::optional<FileStamp>& stamp) {
  return level.Path == path || (stamp && level.Stamp && stamp->Device == level.Stamp->Device && stamp->Inode == level.Stamp->Inode);
}

FolderLevel ScanLevel(const std::string& path) {
  FolderLevel l;
  l.Path = path;
  try {
    l.Stamp = StampOf(path);
    if (l.Stamp) l.Size = l.Stamp->Size;
    // Its cues and sounds are what the folder keeps: its blocks are not read.
    auto file = std::make_shared<LevelFile>(ReadLevelFileRecords(path));
    if (!file->Layout) {
      l.Refused = file->Refusal;
      return l;
    }
    l.Problems = static_cast<int>(FindProblems(file->Level, *file->Layout).size());
    file->Level = CueParts(file->Level);
    l.File = std::move(file);
  } catch (const std::exception& e) {
    l.Refused = e.what();
  }
  return l;
}

size_t WalkLevels(const std::vector<std::string>& paths, const std::atomic<bool>* cancel, const LevelVisit& visit) {
  size_t i = 0;
  for (; i < paths.size() && !(cancel && cancel->load()); ++i) visit(paths[i], i, paths.size());
  return i;
}

std::vector<FolderLevel> ScanFolder(const std::string& folder, const std::atomic<bool>& cancel, const ScannedFn& each) {
  return ScanLevels(LevelFilesIn(folder), cancel, each);
}

std::vector<FolderLevel> ScanLevels(const std::vector<std::string>& paths, const std::atomic<bool>& cancel, const ScannedFn& each) {
  std::vector<FolderLevel> levels;
  levels.reserve(paths.size());
  WalkLevels(paths, &cancel, [&](const std::string& path, size_t i, size_t count) {
    levels.push_back(ScanLevel(path));
    if (each) each(levels.back(), i, count);
  });
  return levels;
}

}  // namespace halvesk
