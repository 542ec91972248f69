#include "anim/cue_compare.h"

#include <algorithm>
#include <span>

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

// Two commands are the same in two levels when their kind, their frame as
// shown and their other words are.
bool SameShown(const ShownCommand& a, const ShownCommand& b) {
  if (a.Stored.Kind != b.Stored.Kind || a.Frame != b.Frame) return false;
  for (int k = a.Stored.Framed() ? 1 : 0; k < kMaxOperands; ++k)
    if (a.Stored.Operands[static_cast<size_t>(k)] != b.Stored.Operands[static_cast<size_t>(k)]) return false;
  return true;
}

// One animation's block read once: its cues (as ListCues lists them),
// whether the block is damaged, and its frame count.
struct AnimationBlock {
  std::vector<CueRow> Cues;
  std::vector<ShownCommand> Commands;  // of every kind, when asked for
  bool Damaged = false;
  int32_t Frames = 0;
};

AnimationBlock ReadBlock(const TR2_Nivel& level, uint32_t moveable, int32_t animation, bool allCommands) {
  AnimationBlock block;
  const int32_t li = LevelAnimationOf(level, moveable, animation);
  if (li < 0) return block;
  block.Frames = FrameCountOf(level, li);
  block.Damaged = BlockRunsPastItsCommands(level, li);
  if (allCommands) {
    const BlockWalk walk = WalkBlock(level, li);
    for (size_t k = 0; k < walk.DeclaredRead(); ++k) {
      const AnimCommand& c = walk.Commands[k].Command;
      block.Commands.push_back({static_cast<int32_t>(k), c.Framed() ? ShownFrame(level, li, c.Frame()) : int16_t{0}, c});
    }
    return block;
  }
  for (const SoundCommandEntry& e : SoundCommandsOf(level, li))
    if (!e.Damaged) block.Cues.push_back(CueRowOf(level, li, moveable, animation, e));
  return block;
}

// The pairing walks the table of the longest common runs of the blocks'
// tails (run[i][j]: of a[i..] and b[j..]) from the top left: an equal pair
// is taken, else the side whose skip keeps the longer run goes on (a's on a
// tie). The table is never held whole: a band of rows that fits kBandCells
// is, and a taller one is split at its middle row, which is worked out
// from the row below the band, so that memory grows with the blocks' length
// and the depth of the split, not with their product.
//
// Rows are a block's cues or its commands: Traits says when two are the
// same and what two left over at one place, or one alone, differ by.
template <class Traits>
class Pairing {
public:
  using Row = typename Traits::Row;
  using Difference = typename Traits::Difference;
  Pairing(const std::vector<Row>& a, const std::vector<Row>& b) : a_(a), b_(b) {}

  std::vector<Difference> Run() {
    // The walk pairs equal cues as it meets them: a common start is paired
    // at once, and the table is needed only for what follows it (of the
    // blocks that are the same, none at all).
    size_t start = 0;
    while (start < a_.size() && start < b_.size() && Traits::Same(a_[start], b_[start])) ++start;
    if (start == a_.size() && start == b_.size()) return {};
    a_ = a_.subspan(start);
    b_ = b_.subspan(start);
    const size_t n = a_.size(), m = b_.size();
    const std::vector<int> last(m + 1, 0);
    const size_t j = n ? Walk(0, n, 0, last) : 0;
    for (size_t k = j; k < m; ++k) onlyB_.push_back(b_[k]);
    Flush();
    return std::move(out_);
  }

private:
  static constexpr size_t kBandCells = size_t{1} << 20;

  // Row i of the table from row i + 1 (below), from column j on.
  void RowAbove(size_t i, const std::vector<int>& below, std::vector<int>& row, size_t j) const {
    const size_t m = b_.size();
    row.assign(m + 1, 0);
    for (size_t k = m; k-- > j;) row[k] = Traits::Same(a_[i], b_[k]) ? below[k + 1] + 1 : std::max(below[k], row[k + 1]);
  }

  // One step of the walk in row i from column j, with the row and the one
  // below: the column it leaves the row at.
  size_t Step(size_t i, size_t j, const std::vector<int>& row, const std::vector<int>& below) {
    const size_t m = b_.size();
    for (;;) {
      if (j < m && Traits::Same(a_[i], b_[j])) {
        Flush();
        return j + 1;
      }
      if (j >= m || below[j] >= row[j + 1]) {
        onlyA_.push_back(a_[i]);
        return j;
      }
      onlyB_.push_back(b_[j++]);
    }
  }

  // Walks rows [top, bottom) from column j, given the row below them; the
  // column the walk leaves them at.
  size_t Walk(size_t top, size_t bottom, size_t j, const std::vector<int>& below) {
    const size_t m = b_.size(), height = bottom - top;
    if (height * (m + 1) <= kBandCells || height == 1) {
      std::vector<std::vector<int>> band(height);
      for (size_t r = height; r-- > 0;) RowAbove(top + r, r + 1 < height ? band[r + 1] : below, band[r], j);
      for (size_t r = 0; r < height; ++r) j = Step(top + r, j, band[r], r + 1 < height ? band[r + 1] : below);
      return j;
    }
    const size_t middle = top + height / 2;
    std::vector<int> row = below, above;
    for (size_t i = bottom; i-- > middle;) {
      RowAbove(i, row, above, j);
      row.swap(above);
    }
    j = Walk(top, middle, j, row);
    return Walk(middle, bottom, j, below);
  }

  // Between two paired rows: what is left of each, side by side.
  void Flush() {
    const size_t both = std::min(onlyA_.size(), onlyB_.size());
    for (size_t k = 0; k < both; ++k) out_.push_back(Traits::Changed(onlyA_[k], onlyB_[k]));
    for (size_t k = both; k < onlyA_.size(); ++k) out_.push_back(Traits::Missing(onlyA_[k]));
    for (size_t k = both; k < onlyB_.size(); ++k) out_.push_back(Traits::Added(onlyB_[k]));
    onlyA_.clear();
    onlyB_.clear();
  }

  std::span<const Row> a_, b_;
  std::vector<Difference> out_;
  std::vector<Row> onlyA_, onlyB_;
};


struct CueTraits {
  using Row = CueRow;
  using Difference = CueDifference;
  static bool Same(const CueRow& a, const CueRow& b) { return SameCue(a, b); }
  static CueDifference Changed(const CueRow& x, const CueRow& y) {
    const CueMismatch change = x.Sound != y.Sound ? CueMismatch::OtherSound
                             : x.Frame != y.Frame ? CueMismatch::OtherFrame
                                                  : CueMismatch::OtherCondition;
    return {change, x, y};
  }
  static CueDifference Missing(const CueRow& x) { return {CueMismatch::Missing, x, std::nullopt}; }
  static CueDifference Added(const CueRow& y) { return {CueMismatch::Added, std::nullopt, y}; }
};

struct CommandTraits {
  using Row = ShownCommand;
  using Difference = CommandDifference;
  static bool Same(const ShownCommand& a, const ShownCommand& b) { return SameShown(a, b); }
  static CommandDifference Changed(const ShownCommand& x, const ShownCommand& y) { return {CommandMismatch::Changed, x, y}; }
  static CommandDifference Missing(const ShownCommand& x) { return {CommandMismatch::Missing, x, std::nullopt}; }
  static CommandDifference Added(const ShownCommand& y) { return {CommandMismatch::Added, std::nullopt, y}; }
};

}  // namespace

std::vector<CueDifference> PairCues(const std::vector<CueRow>& a, const std::vector<CueRow>& b) { return Pairing<CueTraits>(a, b).Run(); }

std::vector<CommandDifference> PairCommands(const std::vector<ShownCommand>& a, const std::vector<ShownCommand>& b) {
  return Pairing<CommandTraits>(a, b).Run();
}

namespace {

AnimationComparison Compare(const TR2_Nivel& here, uint32_t moveable, int32_t animation, const TR2_Nivel& there, bool allCommands) {
  AnimationComparison c;
  // The animation's place in each level, from each moveable's count (as
  // LevelAnimationOf finds it, the count worked out once).
  c.AnimationsHere = AnimationCountOf(here, static_cast<int32_t>(moveable));
  if (animation < 1 || animation > c.AnimationsHere)
    throw Exception("moveable " + std::to_string(moveable) + " has no animation " + std::to_string(animation));
  const int32_t hereAnimation = animation - 1 + here.Moveables[moveable].Animation;
  c.OtherMoveable = MoveableOfObject(there, here.Moveables[moveable].ObjectID);
  if (!c.OtherMoveable) {
    c.Standing = AnimationStanding::MoveableAbsent;
    return c;
  }
  c.AnimationsThere = std::max(AnimationCountOf(there, static_cast<int32_t>(*c.OtherMoveable)), 0);
  if (animation > c.AnimationsThere) {
    c.Standing = AnimationStanding::AnimationAbsent;
    return c;
  }
  const int32_t thereAnimation = animation - 1 + there.Moveables[*c.OtherMoveable].Animation;
  // Blocks read alike (a game's levels share most of their animations)
  // hold the same cues: none is listed.
  if (SameBlockReading(here, hereAnimation, there, thereAnimation)) {
    c.Standing = BlockRunsPastItsCommands(here, hereAnimation) ? AnimationStanding::Damaged
               : c.AnimationsHere != c.AnimationsThere         ? AnimationStanding::OtherAnimationCount
                                                               : AnimationStanding::Same;
    return c;
  }
  const AnimationBlock a = ReadBlock(here, moveable, animation, allCommands), b = ReadBlock(there, *c.OtherMoveable, animation, allCommands);
  if (allCommands)
    c.CommandDifferences = PairCommands(a.Commands, b.Commands);
  else
    c.Differences = PairCues(a.Cues, b.Cues);
  if (a.Damaged || b.Damaged)
    c.Standing = AnimationStanding::Damaged;
  else if (c.AnimationsHere != c.AnimationsThere)
    c.Standing = AnimationStanding::OtherAnimationCount;
  else if (a.Frames != b.Frames)
    c.Standing = AnimationStanding::OtherFrameCount;
  else
    c.Standing = c.Differences.empty() && c.CommandDifferences.empty() ? AnimationStanding::Same : AnimationStanding::Differs;
  return c;
}

}  // namespace

AnimationComparison CompareAnimation(const TR2_Nivel& here, uint32_t moveable, int32_t animation, const TR2_Nivel& there) {
  return Compare(here, moveable, animation, there, false);
}

AnimationComparison CompareAnimationCommands(const TR2_Nivel& here, uint32_t moveable, int32_t animation, const TR2_Nivel& there) {
  return Compare(here, moveable, animation, there, true);
}

const char* CommandMismatchName(CommandMismatch change) {
  switch (change) {
    case CommandMismatch::Missing: return "missing";
    case CommandMismatch::Added: return "added";
    case CommandMismatch::Changed: return "changed";
  }
  return "";
}

}  // namespace halvesk
