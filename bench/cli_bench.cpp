// halvesk-cli beside cat of the same files, in the same run: `check` over the
// levels of ../shared/levels (goal: within 1.5x of `cat` of them) and `cues
// --json` of each level (one process a level, as cat of each level). Wall
// time, whole processes, medians over repetitions; the ratios print last.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_levels;

// Runs argv with its output thrown away and waits for it.
void Spawn(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  int status;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
}

std::vector<std::string> With(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

void CheckAll(benchmark::State& state) {
  for (auto _ : state) Spawn(With({HALVESK_CLI, "check"}, g_levels));
}
void CatAll(benchmark::State& state) {
  for (auto _ : state) Spawn(With({"cat"}, g_levels));
}
void CuesEach(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& l : g_levels) Spawn({HALVESK_CLI, "cues", l, "--json"});
}
void CatEach(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& l : g_levels) Spawn({"cat", l});
}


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
  using Fn = void (*)(benchmark::State&);
  const std::pair<const char*, Fn> subjects[] = {{"check_all", CheckAll}, {"cat_all", CatAll}, {"cues_json_each", CuesEach}, {"cat_each", CatEach}};
  for (auto [name, fn] : subjects)
    benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%zu levels: check / cat = %.2fx (goal: at most 1.5x), cues --json / cat = %.2fx\n", g_levels.size(),
              reporter.times["check_all"] / reporter.times["cat_all"], reporter.times["cues_json_each"] / reporter.times["cat_each"]);
  benchmark::Shutdown();
  return 0;
}
