/*
 * Reads a level into a reusable record, then has the writer's layout code run over that record
 * against the same bytes, so no second image is built. The result starts as Refused and changes
 * only once the comparison has finished, so an early return or a caught exception leaves it
 * refused with a message. A separate folder listing picks candidates by file ending alone.
 */
#include "level/level_check.h"

#include <cctype>
#include <span>

#include "level/level_io.h"
#include "level/level_layout.h"
#include "level/zfile.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace halvesk {

LevelCheck CheckLevelFile(const std::string& path, std::vector<uint8_t>& buffer, TR2_Nivel& scratch) {
  LevelCheck c;
  auto refused = [&](Refusal why) {
    c.Message = why == Refusal::NotALevel ? "not a level of TR1, TR2 or TR3: its first four bytes name none of the games"
                                          : MessageFor(why).Text;
    return c;
  };
  try {
    // A file that is no level is told so from its first bytes, without
    // reading the rest of it.
    const std::vector<uint8_t> head = ReadFileImageHead(path, 4);
    if (head.size() == 4) {
      const VersionVerdict early = ClassifyVersion(VersionWordOf(head));
      if (!early.Layout) return refused(early.Why);
    }
    ReadFileBytesInto(path, buffer);
    std::vector<uint8_t> unpacked;
    if (IsZlibContainer(buffer)) unpacked = UnpackZlibContainer(buffer);
    const std::span<const uint8_t> bytes = unpacked.empty() ? std::span<const uint8_t>(buffer) : std::span<const uint8_t>(unpacked);
    const VersionVerdict verdict = ClassifyVersion(VersionWordOf(bytes));
    if (!verdict.Layout) return refused(verdict.Why);
    // The record only lives until the comparison: its blocks may refer to
    // the buffer it was read from.
    ReadLevelBytes(bytes, *verdict.Layout, scratch, BorrowedImage(bytes));
    c.GameVersion = verdict.GameVersion;
    // For a container this offset counts in the unpacked level, not in the file on disk.
    c.At = FirstDifference(scratch, *verdict.Layout, bytes);
    c.What = c.At == kNoDifference ? LevelCheck::Result::Ok : LevelCheck::Result::Differs;
  } catch (const ECutShort& e) {
    // ECutShort derives from EInOutError, so its handler must come first or the name of the
    // missing part would be lost.
    c.Message = buffer.empty() ? std::string(kEmptyFileText) : e.Text();
  } catch (const EInOutError& e) {
    // The caller names the file.
    c.Message = IoErrorText(e.ErrorCode);
  } catch (const ELayoutMismatch&) {
    c.Message = "not a PC level of TR1, TR2 or TR3: its layout does not match (a demo or console version?)";
  } catch (const std::exception& e) {
    c.Message = e.what();
  }
  return c;
}

std::vector<std::string> LevelFilesIn(const std::string& folder) {
  std::vector<std::string> levels;
  for (const std::string& name : FilesInFolder(folder)) {
    // Only the last dot counts: "A.B.TR2" gives ".tr2" and is listed, "A.PHD.bak" gives ".bak" and
    // is not.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    std::string ending = name.substr(dot);
    // tolower is undefined for negative values, which a plain char may hold.
    for (char& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".phd" || ending == ".tr2" || ending == ".tub") levels.push_back(PathInFolder(folder, name));
  }
  return levels;
}

}  // namespace halvesk
