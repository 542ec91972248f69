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
#include "ui/view_context.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace halvesk {

// The level sounds' controls by their given names, which the window takes
// as its own.
struct LevelSoundsControls {
  QListWidget* ListBox1 = nullptr;                       // the sounds
  QLabel *SoundIdLabel = nullptr, *SoundInfo = nullptr;  // "Sound ID:", and the line under the group
  QLineEdit* SoundIdField = nullptr;                     // any sound of the game, typed
  QPushButton* Button4 = nullptr;                        // Play Sound
};

class LevelSoundsView : public QGroupBox, public LevelSoundsControls {
  Q_OBJECT
public:
  // The group lies on parent, and so does the line under it.
  LevelSoundsView(ViewContext& context, QWidget* parent);

  void ListBox1Click();
  void SoundIdFieldChange();
  void Button4Click();

private:
  void DocumentChanged(const DocumentChange& change);
  void SelectionChanged(Selection::Part part);
  void BankChanged();
  void FillRows();
  std::optional<int16_t> TypedSound() const;
  QString TypedProblem() const;
  void ShowLine(const QString& line);
  void Describe(std::optional<int16_t> id);  // the line for sound id, or none
  std::optional<int16_t> described_;        // the sound the line describes

  Program& program_;
  Prompts& prompts_;
};

}  // namespace halvesk
