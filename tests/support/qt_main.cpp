// Test main for the window tests: the application object the editor runs
// under, offscreen, before any test creates a widget.
#include <gtest/gtest.h>

#include "ui/application.h"

int main(int argc, char** argv) {
  // Offscreen, with the options a run names in HALVESK_TEST_PLATFORM
  // ("offscreen:configfile=..." for a screen of another size): wine hands a
  // Windows program no QT_QPA_PLATFORM of the caller's.
  const QByteArray asked = qgetenv("HALVESK_TEST_PLATFORM");
  qputenv("QT_QPA_PLATFORM", asked.startsWith("offscreen") ? asked : QByteArray("offscreen"));
  ::testing::InitGoogleTest(&argc, argv);
  halvesk::HalveskApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
