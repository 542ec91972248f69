// The posed moveable written as Wavefront OBJ and read back: every vertex
// where the pose puts it, every face on its vertices, and with textures the
// materials naming the pages.
#include "pose/obj_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "level/level_io.h"
#include "pose/moveable_model.h"
#include "pose/pose_renderer.h"
#include "support/pose_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// A reader of the OBJ this exports: objects in order, each with its vertices
// and its faces' vertex numbers.
struct ObjObject {
  std::string Name;
  std::vector<std::array<float, 3>> Vertices;
  std::vector<std::vector<int>> Faces;
};

// Lines are told apart by their first word, and those of other kinds, comments and materials among
// them, are passed over. A vertex or face goes to the object opened last, so an "o" line must come
// before the first of either.
std::vector<ObjObject> ReadObj(const std::string& text) {
  std::vector<ObjObject> objects;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "o") {
      objects.push_back({});
      in >> objects.back().Name;
    } else if (kind == "v") {
      std::array<float, 3> v{};
      in >> v[0] >> v[1] >> v[2];
      objects.back().Vertices.push_back(v);
    } else if (kind == "f") {
      std::vector<int> face;
      // A corner may carry more numbers after a slash, and only the vertex number before it is
      // kept: "12/3" gives 12. With no slash, find returns npos and substr takes the whole word.
      std::string corner;
      while (in >> corner) face.push_back(std::stoi(corner.substr(0, corner.find('/'))));
      objects.back().Faces.push_back(face);
    }
  }
  return objects;
}

// An ASSERT that fails here leaves only this function, and the calling test runs on. The size
// checks come first because the loops index both sides by the model's counts.
void ExpectObjHoldsThePose(const std::string& obj, const MoveableModel& model, const Pose& pose) {
  const std::vector<ObjObject> objects = ReadObj(obj);
  ASSERT_EQ(objects.size(), model.Meshes.size());
  // OBJ numbers vertices from 1 and through the whole file, not per object, while a mesh's corners
  // count from 0 within the mesh. If mesh 0 has one vertex, corner 0 of mesh 1 is written as 2.
  int base = 1;
  for (size_t m = 0; m < objects.size(); ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(objects[m].Name, "mesh" + std::to_string(m));
    const Mesh& mesh = *model.Meshes[m];
    ASSERT_EQ(objects[m].Vertices.size(), mesh.Vertices.size());
    for (size_t v = 0; v < mesh.Vertices.size(); ++v) {
      const std::array<float, 3> want = pose.Meshes[m].Apply(mesh.Vertices[v]);
      // The slack grows with the coordinate, as decimal text may keep only so many digits: about
      // 0.011 at 100, 0.11 at 10000.
      for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(objects[m].Vertices[v][axis], want[axis], 0.01f + std::fabs(want[axis]) * 1e-5f);
    }
    ASSERT_EQ(objects[m].Faces.size(), mesh.Faces.size());
    for (size_t f = 0; f < mesh.Faces.size(); ++f) {
      ASSERT_EQ(objects[m].Faces[f].size(), mesh.Faces[f].Corners);
      for (int c = 0; c < mesh.Faces[f].Corners; ++c) EXPECT_EQ(objects[m].Faces[f][c], base + mesh.Faces[f].Vertex[c]);
    }
    base += static_cast<int>(mesh.Vertices.size());
  }
}

TEST(PoseObj, ExportRoundTripsThroughAReader) {
  const TR2_Nivel level = TwoMeshLevel(Game::TR2);
  const MoveableModel model = DecodeMoveableModel(level, 0);
  const std::optional<Pose> pose = PoseAt(model, DecodeAnimationFrames(level, Game::TR2, 0, 2), 1);
  ObjOptions options;
  options.Comments = {"y points down"};
  const ObjExport out = ExportPoseObj(model, *pose, options, level, Game::TR2);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // vertex is mesh 0's, turned and offset by the pose.
  EXPECT_EQ(out.Obj.rfind("# y points down\no mesh0\nv 10 20 -70\n", 0), 0u) << out.Obj;
  EXPECT_TRUE(out.Mtl.empty());
  ExpectObjHoldsThePose(out.Obj, model, *pose);
}

TEST(PoseObj, RealLaraRoundTripsWithMaterials) {
  const std::string path = std::string(HALVESK_LEVELS_DIR) + "/tr1-test1.phd";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path;
  const LevelFile file = ReadLevelFile(path);
  const TR2_Nivel& level = file.Level;
  const MoveableModel model = DecodeMoveableModel(level, 0);
  const AnimationFrames frames = DecodeAnimationFrames(level, Game::TR1, level.Moveables[0].Animation, model.Meshes.size());
  // Frames count from 1, so this is the animation's second. PoseAt gives nothing for a frame past
  // the end, hence the check before the pose is used.
  const std::optional<Pose> pose = PoseAt(model, frames, 2);
  ASSERT_TRUE(pose);
  const std::vector<ObjectTexture> textures = DecodeObjectTextures(level);
  ObjOptions options;
  options.MaterialLibrary = "lara.mtl";
  // The options hold a pointer, so the textures must outlive the export call.
  options.Textures = &textures;
  const ObjExport out = ExportPoseObj(model, *pose, options, level, Game::TR1);
  ExpectObjHoldsThePose(out.Obj, model, *pose);
  ASSERT_FALSE(out.Pages.empty());
  for (uint16_t page : out.Pages) {
    EXPECT_NE(out.Mtl.find("map_Kd page" + std::to_string(page) + ".png"), std::string::npos);
    EXPECT_EQ(TexturePage(level, Game::TR1, page).size(), 256u * 256u);
  }
}

}  // namespace
