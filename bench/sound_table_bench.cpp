// The sound table's costs, each beside what it adds to:
//   (a) what the history now takes of the sound table for every edit (a
//       copy before, one after, and their comparison)  vs  what it takes of
//       the command stream (the copy it measures a cue edit against); and
//       a whole cue edit with its undo through the history, in microseconds
//   (b) the Sounds tab's rows (every sound's settings, samples, cues and
//       sound sources)  vs  the level sound list's rows (each sound's
//       sample count and cues)
// on each real level (when ../shared/levels is there), else on a fixture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "anim/cue_list.h"
#include "anim/edit_history.h"
#include "anim/sound_commands.h"
#include "level/level_io.h"
#include "ratio_reporter.h"
#include "sound/sound_table.h"

namespace fs = std::filesystem;
using namespace halvesk;

namespace {

struct Subject {
  std::string name;
  TR2_Nivel level;
  Game game = Game::TR1;
};

std::vector<Subject>& Subjects() {
  static std::vector<Subject> all;
  return all;
}

// One word of the command stream changed in place, as a cue's frame moved
// one frame on.
bool MoveOneWord(TR2_Nivel& level) {
  level.AnimCommands[level.AnimCommands.size() / 2] ^= 1;
  return true;
}

void CueEditWithHistory(benchmark::State& state, Subject* s) {
  EditHistory history;
  for (auto _ : state) {
    history.Do(s->level, "move", -1, MoveOneWord);
    history.Undo(s->level);
  }
}

void SoundTableKept(benchmark::State& state, Subject* s) {
  for (auto _ : state) {
    const SoundTableCopy before = SoundTableCopy::Of(s->level);
    const SoundTableCopy after = SoundTableCopy::Of(s->level);
    benchmark::DoNotOptimize(before == after);
  }
}

void CommandStreamKept(benchmark::State& state, Subject* s) {
  for (auto _ : state) {
    const CommandStreamCopy before = CommandStreamCopy::Of(s->level);
    benchmark::DoNotOptimize(before.Words.data());
  }
}

void SoundsTabRows(benchmark::State& state, Subject* s) {
  for (auto _ : state) benchmark::DoNotOptimize(DescribeSounds(s->level, s->game));
}

void LevelSoundRows(benchmark::State& state, Subject* s) {
  for (auto _ : state) benchmark::DoNotOptimize(LevelSounds(s->level, s->game));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::error_code ec;
  if (fs::is_directory(HALVESK_LEVELS_DIR, ec))
    for (const auto& e : fs::directory_iterator(HALVESK_LEVELS_DIR)) {
      if (e.path().extension() == ".md") continue;
      LevelFile f = ReadLevelFile(e.path().string());
      if (f.Layout && !f.Level.AnimCommands.empty()) Subjects().push_back({e.path().filename().string(), std::move(f.Level), *f.Layout});
    }
  if (Subjects().empty()) {
    std::printf("no levels in %s: nothing to measure\n", HALVESK_LEVELS_DIR);
    return 0;
  }
  for (Subject& s : Subjects()) {
    const std::string tag = "/" + s.name;
    benchmark::RegisterBenchmark(("a_cue_edit_with_history" + tag).c_str(), CueEditWithHistory, &s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("a_sound_table_kept" + tag).c_str(), SoundTableKept, &s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("a_command_stream_kept" + tag).c_str(), CommandStreamKept, &s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("b_sounds_tab_rows" + tag).c_str(), SoundsTabRows, &s)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("b_level_sound_rows" + tag).c_str(), LevelSoundRows, &s)->Unit(benchmark::kMicrosecond);
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios: (a) the sound table kept / the command stream kept, and a cue edit with its undo; "
              "(b) the Sounds tab's rows / the level sound list's\n");
  for (const Subject& s : Subjects()) {
    const std::string tag = "/" + s.name;
    std::printf("%-18s a %.2fx (edit and undo %.1f us)  b %.2fx (%.1f us)\n", s.name.c_str(),
                reporter.Wall("a_sound_table_kept" + tag, "a_command_stream_kept" + tag), reporter.times["a_cue_edit_with_history" + tag],
                reporter.Wall("b_sounds_tab_rows" + tag, "b_level_sound_rows" + tag), reporter.times["b_sounds_tab_rows" + tag]);
  }
  return 0;
}
