// Carrying one moveable's cues from a level to other levels of its game:
// what each level would gain or lose, whether it can take the cues at all,
// and the change itself. The moveable is found in each level by its object
// ID, as the comparison finds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "anim/cue_compare.h"
#include "level/level.h"

namespace halvesk {

struct CarryPlan {
  uint32_t Moveable = 0;         // in the level the cues come from
  bool AllCommands = false;      // every command of the animations is carried, not only the cues
  int32_t FirstAnimation = 1;    // Animations[i] is animation FirstAnimation + i (from 1)
  std::vector<AnimationComparison> Animations;
  // Why the level cannot take the cues as they are (the first animation
  // that stands in the way, and how); none when it can.
  std::optional<AnimationStanding> Refusal;
  int32_t RefusedAnimation = 0;
  // Every animation at once: those that cannot take their cues (another
  // frame count, a damaged block, none such there) are left as they are,
  // each with why, and the others carried.
  std::vector<std::pair<int32_t, AnimationStanding>> Skipped;
  // Sound IDs of the cues carried in that the level does not define: they
  // would be silent there.
  std::vector<int16_t> UndefinedSounds;
  // Those of them the level the cues come from defines: they can be brought
  // in with the cues (the others stay silent however the cues come).
  std::vector<int16_t> BringableSounds;

  bool CanCarry() const { return !Refusal; }
  // Sounds that stay undefined once the bringable ones are brought (all of
  // UndefinedSounds when none are brought).
  bool LeavesSilent(bool bringSounds) const {
    return bringSounds ? BringableSounds.size() < UndefinedSounds.size() : !UndefinedSounds.empty();
  }
  // Animations whose cues would change.
  int ChangedAnimations() const;
};

// What carrying moveable `moveable`'s cues of `from` to `to` would do: one
// animation (from 1), or every animation of the moveable. A level whose
// moveable is absent or has another number of animations is refused, and
// so is the one animation asked for when it differs in frame count or has
// a damaged block; of every animation, such ones are skipped.
// With allCommands, the animations' commands of every kind are compared and
// carried (their frames as shown kept), not only their cues.
CarryPlan PlanCarry(const TR2_Nivel& from, Game game, const TR2_Nivel& to, uint32_t moveable,
                    std::optional<int32_t> animation = std::nullopt, bool allCommands = false);

// Makes the planned animations' cues in `to` exactly those of `from`;
// returns how many animations changed. Raises ECueListing, leaving `to` as
// it was, when the plan is refused or the level cannot take the commands.
int CarryCues(const TR2_Nivel& from, const CarryPlan& plan, TR2_Nivel& to);

// The plan told in one line, as what it does to the level: "no change",
// "animation 3: 1 cue added, 1 sound changed; animation 5: 2 cues removed", or why it is refused ("not written:
// animation 4 has another frame count"). Undefined sounds are added
// ("; sounds 12, 40 undefined here"), and the animations skipped ("; skipped:
// animation 4 (another frame count)").
// With bringSounds, the sounds the level the cues come from defines are
// told as brought in ("; sound 20 brought in").
std::string CarrySummary(const CarryPlan& plan, bool bringSounds = false);

}  // namespace halvesk
