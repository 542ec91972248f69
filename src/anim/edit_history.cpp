#include "anim/edit_history.h"

#include <algorithm>
#include <stdexcept>

#include "anim/sound_commands.h"

namespace halvesk {

SoundTableCopy SoundTableCopy::Of(const TR2_Nivel& level) {
  return {level.SoundMapTR1, level.SoundMapTR2, level.NumSoundDetails, level.SoundDetails, level.NumSampleIndices,
          level.SampleIndices, level.NumSamples, level.Samples, level.Trailing, level.Embedded};
}

void SoundTableCopy::PutBack(TR2_Nivel& level) const {
  level.SoundMapTR1 = SoundMapTR1;
  level.SoundMapTR2 = SoundMapTR2;
  level.NumSoundDetails = NumSoundDetails;
  level.SoundDetails = SoundDetails;
  level.NumSampleIndices = NumSampleIndices;
  level.SampleIndices = SampleIndices;
  level.NumSamples = NumSamples;
  level.Samples = Samples;
  level.Trailing = Trailing;
  level.Embedded = Embedded;
}

bool operator==(const SoundTableCopy& a, const SoundTableCopy& b) {
  auto same = [](const TR2_SoundDetails& x, const TR2_SoundDetails& y) {
    return x.Sample == y.Sample && x.Volume == y.Volume && x.Chance == y.Chance && x.Characteristics == y.Characteristics;
  };
  return a.SoundMapTR1 == b.SoundMapTR1 && a.SoundMapTR2 == b.SoundMapTR2 && a.NumSoundDetails == b.NumSoundDetails &&
         std::equal(a.SoundDetails.begin(), a.SoundDetails.end(), b.SoundDetails.begin(), b.SoundDetails.end(), same) &&
         a.NumSampleIndices == b.NumSampleIndices && a.SampleIndices == b.SampleIndices && a.NumSamples == b.NumSamples &&
         a.Samples == b.Samples && a.Trailing == b.Trailing;
}

namespace {

// The difference between before and the level now: the one run of words
// that changed (the shortest, between the common head and tail) and every
// animation whose block fields changed. Edits never resize Animations.
CueChange Difference(const CommandStreamCopy& before, const TR2_Nivel& level) {
  CueChange c;
  const std::vector<int16_t>& a = before.Words;
  const std::vector<int16_t>& b = level.AnimCommands;
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  c.At = head;
  c.Before.assign(a.begin() + static_cast<std::ptrdiff_t>(head), a.end() - static_cast<std::ptrdiff_t>(tail));
  c.After.assign(b.begin() + static_cast<std::ptrdiff_t>(head), b.end() - static_cast<std::ptrdiff_t>(tail));
  c.WordsBefore = before.NumWords;
  c.WordsAfter = level.NumAnimCommandWords;
  if (before.Blocks.size() != level.Animations.size()) throw std::logic_error("an edit changed the number of animations");
  for (size_t i = 0; i < level.Animations.size(); ++i) {
    const TR2_Animation& now = level.Animations[i];
    const auto [command, count] = before.Blocks[i];
    if (command != now.AnimCommand || count != now.NumAnimCommands)
      c.Animations.push_back({static_cast<uint32_t>(i), command, now.AnimCommand, count, now.NumAnimCommands});
  }
  return c;
}

// Puts the level in the state on one side of the change.
void Apply(TR2_Nivel& level, const CueChange& c, bool forward) {
  if (c.SoundsChanged()) (forward ? c.SoundsAfter : c.SoundsBefore)->PutBack(level);
  const std::vector<int16_t>& from = forward ? c.Before : c.After;
  const std::vector<int16_t>& to = forward ? c.After : c.Before;
  auto at = level.AnimCommands.begin() + static_cast<std::ptrdiff_t>(c.At);
  if (from.size() == to.size()) {
    std::copy(to.begin(), to.end(), at);
  } else {
    at = level.AnimCommands.erase(at, at + static_cast<std::ptrdiff_t>(from.size()));
    level.AnimCommands.insert(at, to.begin(), to.end());
  }
  level.NumAnimCommandWords = forward ? c.WordsAfter : c.WordsBefore;
  for (const CueChange::Fields& f : c.Animations) {
    TR2_Animation& a = level.Animations[f.Index];
    a.AnimCommand = forward ? f.AnimCommandAfter : f.AnimCommandBefore;
    a.NumAnimCommands = forward ? f.NumAfter : f.NumBefore;
  }
}

}  // namespace

bool EditHistory::Do(TR2_Nivel& level, std::string label, int32_t animation, const std::function<bool(TR2_Nivel&)>& edit,
                     const std::string& mergeKey) {
  const CommandStreamCopy before = CommandStreamCopy::Of(level);
  const SoundTableCopy soundsBefore = SoundTableCopy::Of(level);
  auto record = [&] {
    CueChange c = Difference(before, level);
    SoundTableCopy soundsAfter = SoundTableCopy::Of(level);
    if (!(soundsAfter == soundsBefore)) {
      c.SoundsBefore = std::make_shared<const SoundTableCopy>(soundsBefore);
      c.SoundsAfter = std::make_shared<const SoundTableCopy>(std::move(soundsAfter));
    }
    if (c.Empty()) return;
    c.Label = std::move(label);
    c.Animation = animation;
    c.MergeKey = mergeKey;
    if (!mergeKey.empty() && done_ > 0 && done_ == changes_.size() && saved_ != static_cast<std::ptrdiff_t>(done_)) {
      CueChange& last = changes_.back();
      const bool inPlace = [](const CueChange& x) {
        return x.Animations.empty() && x.WordsBefore == x.WordsAfter && x.Before.size() == x.After.size() && !x.SoundsChanged();
      }(c) && last.Animations.empty() && last.WordsBefore == last.WordsAfter && !last.SoundsChanged();
      if (last.MergeKey == mergeKey && inPlace && last.At == c.At && last.After.size() == c.Before.size()) {
        last.After = std::move(c.After);
        last.Label = std::move(c.Label);
        // A run that came back to where it started (a cue moved one frame
        // right, then back) changed nothing: it is no step to undo.
        if (last.Before == last.After) {
          changes_.pop_back();
          --done_;
        }
        return;
      }
    }
    changes_.resize(done_);  // what was undone can no longer be redone
    if (saved_ > static_cast<std::ptrdiff_t>(done_)) saved_ = -1;
    changes_.push_back(std::move(c));
    ++done_;
  };
  bool applied = false;
  try {
    applied = edit(level);
  } catch (...) {
    // A set of edits that fails part way is taken back whole: the level,
    // the history and what can be redone stay as they were.
    before.PutBack(level);
    soundsBefore.PutBack(level);
    throw;
  }
  if (!applied) {
    // So is one that reports it could not finish, whatever it changed
    // before it stopped: an edit applies whole or not at all.
    before.PutBack(level);
    soundsBefore.PutBack(level);
    return false;
  }
  record();
  return true;
}

std::string EditHistory::UndoLabel() const { return CanUndo() ? changes_[done_ - 1].Label : std::string(); }
std::string EditHistory::RedoLabel() const { return CanRedo() ? changes_[done_].Label : std::string(); }

int32_t EditHistory::Undo(TR2_Nivel& level) {
  if (!CanUndo()) return -1;
  const CueChange& c = changes_[--done_];
  Apply(level, c, false);
  return c.Animation;
}

int32_t EditHistory::Redo(TR2_Nivel& level) {
  if (!CanRedo()) return -1;
  const CueChange& c = changes_[done_++];
  Apply(level, c, true);
  return c.Animation;
}

void EditHistory::Clear() {
  changes_.clear();
  done_ = 0;
  saved_ = 0;
}

}  // namespace halvesk
