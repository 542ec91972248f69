// Draws a posed moveable into a plain pixel buffer: textured as in the game
// (object textures on the level's texture pages, coloured faces from its
// palettes), depth-correct, lit by one light from the viewer's side. A
// renderer of our own, so the window draws the same headless, under Xvfb
// and on Windows, and tests and benchmarks need no display.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "level/level.h"
#include "pose/moveable_model.h"

namespace halvesk {

// An object texture: its page and its corners in pixels of that page.
struct ObjectTexture {
  uint16_t Attribute = 0;  // 0 opaque, 1 see-through where the page is, 2 additive
  uint16_t Tile = 0;
  std::array<std::array<float, 2>, 4> Corners{};
};

// The level's object textures, in order (20 bytes each on disk).
std::vector<ObjectTexture> DecodeObjectTextures(const TR2_Nivel& level);

// Texture page `tile` as 256 × 256 pixels 0xAARRGGBB; alpha 0 where the game
// draws nothing (TR1: palette index 0; TR2/TR3: the alpha bit clear). An empty
// vector when the level holds no such page.
std::vector<uint32_t> TexturePage(const TR2_Nivel& level, Game game, size_t tile);

// The colour of a coloured face: TR1 through the 8-bit palette, TR2/TR3
// through the 16-bit palette (the word's high byte).
uint32_t FaceColour(const TR2_Nivel& level, Game game, uint16_t texture);

// Where the viewer stands: turned about the target, and how far.
struct PoseView {
  float Yaw = 3.7f;     // radians about the vertical axis; 3.7 sees the front at three quarters
  float Pitch = 0.25f;  // radians above the horizon
  float Zoom = 1.0f;    // 1: the framing box just fits; larger is nearer
};

struct RenderTarget {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;  // 0xAARRGGBB, rows top to bottom
  std::vector<float> Depth;
  // The rectangle the last drawing touched (inclusive; empty when Right <
  // Left): only it needs clearing before the next.
  int DirtyLeft = 0, DirtyTop = 0, DirtyRight = -1, DirtyBottom = -1;
  void Resize(int width, int height);
};

// Holds a level's texture pages, converted on first use, and draws its
// moveables. The level must outlive the scene.
class PoseScene {
public:
  PoseScene(const TR2_Nivel& level, Game game);

  // Draws the posed body into target (cleared first), framed so that `frame`
  // (a box as keyframes store it: min X, max X, min Y, max Y, min Z, max Z)
  // fills the view at zoom 1. Skipped meshes are left out.
  void Draw(const MoveableModel& model, const Pose& pose, const std::array<int16_t, 6>& frame, const PoseView& view,
            RenderTarget& target);

private:
  const std::vector<uint32_t>& Page(size_t tile);

  const TR2_Nivel& level_;
  Game game_;
  std::vector<ObjectTexture> textures_;
  std::vector<std::vector<uint32_t>> pages_;
  std::vector<bool> converted_;
};

// The box that holds every keyframe box of an animation: a steady framing
// while it plays.
std::array<int16_t, 6> FramingBox(const AnimationFrames& frames);

}  // namespace halvesk
