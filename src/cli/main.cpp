// halvesk-cli: the editor's core from the command line. Never rewrites a file.
//
//   halvesk-cli check LEVEL...   read each level, write it back to memory and
//                                compare with the bytes read
//   halvesk-cli cues LEVEL [--moveable M] [--animation A] [--json]
//                                the play-sound commands, as the window lists them
//   halvesk-cli play LEVEL --sound S [--sfx BANK]
//                                plays sound S of the level as the Play button does
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/sound_commands.h"
#include "catalogue/catalogue.h"
#include "level/level_layout.h"
#include "sound/audio_output.h"
#include "sound/playback.h"
#include "sound/sfx_index.h"
#include "level/zfile.h"
#include "platform/errors.h"
#include "platform/files.h"

using namespace halvesk;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: halvesk-cli check LEVEL...\n"
               "       halvesk-cli cues LEVEL [--moveable M] [--animation A] [--json]\n"
               "       halvesk-cli play LEVEL --sound S [--sfx BANK]\n");
  return 2;
}

// Reads a level without rewriting it. Returns its GameVersion, or -1 after
// printing why it was refused.
int ReadLevelReadOnly(const std::string& path, TR2_Nivel& level) {
  std::vector<uint8_t> bytes = ReadFileImage(path);
  VersionVerdict verdict = ClassifyVersion(VersionWordOf(bytes));
  if (verdict.GameVersion < 0) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), verdict.Text.c_str());
    return -1;
  }
  ReadLevelBytes(bytes, *verdict.Layout, level);
  return verdict.GameVersion;
}

bool ParseNumber(const char* text, long long& out) {
  char* end = nullptr;
  out = std::strtoll(text, &end, 10);
  return *text != '\0' && *end == '\0';
}

const char* ConditionOf(const SoundCommandEntry& e) {
  // A word with both flags reads "water", as the window's boxes end up.
  if (e.Water) return "water";
  if (e.Land) return "land";
  return "both";
}

int Cues(int argc, char** argv) {
  std::string path;
  long long onlyMoveable = -1, onlyAnimation = -1;
  bool json = false;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--json") {
      json = true;
    } else if ((arg == "--moveable" || arg == "--animation") && i + 1 < argc) {
      long long& target = arg == "--moveable" ? onlyMoveable : onlyAnimation;
      if (!ParseNumber(argv[++i], target) || target < 0) return Usage();
    } else if (path.empty() && arg.rfind("--", 0) != 0) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();

  TR2_Nivel level;
  int game;
  try {
    game = ReadLevelReadOnly(path, level);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", path.c_str(), e.what());
    return 1;
  }
  if (game < 0) return 1;

  Mov_Descrip names;
  if (FileExists(CataloguePath())) {
    try {
      LoadCatalogue(names, CataloguePath(), game);
    } catch (const std::exception&) {
      // Names read before a bad line stay; the listing does not depend on them.
    }
  }

  EditorState state;
  bool first = true;
  if (json) std::printf("[");
  else std::printf("moveable\tname\tanimation\tlevel_animation\tposition\tframe\tsound\tcondition\n");
  for (uint32_t m = 0; m < level.NumMoveables; ++m) {
    if (onlyMoveable >= 0 && m != onlyMoveable) continue;
    state.CurrentMoveable = static_cast<int32_t>(m);
    const int32_t count = AnimationCountOf(level, state.CurrentMoveable);
    for (int32_t row = 0; row < count; ++row) {
      if (onlyAnimation >= 0 && row + 1 != onlyAnimation) continue;
      state.CurrentAnimation = row + level.Moveables[m].Animation;
      state.FramesInAnimation = FrameCountOf(level, state);
      CollectSoundCommands(level, state);
      if (state.CurrentAnimation < 0 || static_cast<uint32_t>(state.CurrentAnimation) >= level.NumAnimations) continue;
      const uint16_t frameStart = level.Animations[static_cast<size_t>(state.CurrentAnimation)].FrameStart;
      for (int32_t i = 0; i < state.NumSoundCommands; ++i) {
        const SoundCommandEntry& e = state.SoundCommands[static_cast<size_t>(i)];
        const auto shownFrame = static_cast<int16_t>(e.Frame - frameStart + 1);
        if (json) {
          std::printf("%s\n  {\"moveable\": %u, \"animation\": %d, \"level_animation\": %d, \"position\": %d, "
                      "\"frame\": %d, \"sound\": %d, \"condition\": \"%s\"}",
                      first ? "" : ",", m, row + 1, state.CurrentAnimation, e.Position, shownFrame, e.SoundID,
                      ConditionOf(e));
        } else {
          std::printf("%u\t%s\t%d\t%d\t%d\t%d\t%d\t%s\n", m, NameOf(names, level.Moveables[m].ObjectID).c_str(),
                      row + 1, state.CurrentAnimation, e.Position, shownFrame, e.SoundID, ConditionOf(e));
        }
        first = false;
      }
    }
  }
  if (json) std::printf("%s]\n", first ? "" : "\n");
  return 0;
}

// One line per file; returns whether the file round-trips.
bool CheckOne(const std::string& path) {
  try {
    std::vector<uint8_t> bytes = ReadFileImage(path);
    VersionVerdict verdict = ClassifyVersion(VersionWordOf(bytes));
    if (verdict.GameVersion < 0) {
      std::printf("REFUSED %s %s\n", verdict.Text.c_str(), path.c_str());
      return false;
    }
    TR2_Nivel level;
    ReadLevelBytes(bytes, *verdict.Layout, level);
    std::vector<uint8_t> written = WriteLevelBytes(level, *verdict.Layout);
    size_t common = std::min(bytes.size(), written.size());
    size_t at = 0;
    while (at < common && bytes[at] == written[at]) ++at;
    if (at == common && bytes.size() == written.size()) {
      std::printf("OK TR%d %s\n", verdict.GameVersion, path.c_str());
      return true;
    }
    std::printf("DIFFERS at byte %zu %s\n", at, path.c_str());
    return false;
  } catch (const std::exception& e) {
    std::printf("REFUSED %s %s\n", e.what(), path.c_str());
    return false;
  }
}

int Check(int argc, char** argv) {
  if (argc < 1) return Usage();
  bool allOk = true;
  for (int i = 0; i < argc; ++i) allOk = CheckOne(argv[i]) && allOk;
  return allOk ? 0 : 1;
}

int Play(int argc, char** argv) {
  std::string path, bank;
  long long sound = -1;
  bool haveSound = false;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--sound" && i + 1 < argc) {
      if (!ParseNumber(argv[++i], sound)) return Usage();
      haveSound = true;
    } else if (arg == "--sfx" && i + 1 < argc) {
      bank = argv[++i];
    } else if (path.empty() && arg.rfind("--", 0) != 0) {
      path = arg;
    } else {
      return Usage();
    }
  }
  if (path.empty() || !haveSound) return Usage();

  TR2_Nivel level;
  SfxIndex index;
  int game;
  try {
    game = ReadLevelReadOnly(path, level);
    if (game < 0) return 1;
    if (game > 1) {
      if (bank.empty()) {
        std::fprintf(stderr, "Oops\u00A1: For Tr2 and Tr3 you need Open a SFX File\n");
        return 1;
      }
      // Indexed without the rewrite the editor's open command makes.
      index = IndexSfxImage(ReadFileImage(bank));
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  const int16_t id = sound < INT16_MIN || sound > INT16_MAX ? int16_t(-1) : static_cast<int16_t>(sound);
  const bool resolved = PlaySoundId(PlaybackSources{level, game, path, bank, index}, id);
  CloseAudioOutput();
  return resolved ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "check") return Check(argc - 2, argv + 2);
  if (command == "cues") return Cues(argc - 2, argv + 2);
  if (command == "play") return Play(argc - 2, argv + 2);
  return Usage();
}
