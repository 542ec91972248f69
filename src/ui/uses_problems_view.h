// The "Uses and Problems" tab: every cue that plays one sound (the level
// sound chosen, or one typed or picked under "Find sound:") or every
// command that runs one effect (typed or picked under "Find effect:"), and
// every cue, command and block lint would report. Both lists follow the document's reports and
// the chosen sound; a row activated asks for its cue to be brought up.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "anim/cue_list.h"
#include "anim/cue_review.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QTreeWidget;

namespace halvesk {

class DocumentSignal;
class SelectionSignal;
struct DocumentChange;
struct Program;

class UsesAndProblemsView : public QWidget {
  Q_OBJECT
public:
  UsesAndProblemsView(const Program& program, DocumentSignal& doc, SelectionSignal& selection, QWidget* parent = nullptr);

  // The controls, by caption; the window places them.
  QGroupBox* UsesBox = nullptr;
  QLabel* FindLabel = nullptr;
  QComboBox* FindSound = nullptr;
  QLabel* FindEffectLabel = nullptr;
  QComboBox* FindEffect = nullptr;
  QTreeWidget* ListUses = nullptr;
  QGroupBox* ProblemsBox = nullptr;
  QTreeWidget* ListProblems = nullptr;

  // The sound whose uses are listed, if any.
  const std::optional<int16_t>& UsesSound() const { return usesSound_; }
  // A row was activated: moveable (from 0), animation and cue (from 1; 0
  // for none) to bring up.
  std::function<void(uint32_t moveable, int32_t animation, int32_t cue)> CueWanted;
  // A row of a command other than a cue was activated: moveable, animation
  // (from 1) and the command's place in its block (from 0).
  std::function<void(uint32_t moveable, int32_t animation, int32_t command)> CommandWanted;
  // The row of a problem that can be mended was activated: the level's
  // sample indices out of order.
  std::function<void()> SampleOrderWanted;

private:
  void DocumentChanged(const DocumentChange& change);
  void FindSoundChange();
  void FindEffectChange();
  void ListEffects();
  void ShowUsesOf(int16_t sound);
  void RefreshUses();
  void RefreshProblems();
  void UsesActivated();
  void ProblemsActivated();

  const Program& program_;
  std::optional<int16_t> usesSound_;
  std::vector<CueRow> uses_;          // its cues, as listed
  std::optional<int> usesEffect_;     // the effect whose commands are listed, if any
  std::vector<CommandRow> effectUses_;  // its commands, as listed
  std::vector<CueProblem> problems_;  // the level's problems, as listed
};

}  // namespace halvesk
