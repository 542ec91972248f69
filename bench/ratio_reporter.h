// The console reporter the benchmarks share: it also keeps each benchmark's
// time and counters (the medians when repetitions are asked for) so that main
// can print the ratios of subjects to their baselines.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
  std::map<std::string, double> times;
  std::map<std::string, std::map<std::string, double>> counters;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.aggregate_name.empty() || r.aggregate_name == "median") {
        times[r.run_name.function_name] = r.GetAdjustedRealTime();
        for (const auto& [name, c] : r.counters) counters[r.run_name.function_name][name] = c.value;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  // Subject a beside baseline b: wall time, and the "cpu_ms" counter.
  double Wall(const std::string& a, const std::string& b) { return times[a] / times[b]; }
  double Cpu(const std::string& a, const std::string& b) { return counters[a]["cpu_ms"] / counters[b]["cpu_ms"]; }
};
