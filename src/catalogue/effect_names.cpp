/*
 * Reads the effect name list into a table by game and number, and answers questions about effect
 * commands from it. Parsing is strict: the first bad line raises EEffectNames with path and line,
 * so no partial table is returned. Lookups take the number without the word's top two bits, which
 * FootOf reads separately.
 */
#include "catalogue/effect_names.h"

#include <charconv>

#include "anim/cue_list.h"
#include "catalogue/game_lists.h"
#include "level/game_rules.h"
#include "platform/files.h"

namespace halvesk {
namespace {

constexpr int kFootprintEffect = 32;  // TR3's

}  // namespace

EffectNames ParseEffectNames(const std::string& text, const std::string& path) {
  EffectNames names;
  const RefuseLine refuse = [&](int line, const std::string& why) {
    throw EEffectNames(path + ", line " + std::to_string(line) + ": " + why);
  };
  ForEachGameListLine(text, "an effect number", 2, refuse, [&](const GameListLine& l) {
    // 0x3FFF is the most an effect word's low 14 bits can hold.
    if (l.Number < 0 || l.Number > 0x3FFF) refuse(l.Line, "effect " + std::to_string(l.Number) + " lies outside 0 to 16383");
    EffectName effect{l.Fields[0], {}};
    if (l.Fields.size() > 1) {
      const std::string& list = l.Fields[1];
      // Uses <= so that an empty last piece is still read and refused: "37," fails at from = 3,
      // while "37,40" ends with from = 6.
      for (size_t from = 0; from <= list.size();) {
        const size_t comma = std::min(list.find(',', from), list.size());
        int id = -1;
        const auto [at, error] = std::from_chars(list.data() + from, list.data() + comma, id);
        // The whole piece must be digits: "37x" stops short of the comma, and " 40" fails as
        // from_chars skips no spaces.
        if (error != std::errc() || at != list.data() + comma || !SoundIdInRange(*GameOf(l.Game), id))
          refuse(l.Line, "expected the sound IDs it plays, comma-separated, within TR" + std::to_string(l.Game) + "'s sound map (0 to " +
                             std::to_string(SoundIdCount(*GameOf(l.Game)) - 1) + ")");
        effect.Sounds.push_back(static_cast<int16_t>(id));
        from = comma + 1;
      }
    }
    names.ByGame[l.Game][l.Number] = std::move(effect);
  });
  return names;
}

std::string EffectNamesPath() { return DataFolder() + "effectnames.lst"; }

EffectNames LoadEffectNames(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadFileBytes(path);
  } catch (const EInOutError&) {
    // Only a missing file means no names; one that exists but cannot be read raises the error
    // again.
    if (!FileExists(path)) return {};
    throw;
  }
  return ParseEffectNames(std::string(bytes.begin(), bytes.end()), path);
}

const EffectName* FindEffect(const EffectNames& names, Game game, int number) {
  const auto g = names.ByGame.find(VersionOf(game));
  if (g == names.ByGame.end()) return nullptr;
  const auto e = g->second.find(number);
  // Points into names, so it must not outlive that table or a change to its entry.
  return e == g->second.end() ? nullptr : &e->second;
}

std::string EffectCaption(const EffectNames& names, Game game, int number) {
  const EffectName* e = FindEffect(names, game, number);
  return e ? e->Name : "Effect " + std::to_string(number);
}

std::optional<std::string> FootOf(Game game, int16_t word) {
  if (RulesOf(game).EffectBits != GameRules::EffectTopBits::Foot || EffectNumberOf(word) != kFootprintEffect) return std::nullopt;
  // 0x4020 is the left foot; 0x0020, 0x8020 and 0xC020 are all the right.
  return (static_cast<uint16_t>(word) & 0xC000) == 0x4000 ? "left foot" : "right foot";
}

std::vector<int16_t> EffectSoundsAtFrame(const TR2_Nivel& level, Game game, int32_t animation, int frame, const EffectNames& effects) {
  std::vector<int16_t> sounds;
  for (const ReadCommand& r : WalkBlock(level, animation).Commands) {
    if (r.PastDeclared || r.Command.Kind != CommandKind::Effect || ShownFrame(level, animation, r.Command.Frame()) != frame) continue;
    // An effect listed with "37,40" adds just 37, and adds it again for each further command on
    // this frame.
    if (const EffectName* e = FindEffect(effects, game, EffectNumberOf(r.Command.Operands[1])); e && !e->Sounds.empty())
      sounds.push_back(e->Sounds.front());
  }
  return sounds;
}

}  // namespace halvesk
