/*
 * Decodes meshes, mesh trees and keyframes from the level's raw byte blocks and turns a keyframe
 * into one matrix per mesh. DecodeMoveableModel follows each mesh pointer into DecodeMesh and then
 * reads the tree; DecodeAnimationFrames needs the mesh count of that same body, because the number
 * of rotations, and in TR1 the keyframe size, depend on it. PoseAt joins the two results,
 * interpolating between neighbouring keyframes. Mesh i, tree link i - 1 and angle i belong
 * together throughout, so a mesh that fails to decode leaves an empty slot instead of moving the
 * others up.
 */
#include "pose/moveable_model.h"
#include "level/game_rules.h"

#include <cmath>
#include <numbers>

namespace halvesk {

namespace {

// Little-endian reads inside one block, by byte offset; every read is checked
// against the block's end first.
class BlockReader {
public:
  BlockReader(const Block& block, size_t at) : block_(block), at_(at) {}
  // The first test keeps the unsigned subtraction from wrapping: at 12 in a 10-byte block would
  // otherwise seem to leave an enormous remainder.
  bool Has(size_t bytes) const { return at_ <= block_.size() && block_.size() - at_ >= bytes; }
  // Reads unchecked and moves on two bytes; the caller must have asked Has, or compared At with
  // its own end, beforehand.
  uint16_t U16() {
    const uint16_t v = static_cast<uint16_t>(block_[at_] | (block_[at_ + 1] << 8));
    at_ += 2;
    return v;
  }
  int16_t I16() { return static_cast<int16_t>(U16()); }
  uint32_t U32() {
    // The low word gets its own statement because C++ does not fix the order in which the operands
    // of | are evaluated.
    const uint32_t lo = U16();
    return lo | (static_cast<uint32_t>(U16()) << 16);
  }
  size_t At() const { return at_; }

private:
  const Block& block_;
  size_t at_;
};

std::string Str(size_t n) { return std::to_string(n); }

// Reads `count` faces of `corners` corners; false (and why) when they run past
// the mesh data or name a vertex the mesh does not have.
bool ReadFaces(BlockReader& r, int count, uint8_t corners, bool textured, size_t vertices, std::vector<MeshFace>& faces,
               std::string& problem) {
  // One word per corner and one for the texture: 10 bytes for a rectangle, 8 for a triangle.
  const size_t bytes = (corners + 1) * 2u;
  if (!r.Has(static_cast<size_t>(count) * bytes)) {
    problem = "its faces run past the end of the mesh data";
    return false;
  }
  for (int i = 0; i < count; ++i) {
    MeshFace f;
    f.Corners = corners;
    f.Textured = textured;
    for (int c = 0; c < corners; ++c) {
      f.Vertex[c] = r.U16();
      // PoseScene::Draw indexes its transformed vertices with these numbers unchecked, so none out
      // of range may get past here.
      if (f.Vertex[c] >= vertices) {
        problem = "a face names vertex " + Str(f.Vertex[c]) + " of its " + Str(vertices);
        return false;
      }
    }
    f.Texture = r.U16();
    faces.push_back(f);
  }
  return true;
}

using Matrix = std::array<std::array<float, 4>, 3>;

// a × b, both affine 3×4 (a fourth row of 0 0 0 1 understood).
Matrix Multiply(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      float s = j == 3 ? a[i][3] : 0.0f;
      for (int k = 0; k < 3; ++k) s += a[i][k] * b[k][j];
      m[i][j] = s;
    }
  }
  return m;
}

// Translation by t, then rotations about Y, X and Z in that order, as the
// games place each mesh: the matrix T · Ry · Rx · Rz.
Matrix Local(const std::array<float, 3>& t, const std::array<int, 3>& angles) {
  constexpr float kUnit = 2.0f * std::numbers::pi_v<float> / 1024.0f;
  const float sx = std::sin(angles[0] * kUnit), cx = std::cos(angles[0] * kUnit);
  const float sy = std::sin(angles[1] * kUnit), cy = std::cos(angles[1] * kUnit);
  const float sz = std::sin(angles[2] * kUnit), cz = std::cos(angles[2] * kUnit);
  const Matrix ry = {{{cy, 0, sy, 0}, {0, 1, 0, 0}, {-sy, 0, cy, 0}}};
  const Matrix rx = {{{1, 0, 0, 0}, {0, cx, -sx, 0}, {0, sx, cx, 0}}};
  const Matrix rz = {{{cz, -sz, 0, 0}, {sz, cz, 0, 0}, {0, 0, 1, 0}}};
  Matrix m = Multiply(Multiply(ry, rx), rz);
  // The rotations carry no translation, so writing t into the last column gives the same matrix as
  // multiplying by T on the left.
  for (int i = 0; i < 3; ++i) m[i][3] = t[i];
  return m;
}

}  // namespace

std::optional<Mesh> DecodeMesh(const TR2_Nivel& level, uint32_t pointer, std::string& problem) {
  BlockReader r(level.MeshData, pointer);
  if (!r.Has(10)) {
    problem = "its pointer (" + Str(pointer) + ") lies past the end of the mesh data";
    return std::nullopt;
  }
  Mesh mesh;
  for (int16_t& c : mesh.Centre) c = r.I16();
  mesh.Radius = static_cast<int32_t>(r.U32());
  auto count = [&](int& n, const char* what) {
    if (!r.Has(2)) {
      problem = std::string("its ") + what + " run past the end of the mesh data";
      return false;
    }
    n = r.I16();
    if (n < 0) {
      problem = std::string("it holds a negative number of ") + what;
      return false;
    }
    return true;
  };
  int vertices = 0;
  if (!count(vertices, "vertices")) return std::nullopt;
  if (!r.Has(vertices * 6u)) {
    problem = "its vertices run past the end of the mesh data";
    return std::nullopt;
  }
  mesh.Vertices.resize(vertices);
  for (Vertex16& v : mesh.Vertices)
    for (int16_t& c : v) c = r.I16();
  if (!r.Has(2)) {
    problem = "its normals run past the end of the mesh data";
    return std::nullopt;
  }
  // The sign picks the kind: 24 means 24 normals of six bytes each, -24 means 24 lights of two
  // bytes each.
  const int normals = r.I16();
  if (normals >= 0) {
    if (!r.Has(normals * 6u)) {
      problem = "its normals run past the end of the mesh data";
      return std::nullopt;
    }
    mesh.Normals.resize(normals);
    for (Vertex16& v : mesh.Normals)
      for (int16_t& c : v) c = r.I16();
  } else {
    if (!r.Has(-normals * 2u)) {
      problem = "its lights run past the end of the mesh data";
      return std::nullopt;
    }
    mesh.Lights.resize(-normals);
    for (int16_t& l : mesh.Lights) l = r.I16();
  }
  const struct {
    uint8_t Corners;
    bool Textured;
    const char* What;
  } lists[] = {{4, true, "textured rectangles"}, {3, true, "textured triangles"}, {4, false, "coloured rectangles"},
               {3, false, "coloured triangles"}};
  // Each list starts where the one before it ended, so all four counts must be read in this order,
  // even those that are zero.
  for (const auto& list : lists) {
    int n = 0;
    if (!count(n, list.What)) return std::nullopt;
    if (!ReadFaces(r, n, list.Corners, list.Textured, mesh.Vertices.size(), mesh.Faces, problem)) return std::nullopt;
  }
  return mesh;
}

MoveableModel DecodeMoveableModel(const TR2_Nivel& level, size_t m) {
  MoveableModel model;
  const TR2_Moveable& mov = level.Moveables.at(m);
  const size_t n = mov.NumMeshes;
  model.Meshes.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const size_t index = static_cast<size_t>(mov.StartingMesh) + i;
    if (index >= level.NumMeshPointers || (index + 1) * 4 > level.MeshPointers.size()) {
      model.Problems.push_back("mesh " + Str(i) + " skipped: mesh pointer " + Str(index) + " lies past the level's " +
                               Str(level.NumMeshPointers) + " mesh pointers");
      continue;
    }
    BlockReader pointers(level.MeshPointers, index * 4);
    const uint32_t pointer = pointers.U32();
    std::string problem;
    model.Meshes[i] = DecodeMesh(level, pointer, problem);
    if (!model.Meshes[i]) model.Problems.push_back("mesh " + Str(i) + " skipped: " + problem);
  }
  if (n > 1) {
    const size_t first = mov.MeshTree;
    // Four 32-bit words a link, the flags and three offsets: 15 meshes have 14 links, 56 words,
    // 224 bytes.
    const size_t words = 4 * (n - 1);
    if (first > level.NumMeshTrees || level.NumMeshTrees - first < words || (first + words) * 4 > level.MeshTrees.size()) {
      model.TreeIntact = false;
      model.Problems.push_back("mesh tree damaged: its " + Str(words) + " words from word " + Str(first) +
                               " run past the level's " + Str(level.NumMeshTrees));
      return model;
    }
    BlockReader r(level.MeshTrees, first * 4);
    model.Tree.resize(n - 1);
    for (MeshLink& link : model.Tree) {
      link.Flags = r.U32();
      for (int32_t& c : link.Offset) c = static_cast<int32_t>(r.U32());
    }
  }
  return model;
}

MoveableModel DecodeDrawnModel(const TR2_Nivel& level, Game game, size_t m) {
  constexpr uint32_t kLara = 0, kLaraSkin = 315;
  MoveableModel model = DecodeMoveableModel(level, m);
  if (!RulesOf(game).LaraSkin || level.Moveables.at(m).ObjectID != kLara) return model;
  for (size_t s = 0; s < level.Moveables.size(); ++s) {
    // The skin's meshes will hang on Lara's own tree and take her rotations by index, so a skin
    // with another mesh count is passed over.
    if (level.Moveables[s].ObjectID != kLaraSkin || level.Moveables[s].NumMeshes != level.Moveables[m].NumMeshes) continue;
    MoveableModel skin = DecodeMoveableModel(level, s);
    model.Meshes = std::move(skin.Meshes);
    model.Problems.insert(model.Problems.end(), skin.Problems.begin(), skin.Problems.end());
    break;
  }
  return model;
}

AnimationFrames DecodeAnimationFrames(const TR2_Nivel& level, Game game, size_t a, size_t meshCount) {
  AnimationFrames frames;
  const TR2_Animation& anim = level.Animations.at(a);
  frames.FrameStart = anim.FrameStart;
  frames.FrameEnd = anim.FrameEnd;
  frames.Rate = anim.FrameRate;
  // PoseAt divides by the rate too; leaving Keys empty here stops it before it does.
  if (anim.FrameRate == 0) {
    frames.Problem = "its frame rate is 0";
    return frames;
  }
  if (anim.FrameEnd < anim.FrameStart) {
    frames.Problem = "it ends (frame " + Str(anim.FrameEnd) + ") before it starts (frame " + Str(anim.FrameStart) + ")";
    return frames;
  }
  // TR1 keyframes hold a mesh count and two words a mesh; TR2 and TR3 say
  // their size in the animation, with one or two words a mesh.
  const bool countsMeshes = RulesOf(game).KeyframesCountMeshes;
  // TR1: six box words, three offset words, the mesh count, then two words a mesh, so 15 meshes
  // take 40 words, 80 bytes.
  const size_t stride = countsMeshes ? 10 + 2 * meshCount : anim.FrameSize;
  if (stride < 9) {
    frames.Problem = "its keyframes are " + Str(stride) + " words long, too short for a box and an offset";
    return frames;
  }
  const size_t span = static_cast<size_t>(anim.FrameEnd - anim.FrameStart);
  // The games read the keyframe after the last whole one when the last frame
  // lies between two; it is taken when the level holds it.
  const size_t needed = span / anim.FrameRate + 1;
  // Frames 10 to 17 at rate 4 span 7: the keyframes for 10 and 14 are needed, and the one for 18
  // is wanted to blend frames 15 to 17.
  const size_t wanted = needed + (span % anim.FrameRate != 0 ? 1 : 0);
  const size_t limit = std::min<size_t>(level.Frames.size(), static_cast<size_t>(level.NumFrames) * 2);
  auto tooFewRotations = [&](size_t k) {
    frames.Keys.clear();
    frames.Problem = "keyframe " + Str(k + 1) + " holds too few rotations for its " + Str(meshCount) + " meshes";
    return frames;
  };
  for (size_t k = 0; k < wanted; ++k) {
    const size_t at = static_cast<size_t>(anim.FrameOffset) + k * stride * 2;
    if (at > limit || limit - at < stride * 2) {
      // Missing a needed keyframe drops the animation; missing just the extra one ends the loop,
      // and PoseAt then holds the last whole keyframe's pose to the end.
      if (k < needed) {
        frames.Keys.clear();
        frames.Problem = "keyframe " + Str(k + 1) + " at byte " + Str(at) + " runs past the level's frame data (" +
                         Str(limit) + " bytes)";
        return frames;
      }
      break;
    }
    BlockReader r(level.Frames, at);
    // The whole stride has been checked against the block, so rotations need testing just against
    // this keyframe's own end, which keeps them from running into the next one.
    const size_t end = at + stride * 2;
    Keyframe key;
    for (int16_t& b : key.Box) b = r.I16();
    for (int16_t& o : key.Offset) o = r.I16();
    if (countsMeshes) r.U16();  // the mesh count
    key.Angles.resize(meshCount);
    for (size_t mesh = 0; mesh < meshCount; ++mesh) {
      if (r.At() + 2 > end) return tooFewRotations(k);
      uint32_t packed = 0;
      const uint16_t first = r.U16();
      if (countsMeshes) {
        // TR1 stores the low word of each pair first.
        if (r.At() + 2 > end) return tooFewRotations(k);
        packed = first | (static_cast<uint32_t>(r.U16()) << 16);
      } else if ((first & 0xC000) == 0) {
        if (r.At() + 2 > end) return tooFewRotations(k);
        // Clear top bits mean a second word follows, here the low one: 0x1000 then 0x0000 packs to
        // 0x10000000, whose bits 20 to 29 give X = 256, a quarter turn.
        packed = (static_cast<uint32_t>(first) << 16) | r.U16();
      } else {
        // One word, one axis: 01 X, 10 Y, 11 Z in the top bits.
        std::array<int, 3> angles{};
        // 0x8080 has 10 on top, so slot 1 (Y) gets 0x80 = 128, an eighth of a turn; the other two
        // axes stay 0.
        angles[(first >> 14) - 1] = first & 0x3FF;
        key.Angles[mesh] = angles;
        continue;
      }
      key.Angles[mesh] = {static_cast<int>((packed >> 20) & 0x3FF), static_cast<int>((packed >> 10) & 0x3FF),
                          static_cast<int>(packed & 0x3FF)};
    }
    frames.Keys.push_back(std::move(key));
  }
  return frames;
}

namespace {

// Walks the tree once in mesh order, multiplying each mesh's local matrix onto its parent's. The
// tree must hold at least a link for each mesh after the first: PoseOfKeyframe checks this, and
// PoseAt calls here directly only after that check has passed.
std::vector<Matrix> PlaceMeshes(const MoveableModel& model, const Keyframe& key) {
  const size_t n = model.Meshes.size();
  std::vector<Matrix> out(n);
  if (n == 0) return out;
  auto angles = [&](size_t i) { return i < key.Angles.size() ? key.Angles[i] : std::array<int, 3>{}; };
  out[0] = Local({float(key.Offset[0]), float(key.Offset[1]), float(key.Offset[2])}, angles(0));
  std::vector<Matrix> stack;
  Matrix current = out[0];
  for (size_t i = 1; i < n; ++i) {
    const MeshLink& link = model.Tree[i - 1];
    // Without a pop the parent is the mesh before. Popping comes before pushing, so a link with
    // both flags returns to the saved parent and saves it again for a later sibling. Push on mesh
    // 1 and pop on mesh 2 hang both from mesh 0. A pop with nothing saved is ignored.
    if (link.Pop() && !stack.empty()) {
      current = stack.back();
      stack.pop_back();
    }
    if (link.Push()) stack.push_back(current);
    current = Multiply(current, Local({float(link.Offset[0]), float(link.Offset[1]), float(link.Offset[2])}, angles(i)));
    out[i] = current;
  }
  return out;
}

}  // namespace

std::optional<Pose> PoseOfKeyframe(const MoveableModel& model, const Keyframe& key) {
  if (!model.TreeIntact || model.Tree.size() + 1 < model.Meshes.size()) return std::nullopt;
  Pose pose;
  pose.Box = key.Box;
  for (const Matrix& m : PlaceMeshes(model, key)) pose.Meshes.push_back(Placement{m});
  return pose;
}

std::optional<Pose> PoseAt(const MoveableModel& model, const AnimationFrames& frames, int frame) {
  if (frames.Keys.empty() || frame < 1 || frame > frames.FrameCount()) return std::nullopt;
  const size_t rel = static_cast<size_t>(frame - 1);
  // At rate 4, frame 7 is 6 frames in: Keys[1] with 2 frames over, so it is drawn t = 0.5 of the
  // way to Keys[2].
  size_t k = rel / frames.Rate;
  const size_t part = rel % frames.Rate;
  if (k >= frames.Keys.size()) k = frames.Keys.size() - 1;
  std::optional<Pose> pose = PoseOfKeyframe(model, frames.Keys[k]);
  // A frame on a keyframe needs no blending, and one past the last keyframe has nothing to blend
  // towards.
  if (!pose || part == 0 || k + 1 >= frames.Keys.size()) return pose;
  const std::vector<Matrix> next = PlaceMeshes(model, frames.Keys[k + 1]);
  const float t = static_cast<float>(part) / static_cast<float>(frames.Rate);
  for (size_t i = 0; i < pose->Meshes.size(); ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) pose->Meshes[i].M[r][c] += (next[i][r][c] - pose->Meshes[i].M[r][c]) * t;
  return pose;
}

}  // namespace halvesk
