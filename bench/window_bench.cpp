// The window's share of the time a modder waits:
//   open road: OpenLevel from the chosen path to the lists filled  vs  the
//              document's open alone (the read the window's open makes)
//   ListAnimClick on Lara's busiest animation (goal: under a millisecond)
//   the Timeline of the level's busiest animation, picked and drawn
//   undo and redo of a chain of 1000 adds
// on the largest real level in ../shared/levels (copied to a temporary
// folder). Runs offscreen.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <QComboBox>
#include <QListWidget>
#include <QPixmap>
#include <QTabWidget>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <map>

#include "level/level_io.h"
#include "platform/files.h"
#include "ui/application.h"
#include "anim/edit_history.h"
#include "ui/principal.h"
#include "ui/timeline.h"

namespace fs = std::filesystem;
using namespace halvesk;

namespace {

// Answers nothing: the benchmark never reaches a dialog.
class SilentPrompts : public Prompts {
public:
  std::optional<std::string> ChooseFile(QFileDialog&) override { return std::nullopt; }
  void Message(const std::string&, const std::string&, MsgIcon, bool) override {}
  Answer Ask(const std::string&, const std::string&, Choices) override { return Answer::Cancel; }
  bool Run(QDialog&) override { return false; }
};

std::string g_level;
SilentPrompts g_prompts;

// The window's settings go beside the level the benchmark copied, not to
// the user's own.
std::string TempSettings() { return g_level + ".ini"; }

void DocumentOpenAlone(benchmark::State& state) {
  LevelDocument doc;
  for (auto _ : state) benchmark::DoNotOptimize(doc.Open(g_level));
}

void OpenRoad(benchmark::State& state) {
  Program program;
  program.SettingsFile = TempSettings();
  PrincipalFrm window(program, g_prompts);
  for (auto _ : state) window.OpenLevel(g_level);
}

void ListAnimClickBusiest(benchmark::State& state) {
  Program program;
  program.SettingsFile = TempSettings();
  PrincipalFrm window(program, g_prompts);
  window.OpenLevel(g_level);
  program.Picked.ChooseMoveable(0);
  // Lara's animation with the most play-sound commands.
  int best = 0, most = -1;
  for (int row = 0; row < window.ListAnim->count(); ++row) {
    program.Editor.CurrentAnimation = row + program.Doc.Level().Moveables[0].Animation;
    const int n = CollectSoundCommands(program.Doc.Level(), program.Editor);
    if (n > most) most = n, best = row;
  }
  // The animation chosen again, as a click on its row after another's: every
  // view that follows the chosen animation (rows, markers, preview) redone.
  const int32_t animation = best + static_cast<int32_t>(program.Doc.Level().Moveables[0].Animation);
  for (auto _ : state) {
    program.Picked.ChooseAnimation(-1);
    program.Picked.ChooseAnimation(animation);
  }
  state.counters["rows"] = window.ListSoundAnim->count();
  state.counters["animation"] = best + 1;
}


// Shows the level's animation with the most cues (any moveable) in the
// window, through the lists as a user picks it; returns its cue count.
int ChooseBusiestAnimation(Program& program, PrincipalFrm& window) {
  const TR2_Nivel& level = program.Doc.Level();
  int best = -1, most = -1;
  for (uint32_t a = 0; a < level.NumAnimations; ++a) {
    program.Editor.CurrentAnimation = static_cast<int32_t>(a);
    const int n = CollectSoundCommands(level, program.Editor);
    if (n > most) most = n, best = static_cast<int>(a);
  }
  for (uint32_t m = 0; m < level.NumMoveables; ++m) {
    const int count = AnimationCountOf(level, static_cast<int32_t>(m));
    const int first = level.Moveables[m].Animation;
    if (count <= 0 || best < first || best >= first + count) continue;
    window.ListMoveables->setCurrentIndex(static_cast<int>(m));
    program.Picked.ChooseMoveable(static_cast<int32_t>(m));
    window.ListAnim->setCurrentRow(best - first);
    return most;
  }
  return 0;
}

// Drawing the Timeline of the busiest animation: picking it (the lists and
// the markers made again) and painting the view.
void TimelineBusiest(benchmark::State& state) {
  Program program;
  program.SettingsFile = TempSettings();
  PrincipalFrm window(program, g_prompts);
  window.resize(window.size());
  window.OpenLevel(g_level);
  const int cues = ChooseBusiestAnimation(program, window);
  window.TabControl1->setCurrentIndex(1);
  QPixmap canvas(window.Timeline->size());
  const int32_t animation = program.Picked.Animation();
  for (auto _ : state) {
    program.Picked.ChooseAnimation(-1);
    program.Picked.ChooseAnimation(animation);
    window.Timeline->render(&canvas);
  }
  state.counters["cues"] = cues;
}

// Undoing, then redoing, a chain of 1000 adds to one animation.
constexpr int kChain = 1000;
void UndoChain(benchmark::State& state) {
  TR2_Nivel level = ReadLevelFile(g_level).Level;
  EditorState editor;
  editor.CurrentAnimation = static_cast<int32_t>(level.NumAnimations / 2);
  EditHistory history;
  for (int i = 0; i < kChain; ++i)
    history.Do(level, "Add", editor.CurrentAnimation, [&](TR2_Nivel& l) { return AddSoundCommand(l, editor, 0, 1); });
  for (auto _ : state) {
    while (history.CanUndo()) history.Undo(level);
    while (history.CanRedo()) history.Redo(level);
  }
  state.counters["edits"] = static_cast<double>(history.Size());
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

  benchmark::RegisterBenchmark("document_open_alone", DocumentOpenAlone)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("open_road", OpenRoad)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("list_anim_click", ListAnimClickBusiest)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("timeline_busiest", TimelineBusiest)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("undo_redo_chain_1000", UndoChain)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double load = reporter.times["document_open_alone"], open = reporter.times["open_road"];
  if (load > 0)
    std::printf("\n%s: open road / the document's open = %.2fx (goal: at most 1.20x)\n", largest.filename().c_str(), open / load);
  if (reporter.times.count("list_anim_click"))
    std::printf("ListAnimClick on Lara's busiest animation: %.3f ms (goal: under 1 ms)\n",
                reporter.times["list_anim_click"] / 1000.0);
  if (reporter.times.count("timeline_busiest"))
    std::printf("Timeline of the level's busiest animation, picked and drawn: %.3f ms\n", reporter.times["timeline_busiest"] / 1000.0);
  if (reporter.times.count("undo_redo_chain_1000"))
    std::printf("Undo then redo of a chain of %d adds: %.2f ms\n", kChain, reporter.times["undo_redo_chain_1000"]);
  fs::remove_all(folder, ec);
  benchmark::Shutdown();
  return 0;
}
