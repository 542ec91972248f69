// Test main for the window tests: the application object the editor runs
// under, offscreen, before any test creates a widget.
#include <gtest/gtest.h>

#include "ui/application.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  halvesk::HalveskApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
