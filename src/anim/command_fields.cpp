/*
 * Translates a command between its stored words and the values a person edits. FieldsOf and
 * CommandOf switch on the same kinds and place each value in the same operand, so a change to one
 * needs its match in the other. Neither checks a range; CommandOf relies on its caller for that.
 */
#include "anim/command_fields.h"

#include "anim/cue_edit.h"
#include "anim/sound_commands.h"
#include "catalogue/effect_names.h"

namespace halvesk {

std::array<const char*, 3> ValueCaptions(CommandKind kind) {
  switch (kind) {
    case CommandKind::MoveOrigin: return {"X:", "Y:", "Z:"};
    case CommandKind::JumpVelocity: return {"Vertical:", "Horizontal:", ""};
    case CommandKind::PlaySound: return {"Sound ID:", "", ""};
    case CommandKind::Effect: return {"Effect:", "", ""};
    default: return {"", "", ""};
  }
}

CommandFields FieldsOf(const TR2_Nivel& level, int32_t animation, const AnimCommand& c) {
  CommandFields f;
  f.Kind = c.Kind;
  switch (c.Kind) {
    case CommandKind::MoveOrigin: f.Values = {c.Operands[0], c.Operands[1], c.Operands[2]}; break;
    case CommandKind::JumpVelocity: f.Values = {c.Operands[0], c.Operands[1], 0}; break;
    // The second word carries the sound ID and the condition together; the mask keeps the ID, and
    // ConditionOfWord reads the condition below.
    case CommandKind::PlaySound: f.Values = {static_cast<uint16_t>(c.Operands[1]) & kSoundIdMask, 0, 0}; break;
    case CommandKind::Effect: f.Values = {EffectNumberOf(c.Operands[1]), 0, 0}; break;
    default: break;
  }
  // Kinds without a frame keep the defaults, frame 1 and Both.
  if (c.Framed()) {
    f.Frame = ShownFrame(level, animation, c.Frame());
    f.Where = ConditionOfWord(c.Operands[1]);
  }
  return f;
}

AnimCommand CommandOf(const TR2_Nivel& level, int32_t animation, const CommandFields& f) {
  AnimCommand c;
  c.Kind = f.Kind;
  // Keeps the low 16 bits only: 40000 would be stored as -25536.
  const auto word = [](int64_t v) { return static_cast<int16_t>(v); };
  switch (f.Kind) {
    case CommandKind::MoveOrigin: c.Operands = {word(f.Values[0]), word(f.Values[1]), word(f.Values[2])}; break;
    case CommandKind::JumpVelocity: c.Operands = {word(f.Values[0]), word(f.Values[1]), 0}; break;
    case CommandKind::PlaySound:
    case CommandKind::Effect:
      c.Operands = {StoredFrame(level, animation, static_cast<int>(f.Frame)),
                    static_cast<int16_t>(static_cast<uint16_t>(f.Values[0]) | FlagOf(f.Where)), 0};
      break;
    default: break;
  }
  return c;
}

}  // namespace halvesk
