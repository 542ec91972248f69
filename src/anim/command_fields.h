// Commands as a person types them: the kind, the frame as shown (from 1),
// the kind's values and the condition, made into the stored words and read
// back from them. The window's Commands tab, the command listings and the
// recipes all build their commands so.
#pragma once

#include <array>
#include <cstdint>

#include "anim/anim_commands.h"
#include "anim/cue_list.h"

namespace halvesk {

// A command as typed. Values by kind: move origin x, y, z; jump velocity
// vertical, horizontal; play sound the sound ID; effect its number. Frame
// (from 1) and Where belong to the framed kinds, sound and effect.
struct CommandFields {
  CommandKind Kind = CommandKind::Effect;
  int64_t Frame = 1;
  std::array<int64_t, 3> Values{};
  Condition Where = Condition::Both;
};

// The captions of a kind's values, as the view labels its fields ("X:",
// "Sound ID:", …); an empty caption for a value the kind does not have.
std::array<const char*, 3> ValueCaptions(CommandKind kind);

// The fields a stored command shows in animation's block.
CommandFields FieldsOf(const TR2_Nivel& level, int32_t animation, const AnimCommand& command);

// The stored command the fields make in animation (its values checked first:
// they are cut to their words).
AnimCommand CommandOf(const TR2_Nivel& level, int32_t animation, const CommandFields& fields);

}  // namespace halvesk
