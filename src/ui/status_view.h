// The status line: the open level's game, file, cues, cues without a sound
// and problems, and whether it has unsaved changes ("No level open" before
// the first); in a status bar, "Saved" for a few seconds after a save. It
// follows the document's reports and reads only the core.
#pragma once

#include <QLabel>

namespace halvesk {

class DocumentSignal;
class LevelDocument;

class StatusView : public QLabel {
  Q_OBJECT
public:
  StatusView(const LevelDocument& doc, DocumentSignal& signal, QWidget* parent = nullptr);
  void Refresh();

private:
  const LevelDocument& doc_;
};

}  // namespace halvesk
