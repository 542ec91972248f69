// The level's sound table, seen and changed: what each sound the level
// defines holds as its game reads it, a sound's settings edited, a sound
// defined in one level brought into another level of the same game, a WAV
// file defined as a TR1 sound, and the sounds nothing plays removed.
//
// A sound is a sound map entry (the sound's ID) naming a sound details
// record, which names a run of sample indices: for TR1, byte offsets of WAV
// images in the level's own samples; for TR2 and TR3, sample numbers in the
// game's MAIN.SFX, the same bank for every level of the game.
//
// The details record is 8 bytes in every game: the first sample index, then
// two words, then the characteristics. TR1 and TR2 read the words as the
// volume and the chance (0 to 32767 each; a chance of 0 plays every time,
// N plays it when a random draw of 0 to 32767 is at most N). TR3 reads
// them as four bytes: volume, range (in 1024-unit sectors), chance (0 to
// 255, read the same way) and pitch (a signed byte). In every game
// the characteristics hold the play mode in bits 0-1, the sample count in
// bits 2-7, and three flags: no panning (bit 12), a random pitch (bit 13)
// and a random volume (bit 14). TR1's modes are wait, restart and ambient
// (looped); TR2's and TR3's are normal, wait, restart and looped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "level/embedded_data.h"
#include "level/level.h"
#include "platform/errors.h"
#include "sound/wave_chunks.h"

namespace halvesk {

// A change the sound table cannot take; the level is then as it was.
class ESoundTable : public Exception {
public:
  using Exception::Exception;
};

struct SoundsRemoved {
  int Sounds = 0, Records = 0, SampleIndices = 0;
  int EmbeddedRecords = 0;  // records of the sounds embedded for TRX
  size_t SampleBytes = 0;  // TR1
  bool DroppedAny() const { return Records > 0 || SampleIndices > 0 || SampleBytes > 0 || EmbeddedRecords > 0; }
};

struct SoundCopied {
  int Samples = 0;           // the sound's samples
  int IndicesAdded = 0;      // sample indices added (TR2, TR3: the numbers the level did not list already)
  size_t BytesAppended = 0;  // TR1: the WAV images appended to the level's samples
  bool Replaced = false;     // `as` was defined before and now names the copy
  SoundsRemoved Dropped;     // what only the replaced definition used, now gone
  bool Unchanged = false;    // `as` was defined so already: nothing changed
  // What an imported WAV was brought to, when it was not one the game
  // plays as it is: "stereo 48000 Hz 24-bit PCM → mono 22050 Hz 8-bit PCM".
  std::string Converted;
  // Samples put into the game's bank: the first one's number there, their
  // images (what is to be appended to the bank, in order) and format.
  uint32_t BankNumber = 0;
  std::vector<std::vector<uint8_t>> BankImages;
  std::string Format;
};

// Defines sound `as` of `to` as sound `sound` of `from`, both levels of
// game: a new sound details record with the same volume, chance and
// characteristics, and new sample indices after the level's own. TR1's
// sample bytes are appended to the level's samples and the new indices
// point at them there. TR2's and TR3's bank sample numbers are taken as
// they are and placed in order among the level's indices (each listed
// once, ascending, the sound's consecutive, as the game loads them), the
// records after them following; what cannot be placed so is refused. `as`
// defined exactly so already is left as it is (Unchanged). A
// sound `to` defines already is refused unless replace. Replacing drops
// the old record, its sample indices and (TR1) its sample bytes where no
// other sound uses them; whatever another sound shares stays. Refused
// too: a sound `from` does not define, an ID outside the game's sound map,
// and counts their fields cannot hold.
//
// A sound the source embeds for TRX goes, WAV images and all, into the
// target's embedded data; so does a classic sound when the target has
// embedded data (a TR1 one only where current TRX builds play that data),
// since the engine plays that. embed makes new embedded data ('TRXJ'
// version 6) for a target that has none.
//
// A TR2 or TR3 classic sound going into embedded data takes its WAV images
// from the game's MAIN.SFX through bank (the sample's number in, its image
// out, empty with why when it cannot be read); data that names samples of
// MAIN.SFX ('TRXI', 'TRXJ' before version 4) takes their numbers instead.
// Its settings are carried as the engine reads them: TR3's volume byte times
// 128 and range byte times 1024, its chance and pitch as stored.
using BankSampleReader = std::function<std::vector<uint8_t>(uint32_t number, std::string& why)>;
SoundCopied CopySound(const TR2_Nivel& from, TR2_Nivel& to, Game game, int16_t sound, int16_t as, bool replace, bool embed = false,
                      const BankSampleReader& bank = {});

// Puts the level's sample indices (see SampleOrderProblem) in ascending order, each number once, and
// points each sound details record at its samples' new places. Refused
// (ESoundTable, the level as it was) when a record's samples would not
// stay consecutive, as the game reads a sound's samples. False when they
// ascend already.
bool SortSampleIndices(TR2_Nivel& level, Game game);

// A sound's settings as its game reads them (see the top of this file).
struct SoundSettings {
  int Volume = 0;
  int Chance = 0;
  int Range = 0;  // TR3 only
  int Pitch = 0;  // TR3 only
  int Mode = 0;   // bits 0-1 of the characteristics
  bool NoPan = false, RandomPitch = false, RandomVolume = false;
  friend bool operator==(const SoundSettings&, const SoundSettings&) = default;
};
SoundSettings SettingsOf(const TR2_SoundDetails& details, Game game);
// The settings of the sound the level plays for id (embedded or classic),
// or nothing when it defines none.
std::optional<SoundSettings> SettingsOfSound(const TR2_Nivel& level, Game game, int16_t id);

// What a field of game's sound details can hold.
struct FieldBounds {
  int Low = 0, High = 0;
};
FieldBounds VolumeBounds(Game game);
FieldBounds ChanceBounds(Game game);
FieldBounds RangeBounds();  // TR3
FieldBounds PitchBounds();  // TR3
// The play mode's name in game: "wait", "restart", "ambient (looped)" for
// TR1's 0 to 2, "normal", "wait", "restart", "looped" for TR2's and TR3's;
// a mode the game does not name is told as "mode 3".
std::string ModeName(Game game, int mode);
int ModeCount(Game game);  // the modes the game names
// The mode that loops the sound: TR1's ambient (2), TR2's and TR3's looped (3).
int LoopedMode(Game game);

// A change of some settings of a sound; the fields left empty stay.
struct SoundEdit {
  std::optional<int> Volume, Chance, Range, Pitch, Mode;
  std::optional<bool> NoPan, RandomPitch, RandomVolume;
};
// Changes sound id's details record as asked; true when anything changed.
// A value its field cannot hold, a field the game does not have (range and
// pitch outside TR3) and a sound the level does not define are refused,
// changing nothing. Sounds sharing the record change with it.
bool SetSound(TR2_Nivel& level, Game game, int16_t id, const SoundEdit& edit);
// The other sound IDs that name the same details record as id.
std::vector<int16_t> SoundsSharingRecord(const TR2_Nivel& level, Game game, int16_t id);

// Where a sound the level defines comes from: the classic tables, or the
// data embedded for TRX (which the engine applies last, so that it wins).
enum class SoundSource { Level, Embedded };
const char* SoundSourceName(SoundSource source);  // "level", "embedded"

// The settings of an embedded record, as SettingsOf tells a classic one's:
// volume and chance 0 to 32767 in every game, range in whole sectors.
SoundSettings SettingsOf(const EmbeddedSound& sound, Game game);

// A sound the level defines, as the Sounds tab and `sounds --json` tell it.
struct SoundFacts {
  int16_t Sound = 0;
  SoundSource Source = SoundSource::Level;
  bool OverridesLevel = false;  // embedded, and the classic tables define it too
  bool HasRangeAndPitch = false;  // TR3's records, and embedded ones that carry them
  int32_t Record = -1;  // its sound details record (-1 for an embedded sound)
  int Samples = 0;
  int Cues = 0;          // cues that play it
  int Sources = 0;       // the rooms' sound sources that play it
  uint16_t Characteristics = 0;
  SoundSettings Settings;
  std::vector<uint32_t> SampleIndices;  // TR1: offsets in the samples; TR2, TR3: sample numbers in MAIN.SFX (embedded: those it names)
  std::vector<size_t> SampleBytes;      // TR1, and embedded WAV images: each sample's image length; empty for TR2 and TR3
  std::vector<double> SampleSeconds;    // TR1: how long each sample plays; empty for TR2 and TR3
};
std::vector<SoundFacts> DescribeSounds(const TR2_Nivel& level, Game game);

// How many of the rooms' sound sources play each sound ID (ambient sounds
// the game plays at a place, with no cue).
std::vector<int> SoundSourceCounts(const TR2_Nivel& level, Game game);

// A WAV file made a TR1 sample: the formats TR1 plays are PCM, one channel,
// 8 or 16 bits, 8000 to 44100 frames a second. Returns the image as the
// level stores its samples (the RIFF header, the format and the sound data,
// any other chunk left out); refuses any other file, naming what it found.
std::vector<uint8_t> Tr1SampleImage(std::span<const uint8_t> wav);
// The same rules for another player of the samples (TRX), named in the refusal.
std::vector<uint8_t> SampleImageFor(std::span<const uint8_t> wav, const std::string& player);
// A WAV made a sample of level: one the game plays as it is (as above) is
// kept so; any other that can be decoded (more channels, 24 or 32 bits,
// float, another rate) is brought to one channel of PCM at the rate and
// bits the level's other samples use most (16 bits at 22050 Hz when it has
// none), and `converted` says from what to what. What cannot be decoded is
// refused, naming what was found.
std::vector<uint8_t> SampleImageForLevel(std::span<const uint8_t> wav, const TR2_Nivel& level, Game game, bool embedded,
                                         std::string& converted);
// Whether ImportWav puts the WAV into the level's embedded data: embed asks
// for it, or the level has some that takes it (a TR1 level keeps its own
// samples where its embedded data is of a version current TRX builds ignore,
// so that the sound still plays somewhere).
bool ImportsIntoEmbedded(const TR2_Nivel& level, Game game, bool embed);
// Defines sound `as` of a TR1 level as the WAV file's sound: its image
// appended to the samples, one sample index, and a details record with
// volume (the loudest when not given), chance 0 and mode 0. A defined
// ID is refused unless replace, and replaced as CopySound replaces it.
//
// A level with sounds embedded for TRX, or any level with embed (which then
// gets new 'TRXJ' data, version 6, that only TRX reads), takes the WAV into
// its embedded data instead, in every game: a record of its own, the ID any
// a cue can name.
SoundCopied ImportWav(TR2_Nivel& level, Game game, std::span<const uint8_t> wav, int16_t as, bool replace,
                      std::optional<int> volume = {}, bool embed = false);

// Defines sound `as` of a TR2 or TR3 level as the WAV file's sound, a new
// sample of the game's bank (chain): the WAV brought to the format most of
// the bank's samples have, numbered `number` (the bank's count, or past the
// samples already waiting to be appended) so that every number the game's
// levels name stays. Its index follows the level's, which name only lower
// numbers, so they stay ascending; its details record has the volume given
// (the loudest when not), chance 0, mode 0 and, in TR3, the range and pitch
// most of the level's sounds have. The image to append is handed back in
// BankImages. A defined ID is refused unless replace, and replaced as
// CopySound replaces it. Refused too: a bank damaged before its end, and
// one the level's indices name samples past (another game's bank).
SoundCopied ImportWavIntoBank(TR2_Nivel& level, Game game, std::span<const uint8_t> wav, const struct BankChain& chain, uint32_t number,
                              int16_t as, bool replace, std::optional<int> volume = {});

// Defines sound `as` of TR2 or TR3 level `to` as sound `sound` of `from`,
// a level of the same game whose samples are those of another bank
// (fromBank reads them): each sample is brought to the format most of the
// target's bank (chain) has and becomes a new sample of it, numbered from
// `number` as ImportWavIntoBank numbers one, with new consecutive indices
// after the level's; the record keeps the source's settings. Refused as
// ImportWavIntoBank refuses, and for a sample the source's bank cannot give.
SoundCopied CopySoundIntoBank(const TR2_Nivel& from, TR2_Nivel& to, Game game, int16_t sound, int16_t as, bool replace,
                              const struct BankChain& chain, uint32_t number, const BankSampleReader& fromBank);

// The sounds the level defines that no cue and no sound source plays:
// what Remove Unused Sounds offers (the game's own code may still play
// some of them: footsteps, engines, pickups).
std::vector<int16_t> UnusedSounds(const TR2_Nivel& level, Game game);
// What was dropped, as the window and the tool tell it: "2 sound details,
// 3 sample indices" and, for TR1, ", 9896 bytes of samples".
std::string DroppedText(const SoundsRemoved& dropped, Game game);
// Undefines the sounds `ids` and drops what only they used: details records
// no other ID names, sample indices no record left names, and (TR1) sample
// images no index left names; what follows moves down and every reference
// to it follows. A sample shared with a sound that stays is kept.
SoundsRemoved RemoveSounds(TR2_Nivel& level, Game game, std::span<const int16_t> ids);

}  // namespace halvesk
