// The renderer that draws a posed moveable into the preview's picture.
#include "pose/pose_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pose/moveable_model.h"

using namespace halvesk;

namespace {

// A face whose corners lie far to one side, just past the near plane, lands
// billions of pixels off the picture; its bounds are clamped before they
// become ints (run under -fsanitize=float-cast-overflow), and nothing of it
// is drawn.
TEST(PoseRender, FaceFarOffThePictureJustPastTheNearPlaneDrawsNothing) {
  TR2_Nivel level;
  PoseScene scene(level, Game::TR2);
  MoveableModel model;
  Mesh mesh;
  mesh.Vertices = {{0, 0, 0}, {0, 100, 0}, {100, 0, 0}};
  mesh.Faces.push_back({3, {0, 1, 2, 0}, false, 0});
  mesh.Faces.push_back({3, {0, 2, 1, 0}, false, 0});  // the other side too
  model.Meshes.push_back(mesh);
  // The viewer stands at the box's centre less `distance` on z; the near
  // plane lies 2% of that distance in front of it.
  const float halfFov = 0.45f;
  const float distance = 64.0f / std::sin(halfFov);
  const float near = std::max(1.0f, distance * 0.02f);
  for (const float x : {3e9f, -3e9f, 1e30f}) {
    Pose pose;
    Placement p;
    p.M = {{{1, 0, 0, x}, {0, 1, 0, 0}, {0, 0, 1, near + 0.01f - distance}}};
    pose.Meshes = {p};
    RenderTarget target;
    target.Resize(64, 48);
    PoseView view;
    view.Yaw = 0;
    view.Pitch = 0;
    scene.Draw(model, pose, {0, 0, 0, 0, 0, 0}, view, target);
    EXPECT_LT(target.DirtyRight, target.DirtyLeft) << x;
  }
}

}  // namespace
