// A sequence of edits on a loaded level, made through the undo history. The
// input's first bytes (and its last, for their number) choose the edits, the
// rest is the level file. After every step the blocks keep their order, and
// the level saves, reads back and lists the same cues; at the end, undoing
// gives back every state in turn, down to the bytes read, and redoing the
// last. Then cue listings: the level's own applies and changes nothing, and
// one made from the same bytes (numbers of every size and type, unknown
// keys and conditions) is either refused whole, the level unchanged, or
// applied, the level then holding exactly the listed cues.
#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

#include "anim/cue_apply.h"
#include "anim/cue_list.h"
#include "anim/edit_history.h"
#include "anim/sound_commands.h"
#include "level/level_layout.h"
#include "platform/errors.h"

using namespace halvesk;

namespace {

// True when every animation's block starts where the one before it ended or
// later, and within the stream.
bool BlocksInOrder(const TR2_Nivel& level) {
  uint32_t previous = 0;
  for (uint32_t a = 0; a < level.NumAnimations; ++a) {
    const uint32_t start = level.Animations[a].AnimCommand;
    if (start < previous || start > level.NumAnimCommandWords) return false;
    previous = start;
  }
  return true;
}

std::vector<std::vector<SoundCommandEntry>> AllCues(const TR2_Nivel& level) {
  std::vector<std::vector<SoundCommandEntry>> cues;
  EditorState state;
  for (uint32_t a = 0; a < level.NumAnimations && a < 2048; ++a) {
    state.CurrentAnimation = static_cast<int32_t>(a);
    CollectSoundCommands(level, state);
    cues.push_back(state.SoundCommands);
  }
  return cues;
}

using json = nlohmann::json;

// A value for a listing's number, of a type and size the byte picks.
json Number(uint8_t pick, int64_t plain) {
  switch (pick % 8) {
    case 0: return plain;
    case 1: return -plain;
    case 2: return static_cast<double>(plain) + 0.5;
    case 3: return 1e10;
    case 4: return uint64_t{4294967296} + static_cast<uint64_t>(plain);
    case 5: return std::to_string(plain);
    case 6: return nullptr;
    default: return plain % 7;
  }
}

// The listing the plan's bytes make.
std::string ListingFrom(const std::vector<uint8_t>& plan, const TR2_Nivel& level) {
  json listing = json::array();
  static const char* const kConditions[] = {"both", "land", "water", "air"};
  for (size_t at = 0; at + 8 <= plan.size(); at += 8) {
    const uint8_t* p = plan.data() + at;
    json cue = {{"moveable", Number(p[0], p[1] % (level.NumMoveables + 1))},
                {"animation", Number(p[0] >> 3, 1 + p[2] % 8)},
                {"frame", Number(p[0] >> 5, static_cast<int16_t>(p[3] | p[4] << 8))},
                {"sound", Number(p[5], p[6] % 400)},
                {"condition", kConditions[p[7] % 4]}};
    if (p[7] == 0xFF) cue["volume"] = 1;
    if (p[7] == 0xFE) cue.erase("frame");
    listing.push_back(cue);
  }
  return listing.dump();
}

void CheckListings(TR2_Nivel& level, Game game, const std::vector<uint8_t>& plan) {
  const std::vector<uint8_t> before = WriteLevelBytes(level, game);
  json own = json::array();
  for (const CueRow& r : ListCues(level))
    own.push_back({{"moveable", r.Moveable}, {"animation", r.Animation}, {"frame", r.Frame}, {"sound", r.Sound},
                   {"condition", ConditionName(r.Where)}});
  // A level's own listing is never refused and changes nothing.
  if (ApplyCueListing(level, ParseCueListing(own.dump(), level, game)) != 0) std::abort();
  if (WriteLevelBytes(level, game) != before) std::abort();

  std::vector<WantedCue> wanted;
  try {
    wanted = ParseCueListing(ListingFrom(plan, level), level, game);
  } catch (const ECueListing&) {
    if (WriteLevelBytes(level, game) != before) std::abort();
    return;
  }
  try {
    ApplyCueListing(level, wanted);
  } catch (const ECueListing&) {
    return;  // the level could not take the cues (its 16-bit limits)
  }
  TR2_Nivel reread;
  ReadLevelBytes(WriteLevelBytes(level, game), game, reread);
  for (const WantedCue& w : wanted) {
    std::vector<CueRow> have = ListCues(reread, w.Moveable, w.Animation);
    size_t k = 0;
    for (const WantedCue& v : wanted) {
      if (v.Moveable != w.Moveable || v.Animation != w.Animation) continue;
      if (k >= have.size() || have[k].Frame != v.Frame || have[k].Sound != v.Sound || have[k].Where != v.Where) std::abort();
      ++k;
    }
    if (k != have.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int steps = in.ConsumeIntegralInRange(1, 6);
  std::vector<uint8_t> plan = in.ConsumeBytes<uint8_t>(static_cast<size_t>(steps) * 8);
  const std::vector<uint8_t> file = in.ConsumeRemainingBytes<uint8_t>();
  TR2_Nivel level;
  std::optional<Game> game;
  try {
    game = ClassifyVersion(VersionWordOf(file)).Layout;
    if (!game) return 0;
    ReadLevelBytes(file, *game, level);
  } catch (const Exception&) {
    return 0;
  }
  if (level.NumAnimations == 0) return 0;
  plan.resize(static_cast<size_t>(steps) * 8);
  const bool ordered = BlocksInOrder(level);
  EditorState state;
  EditHistory history;
  const std::vector<uint8_t> opened = WriteLevelBytes(level, *game);
  std::vector<std::vector<uint8_t>> states{opened};
  for (int k = 0; k < steps; ++k) {
    const uint8_t* p = plan.data() + static_cast<size_t>(k) * 8;
    state.CurrentAnimation = static_cast<int32_t>((p[1] | p[2] << 8) % level.NumAnimations);
    CollectSoundCommands(level, state);
    const int32_t row = state.NumSoundCommands ? p[3] % state.NumSoundCommands : 0;
    const auto word = static_cast<int16_t>(p[4] | p[5] << 8);
    const auto frame = static_cast<int16_t>(p[6] | p[7] << 8);
    const size_t recorded = history.Size();
    history.Do(level, "edit", state.CurrentAnimation, [&](TR2_Nivel& l) {
      switch (p[0] % 4) {
        case 0: return AddSoundCommand(l, state, word, frame);
        case 1: return DeleteSoundCommand(l, state, row);
        case 2: return ReplaceSoundCommand(l, state, row, word);
        default: return UpdateSoundCommand(l, state, row, word, frame);
      }
    });
    if (level.AnimCommands.size() < level.NumAnimCommandWords) std::abort();
    if (ordered && !BlocksInOrder(level)) std::abort();
    const std::vector<uint8_t> saved = WriteLevelBytes(level, *game);
    TR2_Nivel reread;
    ReadLevelBytes(saved, *game, reread);  // raises if the save is not a level
    if (AllCues(reread) != AllCues(level)) std::abort();
    if (history.Size() > recorded) states.push_back(saved);
    else if (saved != states.back()) std::abort();  // an edit that changed the level was not recorded
  }
  // Undone step by step, the level passes back through every state to the
  // one it was read in; redone, it comes back to the last.
  for (size_t k = states.size() - 1; k > 0; --k) {
    history.Undo(level);
    if (WriteLevelBytes(level, *game) != states[k - 1]) std::abort();
  }
  while (history.CanRedo()) history.Redo(level);
  if (WriteLevelBytes(level, *game) != states.back()) std::abort();
  CheckListings(level, *game, plan);
  return 0;
}
