// halvesk-cli: the editor's core from the command line. Never rewrites a file.
//
//   halvesk-cli check LEVEL...   read each level, write it back to memory and
//                                compare with the bytes read
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "level/level_layout.h"
#include "level/zfile.h"
#include "platform/errors.h"
#include "platform/files.h"

using namespace halvesk;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: halvesk-cli check LEVEL...\n");
  return 2;
}

// One line per file; returns whether the file round-trips.
bool CheckOne(const std::string& path) {
  try {
    std::vector<uint8_t> bytes = ReadFileBytes(path);
    if (IsZlibContainer(bytes)) bytes = UnpackZlibContainer(bytes);
    VersionVerdict verdict = ClassifyVersion(VersionWordOf(bytes));
    if (verdict.GameVersion < 0) {
      std::printf("REFUSED %s %s\n", verdict.Text.c_str(), path.c_str());
      return false;
    }
    TR2_Nivel level;
    ReadLevelBytes(bytes, verdict.GameVersion, level);
    std::vector<uint8_t> written = WriteLevelBytes(level, verdict.GameVersion);
    size_t common = std::min(bytes.size(), written.size());
    size_t at = 0;
    while (at < common && bytes[at] == written[at]) ++at;
    if (at == common && bytes.size() == written.size()) {
      std::printf("OK TR%d %s\n", verdict.GameVersion, path.c_str());
      return true;
    }
    std::printf("DIFFERS at byte %zu %s\n", at, path.c_str());
    return false;
  } catch (const std::exception& e) {
    std::printf("REFUSED %s %s\n", e.what(), path.c_str());
    return false;
  }
}

int Check(int argc, char** argv) {
  if (argc < 1) return Usage();
  bool allOk = true;
  for (int i = 0; i < argc; ++i) allOk = CheckOne(argv[i]) && allOk;
  return allOk ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  std::string command = argv[1];
  if (command == "check") return Check(argc - 2, argv + 2);
  return Usage();
}
