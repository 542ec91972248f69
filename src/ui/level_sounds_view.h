// "Used Sounds Levels:": the sounds the open level defines, the "Sound ID:"
// field that names any sound of the game for Add and Replace (also one the
// level does not define yet), the level sound's Play Sound, and under the
// group the line that describes the sound in hand (its name, samples and
// length). A row picked or an ID typed chooses that sound; text that names
// no sound is told in the field and on the buttons that need one.
#pragma once

#include <QGroupBox>
#include <optional>

#include "model/selection.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halvesk {

class Prompts;
struct DocumentChange;
struct Program;
struct ViewContext;

class LevelSoundsView : public QGroupBox {
  Q_OBJECT
public:
  // The group lies on parent, and so does the line under it.
  LevelSoundsView(ViewContext& context, QWidget* parent);

  QListWidget* ListBox1 = nullptr;
  QLabel* SoundIdLabel = nullptr;
  QLineEdit* SoundIdField = nullptr;
  QPushButton* Button4 = nullptr;
  QLabel* SoundInfo = nullptr;

  void ListBox1Click();
  void SoundIdFieldChange();
  void Button4Click();

private:
  void DocumentChanged(const DocumentChange& change);
  void SelectionChanged(Selection::Part part);
  void FillRows();
  std::optional<int16_t> TypedSound() const;
  QString TypedProblem() const;
  void ShowLine(const QString& line);

  Program& program_;
  Prompts& prompts_;
};

}  // namespace halvesk
