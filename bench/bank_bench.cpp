// Opening a 50 MB sound bank and listing it, as `bank list` and the bank
// view do (the file read whole, its chain of images walked and each image
// described), beside a plain read of the same file, in the same run (goal:
// within 1.5x). The bank is made of 400 PCM images of 128 KiB in a
// temporary folder. Then a sample appended to that bank together with a
// level (2 MB), as a save of a level with a new sound writes them, beside
// the level written alone: the bank is not written again, only its new
// bytes. Medians; the ratios print last.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "level/zfile.h"
#include "platform/files.h"
#include "ratio_reporter.h"
#include "sound/sound_bank.h"

namespace fs = std::filesystem;

namespace {

std::string g_bank;

// A RIFF/WAVE image of mono 16-bit PCM at 22050 Hz with `bytes` of sound.
std::vector<uint8_t> Image(uint32_t bytes, uint8_t fill) {
  std::vector<uint8_t> w;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w.push_back(static_cast<uint8_t>(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { w.push_back(static_cast<uint8_t>(v)); w.push_back(static_cast<uint8_t>(v >> 8)); };
  w.insert(w.end(), {'R', 'I', 'F', 'F'});
  u32(36 + bytes);
  w.insert(w.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);
  u16(1);
  u32(22050);
  u32(44100);
  u16(2);
  u16(16);
  w.insert(w.end(), {'d', 'a', 't', 'a'});
  u32(bytes);
  w.resize(w.size() + bytes, fill);
  return w;
}

void ReadAlone(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(halvesk::ReadFileBytes(g_bank));
}

void OpenAndList(benchmark::State& state) {
  using namespace halvesk;
  for (auto _ : state) {
    const std::vector<uint8_t> bytes = ReadFileImage(g_bank);
    const BankChain chain = ReadBankChain(bytes);
    size_t text = 0;
    for (const BankSample& s : chain.Samples) text += FormatText(s).size();
    benchmark::DoNotOptimize(text);
  }
}

std::string g_level;
const std::vector<uint8_t> g_levelBytes(2 << 20, 7);
const std::vector<uint8_t> g_sample = Image(64 * 1024, 9);

void LevelAlone(benchmark::State& state) {
  const std::span<const uint8_t> pieces[] = {g_levelBytes};
  for (auto _ : state) halvesk::ReplaceFileContents(g_level, pieces);
}

void SampleAppendedWithLevel(benchmark::State& state) {
  using namespace halvesk;
  const uint64_t length = FileLength(OpenReadOnly(g_bank));
  const std::vector<std::vector<uint8_t>> previous = {{}, g_levelBytes};
  for (auto _ : state) {
    const std::vector<NewContents> files = {{g_bank, {g_sample}, length}, {g_level, {g_levelBytes}, {}}};
    ReplaceFilesTogether(files, previous);
    state.PauseTiming();
    CutFileTo(g_bank, length);
    state.ResumeTiming();
  }
}

// The same write were the bank written whole with the new sample after
// its images, as a plain multi-file write would: the figure the append
// saves.
void BankRewrittenWithLevel(benchmark::State& state) {
  using namespace halvesk;
  const std::vector<uint8_t> bank = ReadFileBytes(g_bank);
  const std::vector<std::vector<uint8_t>> previous = {bank, g_levelBytes};
  for (auto _ : state) {
    const std::vector<NewContents> files = {{g_bank, {bank, g_sample}, {}}, {g_level, {g_levelBytes}, {}}};
    ReplaceFilesTogether(files, previous);
    state.PauseTiming();
    CutFileTo(g_bank, bank.size());
    state.ResumeTiming();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  g_bank = (fs::temp_directory_path() / ("halvesk-bank-bench-" + std::to_string(::getpid()) + ".sfx")).string();
  {
    std::vector<uint8_t> bank;
    for (int k = 0; k < 400; ++k) {
      const std::vector<uint8_t> image = Image(128 * 1024, static_cast<uint8_t>(k));
      bank.insert(bank.end(), image.begin(), image.end());
    }
    std::FILE* f = std::fopen(g_bank.c_str(), "wb");
    if (!f || std::fwrite(bank.data(), 1, bank.size(), f) != bank.size()) return 1;
    std::fclose(f);
    std::printf("bank of %zu bytes, 400 samples\n", bank.size());
  }
  RatioReporter reporter;
  benchmark::RegisterBenchmark("read_alone", ReadAlone)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("open_and_list", OpenAndList)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
  g_level = g_bank + ".tr2";
  {
    const std::span<const uint8_t> pieces[] = {g_levelBytes};
    halvesk::ReplaceFileContents(g_level, pieces);
  }
  benchmark::RegisterBenchmark("level_alone", LevelAlone)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("sample_appended_with_level", SampleAppendedWithLevel)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(9)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("bank_rewritten_with_level", BankRewrittenWithLevel)
      ->Unit(benchmark::kMillisecond)
      ->Repetitions(9)
      ->ReportAggregatesOnly(true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (goal), medians of 9:\n  a 50 MB bank opened and listed / read alone   wall %.2fx   (at most 1.5x)\n",
              reporter.Wall("open_and_list", "read_alone"));
  std::printf("  a sample appended to it with a 2 MB level / the level written alone   wall %.2fx   (the bank not rewritten)\n",
              reporter.Wall("sample_appended_with_level", "level_alone"));
  std::printf("  the same with the bank written whole / the level written alone   wall %.2fx   (what appending saves)\n",
              reporter.Wall("bank_rewritten_with_level", "level_alone"));
  fs::remove(g_bank);
  fs::remove(g_level);
  return 0;
}
