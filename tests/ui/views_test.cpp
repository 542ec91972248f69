// Each view of the main window built alone over a document and a
// selection, with no window around it: after each step of a table (opens,
// picks, edits, undo and redo) what it shows is checked against the core.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QStringList>
#include <map>
#include <memory>

#include "anim/cue_edit.h"
#include "anim/cue_list.h"
#include "anim/sound_commands.h"
#include "support/cue_level.h"
#include "support/level_fixture.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/animation_list.h"
#include "ui/cue_panel.h"
#include "ui/document_signal.h"
#include "ui/level_sounds_view.h"
#include "ui/list_rows.h"
#include "ui/moveable_picker.h"
#include "ui/program.h"
#include "ui/selection_signal.h"
#include "ui/timeline.h"
#include "ui/timeline_page.h"
#include "ui/view_context.h"

using namespace halvesk;
using namespace halvesk::testing;

namespace {

// Rows come out in the list's own order with duplicates kept, so comparing two results also
// catches a row that is misplaced or shown twice.
std::vector<std::string> Rows(const QListWidget* list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

// What the core says each view should show, read afresh from the level.
struct Expected {
  // AnimationRow stays -1 while no animation is picked. MarkerFrames can be shorter than Commands,
  // because a damaged command has a row but no marker.
  std::vector<std::string> Animations, Commands, Sounds;
  int AnimationRow = -1;
  std::vector<int> MarkerFrames;
};

// Takes only the level and the selection from the program and builds the rows again from them. The
// program's own editor state is left out, so a stale copy there cannot make a wrong view look
// right.
Expected FromCore(const Program& p) {
  Expected e;
  const TR2_Nivel& level = p.Doc.Level();
  const int32_t m = p.Picked.Moveable();
  const int32_t count = AnimationCountOf(level, m);
  // A moveable without animations still shows one placeholder row. The loop below starts at 1 and
  // adds nothing to it when the count is zero or less.
  if (count <= 0) e.Animations = {"No Animation"};
  for (int32_t i = 1; i <= count; ++i) e.Animations.push_back("Animation #" + std::to_string(i));
  if (p.Picked.Animation() >= 0) {
    // The picked animation is numbered across the whole level, while the list counts from the
    // moveable's first one. Animation 124, the first of moveable 3, gives 124 - 124 = row 0.
    e.AnimationRow = p.Picked.Animation() - static_cast<int32_t>(level.Moveables[static_cast<size_t>(m)].Animation);
    EditorState fresh;
    fresh.CurrentAnimation = p.Picked.Animation();
    const int32_t n = CollectSoundCommands(level, fresh);
    for (int32_t i = 0; i < n; ++i) {
      const SoundCommandEntry& c = fresh.SoundCommands[static_cast<size_t>(i)];
      e.Commands.push_back(CommandRowCaption(level, fresh.CurrentAnimation, c));
      // The stored frame is turned into the one shown to the user, which is what the timeline's
      // markers carry.
      if (!c.Damaged) e.MarkerFrames.push_back(ShownFrame(level, fresh.CurrentAnimation, c.Frame));
    }
  }
  for (const int16_t id : DefinedSounds(level, p.Doc.LevelGame())) e.Sounds.push_back("Sound #" + std::to_string(id));
  return e;
}

class ViewsAlone : public ::testing::Test {
protected:
  // The order matters: the handler and the context dereference the signals, so each signal must
  // exist before them, and the program before the signals.
  void SetUp() override {
    program = std::make_unique<Program>();
    doc = std::make_unique<DocumentSignal>(program->Doc);
    picked = std::make_unique<SelectionSignal>(program->Picked);
    bank = std::make_unique<BankSignal>(program->Bank);
    folder = std::make_unique<FolderSignal>(program->Folder);
    actions = std::make_unique<ActionHandler>(*program, *doc, *picked, *bank, *folder);
    context = std::make_unique<ViewContext>(ViewContext{*program, prompts, *doc, *picked, layout, *bank, *folder, *actions});
    for (int game : {1, 2}) {
      // The file names carry no extension, so a path says nothing to Open about the game through
      // its ending.
      paths[game] = dir.File("level" + std::to_string(game));
      WriteBytes(paths[game], CueLevelBytes(game));
    }
  }

  // The edit the cue panel makes for << Add, run straight on the document.
  void AddCueAt(int frame, int16_t sound) {
    // An animation must be picked first, since the edit is filed under it. No view is called here,
    // so the views can learn of the new cue only through the signals. A failed assertion leaves
    // this helper alone, and the calling test goes on.
    ASSERT_TRUE(program->Doc.Edit("Add", program->Picked.Animation(), [&](TR2_Nivel& l) {
      return AddCue(l, program->Editor, program->Doc.LevelGame(), frame, sound, Condition::Land);
    }));
  }

  TempDir dir;
  ScriptedPrompts prompts;
  FormLayout layout;
  // Members are destroyed in reverse order, so the program, declared before the signals, the
  // handler and the context, outlives them all.
  std::unique_ptr<Program> program;
  std::unique_ptr<BankSignal> bank;
  std::unique_ptr<DocumentSignal> doc;
  std::unique_ptr<SelectionSignal> picked;
  std::unique_ptr<FolderSignal> folder;
  std::unique_ptr<ActionHandler> actions;
  std::unique_ptr<ViewContext> context;
  std::map<int, std::string> paths;
};

TEST_F(ViewsAlone, EachShowsWhatTheCoreSays) {
  // Each view alone, with its own parent: none knows another.
  QWidget page;
  // The page above is declared before the views that are given its address, so it is still there
  // when they are destroyed.
  MoveablePicker picker(*context, true);
  AnimationList animations(*context);
  CuePanel cues(*context, &page);
  LevelSoundsView sounds(*context, &page);
  TimelinePage timeline(*context);

  struct Step {
    const char* what;
    std::function<void()> run;
  };
  Program& p = *program;
  // The steps build on each other: each starts from the level and selection the one before it
  // left, so they cannot be reordered or run singly.
  const Step steps[] = {
      {"a TR2 level opened", [&] { ASSERT_FALSE(p.Doc.Open(paths[2])); }},
      {"moveable 1 chosen in the picker",
       [&] {
         picker.setCurrentIndex(1);
         // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits
         // it by hand.
         emit picker.activated(1);
       }},
      {"its third animation picked in the list", [&] { animations.ListAnim->setCurrentRow(2); }},
      {"its second cue picked in the panel", [&] { cues.ListSoundAnim->setCurrentRow(1); }},
      {"a cue added", [&] { AddCueAt(4, 7); }},
      {"undone", [&] { p.Doc.Undo(); }},
      {"redone", [&] { p.Doc.Redo(); }},
      {"sound 7 picked in the sound list", [&] { sounds.ListBox1->setCurrentRow(3); }},
      {"moveable 3 typed in the picker",
       [&] {
         // Setting the text from code does not emit textEdited either. The typed text reaches the
         // picker as the signal's argument.
         picker.lineEdit()->setText("");
         emit picker.lineEdit()->textEdited(picker.itemText(3));
         EXPECT_EQ(p.Picked.Moveable(), 3);
       }},
      {"its first animation chosen elsewhere", [&] { p.Picked.ChooseAnimation(124); }},
      {"a TR1 level opened", [&] { ASSERT_FALSE(p.Doc.Open(paths[1])); }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    // Read again after each step, because a step may change the level, the selection or both.
    const Expected e = FromCore(p);
    EXPECT_EQ(picker.currentIndex(), p.Picked.Moveable());
    EXPECT_EQ(picker.count(), static_cast<int>(p.Doc.Level().NumMoveables));
    EXPECT_EQ(Rows(animations.ListAnim), e.Animations);
    EXPECT_EQ(SelectedRow(animations.ListAnim), e.AnimationRow);
    EXPECT_EQ(Rows(cues.ListSoundAnim), e.Commands);
    EXPECT_EQ(SelectedRow(cues.ListSoundAnim), p.Picked.Cue());
    EXPECT_EQ(Rows(sounds.ListBox1), e.Sounds);
    std::vector<int> frames;
    for (const TimelineMarker& m : timeline.Timeline->Markers()) frames.push_back(m.Frame);
    EXPECT_EQ(frames, e.MarkerFrames);
    // The edit buttons can act exactly when the selection lets them.
    EXPECT_EQ(cues.Button1->isEnabled(), p.Picked.Animation() >= 0 && p.Picked.Sound().has_value());
    // Removing the picked cue's row from the selection must turn this button off, even with an
    // animation still picked.
    EXPECT_EQ(cues.Button3->isEnabled(), p.Picked.Animation() >= 0 && p.Picked.Cue() >= 0);
  }
}

// The line under the level sounds describes the sound in hand: a picked
// cue's, until another moveable is chosen; then the picked level sound's,
// or nothing.
TEST_F(ViewsAlone, TheSoundLineFollowsWhatIsInHand) {
  QWidget page;
  LevelSoundsView sounds(*context, &page);
  Program& p = *program;
  ASSERT_FALSE(p.Doc.Open(paths[2]));
  struct Step {
    const char* what;
    std::function<void()> run;
    const char* line;
  };
  // Sound 7, picked in the third step, must outlast the cue chosen in the fourth, since the last
  // step expects it back without picking it again.
  const Step steps[] = {
      {"a cue of sound 5", [&] { p.Picked.ChooseMoveable(1), p.Picked.ChooseAnimation(122), p.Picked.ChooseCue(0); }, "Sound #5"},
      {"another moveable, no sound picked", [&] { p.Picked.ChooseMoveable(3); }, ""},
      {"sound 7 picked", [&] { sounds.ListBox1->setCurrentRow(3); }, "Sound #7"},
      {"a cue of sound 5 again", [&] { p.Picked.ChooseMoveable(1), p.Picked.ChooseAnimation(122), p.Picked.ChooseCue(0); }, "Sound #5"},
      {"another moveable: sound 7 again", [&] { p.Picked.ChooseMoveable(0); }, "Sound #7"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.run();
    // Only the sound's number is compared: "Sound #5: Lara: climbing up · 1 sample" is cut at the
    // dot, then at the first colon, leaving "Sound #5". An empty line stays empty.
    EXPECT_EQ(sounds.SoundInfo->text().section(QChar(0xB7), 0, 0).section(':', 0, 0).trimmed().toStdString(), s.line);
  }
}

// Text typed under "Sound ID:" that names no sound is told on the buttons
// of another view, through the selection alone.
TEST_F(ViewsAlone, ATypedSoundsProblemReachesTheCuePanel) {
  QWidget page;
  CuePanel cues(*context, &page);
  LevelSoundsView sounds(*context, &page);
  ASSERT_FALSE(program->Doc.Open(paths[2]));
  // With no animation picked the button would be off whatever is typed, and the cases could not
  // tell a good sound from a bad one.
  program->Picked.ChooseMoveable(1);
  program->Picked.ChooseAnimation(122);
  struct Case {
    const char* typed;
    bool canAdd;
    const char* tip;
  };
  // The cases share the same views, so the last one also checks that a good number lifts the
  // refusal left by "abc".
  for (const Case& c : {Case{"7", true, ""}, Case{"999", false, "Sound #999 lies past TR2's sound map (0 to 369)"},
                        Case{"abc", false, "\"abc\" is no sound ID: type a whole number from 0 to 369"},
                        Case{"300", true, ""}}) {
    SCOPED_TRACE(c.typed);
    sounds.SoundIdField->setText(c.typed);
    emit sounds.SoundIdField->textEdited(c.typed);
    EXPECT_EQ(cues.Button1->isEnabled(), c.canAdd);
    // The tips of accepted cases are not compared; their empty strings only fill the field.
    if (!c.canAdd) {
      EXPECT_EQ(cues.Button1->toolTip().toStdString(), c.tip);
      EXPECT_EQ(sounds.SoundInfo->text().toStdString(), c.tip);
    }
  }
}

}  // namespace
