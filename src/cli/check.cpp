// check: each level read and written back in memory, OK when the bytes are
// the same, DIFFERS with the first byte that is not, REFUSED with why.
#include "cli/command.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

#include "level/level_check.h"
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
  for (const std::string& path : paths) {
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
  }
  if (asJson) std::printf("%s\n", results.dump(2).c_str());
  return allOk ? 0 : 1;
}

}  // namespace

void AddCheckCommand(CLI::App& app, Runner& run) {
  struct Options {
    std::vector<std::string> Files;
    bool Json = false;
  };
  auto o = std::make_shared<Options>();
  CLI::App* check = app.add_subcommand("check", "Read each level and check that writing it back gives the same bytes");
  check->add_option("LEVEL", o->Files, "Level files, or folders of them (a game's levels)")->required();
  check->add_flag("--json", o->Json, "Print JSON for scripts");
  check->callback([o, &run] { run = [o] { return Check(o->Files, o->Json); }; });
}

}  // namespace halvesk::cli
