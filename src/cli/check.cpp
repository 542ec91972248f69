// check: each level read and written back in memory, OK when the bytes are
// the same, DIFFERS with the first byte that is not, REFUSED with why.
#include "cli/command.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "level/level_check.h"
#include "model/game_folder.h"
#include "model/recovery.h"
#include "platform/files.h"

using json = nlohmann::ordered_json;

namespace halvesk::cli {
namespace {

int Check(const std::vector<std::string>& given, bool asJson) {
  // A folder stands for the levels in it: a game checked at once.
  std::vector<std::string> paths;
  for (const std::string& path : given) {
    if (!IsFolder(path)) {
      paths.push_back(path);
      continue;
    }
    const std::vector<std::string> levels = LevelFilesIn(path);
    if (levels.empty()) throw Failure(path + ": no level files (.phd, .tr2, .tub) in this folder");
    paths.insert(paths.end(), levels.begin(), levels.end());
  }
  bool allOk = true;
  json results = json::array();
  // One file buffer and one record for all the levels: each reuses the
  // memory of the one before.
  std::vector<uint8_t> raw;
  TR2_Nivel level;
  WalkLevels(paths, nullptr, [&](const std::string& path, size_t, size_t) {
    // A torn level may still read as one: its backup is told first.
    WarnOfInterruptedSaves(path);
    const LevelCheck c = CheckLevelFile(path, raw, level);
    json r = {{"file", path}};
    switch (c.What) {
      case LevelCheck::Result::Ok:
        r["game"] = "TR" + std::to_string(c.GameVersion);
        r["result"] = "OK";
        if (!asJson) std::printf("OK TR%d %s\n", c.GameVersion, path.c_str());
        break;
      case LevelCheck::Result::Differs:
        r["game"] = "TR" + std::to_string(c.GameVersion);
        r["result"] = "DIFFERS";
        r["at"] = c.At;
        if (!asJson) std::printf("DIFFERS at byte %zu %s\n", c.At, path.c_str());
        break;
      case LevelCheck::Result::Refused:
        // The line names the file once, at its end.
        r["result"] = "REFUSED";
        r["message"] = c.Message;
        if (!asJson) std::printf("REFUSED %s %s\n", c.Message.c_str(), path.c_str());
        break;
    }
    allOk = allOk && c.What == LevelCheck::Result::Ok;
    results.push_back(std::move(r));
  });
  if (asJson) std::printf("%s\n", results.dump(2).c_str());
  return allOk ? 0 : 1;
}

// put-back: the writes of several levels together that never finished,
// undone (the previous content put back into each level that has the new),
// or forgotten.
int PutBack(const std::vector<std::string>& levels, bool forget) {
  std::vector<InterruptedWrite> writes;
  if (levels.empty()) {
    writes = InterruptedWrites();
  } else {
    for (const std::string& level : levels)
      for (InterruptedWrite& w : InterruptedWrites(level))
        if (std::none_of(writes.begin(), writes.end(), [&](const InterruptedWrite& o) { return o.Journal == w.Journal; }))
          writes.push_back(std::move(w));
  }
  if (writes.empty()) {
    std::printf("no write of several files was left unfinished%s\n", levels.empty() ? "" : " with these levels");
    return 0;
  }
  for (const InterruptedWrite& w : writes) {
    std::printf("%s\n", InterruptedWriteText(w).c_str());
    if (forget) {
      ForgetInterruptedWrite(w);
      std::printf("forgotten: the files stay as they are\n");
      continue;
    }
    const std::vector<std::string> back = PutBackInterruptedWrite(w);
    for (const std::string& f : back) std::printf("put back: %s\n", f.c_str());
    if (back.empty()) std::printf("nothing to put back\n");
  }
  return 0;
}

}  // namespace

void AddCheckCommand(CLI::App& app, Runner& run) {
  struct PutBackOptions {
    std::vector<std::string> Levels;
    bool Forget = false;
  };
  auto p = std::make_shared<PutBackOptions>();
  if (CLI::App* putBack = Subcommand(app,
        "put-back", "Undo a write of several levels together that did not finish (the program was ended while it wrote them): "
                    "the levels that got their new content get their previous content back")) {
    putBack->add_option("LEVEL", p->Levels, "Only the unfinished writes of these levels (default: every one)");
    putBack->add_flag("--forget", p->Forget, "Keep the levels as they are now and forget the unfinished write");
    putBack->callback([p, &run] { run = [p] { return PutBack(p->Levels, p->Forget); }; });
  }

  struct Options {
    std::vector<std::string> Files;
    bool Json = false;
  };
  auto o = std::make_shared<Options>();
  if (CLI::App* check = Subcommand(app, "check", "Read each level and check that writing it back gives the same bytes")) {
    check->add_option("LEVEL", o->Files, "Level files, or folders of them (a game's levels)")->required();
    check->add_flag("--json", o->Json, "Print JSON for scripts");
    check->callback([o, &run] { run = [o] { return Check(o->Files, o->Json); }; });
  }
}

}  // namespace halvesk::cli
