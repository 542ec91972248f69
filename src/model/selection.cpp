/*
 * Holds the current choices and tells listeners when they change. The setters return early on a
 * repeated choice; otherwise they store the new state, reset what depended on it, and only then
 * call Report, so a listener that reads the getters never sees a half-made change.
 */
#include "model/selection.h"

#include <vector>

namespace halvesk {

int Selection::Subscribe(Listener listener) {
  listeners_[nextToken_] = std::move(listener);
  // Tokens only rise, so the map's key order is the order of subscription.
  return nextToken_++;
}

void Selection::Unsubscribe(int token) { listeners_.erase(token); }

void Selection::Report(Part part) {
  // A listener may leave (or choose again) while the report runs: the
  // report goes to those subscribed when it began that are still there.
  std::vector<int> tokens;
  for (const auto& [token, listener] : listeners_) tokens.push_back(token);
  for (const int token : tokens)
    if (const auto it = listeners_.find(token); it != listeners_.end()) it->second(part);
}

void Selection::ChooseMoveable(int32_t moveable) {
  const bool hadAnimation = animation_ >= 0, hadCue = cue_ >= 0;
  // Choosing the same moveable again still drops its animation: with moveable 5 and animation 12,
  // ChooseMoveable(5) reports Animation but not Moveable.
  if (moveable == moveable_ && !hadAnimation) return;
  const bool changed = moveable != moveable_;
  moveable_ = moveable;
  animation_ = -1;
  cue_ = -1;
  if (changed) Report(Part::Moveable);
  if (hadAnimation) Report(Part::Animation);
  if (hadCue) Report(Part::Cue);
}

void Selection::ChooseAnimation(int32_t animation) {
  if (animation == animation_) return;
  const bool hadCue = cue_ >= 0;
  animation_ = animation;
  cue_ = -1;
  Report(Part::Animation);
  if (hadCue) Report(Part::Cue);
}

void Selection::ChooseCue(int32_t cue) {
  if (cue == cue_) return;
  cue_ = cue;
  Report(Part::Cue);
}

void Selection::ChooseSound(std::optional<int16_t> sound) {
  // After a refusal, choosing no sound still goes through, to clear the reason.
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

void Selection::Clear() {
  ChooseMoveable(-1);
  ChooseSound(std::nullopt);
}

}  // namespace halvesk
