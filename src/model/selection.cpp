/*
 * Keeps the current choices and tells listeners which parts of them changed. A choice that differs
 * from the present one first sets its own field and those that depend on it, and only then
 * reports, so a listener that reads the selection never meets a half-made change. Reports go
 * through one gate, which either sends them on or holds them until Release.
 */
#include "model/selection.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace halvesk {

int Selection::Subscribe(Listener listener, Listening who) {
  return reports_.Subscribe([listener = std::move(listener)](const Part& part) { listener(part); }, who);
}

void Selection::Report(Part part) {
  if (!holding_) {
    reports_.Send(part);
    return;
  }
  // The list is searched before adding, so cue 2, then sound 7, then cue 4 leaves Cue and Sound
  // held, once each, and the listener of Cue reads 4.
  if (std::find(held_.begin(), held_.end(), part) == held_.end()) held_.push_back(part);
}

void Selection::Release() {
  // Holding ends before the first report goes out, so a change that a listener makes in answer is
  // sent and not held again.
  holding_ = false;
  // The list is emptied into a local one first: a listener that holds and changes something adds
  // to held_, not to the list being walked.
  const std::vector<Part> parts = std::exchange(held_, {});
  for (const Part part : parts) reports_.Send(part);
}

void Selection::ChooseMoveable(int32_t moveable) {
  const bool hadAnimation = animation_ >= 0, hadCue = cue_ >= 0, hadCommand = command_ >= 0;
  // Choosing the same moveable again still counts while an animation is chosen: with moveable 3
  // and animation 5, ChooseMoveable(3) drops the animation and reports Animation but not Moveable.
  if (moveable == moveable_ && !hadAnimation) return;
  const bool changed = moveable != moveable_;
  moveable_ = moveable;
  animation_ = -1;
  cue_ = -1;
  command_ = -1;
  if (changed) Report(Part::Moveable);
  if (hadAnimation) Report(Part::Animation);
  if (hadCue) Report(Part::Cue);
  if (hadCommand) Report(Part::Command);
}

void Selection::ChooseAnimation(int32_t animation) {
  if (animation == animation_) return;
  const bool hadCue = cue_ >= 0, hadCommand = command_ >= 0;
  animation_ = animation;
  cue_ = -1;
  command_ = -1;
  Report(Part::Animation);
  if (hadCue) Report(Part::Cue);
  if (hadCommand) Report(Part::Command);
}

void Selection::ChooseCue(int32_t cue) {
  if (cue == cue_) return;
  cue_ = cue;
  Report(Part::Cue);
}

void Selection::ChooseCommand(int32_t command) {
  if (command == command_) return;
  command_ = command;
  Report(Part::Command);
}

void Selection::ChooseSound(std::optional<int16_t> sound) {
  // The same sound is still a change while a refusal's reason stands, since that reason has to go.
  if (sound == sound_ && soundProblem_.empty()) return;
  sound_ = sound;
  soundProblem_.clear();
  Report(Part::Sound);
}

void Selection::RefuseSound(const std::string& why) {
  if (!sound_ && why == soundProblem_) return;
  sound_.reset();
  soundProblem_ = why;
  Report(Part::Sound);
}

int Selection::AddLeaveCheck(LeaveCheck check) {
  leaveChecks_.push_back({nextLeaveCheck_, std::move(check)});
  return nextLeaveCheck_++;
}

void Selection::RemoveLeaveCheck(int token) {
  std::erase_if(leaveChecks_, [token](const auto& c) { return c.first == token; });
}

bool Selection::MayLeave() const {
  // A copy: a check may ask a question, and the window go on meanwhile.
  const std::vector<std::pair<int, LeaveCheck>> checks = leaveChecks_;
  return std::all_of(checks.begin(), checks.end(), [](const auto& c) { return c.second(); });
}

void Selection::Clear() {
  ChooseMoveable(-1);
  // This also drops the reason left by a refused sound.
  ChooseSound(std::nullopt);
}

}  // namespace halvesk
