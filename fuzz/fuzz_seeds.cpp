// Writes seed inputs for the fuzz targets: levels of the three games made by
// the fixture writer (plain and in containers), banks of sound images, and
// catalogue text. Usage: fuzz_seeds CORPUS_ROOT
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "level/zfile.h"
#include "support/level_fixture.h"

namespace fs = std::filesystem;
using namespace halvesk;
using namespace halvesk::testing;

namespace {
// The parent folder is made on demand, so a new target's corpus needs no setup. A seed whose file
// cannot be opened is passed over and the run goes on.
void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
// The header takes the compressed size first and the unpacked size second, both as 32-bit values;
// the stream follows it directly.
std::vector<uint8_t> Container(const std::vector<uint8_t>& data) {
  const std::vector<uint8_t> stream = CompressBuffer(data);
  auto header = ZlibContainerHeader(static_cast<int32_t>(stream.size()), static_cast<int32_t>(data.size()));
  std::vector<uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}
}  // namespace

// Each seed goes into a folder named after the target that reads it. The names are fixed, so a
// second run overwrites the first one's files.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path root = argv[1];
  for (int game = 1; game <= 3; ++game) {
    LevelParts parts;
    parts.Textiles = 0;
    // Only TR1 levels carry their sounds in the level file; TR2 and TR3 take theirs from a bank.
    if (game == 1) parts.Samples = WaveImage({1, 2, 3, 4, 5});
    const std::vector<uint8_t> level = LayOutLevel(game, parts).Bytes;
    const std::string name = "tr" + std::to_string(game);
    Write(root / "fuzz_level_load" / (name + ".level"), level);
    Write(root / "fuzz_level_load" / (name + ".zlib"), Container(level));
    std::vector<uint8_t> withPlan = level;
    // The product is cut to eight bits: 0, 37, 74, and at i = 7 the 259 becomes 3. As 37 is odd,
    // the 49 bytes all differ.
    for (int i = 0; i < 49; ++i) withPlan.push_back(static_cast<uint8_t>(i * 37));
    Write(root / "fuzz_edits" / (name + ".level"), withPlan);
    // Embedded sound data of each kind, alone and after a level.
    const std::vector<uint8_t> wave = WaveImage({1, 2, 3, 4});
    const TrailerSound sound{.Id = 400, .Flags = 1, .Waves = {wave}, .BankSamples = {}};
    for (const TrailerParts& t : {TrailerParts{.Version = 6, .Sounds = {sound}, .Edits = {1, 2, 3, 4}},
                                  TrailerParts{.Version = 4, .Sounds = {sound}},
                                  TrailerParts{.Magic = "TRXI", .Version = 1, .Sounds = {sound}}}) {
      const std::vector<uint8_t> trailer = TrailerBytes(game, t);
      // Magic and version are both in the name, so the three variants of a game do not overwrite
      // each other.
      Write(root / "fuzz_embedded_data" / (name + "-" + t.Magic + std::to_string(t.Version)), trailer);
      LevelParts embedded = parts;
      embedded.Trailing = trailer;
      Write(root / "fuzz_level_load" / (name + "-" + t.Magic + std::to_string(t.Version) + ".level"), LayOutLevel(game, embedded).Bytes);
      std::vector<uint8_t> edits = {3, 0, 5, 9, 1, 2, 7, 3, 1, 2, 3, 4, 2};
      const std::vector<uint8_t> withTrailer = LayOutLevel(game, embedded).Bytes;
      edits.insert(edits.end(), withTrailer.begin(), withTrailer.end());
      Write(root / "fuzz_sound_edits" / (name + "-" + t.Magic + std::to_string(t.Version)), edits);
    }
  }
  std::vector<uint8_t> bank;
  for (uint32_t rate : {22050u, 11025u, 8000u}) {
    const std::vector<uint8_t> image = WaveImage({10, 20, 30, 40, 50, 60}, rate);
    // The images stand back to back with no gap, as the index expects of a bank.
    bank.insert(bank.end(), image.begin(), image.end());
  }
  Write(root / "fuzz_sfx_index" / "bank", bank);
  Write(root / "fuzz_sfx_index" / "bank.zlib", Container(bank));
  std::vector<uint8_t> playback = bank;
  // FuzzedDataProvider takes integers from the input's end, so these bytes become the sound tables
  // and the bank before them stays the file. The last byte, 39, picks game 1 + 39 % 3 = 1.
  for (int i = 0; i < 40; ++i) playback.push_back(static_cast<uint8_t>(i));
  Write(root / "fuzz_playback" / "bank", playback);
  for (uint32_t rate : {22050u, 11025u}) {
    std::vector<uint8_t> wav = WaveImage({10, 20, 30, 40, 50, 60}, rate);
    Write(root / "fuzz_wav_import" / ("wav" + std::to_string(rate)), wav);
    // With a chunk of another kind before the sound data.
    const uint8_t list[] = {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'};
    // Offset 36 is the 12-byte RIFF header plus a 24-byte fmt chunk, so the new chunk lands
    // between the format and the data.
    wav.insert(wav.begin() + 36, std::begin(list), std::end(list));
    // The RIFF size at offset 4 is little-endian and must grow by the 12 bytes inserted. Adding to
    // its low byte alone is enough while the sum stays below 256.
    wav[4] = static_cast<uint8_t>(wav[4] + sizeof list);
    Write(root / "fuzz_wav_import" / ("wav-list" + std::to_string(rate)), wav);
  }
  const std::string catalogue =
      "<game id=\"TR2\">\n  <moveables>\n    <moveable id=\"0\" name=\"Lara\" icon=\"\"/>\n  </moveables>\n";
  Write(root / "fuzz_catalogue" / "catalogue", std::vector<uint8_t>(catalogue.begin(), catalogue.end()));
  return 0;
}
