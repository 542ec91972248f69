// halvesk-cli end to end: the built tool run on fixture levels. Each
// subcommand's main path, --json parsed back, the bad-argument cases, and the
// level's bytes untouched after every failure and after --dry-run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "level/level_io.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "platform/files.h"
#include "support/cue_level.h"
#include "support/level_fixture.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using namespace halvesk;
using namespace halvesk::testing;
using json = nlohmann::json;

namespace {

struct Outcome {
  int Status = -1;
  std::string Out, Err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The tool under test: the one built here, or the one HALVESK_CLI names, run
// through HALVESK_CLI_RUNNER when that is set (wine, for the Windows build).
std::string ToolCommand() {
  const char* tool = std::getenv("HALVESK_CLI");
  const char* runner = std::getenv("HALVESK_CLI_RUNNER");
  std::string command = runner && *runner ? std::string(runner) + " " : std::string();
  return command + Quote(tool && *tool ? tool : HALVESK_CLI);
}

// Runs the tool with the arguments, capturing both outputs.
Outcome Run(const std::vector<std::string>& args, const TempDir& dir) {
  std::string command = ToolCommand();
  for (const std::string& a : args) command += " " + Quote(a);
  command += " 2>" + Quote(dir.File("stderr.txt"));
  Outcome o;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return o;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) o.Out.append(buf, n);
  const int status = ::pclose(p);
  o.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const std::vector<uint8_t> err = ReadBytes(dir.File("stderr.txt"));
  o.Err.assign(err.begin(), err.end());
  return o;
}

class Cli : public ::testing::Test {
protected:
  void SetUp() override {
    level = dir.File("level.tr2");
    WriteBytes(level, CueLevelBytes(2));
    original = ReadBytes(level);
  }
  Outcome Run(std::vector<std::string> args) { return ::Run(args, dir); }
  json Json(std::vector<std::string> args) {
    Outcome o = Run(args);
    EXPECT_EQ(o.Status, 0) << o.Err;
    return json::parse(o.Out);
  }
  TempDir dir;
  std::string level;
  std::vector<uint8_t> original;
};

TEST_F(Cli, ReadOnlyListings) {
  ::chmod(level.c_str(), 0444);
  struct stat before;
  ::stat(level.c_str(), &before);
  const json info = Json({"info", level, "--json"});
  EXPECT_EQ(info["game"], "TR2");
  EXPECT_EQ(info["container"], false);
  EXPECT_EQ(info["moveables"], 4);
  EXPECT_EQ(info["animations"], 130);
  EXPECT_EQ(info["play_sound_commands"], 4);
  EXPECT_EQ(info["sounds_defined"], 4);

  const json moveables = Json({"moveables", level, "--json"});
  ASSERT_EQ(moveables.size(), 4u);
  EXPECT_EQ(moveables[1]["name"], "Lara pistol animations");
  EXPECT_EQ(moveables[2]["name"], "Object 450");  // one the catalogue does not name
  EXPECT_EQ(moveables[1]["first_animation"], 120);
  EXPECT_EQ(moveables[1]["animations"], 4);
  EXPECT_TRUE(moveables[2]["first_animation"].is_null());

  const json cues = Json({"cues", level, "--json"});
  ASSERT_EQ(cues.size(), 4u);
  EXPECT_EQ(cues[0], json::parse(R"({"moveable": 1, "animation": 3, "level_animation": 122, "position": 3,
                                     "frame": 1, "sound": 5, "condition": "land", "game": "TR2", "sound_name": "Lara: climbing up"})"));
  EXPECT_EQ(cues[2]["frame"], 0);
  EXPECT_EQ(cues[3]["condition"], "water");  // both flags: water, as the window shows it
  EXPECT_EQ(Json({"cues", level, "--moveable", "0", "--json"}).size(), 0u);

  const json sounds = Json({"sounds", level, "--json"});
  ASSERT_EQ(sounds.size(), 4u);
  // The keys scripts read before come first, as they were; the sound's
  // settings and samples follow.
  const json first = json::parse(R"({"sound": 5, "samples": 1, "cues": 2, "sound_name": "Lara: climbing up"})");
  for (const auto& [key, value] : first.items()) EXPECT_EQ(sounds[2][key], value) << key;
  for (const char* key : {"details", "volume", "chance", "mode", "mode_name", "no_pan", "random_pitch", "random_volume",
                          "characteristics", "sound_sources", "sample_indices"})
    EXPECT_TRUE(sounds[2].contains(key)) << key;
  EXPECT_EQ(sounds[2]["mode_name"], "normal");
  EXPECT_FALSE(sounds[2].contains("range"));  // TR3's only
  // The names are the catalogue's, in a column of their own at the end.
  EXPECT_EQ(Run({"sounds", level}).Out.rfind("sound\tsamples\tcues\tsound_name\n0\t1\t0\tLara: footstep\n1\t1\t0\tLara: climbing grunt\n", 0), 0u);

  const Outcome lint = Run({"lint", level, "--json"});
  EXPECT_EQ(lint.Status, 1);
  const json problems = json::parse(lint.Out);
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0]["cue"], 1);
  EXPECT_NE(problems[0]["problem"].get<std::string>().find("first frame"), std::string::npos);
  EXPECT_TRUE(problems[0]["command"].is_null());
  EXPECT_EQ(problems[1]["cue"], 3);
  EXPECT_EQ(problems[1]["problem"], "frame 0 lies outside the animation's 10 frames");
  EXPECT_EQ(ReadBytes(level), original);
  struct stat after;
  ::stat(level.c_str(), &after);
  EXPECT_EQ(after.st_mode, before.st_mode);  // no attributes cleared
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(Cli, EditsFollowTheWindowsRules) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> cues;  // "frame sound condition" of animation 3 of moveable 1 afterwards
  };
  const std::vector<std::string> m1a3 = {"--moveable", "1", "--animation", "3"};
  auto with = [&](std::vector<std::string> head, std::vector<std::string> tail) {
    head.push_back(level);
    head.insert(head.end(), m1a3.begin(), m1a3.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const Case cases[] = {
      {with({"add"}, {"--frame", "4", "--sound", "1", "--land"}), {"1 5 land", "3 7 both", "0 5 water", "2 7 water", "4 1 land"}},
      {with({"replace"}, {"--cue", "1", "--sound", "7", "--water"}), {"1 7 water", "3 7 both", "0 5 water", "2 7 water"}},
      {with({"update"}, {"--cue", "2", "--frame", "6"}), {"1 5 land", "6 7 both", "0 5 water", "2 7 water"}},
      {with({"delete"}, {"--cue", "3"}), {"1 5 land", "3 7 both", "2 7 water"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    WriteBytes(level, original);
    std::vector<std::string> dry = c.args;
    dry.push_back("--dry-run");
    EXPECT_EQ(Run(dry).Status, 0);
    EXPECT_EQ(ReadBytes(level), original);

    std::vector<std::string> elsewhere = c.args;
    elsewhere.insert(elsewhere.end(), {"--out", dir.File("out.tr2")});
    // A level there already is replaced only with --force.
    EXPECT_EQ(Run(elsewhere).Status, std::filesystem::exists(dir.File("out.tr2")) ? 1 : 0);
    elsewhere.push_back("--force");
    EXPECT_EQ(Run(elsewhere).Status, 0);
    EXPECT_EQ(ReadBytes(level), original);

    const Outcome o = Run(c.args);
    EXPECT_EQ(o.Status, 0) << o.Err;
    std::vector<std::string> after;
    for (const json& r : Json({"cues", level, "--moveable", "1", "--animation", "3", "--json"}))
      after.push_back(std::to_string(r["frame"].get<int>()) + " " + std::to_string(r["sound"].get<int>()) + " " +
                      r["condition"].get<std::string>());
    EXPECT_EQ(after, c.cues);
    EXPECT_EQ(ReadBytes(dir.File("out.tr2")), ReadBytes(level));
  }
}

TEST_F(Cli, BadArgumentsFailWithOneLineAndTouchNothing) {
  const std::vector<std::string> m = {"--moveable", "1", "--animation", "3"};
  auto edit = [&](const std::string& cmd, std::vector<std::string> tail, std::vector<std::string> target) {
    std::vector<std::string> args = {cmd, level};
    args.insert(args.end(), target.begin(), target.end());
    args.insert(args.end(), tail.begin(), tail.end());
    return args;
  };
  WriteBytes(dir.File("bad.json"), {'[', '{', 'x'});
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {edit("add", {"--frame", "1", "--sound", "5"}, {"--moveable", "9", "--animation", "1"}), "no moveable 9"},
      {edit("add", {"--frame", "1", "--sound", "5"}, {"--moveable", "1", "--animation", "5"}), "moveable 1 has no animation 5"},
      {edit("delete", {"--cue", "5"}, m), "no cue 5"},
      {edit("add", {"--frame", "one", "--sound", "5"}, m), "'one' is not a valid integer value"},
      {edit("add", {"--frame", "1", "--sound", "370"}, m), "sound 370 lies past the sound map"},
      {edit("add", {"--frame", "1", "--sound", "3"}, m), "sound 3 is not defined by the level"},
      {edit("replace", {"--cue", "1", "--sound", "5", "--land", "--water"}, m), "excludes"},
      {{"apply", level, dir.File("bad.json")}, "not a cue listing"},
      {{"retarget", level, "--from", "5", "--to", "9"}, "sound 9 is not defined"},
      {{"info", dir.File("missing.tr2")}, "File not found"},
      // Numbers out of range are refused, never wrapped to 16 bits.
      {edit("add", {"--frame", "99999", "--sound", "5"}, m), "--frame: 99999 lies outside 1 to 32767"},
      {edit("add", {"--frame", "0", "--sound", "5"}, m), "--frame: 0 lies outside 1 to 32767"},
      {edit("update", {"--cue", "1", "--frame", "-5"}, m), "--frame: -5 lies outside 1 to 32767"},
      {edit("add", {"--frame", "1", "--sound", "65541"}, m), "sound 65541 lies past the sound map (0 to 369)"},
      {{"export", level, "--sound", "65536", "--out", dir.File("wav")}, "sound 65536 lies past the sound map"},
      {{"play", level, "--sound", "65536"}, "sound 65536 lies past the sound map"},
      // A frame whose stored word would wrap (the animation's frames start
      // at 1220), a sound past the map that --allow-undefined would not
      // take either, a retarget from a sound no cue can play.
      {edit("add", {"--frame", "32767", "--sound", "5"}, m), "--frame: 32767 lies past the last frame a cue of this animation can name (31548)"},
      {edit("update", {"--cue", "1", "--frame", "31549"}, m), "lies past the last frame a cue of this animation can name (31548)"},
      {edit("add", {"--frame", "1", "--sound", "-1"}, m), "--sound: -1: sound IDs count from 0"},
      {{"retarget", level, "--from", "999", "--to", "5"}, "--from: sound 999 lies past the sound map (0 to 369)"},
      {{"retarget", level, "--from", "-5", "--to", "5"}, "--from: -5: sound IDs count from 0"},
      // Numbers as the window takes them: decimal, and counted as it counts.
      {edit("add", {"--frame", "1", "--sound", "5"}, {"--moveable", "1", "--animation", "0"}), "--animation: 0: animations count from 1"},
      {edit("delete", {"--cue", "0"}, m), "--cue: 0: cues count from 1"},
      {edit("add", {"--frame", "1", "--sound", "0x5"}, m), "--sound: 0x5 is not a whole number in decimal digits"},
      {{"set-sound", level, "--sound", "7", "--volume", "1e3"}, "--volume: 1e3 is not a whole number in decimal digits"},
      {{"cues", level, "--animation", "0"}, "animations count from 1"},
      // export's folder: none named, or a file.
      {{"export", level, "--sound", "5", "--out", ""}, "--out: no folder named"},
      {{"export", level, "--sound", "5", "--out", level}, "is a file, not a folder"},
      {{"export", level, "--sound", "5", "--sfx", level, "--out", dir.File("w")}, "is not a sound bank"},
      // An animation that does not exist fails as a moveable that does not.
      {{"cues", level, "--animation", "999"}, "no moveable has an animation 999 (the most any has is 120)"},
      {{"cues", level, "--moveable", "1", "--animation", "9"}, "moveable 1 has no animation 9 (it has 4)"},
      {{"pose", level, "--moveable", "1", "--animation", "3", "--frame", "1", "--out", dir.File("p.obj")},
       "animation 3 cannot be posed: its frame rate is 0"},
      {{"pose", level, "--moveable", "1", "--animation", "9", "--frame", "1", "--out", dir.File("p.obj")},
       "moveable 1 has no animation 9"},
  };
  for (const auto& [args, text] : cases) {
    SCOPED_TRACE(args[0] + " " + text);
    const Outcome o = Run(args);
    EXPECT_NE(o.Status, 0);
    EXPECT_NE(o.Err.find(text), std::string::npos) << o.Err;
    EXPECT_EQ(std::count(o.Err.begin(), o.Err.end(), '\n'), 1) << o.Err;
    EXPECT_EQ(ReadBytes(level), original);
  }

  // With --allow-undefined, add and replace take any sound of the game: the
  // cue is silent, and lint says so.
  const std::vector<std::string> target{"--moveable", "1", "--animation", "3"};
  EXPECT_EQ(Run(edit("add", {"--frame", "1", "--sound", "3", "--allow-undefined"}, target)).Status, 0);
  EXPECT_EQ(Run(edit("replace", {"--cue", "1", "--sound", "9", "--allow-undefined"}, target)).Status, 0);
  const Outcome lint = Run({"lint", level});
  EXPECT_NE(lint.Out.find("moveable 1 animation 3 cue 1: sound 9 is not defined by the level (silent in game)"), std::string::npos);
  EXPECT_NE(lint.Out.find("moveable 1 animation 3 cue 5: sound 3 is not defined by the level (silent in game)"), std::string::npos);
}

TEST_F(Cli, ApplyAndRetarget) {
  // An unchanged listing gives back the same bytes.
  const Outcome listing = Run({"cues", level, "--json"});
  WriteBytes(dir.File("cues.json"), std::vector<uint8_t>(listing.Out.begin(), listing.Out.end()));
  struct stat before;
  ::stat(level.c_str(), &before);
  EXPECT_EQ(Run({"apply", level, dir.File("cues.json")}).Out, "0 animations changed\nnothing changed: nothing written\n");
  EXPECT_EQ(ReadBytes(level), original);
  struct stat unchanged;
  ::stat(level.c_str(), &unchanged);
  EXPECT_EQ(unchanged.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(unchanged.st_ino, before.st_ino);

  // An edited listing: one cue changed, one more, and moveable 3's first
  // animation given a cue of its own.
  json cues = json::parse(listing.Out);
  cues[1]["frame"] = 8;
  cues.push_back({{"moveable", 1}, {"animation", 3}, {"frame", 9}, {"sound", 0}, {"condition", "both"}});
  cues.push_back({{"moveable", 3}, {"animation", 1}, {"frame", 2}, {"sound", 1}, {"condition", "land"}});
  const std::string text = cues.dump();
  WriteBytes(dir.File("cues.json"), std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(Run({"apply", level, dir.File("cues.json")}).Out, "2 animations changed\nwritten: " + level + "\n");
  const json after = Json({"cues", level, "--json"});
  ASSERT_EQ(after.size(), 6u);
  EXPECT_EQ(after[1]["frame"], 8);
  EXPECT_EQ(after[4]["frame"], 9);
  EXPECT_EQ(after[5]["moveable"], 3);
  EXPECT_EQ(after[5]["condition"], "land");

  // Removing cues from the listing removes them from the animation.
  cues = json::array({cues[0]});
  const std::string one = cues.dump();
  WriteBytes(dir.File("cues.json"), std::vector<uint8_t>(one.begin(), one.end()));
  EXPECT_EQ(Run({"apply", level, dir.File("cues.json")}).Status, 0);
  EXPECT_EQ(Json({"cues", level, "--moveable", "1", "--json"}).size(), 1u);

  WriteBytes(level, original);
  EXPECT_EQ(Run({"retarget", level, "--from", "7", "--to", "1"}).Out, "2 cues changed from sound 7 to sound 1\nwritten: " + level + "\n");
  const json retargeted = Json({"cues", level, "--json"});
  EXPECT_EQ(retargeted[1]["sound"], 1);
  EXPECT_EQ(retargeted[3]["sound"], 1);
  EXPECT_EQ(retargeted[3]["condition"], "water");  // flags kept
}

// Every number of a listing must be an integer in range, every key known;
// anything else refuses the whole file, naming the entry, and writes nothing.
TEST_F(Cli, ApplyRefusesNumbersOutOfRange) {
  const std::string good = R"("moveable": 1, "animation": 3, "frame": 2, "sound": 5, "condition": "land")";
  const std::pair<std::string, std::string> cases[] = {
      {R"("moveable": 1, "animation": 3, "frame": 70000, "sound": 5, "condition": "land")", "cue 2: \"frame\" must be a whole number from 1 to 32767 (it is 70000)"},
      {R"("moveable": 1, "animation": 3, "frame": -5, "sound": 5, "condition": "land")", "cue 2: \"frame\" must be a whole number from 1 to 31548 in this animation (it is -5)"},
      // The animation's frames start at 1220: 32000 would wrap its word.
      {R"("moveable": 1, "animation": 3, "frame": 32000, "sound": 5, "condition": "land")", "cue 2: \"frame\" must be a whole number from 1 to 31548 in this animation (it is 32000)"},
      {R"("moveable": 1, "animation": 3, "frame": 1e10, "sound": 5, "condition": "land")", "cue 2: \"frame\" must be a whole number"},
      {R"("moveable": 1, "animation": 3, "frame": 0.9, "sound": 5, "condition": "land")", "cue 2: \"frame\" must be a whole number"},
      {R"("moveable": 1, "animation": 3, "frame": 2.7, "sound": 5, "condition": "land")", "cue 2: \"frame\" must be a whole number"},
      {R"("moveable": 1, "animation": 3, "frame": 2, "sound": 4294967296, "condition": "land")", "cue 2: \"sound\" must be a whole number from 0 to 369"},
      {R"("moveable": -1, "animation": 3, "frame": 2, "sound": 5, "condition": "land")", "cue 2: \"moveable\" must be a whole number from 0 to 3 (it is -1)"},
      {R"("moveable": 1, "animation": 5, "frame": 2, "sound": 5, "condition": "land")", "cue 2: \"animation\" must be a whole number from 1 to 4"},
      {R"("moveable": 1, "animation": 3, "frame": 2, "sound": 5, "condition": "land", "volume": 3)", "cue 2: unknown key \"volume\""},
      {R"("moveable": 1, "animation": 3, "frame": 2, "sound": 5, "condition": "air")", "cue 2: \"condition\" must be"},
      {R"("moveable": 1, "animation": 3, "frame": 2, "sound": 3, "condition": "land")", "cue 2: sound 3 is not defined by the level"},
  };
  for (const auto& [entry, text] : cases) {
    SCOPED_TRACE(entry);
    const std::string listing = "[{" + good + "}, {" + entry + "}]";
    WriteBytes(dir.File("cues.json"), std::vector<uint8_t>(listing.begin(), listing.end()));
    const Outcome o = Run({"apply", level, dir.File("cues.json"), "--out", dir.File("out.tr2")});
    EXPECT_EQ(o.Status, 1);
    EXPECT_NE(o.Err.find(text), std::string::npos) << o.Err;
    EXPECT_EQ(ReadBytes(level), original);
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.tr2")));
  }
}

// A cue that is already in the level is never refused (this fixture has one
// at frame 0, outside its animation); --out always writes; an unchanged
// retarget writes nothing in place.
TEST_F(Cli, UnchangedWritesAndConditions) {
  const Outcome listing = Run({"cues", level, "--json"});
  WriteBytes(dir.File("cues.json"), std::vector<uint8_t>(listing.Out.begin(), listing.Out.end()));
  const Outcome applied = Run({"apply", level, dir.File("cues.json"), "--out", dir.File("out.tr2")});
  EXPECT_EQ(applied.Status, 0) << applied.Err;
  EXPECT_EQ(ReadBytes(dir.File("out.tr2")), original);

  struct stat before;
  ::stat(level.c_str(), &before);
  EXPECT_EQ(Run({"retarget", level, "--from", "7", "--to", "7"}).Out,
            "0 cues changed from sound 7 to sound 7\nnothing changed: nothing written\n");
  struct stat after;
  ::stat(level.c_str(), &after);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ino, before.st_ino);

  // Without a condition, update and replace keep the cue's; --anywhere
  // clears it.
  auto conditionOfCue1 = [&] { return Json({"cues", level, "--moveable", "1", "--animation", "3", "--json"})[0]["condition"]; };
  const std::vector<std::string> cue1 = {"--moveable", "1", "--animation", "3", "--cue", "1"};
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin() + 2, cue1.begin(), cue1.end());
    EXPECT_EQ(Run(args).Status, 0);
  };
  run({"update", level, "--frame", "5"});
  EXPECT_EQ(conditionOfCue1(), "land");
  run({"replace", level, "--sound", "7"});
  EXPECT_EQ(conditionOfCue1(), "land");
  run({"update", level, "--frame", "5", "--anywhere"});
  EXPECT_EQ(conditionOfCue1(), "both");
  EXPECT_NE(Run({"update", "--help"}).Out.find("keeps its condition"), std::string::npos);
}

// A save target that is not a regular file is refused before any write; a
// FIFO never hangs a read; a dangling link creates its target.
TEST_F(Cli, OnlyRegularFilesAreWrittenOrRead) {
  const char* runner = std::getenv("HALVESK_CLI_RUNNER");
  if (runner && *runner) GTEST_SKIP() << "FIFOs, device nodes and symbolic links are this system's, not the tool's under " << runner;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  const std::vector<std::string> add = {"add", level, "--moveable", "1", "--animation", "3", "--frame", "3", "--sound", "5", "--out"};
  auto addTo = [&](const std::string& out) {
    std::vector<std::string> args = add;
    args.push_back(out);
    return Run(args);
  };
  Outcome o = addTo(dir.File("fifo"));
  EXPECT_EQ(o.Status, 1);
  EXPECT_EQ(o.Err, "halvesk-cli: Not a regular file: a folder, device or pipe (" + dir.File("fifo") + ")\n");
  if (::mknod(dir.File("null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
    EXPECT_EQ(addTo(dir.File("null")).Status, 1);
    struct stat st;
    ::stat(dir.File("null").c_str(), &st);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  for (const char* sub : {"info", "check"}) {
    o = Run({sub, dir.File("fifo")});
    EXPECT_EQ(o.Status, 1) << sub;
  }
  EXPECT_EQ(Run({"check", dir.File("fifo")}).Out, "REFUSED Not a regular file: a folder, device or pipe " + dir.File("fifo") + "\n");
  EXPECT_EQ(Run({"check", dir.File("gone.tr2")}).Out, "REFUSED File not found " + dir.File("gone.tr2") + "\n");

  // A backup left by an interrupted in-place save is told of.
  WriteBytes(level + ".halvesk-backup", original);
  o = Run({"info", level});
  EXPECT_EQ(o.Status, 0);
  EXPECT_EQ(o.Err, "halvesk-cli: warning: a save of " + level + " did not finish; its content from before that save is kept in " + level +
                       ".halvesk-backup\n");

  ASSERT_EQ(::symlink("made.tr2", dir.File("link.tr2").c_str()), 0);
  EXPECT_EQ(addTo(dir.File("link.tr2")).Status, 0);
  struct stat st;
  ASSERT_EQ(::lstat(dir.File("link.tr2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir.File("made.tr2")));
}

// A level in a ZLIB container is written plain by default, as the window
// writes it, the bytes after its stream following the level's; --container
// keeps the wrapper and the bytes after the stream.
TEST_F(Cli, ContainerSavesKeepTheBytesAfterTheStream) {
  const std::vector<uint8_t> stream = halvesk::CompressBuffer(original);
  const auto header = halvesk::ZlibContainerHeader(static_cast<int32_t>(stream.size()), static_cast<int32_t>(original.size()));
  const std::string tail = "TAILBYTES";
  std::vector<uint8_t> container(header.begin(), header.end());
  container.insert(container.end(), stream.begin(), stream.end());
  container.insert(container.end(), tail.begin(), tail.end());
  const std::string packed = dir.File("packed.tr2");
  WriteBytes(packed, container);
  const std::vector<std::string> add = {"add", packed, "--moveable", "1", "--animation", "3", "--frame", "3", "--sound", "5"};
  std::vector<std::string> keep = add;
  keep.insert(keep.end(), {"--container", "--out", dir.File("kept.tr2")});
  ASSERT_EQ(Run(keep).Status, 0);
  std::vector<std::string> plain = add;
  plain.insert(plain.end(), {"--out", dir.File("plain.tr2")});
  const Outcome o = Run(plain);
  EXPECT_NE(o.Out.find("plain; the level came in a ZLIB container"), std::string::npos);
  const std::vector<uint8_t> kept = ReadBytes(dir.File("kept.tr2")), flat = ReadBytes(dir.File("plain.tr2"));
  ASSERT_TRUE(halvesk::IsZlibContainer(kept));
  EXPECT_EQ(std::string(kept.end() - 9, kept.end()), tail);
  std::vector<uint8_t> inflated = halvesk::UnpackZlibContainer(kept);
  inflated.insert(inflated.end(), tail.begin(), tail.end());
  EXPECT_EQ(inflated, flat);
  EXPECT_EQ(std::string(flat.end() - 9, flat.end()), tail);
}

// Every real level takes its own listing back unchanged, also where its
// cues play sounds it does not define or lie outside their animations.
TEST_F(Cli, RealLevelsTakeTheirOwnListingBack) {
  const std::vector<std::string> levels = RealLevels();
  if (levels.empty()) GTEST_SKIP() << "no real levels";
  for (const std::string& real : levels) {
    SCOPED_TRACE(real);
    const std::string copy = dir.File("real.lvl");
    WriteBytes(copy, ReadBytes(real));
    const Outcome listing = Run({"cues", copy, "--json"});
    ASSERT_EQ(listing.Status, 0) << listing.Err;
    WriteBytes(dir.File("own.json"), std::vector<uint8_t>(listing.Out.begin(), listing.Out.end()));
    const Outcome applied = Run({"apply", copy, dir.File("own.json"), "--out", dir.File("same.lvl"), "--force"});
    EXPECT_EQ(applied.Status, 0) << applied.Err;
    EXPECT_EQ(ReadBytes(dir.File("same.lvl")), ReadBytes(real));
  }
}

// A listing of another game's level: the IDs may be other sounds here, so
// apply says which, and goes on only with --any-game.
TEST_F(Cli, ApplyOfAnotherGamesListingIsToldFirst) {
  const std::string listing = R"([{"moveable": 1, "animation": 3, "frame": 2, "sound": 5, "condition": "land", "game": "TR1"}])";
  WriteBytes(dir.File("tr1.json"), std::vector<uint8_t>(listing.begin(), listing.end()));
  Outcome o = Run({"apply", level, dir.File("tr1.json")});
  EXPECT_EQ(o.Status, 1);
  EXPECT_NE(o.Err.find("These cues were listed from a TR1 level; this level is TR2"), std::string::npos) << o.Err;
  EXPECT_NE(o.Err.find("the listing is of TR1, the level of TR2 (--any-game applies it as it is)"), std::string::npos) << o.Err;
  EXPECT_EQ(ReadBytes(level), original);
  o = Run({"apply", level, dir.File("tr1.json"), "--any-game"});
  EXPECT_EQ(o.Status, 0) << o.Err;
  EXPECT_NE(ReadBytes(level), original);
}

TEST_F(Cli, ExportWritesTheSamplesInPlayOrder) {
  const std::string tr1 = dir.File("level.phd");
  WriteBytes(tr1, CueLevelBytes(1));
  const Outcome o = Run({"export", tr1, "--sound", "5", "--out", dir.File("wav")});
  EXPECT_EQ(o.Status, 0) << o.Err;
  EXPECT_EQ(ReadBytes(dir.File("wav/sound0005-01.wav")), WaveImage({1, 2, 3, 4}));
  EXPECT_NE(Run({"export", level, "--sound", "5", "--out", dir.File("wav2")}).Err.find("SFX"), std::string::npos);
}

// compare: the cues of one level beside others of its game, moveable by
// moveable as the games key them; exit 0 when the same, 1 when not (as
// diff), 2 on an error.
TEST_F(Cli, CompareTellsTheDifferencesAsDiffDoes) {
  const std::string other = dir.File("other.tr2"), tr1 = dir.File("one.phd");
  WriteBytes(other, CueLevelBytes(2));
  WriteBytes(tr1, CueLevelBytes(1));
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* out;  // a line the output holds
  };
  const Case before[] = {
      {"the same cues", {"compare", level, other}, 0, "other.tr2: same"},
      {"one moveable by index", {"compare", level, other, "--moveable", "1", "--animation", "3"}, 0, "other.tr2: same"},
      {"one animation of every moveable that has it", {"compare", level, other, "--animation", "5"}, 0, "other.tr2: same"},
      {"another game", {"compare", level, tr1}, 2, ""},
      {"a level that is not there", {"compare", level, dir.File("none.tr2")}, 2, ""},
      {"an animation the moveable lacks", {"compare", level, other, "--moveable", "1", "--animation", "9"}, 2, ""},
  };
  for (const Case& c : before) {
    SCOPED_TRACE(c.what);
    const Outcome o = Run(c.args);
    EXPECT_EQ(o.Status, c.status) << o.Err;
    EXPECT_NE(o.Out.find(c.out), std::string::npos) << o.Out;
    if (c.status == 2) {
      EXPECT_EQ(std::count(o.Err.begin(), o.Err.end(), '\n'), 1) << o.Err;
    }
  }
  // A cue added to the other level: told, in words and in JSON.
  ASSERT_EQ(Run({"add", other, "--moveable", "1", "--animation", "3", "--frame", "9", "--sound", "1"}).Status, 0);
  const Outcome told = Run({"compare", level, other});
  EXPECT_EQ(told.Status, 1);
  EXPECT_NE(told.Out.find("animation 3: differs"), std::string::npos) << told.Out;
  EXPECT_NE(told.Out.find("  added: frame 9, sound 1, both"), std::string::npos) << told.Out;
  const Outcome listed = Run({"compare", level, other, "--json"});
  EXPECT_EQ(listed.Status, 1);
  const json j = json::parse(listed.Out);
  ASSERT_EQ(j.size(), 1u);
  EXPECT_EQ(j[0]["moveable"], 1);
  EXPECT_EQ(j[0]["animation"], 3);
  EXPECT_EQ(j[0]["standing"], "differs");
  EXPECT_EQ(j[0]["differences"][0]["change"], "added");
  EXPECT_TRUE(j[0]["differences"][0]["here"].is_null());
  EXPECT_EQ(j[0]["differences"][0]["there"]["frame"], 9);
  EXPECT_EQ(ReadBytes(level), original);
}

// copy-cues makes a moveable's cues of one level those of the others,
// every file written or none, and tells per file what changed.
TEST_F(Cli, CopyCuesCarriesAMoveablesCuesToTheOtherLevels) {
  const std::string a = dir.File("a.tr2"), b = dir.File("b.tr2"), tr1 = dir.File("one.phd");
  for (const std::string& p : {a, b}) WriteBytes(p, CueLevelBytes(2));
  WriteBytes(tr1, CueLevelBytes(1));
  ASSERT_EQ(Run({"add", level, "--moveable", "1", "--animation", "3", "--frame", "9", "--sound", "1"}).Status, 0);
  // Told first, nothing written.
  const Outcome dry = Run({"copy-cues", level, a, b, "--moveable", "1", "--animation", "3", "--dry-run"});
  EXPECT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_NE(dry.Out.find(a + ": animation 3: 1 cue added\n"), std::string::npos) << dry.Out;
  EXPECT_EQ(ReadBytes(a), CueLevelBytes(2));
  // A level of another game is refused, the others written.
  const Outcome copied = Run({"copy-cues", level, a, b, tr1, "--moveable", "1"});
  EXPECT_EQ(copied.Status, 1) << copied.Err;
  EXPECT_NE(copied.Out.find(tr1 + ": not written: a TR1 level, not one of TR2"), std::string::npos) << copied.Out;
  EXPECT_NE(copied.Out.find("written: " + b + "\n"), std::string::npos) << copied.Out;
  EXPECT_EQ(Run({"compare", level, a, b}).Status, 0);
  EXPECT_EQ(ReadBytes(tr1), CueLevelBytes(1));
  const Outcome again = Run({"copy-cues", level, a, "--moveable", "1"});
  EXPECT_EQ(again.Status, 0);
  EXPECT_NE(again.Out.find(a + ": no change\nnothing written\n"), std::string::npos) << again.Out;
  // Sound 3 is not defined in the level: carried only when allowed.
  ASSERT_EQ(Run({"add", level, "--moveable", "1", "--animation", "3", "--frame", "4", "--sound", "3", "--allow-undefined"}).Status, 0);
  const Outcome silent = Run({"copy-cues", level, a, "--moveable", "1", "--animation", "3"});
  EXPECT_EQ(silent.Status, 1);
  EXPECT_NE(silent.Out.find("sound 3 undefined here (--allow-undefined"), std::string::npos) << silent.Out;
  EXPECT_EQ(Run({"copy-cues", level, a, "--moveable", "1", "--animation", "3", "--allow-undefined"}).Status, 0);
  EXPECT_EQ(Run({"compare", level, a}).Status, 0);
  EXPECT_EQ(Run({"copy-cues", level, a}).Status, 2);  // --moveable is required
}

// copy-cues --with-sounds brings the sounds of the cues it carries that a
// level lacks, in the same write: the level then plays them, and a second
// run has nothing left to do.
TEST_F(Cli, CopyCuesWithSoundsBringsTheirDefinitions) {
  for (const int game : {1, 2}) {
    SCOPED_TRACE(game);
    const std::string ending = game == 1 ? ".phd" : ".tr2";
    const std::string from = dir.File("from" + ending), to = dir.File("to" + ending);
    WriteBytes(from, CueLevelBytes(game));
    WriteBytes(to, CueLevelBytes(game));
    ASSERT_EQ(Run({"copy-sound", from, from, "--sound", "5", "--as", "3"}).Status, 0);
    ASSERT_EQ(Run({"add", from, "--moveable", "1", "--animation", "3", "--frame", "4", "--sound", "3"}).Status, 0);
    const Outcome told = Run({"copy-cues", from, to, "--moveable", "1", "--animation", "3"});
    EXPECT_EQ(told.Status, 1);
    EXPECT_NE(told.Out.find("(--with-sounds brings them in"), std::string::npos) << told.Out;
    const Outcome copied = Run({"copy-cues", from, to, "--moveable", "1", "--animation", "3", "--with-sounds"});
    EXPECT_EQ(copied.Status, 0) << copied.Err;
    EXPECT_NE(copied.Out.find(to + ": animation 3: 1 cue added; sound 3 brought in\n"), std::string::npos) << copied.Out;
    EXPECT_EQ(Run({"compare", from, to}).Status, 0);
    EXPECT_EQ(Run({"check", to}).Status, 0);
    const json sounds = Json({"sounds", to, "--json"});
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [](const json& s) { return s["sound"] == 3; })) << sounds.dump();
    EXPECT_EQ(Run({"lint", to}).Out.find("sound 3 is not defined"), std::string::npos);
    const Outcome again = Run({"copy-cues", from, to, "--moveable", "1", "--animation", "3", "--with-sounds"});
    EXPECT_NE(again.Out.find("nothing written"), std::string::npos) << again.Out;
  }
}

// copy-sound defines a sound of one level in another of the game: the
// sound exports to the same .wav bytes there; a defined ID is replaced only
// when asked, another game is refused, nothing is written on a dry run.
TEST_F(Cli, CopySoundBringsASoundIntoAnotherLevel) {
  const std::string from = dir.File("from.phd"), to = dir.File("to.phd");
  WriteBytes(from, CueLevelBytes(1, 0, {9, 8, 7, 6, 5}));
  WriteBytes(to, CueLevelBytes(1));
  const std::vector<uint8_t> before = ReadBytes(to);
  EXPECT_EQ(Run({"copy-sound", from, to, "--sound", "5", "--as", "3", "--dry-run"}).Status, 0);
  EXPECT_EQ(ReadBytes(to), before);
  const Outcome copied = Run({"copy-sound", from, to, "--sound", "5", "--as", "3"});
  ASSERT_EQ(copied.Status, 0) << copied.Err;
  EXPECT_NE(copied.Out.find("sound 3 defined as sound 5 of " + from + ": 1 sample"), std::string::npos) << copied.Out;
  EXPECT_EQ(Run({"check", to}).Status, 0);
  std::filesystem::create_directory(dir.File("a"));
  std::filesystem::create_directory(dir.File("b"));
  ASSERT_EQ(Run({"export", from, "--sound", "5", "--out", dir.File("a")}).Status, 0);
  ASSERT_EQ(Run({"export", to, "--sound", "3", "--out", dir.File("b")}).Status, 0);
  EXPECT_EQ(ReadBytes(dir.File("b") + "/sound0003-01.wav"), ReadBytes(dir.File("a") + "/sound0005-01.wav"));
  // Sound 5 is defined in the level: replaced only with --replace.
  const std::vector<uint8_t> now = ReadBytes(to);
  EXPECT_EQ(Run({"copy-sound", from, to, "--sound", "5"}).Status, 1);
  EXPECT_EQ(ReadBytes(to), now);
  EXPECT_EQ(Run({"copy-sound", from, to, "--sound", "5", "--replace"}).Status, 0);
  // Brought in again over itself, the old copy goes and nothing is left to
  // write.
  const std::vector<uint8_t> replaced = ReadBytes(to);
  const Outcome again = Run({"copy-sound", from, to, "--sound", "5", "--replace"});
  EXPECT_EQ(again.Status, 0) << again.Err;
  EXPECT_NE(again.Out.find("nothing changed: nothing written"), std::string::npos) << again.Out;
  EXPECT_EQ(ReadBytes(to), replaced);
  EXPECT_EQ(Run({"copy-sound", from, level, "--sound", "5"}).Status, 1);  // a TR2 level
}

// set-sound changes a sound's settings within what its fields hold, and
// writes nothing when nothing changes or a value is refused.
TEST_F(Cli, SetSoundChangesASoundsSettings) {
  const std::vector<uint8_t> before = ReadBytes(level);
  const Outcome set = Run({"set-sound", level, "--sound", "7", "--volume", "1200", "--mode", "looped", "--random-pitch", "true"});
  ASSERT_EQ(set.Status, 0) << set.Err;
  EXPECT_NE(set.Out.find("sound 7: volume 1200, chance"), std::string::npos) << set.Out;
  EXPECT_NE(set.Out.find("sounds 1 share its definition"), std::string::npos) << set.Out;  // the fixture's record 1
  const json sounds = Json({"sounds", level, "--json"});
  EXPECT_EQ(sounds[3]["volume"], 1200);
  EXPECT_EQ(sounds[3]["mode_name"], "looped");
  EXPECT_EQ(sounds[3]["random_pitch"], true);
  const std::vector<uint8_t> after = ReadBytes(level);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_EQ(Run({"set-sound", level, "--sound", "7", "--volume", "1200"}).Out.find("nothing changed: nothing written") != std::string::npos, true);
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--volume", "40000"}, {"--range", "3"}, {"--mode", "ambient"}, {"--pitch", "1"}}) {
    std::vector<std::string> args = {"set-sound", level, "--sound", "7"};
    args.insert(args.end(), bad.begin(), bad.end());
    const Outcome refused = Run(args);
    EXPECT_NE(refused.Status, 0) << bad[0];
    EXPECT_FALSE(refused.Err.empty()) << bad[0];
    EXPECT_EQ(ReadBytes(level), after) << bad[0];
  }
  EXPECT_NE(Run({"set-sound", level, "--sound", "3", "--volume", "1"}).Status, 0);  // not defined
  // A write that fails tells of no change: nothing was changed.
  WriteBytes(dir.File("blocker"), {1});
  const Outcome unwritten = Run({"set-sound", level, "--sound", "7", "--volume", "5", "--out", dir.File("blocker") + "/x.tr2"});
  EXPECT_EQ(unwritten.Status, 1);
  EXPECT_EQ(unwritten.Out, "");
  EXPECT_FALSE(unwritten.Err.empty());
  // --loop names the game's looped mode, and takes it back to the first.
  ASSERT_EQ(Run({"set-sound", level, "--sound", "7", "--loop", "false"}).Status, 0);
  EXPECT_EQ(Json({"sounds", level, "--json"})[3]["mode_name"], "normal");
  const std::vector<uint8_t> unlooped = ReadBytes(level);
  EXPECT_NE(Run({"set-sound", level, "--sound", "7", "--loop", "false"}).Out.find("nothing changed"), std::string::npos);
  EXPECT_EQ(ReadBytes(level), unlooped);
  ASSERT_EQ(Run({"set-sound", level, "--sound", "7", "--loop", "true"}).Status, 0);
  EXPECT_EQ(Json({"sounds", level, "--json"})[3]["mode_name"], "looped");
  EXPECT_NE(Run({"set-sound", level, "--sound", "7", "--loop", "true", "--mode", "wait"}).Status, 0);
}

// import-wav defines a TR1 sound from a WAV file; export gives the file
// back; a format TR1 does not play is refused, naming what it is.
TEST_F(Cli, ImportWavDefinesATr1Sound) {
  const std::string tr1 = dir.File("one.phd"), wav = dir.File("in.wav");
  WriteBytes(tr1, CueLevelBytes(1));
  const std::vector<uint8_t> image = WaveImage({10, 20, 30, 40, 50, 60}, 11025);
  WriteBytes(wav, image);
  const Outcome imported = Run({"import-wav", tr1, wav, "--as", "3", "--volume", "20000"});
  ASSERT_EQ(imported.Status, 0) << imported.Err;
  EXPECT_NE(imported.Out.find("sound 3 defined from " + wav + ": " + std::to_string(image.size()) + " bytes appended"), std::string::npos)
      << imported.Out;
  EXPECT_EQ(Run({"check", tr1}).Status, 0);
  std::filesystem::create_directory(dir.File("out"));
  ASSERT_EQ(Run({"export", tr1, "--sound", "3", "--out", dir.File("out")}).Status, 0);
  EXPECT_EQ(ReadBytes(dir.File("out") + "/sound0003-01.wav"), image);
  EXPECT_EQ(Json({"sounds", tr1, "--json"})[2]["volume"], 20000);

  const std::vector<uint8_t> now = ReadBytes(tr1);
  // A WAV that cannot be decoded is refused, naming what it holds.
  std::vector<uint8_t> adpcm = image;
  adpcm[20] = 0x11;  // IMA ADPCM
  WriteBytes(wav, adpcm);
  const Outcome refused = Run({"import-wav", tr1, wav, "--as", "4"});
  EXPECT_NE(refused.Status, 0);
  EXPECT_NE(refused.Err.find("mono 11025 Hz 8-bit IMA ADPCM, which cannot be decoded"), std::string::npos) << refused.Err;
  EXPECT_EQ(Run({"import-wav", tr1, wav, "--as", "3"}).Status, 1);  // defined, and no --replace
  EXPECT_EQ(ReadBytes(tr1), now);
  WriteBytes(wav, image);
  // Imported again over the sound it defined, nothing changes and nothing
  // is written: the file is the same file, as a window holding it sees.
  struct stat was, is;
  ::stat(tr1.c_str(), &was);
  const Outcome again = Run({"import-wav", tr1, wav, "--as", "3", "--volume", "20000", "--replace"});
  ASSERT_EQ(again.Status, 0) << again.Err;
  EXPECT_NE(again.Out.find("nothing changed: nothing written"), std::string::npos) << again.Out;
  ::stat(tr1.c_str(), &is);
  EXPECT_EQ(is.st_ino, was.st_ino);
  EXPECT_EQ(ReadBytes(tr1), now);
  // Another volume replaces it, the old image going with it.
  const Outcome louder = Run({"import-wav", tr1, wav, "--as", "3", "--volume", "20001", "--replace"});
  ASSERT_EQ(louder.Status, 0) << louder.Err;
  EXPECT_NE(louder.Out.find("the old definition's 1 sound details, 1 sample index, " + std::to_string(image.size()) +
                            " bytes of samples, used by no other sound, dropped"),
            std::string::npos)
      << louder.Out;
  EXPECT_EQ(ReadBytes(tr1).size(), now.size());
  EXPECT_NE(Run({"import-wav", level, wav, "--as", "3"}).Status, 0);  // a TR2 level keeps no samples

  // One that can be decoded but that the game does not play as it is is
  // brought to what the level's samples are, and the tool says so.
  std::vector<uint8_t> stereo = image;
  stereo[22] = 2;  // channels
  WriteBytes(wav, stereo);
  const Outcome converted = Run({"import-wav", tr1, wav, "--as", "4", "--out", dir.File("converted.phd")});
  ASSERT_EQ(converted.Status, 0) << converted.Err;
  EXPECT_EQ(converted.Out.rfind(wav + " converted: stereo 11025 Hz 8-bit PCM \u2192 mono ", 0), 0u) << converted.Out;
}

// Every subcommand that writes refuses an --out that is a file it reads
// (by any name) and, without --force, an existing level; nothing is written
// then. A sound brought in over its own definition writes nothing.
TEST_F(Cli, OutNeverReplacesWhatTheCommandReads) {
  const std::string a = dir.File("a.phd"), b = dir.File("b.phd"), wav = dir.File("g8.wav"), other = dir.File("other.tr2");
  const std::string alias = dir.File("alias.bin"), cues = dir.File("cues.tsv");
  WriteBytes(a, CueLevelBytes(1));
  WriteBytes(b, CueLevelBytes(1, 0, {9, 8, 7, 6, 5}));
  WriteBytes(wav, WaveImage({10, 20, 30}, 11025));
  WriteBytes(other, original);
  ASSERT_EQ(::link(b.c_str(), alias.c_str()), 0);
  WriteBytes(cues, {});
  const Outcome listing = Run({"cues", a});
  WriteBytes(cues, std::vector<uint8_t>(listing.Out.begin(), listing.Out.end()));
  struct Case {
    std::vector<std::string> Args;
    std::string Out;
    std::string Told;
  };
  const std::vector<Case> cases = {
      {{"copy-sound", b, a, "--sound", "5", "--as", "3"}, b, b + " is the file being read: choose another --out"},
      {{"copy-sound", b, a, "--sound", "5", "--as", "3"}, alias, "is the file being read (" + b + ")"},
      {{"copy-sound", b, a, "--sound", "5", "--as", "3"}, a, "is the level being read"},
      {{"copy-sound", b, a, "--sound", "5", "--as", "3"}, other, "is a level file: --force replaces it"},
      {{"import-wav", a, wav, "--as", "3"}, wav, "is the file being read"},
      {{"import-wav", a, wav, "--as", "3"}, other, "is a level file"},
      {{"set-sound", a, "--sound", "7", "--volume", "5"}, a, "is the level being read"},
      {{"add", a, "--moveable", "1", "--animation", "1", "--frame", "1", "--sound", "5"}, other, "is a level file"},
      {{"apply", a, cues}, cues, "is the file being read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args[0] + " --out " + c.Out);
    const std::vector<uint8_t> before = ReadBytes(c.Out), levelBefore = ReadBytes(a);
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {"--out", c.Out});
    const Outcome o = Run(args);
    EXPECT_EQ(o.Status, 1);
    EXPECT_NE(o.Err.find(c.Told), std::string::npos) << o.Err;
    EXPECT_EQ(o.Out, "");
    EXPECT_EQ(ReadBytes(c.Out), before);
    EXPECT_EQ(ReadBytes(a), levelBefore);
  }
  // --force replaces another level, never one being read.
  const Outcome forced = Run({"copy-sound", b, a, "--sound", "5", "--as", "3", "--out", other, "--force"});
  EXPECT_EQ(forced.Status, 0) << forced.Err;
  EXPECT_EQ(Run({"check", other}).Status, 0);
  EXPECT_EQ(Run({"copy-sound", b, a, "--sound", "5", "--as", "3", "--out", b, "--force"}).Status, 1);

  // A sound copied over its own definition: nothing changed, the file untouched.
  struct stat was, is;
  ::stat(b.c_str(), &was);
  const std::vector<uint8_t> bBytes = ReadBytes(b);
  const Outcome same = Run({"copy-sound", b, b, "--sound", "5", "--replace"});
  EXPECT_EQ(same.Status, 0) << same.Err;
  EXPECT_NE(same.Out.find("nothing changed: nothing written"), std::string::npos) << same.Out;
  ::stat(b.c_str(), &is);
  EXPECT_EQ(is.st_ino, was.st_ino);
  EXPECT_EQ(ReadBytes(b), bBytes);
}

// A write of several levels together that a kill cut short is told by
// the next command that reads one of them, and put-back puts the previous
// content back (or --forget leaves the levels as they are).
TEST_F(Cli, PutBackUndoesAWriteOfSeveralLevelsCutShort) {
  if (const char* runner = std::getenv("HALVESK_CLI_RUNNER"); runner && *runner) GTEST_SKIP() << "the kill is this system's";
  ::setenv("XDG_CACHE_HOME", dir.File("cache").c_str(), 1);
  const std::vector<std::string> paths = {dir.File("a.tr2"), dir.File("b.tr2")};
  const std::vector<uint8_t> before = CueLevelBytes(2), after = CueLevelBytes(2, 8);
  for (const bool forget : {false, true}) {
    SCOPED_TRACE(forget);
    for (const std::string& p : paths) WriteBytes(p, before);
    const pid_t child = ::fork();
    if (child == 0) {
      halvesk::InjectFileFault(halvesk::FileOp::Rename, halvesk::kKillProcess, 4);  // 2 copies, the journal, a.tr2
      std::vector<halvesk::NewContents> files;
      for (const std::string& p : paths) files.push_back({p, {std::span<const uint8_t>(after)}});
      const std::vector<std::vector<uint8_t>> previous = {before, before};
      halvesk::ReplaceFilesTogether(files, previous);
      std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(ReadBytes(paths[0]), after);
    const Outcome checked = Run({"check", paths[1]});
    EXPECT_NE(checked.Err.find("A write of 2 files together did not finish"), std::string::npos) << checked.Err;
    EXPECT_NE(checked.Err.find(paths[0] + " has the new content; " + paths[1] + " has its previous content"), std::string::npos)
        << checked.Err;
    std::vector<std::string> args = {"put-back", paths[1]};
    if (forget) args.push_back("--forget");
    const Outcome put = Run(args);
    EXPECT_EQ(put.Status, 0) << put.Err;
    EXPECT_EQ(ReadBytes(paths[0]), forget ? after : before);
    EXPECT_EQ(Run({"check", paths[0]}).Err, "");
    EXPECT_NE(Run({"put-back"}).Out.find("no write of several files was left unfinished"), std::string::npos);
  }
  ::unsetenv("XDG_CACHE_HOME");
}

// check and lint of a folder walk its level files (any case of .phd, .tr2,
// .tub), one line each, and leave its other files alone.
TEST_F(Cli, CheckAndLintWalkAFoldersLevels) {
  const std::string game = dir.File("game");
  std::filesystem::create_directory(game);
  WriteBytes(game + "/B.TR2", CueLevelBytes(2));
  WriteBytes(game + "/a.tr2", CueLevelBytes(2));
  WriteBytes(game + "/notes.txt", {'h', 'i'});
  WriteBytes(game + "/bad.tub", {1, 2, 3, 4, 5, 6, 7, 8});
  // The tool names a folder's files with its system's separator (a Windows
  // build, run here under wine, with a backslash).
  const std::string in = game + (std::getenv("HALVESK_CLI_RUNNER") ? "\\" : "/");
  const Outcome checked = Run({"check", game});
  EXPECT_EQ(checked.Status, 1);  // one of them is refused
  EXPECT_EQ(checked.Out.substr(0, checked.Out.find('\n')), "OK TR2 " + in + "B.TR2");
  EXPECT_NE(checked.Out.find("OK TR2 " + in + "a.tr2\n"), std::string::npos) << checked.Out;
  EXPECT_NE(checked.Out.find("REFUSED"), std::string::npos);
  EXPECT_EQ(checked.Out.find("notes.txt"), std::string::npos);
  const Outcome linted = Run({"lint", game});
  EXPECT_EQ(linted.Status, 1);
  EXPECT_NE(linted.Out.find("problem"), std::string::npos) << linted.Out;
  EXPECT_NE(linted.Out.find("\t" + in + "a.tr2\n"), std::string::npos) << linted.Out;
  EXPECT_NE(linted.Out.find("REFUSED"), std::string::npos) << linted.Out;
  const json listed = json::parse(Run({"lint", game, "--json"}).Out);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0]["file"], in + "B.TR2");
  EXPECT_FALSE(listed[0]["problems"].empty());
  EXPECT_TRUE(listed[2].contains("refused"));
  // A folder without levels is told, on one line.
  std::filesystem::create_directory(dir.File("empty"));
  for (const char* sub : {"check", "lint"}) {
    const Outcome o = Run({sub, dir.File("empty")});
    EXPECT_EQ(o.Status, 1) << sub;
    EXPECT_EQ(o.Err, "halvesk-cli: " + dir.File("empty") + ": no level files (.phd, .tr2, .tub) in this folder\n") << sub;
  }
}

TEST_F(Cli, HelpDescribesEverySubcommand) {
  const Outcome o = Run({"--help"});
  EXPECT_EQ(o.Status, 0);
  for (const char* sub : {"info", "moveables", "cues", "sounds", "add", "replace", "update", "delete", "retarget", "lint",
                          "export", "apply", "check", "play", "copy-sound", "import-wav", "set-sound"})
    EXPECT_NE(o.Out.find(sub), std::string::npos) << sub;
  EXPECT_NE(Run({"add", "--help"}).Out.find("--dry-run"), std::string::npos);
}

}  // namespace

namespace {

// Paths outside ASCII reach the files and come back in messages as given
// (UTF-8), also where the system hands programs another code page.
TEST_F(Cli, PathsOutsideAsciiWork) {
  std::filesystem::create_directory(std::filesystem::u8path(dir.File("Niveaux Jos\u00E9")));
  const std::string named = dir.File("Niveaux Jos\u00E9/caf\u00E9.tr2");
  WriteBytes(named, CueLevelBytes(2));
  EXPECT_EQ(Json({"info", named, "--json"})["play_sound_commands"], 4);
  const std::string missing = dir.File("Niveaux Jos\u00E9/\u00E9t\u00E9.tr2");
  const Outcome o = Run({"info", missing});
  EXPECT_EQ(o.Status, 1);
  EXPECT_EQ(o.Err, "halvesk-cli: File not found (" + missing + ")\n");
}

}  // namespace

namespace {

// pose --textures writes every file through the safe write, named after the
// OBJ so that a second export into the folder keeps the first's pages; a
// name with spaces gives MTL and page names a reader does not split; the
// level being read, or another level, is never replaced without --force;
// a FIFO in the way is refused, never waited on; another hard link of an
// old page keeps its bytes.
TEST_F(Cli, PoseWritesItsFilesSafelyAndNamedAfterTheObj) {
  const std::string real = std::string(HALVESK_LEVELS_DIR) + "/tr1-test1.phd";
  if (!std::filesystem::exists(real)) GTEST_SKIP() << "no " << real;
  const std::string lvl = dir.File("lara.phd");
  std::filesystem::copy_file(real, lvl);
  const std::vector<uint8_t> levelBytes = ReadBytes(lvl);
  auto pose = [&](const std::string& out, std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"pose", lvl, "--moveable", "0", "--animation", "1", "--frame", "1", "--out", out, "--textures"};
    args.insert(args.end(), more.begin(), more.end());
    return Run(args);
  };
  const Outcome o = pose(dir.File("my lara.OBJ"));
  ASSERT_EQ(o.Status, 0) << o.Err;
  const std::vector<uint8_t> objBytes = ReadBytes(dir.File("my lara.OBJ"));
  const std::string obj(objBytes.begin(), objBytes.end());
  EXPECT_NE(obj.find("mtllib my_lara.mtl\n"), std::string::npos);
  const std::vector<uint8_t> mtlBytes = ReadBytes(dir.File("my_lara.mtl"));
  const std::string mtl(mtlBytes.begin(), mtlBytes.end());
  const size_t at = mtl.find("map_Kd my_lara-page");
  ASSERT_NE(at, std::string::npos) << mtl;
  const std::string page = mtl.substr(at + 7, mtl.find('\n', at) - at - 7);
  const std::vector<uint8_t> png = ReadBytes(dir.File(page));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8), (std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));

  // A second export into the same folder keeps the first one's pages; an
  // old page of its own with another hard link is replaced by name only.
  WriteBytes(dir.File("keep.png"), {1, 2, 3});
  ASSERT_EQ(::link(dir.File("keep.png").c_str(), dir.File("other-" + page.substr(page.find("page"))).c_str()), 0);
  ASSERT_EQ(pose(dir.File("other.obj")).Status, 0);
  EXPECT_EQ(ReadBytes(dir.File(page)), png);
  EXPECT_EQ(ReadBytes(dir.File("keep.png")), (std::vector<uint8_t>{1, 2, 3}));

  // Never over the level being read (by any name), nor another level
  // unless --force; nothing is written then.
  ASSERT_EQ(::link(lvl.c_str(), dir.File("alias.obj").c_str()), 0);
  for (const std::string& out : {lvl, dir.File("alias.obj")}) {
    const Outcome refused = pose(out);
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find("is the level being read"), std::string::npos) << refused.Err;
  }
  EXPECT_EQ(ReadBytes(lvl), levelBytes);
  WriteBytes(dir.File("b.obj"), original);  // another level, named .obj
  Outcome refused = pose(dir.File("b.obj"));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("is a level file: --force replaces it"), std::string::npos) << refused.Err;
  EXPECT_EQ(ReadBytes(dir.File("b.obj")), original);
  EXPECT_FALSE(std::filesystem::exists(dir.File("b.mtl")));
  EXPECT_EQ(pose(dir.File("b.obj"), {"--force"}).Status, 0);

  // A FIFO where a page goes is refused at once (a FIFO is this system's,
  // not the tool's under a runner such as wine).
  const char* runner = std::getenv("HALVESK_CLI_RUNNER");
  if (runner && *runner) return;
  ASSERT_EQ(::mkfifo(dir.File("c-" + page.substr(page.find("page"))).c_str(), 0600), 0);
  refused = pose(dir.File("c.obj"));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("Not a regular file"), std::string::npos) << refused.Err;
}

// The cue level with its sounds embedded for TRX: Tomb Editor's way (the
// classic tables empty, every sound in the trailer) or TR-Rando's (both).
std::vector<uint8_t> EmbeddedCueLevel(bool classicToo, const TrailerParts& trailer) {
  TR2_Nivel level;
  ReadLevelBytes(CueLevelBytes(2), Game::TR2, level);
  if (!classicToo) {
    level.SoundMapTR2.fill(-1);
    level.SoundDetails.clear();
    level.NumSoundDetails = 0;
    level.SampleIndices.clear();
    level.NumSampleIndices = 0;
  }
  level.Trailing = Block(TrailerBytes(2, trailer));
  return WriteLevelBytes(level, Game::TR2);
}

TrailerSound Embedded(int16_t id, int samples = 1) {
  TrailerSound s;
  s.Id = id;
  s.Volume = 20000;
  for (int k = 0; k < samples; ++k) s.Waves.push_back(WaveImage({1, 2, 3, static_cast<uint8_t>(id)}));
  return s;
}

// A Tomb Editor-style level's sounds are the embedded ones: defined for
// every listing and check, past the classic map too, and a cue can play
// one; the classic tables another tool kept are told overridden.
TEST_F(Cli, EmbeddedSoundsAreTheLevelsSounds) {
  WriteBytes(level, EmbeddedCueLevel(false, {.Sounds = {Embedded(5), Embedded(7, 2), Embedded(400)}}));
  const json info = Json({"info", level, "--json"});
  EXPECT_EQ(info["embedded"], "TRXJ version 6");
  EXPECT_EQ(info["embedded_sounds"], 3);
  EXPECT_EQ(info["embedded_samples"], 4);
  EXPECT_EQ(info["sounds_defined"], 3);

  const Outcome lint = Run({"lint", level, "--json"});
  for (const json& p : json::parse(lint.Out)) EXPECT_EQ(p["problem"].get<std::string>().find("not defined"), std::string::npos) << p;

  const json sounds = Json({"sounds", level, "--json"});
  ASSERT_EQ(sounds.size(), 3u);
  EXPECT_EQ(sounds[2]["sound"], 400);
  for (const json& s : sounds) {
    EXPECT_EQ(s["source"], "embedded");
    EXPECT_EQ(s["overrides_level"], false);
    EXPECT_TRUE(s["details"].is_null());
  }
  EXPECT_EQ(sounds[1]["samples"], 2);
  EXPECT_EQ(sounds[0]["volume"], 20000);
  EXPECT_EQ(sounds[0]["range"], 10);

  ASSERT_EQ(Run({"add", level, "--moveable", "1", "--animation", "3", "--frame", "2", "--sound", "400"}).Status, 0);
  const json cues = Json({"cues", level, "--moveable", "1", "--animation", "3", "--json"});
  EXPECT_TRUE(std::any_of(cues.begin(), cues.end(), [](const json& c) { return c["sound"] == 400; }));
  const Outcome past = Run({"add", level, "--moveable", "1", "--animation", "3", "--frame", "2", "--sound", "8192"});
  EXPECT_NE(past.Err.find("lies past the sound map (0 to 8191)"), std::string::npos) << past.Err;
  const Outcome undefined = Run({"add", level, "--moveable", "1", "--animation", "3", "--frame", "2", "--sound", "401"});
  EXPECT_NE(undefined.Err.find("sound 401 is not defined by the level"), std::string::npos) << undefined.Err;

  // Both tables: the embedded record wins and says so.
  WriteBytes(level, EmbeddedCueLevel(true, {.Sounds = {Embedded(5)}}));
  const json both = Json({"sounds", level, "--json"});
  ASSERT_EQ(both.size(), 4u);  // 0, 1, 5 and 7
  EXPECT_EQ(both[2]["sound"], 5);
  EXPECT_EQ(both[2]["source"], "embedded");
  EXPECT_EQ(both[2]["overrides_level"], true);
  EXPECT_EQ(both[3]["source"], "level");
  EXPECT_NE(Run({"sounds", level}).Out.find("\tembedded (overrides level)\n"), std::string::npos);
}

// Damaged embedded data, and data current TRX builds ignore, are named by
// `lint` and `info`; the level still lists its classic part.
TEST_F(Cli, EmbeddedDataDamagedOrIgnoredIsTold) {
  std::vector<uint8_t> bytes = EmbeddedCueLevel(true, {.Sounds = {Embedded(5)}});
  bytes.resize(bytes.size() - 5);  // the stream cut short
  WriteBytes(level, bytes);
  const Outcome lint = Run({"lint", level});
  EXPECT_EQ(lint.Status, 1);
  EXPECT_NE(lint.Out.find("level: the sounds embedded for TRX are damaged: the embedded data at byte 20: its zlib stream needs"),
            std::string::npos)
      << lint.Out;
  EXPECT_NE(lint.Out.find("the game may crash or ignore the embedded sounds"), std::string::npos);
  const json info = Json({"info", level, "--json"});
  EXPECT_TRUE(info.contains("embedded_damage"));
  EXPECT_EQ(Json({"sounds", level, "--json"}).size(), 4u) << "the classic sounds, as read";

  WriteBytes(level, EmbeddedCueLevel(true, {.Version = 4, .Sounds = {Embedded(5)}}));
  const json old = Json({"info", level, "--json"});
  EXPECT_EQ(old["embedded_played"], false);
  EXPECT_NE(Run({"lint", level}).Out.find("TRXJ version 4, which current TRX builds ignore"), std::string::npos);
}

// The sound-table edits reach the embedded record the engine plays: its
// settings, a copy into another level's embedded data, its samples
// exported byte for byte; the classic record it overrides stays.
TEST_F(Cli, EmbeddedSoundsAreEdited) {
  WriteBytes(level, EmbeddedCueLevel(true, {.Sounds = {Embedded(5), Embedded(400, 2)}}));
  const json before = Json({"sounds", level, "--json"});
  ASSERT_EQ(Run({"set-sound", level, "--sound", "5", "--volume", "12345", "--range", "4", "--loop", "true"}).Status, 0);
  const json after = Json({"sounds", level, "--json"});
  EXPECT_EQ(after[2]["volume"], 12345);
  EXPECT_EQ(after[2]["range"], 4);
  EXPECT_EQ(after[2]["mode_name"], "looped");
  EXPECT_EQ(after[3], before[3]) << "the classic sound 7 as it was";
  TR2_Nivel read, was;
  ReadLevelBytes(ReadBytes(level), Game::TR2, read);
  ReadLevelBytes(EmbeddedCueLevel(true, {}), Game::TR2, was);
  ASSERT_EQ(read.SoundDetails.size(), was.SoundDetails.size());
  for (size_t d = 0; d < was.SoundDetails.size(); ++d) EXPECT_EQ(read.SoundDetails[d].Volume, was.SoundDetails[d].Volume) << d;
  const Outcome range = Run({"set-sound", level, "--sound", "5", "--range", "300"});
  EXPECT_NE(range.Err.find("range 300 is outside what the field holds (0 to 255)"), std::string::npos) << range.Err;

  const std::string other = dir.File("other.tr2");
  WriteBytes(other, EmbeddedCueLevel(false, {.Sounds = {Embedded(1)}}));
  ASSERT_EQ(Run({"copy-sound", level, other, "--sound", "400", "--as", "401"}).Status, 0);
  const json copied = Json({"sounds", other, "--json"});
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[1]["sound"], 401);
  EXPECT_EQ(copied[1]["samples"], 2);
  EXPECT_EQ(copied[1]["source"], "embedded");
  const Outcome plain = Run({"copy-sound", level, dir.File("plain.tr2"), "--sound", "400"});
  EXPECT_NE(plain.Status, 0);

  ASSERT_EQ(Run({"export", level, "--sound", "400", "--out", dir.File("wav")}).Status, 0);
  for (const auto& e : std::filesystem::directory_iterator(dir.File("wav"))) {
    const std::vector<uint8_t> wav = ReadBytes(e.path().string());
    EXPECT_TRUE(wav == WaveImage({1, 2, 3, 144})) << e.path();  // 400 & 0xFF
  }
}

// A WAV becomes a TR2 level's own sound through embedded data: made anew
// with --embed (TRXJ version 6, which only TRX reads), or added to the data
// a level has; the classic part of the level stays byte for byte.
TEST_F(Cli, ImportWavEmbedsForTrx) {
  const std::string wav = dir.File("g8.wav");
  WriteBytes(wav, WaveImage({9, 8, 7, 6}, 22050));
  const Outcome plain = Run({"import-wav", level, wav, "--as", "200"});
  EXPECT_NE(plain.Err.find("--embed makes it"), std::string::npos) << plain.Err;
  EXPECT_EQ(ReadBytes(level), original);

  const Outcome made = Run({"import-wav", level, wav, "--as", "600", "--embed"});
  ASSERT_EQ(made.Status, 0) << made.Err;
  EXPECT_NE(made.Out.find("only TRX plays it"), std::string::npos) << made.Out;
  const std::vector<uint8_t> now = ReadBytes(level);
  ASSERT_GT(now.size(), original.size());
  EXPECT_TRUE(std::equal(original.begin(), original.end(), now.begin())) << "the classic layout as it was, the data after it";
  const json info = Json({"info", level, "--json"});
  EXPECT_EQ(info["embedded"], "TRXJ version 6");
  const json sounds = Json({"sounds", level, "--json"});
  EXPECT_EQ(sounds.back()["sound"], 600);
  EXPECT_EQ(sounds.back()["source"], "embedded");
  EXPECT_EQ(sounds.back()["sample_bytes"], json::array({WaveImage({9, 8, 7, 6}, 22050).size()}));

  // Into data the level has, without asking; the same again changes nothing.
  ASSERT_EQ(Run({"import-wav", level, wav, "--as", "601"}).Status, 0);
  EXPECT_EQ(Json({"info", level, "--json"})["embedded_sounds"], 2);
  const std::vector<uint8_t> twice = ReadBytes(level);
  const Outcome again = Run({"import-wav", level, wav, "--as", "601", "--replace"});
  EXPECT_NE(again.Out.find("already"), std::string::npos) << again.Out;
  EXPECT_EQ(ReadBytes(level), twice);

  // copy-sound --embed into a level without embedded data.
  const std::string other = dir.File("other.tr2");
  WriteBytes(other, CueLevelBytes(2));
  EXPECT_NE(Run({"copy-sound", level, other, "--sound", "600"}).Err.find("--embed makes it"), std::string::npos);
  ASSERT_EQ(Run({"copy-sound", level, other, "--sound", "600", "--embed"}).Status, 0);
  EXPECT_EQ(Json({"sounds", other, "--json"}).back()["sound"], 600);
}

// A TR2 sound of the classic tables brought into embedded data takes its
// WAV images from the bank given: refused without one, with why.
TEST_F(Cli, CopySoundIntoEmbeddedDataTakesTheBanksImages) {
  std::vector<uint8_t> bank;
  for (uint8_t k = 0; k < 8; ++k) {
    const std::vector<uint8_t> image = WaveImage({k, k, k, 100});
    bank.insert(bank.end(), image.begin(), image.end());
  }
  const std::string sfx = dir.File("MAIN.SFX");
  WriteBytes(sfx, bank);
  const std::string target = dir.File("target.tr2");
  WriteBytes(target, EmbeddedCueLevel(false, {.Sounds = {Embedded(1)}}));
  const Outcome without = Run({"copy-sound", level, target, "--sound", "5"});
  EXPECT_NE(without.Err.find("open the bank"), std::string::npos) << without.Err;
  ASSERT_EQ(Run({"copy-sound", level, target, "--sound", "5", "--sfx", sfx}).Status, 0);
  const json sounds = Json({"sounds", target, "--json"});
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[1]["sound"], 5);
  EXPECT_EQ(sounds[1]["source"], "embedded");
  // Its image is the bank's sample the classic sound names.
  TR2_Nivel from;
  ReadLevelBytes(original, Game::TR2, from);
  const uint32_t number = from.SampleIndices[from.SoundDetails[static_cast<size_t>(from.SoundMapTR2[5])].Sample];
  ASSERT_EQ(Run({"export", target, "--sound", "5", "--out", dir.File("wav")}).Status, 0);
  for (const auto& e : std::filesystem::directory_iterator(dir.File("wav")))
    EXPECT_EQ(ReadBytes(e.path().string()), WaveImage({uint8_t(number), uint8_t(number), uint8_t(number), 100}));
}

// A TR1 level keeps an imported WAV in its own samples where its embedded
// data is of a version current TRX builds ignore (TR-Rando's 4), and puts
// it in the embedded data they read (6).
TEST_F(Cli, Tr1ImportWavGoesWhereThePlayingEngineReadsIt) {
  const std::string wav = dir.File("g8.wav");
  WriteBytes(wav, WaveImage({9, 8, 7, 6}, 22050));
  for (const auto& [version, source] : {std::pair{4u, "level"}, {6u, "embedded"}}) {
    SCOPED_TRACE(version);
    TR2_Nivel tr1;
    ReadLevelBytes(CueLevelBytes(1), Game::TR1, tr1);
    tr1.Trailing = Block(TrailerBytes(1, {.Version = version, .Sounds = {Embedded(5)}}));
    const std::string path = dir.File("level.phd");
    WriteBytes(path, WriteLevelBytes(tr1, Game::TR1));
    ASSERT_EQ(Run({"import-wav", path, wav, "--as", "200"}).Status, 0);
    const json sounds = Json({"sounds", path, "--json"});
    EXPECT_EQ(sounds.back()["sound"], 200);
    EXPECT_EQ(sounds.back()["source"], source);
  }
}

// The bank listed with what each sample's levels play, one sample written
// out byte for byte, and what is no bank or no sample refused.
TEST_F(Cli, BankListsItsSamplesAndWritesOneOut) {
  const TestBank made = MakeTestBank(9);
  const std::vector<std::vector<uint8_t>>& images = made.Images;
  const std::vector<uint8_t>& bank = made.Bytes;
  const std::string sfx = dir.File("MAIN.SFX");
  WriteBytes(sfx, bank);
  const std::string game = dir.File("game");
  std::filesystem::create_directory(game);
  WriteBytes(game + "/one.tr2", CueLevelBytes(2));
  WriteBytes(game + "/tr1.phd", CueLevelBytes(1));  // holds its own samples: uses none

  const json listed = Json({"bank", "list", sfx, "--json", "--levels", game});
  ASSERT_EQ(listed.size(), 9u);
  EXPECT_EQ(listed[3]["rate"], 11025);
  EXPECT_EQ(listed[3]["encoding"], "PCM");
  EXPECT_EQ(listed[3]["bytes"], images[3].size());
  // The cue level plays sample 0 from sounds 0 and 5, sample 7 from 1 and 7.
  EXPECT_EQ(listed[0]["levels"], json::parse(R"([{"level": "one.tr2", "sounds": [0, 5]}])"));
  EXPECT_EQ(listed[7]["levels"], json::parse(R"([{"level": "one.tr2", "sounds": [1, 7]}])"));
  EXPECT_EQ(listed[1]["used"], false);
  const Outcome text = Run({"bank", "list", sfx, "--levels", game});
  EXPECT_NE(text.Out.find("\n7\t" + std::to_string(images[7].size()) + "\t"), std::string::npos) << text.Out;
  EXPECT_NE(text.Out.find("one.tr2 (sound 1,7)"), std::string::npos) << text.Out;

  const std::string out = dir.File("seven.wav");
  EXPECT_EQ(Run({"bank", "export", sfx, "--sample", "7", "--out", out}).Status, 0);
  EXPECT_EQ(ReadBytes(out), images[7]);
  EXPECT_EQ(ReadBytes(sfx), bank) << "the bank is only read";

  const Outcome none = Run({"bank", "export", sfx, "--sample", "9", "--out", out});
  EXPECT_EQ(none.Status, 1);
  EXPECT_EQ(none.Err, "halvesk-cli: no sample 9 (the bank has 9, from 0)\n");
  const Outcome overBank = Run({"bank", "export", sfx, "--sample", "1", "--out", sfx});
  EXPECT_EQ(overBank.Status, 1);
  EXPECT_EQ(overBank.Err, "halvesk-cli: " + sfx + " is the bank being read: choose another --out\n");
  const Outcome level = Run({"bank", "list", game + "/one.tr2"});
  EXPECT_EQ(level.Status, 1);
  EXPECT_NE(level.Err.find("is not a sound bank"), std::string::npos) << level.Err;
}

// A TR2 level whose sample indices do not ascend: lint names it, and lint
// --fix puts them in order with each sound pointed at its samples again,
// which here gives back the level it was made from, byte for byte.
TEST_F(Cli, LintFixesSampleIndicesOutOfOrder) {
  TR2_Nivel shuffled = CueLevel(2);  // indices 0, 7, 14; details 0 and 1 play the first two
  std::swap(shuffled.SampleIndices[0], shuffled.SampleIndices[1]);
  shuffled.SoundDetails[0].Sample = 1;
  shuffled.SoundDetails[1].Sample = 0;
  const std::string path = dir.File("shuffled.tr2");
  WriteBytes(path, WriteLevelBytes(shuffled, Game::TR2));
  const Outcome lint = Run({"lint", path});
  EXPECT_EQ(lint.Status, 1);
  EXPECT_NE(lint.Out.find("level: its sample indices are out of order: index 1 names MAIN.SFX sample 0 after 7"), std::string::npos)
      << lint.Out;
  const std::string fixed = dir.File("fixed.tr2");
  const Outcome fix = Run({"lint", path, "--fix", "--out", fixed});
  EXPECT_EQ(fix.Out.rfind("sample indices put in ascending order", 0), 0u) << fix.Out;
  EXPECT_EQ(ReadBytes(fixed), CueLevelBytes(2));
  EXPECT_EQ(ReadBytes(path), WriteLevelBytes(shuffled, Game::TR2)) << "--out leaves the level alone";
  EXPECT_EQ(Run({"lint", path, "--out", fixed, "--force"}).Status, 1) << "--out goes with --fix";
}

// One sample replaced for the whole game: the WAV brought to the bank's
// format, every other image byte for byte, the bank's previous bytes kept
// beside it, and who plays it told first.
TEST_F(Cli, BankReplaceChangesOneSampleForTheGame) {
  const TestBank made = MakeTestBank(9);
  const std::string sfx = dir.File("MAIN.SFX");
  WriteBytes(sfx, made.Bytes);
  const std::string game = dir.File("game");
  std::filesystem::create_directory(game);
  WriteBytes(game + "/one.tr2", CueLevelBytes(2));
  std::vector<uint8_t> stereo = WaveImage(std::vector<uint8_t>(400, 200), 44100);
  stereo[22] = 2;  // two channels of 8 bits: 200 frames
  const std::string wav = dir.File("new.wav");
  WriteBytes(wav, stereo);

  const Outcome dry = Run({"bank", "replace", sfx, "--sample", "7", wav, "--levels", game, "--dry-run"});
  ASSERT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_NE(dry.Out.find("stereo 44100 Hz 8-bit PCM \u2192 mono 22050 Hz 8-bit PCM, converted"), std::string::npos) << dry.Out;
  EXPECT_NE(dry.Out.find("played by one.tr2 (sound 1,7)"), std::string::npos) << dry.Out;
  EXPECT_EQ(ReadBytes(sfx), made.Bytes);

  const Outcome done = Run({"bank", "replace", sfx, "--sample", "7", wav});
  ASSERT_EQ(done.Status, 0) << done.Err;
  EXPECT_EQ(ReadBytes(sfx + ".halvesk-previous"), made.Bytes);
  const json listed = Json({"bank", "list", sfx, "--json"});
  ASSERT_EQ(listed.size(), 9u);
  EXPECT_EQ(listed[7]["channels"], 1);
  EXPECT_EQ(listed[7]["rate"], 22050);
  EXPECT_NEAR(listed[7]["seconds"].get<double>(), 200.0 / 44100, 0.001);
  for (int k = 0; k < 9; ++k) EXPECT_FALSE(listed[k].contains("problem")) << k;
  const std::vector<uint8_t> now = ReadBytes(sfx);
  for (int k : {0, 6, 8}) {
    const auto start = listed[k]["start"].get<size_t>();
    EXPECT_EQ(std::vector<uint8_t>(now.begin() + static_cast<long>(start), now.begin() + static_cast<long>(start) + static_cast<long>(made.Images[k].size())),
              made.Images[k]) << k;
  }

  EXPECT_EQ(Run({"bank", "replace", sfx, "--sample", "9", wav}).Err, "halvesk-cli: " + sfx + ": the bank has no sample 9 (it has 9, from 0)\n");
  std::vector<uint8_t> adpcm = WaveImage({1, 2});
  adpcm[20] = 2;
  WriteBytes(wav, adpcm);
  const Outcome refused = Run({"bank", "replace", sfx, "--sample", "1", wav});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("MS-ADPCM, which cannot be decoded"), std::string::npos) << refused.Err;
  EXPECT_EQ(ReadBytes(sfx), now);
}

// A WAV imported into a TR2 level becomes a new sample at the end of the
// game's bank, written with the level: every earlier byte of the bank stays,
// the level's new index is the bank's old count, after its own.
TEST_F(Cli, ImportWavIntoATr2LevelAppendsASampleToTheBank) {
  const TestBank made = MakeTestBank(20);
  const std::string sfx = dir.File("MAIN.SFX"), level = dir.File("one.tr2"), wav = dir.File("new.wav");
  WriteBytes(sfx, made.Bytes);
  WriteBytes(level, CueLevelBytes(2));
  std::vector<uint8_t> stereo = WaveImage(std::vector<uint8_t>(400, 200), 44100);
  stereo[22] = 2;
  WriteBytes(wav, stereo);

  const Outcome noBank = Run({"import-wav", level, wav, "--as", "9"});
  EXPECT_EQ(noBank.Status, 1);
  EXPECT_NE(noBank.Err.find("give it with --sfx"), std::string::npos) << noBank.Err;
  const Outcome dry = Run({"import-wav", level, wav, "--as", "9", "--sfx", sfx, "--dry-run"});
  ASSERT_EQ(dry.Status, 0) << dry.Err;
  EXPECT_NE(dry.Out.find("converted: stereo 44100 Hz 8-bit PCM \u2192 mono 22050 Hz 8-bit PCM (the bank's format)"), std::string::npos) << dry.Out;
  EXPECT_NE(dry.Out.find("sample 20 of " + sfx), std::string::npos) << dry.Out;
  EXPECT_EQ(ReadBytes(sfx), made.Bytes);

  const Outcome done = Run({"import-wav", level, wav, "--as", "9", "--sfx", sfx});
  ASSERT_EQ(done.Status, 0) << done.Err;
  const std::vector<uint8_t> grown = ReadBytes(sfx);
  ASSERT_GT(grown.size(), made.Bytes.size());
  EXPECT_TRUE(std::equal(made.Bytes.begin(), made.Bytes.end(), grown.begin()));
  const json listed = Json({"bank", "list", sfx, "--json", "--levels", dir.Path()});
  ASSERT_EQ(listed.size(), 21u);
  EXPECT_FALSE(listed[20].contains("problem")) << listed[20];
  EXPECT_EQ(listed[20]["rate"], 22050);
  EXPECT_EQ(listed[20]["levels"].dump(), R"([{"level":"one.tr2","sounds":[9]}])") << listed[20];
  const json sounds = Json({"sounds", level, "--json"});
  bool found = false;
  for (const json& snd : sounds)
    if (snd["sound"] == 9) {
      found = true;
      EXPECT_EQ(snd["sample_indices"].dump(), "[20]") << snd;
    }
  EXPECT_TRUE(found) << sounds;
  const Outcome linted = Run({"lint", level});
  EXPECT_EQ(linted.Out.find("sample"), std::string::npos) << linted.Out;  // the indices still ascend

  // Another game's bank (the level plays samples past its end) is refused.
  WriteBytes(sfx, MakeTestBank(5).Bytes);
  const Outcome other = Run({"import-wav", level, wav, "--as", "10", "--sfx", sfx});
  EXPECT_EQ(other.Status, 1);
  EXPECT_NE(other.Err.find("it is not this level's game's bank"), std::string::npos) << other.Err;
}

// A sound copied from a level of another bank: its samples, read from that
// bank, become new samples at the end of the target's, written with it.
TEST_F(Cli, CopySoundFromAnotherBankAppendsItsSamples) {
  const TestBank theirs = MakeTestBank(20), ours = MakeTestBank(15);
  const std::string fromSfx = dir.File("FROM.SFX"), toSfx = dir.File("MAIN.SFX");
  const std::string from = dir.File("from.tr2"), to = dir.File("to.tr2");
  WriteBytes(fromSfx, theirs.Bytes);
  WriteBytes(toSfx, ours.Bytes);
  WriteBytes(from, CueLevelBytes(2));
  WriteBytes(to, CueLevelBytes(2));

  const Outcome done = Run({"copy-sound", from, to, "--sound", "7", "--as", "9", "--sfx", fromSfx, "--to-sfx", toSfx});
  ASSERT_EQ(done.Status, 0) << done.Err;
  EXPECT_NE(done.Out.find("1 sample of " + fromSfx + " made sample 15 of " + toSfx), std::string::npos) << done.Out;
  std::vector<uint8_t> grown = ours.Bytes;
  grown.insert(grown.end(), theirs.Images[7].begin(), theirs.Images[7].end());
  EXPECT_EQ(ReadBytes(toSfx), grown) << "a sample in the bank's format already is carried byte for byte";
  EXPECT_EQ(ReadBytes(fromSfx), theirs.Bytes);
  for (const json& snd : Json({"sounds", to, "--json"})) {
    if (snd["sound"] == 9) {
      EXPECT_EQ(snd["sample_indices"].dump(), "[15]") << snd;
    }
  }

  const Outcome alone = Run({"copy-sound", from, to, "--sound", "7", "--as", "10", "--to-sfx", toSfx});
  EXPECT_EQ(alone.Status, 1);
  EXPECT_NE(alone.Err.find("--to-sfx needs --sfx"), std::string::npos) << alone.Err;
}

// A game's worth (a bank, three levels that share it): a sound given to one
// level leaves the other two, and every sample they play, as they were.
TEST_F(Cli, ANewSoundForOneLevelLeavesTheGamesOthersAsTheyPlayed) {
  const std::string game = dir.File("game");
  std::filesystem::create_directory(game);
  const std::string sfx = WriteTestGame(game);
  const std::vector<uint8_t> bank = ReadBytes(sfx), two = ReadBytes(game + "/two.tr2"), three = ReadBytes(game + "/three.tr2");
  const json before = Json({"bank", "list", sfx, "--json", "--levels", game});
  const std::string wav = dir.File("new.wav");
  WriteBytes(wav, WaveImage(std::vector<uint8_t>(321, 99), 11025));

  const Outcome done = Run({"import-wav", game + "/one.tr2", wav, "--as", "9", "--sfx", sfx});
  ASSERT_EQ(done.Status, 0) << done.Err;
  EXPECT_EQ(ReadBytes(game + "/two.tr2"), two);
  EXPECT_EQ(ReadBytes(game + "/three.tr2"), three);
  const std::vector<uint8_t> grown = ReadBytes(sfx);
  EXPECT_TRUE(std::equal(bank.begin(), bank.end(), grown.begin()));
  const json after = Json({"bank", "list", sfx, "--json", "--levels", game});
  ASSERT_EQ(after.size(), before.size() + 1);
  for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(after[k], before[k]) << k;
  EXPECT_EQ(after.back()["levels"].dump(), R"([{"level":"one.tr2","sounds":[9]}])");
  EXPECT_EQ(after.back()["rate"], 22050) << "brought to the bank's rate";
}

// `commands --json` lists what a walk of each block written here finds, on
// every real level: each declared command with its position, kind and
// stored operands, in block order, every kind, the readable fields on top.
TEST_F(Cli, CommandsListEveryCommandOfTheRealLevels) {
  const std::vector<std::string> levels = RealLevels();
  if (levels.empty()) GTEST_SKIP() << "no real levels";
  const char* kinds[] = {"", "move_origin", "jump_velocity", "empty_hands", "kill", "sound", "effect"};
  const int operands[] = {0, 3, 2, 0, 0, 2, 2};
  for (const std::string& real : levels) {
    SCOPED_TRACE(real);
    const Outcome listed = Run({"commands", real, "--json"});
    ASSERT_EQ(listed.Status, 0) << listed.Err;
    const json rows = json::parse(listed.Out);
    const LevelFile file = ReadLevelFile(real);
    const TR2_Nivel& l = file.Level;
    json walked = json::array();
    for (uint32_t m = 0; m < l.NumMoveables; ++m) {
      if (l.Moveables[m].Animation == 0xFFFF) continue;
      // A moveable's animations run to the next moveable's first.
      uint32_t end = l.NumAnimations;
      for (uint32_t n = m + 1; n < l.NumMoveables; ++n)
        if (l.Moveables[n].Animation != 0xFFFF) {
          end = l.Moveables[n].Animation;
          break;
        }
      for (uint32_t a = l.Moveables[m].Animation; a < end && a < l.NumAnimations; ++a) {
        size_t at = l.Animations[a].AnimCommand;
        for (int k = 0; k < l.Animations[a].NumAnimCommands && at < l.AnimCommands.size(); ++k) {
          const int opcode = l.AnimCommands[at];
          if (opcode < 1 || opcode > 6 || at + static_cast<size_t>(operands[opcode]) >= l.AnimCommands.size()) break;
          json words = json::array();
          for (int w = 1; w <= operands[opcode]; ++w) words.push_back(l.AnimCommands[at + static_cast<size_t>(w)]);
          walked.push_back({{"moveable", m}, {"animation", a - l.Moveables[m].Animation + 1}, {"level_animation", a}, {"position", at},
                            {"command", k + 1}, {"kind", kinds[opcode]}, {"operands", words}});
          at += 1 + static_cast<size_t>(operands[opcode]);
        }
      }
    }
    ASSERT_EQ(rows.size(), walked.size());
    for (size_t i = 0; i < rows.size(); ++i)
      for (const char* key : {"moveable", "animation", "level_animation", "position", "command", "kind", "operands"})
        ASSERT_EQ(rows[i][key], walked[i][key]) << i << " " << key << ": " << rows[i].dump();
    // The readable fields agree with the operands.
    for (const json& r : rows) {
      if (r["kind"] == "sound") {
        EXPECT_EQ(r["sound"], r["operands"][1].get<int>() & 0x1FFF) << r.dump();
      } else if (r["kind"] == "effect") {
        EXPECT_EQ(r["effect"], r["operands"][1].get<int>() & 0x3FFF) << r.dump();
      } else if (r["kind"] == "move_origin") {
        EXPECT_EQ(r["z"], r["operands"][2]) << r.dump();
      }
    }
  }
  // TR3's footprints name their foot.
  const Outcome tr3 = Run({"commands", RealLevel("tr3-test1.tr2"), "--moveable", "0", "--animation", "1", "--json"});
  if (tr3.Status == 0) {
    const json rows = json::parse(tr3.Out);
    std::vector<std::string> feet;
    for (const json& r : rows)
      if (r.contains("foot")) feet.push_back(r["effect_name"].get<std::string>() + ", " + r["foot"].get<std::string>());
    EXPECT_EQ(feet, (std::vector<std::string>{"Lara: footprint and footstep, left foot", "Lara: footprint and footstep, right foot"}));
  }
}

// A command listing applied: each level's own changes nothing and writes
// nothing; one with an animation's commands changed changes that
// animation alone, and a readable field that disagrees with its operands
// is told.
TEST_F(Cli, ApplyTakesCommandListings) {
  std::vector<std::string> levels = RealLevels();
  if (levels.empty()) levels = {level};
  for (const std::string& real : levels) {
    SCOPED_TRACE(real);
    const std::string copy = dir.File("copy" + real.substr(real.find_last_of('.')));
    WriteBytes(copy, ReadBytes(real));
    const std::string listing = dir.File("listing.json");
    const Outcome listed = Run({"commands", copy, "--json"});
    ASSERT_EQ(listed.Status, 0) << listed.Err;
    WriteBytes(listing, std::vector<uint8_t>(listed.Out.begin(), listed.Out.end()));
    const Outcome same = Run({"apply", copy, listing});
    EXPECT_EQ(same.Status, 0) << same.Err;
    EXPECT_EQ(same.Out, "0 animations changed\nnothing changed: nothing written\n");
    EXPECT_EQ(ReadBytes(copy), ReadBytes(real));
  }
  // The busy animation made a kill and a footprint-free effect after its
  // cues; its first cue's frame said wrong beside its operands.
  json rows = Json({"commands", level, "--json", "--moveable", "1", "--animation", "3"});
  ASSERT_EQ(rows.size(), 4u);
  rows[0]["frame"] = 9;
  rows.push_back({{"moveable", 1}, {"animation", 3}, {"kind", "kill"}});
  rows.push_back({{"moveable", 1}, {"animation", 3}, {"kind", "effect"}, {"frame", 2}, {"effect", 3}});
  const std::string listing = dir.File("edited.json");
  const std::string text = rows.dump();
  WriteBytes(listing, std::vector<uint8_t>(text.begin(), text.end()));
  const Outcome applied = Run({"apply", level, listing});
  ASSERT_EQ(applied.Status, 0) << applied.Err;
  EXPECT_EQ(applied.Err, "halvesk-cli: command 1: \"frame\" is 9, the operands say 1; the operands are kept\n");
  const json after = Json({"commands", level, "--json"});
  std::vector<std::string> kinds;
  for (const json& r : after) kinds.push_back(r["kind"].get<std::string>() + " " + std::to_string(r["animation"].get<int>()));
  EXPECT_EQ(kinds, (std::vector<std::string>{"jump_velocity 1", "sound 3", "sound 3", "sound 3", "sound 3", "kill 3", "effect 3"}));
  EXPECT_EQ(after.back()["frame"], 2);
  // A listing the level cannot take is refused whole.
  const std::vector<uint8_t> before = ReadBytes(level);
  const std::string bad = R"([{"moveable": 1, "animation": 3, "kind": "kill"}, {"moveable": 1, "animation": 3, "kind": "effect", "frame": 2, "effect": 16384}])";
  WriteBytes(listing, std::vector<uint8_t>(bad.begin(), bad.end()));
  const Outcome refused = Run({"apply", level, listing});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("command 2: \"effect\" must be a whole number from 0 to 16383 (it is 16384)"), std::string::npos) << refused.Err;
  EXPECT_EQ(ReadBytes(level), before);
}

// compare and copy-cues with --all-commands see and carry every kind.
TEST_F(Cli, CompareAndCopyCuesTakeEveryCommandWhenAsked) {
  const std::string other = dir.File("other.tr2");
  WriteBytes(other, original);
  const std::string listing = dir.File("jump.json");
  const std::string jump = R"([{"moveable": 1, "animation": 2, "kind": "jump_velocity", "vertical": -20, "horizontal": 15}])";
  WriteBytes(listing, std::vector<uint8_t>(jump.begin(), jump.end()));
  ASSERT_EQ(Run({"apply", level, listing}).Status, 0);

  EXPECT_EQ(Run({"compare", level, other, "--moveable", "1"}).Status, 0);  // the cues are the same
  const Outcome compared = Run({"compare", level, other, "--moveable", "1", "--all-commands"});
  EXPECT_EQ(compared.Status, 1);
  EXPECT_EQ(compared.Out, other + ": moveable 1 (Lara pistol animations) animation 2: differs\n"
                                   "  missing: command 1, Jump velocity: vertical -20, horizontal 15\n");
  const Outcome copied = Run({"copy-cues", level, other, "--moveable", "1", "--all-commands"});
  EXPECT_EQ(copied.Status, 0) << copied.Err;
  EXPECT_EQ(copied.Out, other + ": animation 2: 1 command added\nwritten: " + other + "\n");
  EXPECT_EQ(Run({"compare", level, other, "--all-commands"}).Status, 0);
  EXPECT_EQ(ReadBytes(other), ReadBytes(level));
}

// A recipe: to one level, or to every level of a folder, all or none.
TEST_F(Cli, ApplyTakesARecipeToALevelOrAFolder) {
  const std::string folder = dir.File("game");
  CreateFolders(folder);
  const std::string a = folder + kSeparator + "a.tr2", b = folder + kSeparator + "b.tr2";
  WriteBytes(a, original);
  WriteBytes(b, original);
  const std::string recipe = dir.File("recipe.csv");
  const std::string text = std::string("moveable,animation,kind,frame,value,condition\n") +
                           "Lara pistol animations,3,effect,\"2 and 4\",chandelier,\n" + "Lara pistol animations,3,sound,5,LARA_CLIMBING_UP,land\n";
  WriteBytes(recipe, std::vector<uint8_t>(text.begin(), text.end()));

  const Outcome one = Run({"apply", level, recipe});
  ASSERT_EQ(one.Status, 0) << one.Err;
  const json commands = Json({"commands", level, "--json", "--moveable", "1", "--animation", "3"});
  ASSERT_EQ(commands.size(), 7u);
  EXPECT_EQ(commands[4]["effect_name"], "Chandelier");
  EXPECT_EQ(commands[5]["frame"], 4);
  EXPECT_EQ(commands[6]["sound"], 5);

  // The tool names a folder's levels with its system's separator.
  const auto said = [](std::string out) {
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
  };
  const std::string pa = said(a), pb = said(b);
  const Outcome all = Run({"apply", folder, recipe});
  ASSERT_EQ(all.Status, 0) << all.Err;
  EXPECT_EQ(said(all.Out), pa + ": 1 animation changed\n" + pb + ": 1 animation changed\nwritten: " + pa + "\nwritten: " + pb + "\n");
  EXPECT_EQ(ReadBytes(a), ReadBytes(level));
  EXPECT_EQ(said(Run({"apply", folder, recipe}).Out), pa + ": 0 animations changed\n" + pb + ": 0 animations changed\nnothing changed: nothing written\n");

  // A level of the folder that refuses a line: none is written.
  WriteBytes(a, original);
  const std::string tr1 = folder + kSeparator + "c.phd";
  WriteBytes(tr1, CueLevelBytes(1));
  const Outcome refused = Run({"apply", folder, recipe});
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(said(refused.Err).find(said(tr1) + ":\n  line 2: no effect is named \"chandelier\""), std::string::npos) << refused.Err;
  EXPECT_EQ(ReadBytes(a), original);
  EXPECT_EQ(ReadBytes(tr1), CueLevelBytes(1));
}

}  // namespace

