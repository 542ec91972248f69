// Test main for the window tests: the application object the editor runs
// under, offscreen, before any test creates a widget.
#include <gtest/gtest.h>

#include "ui/application.h"

int main(int argc, char** argv) {
  // Offscreen, with the screen a run asks for when it names one
  // ("offscreen:configfile=...").
  if (!qgetenv("QT_QPA_PLATFORM").startsWith("offscreen")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  halvesk::HalveskApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
