// Level load and save, each beside the baseline it should stay close to:
//   (a) reading + writing a level in memory  vs  memcpy of the same bytes
//   (b) the document's open + save          vs  one whole-file read and one
//                                                whole-file write of the same
//                                                bytes through the same write path
//   (c) load + save (as a container) of a ZLIB container level
//                                            vs  zlib's level-9 compress and
//                                                inflate of the same bytes
//   (d) the heap an open level keeps, as a multiple of the level's size
//                                                (plain and as a container)
//   (e) the document's open of a TR2 level with 10 MB of samples embedded
//       for TRX                              vs  a read of the file and an
//                                                inflate of its embedded stream
// on the largest real level (when ../shared/levels is there) and on a
// synthetic 30 MB level. The ratios are printed at the end.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <malloc.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

#include "anim/edit_history.h"
#include "sound/sound_table.h"
#include "level/level_io.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "model/level_document.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "support/level_fixture.h"

namespace fs = std::filesystem;
using namespace halvesk;

namespace {

struct Subject {
  std::string name;
  std::vector<uint8_t> bytes;
  int game = 0;
};

std::vector<Subject>& Subjects() {
  static std::vector<Subject> subjects;
  return subjects;
}

std::string TempFolder() {
  static std::string folder = [] {
    std::string p = (fs::temp_directory_path() / "halvesk-bench-XXXXXX").string();
    if (!mkdtemp(p.data())) std::abort();
    return p;
  }();
  return folder;
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
  std::span<const uint8_t> pieces[] = {bytes};
  ReplaceFileContents(path, pieces);
}

void MemoryRoundTrip(benchmark::State& state, const Subject* s) {
  // The image is shared as a load shares the file's: blocks refer to it.
  const auto image = std::make_shared<const Bytes>(s->bytes);
  for (auto _ : state) {
    TR2_Nivel level;
    ReadLevelBytes(*image, *GameOf(s->game), level, ImageOwner(image));
    std::vector<uint8_t> out = WriteLevelBytes(level, *GameOf(s->game));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s->bytes.size()));
}

void MemcpyBaseline(benchmark::State& state, const Subject* s) {
  for (auto _ : state) {
    std::vector<uint8_t> out(s->bytes.size());
    std::memcpy(out.data(), s->bytes.data(), s->bytes.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s->bytes.size()));
}

void LoadSave(benchmark::State& state, const Subject* s) {
  std::string path = TempFolder() + "/" + s->name;
  WriteFile(path, s->bytes);
  LevelDocument doc;
  for (auto _ : state) {
    doc.Open(path);
    doc.Save();
  }
}

void FileWorkBaseline(benchmark::State& state, const Subject* s) {
  std::string path = TempFolder() + "/" + s->name + ".base";
  WriteFile(path, s->bytes);
  // An open reads the file (and writes nothing); a save writes it again.
  for (auto _ : state) {
    FileHandle f = OpenReadOnly(path);
    std::vector<uint8_t> bytes(FileLength(f));
    ReadAt(f, 0, bytes.data(), bytes.size());
    f.Close();
    WriteFile(path, bytes);
  }
}

std::vector<uint8_t> ContainerOf(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> stream = CompressBuffer(data);
  auto header = ZlibContainerHeader(int32_t(stream.size()), int32_t(data.size()));
  std::vector<uint8_t> out(header.size() + stream.size());
  std::memcpy(out.data(), header.data(), header.size());
  std::memcpy(out.data() + header.size(), stream.data(), stream.size());
  return out;
}

void ContainerLoadSave(benchmark::State& state, const Subject* s) {
  std::string path = TempFolder() + "/" + s->name + ".zlib";
  std::vector<uint8_t> container = ContainerOf(s->bytes);
  LevelDocument doc;
  for (auto _ : state) {
    state.PauseTiming();
    WriteFile(path, container);
    state.ResumeTiming();
    doc.Open(path);
    doc.Save(true);  // kept as a container
  }
}

void ZlibBaseline(benchmark::State& state, const Subject* s) {
  std::vector<uint8_t> stream(compressBound(uLong(s->bytes.size())));
  std::vector<uint8_t> back(s->bytes.size());
  for (auto _ : state) {
    uLongf c = uLongf(stream.size());
    compress2(stream.data(), &c, s->bytes.data(), uLong(s->bytes.size()), 9);
    uLongf u = uLongf(back.size());
    uncompress(back.data(), &u, stream.data(), c);
    benchmark::DoNotOptimize(back.data());
  }
}


Subject Synthetic30MB() {
  testing::LevelParts p;
  p.Textiles = 120;
  p.Rooms.assign(60, testing::FixtureRoom{.Vertices = 1500, .Rectangles = 1200, .Triangles = 300, .Sprites = 10,
                                          .Portals = 4, .ZSectors = 24, .XSectors = 24, .Lights = 6, .StaticMeshes = 10});
  p.FloorData = 200000;
  p.MeshData = 1200000;
  p.MeshPointers = 3000;
  p.Animations = 3000;
  p.AnimCommands.assign(20000, 3);
  p.Frames = 400000;
  p.Moveables = 200;
  p.ObjectTextures = 4000;
  p.Boxes = 2000;
  p.Overlaps = 8000;
  p.Items = 500;
  p.SoundDetails = 300;
  p.SampleIndices = 400;
  return {"synthetic-30MB.tr2", testing::LayOutLevel(2, p).Bytes, 2};
}

// Memory in use: the heap's small blocks, those the allocator maps on its
// own, and the file buffers (a level's image) that are mapped apart.
size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd + FileBuffer::BytesInUse();
}

// The memory an open level keeps: the heap in use after the document's open, with the
// level still open and everything the load needed only for a while gone,
// less the heap in use before it; as a multiple of the file's size.
double MemoryKept(const Subject& s, bool container) {
  const std::string path = TempFolder() + "/" + s.name + (container ? ".kept.zlib" : ".kept");
  WriteFile(path, container ? ContainerOf(s.bytes) : s.bytes);
  const size_t before = HeapInUse();
  size_t kept = 0;
  {
    LevelDocument doc;
    doc.Open(path);
    kept = HeapInUse() - before;
  }
  return double(kept) / double(s.bytes.size());
}

// A TR2 level whose sounds are embedded for TRX: 40 sounds of 256 KiB of
// 16-bit-like samples each, as Tomb Editor writes them.
const std::vector<uint8_t>& EmbeddedLevel() {
  static const std::vector<uint8_t> bytes = [] {
    using namespace halvesk::testing;
    TrailerParts parts;
    uint32_t seed = 12345;
    for (int i = 0; i < 40; ++i) {
      std::vector<uint8_t> pcm(256 * 1024);
      for (size_t k = 0; k < pcm.size(); ++k) {
        seed = seed * 1103515245 + 12345;
        pcm[k] = static_cast<uint8_t>(128 + static_cast<int>(40 * std::sin(double(k) / (7 + i))) + ((seed >> 16) & 15));
      }
      parts.Sounds.push_back({.Id = static_cast<int16_t>(i), .Waves = {WaveImage(pcm)}});
    }
    return LayOutLevel(2, {.Trailing = TrailerBytes(2, parts)}).Bytes;
  }();
  return bytes;
}

void OpenEmbedded(benchmark::State& state) {
  const std::string path = TempFolder() + "/embedded.tr2";
  WriteFile(path, EmbeddedLevel());
  LevelDocument doc;
  for (auto _ : state) doc.Open(path);
}

// An edit of one embedded sound's settings on that level, the data encoded
// again, and its undo (the sound table put back as it was).
void EditEmbedded(benchmark::State& state) {
  TR2_Nivel level;
  ReadLevelBytes(EmbeddedLevel(), Game::TR2, level);
  const SoundTableCopy before = SoundTableCopy::Of(level);
  int volume = 1;
  for (auto _ : state) {
    SetSound(level, Game::TR2, 7, {.Volume = volume++ % 30000});
    before.PutBack(level);
  }
}

void ReadInflateBaseline(benchmark::State& state) {
  const std::string path = TempFolder() + "/embedded-base.tr2";
  WriteFile(path, EmbeddedLevel());
  // Where the trailer starts: after the classic layout of the same level.
  TR2_Nivel level;
  ReadLevelBytes(EmbeddedLevel(), Game::TR2, level);
  const size_t at = EmbeddedLevel().size() - level.Trailing.size();
  for (auto _ : state) {
    FileHandle f = OpenReadOnly(path);
    std::vector<uint8_t> bytes(FileLength(f));
    ReadAt(f, 0, bytes.data(), bytes.size());
    const uint32_t raw = ReadU32LE(bytes.data() + at + 12), stream = ReadU32LE(bytes.data() + at + 16);
    std::vector<uint8_t> payload(raw);
    uLongf got = raw;
    uncompress(payload.data(), &got, bytes.data() + at + 20, stream);
    benchmark::DoNotOptimize(payload.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::error_code ec;
  Subject largest;
  if (fs::is_directory(HALVESK_LEVELS_DIR, ec)) {
    for (const auto& e : fs::directory_iterator(HALVESK_LEVELS_DIR)) {
      if (e.path().extension() == ".md") continue;
      if (e.file_size() > largest.bytes.size()) {
        largest.name = e.path().filename().string();
        largest.bytes = ReadFileBytes(e.path().string());
      }
    }
  }
  if (!largest.bytes.empty()) {
    largest.game = ClassifyVersion(VersionWordOf(largest.bytes)).GameVersion;
    Subjects().push_back(std::move(largest));
  }
  Subjects().push_back(Synthetic30MB());

  for (const Subject& s : Subjects()) {
    std::string tag = "/" + s.name + "/" + std::to_string(s.bytes.size() / 1024) + "KiB";
    benchmark::RegisterBenchmark(("a_memory_round_trip" + tag).c_str(), MemoryRoundTrip, &s)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("a_memcpy_baseline" + tag).c_str(), MemcpyBaseline, &s)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("b_load_save" + tag).c_str(), LoadSave, &s)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("b_file_work_baseline" + tag).c_str(), FileWorkBaseline, &s)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("c_container_load_save" + tag).c_str(), ContainerLoadSave, &s)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("c_zlib_baseline" + tag).c_str(), ZlibBaseline, &s)->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("e_open_embedded/10MB", OpenEmbedded)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("e_read_inflate_baseline/10MB", ReadInflateBaseline)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("e_edit_embedded/10MB", EditEmbedded)->Unit(benchmark::kMillisecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nRatios (goal): a within 2x, b within 1.3x, c within 1.2x, d at most 1.1x, e at most 1.5x\n");
  if (reporter.times.count("e_open_embedded/10MB") && reporter.times.at("e_read_inflate_baseline/10MB") > 0)
    std::printf("  %-40s %-22s %.2fx\n", "TR2, 10 MB of samples embedded for TRX", "e_open_embedded",
                reporter.times.at("e_open_embedded/10MB") / reporter.times.at("e_read_inflate_baseline/10MB"));
  if (reporter.times.count("e_edit_embedded/10MB") && reporter.times.at("e_read_inflate_baseline/10MB") > 0)
    std::printf("  %-40s %-22s %.2fx  (no goal: an edit encodes the data again)\n", "TR2, 10 MB of samples embedded for TRX",
                "e_edit_embedded", reporter.times.at("e_edit_embedded/10MB") / reporter.times.at("e_read_inflate_baseline/10MB"));
  for (const Subject& s : Subjects()) {
    std::string tag = "/" + s.name + "/" + std::to_string(s.bytes.size() / 1024) + "KiB";
    auto ratio = [&](const char* ours, const char* base) {
      auto a = reporter.times.find(ours + tag), b = reporter.times.find(base + tag);
      if (a == reporter.times.end() || b == reporter.times.end() || b->second == 0) return;
      std::printf("  %-40s %-22s %.2fx\n", s.name.c_str(), ours, a->second / b->second);
    };
    ratio("a_memory_round_trip", "a_memcpy_baseline");
    ratio("b_load_save", "b_file_work_baseline");
    ratio("c_container_load_save", "c_zlib_baseline");
    std::printf("  %-40s %-22s %.2fx\n", s.name.c_str(), "d_memory_kept", MemoryKept(s, false));
    std::printf("  %-40s %-22s %.2fx\n", s.name.c_str(), "d_memory_kept_container", MemoryKept(s, true));
  }
  fs::remove_all(TempFolder(), ec);
  benchmark::Shutdown();
  return 0;
}
