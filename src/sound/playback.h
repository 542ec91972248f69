// Playing the sounds of a level. A SoundID resolves through the level's sound
// map and sound details to one or more samples, each a complete RIFF/WAVE
// image: TR1 samples lie in the level file at SamplesBase + their sample
// index, TR2 and TR3 samples in the sound bank at the slot of their number.
// Every sample is read afresh from its file and played to its end before the
// next; a level or bank in a ZLIB container is read from its inflated image.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/level.h"
#include "sound/sfx_index.h"

namespace halvesk {

// What playback needs to know of the editor's state.
// The WAV image of sample `number` of the bank at sfxPath, as index lists
// it; empty, with why, when it cannot be read.
std::vector<uint8_t> ReadBankSample(const std::string& sfxPath, const SfxIndex& index, uint32_t number, std::string& why);

// Whether sound id of a level of game plays from the game's MAIN.SFX: every
// TR2 and TR3 sound but one embedded for TRX with WAV images of its own.
bool PlaysFromBank(const TR2_Nivel& level, Game game, int16_t id);

struct PlaybackSources {
  const TR2_Nivel& Level;
  int GameVersion;            // 1, 2 or 3; anything else: no level
  std::string LevelPath;      // TR1 samples are read from here
  std::string SfxPath;        // TR2/TR3 samples; empty until a bank is opened
  const SfxIndex& Index;
};

// Plays every sample of soundId. Shows "SoundID is not a valid Wav" (caption
// "Ooops¡") and returns false when the level has no such sound; returns true
// otherwise, also when samples were skipped or there were none. Samples that
// could not be played are skipped and listed, with why, in one warning once
// the others have played.
//
// With PlayMode::Start the samples are queued one after another and the call
// returns at once: whatever was still playing stops first (a second Play
// stops the first), and the window goes on while the sound plays.
//
// With PlayMode::Mix the first sample that can be played starts at once over
// whatever plays (see MixWaveImage), as the game plays one sample of a sound:
// the cues of an animation played in time. It shows no message: a cue that
// cannot be heard stays silent, as in the game.
enum class PlayMode { Wait, Start, Mix };
bool PlaySoundId(const PlaybackSources& sources, int16_t soundId, PlayMode mode = PlayMode::Wait);

// A sample of a sound: its image as read, or why it could not be read.
struct SampleRead {
  std::vector<uint8_t> Image;
  std::string Why;
};

// Reads the samples of soundId in play order, without playing them;
// nothing when the level has no such sound.
std::optional<std::vector<SampleRead>> ReadSoundSamples(const PlaybackSources& sources, int16_t soundId);

}  // namespace halvesk
