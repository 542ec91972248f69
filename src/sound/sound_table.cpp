/*
 * Reads, edits, copies, imports and removes the sounds of a level, both in its classic tables and
 * in its embedded records. A classic sound is reached by a chain: the sound map turns an ID into a
 * details record, the record names a first sample index and a count, and each index is a byte
 * offset into the level's samples (TR1) or a bank sample number (TR2, TR3). Lookups try the
 * embedded record before the classic one. Changes are checked first and written after, with
 * refusals thrown as ESoundTable. Replacing or removing a classic sound ends in DropUnnamed, which
 * needs the map as it stood before the entry was changed.
 */
#include "sound/sound_table.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <limits>
#include <string>
#include <vector>

#include "anim/cue_list.h"
#include "level/game_rules.h"
#include "platform/bytes.h"
#include "sound/sound_bank.h"
#include "sound/wave_chunks.h"
#include "sound/wave_convert.h"

#include <map>

namespace halvesk {
namespace {

// No range check is made here, and a negative id would become a huge index. Callers pass the id
// through CheckNewDefinition or ClassicSoundDefined first.
int16_t& MapEntry(TR2_Nivel& level, Game game, int16_t id) {
  return SoundMapOf(level, game)[static_cast<size_t>(id)];
}

// The bytes of the TR1 sample at offset: its RIFF image, as long as its
// header says (within the samples), or else up to the next sample's offset.
std::pair<size_t, size_t> SampleSpan(const TR2_Nivel& level, uint32_t offset) {
  const size_t total = level.Samples.size();
  // An offset equal to the total is refused too, since no byte starts there. Callers that can go
  // on without the sample catch this exception.
  if (offset >= total) throw ESoundTable("a sample of the sound lies outside the level's samples");
  // The tag and the size field take eight bytes, so that many must be left before either is read.
  // The offset is below the total here, so the subtraction cannot wrap.
  if (total - offset >= 8 && level.Samples[offset] == 'R' && level.Samples[offset + 1] == 'I' && level.Samples[offset + 2] == 'F' &&
      level.Samples[offset + 3] == 'F') {
    // A RIFF size leaves out the eight bytes of the tag and of itself: a field of 1036 means an
    // image of 1044 bytes. The sum is made in 64 bits, so a field near the 32-bit limit cannot
    // wrap to a tiny length.
    const uint64_t length = uint64_t{ReadU32LE(level.Samples.data() + offset + 4)} + 8;
    // A header that claims more than the samples hold is not believed, and the next sample's
    // offset decides instead.
    if (length <= total - offset) return {offset, static_cast<size_t>(length)};
  }
  // The list need not be sorted, so the whole of it is searched for the smallest offset above this
  // one. With offsets 0, 500 and 300, the sample at 0 gets 300 bytes; the one at 500 runs to the
  // end of the samples.
  size_t next = total;
  for (const uint32_t o : level.SampleIndices)
    if (o > offset && o < next) next = o;
  // The second value is a length, not an end; DropUnnamed turns it into an end for its own ranges.
  return {offset, next - offset};
}

}  // namespace

namespace {

// Two bits hold the mode, so it can be 0 to 3. The sample count starts right above them at bit 2,
// which is why a record of one sample is written as 1 << 2 further down.
constexpr uint16_t kModeBits = 0x0003;
constexpr uint16_t kNoPan = 0x1000, kRandomPitch = 0x2000, kRandomVolume = 0x4000;

// The play mode and the three flags of a characteristics word, read into
// settings and written back from them (its other bits kept).
void ReadPlayFlags(SoundSettings& s, uint16_t characteristics) {
  // Fills the four play fields only; volume, chance, range and pitch are packed differently in
  // classic and embedded records and are left to each SettingsOf.
  s.Mode = characteristics & kModeBits;
  s.NoPan = (characteristics & kNoPan) != 0;
  s.RandomPitch = (characteristics & kRandomPitch) != 0;
  s.RandomVolume = (characteristics & kRandomVolume) != 0;
}
// The sample count is among the bits kept, so changing flags never changes which samples a record
// covers. With mode 3 and no flags set, 0x1006 becomes 0x0007: the 0x0004 of its one sample stays,
// while the old mode 2 and the no-pan flag go.
uint16_t WithPlayFlags(uint16_t characteristics, const SoundSettings& s) {
  const auto kept = static_cast<uint16_t>(characteristics & ~(kModeBits | kNoPan | kRandomPitch | kRandomVolume));
  return static_cast<uint16_t>(kept | (s.Mode & kModeBits) | (s.NoPan ? kNoPan : 0) | (s.RandomPitch ? kRandomPitch : 0) |
                               (s.RandomVolume ? kRandomVolume : 0));
}

uint8_t LowByte(int16_t word) { return static_cast<uint8_t>(static_cast<uint16_t>(word) & 0xFF); }
// Both halves come out unsigned, so 0xFE64 gives 254 and 100. A pitch is signed, and SettingsOf
// casts this byte to int8_t to read 254 as -2.
uint8_t HighByte(int16_t word) { return static_cast<uint8_t>(static_cast<uint16_t>(word) >> 8); }
// Masking each half keeps a negative pitch from spilling into the other byte: Word(100, -2) is
// 0xFE64. HighByte and LowByte take it apart again.
int16_t Word(int low, int high) { return static_cast<int16_t>(static_cast<uint16_t>((low & 0xFF) | (high & 0xFF) << 8)); }

// Both bounds are inclusive. The test is made on the int, before the value is narrowed to its
// field, so a volume of 40000 is refused and does not turn negative in an int16_t.
void Check(const char* field, int value, FieldBounds b) {
  if (value < b.Low || value > b.High)
    throw ESoundTable(std::string(field) + " " + std::to_string(value) + " is outside what the field holds (" + std::to_string(b.Low) +
                      " to " + std::to_string(b.High) + ")");
}

// A new details record defined as `as`: refused when `as` is no sound of the
// game, or is defined and replace was not asked for, or the record or count
// fields would overflow.
bool CheckNewDefinition(const TR2_Nivel& to, Game game, int16_t as, bool replace, uint64_t samples) {
  if (!SoundIdInRange(game, as))
    throw ESoundTable("sound " + std::to_string(as) + " is outside the game's sound IDs (0 to " + std::to_string(SoundIdCount(game) - 1) + ")");
  // A classic definition under an ID with an embedded record would never be heard, so it is
  // refused even when replace is given.
  if (EmbeddedSoundOf(to, as))
    throw ESoundTable("sound " + std::to_string(as) +
                      " is defined by the level's sounds embedded for TRX, which the engine plays instead of the classic tables");
  const bool replaced = ClassicSoundDefined(to, game, as);
  if (replaced && !replace)
    throw ESoundTable("sound " + std::to_string(as) + " is defined in the level already; replacing its definition must be asked for");
  // The new record's first index can be as high as the present count, and its field has 16 bits.
  // Room is needed even for a replacement, because the new indices are added before the old ones
  // are dropped.
  if (to.NumSampleIndices + samples > std::numeric_limits<uint16_t>::max())
    throw ESoundTable("the level's sample indices would pass 65535");
  // The record is appended, so its number is the present count, and the map holds that number as
  // an int16_t.
  if (to.NumSoundDetails >= static_cast<uint32_t>(std::numeric_limits<int16_t>::max()))
    throw ESoundTable("the level's sound details would pass 32767");
  // The caller keeps this in done.Replaced, which later decides whether DropUnnamed runs for the
  // old definition.
  return replaced;
}

// Appends bytes to a TR1 level's samples; the offset they start at.
uint32_t AppendSamples(TR2_Nivel& level, std::span<const uint8_t> bytes) {
  // The old size is the offset of the first new byte, and it is what the new sample index has to
  // hold.
  const uint64_t offset = level.Samples.size();
  // Tested before anything is touched, so a refusal leaves the samples as they were.
  if (offset + bytes.size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    throw ESoundTable("the level's samples would pass 2 GiB");
  // The block is copied, grown and put back whole, so pointers and spans into the old
  // level.Samples must not be used after this call. NumSamples has to follow the new size.
  Bytes samples(level.Samples.begin(), level.Samples.end());
  samples.insert(samples.end(), bytes.begin(), bytes.end());
  level.Samples = Block(samples);
  level.NumSamples = static_cast<uint32_t>(samples.size());
  return static_cast<uint32_t>(offset);
}

// Used for the refusal text of SampleImageFor. A tag not listed here is given as a decimal number.
std::string FormatName(uint16_t tag) {
  switch (tag) {
    case 1: return "PCM";
    case 2: return "Microsoft ADPCM";
    case 3: return "IEEE float";
    case 6: return "A-law";
    case 7: return "mu-law";
    case 0x11: return "IMA ADPCM";
    case 0x55: return "MPEG layer 3";
    case 0xFFFE: return "WAVE_FORMAT_EXTENSIBLE";
    default: return "format tag " + std::to_string(tag);
  }
}

// A copy and not a view: DropUnnamed compares it with the level's map after that map has been
// changed.
std::vector<int16_t> MapOf(const TR2_Nivel& level, Game game) {
  const std::span<const int16_t> map = SoundMapOf(level, game);
  return std::vector<int16_t>(map.begin(), map.end());
}

// Drops what the sound map `before` named and the level's map names no
// longer: details records no ID names now, the sample indices only they
// covered, and (TR1) the images only those indices name. What follows
// moves down and every reference to it follows. Records and indices that
// nothing named before either stay as the file has them, and a sample
// shared with anything that stays is kept.
SoundsRemoved DropUnnamed(TR2_Nivel& level, Game game, std::span<const int16_t> before) {
  SoundsRemoved done;
  // The count a level states and the entries it holds may differ, so the smaller one bounds the
  // work. Entries past it are carried along at the end without being judged.
  const size_t records = std::min<size_t>(level.NumSoundDetails, level.SoundDetails.size());
  const size_t indices = std::min<size_t>(level.NumSampleIndices, level.SampleIndices.size());
  // The records named before and after.
  std::vector<bool> namedBefore(records, false), namedAfter(records, false);
  // A working copy. Its record numbers are rewritten below and it goes back into the level only at
  // the end.
  std::vector<int16_t> map = MapOf(level, game);
  // Entries that are negative or past the records name nothing and are skipped.
  for (const int16_t r : before)
    if (r >= 0 && static_cast<size_t>(r) < records) namedBefore[static_cast<size_t>(r)] = true;
  for (const int16_t r : map)
    if (r >= 0 && static_cast<size_t>(r) < records) namedAfter[static_cast<size_t>(r)] = true;
  // Records that only the removed sounds named go; so do the sample
  // indices only they covered.
  std::vector<bool> dropRecord(records, false), coveredByKept(indices, false), coveredByDropped(indices, false);
  for (size_t r = 0; r < records; ++r) {
    // Both conditions matter. A record another ID still names has namedAfter set and stays, and a
    // record no ID named even before the change was not orphaned by it.
    dropRecord[r] = namedBefore[r] && !namedAfter[r];
    const TR2_SoundDetails& d = level.SoundDetails[r];
    for (int k = 0; k < SampleCountOf(d); ++k) {
      const size_t i = size_t{d.Sample} + static_cast<size_t>(k);
      // A run that leads past the index list is cut there, so a damaged record cannot mark entries
      // that do not exist.
      if (i >= indices) break;
      (dropRecord[r] ? coveredByDropped : coveredByKept)[i] = true;
    }
  }
  std::vector<bool> dropIndex(indices, false);
  // An index shared with a kept record stays. If a dropped record covers 3 to 5 and a kept one
  // covers 5 and 6, then 3 and 4 go. An index no record covers is in neither list and stays as
  // well.
  for (size_t i = 0; i < indices; ++i) dropIndex[i] = coveredByDropped[i] && !coveredByKept[i];
  // TR1: the images only dropped indices name go, unless one overlaps an
  // image that stays.
  std::vector<std::pair<size_t, size_t>> cut;  // [from, to) of the samples
  // In TR2 and TR3 the indices are bank numbers, so the level holds no image bytes to cut and this
  // whole step is skipped.
  if (RulesOf(game).SamplesInLevel) {
    std::vector<std::pair<size_t, size_t>> kept;
    // Gives the image as a start and an end. An index that points outside the samples gives
    // nothing, so it neither protects bytes nor has any cut.
    auto span = [&](uint32_t offset) -> std::optional<std::pair<size_t, size_t>> {
      try {
        const auto [at, length] = SampleSpan(level, offset);
        return std::pair<size_t, size_t>{at, at + length};
      } catch (const ESoundTable&) {
        return std::nullopt;
      }
    };
    for (size_t i = 0; i < indices; ++i)
      if (!dropIndex[i])
        if (const auto s = span(level.SampleIndices[i])) kept.push_back(*s);
    for (size_t i = 0; i < indices; ++i) {
      if (!dropIndex[i]) continue;
      const auto s = span(level.SampleIndices[i]);
      if (!s) continue;
      // The ranges are half-open: [0, 100) and [100, 200) only touch and do not count as
      // overlapping. Two indices may hold the same offset, so a dropped index can still name an
      // image that a kept one needs.
      const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k.first < s->second && s->first < k.second; });
      if (!overlaps) cut.push_back(*s);
    }
    // The cuts are sorted and those that overlap or touch are joined: [0, 100), [50, 150) and
    // [150, 200) become [0, 200). Otherwise shared bytes would be counted twice by bytesCutBefore,
    // and the copying loop below could step backwards.
    std::sort(cut.begin(), cut.end());
    std::vector<std::pair<size_t, size_t>> merged;
    for (const auto& c : cut) {
      if (!merged.empty() && c.first <= merged.back().second)
        merged.back().second = std::max(merged.back().second, c.second);
      else
        merged.push_back(c);
    }
    cut = std::move(merged);
  }
  // Tells how far an offset moves down. With cuts [100, 150) and [300, 400), offset 200 becomes
  // 150 and offset 500 becomes 350. A kept image cannot start inside a cut, because an image
  // overlapping a kept one is never cut.
  auto bytesCutBefore = [&](size_t offset) {
    size_t n = 0;
    for (const auto& [from, to] : cut)
      if (to <= offset) n += to - from;
    return n;
  };

  // Nothing has changed so far; from here every step succeeds.
  std::vector<int32_t> newRecord(records, -1);
  std::vector<TR2_SoundDetails> details;
  // One entry more than there are indices, so a record whose first index equals the count, as an
  // empty one may have, can be moved too.
  std::vector<size_t> newIndex(indices + 1, 0);
  // Each old position gets the number of kept indices before it. With three indices and the middle
  // one dropped, the table reads 0, 1, 1, 2.
  for (size_t i = 0, n = 0; i <= indices; ++i) {
    newIndex[i] = n;
    if (i < indices && !dropIndex[i]) ++n;
  }
  for (size_t r = 0; r < records; ++r) {
    if (dropRecord[r]) continue;
    newRecord[r] = static_cast<int32_t>(details.size());
    TR2_SoundDetails d = level.SoundDetails[r];
    // Moving the first index is enough for the whole run: the indices a kept record covers all
    // stay, so they remain consecutive. A first index past the count is left as it is.
    if (d.Sample <= indices) d.Sample = static_cast<uint16_t>(newIndex[d.Sample]);
    details.push_back(d);
  }
  // No entry can become -1 here, because a record the map still names was not dropped.
  for (int16_t& r : map)
    if (r >= 0 && static_cast<size_t>(r) < records) r = static_cast<int16_t>(newRecord[static_cast<size_t>(r)]);
  std::vector<uint32_t> sampleIndices;
  // Kept TR1 offsets are lowered by the bytes cut before them; bank numbers in TR2 and TR3 are
  // copied unchanged.
  for (size_t i = 0; i < indices; ++i)
    if (!dropIndex[i])
      sampleIndices.push_back(static_cast<uint32_t>(level.SampleIndices[i] - (RulesOf(game).SamplesInLevel ? bytesCutBefore(level.SampleIndices[i]) : 0)));
  // What lay past the counts (never written) stays past them.
  for (size_t i = indices; i < level.SampleIndices.size(); ++i) sampleIndices.push_back(level.SampleIndices[i]);
  for (size_t r = records; r < level.SoundDetails.size(); ++r) details.push_back(level.SoundDetails[r]);

  // The entries past the count are taken out of the sum before comparing. With a count of 10 in a
  // vector of 12 and two records dropped, details has 10 entries, and 10 - (10 - 2) gives 2.
  done.Records = static_cast<int>(records - (details.size() - (level.SoundDetails.size() - records)));
  done.SampleIndices = static_cast<int>(indices - (sampleIndices.size() - (level.SampleIndices.size() - indices)));
  if (!cut.empty()) {
    Bytes samples;
    size_t from = 0;
    // Copies the stretches between the cuts. This relies on the cuts being in order and apart, as
    // the merging above leaves them.
    for (const auto& [a, b] : cut) {
      samples.insert(samples.end(), level.Samples.begin() + from, level.Samples.begin() + a);
      done.SampleBytes += b - a;
      from = b;
    }
    samples.insert(samples.end(), level.Samples.begin() + from, level.Samples.end());
    level.Samples = Block(samples);
    level.NumSamples = static_cast<uint32_t>(samples.size());
  }
  // Only record numbers changed in the copy and not its length, so it fits the level's map
  // exactly.
  std::copy(map.begin(), map.end(), SoundMapOf(level, game).begin());
  level.NumSoundDetails -= static_cast<uint32_t>(done.Records);
  level.SoundDetails = std::move(details);
  level.NumSampleIndices -= static_cast<uint32_t>(done.SampleIndices);
  level.SampleIndices = std::move(sampleIndices);
  return done;
}


// TR2, TR3: where the bank sample numbers of a new record go in the level's
// sample indices. The original engines read MAIN.SFX in one pass, loading
// the samples the indices name in the order they are listed, so the list
// stays ascending with each number once, and every record's run of indices
// stays consecutive. Numbers the level lists already are shared, not listed
// again. Refuses, changing nothing, what cannot be placed so.
struct BankPlacement {
  std::vector<uint32_t> Indices;     // the new sample indices (within the count)
  std::vector<size_t> NewPosition;   // of each old index position, and of the count itself
  uint16_t First = 0;                // the new record's first index
  // Counts only the numbers the level did not list yet, so it can be 0 when all of them are
  // shared.
  int Added = 0;
};
// If the level lists 3, 7, 9 and the sound needs 7 and 8, Indices becomes 3, 7, 8, 9, Added is 1,
// First is 1, and NewPosition is 0, 1, 3, 4. Only the placement is worked out here;
// ApplyBankPlacement writes it.
BankPlacement PlaceBankSamples(const TR2_Nivel& to, std::span<const uint32_t> numbers) {
  const size_t count = std::min<size_t>(to.NumSampleIndices, to.SampleIndices.size());
  const std::span<const uint32_t> old(to.SampleIndices.data(), count);
  // Equal neighbours are refused along with falling ones. The union and the binary search below
  // give right results only for sorted lists.
  for (size_t i = 1; i < count; ++i)
    if (old[i] <= old[i - 1])
      throw ESoundTable("the level's sample indices are not in ascending order (index " + std::to_string(i) + " names sample " +
                        std::to_string(old[i]) + " after " + std::to_string(old[i - 1]) +
                        "), so the game could not load a sample added to them");
  for (size_t k = 1; k < numbers.size(); ++k)
    if (numbers[k] <= numbers[k - 1])
      throw ESoundTable("the sound's samples are not in ascending order in MAIN.SFX (sample " + std::to_string(numbers[k]) + " after " +
                        std::to_string(numbers[k - 1]) + "), which the game cannot load");
  BankPlacement p;
  // A number present in both lists comes out once, which is how samples the level has already are
  // shared.
  std::set_union(old.begin(), old.end(), numbers.begin(), numbers.end(), std::back_inserter(p.Indices));
  p.Added = static_cast<int>(p.Indices.size() - count);
  // A sound without samples has no number to look up, so its record points just past the last
  // index.
  if (numbers.empty()) {
    p.First = static_cast<uint16_t>(count);
  } else {
    // The first number is certain to be found, since the union holds it.
    const size_t first = static_cast<size_t>(std::lower_bound(p.Indices.begin(), p.Indices.end(), numbers.front()) - p.Indices.begin());
    // The numbers must be neighbours in the new list. A sound of samples 5 and 8 cannot go into a
    // level that lists 6, as 6 would fall inside its run. The access stays within the list,
    // because each of the numbers lies at or after first.
    for (size_t k = 0; k < numbers.size(); ++k)
      if (p.Indices[first + k] != numbers[k])
        throw ESoundTable("the level lists MAIN.SFX sample " + std::to_string(p.Indices[first + k]) + " between the sound's samples " +
                          std::to_string(numbers.front()) + " and " + std::to_string(numbers.back()) +
                          ", so they cannot be consecutive, as the game reads a sound's samples");
    if (first > std::numeric_limits<uint16_t>::max()) throw ESoundTable("the level's sample indices would pass 65535");
    p.First = static_cast<uint16_t>(first);
  }
  p.NewPosition.resize(count + 1);
  // Both lists ascend, so n only moves forward and one pass is enough. The test for i == count
  // comes first so that old is not read past its end.
  for (size_t i = 0, n = 0; i <= count; ++i) {
    while (n < p.Indices.size() && (i == count || p.Indices[n] < old[i])) ++n;
    p.NewPosition[i] = i == count ? p.Indices.size() : n;
  }
  // An existing run would be split by a number placed inside it.
  for (size_t r = 0; r < std::min<size_t>(to.NumSoundDetails, to.SoundDetails.size()); ++r) {
    const TR2_SoundDetails& d = to.SoundDetails[r];
    const size_t c = static_cast<size_t>(SampleCountOf(d));
    // A run of one sample cannot be split, and a run that leads past the count is not judged.
    if (c < 2 || d.Sample + c > count) continue;
    // The last and first sample of the run must stay as far apart as before. If a record covers 7
    // and 9 and 8 comes between them, their positions go from 1 and 2 to 1 and 3, a distance of 2
    // where 1 is needed.
    if (p.NewPosition[d.Sample + c - 1] - p.NewPosition[d.Sample] != c - 1)
      throw ESoundTable("a sample would go between the samples of the level's sound details record " + std::to_string(r) +
                        ", which the game reads as one run");
  }
  return p;
}

}  // namespace

// Puts the indices in ascending order with each number once and moves the records' first indices
// to match. For indices 9, 4, 5, with one record on the 9 and another on the 4 and 5, the list
// becomes 4, 5, 9 and the records start at 2 and 0. Returns false, with nothing changed, when
// SampleOrderProblem reports no problem.
bool SortSampleIndices(TR2_Nivel& level, Game game) {
  if (!SampleOrderProblem(level, game)) return false;
  const size_t count = std::min<size_t>(level.NumSampleIndices, level.SampleIndices.size());
  // The old order is kept because each record's run is still read through it while the new places
  // are worked out.
  const std::vector<uint32_t> old(level.SampleIndices.begin(), level.SampleIndices.begin() + static_cast<std::ptrdiff_t>(count));
  std::vector<uint32_t> sorted = old;
  std::sort(sorted.begin(), sorted.end());
  // Numbers listed twice become one entry, so records that had separate copies of a number now
  // share it.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // The number searched for comes from the old list, so it is certain to be in the sorted one.
  auto placeOf = [&](uint32_t number) { return static_cast<size_t>(std::lower_bound(sorted.begin(), sorted.end(), number) - sorted.begin()); };
  // Each record's samples must stay one run: their new places consecutive.
  std::vector<uint16_t> first(level.SoundDetails.size());
  for (size_t r = 0; r < std::min<size_t>(level.NumSoundDetails, level.SoundDetails.size()); ++r) {
    const TR2_SoundDetails& d = level.SoundDetails[r];
    first[r] = d.Sample;
    const size_t c = static_cast<size_t>(SampleCountOf(d));
    if (c == 0 || d.Sample + c > count) continue;
    std::vector<size_t> places;
    for (size_t k = 0; k < c; ++k) places.push_back(placeOf(old[d.Sample + k]));
    // Only the set of places has to be one run; the order inside it may change. Places 5 and 4 are
    // accepted as a run from 4. A run that names the same number twice gives equal places and is
    // refused.
    std::sort(places.begin(), places.end());
    for (size_t k = 1; k < c; ++k)
      if (places[k] != places[k - 1] + 1)
        throw ESoundTable("the samples of sound details record " + std::to_string(r) + " would not stay consecutive once the indices are "
                          "in order (another sound's sample lies between them)");
    if (places.front() > std::numeric_limits<uint16_t>::max()) throw ESoundTable("the level's sample indices would pass 65535");
    first[r] = static_cast<uint16_t>(places.front());
  }
  for (size_t r = 0; r < first.size(); ++r) level.SoundDetails[r].Sample = first[r];
  // What lay past the count (never written) stays past it.
  sorted.insert(sorted.end(), level.SampleIndices.begin() + static_cast<std::ptrdiff_t>(count), level.SampleIndices.end());
  // Merged duplicates make the count smaller. Entries past the old count are in the vector but are
  // not counted.
  level.NumSampleIndices = static_cast<uint32_t>(sorted.size() - (level.SampleIndices.size() - count));
  level.SampleIndices = std::move(sorted);
  return true;
}

namespace {

// Moves every record's first index to where the placement put it.
void ApplyBankPlacement(TR2_Nivel& to, BankPlacement&& p) {
  // NewPosition has an entry for each old index and one more for the count itself.
  const size_t count = p.NewPosition.size() - 1;
  for (size_t r = 0; r < to.SoundDetails.size(); ++r) {
    uint16_t& first = to.SoundDetails[r].Sample;
    // The count is included, so a record that pointed just past the old list points just past the
    // new one.
    if (first <= count) first = static_cast<uint16_t>(p.NewPosition[first]);
  }
  // What lay past the count (never written) stays past it.
  p.Indices.insert(p.Indices.end(), to.SampleIndices.begin() + static_cast<std::ptrdiff_t>(std::min(count, to.SampleIndices.size())),
                   to.SampleIndices.end());
  to.SampleIndices = std::move(p.Indices);
  to.NumSampleIndices = static_cast<uint32_t>(count + static_cast<size_t>(p.Added));
}

// Whether `as` of `to` is defined already exactly as `sound` of `from`: the
// same settings and the same samples (TR1: the same bytes; TR2, TR3: the
// same bank numbers).
bool SameDefinition(const TR2_Nivel& from, const TR2_SoundDetails& source, const TR2_Nivel& to, Game game, int16_t as) {
  // Lets CopySound skip the work when the copy would change nothing.
  if (!ClassicSoundDefined(to, game, as)) return false;
  const TR2_SoundDetails& mine = to.SoundDetails[static_cast<size_t>(SoundDetailsIndex(to, game, as))];
  // The characteristics hold the sample count as well, so once they are equal the source's count
  // serves for both records.
  if (mine.Volume != source.Volume || mine.Chance != source.Chance || mine.Characteristics != source.Characteristics) return false;
  const int count = SampleCountOf(source);
  // Only this level's run is tested; the source's run was tested by SourceRecord.
  if (mine.Sample + static_cast<size_t>(count) > to.SampleIndices.size()) return false;
  for (int k = 0; k < count; ++k) {
    // In TR1 these are offsets, and the same image lies at different offsets in different levels,
    // so the bytes are compared. In TR2 and TR3 equal numbers are enough.
    const uint32_t a = from.SampleIndices[source.Sample + static_cast<size_t>(k)], b = to.SampleIndices[mine.Sample + static_cast<size_t>(k)];
    if (!RulesOf(game).SamplesInLevel) {
      if (a != b) return false;
      continue;
    }
    try {
      const auto [at, length] = SampleSpan(from, a);
      const auto [bt, blength] = SampleSpan(to, b);
      // The lengths are compared first, which keeps std::equal from reading past the other image.
      if (length != blength || !std::equal(from.Samples.begin() + at, from.Samples.begin() + at + length, to.Samples.begin() + bt))
        return false;
    } catch (const ESoundTable&) {
      // A sample that cannot be located counts as different, so the copy goes on and replaces the
      // definition.
      return false;
    }
  }
  return true;
}

// The level's embedded records made sounds, what cannot be written refused
// as a sound-table change (the level as it was).
void PutEmbeddedSounds(TR2_Nivel& level, Game game, const std::vector<EmbeddedSound>& sounds) {
  try {
    SetEmbeddedSounds(level, game, sounds);
  } catch (const Exception& x) {
    throw ESoundTable(x.what());
  }
}

// record put into the level's embedded data (or new data made for it) as
// sound record.Id, in place of any record of that ID: a defined ID only
// with replace; one defined so already is left as it is.
SoundCopied PutEmbeddedRecord(TR2_Nivel& level, Game game, const EmbeddedSound& record, bool replace) {
  SoundCopied done;
  done.Samples = static_cast<int>(record.Samples.size());
  const bool defined = SoundDefined(level, game, record.Id);
  // This comes before the test for an identical record, so even putting a record over itself needs
  // replace.
  if (defined && !replace)
    throw ESoundTable("sound " + std::to_string(record.Id) + " is defined in the level already; replacing its definition must be asked for");
  done.Replaced = defined;
  if (const EmbeddedSound* mine = EmbeddedSoundOf(level, record.Id); mine && *mine == record) {
    done.Unchanged = true;
    return done;
  }
  // The list is changed in a copy, so the level still has its old records if PutEmbeddedSounds
  // refuses the new ones. A level without embedded data starts from an empty list.
  std::vector<EmbeddedSound> sounds = level.Embedded ? level.Embedded->Sounds : std::vector<EmbeddedSound>{};
  // Removes each record of this ID, so exactly one is left once the new one is added at the end.
  std::erase_if(sounds, [&](const EmbeddedSound& s) { return s.Id == record.Id; });
  sounds.push_back(record);
  PutEmbeddedSounds(level, game, sounds);
  // A sample given as a bank number carries an empty block and adds nothing here.
  for (const EmbeddedSample& sample : record.Samples) done.BytesAppended += sample.Wave.size();
  return done;
}

// An embedded record's settings changed as asked: the same bounds as the
// classic TR1 and TR2 details for volume and chance (0 to 32767), the range
// in whole sectors and the pitch where the data holds them.
bool SetEmbeddedSound(TR2_Nivel& level, Game game, int16_t id, const SoundEdit& e) {
  // SetSound comes here only after EmbeddedSoundOf found the ID, so the embedded data exists and
  // the search below finds a record.
  const EmbeddedData& data = *level.Embedded;
  if ((e.Range || e.Pitch) && !data.HasRangeAndPitch())
    throw ESoundTable("the level's embedded sounds (" + data.Name() + ") have no range and no pitch");
  std::vector<EmbeddedSound> sounds = data.Sounds;
  EmbeddedSound* s = nullptr;
  // Searched from the back, so if an ID occurs more than once the last record is the one edited.
  for (auto r = sounds.rbegin(); r != sounds.rend() && !s; ++r)
    if (r->Id == id) s = &*r;
  // The edits are gathered in next while s keeps the old values, which are needed for the flags
  // and for the comparison at the end.
  EmbeddedSound next = *s;
  const FieldBounds full{0, 32767};
  // The left side of the comma runs first, so a value out of bounds throws before it is stored.
  if (e.Volume) Check("volume", *e.Volume, full), next.Volume = static_cast<uint16_t>(*e.Volume);
  if (e.Chance) Check("chance", *e.Chance, full), next.Chance = static_cast<uint16_t>(*e.Chance);
  // The range is stored in units of 1024 to a sector: 8 sectors become 8192, and SettingsOf
  // divides it back.
  if (e.Range) Check("range", *e.Range, RangeBounds()), next.Range = *e.Range * 1024;
  // TRXI data takes a pitch of 0 to 255, while the other formats take the signed byte of a classic
  // record.
  if (e.Pitch)
    Check("pitch", *e.Pitch, data.Format == EmbeddedFormat::TRXI ? FieldBounds{0, 255} : PitchBounds()), next.Pitch = *e.Pitch;
  if (e.Mode) Check("mode", *e.Mode, {0, 3});
  // The flags start from the record's present ones, so what the edit does not name stays as it is.
  SoundSettings flags = SettingsOf(*s, game);
  if (e.Mode) flags.Mode = *e.Mode;
  if (e.NoPan) flags.NoPan = *e.NoPan;
  if (e.RandomPitch) flags.RandomPitch = *e.RandomPitch;
  if (e.RandomVolume) flags.RandomVolume = *e.RandomVolume;
  next.Flags = WithPlayFlags(next.Flags, flags);
  // Nothing is written when the edit sets what the record has already, and false tells the caller
  // so.
  if (next == *s) return false;
  *s = next;
  PutEmbeddedSounds(level, game, sounds);
  return true;
}

// A TR1 classic sound as an embedded record: its settings, and its WAV
// images from the level's samples.
EmbeddedSound EmbeddedFromClassic(const TR2_Nivel& from, Game game, int16_t sound) {
  // The sound must be defined in the classic tables, as CopySound has checked; the index is used
  // without a test.
  const TR2_SoundDetails& d = from.SoundDetails[static_cast<size_t>(SoundDetailsIndex(from, game, sound))];
  EmbeddedSound e;
  e.Id = sound;
  // The classic field is signed and the embedded one is not, so a negative volume becomes 0 and
  // not a large number.
  e.Volume = static_cast<uint16_t>(std::clamp<int>(d.Volume, 0, 32767));
  e.Chance = static_cast<uint16_t>(std::clamp<int>(d.Chance, 0, 32767));
  e.Flags = d.Characteristics;
  const int count = SampleCountOf(d);
  // The count goes into four bits, so 15 is the most they can hold.
  if (count > 15) throw ESoundTable("sound " + std::to_string(sound) + " has " + std::to_string(count) + " samples; embedded data holds 15 at most");
  // 0x3C covers bits 2 to 5. For three samples 0x0C is written there, and the other bits of the
  // word stay.
  e.Flags = static_cast<uint16_t>((e.Flags & ~0x3C) | (count << 2));
  for (int k = 0; k < count; ++k) {
    const size_t i = size_t{d.Sample} + static_cast<size_t>(k);
    if (i >= from.SampleIndices.size()) throw ESoundTable("sound " + std::to_string(sound) + " names sample indices past the level's");
    // A sample outside the level's samples throws here, which refuses the whole copy before the
    // target level is touched.
    const auto [at, length] = SampleSpan(from, from.SampleIndices[i]);
    e.Samples.push_back({Block(Bytes(from.Samples.begin() + at, from.Samples.begin() + at + length)), std::nullopt});
  }
  return e;
}

// A TR2 or TR3 classic sound as an embedded record for data like target
// (new 'TRXJ' data when null): its settings as the engine reads them, and
// its samples' WAV images from the bank, or their numbers where the data
// names samples of MAIN.SFX.
EmbeddedSound EmbeddedFromBank(const TR2_Nivel& from, Game game, int16_t sound, const EmbeddedData* target, const BankSampleReader& bank) {
  const TR2_SoundDetails& d = from.SoundDetails[static_cast<size_t>(SoundDetailsIndex(from, game, sound))];
  const SoundSettings s = SettingsOf(d, game);
  EmbeddedSound e;
  e.Id = sound;
  if (RulesOf(game).RangeAndPitch) {
    // The TR3 volume is one byte, and the factor brings it to the scale of the other records: 255
    // becomes 32640, still within 32767.
    e.Volume = static_cast<uint16_t>(s.Volume * 128);
    e.Chance = static_cast<uint16_t>(s.Chance);
    // Sectors become units of 1024 here as well, so a range of 8 is stored as 8192.
    e.Range = s.Range * 1024;
    e.Pitch = s.Pitch;
  } else {
    e.Volume = static_cast<uint16_t>(std::clamp(s.Volume, 0, 32767));
    e.Chance = static_cast<uint16_t>(std::clamp(s.Chance, 0, 32767));
  }
  const int count = SampleCountOf(d);
  if (count > 15) throw ESoundTable("sound " + std::to_string(sound) + " has " + std::to_string(count) + " samples; embedded data holds 15 at most");
  // Bits 2 to 7 are cleared, two more than the count fills, and the count is written back from bit
  // 2.
  e.Flags = static_cast<uint16_t>((d.Characteristics & ~0xFC) | (count << 2));
  // With no target there is no format to follow yet, so the samples are brought as images.
  const bool numbers = target && (target->Format == EmbeddedFormat::TRXI || !target->CarriesWaves(game));
  if (numbers && target->Format == EmbeddedFormat::TRXJ && count != 1)
    throw ESoundTable(target->Name() + " names one sample of MAIN.SFX for each sound; sound " + std::to_string(sound) + " has " +
                      std::to_string(count));
  // The images can come only through the reader, so a call without one is refused here. Where the
  // data takes numbers, no bank is needed.
  if (!numbers && !bank)
    throw ESoundTable("sound " + std::to_string(sound) + " plays samples of the game's MAIN.SFX: open the bank to bring their WAV images into the "
                      "embedded data");
  for (int k = 0; k < count; ++k) {
    const size_t i = size_t{d.Sample} + static_cast<size_t>(k);
    if (i >= from.SampleIndices.size() || i >= from.NumSampleIndices)
      throw ESoundTable("sound " + std::to_string(sound) + " names sample indices past the level's");
    const uint32_t number = from.SampleIndices[i];
    if (numbers) {
      // The empty block marks a sample known only by its number; PutEmbeddedRecord and
      // DescribeSounds tell the two kinds apart by what is filled in.
      e.Samples.push_back({Block(), number});
      continue;
    }
    std::string why;
    const std::vector<uint8_t> image = bank(number, why);
    // The reader reports failure by an empty image and puts the reason in why.
    if (image.empty()) throw ESoundTable("sample " + std::to_string(number) + " of the sound bank cannot be read: " + why);
    e.Samples.push_back({Block(image), std::nullopt});
  }
  return e;
}

// An embedded sound brought into another level's embedded data as it is,
// WAV images and all.
SoundCopied CopyEmbeddedSound(const EmbeddedSound& source, TR2_Nivel& to, Game game, int16_t as, bool replace, bool embed) {
  // embed makes data only where the level has none at all. Damaged data is not overwritten, even
  // with embed, and the message tells the two cases apart.
  if (!HasEmbeddedSounds(to) && !(embed && !to.Embedded))
    throw ESoundTable(std::string("the sound is embedded for TRX in the level it is copied from, and the level it goes to ") +
                      (to.Embedded ? "has damaged embedded data (" + to.Embedded->Damage + ")" : "has no embedded data (--embed makes it)"));
  EmbeddedSound copy = source;
  copy.Id = as;
  return PutEmbeddedRecord(to, game, copy, replace);
}

// A WAV file as a new embedded record of its own (one sample, mode 0,
// chance 0, the loudest volume unless given), into the level's embedded
// data or new data made for it.
SoundCopied ImportEmbeddedWav(TR2_Nivel& level, Game game, std::span<const uint8_t> wav, int16_t as, bool replace,
                              std::optional<int> volume) {
  // ImportsIntoEmbedded sends damaged data here on purpose, so that the import is refused and does
  // not go into the classic tables unnoticed.
  if (level.Embedded && level.Embedded->Damaged())
    throw ESoundTable("the level's embedded sound data is damaged (" + level.Embedded->Damage + ")");
  if (level.Embedded && !level.Embedded->CarriesWaves(game))
    throw ESoundTable("the level's embedded sounds (" + level.Embedded->Name() + ") name samples of MAIN.SFX; they carry no WAV images");
  // The limit is what a cue can name and not the game's own ID range, which CheckNewDefinition
  // applies to classic sounds.
  if (as < 0 || as > static_cast<int>(kSoundIdMask))
    throw ESoundTable("sound " + std::to_string(as) + " is outside what a cue can name (0 to " + std::to_string(kSoundIdMask) + ")");
  std::string converted;
  // Passing true makes a conversion aim at the format most of the embedded samples have, not the
  // classic ones.
  const std::vector<uint8_t> image = SampleImageForLevel(wav, level, game, true, converted);
  const int loudness = volume.value_or(32767);
  Check("volume", loudness, {0, 32767});
  EmbeddedSound record;
  record.Id = as;
  record.Volume = static_cast<uint16_t>(loudness);
  // One sample, mode 0 and none of the three flags.
  record.Flags = 1 << 2;
  record.Samples.push_back({Block(image), std::nullopt});
  SoundCopied done = PutEmbeddedRecord(level, game, record, replace);
  // Set last, because PutEmbeddedRecord builds a result of its own and knows nothing of the
  // conversion.
  done.Converted = converted;
  return done;
}

}  // namespace

namespace {

// The classic details record of the sound being copied; refused when the
// level does not define it, or it names sample indices past the level's.
const TR2_SoundDetails& SourceRecord(const TR2_Nivel& from, Game game, int16_t sound) {
  if (!ClassicSoundDefined(from, game, sound)) throw ESoundTable("sound " + std::to_string(sound) + " is not defined in the level it is copied from");
  const TR2_SoundDetails& source = from.SoundDetails[static_cast<size_t>(SoundDetailsIndex(from, game, sound))];
  // Once this holds, callers may index the source's run without testing each entry.
  if (source.Sample + static_cast<size_t>(SampleCountOf(source)) > from.SampleIndices.size())
    throw ESoundTable("sound " + std::to_string(sound) + " names sample indices past the level's");
  // The reference points into the level's own records, so it ends when that vector grows.
  // CopySound takes a copy before adding to the target.
  return source;
}

}  // namespace

// An embedded source is copied as an embedded record. A classic one is turned into an embedded
// record when embed is given or the target has embedded sounds that count for the game, and
// otherwise becomes a new classic record. In the classic case the new record is appended, the map
// entry is pointed at it, and only then is what the old definition alone used dropped.
SoundCopied CopySound(const TR2_Nivel& from, TR2_Nivel& to, Game game, int16_t sound, int16_t as, bool replace, bool embed,
                      const BankSampleReader& bank) {
  if (const EmbeddedSound* e = EmbeddedSoundOf(from, sound)) return CopyEmbeddedSound(*e, to, game, as, replace, embed);
  // A TR1 sound goes into the embedded data of a level that has some, or is
  // to have some, with its WAV images: the engine plays that copy.
  const bool samplesInLevel = RulesOf(game).SamplesInLevel;
  // For TR1 the target's embedded sounds count only if they are played; otherwise the sound goes
  // into the classic tables. The TR2 and TR3 test below has no such condition.
  if (samplesInLevel && ClassicSoundDefined(from, game, sound) && (embed || (HasEmbeddedSounds(to) && to.Embedded->Played())))
    return CopyEmbeddedSound(EmbeddedFromClassic(from, game, sound), to, game, as, replace, embed);
  if (!samplesInLevel && ClassicSoundDefined(from, game, sound) && (embed || HasEmbeddedSounds(to)))
    return CopyEmbeddedSound(EmbeddedFromBank(from, game, sound, to.Embedded.get(), bank), to, game, as, replace, embed);
  const TR2_SoundDetails& source = SourceRecord(from, game, sound);
  const int count = SampleCountOf(source);
  SoundCopied done;
  // The new record's first index, and the record's own number in the map,
  // must fit their 16-bit fields.
  done.Replaced = CheckNewDefinition(to, game, as, replace, static_cast<uint64_t>(count));
  // Brought in over itself: nothing to do.
  if (done.Replaced && SameDefinition(from, source, to, game, as)) {
    done.Unchanged = true;
    return done;
  }

  std::vector<uint32_t> indices;
  std::vector<uint8_t> appended;
  if (RulesOf(game).SamplesInLevel) {
    for (int k = 0; k < count; ++k) {
      const auto [at, length] = SampleSpan(from, from.SampleIndices[source.Sample + static_cast<size_t>(k)]);
      // Nothing has been appended to the level yet, so the bytes gathered so far are added to its
      // size. If it has 1000 bytes and the samples are 300 and 200 long, their offsets are 1000
      // and 1300.
      const uint64_t offset = uint64_t{to.Samples.size()} + appended.size();
      if (offset + length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw ESoundTable("the level's samples would pass 2 GiB");
      indices.push_back(static_cast<uint32_t>(offset));
      appended.insert(appended.end(), from.Samples.begin() + at, from.Samples.begin() + at + length);
    }
  } else {
    for (int k = 0; k < count; ++k) indices.push_back(from.SampleIndices[source.Sample + static_cast<size_t>(k)]);
  }
  std::optional<BankPlacement> placed;
  // May refuse the copy, so it has to run before the first change to the level.
  if (!RulesOf(game).SamplesInLevel) placed = PlaceBankSamples(to, indices);

  // Nothing has changed so far; from here every step succeeds.
  const std::vector<int16_t> before = MapOf(to, game);
  // Copied before the target's records grow. If both levels are the same object, source would
  // refer into a vector that push_back may move.
  TR2_SoundDetails record = source;
  if (placed) {
    record.Sample = placed->First;
    done.IndicesAdded = placed->Added;
    // Runs before the new record is added, because record.Sample is a position in the new list
    // already and must not be moved a second time.
    ApplyBankPlacement(to, std::move(*placed));
  } else {
    record.Sample = static_cast<uint16_t>(to.NumSampleIndices);
    // The vector is brought to the stated count first, so the new indices begin exactly at the
    // position record.Sample names.
    to.SampleIndices.resize(to.NumSampleIndices);
    to.SampleIndices.insert(to.SampleIndices.end(), indices.begin(), indices.end());
    to.NumSampleIndices = static_cast<uint32_t>(to.SampleIndices.size());
    done.IndicesAdded = count;
  }
  done.Samples = count;
  to.SoundDetails.resize(to.NumSoundDetails);
  to.SoundDetails.push_back(record);
  // The old count is the place the record was just given, so this has to come before the count is
  // updated.
  MapEntry(to, game, as) = static_cast<int16_t>(to.NumSoundDetails);
  to.NumSoundDetails = static_cast<uint32_t>(to.SoundDetails.size());
  // Comes after the offsets were worked out from the old size. The bytes are in a buffer of their
  // own, so from and to may be one level.
  if (!appended.empty()) AppendSamples(to, appended);
  // Runs last, with the new samples in place: cutting the old images moves the new ones down, and
  // DropUnnamed corrects their offsets along with the rest.
  if (done.Replaced) done.Dropped = DropUnnamed(to, game, before);
  // The bytes brought in, not the growth of the level; what went is told in done.Dropped.
  done.BytesAppended = appended.size();
  return done;
}

// TR3 packs two values into each word: a Volume of 0x0864 is volume 100 and range 8, and a Chance
// of 0xFE00 is chance 0 and pitch -2. In the other games each word is one value, and range and
// pitch keep their defaults.
SoundSettings SettingsOf(const TR2_SoundDetails& d, Game game) {
  SoundSettings s;
  if (RulesOf(game).RangeAndPitch) {
    s.Volume = LowByte(d.Volume);
    s.Range = HighByte(d.Volume);
    s.Chance = LowByte(d.Chance);
    s.Pitch = static_cast<int8_t>(HighByte(d.Chance));
  } else {
    s.Volume = d.Volume;
    s.Chance = d.Chance;
  }
  ReadPlayFlags(s, d.Characteristics);
  return s;
}

FieldBounds VolumeBounds(Game game) { return {0, RulesOf(game).VolumeMax}; }
// Chance has no limit of its own in the rules; the volume's limit serves for both.
FieldBounds ChanceBounds(Game game) { return VolumeBounds(game); }
FieldBounds RangeBounds() { return {0, 255}; }
FieldBounds PitchBounds() { return {-128, 127}; }

int ModeCount(Game game) { return RulesOf(game).ModeCount; }
int LoopedMode(Game game) { return RulesOf(game).LoopedMode; }

std::string ModeName(Game game, int mode) {
  // The two-bit field can hold a mode the game has no name for, and indexing ModeNames with it
  // would read past the names.
  if (mode < 0 || mode >= ModeCount(game)) return "mode " + std::to_string(mode);
  return std::string(RulesOf(game).ModeNames[static_cast<size_t>(mode)]);
}

// Unpacks the record, changes what the edit names and packs it again, so the other values stay. A
// record may serve several IDs, and the edit then changes the sound for all of them;
// SoundsSharingRecord tells which. The record is written after the last check, so a refusal leaves
// it as it was.
bool SetSound(TR2_Nivel& level, Game game, int16_t id, const SoundEdit& e) {
  if (EmbeddedSoundOf(level, id)) return SetEmbeddedSound(level, game, id, e);
  const int32_t record = SoundDetailsIndex(level, game, id);
  if (record < 0) throw ESoundTable("sound " + std::to_string(id) + " is not defined in the level");
  if (!RulesOf(game).RangeAndPitch && (e.Range || e.Pitch)) throw ESoundTable("only TR3 sounds have a range and a pitch");
  SoundSettings s = SettingsOf(level.SoundDetails[static_cast<size_t>(record)], game);
  if (e.Volume) Check("volume", *e.Volume, VolumeBounds(game)), s.Volume = *e.Volume;
  if (e.Chance) Check("chance", *e.Chance, ChanceBounds(game)), s.Chance = *e.Chance;
  if (e.Range) Check("range", *e.Range, RangeBounds()), s.Range = *e.Range;
  if (e.Pitch) Check("pitch", *e.Pitch, PitchBounds()), s.Pitch = *e.Pitch;
  // The limit is what the two bits can hold, not ModeCount.
  if (e.Mode) Check("mode", *e.Mode, {0, 3}), s.Mode = *e.Mode;
  if (e.NoPan) s.NoPan = *e.NoPan;
  if (e.RandomPitch) s.RandomPitch = *e.RandomPitch;
  if (e.RandomVolume) s.RandomVolume = *e.RandomVolume;
  TR2_SoundDetails& d = level.SoundDetails[static_cast<size_t>(record)];
  TR2_SoundDetails next = d;
  if (RulesOf(game).RangeAndPitch) {
    // Volume and range share a word, so both halves are written even when only one was edited.
    next.Volume = Word(s.Volume, s.Range);
    next.Chance = Word(s.Chance, s.Pitch);
  } else {
    next.Volume = static_cast<int16_t>(s.Volume);
    next.Chance = static_cast<int16_t>(s.Chance);
  }
  next.Characteristics = WithPlayFlags(d.Characteristics, s);
  // Sample is not compared, since no edit reaches it.
  const bool changed = next.Volume != d.Volume || next.Chance != d.Chance || next.Characteristics != d.Characteristics;
  d = next;
  return changed;
}

// These are the IDs whose sound changes too when this record is edited. The list is empty when the
// ID itself has no classic record.
std::vector<int16_t> SoundsSharingRecord(const TR2_Nivel& level, Game game, int16_t id) {
  std::vector<int16_t> others;
  const int32_t record = SoundDetailsIndex(level, game, id);
  if (record < 0) return others;
  for (const int16_t other : DefinedSounds(level, game))
    if (other != id && SoundDetailsIndex(level, game, other) == record) others.push_back(other);
  return others;
}

std::vector<int> SoundSourceCounts(const TR2_Nivel& level, Game game) {
  std::vector<int> counts(static_cast<size_t>(SoundIdCount(level, game)), 0);
  // A source takes 16 bytes; an incomplete one at the end of the data is not counted.
  const size_t records = std::min<size_t>(level.NumSoundSources, level.SoundSources.size() / 16);
  for (size_t i = 0; i < records; ++i) {
    // The sound ID lies 12 bytes into its source, so for source 2 it is read at byte 44.
    const uint16_t id = ReadU16LE(level.SoundSources.data() + 16 * i + 12);
    // An ID past the level's range has no counter and is passed over.
    if (id < counts.size()) ++counts[id];
  }
  return counts;
}

const char* SoundSourceName(SoundSource source) { return source == SoundSource::Embedded ? "embedded" : "level"; }

SoundSettings SettingsOf(const EmbeddedSound& e, Game) {
  SoundSettings s;
  s.Volume = e.Volume;
  s.Chance = e.Chance;
  // Gives whole sectors: 8192 becomes 8, and a remainder below 1024 is lost.
  s.Range = e.Range / 1024;
  s.Pitch = e.Pitch;
  ReadPlayFlags(s, e.Flags);
  return s;
}

// The embedded record is asked first, so this gives the same record SetSound would edit. The
// result is empty when neither kind defines the ID.
std::optional<SoundSettings> SettingsOfSound(const TR2_Nivel& level, Game game, int16_t id) {
  if (const EmbeddedSound* e = EmbeddedSoundOf(level, id)) return SettingsOf(*e, game);
  const int32_t record = SoundDetailsIndex(level, game, id);
  if (record < 0) return std::nullopt;
  return SettingsOf(level.SoundDetails[static_cast<size_t>(record)], game);
}

std::vector<SoundFacts> DescribeSounds(const TR2_Nivel& level, Game game) {
  std::vector<SoundFacts> all;
  const std::vector<int> sources = SoundSourceCounts(level, game);
  for (const LevelSound& s : LevelSounds(level, game)) {
    SoundFacts f;
    f.Sound = s.Sound;
    f.Samples = s.Samples;
    f.Cues = s.Cues;
    // A sound whose ID lies past the counted range is given no sources.
    f.Sources = static_cast<size_t>(s.Sound) < sources.size() ? sources[static_cast<size_t>(s.Sound)] : 0;
    if (const EmbeddedSound* e = EmbeddedSoundOf(level, s.Sound)) {
      f.Source = SoundSource::Embedded;
      f.OverridesLevel = ClassicSoundDefined(level, game, s.Sound);
      f.HasRangeAndPitch = level.Embedded->HasRangeAndPitch();
      f.Characteristics = e->Flags;
      f.Settings = SettingsOf(*e, game);
      for (const EmbeddedSample& sample : e->Samples) {
        // A sample named by bank number has no bytes in the level, so it gets an index entry but
        // no size and no length in seconds.
        if (sample.BankSample) {
          f.SampleIndices.push_back(*sample.BankSample);
          continue;
        }
        f.SampleBytes.push_back(sample.Wave.size());
        f.SampleSeconds.push_back(WaveSeconds({sample.Wave.data(), sample.Wave.size()}));
      }
      all.push_back(std::move(f));
      continue;
    }
    f.Record = SoundDetailsIndex(level, game, s.Sound);
    f.HasRangeAndPitch = RulesOf(game).RangeAndPitch;
    const TR2_SoundDetails& d = level.SoundDetails[static_cast<size_t>(f.Record)];
    f.Characteristics = d.Characteristics;
    f.Settings = SettingsOf(d, game);
    for (int k = 0; k < s.Samples; ++k) {
      const size_t i = size_t{d.Sample} + static_cast<size_t>(k);
      // Stops where the level's indices end, so a damaged record lists fewer samples than it
      // claims.
      if (i >= level.SampleIndices.size() || i >= level.NumSampleIndices) break;
      f.SampleIndices.push_back(level.SampleIndices[i]);
      // For TR2 and TR3 the size lists stay empty, as the images are in the bank.
      if (!RulesOf(game).SamplesInLevel) continue;
      try {
        const auto [at, length] = SampleSpan(level, level.SampleIndices[i]);
        f.SampleBytes.push_back(length);
        f.SampleSeconds.push_back(WaveSeconds({level.Samples.data() + at, length}));
      } catch (const ESoundTable&) {
        // Zeros stand in for a sample that cannot be located, which keeps the sizes and seconds in
        // step with SampleIndices.
        f.SampleBytes.push_back(0);
        f.SampleSeconds.push_back(0);
      }
    }
    all.push_back(std::move(f));
  }
  return all;
}

std::vector<uint8_t> Tr1SampleImage(std::span<const uint8_t> wav) { return SampleImageFor(wav, "TR1"); }

// Takes mono PCM of 8 or 16 bits at 8000 to 44100 Hz and puts its sound data behind a new 44-byte
// header, leaving the file's other chunks behind. Nothing is converted: anything else is refused
// with a text that says what the file holds and what player takes.
std::vector<uint8_t> SampleImageFor(std::span<const uint8_t> wav, const std::string& player) {
  const WaveChunks w = ReadWaveChunks(wav);
  if (!w.IsRiffWave) throw ESoundTable("the file is no WAV file: it does not start with a RIFF WAVE header");
  if (w.DataCut) throw ESoundTable("the WAV file is cut short: its sound data runs past the end of the file");
  if (!w.HasFormat) throw ESoundTable("the WAV file has no format chunk");
  if (!w.HasData) throw ESoundTable("the WAV file has no sound data");
  const uint16_t formatTag = w.Format, channels = w.Channels, bits = w.Bits;
  const uint32_t rate = w.Rate;
  std::string kind = FormatName(formatTag);
  if (formatTag == 0xFFFE && w.SubFormat != 0) kind = FormatName(w.SubFormat) + " in a WAVE_FORMAT_EXTENSIBLE header";
  const std::string found = kind + ", " + std::to_string(channels) + (channels == 1 ? " channel, " : " channels, ") +
                            std::to_string(bits) + " bits, " + std::to_string(rate) + " Hz";
  const std::string plays = "; " + player + " plays PCM, one channel, 8 or 16 bits, 8000 to 44100 Hz";
  if (formatTag != 1 || channels != 1 || (bits != 8 && bits != 16) || rate < 8000 || rate > 44100)
    throw ESoundTable("the WAV file holds " + found + plays);
  const uint32_t blockAlign = bits / 8;
  // Half a frame at the end is left out: 1001 bytes of 16-bit sound become 1000.
  const uint32_t dataBytes = static_cast<uint32_t>(w.Data.size() - w.Data.size() % blockAlign);
  // Less than one whole frame is no sound at all.
  if (dataBytes == 0) throw ESoundTable("the WAV file holds no sound");
  std::vector<uint8_t> image(44 + size_t{dataBytes});
  size_t at = 0;
  auto put = [&](uint32_t v, int bytes) {
    // Writes the lowest byte first and moves at forward, so the order of the calls below is the
    // layout of the header, and together they must fill exactly 44 bytes.
    for (int k = 0; k < bytes; ++k) image[at++] = static_cast<uint8_t>(v >> (8 * k));
  };
  auto putTag = [&](const char* t) {
    for (int k = 0; k < 4; ++k) image[at++] = static_cast<uint8_t>(t[k]);
  };
  putTag("RIFF");
  // The size leaves out the tag and itself, so of the 44 header bytes 36 are counted.
  put(36 + dataBytes, 4);
  putTag("WAVE");
  putTag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // one channel
  put(rate, 4);
  // Bytes per second: 22050 Hz at 16 bits gives 44100.
  put(rate * blockAlign, 4);
  put(blockAlign, 2);
  put(bits, 2);
  putTag("data");
  put(dataBytes, 4);
  std::copy(w.Data.begin(), w.Data.begin() + dataBytes, image.begin() + 44);
  return image;
}

namespace {

// The rate and bits most of the level's samples have (its classic ones,
// or those embedded for TRX), 16-bit 22050 Hz when it has none.
WaveTarget CommonFormat(const TR2_Nivel& level, Game game, bool embedded) {
  std::map<std::pair<uint32_t, uint16_t>, int> seen;
  auto count = [&](std::span<const uint8_t> image) {
    const WaveChunks w = ReadWaveChunks(image);
    // Only PCM of these two sizes is counted, as a conversion must end in a format the games take.
    if (w.HasFormat && w.Format == 1 && (w.Bits == 8 || w.Bits == 16)) ++seen[{w.Rate, w.Bits}];
  };
  if (embedded) {
    if (level.Embedded)
      for (const EmbeddedSound& e : level.Embedded->Sounds)
        for (const EmbeddedSample& s : e.Samples) count(s.Wave);
  } else if (RulesOf(game).SamplesInLevel) {
    // Goes by index, so an image that several indices name is counted once for each of them.
    for (size_t i = 0; i < std::min<size_t>(level.NumSampleIndices, level.SampleIndices.size()); ++i) {
      try {
        const auto [at, length] = SampleSpan(level, level.SampleIndices[i]);
        count(std::span<const uint8_t>(level.Samples.data() + at, length));
      } catch (const ESoundTable&) {
        // An index past the samples names no image.
      }
    }
  }
  WaveTarget target;
  int most = 0;
  // The map is in order of rate and then bits, and only a larger count takes over. On a tie the
  // lower rate wins: three samples at 11025 Hz and three at 22050 Hz give 11025 Hz.
  for (const auto& [format, n] : seen)
    if (n > most) most = n, target = {format.first, format.second};
  return target;
}

}  // namespace

// A file that fits already is taken as it is, and converted stays empty. Only a refused one is
// converted, to the format most of the level's samples have, and converted then says from what to
// what.
std::vector<uint8_t> SampleImageForLevel(std::span<const uint8_t> wav, const TR2_Nivel& level, Game game, bool embedded,
                                         std::string& converted) {
  const std::string player = embedded || !RulesOf(game).SamplesInLevel ? "TRX" : "TR1";
  converted.clear();
  try {
    return SampleImageFor(wav, player);
  } catch (const ESoundTable& refused) {
    // Not a file at all, or no sound in it: told as it was.
    const WaveChunks w = ReadWaveChunks(wav);
    // The plain throw passes on the refusal caught above with its own text, since converting
    // cannot help a file without usable sound.
    if (!w.IsRiffWave || w.DataCut || !w.HasFormat || !w.HasData) throw;
    try {
      ConvertedWave c = ConvertWave(wav, CommonFormat(level, game, embedded));
      converted = c.From + " \u2192 " + c.To;
      // The image is a member of c and would be copied without the move.
      return std::move(c.Image);
    } catch (const EWaveConvert& e) {
      throw ESoundTable(e.what());
    }
  }
}

// In TR2 and TR3 embedded data of any state decides it, as the level has no samples of its own. In
// TR1 data that is neither damaged nor played leaves the import to the classic tables.
bool ImportsIntoEmbedded(const TR2_Nivel& level, Game game, bool embed) {
  return embed || (level.Embedded && (!RulesOf(game).SamplesInLevel || level.Embedded->Damaged() || level.Embedded->Played()));
}

namespace {

// A new details record defined as `as`, pointing at new sample indices
// (these values) after the level's own; what a replaced definition alone
// used is dropped.
void DefineWithNewIndices(TR2_Nivel& level, Game game, TR2_SoundDetails record, const std::vector<uint32_t>& indices, int16_t as,
                          SoundCopied& done) {
  // Taken before the map entry changes, since DropUnnamed finds the old record by the difference.
  // Callers have run CheckNewDefinition, so the count fits the 16-bit first index.
  const std::vector<int16_t> before = MapOf(level, game);
  record.Sample = static_cast<uint16_t>(level.NumSampleIndices);
  // Brings the vector to the stated count, so the new values land where record.Sample points.
  level.SampleIndices.resize(level.NumSampleIndices);
  level.SampleIndices.insert(level.SampleIndices.end(), indices.begin(), indices.end());
  level.NumSampleIndices = static_cast<uint32_t>(level.SampleIndices.size());
  level.SoundDetails.resize(level.NumSoundDetails);
  level.SoundDetails.push_back(record);
  MapEntry(level, game, as) = static_cast<int16_t>(level.NumSoundDetails);
  level.NumSoundDetails = static_cast<uint32_t>(level.SoundDetails.size());
  // Comes after the new record is in the map, so anything the new definition uses counts as kept.
  if (done.Replaced) done.Dropped = DropUnnamed(level, game, before);
  done.Samples = done.IndicesAdded = static_cast<int>(indices.size());
}

// New bank samples numbered from number, consecutive.
std::vector<uint32_t> Consecutive(uint32_t number, int count) {
  std::vector<uint32_t> numbers;
  for (int k = 0; k < count; ++k) numbers.push_back(number + static_cast<uint32_t>(k));
  return numbers;
}

}  // namespace

SoundCopied ImportWav(TR2_Nivel& level, Game game, std::span<const uint8_t> wav, int16_t as, bool replace, std::optional<int> volume,
                      bool embed) {
  if (ImportsIntoEmbedded(level, game, embed)) return ImportEmbeddedWav(level, game, wav, as, replace, volume);
  if (!RulesOf(game).SamplesInLevel)
    throw ESoundTable("only TR1 levels hold their samples; TR2 and TR3 sounds live in the game's MAIN.SFX (or, for TRX, in "
                      "sound data embedded in the level: --embed makes it)");
  std::string converted;
  // Passing false makes the classic samples of the level decide the format of a conversion.
  const std::vector<uint8_t> image = SampleImageForLevel(wav, level, game, false, converted);
  const int loudness = volume.value_or(VolumeBounds(game).High);
  Check("volume", loudness, VolumeBounds(game));
  SoundCopied done;
  done.Converted = converted;
  done.Replaced = CheckNewDefinition(level, game, as, replace, 1);
  if (done.Replaced) {
    // Imported again over itself: nothing to do.
    const TR2_SoundDetails& mine = level.SoundDetails[static_cast<size_t>(SoundDetailsIndex(level, game, as))];
    // These are the values the import would write, so with equal bytes as well, the new record
    // would only repeat the old one.
    if (mine.Volume == loudness && mine.Chance == 0 && mine.Characteristics == (1 << 2) && mine.Sample < level.SampleIndices.size()) {
      try {
        const auto [at, length] = SampleSpan(level, level.SampleIndices[mine.Sample]);
        if (length == image.size() && std::equal(image.begin(), image.end(), level.Samples.begin() + at)) {
          done.Unchanged = true;
          return done;
        }
      } catch (const ESoundTable&) {
        // Its sample is damaged: replaced as any other.
      }
    }
  }
  // Tested here as well, although AppendSamples has the same limit, so that the steps after this
  // point have nothing left to refuse.
  if (level.Samples.size() + image.size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
    throw ESoundTable("the level's samples would pass 2 GiB");
  // Nothing has changed so far; from here every step succeeds.
  const uint32_t offset = AppendSamples(level, image);
  TR2_SoundDetails record;
  record.Volume = static_cast<int16_t>(loudness);
  record.Chance = 0;
  record.Characteristics = 1 << 2;
  DefineWithNewIndices(level, game, record, {offset}, as, done);
  done.BytesAppended = image.size();
  return done;
}

namespace {

// Whether new samples numbered from `number` can go at the end of the bank
// (chain) for level: refused for a TR1 level, a damaged bank, and a bank
// the level's indices name samples past.
void CheckBankTakesSamples(const TR2_Nivel& level, Game game, const BankChain& chain, uint32_t number) {
  if (RulesOf(game).SamplesInLevel) throw ESoundTable("a TR1 level holds its own samples; the game's bank is TR2's and TR3's");
  if (!chain.Damage.empty()) throw ESoundTable("the bank is damaged before its end (" + chain.Damage + "): a sample after it would not be found");
  const uint32_t count = static_cast<uint32_t>(chain.Samples.size());
  // A number inside the bank is a mistake of the calling code and not of the user's files, hence a
  // logic_error and not an ESoundTable.
  if (number < count) throw std::logic_error("new bank samples are numbered past the bank's own");
  // Numbers from count up are samples waiting to be appended with the level.
  for (uint32_t i = 0; i < level.NumSampleIndices && i < level.SampleIndices.size(); ++i)
    if (level.SampleIndices[i] >= number)
      throw ESoundTable("the level plays bank sample " + std::to_string(level.SampleIndices[i]) + ", and the bank has " + std::to_string(count) +
                        ": it is not this level's game's bank");
}

}  // namespace

// Defines the sound with the numbers its samples will have and hands back the converted images in
// done.BankImages. The bank is not written here: the caller has to append the images in that
// order, the first as sample number. CheckBankTakesSamples has made sure the level names nothing
// from number up, so an ascending index list stays ascending.
SoundCopied CopySoundIntoBank(const TR2_Nivel& from, TR2_Nivel& to, Game game, int16_t sound, int16_t as, bool replace,
                              const BankChain& chain, uint32_t number, const BankSampleReader& fromBank) {
  CheckBankTakesSamples(to, game, chain, number);
  const TR2_SoundDetails& source = SourceRecord(from, game, sound);
  const int count = SampleCountOf(source);
  SoundCopied done;
  done.Replaced = CheckNewDefinition(to, game, as, replace, static_cast<uint64_t>(count));
  // Each sample is converted to the one format most of this bank has, whatever the source's bank
  // uses.
  const WaveTarget target = CommonFormatOf(chain);
  for (int k = 0; k < count; ++k) {
    const uint32_t theirs = from.SampleIndices[source.Sample + static_cast<size_t>(k)];
    std::string why;
    const std::vector<uint8_t> image = fromBank(theirs, why);
    if (image.empty()) throw ESoundTable("sample " + std::to_string(theirs) + " of the source's bank: " + (why.empty() ? "none" : why));
    try {
      ConvertedWave wave = ConvertWave(image, target);
      // Only the first conversion is reported, even if later samples came in other formats.
      if (wave.From != wave.To && done.Converted.empty()) done.Converted = wave.From + " \u2192 " + wave.To;
      done.Format = wave.To;
      done.BankImages.push_back(std::move(wave.Image));
    } catch (const EWaveConvert& e) {
      throw ESoundTable("sample " + std::to_string(theirs) + " of the source's bank: " + e.what());
    }
  }
  // Nothing has changed so far; from here every step succeeds.
  DefineWithNewIndices(to, game, source, Consecutive(number, count), as, done);
  done.BankNumber = number;
  return done;
}

// Like CopySoundIntoBank, this changes the level and returns the image for the caller to append to
// the bank as sample number. Volume and ID are checked and the conversion is done before the level
// is touched.
SoundCopied ImportWavIntoBank(TR2_Nivel& level, Game game, std::span<const uint8_t> wav, const BankChain& chain, uint32_t number,
                              int16_t as, bool replace, std::optional<int> volume) {
  CheckBankTakesSamples(level, game, chain, number);
  const int loudness = volume.value_or(VolumeBounds(game).High);
  Check("volume", loudness, VolumeBounds(game));
  SoundCopied done;
  done.Replaced = CheckNewDefinition(level, game, as, replace, 1);
  ConvertedWave wave;
  try {
    wave = ConvertWave(wav, CommonFormatOf(chain));
  } catch (const EWaveConvert& e) {
    throw ESoundTable(e.what());
  }
  if (wave.From != wave.To) done.Converted = wave.From + " \u2192 " + wave.To;
  done.Format = wave.To;
  // Nothing has changed so far; from here every step succeeds.
  TR2_SoundDetails record;
  record.Volume = static_cast<int16_t>(loudness);
  record.Characteristics = 1 << 2;
  if (RulesOf(game).RangeAndPitch) {
    // TR3 keeps range and pitch in the high bytes of volume and chance.
    std::map<int, int> ranges, pitches;
    for (uint32_t i = 0; i < level.NumSoundDetails && i < level.SoundDetails.size(); ++i) {
      // Range and pitch are taken from what most of the level's records have, as a WAV file says
      // nothing about them. The bytes are counted unsigned, which does not matter because they are
      // written back as bytes.
      ++ranges[HighByte(level.SoundDetails[i].Volume)];
      ++pitches[HighByte(level.SoundDetails[i].Chance)];
    }
    auto most = [](const std::map<int, int>& counts) {
      // A level without records gives 0. On a tie the lower value wins, since the map is walked in
      // ascending order.
      int best = 0, seen = 0;
      for (const auto& [value, n] : counts)
        if (n > seen) best = value, seen = n;
      return best;
    };
    // Volume 255 with a range of 8 gives 0x08FF. The check above keeps the loudness within the
    // game's volume limit, so it does not reach into the range byte.
    record.Volume = static_cast<int16_t>(loudness | (most(ranges) << 8));
    // The low byte stays 0, which is the chance of a newly imported sound.
    record.Chance = static_cast<int16_t>(most(pitches) << 8);
  }
  done.BankImages.push_back(std::move(wave.Image));
  DefineWithNewIndices(level, game, record, {number}, as, done);
  done.BankNumber = number;
  return done;
}

// Only cues and sound sources are looked at, so a sound listed here may still be played by its ID
// from elsewhere.
std::vector<int16_t> UnusedSounds(const TR2_Nivel& level, Game game) {
  std::vector<int16_t> unused;
  const std::vector<int> sources = SoundSourceCounts(level, game);
  for (const LevelSound& s : LevelSounds(level, game))
    if (s.Cues == 0 && sources[static_cast<size_t>(s.Sound)] == 0) unused.push_back(s.Sound);
  return unused;
}

std::string DroppedText(const SoundsRemoved& d, Game game) {
  std::string text = std::to_string(d.Records) + " sound details, " + std::to_string(d.SampleIndices) + " sample ind" +
                     (d.SampleIndices == 1 ? "ex" : "ices");
  // Only TR1 levels lose image bytes; in TR2 and TR3 the bank stays as it is and the figure would
  // say nothing.
  if (RulesOf(game).SamplesInLevel) text += ", " + std::to_string(d.SampleBytes) + " bytes of samples";
  if (d.EmbeddedRecords > 0)
    text += ", " + std::to_string(d.EmbeddedRecords) + " embedded record" + (d.EmbeddedRecords == 1 ? "" : "s");
  return text;
}

SoundsRemoved RemoveSounds(TR2_Nivel& level, Game game, std::span<const int16_t> ids) {
  // Counted before anything is removed, as afterwards none of the IDs would be found.
  int defined = 0;
  for (const int16_t id : ids) defined += SoundDefined(level, game, id) ? 1 : 0;
  // The embedded records of those IDs go first, all or none.
  int embedded = 0;
  if (HasEmbeddedSounds(level)) {
    // The list of records to keep is built aside and handed over whole. If it is refused, the
    // exception comes before the classic tables are touched.
    std::vector<EmbeddedSound> kept;
    for (const EmbeddedSound& s : level.Embedded->Sounds)
      if (std::find(ids.begin(), ids.end(), s.Id) == ids.end()) kept.push_back(s);
    embedded = static_cast<int>(level.Embedded->Sounds.size() - kept.size());
    if (embedded > 0) PutEmbeddedSounds(level, game, kept);
  }
  // The map must be copied before its entries are cleared, or DropUnnamed could not tell which
  // records lost their last name.
  const std::vector<int16_t> before = MapOf(level, game);
  for (const int16_t id : ids)
    if (ClassicSoundDefined(level, game, id)) MapEntry(level, game, id) = -1;
  // A record that an ID outside the list still names is kept with its samples. Only the map
  // entries of the removed IDs are cleared then.
  SoundsRemoved done = DropUnnamed(level, game, before);
  done.EmbeddedRecords = embedded;
  // A sound with both an embedded and a classic definition counts once here, while EmbeddedRecords
  // and Records tell what went from each.
  done.Sounds = defined;
  return done;
}

}  // namespace halvesk
