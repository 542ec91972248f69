// The cue level written to a temporary file and opened in a document, for
// the tests of the commands both front ends run.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "anim/sound_commands.h"
#include "model/level_document.h"
#include "support/cue_level.h"
#include "support/temp_dir.h"

namespace halvesk::testing {

struct OpenedCueLevel {
  explicit OpenedCueLevel(int padding = 0, int game = 2) : path(dir.File(game == 1 ? "level.phd" : "level.tr2")) {
    WriteBytes(path, CueLevelBytes(game, padding));
    EXPECT_FALSE(doc.Open(path));
  }
  TempDir dir;
  std::string path;
  LevelDocument doc;
  const TR2_Nivel& Level() const { return doc.Level(); }
  // Cue n (from 1) of the busy animation.
  CommandAddress Cue(int32_t n) const { return *CueAddress(doc.Level(), kBusyAnimation, n); }
};

}  // namespace halvesk::testing
