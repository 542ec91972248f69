// Whole processes for the benchmarks that time a program's start or run:
// each spawned with its output thrown away and waited for; the children's
// CPU time is kept as the counter "cpu_ms".
#pragma once

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

// CPU time (user + system) of the children waited for so far, in seconds.
inline double ChildrenCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

// Runs argv with its output and errors thrown away and waits for it; a program that
// cannot start, or (mustSucceed) ends with another status than 0, ends the
// benchmark, since its times would measure nothing.
inline void Spawn(const std::vector<std::string>& args, bool mustSucceed = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  int status;
  waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  if (mustSucceed && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    std::fprintf(stderr, "%s did not end well (status %d)\n", args[0].c_str(), status);
    std::exit(1);
  }
}

// Runs command for each iteration and reports the children's CPU time per
// iteration as the counter "cpu_ms".
inline void RunProcess(benchmark::State& state, const std::vector<std::string>& command, bool mustSucceed = false) {
  const double before = ChildrenCpu();
  for (auto _ : state) Spawn(command, mustSucceed);
  state.counters["cpu_ms"] = (ChildrenCpu() - before) * 1000.0 / double(state.iterations());
}

// Registers a process benchmark as these are all run: whole milliseconds of
// wall time, the median of 9 repetitions.
using ProcessBenchmark = void (*)(benchmark::State&);
inline void RegisterProcessBenchmark(const char* name, ProcessBenchmark fn) {
  benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly();
}
