#include "level/game_rules.h"

namespace halvesk {
namespace {

constexpr GameRules kTR1{
    .Which = Game::TR1,
    .Name = "TR1",
    .LevelExtension = ".phd",
    .SoundMapSize = kSoundMapTR1Size,
    .SamplesInLevel = true,
    .RangeAndPitch = false,
    .VolumeMax = 32767,
    .ModeCount = 3,
    .LoopedMode = 2,
    .ModeNames = {"wait", "restart", "ambient (looped)", ""},
    .AmbientAlias = "ambient",
    .HasPalette16 = false,
    .SecondIntensities = false,
    .RoomLightMode = false,
    .RoomTail = false,
    .RoomVertexBytes = 8,
    .RoomLightBytes = 18,
    .RoomStaticMeshBytes = 18,
    .ItemBytes = 22,
    .ObjectTexturesAfterZones = false,
    .BoxesTR1 = true,
    .BoxBytes = 20,
    .ZoneBytes = 12,
    .PaletteAfterItems = true,
    .HasDemoLayout = true,
    .KeyframesCountMeshes = true,
    .LaraSkin = false,
};

constexpr GameRules kTR2{
    .Which = Game::TR2,
    .Name = "TR2",
    .LevelExtension = ".tr2",
    .SoundMapSize = kSoundMapTR2Size,
    .SamplesInLevel = false,
    .RangeAndPitch = false,
    .VolumeMax = 32767,
    .ModeCount = 4,
    .LoopedMode = 3,
    .ModeNames = {"normal", "wait", "restart", "looped"},
    .AmbientAlias = "",
    .HasPalette16 = true,
    .SecondIntensities = true,
    .RoomLightMode = true,
    .RoomTail = false,
    .RoomVertexBytes = 12,
    .RoomLightBytes = 24,
    .RoomStaticMeshBytes = 20,
    .ItemBytes = 24,
    .ObjectTexturesAfterZones = false,
    .BoxesTR1 = false,
    .BoxBytes = 8,
    .ZoneBytes = 20,
    .PaletteAfterItems = false,
    .HasDemoLayout = true,
    .KeyframesCountMeshes = false,
    .LaraSkin = false,
};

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
