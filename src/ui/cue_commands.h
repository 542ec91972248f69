// The Edit menu: Undo and Redo of the cue edits (each names its step and
// brings the animation it changes into view), Copy Cues and Paste Cues
// (the tool's cue listing, over the clipboard), and Retarget Sound. Each is
// enabled only when it can act, following the document and the selection.
#pragma once

#include <QObject>
#include <functional>
#include <optional>

#include "model/selection.h"
#include "ui/view_context.h"

class QAction;
class QMenu;
class QMenuBar;
class QStatusBar;
class QWidget;

namespace halvesk {

// The Edit menu and its commands by their given names, under which the
// window shows them too.
struct EditMenuControls {
  QMenu* EditMenu = nullptr;
  QAction *Undo1 = nullptr, *Redo1 = nullptr, *CopyCues1 = nullptr, *PasteCues1 = nullptr, *Retarget1 = nullptr;
};

class CueCommands : public QObject, public EditMenuControls {
  Q_OBJECT
public:
  // Adds the Edit menu to bar; the dialogs open over window, and what was
  // done is told in status.
  CueCommands(ViewContext& context, QMenuBar* bar, QWidget* window, QStatusBar* status);

  // The sound Retarget starts from (the cue or sound in hand); none by default.
  std::function<std::optional<int16_t>()> SoundToRetarget;

  void Undo1Click();
  void Redo1Click();
  void CopyCues1Click();
  void PasteCues1Click();
  void Retarget1Click();

private:
  void BringIntoView(int32_t animation);

  Program& program_;
  Prompts& prompts_;
  QWidget* window_;
  QStatusBar* status_;
};

}  // namespace halvesk
