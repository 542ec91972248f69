// The window's share of the time a modder waits:
//   open road: OpenLevel from the chosen path to the lists filled  vs  LoadLevel alone
//   ListAnimClick on Lara's busiest animation (goal: under a millisecond)
// on the largest real level in ../shared/levels (copied to a temporary
// folder, since opening rewrites the file). Runs offscreen.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <QComboBox>
#include <QListWidget>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <map>

#include "level/level_io.h"
#include "platform/files.h"
#include "ui/application.h"
#include "ui/principal.h"

namespace fs = std::filesystem;
using namespace halvesk;

namespace {

// Answers nothing: the benchmark never reaches a dialog.
class SilentPrompts : public Prompts {
public:
  std::optional<std::string> ChooseFile(QFileDialog&) override { return std::nullopt; }
  void Message(const std::string&, const std::string&, MsgIcon, bool) override {}
  Answer Ask(const std::string&, const std::string&) override { return Answer::No; }
};

std::string g_level;
SilentPrompts g_prompts;

void LoadLevelAlone(benchmark::State& state) {
  TR2_Nivel level;
  for (auto _ : state) benchmark::DoNotOptimize(LoadLevel(level, g_level));
}

void OpenRoad(benchmark::State& state) {
  Program program;
  PrincipalFrm window(program, g_prompts);
  for (auto _ : state) window.OpenLevel(g_level);
}

void ListAnimClickBusiest(benchmark::State& state) {
  Program program;
  PrincipalFrm window(program, g_prompts);
  window.OpenLevel(g_level);
  window.ListMoveables->setCurrentIndex(0);
  window.ListMoveablesChange();
  // Lara's animation with the most play-sound commands.
  int best = 0, most = -1;
  for (int row = 0; row < window.ListAnim->count(); ++row) {
    program.Editor.CurrentAnimation = row + program.Level.Moveables[0].Animation;
    const int n = CollectSoundCommands(program.Level, program.Editor);
    if (n > most) most = n, best = row;
  }
  {
    const QSignalBlocker quiet(window.ListAnim);
    window.ListAnim->setCurrentRow(best);
  }
  for (auto _ : state) window.ListAnimClick();
  state.counters["rows"] = window.ListSoundAnim->count();
  state.counters["animation"] = best + 1;
}


}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  benchmark::Initialize(&argc, argv);
  HalveskApplication app(argc, argv);
  std::error_code ec;
  fs::path largest;
  if (fs::is_directory(HALVESK_LEVELS_DIR, ec)) {
    for (const auto& e : fs::directory_iterator(HALVESK_LEVELS_DIR)) {
      if (e.path().extension() == ".md") continue;
      if (largest.empty() || e.file_size() > fs::file_size(largest)) largest = e.path();
    }
  }
  if (largest.empty()) {
    std::printf("No levels in %s: nothing to measure.\n", HALVESK_LEVELS_DIR);
    return 0;
  }
  const fs::path folder = fs::temp_directory_path() / ("halvesk-window-bench-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  g_level = (folder / largest.filename()).string();
  fs::copy_file(largest, g_level, fs::copy_options::overwrite_existing);
  fs::permissions(g_level, fs::perms::owner_write, fs::perm_options::add);

  benchmark::RegisterBenchmark("load_level_alone", LoadLevelAlone)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("open_road", OpenRoad)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("list_anim_click", ListAnimClickBusiest)->Unit(benchmark::kMicrosecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double load = reporter.times["load_level_alone"], open = reporter.times["open_road"];
  if (load > 0) std::printf("\n%s: open road / LoadLevel = %.2fx (goal: at most 1.20x)\n", largest.filename().c_str(), open / load);
  if (reporter.times.count("list_anim_click"))
    std::printf("ListAnimClick on Lara's busiest animation: %.3f ms (goal: under 1 ms)\n",
                reporter.times["list_anim_click"] / 1000.0);
  fs::remove_all(folder, ec);
  benchmark::Shutdown();
  return 0;
}
