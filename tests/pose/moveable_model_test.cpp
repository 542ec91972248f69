// Meshes, mesh trees and keyframes decoded from small hand-made levels and
// posed to hand-computed vertices; damaged offsets refused; real levels posed
// inside the boxes their own keyframes store.
#include "pose/moveable_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "anim/sound_commands.h"
#include "level/level_io.h"
#include "pose/pose_renderer.h"
#include "support/pose_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

std::array<float, 3> Posed(const MoveableModel& model, const Pose& pose, size_t mesh) {
  return pose.Meshes[mesh].Apply(model.Meshes[mesh]->Vertices[0]);
}

void ExpectNear(const std::array<float, 3>& got, const std::array<float, 3>& want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 0.01) << "axis " << i;
}

class PoseByGame : public ::testing::TestWithParam<Game> {};

TEST_P(PoseByGame, TwoMeshesPoseToHandComputedVertices) {
  const Game game = GetParam();
  const TR2_Nivel level = TwoMeshLevel(game);
  const MoveableModel model = DecodeMoveableModel(level, 0);
  ASSERT_TRUE(model.Problems.empty()) << model.Problems[0];
  ASSERT_EQ(model.Meshes.size(), 2u);
  EXPECT_EQ(model.Meshes[0]->Lights, std::vector<int16_t>{0x1F00});
  ASSERT_EQ(model.Meshes[0]->Faces.size(), 1u);
  EXPECT_FALSE(model.Meshes[0]->Faces[0].Textured);
  EXPECT_EQ(model.Meshes[0]->Faces[0].Texture, 7);
  ASSERT_EQ(model.Tree.size(), 1u);
  EXPECT_TRUE(model.Tree[0].Push());
  EXPECT_FALSE(model.Tree[0].Pop());

  const AnimationFrames frames = DecodeAnimationFrames(level, game, 0, 2);
  ASSERT_EQ(frames.Problem, "");
  ASSERT_EQ(frames.Keys.size(), 1u);
  EXPECT_EQ(frames.Keys[0].Angles[0], (std::array<int, 3>{0, 256, 0}));
  EXPECT_EQ(frames.Keys[0].Angles[1], (std::array<int, 3>{256, 0, 0}));
  const std::optional<Pose> pose = PoseAt(model, frames, 1);
  ASSERT_TRUE(pose);
  // Mesh 0: a quarter turn about Y takes +X to -Z, then the offset.
  ExpectNear(Posed(model, *pose, 0), {10, 20, -70});
  // Mesh 1: a quarter turn about X takes +Z to -Y; 200 up; then mesh 0's
  // placement (its turn about Y leaves the Y axis alone).
  ExpectNear(Posed(model, *pose, 1), {10, -280, 30});
  EXPECT_FALSE(PoseAt(model, frames, 2));
}

TEST_P(PoseByGame, FramesBetweenKeyframesInterpolateTheMatrices) {
  const Game game = GetParam();
  const TR2_Nivel level = TwoMeshLevel(game, 2, 2);
  const MoveableModel model = DecodeMoveableModel(level, 0);
  const AnimationFrames frames = DecodeAnimationFrames(level, game, 0, 2);
  ASSERT_EQ(frames.Keys.size(), 2u);
  ASSERT_EQ(frames.FrameCount(), 3);
  ExpectNear(Posed(model, *PoseAt(model, frames, 1), 0), {10, 20, -70});
  ExpectNear(Posed(model, *PoseAt(model, frames, 3), 0), {110, 20, 30});
  // Halfway, each matrix element halfway: the games' own interpolation.
  ExpectNear(Posed(model, *PoseAt(model, frames, 2), 0), {60, 20, -20});
}

INSTANTIATE_TEST_SUITE_P(Games, PoseByGame, ::testing::Values(Game::TR1, Game::TR2, Game::TR3),
                         [](const auto& info) { return "TR" + std::to_string(static_cast<int>(info.param)); });

TEST(Pose, SingleAxisWordsTurnTheirOwnAxis) {
  TR2_Nivel level = TwoMeshLevel(Game::TR2);
  Words frames;
  frames.W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(0).W(0);
  frames.W(0x8000 | 512).W(0xC000 | 256);  // Y half a turn; Z a quarter
  level.Frames = Block(frames.Bytes);
  level.NumFrames = static_cast<uint32_t>(frames.Bytes.size() / 2);
  level.Animations[0].FrameSize = 11;
  const AnimationFrames f = DecodeAnimationFrames(level, Game::TR2, 0, 2);
  ASSERT_EQ(f.Problem, "");
  EXPECT_EQ(f.Keys[0].Angles[0], (std::array<int, 3>{0, 512, 0}));
  EXPECT_EQ(f.Keys[0].Angles[1], (std::array<int, 3>{0, 0, 256}));
}

TEST(Pose, DamagedOffsetsAreRefusedWithAReason) {
  struct Case {
    const char* Name;
    void (*Damage)(TR2_Nivel&);
    const char* Problem;  // in the model's problems or the animation's
  };
  const Case cases[] = {
      {"mesh pointer past the pointers", [](TR2_Nivel& l) { l.Moveables[0].StartingMesh = 1; },
       "mesh 1 skipped: mesh pointer 2 lies past the level's 2 mesh pointers"},
      {"mesh pointer past the data", [](TR2_Nivel& l) { l.MeshPointers = Block(Words().D(0).D(4000).Bytes); },
       "mesh 1 skipped: its pointer (4000) lies past the end of the mesh data"},
      {"vertices past the data", [](TR2_Nivel& l) { l.MeshPointers = Block(Words().D(0).D(static_cast<int32_t>(l.MeshData.size() - 10)).Bytes); },
       "mesh 1 skipped: its vertices run past the end of the mesh data"},
      {"a face names a missing vertex",
       [](TR2_Nivel& l) {
         Bytes b(l.MeshData.begin(), l.MeshData.end());
         b[30] = 5;  // mesh 0's coloured triangle, first corner
         l.MeshData = Block(b);
       },
       "mesh 0 skipped: a face names vertex 5 of its 1"},
      {"mesh tree past its words", [](TR2_Nivel& l) { l.Moveables[0].MeshTree = 1; },
       "mesh tree damaged: its 4 words from word 1 run past the level's 4"},
      {"frame offset past the frames", [](TR2_Nivel& l) { l.Animations[0].FrameOffset = 40; },
       "keyframe 1 at byte 40 runs past the level's frame data (24 bytes)"},
      {"frame rate 0", [](TR2_Nivel& l) { l.Animations[0].FrameRate = 0; }, "its frame rate is 0"},
      {"frame size too short", [](TR2_Nivel& l) { l.Animations[0].FrameSize = 4; },
       "its keyframes are 4 words long, too short for a box and an offset"},
      {"rotations past the frame size", [](TR2_Nivel& l) { l.Animations[0].FrameSize = 10; },
       "keyframe 1 holds too few rotations for its 2 meshes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TR2_Nivel level = TwoMeshLevel(Game::TR2);
    c.Damage(level);
    const MoveableModel model = DecodeMoveableModel(level, 0);
    const AnimationFrames frames = DecodeAnimationFrames(level, Game::TR2, 0, 2);
    std::vector<std::string> problems = model.Problems;
    if (!frames.Problem.empty()) problems.push_back(frames.Problem);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0], c.Problem);
  }
}

// TR3 draws Lara with "Lara Skin"'s meshes on her own tree: posed so, every
// vertex of every keyframe of her animations lies inside its box (within the
// same slack as above), where her own placeholder meshes stand out.
TEST(RealLevels, Tr3LaraIsDrawnWithHerSkin) {
  const std::string path = std::string(HALVESK_LEVELS_DIR) + "/tr3-test1.tr2";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  const LevelFile file = ReadLevelFile(path);
  const TR2_Nivel& level = file.Level;
  const MoveableModel own = DecodeMoveableModel(level, 0), drawn = DecodeDrawnModel(level, Game::TR3, 0);
  ASSERT_EQ(drawn.Meshes.size(), own.Meshes.size());
  EXPECT_NE(drawn.Meshes[0]->Vertices, own.Meshes[0]->Vertices);
  size_t outside = 0;
  const size_t count = static_cast<size_t>(AnimationCountOf(level, 0));
  for (size_t a = 0; a < count; ++a)
    for (const Keyframe& key : DecodeAnimationFrames(level, Game::TR3, level.Moveables[0].Animation + a, drawn.Meshes.size()).Keys) {
      const Pose pose = *PoseOfKeyframe(drawn, key);
      for (size_t i = 0; i < drawn.Meshes.size(); ++i)
        for (const Vertex16& v : drawn.Meshes[i]->Vertices) {
          const std::array<float, 3> p = pose.Meshes[i].Apply(v);
          for (int axis = 0; axis < 3; ++axis)
            outside += p[axis] < key.Box[2 * axis] - 64 || p[axis] > key.Box[2 * axis + 1] + 64;
        }
    }
  EXPECT_EQ(outside, 0u);
}

// The games' own tools computed each keyframe's box from the posed meshes, so
// the posed vertices lie inside it: a check of the pose with no reference of
// ours. Lara is posed with the meshes TR3 draws her with ("Lara Skin"); her
// animation sets (guns, vehicles) keep placeholder meshes there, which stand
// out of some boxes by up to about 150 units.
TEST(RealLevels, PosedVerticesLieInsideTheirKeyframesBoxes) {
  const std::filesystem::path dir(HALVESK_LEVELS_DIR);
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no " << dir;
  int levels = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".phd" && ext != ".tr2" && ext != ".tub") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const LevelFile file = ReadLevelFile(entry.path().string());
    ASSERT_TRUE(file.Layout) << file.Refusal;
    const TR2_Nivel& level = file.Level;
    size_t inside = 0, total = 0;
    for (size_t m = 0; m < level.Moveables.size(); ++m) {
      const TR2_Moveable& mov = level.Moveables[m];
      const MoveableModel model = DecodeDrawnModel(level, *file.Layout, m);
      EXPECT_TRUE(model.Problems.empty()) << model.Problems[0];
      if (mov.Animation == 0xFFFF) continue;
      const size_t end = mov.Animation + static_cast<size_t>(std::max(0, AnimationCountOf(level, static_cast<int32_t>(m))));
      for (size_t a = mov.Animation; a < end && a < level.Animations.size(); ++a) {
        const AnimationFrames frames = DecodeAnimationFrames(level, *file.Layout, a, mov.NumMeshes);
        EXPECT_EQ(frames.Problem, "") << "animation " << a;
        for (const Keyframe& key : frames.Keys) {
          const std::optional<Pose> pose = PoseOfKeyframe(model, key);
          ASSERT_TRUE(pose);
          for (size_t i = 0; i < model.Meshes.size(); ++i) {
            for (const Vertex16& v : model.Meshes[i]->Vertices) {
              const std::array<float, 3> p = pose->Meshes[i].Apply(v);
              bool in = true;
              for (int axis = 0; axis < 3; ++axis)
                in = in && p[axis] >= key.Box[2 * axis] - 64 && p[axis] <= key.Box[2 * axis + 1] + 64;
              inside += in;
              ++total;
            }
          }
        }
      }
    }
    ASSERT_GT(total, 0u);
    const double share = static_cast<double>(inside) / static_cast<double>(total);
    std::printf("%s: %.2f%% of %zu posed vertices inside their keyframe's box\n", entry.path().filename().c_str(),
                100 * share, total);
    EXPECT_GT(share, 0.95);
    ++levels;
  }
  if (levels == 0) GTEST_SKIP() << "no levels in " << dir;
}

}  // namespace
