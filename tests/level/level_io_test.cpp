#include <algorithm>
#include <gtest/gtest.h>

#include <tuple>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

#include "level/level_io.h"
#include "model/level_document.h"
#include "level/level_layout.h"
#include "level/level_check.h"
#include "level/zfile.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"
#include "support/read_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

struct VersionCase {
  const char* name;
  int game;
  uint32_t word;
};

const VersionCase kVersions[] = {
    {"TR1", 1, 0x00000020},
    {"TR2", 2, 0x0000002D},
    {"TR3_FF08", 3, 0xFF080038},
    {"TR3_FF18", 3, 0xFF180038},
};

void PrintTo(const VersionCase& v, std::ostream* os) { *os << v.name; }

LevelParts PartsFor(const VersionCase& v) {
  LevelParts parts;
  parts.Version = v.word;
  if (v.game == 1) {
    parts.Samples = WaveImage({1, 2, 3, 4});
    auto second = WaveImage({9, 8, 7});
    parts.Samples.insert(parts.Samples.end(), second.begin(), second.end());
  }
  parts.Trailing = {'T', 'R', 'X', 'J', 1, 2, 3};
  return parts;
}

uint16_t U16At(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
uint32_t U32At(const std::vector<uint8_t>& b, size_t at) { return U16At(b, at) | uint32_t(U16At(b, at + 2)) << 16; }

class LevelRoundTrip : public ::testing::TestWithParam<VersionCase> {};

TEST_P(LevelRoundTrip, LoadThenSaveIsByteIdentical) {
  const VersionCase& v = GetParam();
  LaidOutLevel file = LayOutLevel(v.game, PartsFor(v));
  TempDir dir;
  std::string path = dir.File("level");
  WriteBytes(path, file.Bytes);

  TR2_Nivel level;
  ASSERT_EQ(ReadLevelInto(level, path), v.game);
  EXPECT_EQ(ReadBytes(path), file.Bytes) << "the load's rewrite changed the file";
  EXPECT_EQ(level.Version, v.word);
  EXPECT_EQ(level.Trailing, PartsFor(v).Trailing);

  std::string saved = dir.File("saved");
  SaveLevel(level, saved, *GameOf(v.game));
  EXPECT_EQ(ReadBytes(saved), file.Bytes);
}

// The demo releases of TR1 and TR2 keep the palette (TR1) or the light
// map (TR2) after the sprite sequences: such a level is read from there,
// edited and written back in its own layout.
TEST(LevelLoad, DemoLayoutsReadAndSaveInTheirOwnLayout) {
  for (int game : {1, 2}) {
    SCOPED_TRACE("TR" + std::to_string(game));
    LevelParts parts;
    parts.Demo = true;
    if (game == 1) parts.Samples = WaveImage({1, 2, 3, 4});
    const LaidOutLevel file = LayOutLevel(game, parts);
    TempDir dir;
    const std::string path = dir.File(game == 1 ? "demo.phd" : "demo.tr2");
    WriteBytes(path, file.Bytes);
    TR2_Nivel level;
    ASSERT_EQ(ReadLevelInto(level, path), game);
    EXPECT_TRUE(level.DemoLayout);
    const char* moved = game == 1 ? "Palette" : "LightMap";
    const uint8_t* block = game == 1 ? level.Palette.data() : level.LightMap.data();
    EXPECT_TRUE(std::equal(block, block + (game == 1 ? 768 : 8192), file.Bytes.begin() + static_cast<long>(file.At.at(moved))));
    EXPECT_EQ(level.NumCinematicFrames, parts.CinematicFrames);
    SaveLevel(level, path, *GameOf(game));
    EXPECT_EQ(ReadBytes(path), file.Bytes);
    // An edit moves what follows the commands, and the block stays where
    // the demo keeps it.
    level.AnimCommands.push_back(0);
    ++level.NumAnimCommandWords;
    SaveLevel(level, path, *GameOf(game));
    TR2_Nivel again;
    ASSERT_EQ(ReadLevelInto(again, path), game);
    EXPECT_TRUE(again.DemoLayout);
    EXPECT_EQ(WriteLevelBytes(again, *GameOf(game)), WriteLevelBytes(level, *GameOf(game)));
    // The full games' levels are not taken for demos.
    WriteBytes(path, LayOutLevel(game, LevelParts{.Samples = parts.Samples}).Bytes);
    ASSERT_EQ(ReadLevelInto(again, path), game);
    EXPECT_FALSE(again.DemoLayout);
  }
}

// A loaded level's blocks refer to the image it was read from. The level
// and its copies keep that image alive on their own: the file, the record
// first loaded and the buffer may all go.
TEST_P(LevelRoundTrip, LoadedBlocksOutliveFileAndRecord) {
  const VersionCase& v = GetParam();
  LevelParts parts = PartsFor(v);
  parts.Textiles = 2;  // blocks large enough to be written from where they lie
  parts.MeshData = 40000;
  LaidOutLevel file = LayOutLevel(v.game, parts);
  TempDir dir;
  std::string path = dir.File("level");
  WriteBytes(path, file.Bytes);

  TR2_Nivel copy;
  {
    TR2_Nivel level;
    ASSERT_EQ(ReadLevelInto(level, path), v.game);
    copy = level;
    ASSERT_EQ(ReadLevelInto(level, path), v.game);  // the first image's last holder is now copy
  }
  WriteBytes(path, std::vector<uint8_t>(file.Bytes.size(), 0xEE));

  const LevelPieces pieces = GatherLevelBytes(copy, *GameOf(v.game));
  std::vector<uint8_t> joined;
  for (std::span<const uint8_t> p : pieces.Pieces) joined.insert(joined.end(), p.begin(), p.end());
  EXPECT_EQ(joined, file.Bytes);
  EXPECT_EQ(pieces.Size, file.Bytes.size());
  EXPECT_LT(pieces.Small.size(), file.Bytes.size() / 2) << "large blocks are not copied";

  SaveLevel(copy, path, *GameOf(v.game));
  EXPECT_EQ(ReadBytes(path), file.Bytes);
}

// Fields land where their game's layout puts them.
TEST_P(LevelRoundTrip, FieldsComeFromTheirPlaceInTheFile) {
  const VersionCase& v = GetParam();
  LaidOutLevel file = LayOutLevel(v.game, PartsFor(v));
  const auto& b = file.Bytes;
  TR2_Nivel level;
  ReadLevelBytes(b, *GameOf(v.game), level);

  // The palette (after the light map in TR1) and the object textures (after
  // the animated textures in TR3).
  EXPECT_EQ(level.Palette[0], b[file.At.at("Palette")]);
  EXPECT_EQ(level.Palette[767], b[file.At.at("Palette") + 767]);
  EXPECT_EQ(level.ObjectTextures.front(), b[file.At.at("ObjectTextures")]);
  EXPECT_EQ(level.LightMap[0], b[file.At.at("LightMap")]);

  // Sector: 01 00 02 00 0A 0B 0C 0D.
  const TR2_Sector& s = level.Rooms[0].Sectors[0];
  EXPECT_EQ(s.FDIndex, 1);
  EXPECT_EQ(s.BoxIndex, 2);
  EXPECT_EQ(s.RoomBelow, 0x0A);
  EXPECT_EQ(s.Floor, 0x0B);
  EXPECT_EQ(s.RoomAbove, 0x0C);
  EXPECT_EQ(s.Ceiling, 0x0D);
  EXPECT_EQ(level.Rooms[0].Sectors.size(), 6u);
  EXPECT_TRUE(level.Rooms[1].Sectors.empty());
  EXPECT_TRUE(level.Rooms[2].Sectors.empty());

  // The words after the sectors: one, two or three of them by game.
  const TR2_Room& room = level.Rooms[1];
  EXPECT_EQ(room.AmbientIntensity1, 0x1111);
  if (v.game != 1) {
    EXPECT_EQ(room.AmbientIntensity2, 0x2222);
  }
  if (v.game == 2) {
    EXPECT_EQ(room.LightMode, 0x3333);
  }
  EXPECT_EQ(room.AlternateRoom, 0x4444);
  EXPECT_EQ(room.Flags, 0x5555);

  // Short TR1 records: the light's Fade1 follows Intensity1 at offset 14.
  size_t light = file.At.at("Light0");
  EXPECT_EQ(level.Rooms[0].Lights[0].Fade1, U32At(b, light + (v.game == 1 ? 14 : 16)));
  size_t mesh = file.At.at("RoomMesh0");
  EXPECT_EQ(level.Rooms[0].StaticMeshes[0].ObjectID, U16At(b, mesh + (v.game == 1 ? 16 : 18)));
  size_t vertex = file.At.at("Vertex0");
  EXPECT_EQ(level.Rooms[0].RoomData.Vertices[1].Coords[0], int16_t(U16At(b, vertex + (v.game == 1 ? 8 : 12))));
  size_t items = file.At.at("Items");
  EXPECT_EQ(level.Items[0].Flags, U16At(b, items + (v.game == 1 ? 20 : 22)));

  // Zones are sized by the box count: 6 or 10 words a box.
  EXPECT_EQ(level.Zones.size(), (v.game == 1 ? 12u : 20u) * 3);
  EXPECT_EQ(level.Zones.front(), b[file.At.at("Zones")]);

  if (v.game == 1) {
    EXPECT_EQ(level.SamplesBase, static_cast<int32_t>(file.At.at("Samples")));
    EXPECT_EQ(level.NumSamples, level.Samples.size());
  }
  EXPECT_EQ(level.AnimCommands, (std::vector<int16_t>{5, 10, 0x4005, 3, 5, 11, 0x0002}));
}

// What a TR1 file lacks never reaches it, whatever the record holds.
TEST_P(LevelRoundTrip, ShortRecordsIgnoreFieldsTheGameLacks) {
  const VersionCase& v = GetParam();
  LaidOutLevel file = LayOutLevel(v.game, PartsFor(v));
  TR2_Nivel level;
  ReadLevelBytes(file.Bytes, *GameOf(v.game), level);
  if (v.game == 1) {
    level.Rooms[0].RoomData.Vertices[0].Lighting2 = 0x7777;
    level.Rooms[0].Lights[0].Fade2 = 0x7777;
    level.Rooms[0].StaticMeshes[0].Intensity2 = 0x7777;
    level.Items[0].Intensity2 = 0x7777;
    level.Palette16.fill(0x77);
    level.SoundMapTR2.fill(0x77);
  }
  EXPECT_EQ(WriteLevelBytes(level, *GameOf(v.game)), file.Bytes);
}

INSTANTIATE_TEST_SUITE_P(Versions, LevelRoundTrip, ::testing::ValuesIn(kVersions),
                         [](const auto& info) { return std::string(info.param.name); });

// Nothing of the previous level outlives an open: a TR1 level opened after
// a TR2 one holds no TR2 sound map, box array or textures (which would also
// keep the previous file's image in memory).
TEST(LevelLoad, NothingOfThePreviousLevelSurvivesAnOpen) {
  TempDir dir;
  TR2_Nivel level;
  WriteBytes(dir.File("a.tr2"), LayOutLevel(2).Bytes);
  ASSERT_EQ(ReadLevelInto(level, dir.File("a.tr2")), 2);
  ASSERT_FALSE(level.Textile16.empty());
  LevelParts noSamples;
  WriteBytes(dir.File("b.phd"), LayOutLevel(1, noSamples).Bytes);
  level.SamplesBase = 4321;
  ASSERT_EQ(ReadLevelInto(level, dir.File("b.phd")), 1);
  const TR2_Nivel fresh;
  EXPECT_EQ(level.SoundMapTR2, fresh.SoundMapTR2);
  EXPECT_TRUE(level.BoxesTR2.empty());
  EXPECT_TRUE(level.Textile16.empty());
  EXPECT_EQ(level.SamplesBase, 0);
}

TEST(LevelLoad, LargeArraysRoundTrip) {
  LevelParts parts;
  parts.AnimCommands.assign(40000, 3);
  parts.FloorData = 40000;
  parts.Rooms = {FixtureRoom{.Vertices = 33000, .ZSectors = 200, .XSectors = 200}};
  LaidOutLevel file = LayOutLevel(2, parts);
  TR2_Nivel level;
  ReadLevelBytes(file.Bytes, Game::TR2, level);
  EXPECT_EQ(level.NumAnimCommandWords, 40000u);
  EXPECT_EQ(level.Rooms[0].Sectors.size(), 40000u);
  EXPECT_EQ(WriteLevelBytes(level, Game::TR2), file.Bytes);
}

// A container level opens without being written; a save writes it plain
// with what followed the stream after the level's bytes, and a container
// save puts those bytes back after a fresh stream, C counting the same
// share of them.
TEST(LevelLoad, ContainerOpensUnchangedAndSavesKeepTheBytesAfterItsStream) {
  TempDir dir;
  LaidOutLevel file = LayOutLevel(3);
  std::vector<uint8_t> stream = CompressBuffer(file.Bytes);
  const std::string tail = "TAILBYTES";
  // C counts the stream and the first four bytes of the tail.
  auto header = ZlibContainerHeader(static_cast<int32_t>(stream.size()) + 4, static_cast<int32_t>(file.Bytes.size()));
  std::vector<uint8_t> container(header.begin(), header.end());
  container.insert(container.end(), stream.begin(), stream.end());
  container.insert(container.end(), tail.begin(), tail.end());
  std::string path = dir.File("level.tr2");
  WriteBytes(path, container);

  TR2_Nivel level;
  ASSERT_EQ(ReadLevelInto(level, path), 3);
  EXPECT_EQ(ReadBytes(path), container);

  SaveLevel(level, path, Game::TR3, true);
  const std::vector<uint8_t> again = ReadBytes(path);
  EXPECT_EQ(again, container) << "a level-9 container of the same data, with its tail";

  SaveLevel(level, path, Game::TR3);
  std::vector<uint8_t> plain = file.Bytes;
  plain.insert(plain.end(), tail.begin(), tail.end());
  EXPECT_EQ(ReadBytes(path), plain);
}

// Data held in a ZLIB container.
std::vector<uint8_t> Container(const std::vector<uint8_t>& data) {
  const std::vector<uint8_t> stream = CompressBuffer(data);
  const auto header = ZlibContainerHeader(static_cast<int32_t>(stream.size()), static_cast<int32_t>(data.size()));
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), stream.begin(), stream.end());
  return bytes;
}

// Gives a level read for its records the blocks of the same level read whole.
void PutBackBlocks(TR2_Nivel& records, const TR2_Nivel& whole) {
  for (size_t r = 0; r < records.Rooms.size(); ++r) {
    TR2_Room& to = records.Rooms[r];
    const TR2_Room& from = whole.Rooms[r];
    to.RoomData.Rectangles = from.RoomData.Rectangles;
    to.RoomData.Triangles = from.RoomData.Triangles;
    to.RoomData.Sprites = from.RoomData.Sprites;
    to.Portals = from.Portals;
  }
  for (Block TR2_Nivel::*b :
       {&TR2_Nivel::Textile8, &TR2_Nivel::Textile16, &TR2_Nivel::FloorData, &TR2_Nivel::MeshData, &TR2_Nivel::MeshPointers,
        &TR2_Nivel::StateChanges, &TR2_Nivel::AnimDispatches, &TR2_Nivel::MeshTrees, &TR2_Nivel::Frames,
        &TR2_Nivel::StaticMeshes, &TR2_Nivel::SpriteTextures, &TR2_Nivel::SpriteSequences, &TR2_Nivel::Cameras,
        &TR2_Nivel::SoundSources, &TR2_Nivel::BoxesTR1, &TR2_Nivel::BoxesTR2, &TR2_Nivel::Overlaps, &TR2_Nivel::Zones,
        &TR2_Nivel::AnimatedTextures, &TR2_Nivel::ObjectTextures, &TR2_Nivel::CinematicFrames, &TR2_Nivel::DemoData,
        &TR2_Nivel::Samples})
    records.*b = whole.*b;
}

// A level read for its records (the folder's scan, compare) holds every
// record and word of the level read whole, in every game's layout, the
// demos' and a container's, with large blocks between them (read in
// stretches); its opaque blocks are empty, and it cannot be written so.
TEST(LevelLoad, ReadOfTheRecordsHoldsAllButTheBlocks) {
  for (int game : {1, 2, 3})
    for (bool demo : {false, true})
      for (bool container : {false, true}) {
        if (demo && game == 3) continue;
        SCOPED_TRACE("TR" + std::to_string(game) + (demo ? " demo" : "") + (container ? " container" : ""));
        LevelParts parts{.Textiles = 2, .MeshData = 150000, .Frames = 90000, .Demo = demo};
        if (game == 1) parts.Samples = WaveImage(std::vector<uint8_t>(300000, 7));
        parts.Trailing = {'T', 'R', 'X', 'J', 4, 0};
        const LaidOutLevel file = LayOutLevel(game, parts);
        TempDir dir;
        const std::string path = dir.File("level");
        WriteBytes(path, container ? Container(file.Bytes) : file.Bytes);
        const LevelFile whole = ReadLevelFile(path), records = ReadLevelFileRecords(path);
        ASSERT_TRUE(whole.Layout && records.Layout);
        EXPECT_EQ(records.Layout, whole.Layout);
        EXPECT_EQ(records.Compressed, container);
        EXPECT_EQ(records.Level.DemoLayout, demo);
        EXPECT_EQ(records.Level.Trailing, parts.Trailing);
        EXPECT_TRUE(records.Level.MeshData.empty() && records.Level.Frames.empty() && records.Level.Samples.empty());
        EXPECT_THROW(WriteLevelBytes(records.Level, *records.Layout), std::logic_error);
        TR2_Nivel filled = records.Level;
        PutBackBlocks(filled, whole.Level);
        EXPECT_EQ(WriteLevelBytes(filled, *records.Layout), file.Bytes);
      }
}


TEST(LevelLoad, RefusedFilesShowTheirMessageAndStayUnchanged) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string text, caption;
    MsgIcon icon;
  };
  std::vector<uint8_t> textures = LayOutLevel(3, LevelParts{.Version = 0xFF180034}).Bytes;
  std::string text = "This is a text file.\r\nNot a level.\r\n";
  const std::string kNotALevel =
      "Error Reading File: level is not a level of TR1, TR2 or TR3: its first four bytes name none of the games";
  const Case cases[] = {
      {"textures only", textures, "This level only contains Textures", "Wrong File", MsgIcon::Warning},
      {"text file", std::vector<uint8_t>(text.begin(), text.end()), kNotALevel, "Error", MsgIcon::Error},
      {"word -1", {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, kNotALevel, "Error", MsgIcon::Error},
      {"a container of text", Container(std::vector<uint8_t>(text.begin(), text.end())), kNotALevel, "Error", MsgIcon::Error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string path = dir.File("level");
    WriteBytes(path, c.bytes);
    ::chmod(path.c_str(), 0444);
    // The document's open, as the window and the tool make it, with a level
    // open before.
    const std::string good = dir.File("good.tr2");
    WriteBytes(good, LayOutLevel(2).Bytes);
    LevelDocument doc;
    ASSERT_FALSE(doc.Open(good));
    const std::optional<LevelDocument::Refused> refused = doc.Open(path);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Text, c.text);
    EXPECT_EQ(MessageFor(refused->Why).Caption, c.caption);
    EXPECT_EQ(MessageFor(refused->Why).Icon, c.icon);
    EXPECT_EQ(ReadBytes(path), c.bytes);
    EXPECT_EQ(doc.Path(), good) << "a refused file leaves the open level exactly as it was";
    // Its first bytes tell: no further read is made (one would fail here),
    // however large the file, in the document's open and in a check.
    InjectFileFault(FileOp::Read, EIO, 1);
    EXPECT_EQ(ReadLevelFile(path).Refusal, c.text);
    ClearFileFaults();
    std::vector<uint8_t> buffer;
    TR2_Nivel scratch;
    InjectFileFault(FileOp::Read, EIO, 1);
    EXPECT_EQ(CheckLevelFile(path, buffer, scratch).What, LevelCheck::Result::Refused);
    ClearFileFaults();
    EXPECT_EQ(doc.GameVersion(), 2);
    struct stat st;
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0444u) << "no permission bit is changed";
  }
}

// A file that ends early, or whose count needs more bytes than it has, is
// refused whole: the record and the file stay as they were.
TEST(LevelLoad, TruncatedFilesAreRefusedAndChangeNothing) {
  TempDir dir;
  TR2_Nivel level;
  WriteBytes(dir.File("good.tr2"), LayOutLevel(2).Bytes);
  ASSERT_EQ(ReadLevelInto(level, dir.File("good.tr2")), 2);
  const std::vector<uint8_t> before = WriteLevelBytes(level, Game::TR2);

  for (int game : {1, 2, 3}) {
    LaidOutLevel file = LayOutLevel(game, LevelParts{.Samples = WaveImage({1, 2, 3})});
    // Each cut says the part the file ends before.
    std::vector<std::tuple<std::string, std::vector<uint8_t>, std::string>> damaged;
    for (auto [at, part] : {std::pair{"Sector0", "rooms"}, {"Light1", "rooms"}, {"NumAnimations", "animations"},
                            {"Zones", "zones"}, {"LightMap", "light map"}, {"SoundMap", "sound map"},
                            {"NumSampleIndices", "sample indices"}}) {
      size_t cut = file.At.at(at) + 1;
      damaged.emplace_back(std::string("cut in ") + at, std::vector<uint8_t>(file.Bytes.begin(), file.Bytes.begin() + cut),
                           std::string("The file ends before its ") + part + ", as if cut short");
    }
    damaged.emplace_back("cut inside the version word", std::vector<uint8_t>(file.Bytes.begin(), file.Bytes.begin() + 2),
                         "The file ends before its version word, as if cut short");
    damaged.emplace_back("empty", std::vector<uint8_t>{}, "The file is empty");
    std::vector<uint8_t> huge = file.Bytes;
    size_t at = file.At.at("NumFloorData");
    huge[at] = huge[at + 1] = huge[at + 2] = huge[at + 3] = 0xFF;

    for (const auto& [what, bytes, told] : damaged) {
      SCOPED_TRACE("TR" + std::to_string(game) + " " + what);
      std::string path = dir.File("bad");
      WriteBytes(path, bytes);
      try {
        ReadLevelInto(level, path);
        ADD_FAILURE() << "loaded";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 100);
        EXPECT_EQ(std::string(e.what()), told + " (" + path + ")");
      }
      EXPECT_EQ(ReadBytes(path), bytes);
      EXPECT_EQ(WriteLevelBytes(level, Game::TR2), before);
      // A read of the records alone, which skips the blocks, tells the same.
      try {
        ReadLevelFileRecords(path);
        ADD_FAILURE() << "records read";
      } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()), told + " (" + path + ")");
      }
    }

    // A count asking for more than the whole file holds is no count of this
    // layout: the file is complete but of another layout, and says so.
    SCOPED_TRACE("TR" + std::to_string(game) + " count far beyond the file");
    std::string path = dir.File("other.tr2");
    WriteBytes(path, huge);
    try {
      ReadLevelInto(level, path);
      ADD_FAILURE() << "loaded";
    } catch (const ELayoutMismatch& e) {
      EXPECT_EQ(std::string(e.what()),
                path + " is not a PC level of TR1, TR2 or TR3: its layout does not match (a demo or console version?)");
    }
    EXPECT_EQ(WriteLevelBytes(level, Game::TR2), before);
    EXPECT_THROW(ReadLevelFileRecords(path), ELayoutMismatch);
  }
}

// Every way a write-back can fail gives its own text naming the file, and
// leaves the file as it was (bytes, mode, owner) with no stray file.
TEST(LevelSave, FailedWriteKeepsTheOriginal) {
  struct Case {
    FileOp op;
    int err;
    std::string text;
  };
  const Case cases[] = {
      {FileOp::Create, ENOSPC, "Disk full"},
      {FileOp::Write, ENOSPC, "Disk full"},
      {FileOp::Write, EIO, std::strerror(EIO)},
      {FileOp::Sync, EIO, std::strerror(EIO)},
      {FileOp::Rename, EBUSY, std::strerror(EBUSY)},
      {FileOp::Open, EROFS, "File access denied"},  // the file itself may not be written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    std::string path = dir.File("level.tr2");
    LaidOutLevel file = LayOutLevel(2);
    WriteBytes(path, file.Bytes);
    TR2_Nivel level;
    ASSERT_EQ(ReadLevelInto(level, path), 2);
    level.AnimCommands[1] = 99;
    ::chmod(path.c_str(), 0604);
    struct stat before;
    ::stat(path.c_str(), &before);

    InjectFileFault(c.op, c.err);
    try {
      SaveLevel(level, path, Game::TR2);
      ADD_FAILURE() << "saved";
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), c.text + " (" + path + ")");
    }
    ClearFileFaults();
    EXPECT_EQ(ReadBytes(path), file.Bytes);
    struct stat after;
    ::stat(path.c_str(), &after);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"level.tr2"});
  }
}

// Opening a level writes nothing: its bytes, permission bits and
// modification time stay as they were, for a plain file and a container,
// whatever its mode (a file that cannot be read is refused, unchanged).
TEST(LevelLoad, OpeningWritesNothing) {
  const LaidOutLevel file = LayOutLevel(3);
  const std::vector<uint8_t> stream = CompressBuffer(file.Bytes);
  auto header = ZlibContainerHeader(static_cast<int32_t>(stream.size()), static_cast<int32_t>(file.Bytes.size()));
  std::vector<uint8_t> container(header.begin(), header.end());
  container.insert(container.end(), stream.begin(), stream.end());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    mode_t mode;
    bool readable;  // as root, only an injected failure stops the read
  };
  const Case cases[] = {
      {"plain, 644", file.Bytes, 0644, true},
      {"plain, read-only 444", file.Bytes, 0444, true},
      {"container, 444", container, 0444, true},
      {"plain, 000 and unreadable", file.Bytes, 0000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string path = dir.File("level.tr2");
    WriteBytes(path, c.bytes);
    ::chmod(path.c_str(), c.mode);
    const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), past, 0);
    TR2_Nivel level;
    if (c.readable) {
      EXPECT_EQ(ReadLevelInto(level, path), 3);
    } else {
      InjectFileFault(FileOp::Open, EACCES);
      EXPECT_THROW(ReadLevelInto(level, path), EInOutError);
      ClearFileFaults();
    }
    struct stat st;
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(ReadBytes(path), c.bytes);
    EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"level.tr2"});
  }
}

// The same failures on a real file system, where the machine lets the test
// mount one: a small tmpfs that holds the level once but not twice, and a
// read-only bind mount.
class MountedFolder : public ::testing::Test {
protected:
  bool Mount(const std::string& options, const char* type = "tmpfs", const char* source = "tmpfs", unsigned long flags = 0) {
    return ::mount(source, dir.Path().c_str(), type, flags, options.empty() ? nullptr : options.c_str()) == 0 && (mounted = true);
  }
  void TearDown() override {
    if (mounted) ::umount2(dir.Path().c_str(), MNT_DETACH);
  }
  TempDir dir;
  bool mounted = false;
};

TEST_F(MountedFolder, FullDiskKeepsTheLevel) {
  const LaidOutLevel file = LayOutLevel(1);
  const size_t room = (file.Bytes.size() + 8191) / 4096 * 4096;
  if (!Mount("size=" + std::to_string(room))) GTEST_SKIP() << "cannot mount a tmpfs here";
  const std::string path = dir.File("level.phd");
  WriteBytes(path, file.Bytes);
  TR2_Nivel level;
  ASSERT_EQ(ReadLevelInto(level, path), 1);
  level.AnimCommands[1] = 7;
  try {
    SaveLevel(level, path, Game::TR1);
    ADD_FAILURE() << "saved on a full disk";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Disk full (" + path + ")");
  }
  EXPECT_EQ(ReadBytes(path), file.Bytes);
  EXPECT_EQ(ListFolder(dir.Path()), std::vector<std::string>{"level.phd"});
}

TEST_F(MountedFolder, ReadOnlyMountOpensAndRefusesSave) {
  const LaidOutLevel file = LayOutLevel(2);
  WriteBytes(dir.File("level.tr2"), file.Bytes);
  if (!Mount("", nullptr, dir.Path().c_str(), MS_BIND) ||
      ::mount(nullptr, dir.Path().c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
    GTEST_SKIP() << "cannot make a read-only bind mount here";
  TR2_Nivel level;
  ASSERT_EQ(ReadLevelInto(level, dir.File("level.tr2")), 2);
  EXPECT_EQ(level.NumRooms, 3);
  try {
    SaveLevel(level, dir.File("level.tr2"), Game::TR2);
    ADD_FAILURE() << "saved on a read-only mount";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "File access denied (" + dir.File("level.tr2") + ")");
  }
  EXPECT_EQ(ReadBytes(dir.File("level.tr2")), file.Bytes);
}

TEST(LevelSave, KeepsPermissionBitsAndTrailingBytes) {
  TempDir dir;
  std::string path = dir.File("level.phd");
  LaidOutLevel file = LayOutLevel(1, LevelParts{.Trailing = {'T', 'R', 'X', 'J', 0, 0, 9}});
  WriteBytes(path, file.Bytes);
  ::chmod(path.c_str(), 0640);
  TR2_Nivel level;
  ASSERT_EQ(ReadLevelInto(level, path), 1);
  level.AnimCommands[1] = 42;
  SaveLevel(level, path, Game::TR1);
  std::vector<uint8_t> saved = ReadBytes(path);
  std::vector<uint8_t> expected = file.Bytes;
  size_t at = file.At.at("NumAnimCommands") + 4 + 2;
  expected[at] = 42;
  expected[at + 1] = 0;
  EXPECT_EQ(saved, expected);
  struct stat st;
  ::stat(path.c_str(), &st);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A damaged container names the file once.
TEST(LevelLoad, DamagedContainerNamesTheFileOnce) {
  TempDir dir;
  const std::string path = dir.File("z.tr2");
  std::vector<uint8_t> file = {'Z', 'L', 'I', 'B', 4, 0, 0, 0, 100, 0, 0, 0, 1, 2, 3, 4};
  WriteBytes(path, file);
  TR2_Nivel level;
  for (auto load : {+[](TR2_Nivel&, const std::string& p) { LevelDocument().Open(p); },
                    +[](TR2_Nivel&, const std::string& p) { ReadLevelFile(p); }}) {
    try {
      load(level, path);
      ADD_FAILURE();
    } catch (const EZlibError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.find(path), message.rfind(path)) << message;
    }
  }
}

// A missing file and a missing folder are told apart, and both named.
TEST(LevelLoad, MissingFileOrFolder) {
  TempDir dir;
  TR2_Nivel level;
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("level.tr2"), "File not found"},
      {dir.File("gone/level.tr2"), "Path not found"},
  };
  for (const auto& [path, text] : cases) {
    try {
      ReadLevelInto(level, path);
      ADD_FAILURE() << path;
    } catch (const EInOutError& e) {
      EXPECT_EQ(std::string(e.what()), text + " (" + path + ")");
    }
  }
}

// The comparison check makes as it walks the layout finds the first byte a
// write-back would change.
TEST(LevelLayout, FirstDifferenceFindsWhereTheWriteBackDiffers) {
  const LaidOutLevel file = LayOutLevel(3);
  TR2_Nivel level;
  ReadLevelBytes(file.Bytes, Game::TR3, level);
  const size_t at = file.At.at("NumAnimCommands") + 6;
  std::vector<uint8_t> changed = file.Bytes, shorter = file.Bytes, longer = file.Bytes;
  changed[at] ^= 1;
  shorter.pop_back();
  longer.push_back(0);
  const std::pair<const std::vector<uint8_t>*, size_t> cases[] = {
      {&file.Bytes, kNoDifference}, {&changed, at}, {&shorter, shorter.size()}, {&longer, file.Bytes.size()}};
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(FirstDifference(level, Game::TR3, *bytes), expected);
}

}  // namespace
