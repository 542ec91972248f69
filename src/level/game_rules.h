// What differs between Tomb Raider I, II and III, said once per game: the
// layout of a level file, the sound table, where the samples live, and the
// names the window and the tool give the sounds' modes. The layout, the
// sound table, the views and the tool ask here instead of testing which
// game a level is.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "level/level.h"

namespace halvesk {

struct GameRules {
  Game Which;
  std::string_view Name;            // "TR1"
  std::string_view LevelExtension;  // what Save As offers: ".phd", ".tr2"

  // The sound table.
  int SoundMapSize;          // SoundIDs of the sound map: 256, 370
  bool SamplesInLevel;       // the level holds its samples' bytes (TR1); else it names samples of the game's MAIN.SFX
  bool RangeAndPitch;        // the details' volume and chance words carry a range and a pitch in their high bytes (TR3)
  int VolumeMax;             // volume and chance fields: 0 to this
  int ModeCount;             // the play modes of bits 0-1 of a sound's characteristics
  int LoopedMode;            // the mode that loops
  std::array<std::string_view, 4> ModeNames;
  std::string_view AmbientAlias;  // another name the tool takes for the looped mode, if any

  // The level file's layout.
  bool HasPalette16;          // a 16-bit palette and 16-bit textiles after the 8-bit ones
  bool SecondIntensities;     // room vertices, lights, static meshes and items carry a second light value
  bool RoomLightMode;         // rooms carry a light mode (TR2)
  bool RoomTail;              // rooms end in TR3's two-byte tail
  uint32_t RoomVertexBytes;
  uint32_t RoomLightBytes;
  uint32_t RoomStaticMeshBytes;
  uint32_t ItemBytes;
  bool ObjectTexturesAfterZones;  // TR3 keeps its object textures after the animated textures
  bool BoxesTR1;                  // boxes of 20 bytes (TR1) or 8
  uint32_t BoxBytes, ZoneBytes;
  bool PaletteAfterItems;      // TR1's one palette follows the items
  bool HasDemoLayout;          // a demo release of the game keeps one block elsewhere (TR1, TR2)
  // Keyframes carry their mesh count and two words a mesh, low word first
  // (TR1); else the animation gives their size, with one or two words a
  // mesh, high word first.
  bool KeyframesCountMeshes;
  // Lara is drawn with the meshes of the "Lara Skin" moveable on her own tree (TR3).
  bool LaraSkin;

  // The effect routines the original game's table holds (0 to EffectCount - 1),
  // and those TRX adds after them (TR1's 17 to 19).
  int EffectCount;
  int TrxEffects;
  // The game reads an effect command's top two bits: as the footprint's
  // foot (TR3); masked off and ignored (TR2); or not at all, taking the
  // whole word as the effect's number (TR1, whose engines do not mask it).
  enum class EffectTopBits { ReadWhole, Ignored, Foot };
  EffectTopBits EffectBits;

  // Samples a level must load from the bank to play (no bank needed when it holds them).
  bool NeedsBank() const { return !SamplesInLevel; }
};

const GameRules& RulesOf(Game game);

// The level's sound map, as its game has one: SoundMapSize entries.
std::span<int16_t> SoundMapOf(TR2_Nivel& level, Game game);
std::span<const int16_t> SoundMapOf(const TR2_Nivel& level, Game game);

}  // namespace halvesk
