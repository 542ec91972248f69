// The level's sound table changed: a sound defined in one level brought
// into another level of the same game. A sound is a sound map entry (the
// sound's ID) naming a sound details record, which names a run of sample
// indices: for TR1, byte offsets of WAV images in the level's own samples;
// for TR2 and TR3, sample numbers in the game's MAIN.SFX, the same bank for
// every level of the game.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/level.h"
#include "platform/errors.h"

namespace halvesk {

// A change the sound table cannot take; the level is then as it was.
class ESoundTable : public Exception {
public:
  using Exception::Exception;
};

struct SoundCopied {
  int Samples = 0;           // sample indices added
  size_t BytesAppended = 0;  // TR1: the WAV images appended to the level's samples
  bool Replaced = false;     // `as` was defined before and now names the copy
};

// Defines sound `as` of `to` as sound `sound` of `from`, both levels of
// game: a new sound details record with the same volume, chance and
// characteristics, and new sample indices after the level's own. TR1's
// sample bytes are appended to the level's samples and the new indices
// point at them there; TR2's and TR3's indices are taken as they are. A
// sound `to` defines already is refused unless replace, and replacing
// leaves the old record and its samples in place (other sounds may share
// them). Refused too: a sound `from` does not define, an ID outside the
// game's sound map, and counts their fields cannot hold.
SoundCopied CopySound(const TR2_Nivel& from, TR2_Nivel& to, Game game, int16_t sound, int16_t as, bool replace);

}  // namespace halvesk
