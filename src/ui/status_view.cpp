#include "ui/status_view.h"

#include <QStatusBar>

#include "anim/cue_review.h"
#include "ui/document_signal.h"
#include "ui/paths.h"

namespace halvesk {

StatusView::StatusView(const LevelDocument& doc, DocumentSignal& signal, QWidget* parent) : QLabel(parent), doc_(doc) {
  setObjectName("StatusLine");
  setAccessibleName("Status");
  connect(&signal, &DocumentSignal::Changed, this, [this](const DocumentChange& change) {
    Refresh();
    // A save is told for a few seconds, in the status bar the line stands
    // in; an undo back to what was saved wrote nothing, and says so.
    auto* bar = qobject_cast<QStatusBar*>(parentWidget());
    if (bar && change.What == DocumentChange::Kind::Saved && !doc_.Unsaved())
      bar->showMessage(change.Written ? "Saved" : "As saved: nothing to write", 4000);
  });
  Refresh();
}

void StatusView::Refresh() {
  if (!doc_.IsOpen()) {
    setText("No level open");
    setToolTip(QString());
    return;
  }
  const CueSummary s = SummarizeCues(doc_.Level(), doc_.LevelGame());
  // %6 carries the plural, so 1 gives "1 problem" and 0 gives "0 problems"; %7 is empty without
  // unsaved edits.
  setText(QString("TR%1  \u00B7  %2  \u00B7  %3  \u00B7  %4 without a sound  \u00B7  %5 problem%6%7")
              .arg(doc_.GameVersion())
              .arg(FileNameText(doc_.Path()))
              .arg(s.Cues == 1 ? QString("1 cue") : QString("%1 cues").arg(s.Cues))
              .arg(s.Silent)
              .arg(s.Problems)
              .arg(s.Problems == 1 ? "" : "s")
              .arg(doc_.Unsaved() ? "  \u00B7  unsaved changes" : ""));
  setToolTip(PathText(doc_.Path()));
}

}  // namespace halvesk
