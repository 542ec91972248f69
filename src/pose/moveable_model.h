// A moveable's body as the level stores it (meshes, mesh tree, keyframes) and
// its pose at any frame of one of its animations.
//
// Everything here only reads the level record. Every offset, count and index
// is checked against what the level holds: a damaged mesh pointer or mesh
// skips that mesh, a damaged tree leaves the body unposeable, a damaged frame
// offset skips that animation; each skip is named in Problems, never read
// past the record's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "level/level.h"

namespace halvesk {

// One face of a mesh: a triangle or a rectangle of the mesh's vertices.
struct MeshFace {
  uint8_t Corners = 3;  // 3 or 4
  std::array<uint16_t, 4> Vertex{};
  bool Textured = false;
  // Textured: the object texture (and flags) as stored. Coloured: the colour
  // word (TR1: palette index; TR2/TR3: low byte 8-bit palette, high byte
  // 16-bit palette).
  uint16_t Texture = 0;
};

using Vertex16 = std::array<int16_t, 3>;

struct Mesh {
  Vertex16 Centre{};
  int32_t Radius = 0;
  std::vector<Vertex16> Vertices;
  std::vector<Vertex16> Normals;  // empty when the mesh is lit by Lights
  std::vector<int16_t> Lights;
  // In stored order: textured rectangles, textured triangles, coloured
  // rectangles, coloured triangles.
  std::vector<MeshFace> Faces;
};

// A link of the mesh tree, for each mesh after the first.
struct MeshLink {
  uint32_t Flags = 0;  // bit 0: pop the parent from the stack; bit 1: push it
  std::array<int32_t, 3> Offset{};
  bool Pop() const { return (Flags & 1) != 0; }
  bool Push() const { return (Flags & 2) != 0; }
};

struct MoveableModel {
  std::vector<std::optional<Mesh>> Meshes;  // NumMeshes of them; empty where skipped
  std::vector<MeshLink> Tree;               // NumMeshes - 1 links
  bool TreeIntact = true;                   // false: the body cannot be posed
  std::vector<std::string> Problems;
};

// Decodes the mesh that the level's mesh pointer `pointer` names; nothing, and
// the reason in problem, when the pointer or the mesh's data is damaged.
std::optional<Mesh> DecodeMesh(const TR2_Nivel& level, uint32_t pointer, std::string& problem);

// The meshes and the mesh tree of moveable m (an index into Moveables).
MoveableModel DecodeMoveableModel(const TR2_Nivel& level, size_t m);

// The body the game draws for moveable m: its own tree and meshes, except
// that TR3 draws Lara (object 0) with the meshes of "Lara Skin" (object 315),
// her own meshes there being placeholders.
MoveableModel DecodeDrawnModel(const TR2_Nivel& level, Game game, size_t m);

// One keyframe: its bounding box, the root's offset and each mesh's rotation.
struct Keyframe {
  std::array<int16_t, 6> Box{};  // min X, max X, min Y, max Y, min Z, max Z
  std::array<int16_t, 3> Offset{};
  std::vector<std::array<int, 3>> Angles;  // per mesh: X, Y, Z in 1024ths of a turn
};

struct AnimationFrames {
  int FrameStart = 0;  // the animation's first and last frame, as stored
  int FrameEnd = 0;
  int Rate = 1;        // frames per keyframe
  std::vector<Keyframe> Keys;
  std::string Problem;  // why the animation cannot be posed; Keys is then empty
  int FrameCount() const { return FrameEnd - FrameStart + 1; }
};

// The keyframes of animation a (an index into Animations) for a body of
// meshCount meshes.
AnimationFrames DecodeAnimationFrames(const TR2_Nivel& level, Game game, size_t a, size_t meshCount);

// A mesh's placement: rows of a 3×4 matrix, level units.
struct Placement {
  std::array<std::array<float, 4>, 3> M{};
  std::array<float, 3> Apply(const Vertex16& v) const {
    return {M[0][0] * v[0] + M[0][1] * v[1] + M[0][2] * v[2] + M[0][3],
            M[1][0] * v[0] + M[1][1] * v[1] + M[1][2] * v[2] + M[1][3],
            M[2][0] * v[0] + M[2][1] * v[1] + M[2][2] * v[2] + M[2][3]};
  }
};

struct Pose {
  std::vector<Placement> Meshes;  // one per mesh of the body
  std::array<int16_t, 6> Box{};   // the box of the keyframe at or before the frame
};

// The body at frame `frame` of the animation, counted from 1 within it (the
// frame FrameStart + frame - 1 of the level). Between keyframes each mesh's
// matrix is interpolated element by element, as the games draw it. Nothing
// when the tree is damaged, the animation has no keyframes or the frame lies
// outside it.
std::optional<Pose> PoseAt(const MoveableModel& model, const AnimationFrames& frames, int frame);

// The pose of one keyframe, uninterpolated.
std::optional<Pose> PoseOfKeyframe(const MoveableModel& model, const Keyframe& key);

}  // namespace halvesk
