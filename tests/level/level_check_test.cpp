// A level file checked as `check` checks it: OK, or refused with why.
#include "level/level_check.h"

#include <gtest/gtest.h>

#include "support/level_fixture.h"
#include "support/temp_dir.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// Every file's outcome comes back as a value, so a refusal is compared by its result and exact
// message rather than caught as an exception.
TEST(LevelCheck, EachFileOkOrRefusedWithWhy) {
  TempDir dir;
  const std::vector<uint8_t> level = LayOutLevel(2).Bytes;
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    LevelCheck::Result What;
    std::string Message;
  };
  // The cut copies the first 1000 bytes, so the laid-out level must be at least that long, and the
  // part its message names depends on where byte 1000 falls. The notes hold five bytes, enough for
  // a four-byte version word, so they are refused for its value, not for their length.
  const Case cases[] = {
      {"whole.tr2", level, LevelCheck::Result::Ok, ""},
      {"cut.tr2", std::vector<uint8_t>(level.begin(), level.begin() + 1000), LevelCheck::Result::Refused,
       "The file ends before its palette, as if cut short"},
      {"empty.tr2", {}, LevelCheck::Result::Refused, "The file is empty"},
      {"notes.tr2", {'h', 'i', '\n', ' ', ' '}, LevelCheck::Result::Refused,
       "not a level of TR1, TR2 or TR3: its first four bytes name none of the games"},
  };
  // One buffer and one record for all the files, as check keeps them.
  std::vector<uint8_t> buffer;
  TR2_Nivel scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(dir.File(c.Name), c.Bytes);
    // The whole level comes first, so the refusals after it run with a buffer and record already
    // used.
    const LevelCheck check = CheckLevelFile(dir.File(c.Name), buffer, scratch);
    EXPECT_EQ(check.What, c.What);
    EXPECT_EQ(check.Message, c.Message);
    if (c.What == LevelCheck::Result::Ok) {
      EXPECT_EQ(check.GameVersion, 2);
    }
  }
  // This name is never written to the folder. The message carries no path, unlike the text
  // ReadLevelInto throws.
  const LevelCheck missing = CheckLevelFile(dir.File("missing.tr2"), buffer, scratch);
  EXPECT_EQ(missing.What, LevelCheck::Result::Refused);
  EXPECT_EQ(missing.Message, "File not found");
}

}  // namespace
