// Lays out TR1, TR2 and TR3 level files from parts, as raw little-endian
// bytes. It shares no code with the editor's layout, so a fault there shows up
// as a difference here.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace halvesk::testing {

struct FixtureRoom {
  uint16_t Vertices = 2, Rectangles = 1, Triangles = 1, Sprites = 1, Portals = 1;
  uint16_t ZSectors = 2, XSectors = 3;
  uint16_t Lights = 2, StaticMeshes = 1;
};

struct LevelParts {
  uint32_t Version = 0;
  uint32_t Textiles = 1;
  std::vector<FixtureRoom> Rooms = {FixtureRoom{}, FixtureRoom{.ZSectors = 0}, FixtureRoom{.XSectors = 0, .Lights = 0}};
  uint32_t FloorData = 4, MeshData = 6, MeshPointers = 2, Animations = 3, StateChanges = 2, AnimDispatches = 2;
  std::vector<int16_t> AnimCommands = {5, 10, 0x4005, 3, 5, 11, 0x0002};
  uint32_t MeshTrees = 4, Frames = 8, Moveables = 2, StaticMeshes = 1, ObjectTextures = 2, SpriteTextures = 1;
  uint32_t SpriteSequences = 1, Cameras = 1, SoundSources = 1, Boxes = 3, Overlaps = 4, AnimatedTextures = 3;
  uint32_t Items = 2;
  uint16_t CinematicFrames = 1, DemoData = 5;
  uint32_t SoundDetails = 2, SampleIndices = 3;
  std::vector<uint8_t> Samples;   // TR1 only
  std::vector<uint8_t> Trailing;  // after the sample indices
  // The demo releases' layout: TR1's palette, TR2's light map, right after
  // the sprite sequences instead of after the items.
  bool Demo = false;
};

struct LaidOutLevel {
  std::vector<uint8_t> Bytes;
  // Offsets of rows and first elements, by name ("Palette", "Sector0", ...).
  std::map<std::string, size_t> At;
};

// game is 1, 2 or 3; parts.Version of 0 takes the game's usual word.
LaidOutLevel LayOutLevel(int game, LevelParts parts = {});

// Sound data embedded for TRX after a level's sample indices (the level's
// trailing bytes), laid out from parts as the engine reads it.
struct TrailerSound {
  int16_t Id = 0;
  uint16_t Volume = 0x7FFF, Chance = 0, Flags = 0;  // Flags' sample count is set from Waves
  int32_t Range = 10240;                            // 'TRXJ' 6 and later; 'TRXI' stores it in sectors
  int Pitch = 0;
  std::vector<std::vector<uint8_t>> Waves;          // WAV images
  std::vector<uint32_t> BankSamples;                // numbers of MAIN.SFX ('TRXJ' before 4 outside TR1: one; 'TRXI': after the waves)
};
struct TrailerParts {
  std::string Magic = "TRXJ";
  uint32_t Version = 6;  // 'TRXI': the format
  int32_t Type = 0;
  std::vector<TrailerSound> Sounds;
  // A floor-data edits chunk (6, block 17) before the sounds, of these bytes.
  std::vector<uint8_t> Edits;
  bool NoSoundChunk = false;
  std::vector<uint8_t> Tests;     // 'TRXJ': the tests' bytes (count 0)
  std::vector<uint8_t> After;     // bytes after the stream
};
std::vector<uint8_t> TrailerBytes(int game, const TrailerParts& parts);
// The trailer's payload, uncompressed, as TrailerBytes compresses it.
std::vector<uint8_t> TrailerPayload(int game, const TrailerParts& parts);

// A RIFF/WAVE image of 8-bit mono PCM with the given sample bytes.
std::vector<uint8_t> WaveImage(const std::vector<uint8_t>& pcm, uint32_t rate = 22050);

// A sound bank of `count` such images back to back, as the games read
// them: image k holds 100 + 2k bytes of the value k, at 22050 Hz but image
// 3 at 11025 Hz.
struct TestBank {
  std::vector<std::vector<uint8_t>> Images;
  std::vector<uint8_t> Bytes;
};
TestBank MakeTestBank(int count);

}  // namespace halvesk::testing
