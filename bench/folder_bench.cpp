// A game folder read as the window's Levels panel reads it, beside `cat`
// of the same files, in the same run: a folder of 20 levels made of the
// shared levels (copied round until there are 20), read with ScanFolder
// (each file read, parsed and linted once; goal: within 1.5x of cat), and
// the same scan followed by comparing Lara's every animation with each
// level of her game (goal: the comparison adds at most 10 %). Medians;
// the ratios print last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "anim/cue_compare.h"
#include "anim/sound_commands.h"
#include "model/game_folder.h"
#include "ratio_reporter.h"
#include "spawn.h"

namespace fs = std::filesystem;

namespace {

std::string g_folder;
std::vector<std::string> g_files;

void CatFolder(benchmark::State& state) {
  std::vector<std::string> command = {"cat"};
  command.insert(command.end(), g_files.begin(), g_files.end());
  for (auto _ : state) Spawn(command, true);
}

void Scan(benchmark::State& state) {
  const std::atomic<bool> cancel = false;
  for (auto _ : state) benchmark::DoNotOptimize(halvesk::ScanFolder(g_folder, cancel));
}

void ScanAndCompare(benchmark::State& state) {
  using namespace halvesk;
  const std::atomic<bool> cancel = false;
  for (auto _ : state) {
    const std::vector<FolderLevel> levels = ScanFolder(g_folder, cancel);
    const FolderLevel& open = levels.front();
    const TR2_Nivel& here = open.File->Level;
    const int32_t count = AnimationCountOf(here, 0);
    size_t differing = 0;
    for (const FolderLevel& other : levels) {
      if (!other.File || other.Layout() != open.Layout()) continue;
      for (int32_t a = 1; a <= count; ++a)
        differing += CompareAnimation(here, 0, a, other.File->Level).Differences.size();
    }
    benchmark::DoNotOptimize(differing);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<std::string> levels;
  std::error_code ec;
  if (fs::is_directory(HALVESK_LEVELS_DIR, ec))
    for (const auto& e : fs::directory_iterator(HALVESK_LEVELS_DIR))
      if (e.path().extension() != ".md") levels.push_back(e.path().string());
  if (levels.empty()) {
    std::printf("No levels in %s: nothing to measure.\n", HALVESK_LEVELS_DIR);
    return 0;
  }
  std::sort(levels.begin(), levels.end());
  g_folder = (fs::temp_directory_path() / ("halvesk-folder-bench-" + std::to_string(::getpid()))).string();
  fs::create_directories(g_folder);
  uintmax_t bytes = 0;
  for (size_t i = 0; i < 20; ++i) {
    const fs::path from = levels[i % levels.size()];
    const fs::path to = fs::path(g_folder) / (std::to_string(100 + i) + "-" + from.filename().string());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    g_files.push_back(to.string());
    bytes += fs::file_size(to);
  }
  std::sort(g_files.begin(), g_files.end());
  benchmark::RegisterBenchmark("cat_folder", CatFolder)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("scan_folder", Scan)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("scan_and_compare", ScanAndCompare)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(9)
      ->ReportAggregatesOnly(true);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (goal), medians of 9, %zu files, %.1f MB:\n", g_files.size(), double(bytes) / 1e6);
  std::printf("  scan of the folder / cat of its files        wall %.2fx   (at most 1.5x)\n",
              reporter.Wall("scan_folder", "cat_folder"));
  std::printf("  scan and compare Lara / scan alone           wall %.2fx   (at most 1.1x)\n",
              reporter.Wall("scan_and_compare", "scan_folder"));
  fs::remove_all(g_folder, ec);
  benchmark::Shutdown();
  return 0;
}
