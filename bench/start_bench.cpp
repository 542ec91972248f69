// The editor's start as a user waits for it: "launched with a level → its
// moveables listed in the drawn window", beside a bare Qt main window's
// "launched → drawn" (bare_window), in the same run (goal: within 1.2x).
// Also the editor launched with no level. Whole processes, each ended by
// itself once its window is drawn; medians over repetitions, ratios last.
// Runs offscreen unless a display is set; the editor's settings go to a
// folder of the benchmark's own.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include "spawn.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string g_level;

void EditorWithLevel(benchmark::State& state) { RunProcess(state, {HALVESK_WINDOW_START, g_level}, true); }
void EditorAlone(benchmark::State& state) { RunProcess(state, {HALVESK_WINDOW_START}, true); }
void BareWindow(benchmark::State& state) { RunProcess(state, {HALVESK_BARE_WINDOW}, true); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The largest shared level, copied (opening may rewrite it), and settings
  // that are not the user's.
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path() / ("halvesk-start-bench-" + std::to_string(getpid()));
  fs::create_directories(temp / "config");
  setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
  uintmax_t largest = 0;
  if (fs::is_directory(HALVESK_LEVELS_DIR, ec))
    for (const auto& e : fs::directory_iterator(HALVESK_LEVELS_DIR))
      if (e.path().extension() != ".md" && e.file_size() > largest) {
        largest = e.file_size();
        g_level = (temp / e.path().filename()).string();
        fs::copy_file(e.path(), g_level, fs::copy_options::overwrite_existing);
      }
  const std::pair<const char*, ProcessBenchmark> subjects[] = {{"editor_with_level", EditorWithLevel}, {"editor_alone", EditorAlone},
                                                 {"bare_window", BareWindow}};
  for (auto [name, fn] : subjects)
    if (!g_level.empty() || fn != EditorWithLevel) RegisterProcessBenchmark(name, fn);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto wall = [&](const char* a, const char* b) { return reporter.Wall(a, b); };
  auto cpu = [&](const char* a, const char* b) { return reporter.Cpu(a, b); };
  std::printf("\nRatios (goal), medians of 9:\n");
  if (!g_level.empty())
    std::printf("  editor with %s, listed / bare window drawn   wall %.2fx  cpu %.2fx   (at most 1.2x)\n",
                fs::path(g_level).filename().c_str(), wall("editor_with_level", "bare_window"),
                cpu("editor_with_level", "bare_window"));
  std::printf("  editor with no level / bare window drawn      wall %.2fx  cpu %.2fx\n", wall("editor_alone", "bare_window"),
              cpu("editor_alone", "bare_window"));
  fs::remove_all(temp, ec);
  benchmark::Shutdown();
  return 0;
}
