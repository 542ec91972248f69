// An anim command in words, as the Timeline's tooltips and the tool's
// `commands` listing say it: its kind, its frame where it has one, and what
// its operands mean in the level's game, sounds and effects by name.
#pragma once

#include <cstdint>
#include <string>

#include "anim/anim_commands.h"
#include "catalogue/effect_names.h"
#include "catalogue/sound_names.h"

namespace halvesk {

// What the command does, without its frame: "x 0, y 0, z -256",
// "vertical -15, horizontal 20", "sound 7 (land): Lara: holstering guns",
// "effect 3: Lara: bubbles, plays sound 37", "effect 32: Lara: footprint
// and footstep (left foot)"; "" for empty hands and kill.
std::string CommandValuesText(Game game, const AnimCommand& command, const SoundNames& sounds, const EffectNames& effects);
// The whole line: "Effect at frame 5: effect 3: Lara: bubbles, plays sound
// 37", "Move origin: x 0, y 0, z -256", "Kill".
std::string CommandText(const TR2_Nivel& level, Game game, int32_t animation, const AnimCommand& command, const SoundNames& sounds,
                        const EffectNames& effects);

}  // namespace halvesk
