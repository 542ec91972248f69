#include "level/game_rules.h"

namespace halvesk {
namespace {

constexpr GameRules kTR1{
    .Which = Game::TR1, .Name = "TR1", .LevelExtension = ".phd",
    // The sound table: samples in the level, three modes.
    .SoundMapSize = kSoundMapTR1Size, .SamplesInLevel = true, .RangeAndPitch = false, .VolumeMax = 32767,
    .ModeCount = 3, .LoopedMode = 2, .ModeNames = {"wait", "restart", "ambient (looped)", ""}, .AmbientAlias = "ambient",
    // The layout: 8-bit textiles only, one light value, TR1's boxes.
    .HasPalette16 = false, .SecondIntensities = false, .RoomLightMode = false, .RoomTail = false,
    .RoomVertexBytes = 8, .RoomLightBytes = 18, .RoomStaticMeshBytes = 18, .ItemBytes = 22,
    .ObjectTexturesAfterZones = false, .BoxesTR1 = true, .BoxBytes = 20, .ZoneBytes = 12,
    .PaletteAfterItems = true, .HasDemoLayout = true,
    .KeyframesCountMeshes = true, .LaraSkin = false,
    // The effects: 17 routines, and TRX's 3 more; the command's word is the number whole.
    .EffectCount = 17, .TrxEffects = 3, .EffectBits = GameRules::EffectTopBits::ReadWhole,
};

// TR2 names its samples in MAIN.SFX, gains 16-bit textures and second
// light values, and lays out its boxes and zones anew.
constexpr GameRules kTR2 = [] {
  GameRules r = kTR1;
  r.Which = Game::TR2;
  r.Name = "TR2";
  r.LevelExtension = ".tr2";
  r.SoundMapSize = kSoundMapTR2Size;
  r.SamplesInLevel = false;
  r.ModeCount = 4;
  r.LoopedMode = 3;
  r.ModeNames = {"normal", "wait", "restart", "looped"};
  r.AmbientAlias = "";
  r.HasPalette16 = true;
  r.SecondIntensities = true;
  r.RoomLightMode = true;
  r.RoomVertexBytes = 12;
  r.RoomLightBytes = 24;
  r.RoomStaticMeshBytes = 20;
  r.ItemBytes = 24;
  r.BoxesTR1 = false;
  r.BoxBytes = 8;
  r.ZoneBytes = 20;
  r.PaletteAfterItems = false;
  r.KeyframesCountMeshes = false;
  r.EffectCount = 32;
  r.TrxEffects = 0;
  r.EffectBits = GameRules::EffectTopBits::Ignored;
  return r;
}();

// TR3 packs a range and a pitch into its sound details, ends its rooms in
// a tail and moves its object textures after the zones.
constexpr GameRules kTR3 = [] {
  GameRules r = kTR2;
  r.Which = Game::TR3;
  r.Name = "TR3";
  r.RangeAndPitch = true;
  r.VolumeMax = 255;
  r.RoomLightMode = false;
  r.RoomTail = true;
  r.ObjectTexturesAfterZones = true;
  r.HasDemoLayout = false;
  r.LaraSkin = true;
  r.EffectCount = 60;
  r.EffectBits = GameRules::EffectTopBits::Foot;
  return r;
}();

}  // namespace

const GameRules& RulesOf(Game game) {
  switch (game) {
    case Game::TR1: return kTR1;
    case Game::TR2: return kTR2;
    case Game::TR3: break;
  }
  return kTR3;
}

std::span<int16_t> SoundMapOf(TR2_Nivel& level, Game game) {
  if (RulesOf(game).SoundMapSize == kSoundMapTR1Size) return level.SoundMapTR1;
  return level.SoundMapTR2;
}

std::span<const int16_t> SoundMapOf(const TR2_Nivel& level, Game game) { return SoundMapOf(const_cast<TR2_Nivel&>(level), game); }

}  // namespace halvesk
