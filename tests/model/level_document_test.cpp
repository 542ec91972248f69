// The level document: what it reports to its listeners for each operation,
// and the file state it keeps (path, form, saved mark, changes on disk).
#include "model/level_document.h"

#include <gtest/gtest.h>

#include "anim/cue_list.h"
#include "anim/sound_commands.h"
#include "level/level_io.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "model/editor_sync.h"
#include "model/selection.h"
#include "model/sound_table_commands.h"
#include "platform/files.h"
#include "sound/sound_table.h"
#include "support/cue_level.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"
#include "support/read_level.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

using Kind = DocumentChange::Kind;

class Document : public ::testing::Test {
protected:
  void SetUp() override {
    path = dir.File("level.tr2");
    WriteBytes(path, CueLevelBytes(2));
    doc.Subscribe([this](const DocumentChange& c) { heard.push_back(c); });
  }

  // Adds a cue at frame 4 to moveable 1's third animation (level-wide 122).
  bool AddCue() {
    EditorState state;
    if (!SelectAnimation(doc.Level(), state, 1, 3)) return false;
    return doc.Edit("Add", state.CurrentAnimation,
                    [&](TR2_Nivel& l) { return AddSoundCommand(l, state, 5, StoredFrame(l, state.CurrentAnimation, 4)); });
  }

  TempDir dir;
  std::string path;
  LevelDocument doc;
  std::vector<DocumentChange> heard;
};

std::vector<Kind> Kinds(const std::vector<DocumentChange>& changes) {
  std::vector<Kind> kinds;
  for (const DocumentChange& c : changes) kinds.push_back(c.What);
  return kinds;
}

// Each operation reports what it touched, and only when it touched something.
TEST_F(Document, ReportsWhatEachOperationChanged) {
  ASSERT_FALSE(doc.Open(path));
  EXPECT_EQ(Kinds(heard), std::vector<Kind>{Kind::Opened});
  EXPECT_EQ(doc.GameVersion(), 2);
  EXPECT_EQ(doc.Path(), path);
  EXPECT_EQ(doc.Form(), LevelForm::Plain);
  EXPECT_FALSE(doc.Unsaved());

  struct Step {
    const char* what;
    std::function<void()> run;
    std::vector<Kind> reported;
    bool unsaved;
  };
  const Step steps[] = {
      {"edit from the saved state", [&] { ASSERT_TRUE(AddCue()); }, {Kind::Cues, Kind::Saved}, true},
      {"another edit", [&] { ASSERT_TRUE(AddCue()); }, {Kind::Cues}, true},
      {"an edit that changes nothing", [&] { doc.Edit("Nothing", 122, [](TR2_Nivel&) { return true; }); }, {}, true},
      {"undo", [&] { EXPECT_EQ(doc.Undo(), 122); }, {Kind::Cues}, true},
      {"undo back to the saved state", [&] { EXPECT_EQ(doc.Undo(), 122); }, {Kind::Cues, Kind::Saved}, false},
      {"undo with nothing to undo", [&] { EXPECT_EQ(doc.Undo(), -1); }, {}, false},
      {"redo", [&] { EXPECT_EQ(doc.Redo(), 122); }, {Kind::Cues, Kind::Saved}, true},
      {"save", [&] { doc.Save(); }, {Kind::Saved}, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    heard.clear();
    s.run();
    EXPECT_EQ(Kinds(heard), s.reported);
    for (const DocumentChange& c : heard) {
      if (c.What == Kind::Cues) {
        EXPECT_EQ(c.Animation, 122);
      }
    }
    EXPECT_EQ(doc.Unsaved(), s.unsaved);
  }
  TR2_Nivel saved;
  ASSERT_EQ(ReadLevelInto(saved, path), 2);
  EXPECT_EQ(ListCues(saved, 1, 3).size(), 5u);
}

// A refused file and a file error change nothing and report nothing.
TEST_F(Document, RefusedOrUnreadableFilesChangeNothing) {
  ASSERT_FALSE(doc.Open(path));
  ASSERT_TRUE(AddCue());
  heard.clear();
  std::vector<uint8_t> odd = CueLevelBytes(2);
  odd[0] = 0x77;
  WriteBytes(dir.File("odd.tr2"), odd);
  const auto refused = doc.Open(dir.File("odd.tr2"));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->Why, Refusal::NotALevel);
  EXPECT_NE(refused->Text.find("Error Reading File: odd.tr2 is not a level of TR1, TR2 or TR3"), std::string::npos);
  EXPECT_THROW(doc.Open(dir.File("missing.tr2")), EInOutError);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(doc.Path(), path);
  EXPECT_TRUE(doc.Unsaved());
  EXPECT_EQ(ListCues(doc.Level(), 1, 3).size(), 5u);
}

// The document tells when another program changed its file, and a save
// makes the file its own again.
TEST_F(Document, KnowsWhenTheFileChangedOnDisk) {
  ASSERT_FALSE(doc.Open(path));
  EXPECT_FALSE(doc.ChangedOnDisk());
  TR2_Nivel theirs;
  ASSERT_EQ(ReadLevelInto(theirs, path), 2);
  theirs.AnimCommands[4] = 7;
  SaveLevel(theirs, path, Game::TR2);
  EXPECT_TRUE(doc.ChangedOnDisk());
  doc.Save();
  EXPECT_FALSE(doc.ChangedOnDisk());
  ::unlink(path.c_str());
  EXPECT_TRUE(doc.ChangedOnDisk());
}

// A copy leaves the document as it was; Save As names the new file; a
// container level keeps its form only when asked.
TEST_F(Document, CopiesAndSaveAs) {
  const std::vector<uint8_t> plain = CueLevelBytes(1);
  const std::vector<uint8_t> stream = CompressBuffer(plain);
  const auto header = ZlibContainerHeader(static_cast<int32_t>(stream.size()), static_cast<int32_t>(plain.size()));
  std::vector<uint8_t> container(header.begin(), header.end());
  container.insert(container.end(), stream.begin(), stream.end());
  const std::string packed = dir.File("packed.phd");
  WriteBytes(packed, container);
  ASSERT_FALSE(doc.Open(packed));
  EXPECT_EQ(doc.Form(), LevelForm::Container);
  ASSERT_TRUE(AddCue());
  const int32_t samplesBase = doc.Level().SamplesBase;

  heard.clear();
  doc.SaveCopy(dir.File("copy.phd"));
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(doc.Unsaved());
  EXPECT_EQ(doc.Path(), packed);
  EXPECT_EQ(doc.Level().SamplesBase, samplesBase) << "the samples are still read from the open file";
  EXPECT_EQ(ReadBytes(packed), container);

  doc.SaveAs(dir.File("moved.phd"));
  EXPECT_EQ(Kinds(heard), std::vector<Kind>{Kind::Saved});
  EXPECT_EQ(doc.Path(), dir.File("moved.phd"));
  EXPECT_EQ(doc.Form(), LevelForm::Plain);
  EXPECT_FALSE(doc.Unsaved());
  EXPECT_EQ(ReadBytes(dir.File("moved.phd")), ReadBytes(dir.File("copy.phd")));
  EXPECT_NE(doc.Level().SamplesBase, samplesBase) << "the added cue moved the samples in the plain file";
}

TEST_F(Document, ListenersCanLeave) {
  int second = 0;
  const int token = doc.Subscribe([&](const DocumentChange&) { ++second; });
  ASSERT_FALSE(doc.Open(path));
  doc.Unsubscribe(token);
  ASSERT_TRUE(AddCue());
  EXPECT_EQ(second, 1);
  EXPECT_EQ(heard.size(), 3u);
}

}  // namespace

namespace {

// An edit of the sound table is one step of the history: reported as a
// change of the sounds, undone and redone to the exact bytes, for every
// kind of sound edit.
TEST_F(Document, SoundEditsUndoToTheExactBytes) {
  struct Case {
    const char* what;
    std::function<bool(TR2_Nivel&)> edit;
  };
  auto run = [&](const std::vector<Case>& cases, Game g) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::vector<uint8_t> before = WriteLevelBytes(doc.Level(), g);
      heard.clear();
      ASSERT_TRUE(doc.EditSounds(c.what, c.edit));
      EXPECT_EQ(Kinds(heard), (std::vector<Kind>{Kind::Sounds, Kind::Saved}));
      const std::vector<uint8_t> after = WriteLevelBytes(doc.Level(), g);
      EXPECT_NE(after, before);
      EXPECT_EQ(doc.History().UndoLabel(), c.what);
      heard.clear();
      EXPECT_EQ(doc.Undo(), -1);
      EXPECT_EQ(Kinds(heard), (std::vector<Kind>{Kind::Sounds, Kind::Saved}));
      EXPECT_EQ(WriteLevelBytes(doc.Level(), g), before);
      doc.Redo();
      EXPECT_EQ(WriteLevelBytes(doc.Level(), g), after);
      doc.Undo();
      EXPECT_FALSE(doc.Unsaved());
    }
  };
  for (const int game : {1, 2, 3}) {
    SCOPED_TRACE(game);
    WriteBytes(path, CueLevelBytes(game));
    ASSERT_FALSE(doc.Open(path));
    const TR2_Nivel other = CueLevel(game);
    const Game g = doc.LevelGame();
    std::vector<Case> cases = {
        {"settings", [&](TR2_Nivel& l) { return SetSound(l, g, 7, {.Volume = 9, .Mode = 2}); }},
        {"a sound brought in", [&](TR2_Nivel& l) { return CopySound(other, l, g, 5, 3, false).Samples > 0; }},
        {"a sound replaced", [&](TR2_Nivel& l) { return CopySound(other, l, g, 5, 7, true).Replaced; }},
        {"sounds removed", [&](TR2_Nivel& l) {
           const int16_t ids[] = {0, 1};
           return RemoveSounds(l, g, ids).Sounds == 2;
         }},
    };
    if (g == Game::TR1)
      cases.push_back({"a WAV imported", [&](TR2_Nivel& l) { return ImportWav(l, g, WaveImage({7, 8, 9}), 3, false).Samples == 1; }});
    run(cases, g);
    // A refused edit changes nothing and records nothing.
    const size_t steps = doc.History().Size();
    EXPECT_THROW(doc.EditSounds("bad", [&](TR2_Nivel& l) { return SetSound(l, g, 7, {.Volume = 100000}); }), ESoundTable);
    EXPECT_EQ(doc.History().Size(), steps);
  }

  // The same for sounds embedded for TRX: the record the engine plays
  // changes, and undo gives the embedded data's bytes back.
  SCOPED_TRACE("embedded");
  auto embedded = [](std::vector<int16_t> ids) {
    TR2_Nivel l = CueLevel(2);
    TrailerParts t{.Edits = {1, 2, 3}};
    for (int16_t id : ids) t.Sounds.push_back({.Id = id, .Waves = {WaveImage({1, 2, static_cast<uint8_t>(id)})}});
    l.Trailing = Block(TrailerBytes(2, t));
    return WriteLevelBytes(l, Game::TR2);
  };
  WriteBytes(path, embedded({5, 400}));
  ASSERT_FALSE(doc.Open(path));
  TR2_Nivel other;
  ReadLevelBytes(embedded({600}), Game::TR2, other);
  run({{"embedded settings", [&](TR2_Nivel& l) { return SetSound(l, Game::TR2, 400, {.Volume = 9, .Range = 3}); }},
       {"an embedded sound brought in", [&](TR2_Nivel& l) { return CopySound(other, l, Game::TR2, 600, 601, false).Samples == 1; }},
       {"embedded sounds removed", [&](TR2_Nivel& l) {
          const int16_t ids[] = {5, 400};
          return RemoveSounds(l, Game::TR2, ids).EmbeddedRecords == 2;
        }}},
      Game::TR2);
  EXPECT_THROW(doc.EditSounds("bad", [&](TR2_Nivel& l) { return SetSound(l, Game::TR2, 400, {.Volume = 40000}); }), ESoundTable);
}

// A WAV imported into a TR2 level waits as a new sample of the game's bank
// until a save, which appends it to the bank with the level, both or
// neither; a sample whose import was undone is not written.
TEST_F(Document, BankSamplesWaitForTheSaveAndGoWithTheLevel) {
  // The write's journal goes to a cache folder of the test's own.
  struct CacheHere {
    explicit CacheHere(const std::string& folder) { ::setenv("XDG_CACHE_HOME", folder.c_str(), 1); }
    ~CacheHere() { ::unsetenv("XDG_CACHE_HOME"); }
  } cache(dir.File("cache"));
  const TestBank made = MakeTestBank(20);
  const std::string sfx = dir.File("MAIN.SFX");
  WriteBytes(sfx, made.Bytes);
  ASSERT_FALSE(doc.Open(path));
  const std::vector<uint8_t> levelBytes = ReadBytes(path);
  auto import = [&](int16_t as) {
    SfxIndex index;
    BankChain chain;
    BankOnDisk file;
    IndexSfxFile(index, sfx, &chain, &file);
    return RunImportWavIntoBank(doc, sfx, chain, file, WaveImage(std::vector<uint8_t>(300, 90)), as, false, {}, "Import WAV").Did;
  };
  const SoundCopied first = import(9);
  EXPECT_EQ(first.BankNumber, 20u);
  ASSERT_TRUE(doc.WaitingBankSamples());
  const std::vector<uint8_t> image = doc.WaitingBankSamples()->Images.at(0);
  EXPECT_EQ(ReadBytes(sfx), made.Bytes) << "nothing is written before the save";

  // The level's rename fails after the bank grew: both are as they were.
  InjectFileFault(FileOp::Rename, EIO, 2);
  EXPECT_THROW(doc.Save(), EInOutError);
  ClearFileFaults();
  EXPECT_EQ(ReadBytes(sfx), made.Bytes);
  EXPECT_EQ(ReadBytes(path), levelBytes);
  EXPECT_TRUE(doc.Unsaved());
  ASSERT_TRUE(doc.WaitingBankSamples());

  heard.clear();
  doc.Save();
  std::vector<uint8_t> grown = made.Bytes;
  grown.insert(grown.end(), image.begin(), image.end());
  EXPECT_EQ(ReadBytes(sfx), grown);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].BankWritten);
  EXPECT_FALSE(doc.WaitingBankSamples());
  EXPECT_EQ(ReadLevelFile(path).Level.SampleIndices.back(), 20u);

  // Imported, undone, saved: the bank stays; the sample waits on.
  EXPECT_EQ(import(10).BankNumber, 21u);
  doc.Undo();
  heard.clear();
  doc.Save();
  EXPECT_FALSE(heard.at(0).BankWritten);
  EXPECT_EQ(ReadBytes(sfx), grown);
  EXPECT_TRUE(doc.WaitingBankSamples());
  doc.Redo();
  doc.Save();
  EXPECT_EQ(ReadBytes(sfx).size(), grown.size() + image.size());
  EXPECT_FALSE(doc.WaitingBankSamples());
  EXPECT_TRUE(ListFolder(dir.File("cache") + "/halvesk/journal").empty());
}

}  // namespace
