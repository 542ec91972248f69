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

// A RIFF/WAVE image of 8-bit mono PCM with the given sample bytes.
std::vector<uint8_t> WaveImage(const std::vector<uint8_t>& pcm, uint32_t rate = 22050);

}  // namespace halvesk::testing
