// check: each level read and written back in memory, OK when the bytes are
// the same, DIFFERS with the first byte that is not, REFUSED with why.
#include "cli/command.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

#include "level/level_layout.h"
#include "level/zfile.h"
#include "platform/errors.h"
#include "platform/files.h"

using json = nlohmann::ordered_json;

namespace halvesk::cli {
namespace {

int Check(const std::vector<std::string>& paths, bool asJson) {
  bool allOk = true;
  json results = json::array();
  // One file buffer and one record for all the levels: each reuses the
  // memory of the one before.
  std::vector<uint8_t> raw;
  TR2_Nivel level;
  for (const std::string& path : paths) {
    json r = {{"file", path}};
    try {
      // A torn level may still read as one: its backup is told first.
      WarnOfInterruptedSaves(path);
      ReadFileBytesInto(path, raw);
      std::vector<uint8_t> unpacked;
      if (IsZlibContainer(raw)) unpacked = UnpackZlibContainer(raw);
      const std::span<const uint8_t> bytes = unpacked.empty() ? std::span<const uint8_t>(raw) : std::span<const uint8_t>(unpacked);
      const VersionVerdict verdict = ClassifyVersion(VersionWordOf(bytes));
      if (!verdict.Layout) {
        r["result"] = "REFUSED";
        r["message"] = verdict.Why == Refusal::NotALevel
                           ? "not a level of TR1, TR2 or TR3: its first four bytes name none of the games"
                           : MessageFor(verdict.Why).Text;
      } else {
        // The record only lives until the comparison: its blocks may refer
        // to the buffer it was read from.
        ReadLevelBytes(bytes, *verdict.Layout, level, BorrowedImage(bytes));
        const size_t at = FirstDifference(level, *verdict.Layout, bytes);
        r["game"] = "TR" + std::to_string(verdict.GameVersion);
        if (at == kNoDifference) {
          r["result"] = "OK";
        } else {
          r["result"] = "DIFFERS";
          r["at"] = at;
        }
      }
    } catch (const ECutShort& e) {
      r["result"] = "REFUSED";
      r["message"] = raw.empty() ? std::string(kEmptyFileText) : e.Text();
    } catch (const EInOutError& e) {
      // The line names the file once, at its end.
      r["result"] = "REFUSED";
      r["message"] = IoErrorText(e.ErrorCode);
    } catch (const ELayoutMismatch&) {
      r["result"] = "REFUSED";
      r["message"] = "not a PC level of TR1, TR2 or TR3: its layout does not match (a demo or console version?)";
    } catch (const std::exception& e) {
      r["result"] = "REFUSED";
      r["message"] = e.what();
    }
    allOk = allOk && r["result"] == "OK";
    if (!asJson) {
      const std::string result = r["result"];
      if (result == "OK") std::printf("OK %s %s\n", r["game"].get<std::string>().c_str(), path.c_str());
      else if (result == "DIFFERS") std::printf("DIFFERS at byte %zu %s\n", r["at"].get<size_t>(), path.c_str());
      else std::printf("REFUSED %s %s\n", r["message"].get<std::string>().c_str(), path.c_str());
    }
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
  check->add_option("LEVEL", o->Files, "Level files")->required();
  check->add_flag("--json", o->Json, "Print JSON for scripts");
  check->callback([o, &run] { run = [o] { return Check(o->Files, o->Json); }; });
}

}  // namespace halvesk::cli
