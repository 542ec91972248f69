#include "support/pose_level.h"

namespace halvesk::testing {
namespace {

// A mesh of one vertex at v and one coloured triangle on it.
Words OneVertexMesh(int x, int y, int z) {
  Words w;
  w.W(0).W(0).W(0).D(50);  // centre, radius
  w.W(1).W(x).W(y).W(z);   // vertices
  w.W(-1).W(0x1F00);       // no normals: one light
  w.W(0).W(0).W(0);        // textured rectangles, textured triangles, coloured rectangles
  w.W(1).W(0).W(0).W(0).W(7);
  return w;
}

// Packs rotations as three-axis words: TR2/TR3 put the high word first, TR1
// the low word.
void ThreeAxis(Words& w, Game game, int x, int y, int z) {
  const uint32_t packed = (static_cast<uint32_t>(x) << 20) | (static_cast<uint32_t>(y) << 10) | static_cast<uint32_t>(z);
  if (game == Game::TR1)
    w.W(packed & 0xFFFF).W(packed >> 16);
  else
    w.W(packed >> 16).W(packed & 0xFFFF);
}

}  // namespace

TR2_Nivel TwoMeshLevel(Game game, int keys, int rate) {
  TR2_Nivel level;
  Words mesh = OneVertexMesh(100, 0, 0);
  const uint32_t second = static_cast<uint32_t>(mesh.Bytes.size());
  const Words b = OneVertexMesh(0, 0, 100);
  mesh.Bytes.insert(mesh.Bytes.end(), b.Bytes.begin(), b.Bytes.end());
  level.MeshData = Block(mesh.Bytes);
  level.NumMeshData = static_cast<uint32_t>(mesh.Bytes.size() / 2);
  level.MeshPointers = Block(Words().D(0).D(static_cast<int32_t>(second)).Bytes);
  level.NumMeshPointers = 2;
  level.MeshTrees = Block(Words().D(2).D(0).D(-200).D(0).Bytes);
  level.NumMeshTrees = 4;

  Words frames;
  for (int k = 0; k < keys; ++k) {
    frames.W(-300).W(300).W(-300).W(300).W(-300).W(300);  // box
    frames.W(10).W(20).W(30);                              // offset
    if (game == Game::TR1) frames.W(2);
    ThreeAxis(frames, game, 0, k == 0 ? 256 : 0, 0);
    if (game == Game::TR1)
      ThreeAxis(frames, game, 256, 0, 0);
    else
      frames.W(0x4000 | 256);  // X only
  }
  level.Frames = Block(frames.Bytes);
  level.NumFrames = static_cast<uint32_t>(frames.Bytes.size() / 2);
  TR2_Animation anim;
  anim.FrameOffset = 0;
  anim.FrameRate = static_cast<uint8_t>(rate);
  anim.FrameSize = game == Game::TR1 ? 0 : 12;
  anim.FrameStart = 0;
  anim.FrameEnd = static_cast<uint16_t>((keys - 1) * rate);
  level.Animations = {anim};
  level.NumAnimations = 1;
  TR2_Moveable mov;
  mov.NumMeshes = 2;
  level.Moveables = {mov};
  level.NumMoveables = 1;
  return level;
}

}  // namespace halvesk::testing
