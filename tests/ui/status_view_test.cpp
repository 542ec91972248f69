// The status line, following the document alone.
#include "support/editor_window.h"

namespace {

// The status line alone over a document: what it says follows each change
// of the document, read from the core.
TEST(StatusView, FollowsTheDocumentAlone) {
  TempDir dir;
  LevelDocument doc;
  DocumentSignal signal(doc);
  StatusView view(doc, signal);
  EXPECT_EQ(view.text().toStdString(), "No level open");
  const std::string path = dir.File("alone.tr2");
  WriteBytes(path, CueLevelBytes(2));
  ASSERT_FALSE(doc.Open(path));
  const std::string opened = view.text().toStdString();
  EXPECT_EQ(opened, "TR2  \u00B7  alone.tr2  \u00B7  4 cues  \u00B7  0 without a sound  \u00B7  2 problems");
  EditorState state;
  ASSERT_TRUE(SelectAnimation(doc.Level(), state, 1, 3));
  ASSERT_TRUE(doc.Edit("Add", kBusyAnimation, [&](TR2_Nivel& l) { return AddSoundCommand(l, state, 9, 1222); }));
  EXPECT_EQ(view.text().toStdString(),
            "TR2  \u00B7  alone.tr2  \u00B7  5 cues  \u00B7  1 without a sound  \u00B7  3 problems  \u00B7  unsaved changes");
  doc.Undo();
  EXPECT_EQ(view.text().toStdString(), opened);
}

}  // namespace
