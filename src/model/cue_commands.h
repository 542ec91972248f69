// The edits of a level's cues as the window and the tool both start them:
// each is one command with a check (it can run, or why not, in the words
// both front ends show) and a run through the document's history, whose
// answer is the cue to pick after it. Cues are named by their address, the
// animation by its index in the level, frames as shown (from 1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anim/anim_commands.h"
#include "anim/cue_apply.h"
#include "anim/cue_list.h"
#include "model/level_document.h"

namespace halvesk {

// Whether a command can run now: enabled, or why not.
struct Verdict {
  std::string Why;
  bool Enabled() const { return Why.empty(); }
  static Verdict Yes() { return {}; }
  static Verdict No(std::string why) { return {std::move(why)}; }
};

enum class CueEditKind { Add, Replace, Update, Delete };

struct CueEdit {
  CueEditKind Kind = CueEditKind::Add;
  int32_t Animation = -1;             // the level animation
  std::optional<CommandAddress> Cue;  // Replace, Update, Delete
  int Frame = 0;                      // Add, Update: as shown, from 1
  int16_t Sound = 0;                  // Add, Replace
  // Add: where it plays (Both when left out); Replace, Update: the cue's
  // condition kept when left out.
  std::optional<Condition> Where;
  std::string Label;  // what the history calls it
};

// Why the edit cannot be made as asked, before anything changes: no such
// animation or cue, a cue the game never reads (a damaged block), a frame
// a cue of the animation cannot name, a sound outside the game's map.
Verdict CheckCueEdit(const LevelDocument& doc, const CueEdit& edit);

// What a run did: the refusal when the level could not take it (nothing
// changed), else the cue to pick: the added one, the changed one, or the
// one that followed a deleted one (none when it was the last).
struct CueEditDone {
  bool Done = false;
  std::string Refused;
  std::optional<CommandAddress> Pick;
};
CueEditDone RunCueEdit(LevelDocument& doc, const CueEdit& edit, const std::string& mergeKey = {});

// Every cue of one sound made to play another (of one moveable, or of
// every one), through the history: how many changed.
int RunRetarget(LevelDocument& doc, int16_t from, int16_t to, std::optional<uint32_t> moveable, const std::string& label = "Retarget");

// The cues of each animation of a listing made exactly those listed, as
// one change (made in level animation `animation`, -1 for several): how
// many animations changed. Raises ECueListing, changing nothing, for a
// listing the level cannot take.
int RunApplyListing(LevelDocument& doc, const std::vector<WantedCue>& wanted, const std::string& label = "Apply", int32_t animation = -1);

}  // namespace halvesk
