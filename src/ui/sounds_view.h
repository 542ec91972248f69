// The "Sounds" tab: every sound the level defines, as its game reads it
// (its samples and how long they play, volume, chance, TR3's range and
// pitch, the play mode and flags, the cues and sound sources that play it),
// sortable by any column; the picked sound's settings edited in place, one
// undo step each; its samples drawn and played one by one; and the sound
// table's commands: Add Sound From Level..., Import WAV... (TR1) and Remove
// Unused Sounds... The table follows the document and the chosen sound.
#pragma once

#include <QWidget>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/selection.h"
#include "sound/sound_table.h"
#include "ui/view_context.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTreeWidget;

namespace halvesk {

class WaveformStrip;

class SoundsView : public QWidget {
  Q_OBJECT
public:
  // Says what an edit of the tab did, on the window's status line (set by
  // the window; nothing is told without it).
  std::function<void(const QString& text)> Tell;
  explicit SoundsView(ViewContext& context, QWidget* parent = nullptr);

  // The controls, by caption.
  QTreeWidget* ListSounds = nullptr;
  QGroupBox* SettingsBox = nullptr;
  QSpinBox *VolumeField = nullptr, *ChanceField = nullptr, *RangeField = nullptr, *PitchField = nullptr;
  QComboBox* ModeField = nullptr;
  QCheckBox *NoPanBox = nullptr, *RandomPitchBox = nullptr, *RandomVolumeBox = nullptr;
  QLabel* SharedNote = nullptr;
  QComboBox* SampleField = nullptr;
  WaveformStrip* Waveform = nullptr;
  QPushButton* PlaySampleButton = nullptr;
  QPushButton* AddFromLevelButton = nullptr;
  QPushButton* ImportWavButton = nullptr;
  QPushButton* RemoveUnusedButton = nullptr;

  void ListSoundsClick();
  void SettingChanged();
  void SampleFieldChange();
  void PlaySampleClick();
  void AddFromLevelClick();
  void ImportWavClick();
  void RemoveUnusedClick();

protected:
  void showEvent(QShowEvent* event) override;

private:
  void DocumentChanged(const DocumentChange& change);
  void SelectionChanged(Selection::Part part);
  void BankChanged();
  void FillRows();
  void ShowPicked();
  void ShowSample();
  std::optional<int16_t> PickedSound() const;
  const SoundFacts* FactsOf(int16_t id) const;
  // true when the edit was taken.
  bool EditSounds(const std::function<void()>& run);
  void TellDefined(int16_t as, const SoundCopied& done, const QString& from, bool changed);

  Program& program_;
  Prompts& prompts_;
  std::vector<SoundFacts> facts_;  // the level's sounds as last read from it
  // TR2's and TR3's sample lengths by sound, read from the bank once for
  // each level and sound table (not again for a cue edit).
  std::map<int16_t, std::vector<double>> bankSeconds_;
  std::string bankRead_;
  bool showing_ = false;           // fields being filled, not edited
  bool stale_ = false;             // cues changed while the tab was out of sight
};

}  // namespace halvesk
