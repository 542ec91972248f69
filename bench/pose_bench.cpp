// The preview's costs, each beside a baseline in the same run:
//   (a) posing Lara at a frame and drawing her at 1024 × 768   vs  clearing
//       the same picture (its pixels and depth) alone; the goal is 4 ms a frame
//   (b) decoding every moveable's meshes, tree and keyframes  vs  reading the
//       level (the open road): the preview decodes lazily, one moveable when
//       it is shown, so this is the most it could ever add
// on one real level of each game (when ../shared/levels is there).
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <filesystem>

#include "anim/sound_commands.h"
#include "level/level_io.h"
#include "pose/moveable_model.h"
#include "pose/pose_renderer.h"

using namespace halvesk;

namespace {

const char* const kLevels[] = {"tr1-test1.phd", "tr2-test1.tr2", "tr3-test1.tr2"};

std::string PathOf(const char* name) { return std::string(HALVESK_LEVELS_DIR) + "/" + name; }

void PoseAndDraw(benchmark::State& state, const char* name) {
  const LevelFile file = ReadLevelFile(PathOf(name));
  const TR2_Nivel& level = file.Level;
  const MoveableModel model = DecodeDrawnModel(level, *file.Layout, 0);
  const AnimationFrames frames = DecodeAnimationFrames(level, *file.Layout, level.Moveables[0].Animation, model.Meshes.size());
  PoseScene scene(level, *file.Layout);
  RenderTarget target;
  target.Resize(1024, 768);
  const std::array<int16_t, 6> box = FramingBox(frames);
  int frame = 0;
  for (auto _ : state) {
    frame = frame % frames.FrameCount() + 1;
    const std::optional<Pose> pose = PoseAt(model, frames, frame);
    scene.Draw(model, *pose, box, PoseView{}, target);
    benchmark::DoNotOptimize(target.Pixels.data());
  }
}

void ClearPicture(benchmark::State& state) {
  RenderTarget target;
  target.Resize(1024, 768);
  for (auto _ : state) {
    std::fill(target.Pixels.begin(), target.Pixels.end(), 0xFF2B2F36u);
    std::fill(target.Depth.begin(), target.Depth.end(), 0.0f);
    benchmark::DoNotOptimize(target.Pixels.data());
    benchmark::DoNotOptimize(target.Depth.data());
  }
}

void DecodeAllMoveables(benchmark::State& state, const char* name) {
  const LevelFile file = ReadLevelFile(PathOf(name));
  const TR2_Nivel& level = file.Level;
  for (auto _ : state) {
    size_t keys = 0;
    for (size_t m = 0; m < level.Moveables.size(); ++m) {
      const MoveableModel model = DecodeMoveableModel(level, m);
      const TR2_Moveable& mov = level.Moveables[m];
      if (mov.Animation == 0xFFFF) continue;
      const size_t end = mov.Animation + static_cast<size_t>(std::max(0, AnimationCountOf(level, static_cast<int32_t>(m))));
      for (size_t a = mov.Animation; a < end && a < level.Animations.size(); ++a)
        keys += DecodeAnimationFrames(level, *file.Layout, a, mov.NumMeshes).Keys.size();
    }
    benchmark::DoNotOptimize(keys);
  }
}

void ReadLevel(benchmark::State& state, const char* name) {
  for (auto _ : state) benchmark::DoNotOptimize(ReadLevelFile(PathOf(name)).Level.NumMoveables);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<const char*> present;
  for (const char* name : kLevels)
    if (std::filesystem::exists(PathOf(name))) present.push_back(name);
  if (present.empty()) {
    std::printf("No levels in %s: nothing to measure\n", HALVESK_LEVELS_DIR);
    return 0;
  }
  benchmark::RegisterBenchmark("ClearPicture", ClearPicture)->Unit(benchmark::kMillisecond);
  for (const char* name : present) {
    benchmark::RegisterBenchmark((std::string("PoseAndDraw/") + name).c_str(), PoseAndDraw, name)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("ReadLevel/") + name).c_str(), ReadLevel, name)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("DecodeAllMoveables/") + name).c_str(), DecodeAllMoveables, name)
        ->Unit(benchmark::kMillisecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const char* name : present) {
    const std::string n = name;
    std::printf("%s: pose and draw %.2f ms a frame (%.1f× the clear alone); decoding every moveable %.0f%% of the read\n",
                name, reporter.times["PoseAndDraw/" + n], reporter.Wall("PoseAndDraw/" + n, "ClearPicture"),
                100 * reporter.Wall("DecodeAllMoveables/" + n, "ReadLevel/" + n));
  }
  return 0;
}
