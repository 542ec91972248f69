// The dialogs the window asks through.
#include "support/editor_window.h"

namespace {

TEST(QtNameFilter, ConvertsTheDialogFiltersToEitherCase) {
  EXPECT_EQ(QtNameFilter("A(*.x)|*.ab;*.c1"), "A(*.x) (*.[aA][bB] *.[cC]1)");
  EXPECT_EQ(QtNameFilter("plain"), "plain");
}

}  // namespace
