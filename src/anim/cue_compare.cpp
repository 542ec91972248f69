/*
 * Compares one animation between two levels, matching the moveable by object ID and the animation
 * by its number within it. Both command blocks are read into cue lists, which are aligned in order
 * so that an inserted cue does not make all later ones look changed. The differences are kept
 * apart from the standing, a single verdict that tells whether the cues could be carried over.
 */
#include "anim/cue_compare.h"

#include "anim/sound_commands.h"
#include "platform/errors.h"

namespace halvesk {

const char* CueMismatchName(CueMismatch change) {
  switch (change) {
    case CueMismatch::Missing: return "missing";
    case CueMismatch::Added: return "added";
    case CueMismatch::OtherSound: return "other sound";
    case CueMismatch::OtherFrame: return "other frame";
    case CueMismatch::OtherCondition: return "other condition";
  }
  return "";
}

const char* StandingName(AnimationStanding standing) {
  switch (standing) {
    case AnimationStanding::Same: return "same";
    case AnimationStanding::Differs: return "differs";
    case AnimationStanding::MoveableAbsent: return "moveable absent";
    case AnimationStanding::AnimationAbsent: return "animation absent";
    case AnimationStanding::OtherAnimationCount: return "other animation count";
    case AnimationStanding::OtherFrameCount: return "other frame count";
    case AnimationStanding::Damaged: return "damaged block";
  }
  return "";
}

std::optional<uint32_t> MoveableOfObject(const TR2_Nivel& level, uint32_t objectID) {
  // Bounded by both the declared count and the vector's real size, so a count larger than the
  // vector is not followed past its end. With a repeated object ID the lowest index wins.
  for (uint32_t m = 0; m < level.NumMoveables && m < level.Moveables.size(); ++m)
    if (level.Moveables[m].ObjectID == objectID) return m;
  return std::nullopt;
}

namespace {

bool SameCue(const CueRow& a, const CueRow& b) { return a.Frame == b.Frame && a.Sound == b.Sound && a.Where == b.Where; }

// One animation's block read once: its cues (as ListCues lists them),
// whether it holds rows past its declared commands, and its frame count.
struct AnimationBlock {
  std::vector<CueRow> Cues;
  bool Damaged = false;
  int32_t Frames = 0;
};

AnimationBlock ReadBlock(const TR2_Nivel& level, uint32_t moveable, int32_t animation) {
  AnimationBlock block;
  EditorState state;
  // A failed selection gives an empty, undamaged block with 0 frames; CompareAnimation looks both
  // animations up first, so it does not rely on this to detect an absent one.
  if (!SelectAnimation(level, state, moveable, animation)) return block;
  block.Frames = state.FramesInAnimation;
  for (int32_t i = 0; i < state.NumSoundCommands; ++i) {
    const SoundCommandEntry& e = state.SoundCommands[static_cast<size_t>(i)];
    if (e.Damaged) {
      block.Damaged = true;
      continue;
    }
    block.Cues.push_back(CueRowOf(level, state, moveable, animation, e));
  }
  return block;
}

// The cues of both, paired: the longest common run of equal cues, and
// between two paired cues what is left of each, side by side.
std::vector<CueDifference> Pair(const std::vector<CueRow>& a, const std::vector<CueRow>& b) {
  const size_t n = a.size(), m = b.size();
  // run[i][j] is the length of the longest common run of a from i and b from j, whose cues need
  // not be adjacent. The extra row and column stay 0 for an exhausted list, and filling goes
  // backwards because each cell needs its later neighbours.
  std::vector<std::vector<int>> run(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      run[i][j] = SameCue(a[i], b[j]) ? run[i + 1][j + 1] + 1 : std::max(run[i + 1][j], run[i][j + 1]);
  std::vector<CueDifference> out;
  std::vector<CueRow> onlyA, onlyB;
  auto flush = [&] {
    const size_t both = std::min(onlyA.size(), onlyB.size());
    for (size_t k = 0; k < both; ++k) {
      const CueRow& x = onlyA[k];
      const CueRow& y = onlyB[k];
      // Two cues facing each other here are never equal, or the run would have been longer, so the
      // last case can only be the condition. Sound is tested first: cues differing in sound and
      // frame count as OtherSound.
      const CueMismatch change = x.Sound != y.Sound ? CueMismatch::OtherSound
                               : x.Frame != y.Frame ? CueMismatch::OtherFrame
                                                    : CueMismatch::OtherCondition;
      out.push_back({change, x, y});
    }
    for (size_t k = both; k < onlyA.size(); ++k) out.push_back({CueMismatch::Missing, onlyA[k], std::nullopt});
    for (size_t k = both; k < onlyB.size(); ++k) out.push_back({CueMismatch::Added, std::nullopt, onlyB[k]});
    onlyA.clear();
    onlyB.clear();
  };
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && SameCue(a[i], b[j])) {
      // Closes the gap before each match, so leftovers are not paired across it. With a = (frame
      // 3, sound 10), (8, 12) and b = (3, 10), (8, 15), (12, 20), the first cues match, 12 against
      // 15 is OtherSound, and (12, 20) is Added.
      flush();
      ++i, ++j;
    } else if (j >= m || (i < n && run[i + 1][j] >= run[i][j + 1])) {
      onlyA.push_back(a[i++]);
    } else {
      onlyB.push_back(b[j++]);
    }
  }
  flush();
  return out;
}

}  // namespace

AnimationComparison CompareAnimation(const TR2_Nivel& here, uint32_t moveable, int32_t animation, const TR2_Nivel& there) {
  AnimationComparison c;
  const int32_t hereAnimation = LevelAnimationOf(here, moveable, animation);
  // Raised before Moveables is indexed with the caller's number below.
  if (hereAnimation < 0) throw Exception("moveable " + std::to_string(moveable) + " has no animation " + std::to_string(animation));
  c.AnimationsHere = AnimationCountOf(here, static_cast<int32_t>(moveable));
  c.OtherMoveable = MoveableOfObject(there, here.Moveables[moveable].ObjectID);
  if (!c.OtherMoveable) {
    c.Standing = AnimationStanding::MoveableAbsent;
    return c;
  }
  c.AnimationsThere = std::max(AnimationCountOf(there, static_cast<int32_t>(*c.OtherMoveable)), 0);
  const int32_t thereAnimation = LevelAnimationOf(there, *c.OtherMoveable, animation);
  if (thereAnimation < 0) {
    c.Standing = AnimationStanding::AnimationAbsent;
    return c;
  }
  const AnimationBlock a = ReadBlock(here, moveable, animation), b = ReadBlock(there, *c.OtherMoveable, animation);
  c.Differences = Pair(a.Cues, b.Cues);
  // Damage is tested first because damaged rows are left out of the cue lists, so equal lists
  // would prove nothing. Differences stay filled in whichever standing is chosen here.
  if (a.Damaged || b.Damaged)
    c.Standing = AnimationStanding::Damaged;
  else if (c.AnimationsHere != c.AnimationsThere)
    c.Standing = AnimationStanding::OtherAnimationCount;
  else if (a.Frames != b.Frames)
    c.Standing = AnimationStanding::OtherFrameCount;
  else
    c.Standing = c.Differences.empty() ? AnimationStanding::Same : AnimationStanding::Differs;
  return c;
}

}  // namespace halvesk
