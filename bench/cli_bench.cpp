// halvesk-cli beside cat of the same files, in the same run: `check` over the
// levels of ../shared/levels five times over (goal: within 1.5x of `cat` of
// them, in wall and CPU time), `cues --json` of each level (one process a
// level, as cat of each level), and the tool's start beside a C++ program
// that does nothing (goal: within 2x), and `compare` of Lara across the TR1
// levels beside `cat` of them (goal: within 1.5x of its CPU time). Whole
// processes, medians over repetitions; the ratios print last.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include "spawn.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_levels;

void Run(benchmark::State& state, const std::vector<std::string>& command) { RunProcess(state, command); }

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// The shared levels five times over, as one list.
std::vector<std::string> LevelsFiveTimes() {
  std::vector<std::string> all;
  for (int i = 0; i < 5; ++i) all.insert(all.end(), g_levels.begin(), g_levels.end());
  return all;
}

void CheckAll(benchmark::State& state) { Run(state, With({HALVESK_CLI, "check"}, LevelsFiveTimes())); }
void CatAll(benchmark::State& state) { Run(state, With({"cat"}, LevelsFiveTimes())); }
// Start-up: the tool asked for its version (nothing read, no sound), beside
// a C++ program that does nothing and beside /bin/true.
void ToolStart(benchmark::State& state) { Run(state, {HALVESK_CLI, "--version"}); }
void BareCxxStart(benchmark::State& state) { Run(state, {HALVESK_BARE}); }
void TrueStart(benchmark::State& state) { Run(state, {"/bin/true"}); }
void EachLevel(benchmark::State& state, const std::vector<std::string>& head, const std::vector<std::string>& tail) {
  const double before = ChildrenCpu();
  for (auto _ : state)
    for (const std::string& l : g_levels) Spawn(With(With(head, {l}), tail));
  state.counters["cpu_ms"] = (ChildrenCpu() - before) * 1000.0 / double(state.iterations());
}
void CuesEach(benchmark::State& state) { EachLevel(state, {HALVESK_CLI, "cues"}, {"--json"}); }
// The TR1 levels, which share Lara's animations.
std::vector<std::string> Tr1Levels() {
  std::vector<std::string> tr1;
  for (const std::string& l : g_levels)
    if (fs::path(l).extension() == ".phd") tr1.push_back(l);
  return tr1;
}
void CompareLara(benchmark::State& state) { Run(state, With(With({HALVESK_CLI, "compare"}, Tr1Levels()), {"--moveable", "0"})); }
void CatTr1(benchmark::State& state) { Run(state, With({"cat"}, Tr1Levels())); }
void CatEach(benchmark::State& state) { EachLevel(state, {"cat"}, {}); }


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::error_code ec;
  if (fs::is_directory(HALVESK_LEVELS_DIR, ec))
    for (const auto& e : fs::directory_iterator(HALVESK_LEVELS_DIR))
      if (e.path().extension() != ".md") g_levels.push_back(e.path().string());
  if (g_levels.empty()) {
    std::printf("No levels in %s: nothing to measure.\n", HALVESK_LEVELS_DIR);
    return 0;
  }
  std::sort(g_levels.begin(), g_levels.end());
  const std::pair<const char*, ProcessBenchmark> subjects[] = {{"check_all", CheckAll},       {"cat_all", CatAll},
                                                 {"cues_json_each", CuesEach},  {"cat_each", CatEach},
                                                 {"tool_start", ToolStart},     {"bare_cxx_start", BareCxxStart},
                                                 {"true_start", TrueStart},     {"compare_lara", CompareLara},
                                                 {"cat_tr1", CatTr1}};
  for (auto [name, fn] : subjects) RegisterProcessBenchmark(name, fn);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto wall = [&](const char* a, const char* b) { return reporter.Wall(a, b); };
  auto cpu = [&](const char* a, const char* b) { return reporter.Cpu(a, b); };
  std::printf("\nRatios (goal), medians of 9:\n");
  std::printf("  check of %zu levels x5 / cat of them      wall %.2fx  cpu %.2fx   (at most 1.5x)\n", g_levels.size(),
              wall("check_all", "cat_all"), cpu("check_all", "cat_all"));
  std::printf("  cues --json of each / cat of each          wall %.2fx  cpu %.2fx\n", wall("cues_json_each", "cat_each"),
              cpu("cues_json_each", "cat_each"));
  std::printf("  halvesk-cli --version / bare C++ program   wall %.2fx  cpu %.2fx   (at most 2x)\n",
              wall("tool_start", "bare_cxx_start"), cpu("tool_start", "bare_cxx_start"));
  std::printf("  halvesk-cli --version / /bin/true          wall %.2fx  cpu %.2fx\n", wall("tool_start", "true_start"),
              cpu("tool_start", "true_start"));
  std::printf("  compare of Lara, the TR1 levels / cat of them  wall %.2fx  cpu %.2fx   (cpu at most 1.5x)\n",
              wall("compare_lara", "cat_tr1"), cpu("compare_lara", "cat_tr1"));
  benchmark::Shutdown();
  return 0;
}
