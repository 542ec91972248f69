/*
 * Turns one anim command into a phrase for display. CommandText sets the kind's caption and frame
 * in front of what CommandValuesText makes of the operands, which looks up sounds and effects by
 * the level's game, since the same number can mean different things in each.
 */
#include "catalogue/command_text.h"

#include "anim/cue_list.h"

namespace halvesk {

std::string CommandValuesText(Game game, const AnimCommand& c, const SoundNames& sounds, const EffectNames& effects) {
  const auto n = [](int16_t v) { return std::to_string(v); };
  switch (c.Kind) {
    case CommandKind::MoveOrigin: return "x " + n(c.Operands[0]) + ", y " + n(c.Operands[1]) + ", z " + n(c.Operands[2]);
    case CommandKind::JumpVelocity: return "vertical " + n(c.Operands[0]) + ", horizontal " + n(c.Operands[1]);
    case CommandKind::PlaySound: {
      // Drops the land and water flags, which the condition in brackets tells instead: 0x4007
      // reads as sound 7.
      const int16_t id = static_cast<int16_t>(static_cast<uint16_t>(c.Operands[1]) & kSoundIdMask);
      const std::string& name = SoundName(sounds, game, id);
      return "sound " + n(id) + " (" + ConditionName(ConditionOfWord(c.Operands[1])) + ")" + (name.empty() ? "" : ": " + name);
    }
    case CommandKind::Effect: {
      const int number = EffectNumberOf(c.Operands[1]);
      std::string text = "effect " + std::to_string(number) + ": " + EffectCaption(effects, game, number);
      if (const std::optional<std::string> foot = FootOf(game, c.Operands[1])) text += " (" + *foot + ")";
      // An effect the game does not define still gets its "Effect N" caption above, but has no
      // sounds to list.
      if (const EffectName* e = FindEffect(effects, game, number); e && !e->Sounds.empty()) {
        text += e->Sounds.size() == 1 ? ", plays sound " : ", plays sounds ";
        for (size_t i = 0; i < e->Sounds.size(); ++i) text += (i ? ", " : "") + std::to_string(e->Sounds[i]);
      }
      return text;
    }
    case CommandKind::EmptyHands:
    case CommandKind::Kill: break;
  }
  // Empty for kinds without operands; CommandText then leaves out the colon too.
  return {};
}

std::string CommandText(const TR2_Nivel& level, Game game, int32_t animation, const AnimCommand& c, const SoundNames& sounds,
                        const EffectNames& effects) {
  std::string text(RuleOf(c.Kind).Caption);
  if (c.Framed()) text += " at frame " + std::to_string(ShownFrame(level, animation, c.Frame()));
  const std::string values = CommandValuesText(game, c, sounds, effects);
  return values.empty() ? text : text + ": " + values;
}

}  // namespace halvesk
