// What the user has chosen in the open level, beside the document: a
// moveable (from 0), one of its animations (by its index in the level's
// Animations), a cue (a row of that animation's play-sound commands), a
// command of any kind (its place in that animation's block) and a level
// sound. A choice below another belongs to it: choosing a moveable
// drops the animation, the cue and the command; choosing an animation
// drops the cue and the command.
// Each change is reported, one report per part that changed, so that the
// views that show a part follow it without refreshing one another.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/reporter.h"

namespace halvesk {

class Selection {
public:
  enum class Part { Moveable, Animation, Cue, Sound, Command };
  using Listener = std::function<void(Part)>;

  // Listeners are called after each change: keepers of derived state
  // first, then views, each in the order they subscribed (reporter.h).
  int Subscribe(Listener listener, Listening who = Listening::View);
  void Unsubscribe(int token) { reports_.Unsubscribe(token); }

  // While held, the changes are made at once but their reports wait, each
  // part once, in the order first changed, until Release.
  void Hold() { holding_ = true; }
  void Release();

  // -1 (or nothing) where nothing is chosen.
  int32_t Moveable() const { return moveable_; }
  int32_t Animation() const { return animation_; }
  int32_t Cue() const { return cue_; }
  int32_t Command() const { return command_; }
  std::optional<int16_t> Sound() const { return sound_; }
  // Why no sound is chosen, when the user asked for one that cannot be
  // (typed text that names no sound of the game); empty otherwise.
  const std::string& SoundProblem() const { return soundProblem_; }

  void ChooseMoveable(int32_t moveable);
  void ChooseAnimation(int32_t animation);
  void ChooseCue(int32_t cue);
  void ChooseCommand(int32_t command);
  void ChooseSound(std::optional<int16_t> sound);
  // No sound, for the reason why (reported as a change of the sound).
  void RefuseSound(const std::string& why);
  // Nothing chosen: another level was opened.
  void Clear();

  // Asked before the user's choice of another moveable or animation is
  // made (the views that take such a choice ask it): false when input
  // typed for the choice before is still to be settled and the user kept
  // it, so the choice stays as it is. Added by each view that holds such
  // input (a token to remove it by); true when every one says so, asked in
  // the order they were added and no further than the first that keeps.
  using LeaveCheck = std::function<bool()>;
  int AddLeaveCheck(LeaveCheck check);
  void RemoveLeaveCheck(int token);
  bool MayLeave() const;

private:
  void Report(Part part);

  int32_t moveable_ = -1, animation_ = -1, cue_ = -1, command_ = -1;
  std::optional<int16_t> sound_;
  std::string soundProblem_;
  Reporter<Part> reports_;
  bool holding_ = false;
  std::vector<Part> held_;
  std::vector<std::pair<int, LeaveCheck>> leaveChecks_;
  int nextLeaveCheck_ = 0;
};

}  // namespace halvesk
