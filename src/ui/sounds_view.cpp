/*
 * Lists the open level's sounds in a sortable table and lets the user edit, hear, add and remove
 * them. FillRows describes the level into facts_, from which the rows, the settings fields and the
 * sample list are filled. The pick itself lives in program_.Picked: a click in the list only
 * writes it there, and SelectionChanged then brings the list and the fields in line with it. Edits
 * run as commands on the document through EditSounds, and DocumentChanged refills the rows
 * afterwards. While the page is hidden these handlers only set stale_, and showEvent catches up.
 * showing_ and the signal blockers keep the filling of widgets from being taken for the user's own
 * edits.
 */
#include "ui/sounds_view.h"

#include "model/sound_table_commands.h"
#include "level/game_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "anim/cue_list.h"
#include "catalogue/sound_names.h"
#include "platform/audio_output.h"
#include "sound/playback.h"
#include "sound/waveform.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/cue_actions.h"
#include "ui/document_signal.h"
#include "ui/list_rows.h"
#include "ui/paths.h"
#include "ui/program.h"
#include "ui/prompts.h"
#include "ui/selection_signal.h"
#include "ui/sound_table_dialogs.h"

namespace halvesk {

namespace {

// A number field that takes whatever number is typed, so that one past the
// game's field is refused with the field's bounds (by the sound table)
// rather than cut to fit as it is typed; its arrows stay within the bounds.
class SettingField : public QSpinBox {
public:
  // The wide range also lets ShowPicked display a stored value that lies outside the game's
  // bounds; setValue would otherwise cut it to the range without a word.
  explicit SettingField(QWidget* parent) : QSpinBox(parent) { setRange(-9999999, 9999999); }
  // low must not be above high, as std::clamp in stepBy needs them in order. The value shown stays
  // as it is, even when it falls outside the new bounds.
  void SetBounds(int low, int high) {
    low_ = low;
    high_ = high;
  }
  // A value outside the bounds steps onto the nearer one: with bounds 0 to 255, one step down from
  // 300 clamps 299 to 255.
  void stepBy(int steps) override { setValue(std::clamp(value() + steps, low_, high_)); }

protected:
  // Judged by the bounds, since the spin box's own test would go by the wide range and leave both
  // arrows live at a bound. Above high_ only the down arrow works, below low_ only the up arrow.
  StepEnabled stepEnabled() const override {
    StepEnabled can = StepNone;
    if (value() > low_) can |= StepDownEnabled;
    if (value() < high_) can |= StepUpEnabled;
    return can;
  }

private:
  int low_ = 0, high_ = 0;
};

}  // namespace


// One sample drawn as its peaks, one column of pixels each; a line says
// why there is nothing to draw.
class WaveformStrip : public QWidget {
public:
  explicit WaveformStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("Waveform");
    setAccessibleName("Waveform of the sample");
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  // An empty wave makes paintEvent write why in place of the drawing. The line is the tooltip as
  // well, so an empty why also clears the tooltip of the sample shown before.
  void Show(Waveform wave, QString why) {
    wave_ = std::move(wave);
    why_ = std::move(why);
    setToolTip(why_);
    update();
  }
  const QString& Why() const { return why_; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (wave_.Values.empty()) {
      p.setPen(palette().text().color());
      p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, why_);
      return;
    }
    // The frame takes one pixel on either side, which leaves width() - 2 columns starting at x =
    // 1. At least one is kept because w divides below and a strip can be squeezed narrower than
    // its frame.
    const int w = std::max(1, width() - 2), mid = height() / 2;
    // Two pixels stay free above and below. In a strip 48 high half is 22, so a peak of 16384 is
    // drawn 16384 / 32768 * 22 = 11 pixels above the middle.
    const double half = (height() - 4) / 2.0;
    p.setPen(palette().highlight().color());
    const size_t n = wave_.Values.size();
    for (int x = 0; x < w; ++x) {
      // Column x covers the values from up to, not including, to. With 1000 values on 400 columns,
      // column 1 takes values 2 to 4. The multiplication comes before the division so that the
      // columns together cover the whole wave with no gap.
      const size_t from = n * static_cast<size_t>(x) / static_cast<size_t>(w);
      // At least one value per column: with 100 values on 400 columns, column 1 would run from 0
      // to 0, and from + 1 makes it draw value 0 again instead of leaving a hole.
      const size_t to = std::max(from + 1, n * static_cast<size_t>(x + 1) / static_cast<size_t>(w));
      // Both start at 0, so the line reaches the middle even where the values of a column all lie
      // on one side of it.
      int16_t low = 0, high = 0;
      for (size_t i = from; i < to && i < n; ++i) low = std::min(low, wave_.Values[i]), high = std::max(high, wave_.Values[i]);
      p.drawLine(x + 1, mid - static_cast<int>(high / 32768.0 * half), x + 1, mid - static_cast<int>(low / 32768.0 * half));
    }
  }

private:
  Waveform wave_;
  QString why_;
};

namespace {

// A row that sorts by the number behind each column, not its text.
class SoundRow : public QTreeWidgetItem {
public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Compares the keys FillRows stores under Qt::UserRole, as doubles, so that whole numbers and
  // seconds go through the same test; by text "10" would come before "9". A cell without a key,
  // such as the name, falls back to the text comparison. A row that is in no tree yet is compared
  // by column 0.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const QVariant a = data(column, Qt::UserRole), b = other.data(column, Qt::UserRole);
    if (a.isValid() && b.isValid()) return a.toDouble() < b.toDouble();
    return QTreeWidgetItem::operator<(other);
  }
};

// The order must match the headings given to NewTable in the constructor, since these values are
// used as column numbers throughout.
enum Column { kId, kName, kCues, kSources, kSamples, kLength, kVolume, kChance, kRange, kPitch, kMode, kFlags, kSource, kColumns };

// FillRows cuts the last two characters off this text to build a range, so the unit must stay
// exactly two characters long, space included.
QString Seconds(double s) { return QString::number(s, 'f', 2) + " s"; }

}  // namespace

SoundsView::SoundsView(ViewContext& context, QWidget* parent)
    : QWidget(parent), program_(context.program), prompts_(context.prompts) {
  setObjectName("SoundsPage");
  ListSounds = NewTable(this, {"ID", "Name", "Cues", "Sources", "Samples", "Length", "Volume", "Chance", "Range", "Pitch", "Mode", "Flags", "Source"},
                        "ListSounds", "Sounds:");
  ListSounds->setSortingEnabled(true);
  ListSounds->sortByColumn(kId, Qt::AscendingOrder);
  ListSounds->header()->setStretchLastSection(false);
  ListSounds->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  ListSounds->setToolTip("Every sound the level defines; click a heading to sort by it");
  ListSounds->headerItem()->setToolTip(kCues, "The cues of the level's animations that play it");
  ListSounds->headerItem()->setToolTip(kSources, "The rooms' sound sources that play it, with no cue");
  ListSounds->headerItem()->setToolTip(kSource, "Where the sound is defined: the level's classic tables, or the data embedded for TRX "
                                                "after them, which the engine plays instead where both define an ID");

  SettingsBox = new QGroupBox("Settings of the picked sound", this);
  SettingsBox->setObjectName("SettingsBox");
  auto* form = new QFormLayout(SettingsBox);
  auto spin = [&](const char* name, const char* caption, const char* tip) {
    auto* field = new SettingField(SettingsBox);
    field->setObjectName(name);
    field->setAccessibleName(QString(caption).remove('&'));
    field->setToolTip(tip);
    // Without this valueChanged would come with each digit typed, and 120 would become three edits
    // and three undo steps: 1, 12 and 120. Now it comes when Enter is pressed, the field is left
    // or an arrow is used.
    field->setKeyboardTracking(false);
    form->addRow(caption, field);
    return field;
  };
  VolumeField = spin("VolumeField", "V&olume:", "How loud it plays before distance takes its share");
  ChanceField = spin("ChanceField", "&Chance:", "0 plays it every time; any other value plays it that many times in 32768 (TR3: in 256)");
  RangeField = spin("RangeField", "Ran&ge:", "TR3: how far it is heard, in sectors of 1024 units");
  PitchField = spin("PitchField", "Pi&tch:", "TR3: its pitch, as a signed byte");
  ModeField = new QComboBox(SettingsBox);
  ModeField->setObjectName("ModeField");
  ModeField->setAccessibleName("Mode:");
  ModeField->setToolTip("What a second play does while it still plays (bits 0-1 of its characteristics)");
  form->addRow("&Mode:", ModeField);
  NoPanBox = new QCheckBox("&No pan", SettingsBox);
  NoPanBox->setObjectName("NoPanBox");
  NoPanBox->setToolTip("Heard alike on both sides (bit 12)");
  RandomPitchBox = new QCheckBox("Random &pitch", SettingsBox);
  RandomPitchBox->setObjectName("RandomPitchBox");
  RandomPitchBox->setToolTip("Its pitch varies a little each time (bit 13)");
  RandomVolumeBox = new QCheckBox("&Random volume", SettingsBox);
  RandomVolumeBox->setObjectName("RandomVolumeBox");
  RandomVolumeBox->setToolTip("Its volume varies a little each time (bit 14)");
  form->addRow(NoPanBox);
  form->addRow(RandomPitchBox);
  form->addRow(RandomVolumeBox);
  SharedNote = new QLabel(SettingsBox);
  SharedNote->setObjectName("SharedNote");
  SharedNote->setWordWrap(true);
  form->addRow(SharedNote);

  SampleField = new QComboBox(this);
  SampleField->setObjectName("SampleField");
  SampleField->setAccessibleName("Sample:");
  auto* sampleLabel = new QLabel("&Sample:", this);
  // The form's captions get their buddies from QFormLayout. This row is laid out by hand, so the
  // label's shortcut reaches the field only through the buddy set here.
  sampleLabel->setBuddy(SampleField);
  Waveform = new WaveformStrip(this);
  PlaySampleButton = new QPushButton("P&lay Sample", this);
  PlaySampleButton->setObjectName("PlaySampleButton");
  PlaySampleButton->setAutoDefault(false);
  AddFromLevelButton = new QPushButton("&Add Sound From Level...", this);
  AddFromLevelButton->setObjectName("AddFromLevelButton");
  ImportWavButton = new QPushButton("&Import WAV...", this);
  ImportWavButton->setObjectName("ImportWavButton");
  RemoveUnusedButton = new QPushButton("Remove &Unused Sounds...", this);
  RemoveUnusedButton->setObjectName("RemoveUnusedButton");
  for (QPushButton* b : {AddFromLevelButton, ImportWavButton, RemoveUnusedButton}) b->setAutoDefault(false);
  // The first entry spells out std::pair so that the element type of the list can be deduced; the
  // bare braces after it convert to that type.
  for (auto [button, check] :
       {std::pair{AddFromLevelButton, &CanAddSoundFromLevel}, {ImportWavButton, &CanImportWav}, {RemoveUnusedButton, &CanRemoveUnused}})
    context.actions.Follow(button, check);
  // Each button as wide as its caption, '&' and all, as the form's buttons
  // are, whatever margins the platform's style gives.
  for (QPushButton* b : {PlaySampleButton, AddFromLevelButton, ImportWavButton, RemoveUnusedButton})
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16);

  auto* left = new QVBoxLayout;
  left->addWidget(ListSounds, 1);
  auto* sampleRow = new QHBoxLayout;
  sampleRow->addWidget(sampleLabel);
  sampleRow->addWidget(SampleField, 1);
  sampleRow->addWidget(PlaySampleButton);
  left->addLayout(sampleRow);
  left->addWidget(Waveform);
  auto* right = new QVBoxLayout;
  right->addWidget(SettingsBox);
  right->addStretch(1);
  right->addWidget(AddFromLevelButton);
  right->addWidget(ImportWavButton);
  right->addWidget(RemoveUnusedButton);
  auto* whole = new QHBoxLayout(this);
  whole->addLayout(left, 1);
  whole->addLayout(right);

  // Makes a slot that drops the signal's arguments and runs the handler under RunGuarded.
  // SettingChanged asks sender() which field changed, and that works because each connect below
  // names this object as the receiver.
  auto guarded = [this](void (SoundsView::*handler)()) { return [this, handler] { RunGuarded([&] { (this->*handler)(); }); }; };
  connect(ListSounds, &QTreeWidget::itemSelectionChanged, this, guarded(&SoundsView::ListSoundsClick));
  for (QSpinBox* field : {VolumeField, ChanceField, RangeField, PitchField})
    connect(field, &QSpinBox::valueChanged, this, guarded(&SoundsView::SettingChanged));
  // activated comes only from the user's own choice, not from setCurrentIndex in ShowPicked. It
  // also comes when the mode already set is chosen again.
  connect(ModeField, &QComboBox::activated, this, guarded(&SoundsView::SettingChanged));
  for (QCheckBox* box : {NoPanBox, RandomPitchBox, RandomVolumeBox}) connect(box, &QCheckBox::toggled, this, guarded(&SoundsView::SettingChanged));
  connect(SampleField, &QComboBox::currentIndexChanged, this, guarded(&SoundsView::SampleFieldChange));
  connect(PlaySampleButton, &QPushButton::clicked, this, guarded(&SoundsView::PlaySampleClick));
  connect(AddFromLevelButton, &QPushButton::clicked, this, guarded(&SoundsView::AddFromLevelClick));
  connect(ImportWavButton, &QPushButton::clicked, this, guarded(&SoundsView::ImportWavClick));
  connect(RemoveUnusedButton, &QPushButton::clicked, this, guarded(&SoundsView::RemoveUnusedClick));
  FollowDocument(context, this, &SoundsView::DocumentChanged);
  FollowSelection(context, this, &SoundsView::SelectionChanged);
  FollowBank(context, this, &SoundsView::BankChanged);
  // The page is not visible during construction, so the SelectionChanged at the end of FillRows
  // sets stale_ again. The first showEvent therefore fills the rows once more and only then shows
  // the picked sound.
  FillRows();
}

void SoundsView::DocumentChanged(const DocumentChange& change) {
  if (change.What == DocumentChange::Kind::Saved) return;
  // The cue counts follow a cue edit; the rest follows the sound table.
  if (change.What != DocumentChange::Kind::Cues) bankSeconds_.clear();
  // Out of sight, the rows wait until the tab is shown: a level opened
  // lists nothing here until then, and a marker dragged on the timeline
  // (a run of cue edits) recounts nothing.
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  FillRows();
}

void SoundsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FillRows clears stale_, so hiding and showing the page with no change in between costs
  // nothing.
  if (!stale_) return;
  RunGuarded([&] {
    FillRows();
    SelectionChanged(Selection::Part::Sound);
  });
}

// Another bank: TR2's and TR3's lengths and waveforms are read from it.
void SoundsView::BankChanged() {
  // FillRows drops the cache too, but only when the bank's path differs. Clearing it here also
  // covers a bank that changed under the same path.
  bankSeconds_.clear();
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  FillRows();
  ShowPicked();
}

// Brings the list's highlight and the fields in line with program_.Picked. A picked ID that has no
// row leaves the list without a selection, and ShowPicked then greys the fields out.
void SoundsView::SelectionChanged(Selection::Part part) {
  if (part != Selection::Part::Sound) return;
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  const std::optional<int16_t> id = program_.Picked.Sound();
  // Keeps the changes of selection made here from coming back through ListSoundsClick as if the
  // user had clicked.
  const QSignalBlocker quiet(ListSounds);
  ListSounds->clearSelection();
  // A current row without a pick: the list getting the keyboard then picks
  // nothing by itself (the sound in hand may be one the level lacks).
  if (ListSounds->topLevelItemCount() > 0 && !ListSounds->currentIndex().isValid())
    ListSounds->selectionModel()->setCurrentIndex(ListSounds->model()->index(0, 0), QItemSelectionModel::NoUpdate);
  // The row is looked for by the ID stored in it, because its place in the list depends on how the
  // user sorted it.
  for (int i = 0; id && i < ListSounds->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = ListSounds->topLevelItem(i);
    if (row->data(kId, Qt::UserRole).toInt() != *id) continue;
    ListSounds->setCurrentItem(row);
    ListSounds->scrollToItem(row);
  }
  ShowPicked();
}

// The pointer goes into facts_ and holds only until FillRows puts a new list there, so it must not
// be kept across an edit. Null when the level does not define the sound.
const SoundFacts* SoundsView::FactsOf(int16_t id) const {
  for (const SoundFacts& f : facts_)
    if (f.Sound == id) return &f;
  return nullptr;
}

// The level's sounds, one row each, sorted as the user last sorted them;
// the picked sound stays picked.
void SoundsView::FillRows() {
  // Cleared first because the SelectionChanged at the end may have to set it again when the page
  // is hidden.
  stale_ = false;
  const bool open = program_.Doc.IsOpen();
  const Game game = program_.Doc.LevelGame();
  facts_ = open ? DescribeSounds(program_.Doc.Level(), game) : std::vector<SoundFacts>{};
  const bool ranged = open && std::any_of(facts_.begin(), facts_.end(), [](const SoundFacts& f) { return f.HasRangeAndPitch; });
  // Shown when the game's own records have a range and a pitch, or when at least one sound listed
  // has them: a single embedded record with both is enough in a game whose classic records lack
  // them.
  ListSounds->setColumnHidden(kRange, !(ranged || (open && RulesOf(game).RangeAndPitch)));
  ListSounds->setColumnHidden(kPitch, !(ranged || (open && RulesOf(game).RangeAndPitch)));
  // Only a level with sounds embedded for TRX has sounds from two places.
  ListSounds->setColumnHidden(kSource, !(open && program_.Doc.Level().Embedded));
  const PlaybackSources sources = SourcesOf(program_);
  // The lengths cached belong to the bank named in bankRead_ and say nothing about the samples of
  // another.
  if (bankRead_ != program_.Bank.Path()) bankSeconds_.clear();
  bankRead_ = program_.Bank.Path();
  // Holds to the end of the function, so neither clear() nor the new rows reach ListSoundsClick
  // and the pick survives the refill.
  const QSignalBlocker quiet(ListSounds);
  // Off while the rows go in, so that they are sorted once at the end. Turning it on again sorts
  // by the column and direction the header still remembers.
  ListSounds->setSortingEnabled(false);
  ListSounds->clear();
  QList<QTreeWidgetItem*> rows;
  for (const SoundFacts& f : facts_) {
    auto* row = new SoundRow;
    // The key is what SoundRow sorts by; the one in kId is also read back as the sound's ID by
    // SelectionChanged and ListSoundsClick. A record without a pitch gets INT_MIN as its key,
    // since pitches can be negative and -1 would put it in the midst of real ones.
    auto set = [&](int column, const QString& text, QVariant key) {
      row->setText(column, text);
      row->setData(column, Qt::UserRole, key);
    };
    set(kId, QString::number(f.Sound), f.Sound);
    row->setText(kName, Q(SoundName(program_.SoundNameBook, game, f.Sound)));
    set(kSamples, QString::number(f.Samples), f.Samples);
    // TR1's lengths come with the level; TR2's and TR3's from the bank
    // once one is open.
    std::vector<double> seconds = f.SampleSeconds;
    if (RulesOf(game).NeedsBank() && program_.Bank.IsOpen()) {
      // Reading the samples from the bank is kept to once per sound, as every cue edit refills the
      // rows. An empty result is kept as well, so a sound whose samples cannot be read is not
      // tried again until the cache is cleared.
      auto known = bankSeconds_.find(f.Sound);
      if (known == bankSeconds_.end()) {
        std::vector<double> read;
        if (const auto samples = ReadSoundSamples(sources, f.Sound))
          for (const SampleRead& s : *samples)
            if (!s.Image.empty()) read.push_back(WaveSeconds(s.Image));
        known = bankSeconds_.emplace(f.Sound, std::move(read)).first;
      }
      seconds = known->second;
    }
    if (!seconds.empty()) {
      // Samples of 0.5 and 1.25 seconds read "0.50–1.25 s", the first with its unit cut off, and
      // the row sorts by the longest, 1.25. Equal lengths are given once.
      const auto [low, high] = std::minmax_element(seconds.begin(), seconds.end());
      set(kLength, *low == *high ? Seconds(*high) : Seconds(*low).chopped(2) + "–" + Seconds(*high), *high);
    } else {
      row->setText(kLength, RulesOf(game).NeedsBank() ? QString("open a SFX file") : QString());
    }
    set(kVolume, QString::number(f.Settings.Volume), f.Settings.Volume);
    set(kChance, QString::number(f.Settings.Chance), f.Settings.Chance);
    // A record without a range and a pitch (TR1's and TR2's classic ones)
    // leaves those cells empty where another row has them.
    if (f.HasRangeAndPitch) {
      set(kRange, QString::number(f.Settings.Range), f.Settings.Range);
      set(kPitch, QString::number(f.Settings.Pitch), f.Settings.Pitch);
    } else {
      set(kRange, QString(), -1);
      set(kPitch, QString(), INT_MIN);
    }
    set(kMode, Q(ModeName(game, f.Settings.Mode)), f.Settings.Mode);
    // The sort key of this column is bits 12 to 14 of the characteristics, so rows with the same
    // flags stand together: no pan with random pitch is 0x3000 and comes before random volume
    // alone, 0x4000.
    QStringList flags;
    if (f.Settings.NoPan) flags << "no pan";
    if (f.Settings.RandomPitch) flags << "random pitch";
    if (f.Settings.RandomVolume) flags << "random volume";
    set(kFlags, flags.join(", "), f.Characteristics & 0x7000);
    row->setToolTip(kFlags, QString("Characteristics: 0x%1").arg(f.Characteristics, 4, 16, QChar('0')));
    set(kCues, QString::number(f.Cues), f.Cues);
    set(kSources, QString::number(f.Sources), f.Sources);
    // The keys 1 and 0 group the embedded sounds apart from the level's own when the list is
    // sorted by this column.
    if (f.Source == SoundSource::Embedded) {
      set(kSource, f.OverridesLevel ? QString("embedded (overrides level)") : QString("embedded"), 1);
      row->setToolTip(kSource, f.OverridesLevel ? "The level's classic tables define this ID too; the engine plays the embedded record"
                                                : "Defined only in the data embedded for TRX");
    } else {
      set(kSource, "level", 0);
    }
    rows.append(row);
  }
  // The tree owns the rows from here on, and the clear() of the next refill deletes them.
  ListSounds->addTopLevelItems(rows);
  ListSounds->setSortingEnabled(true);
  // clear() dropped the highlight along with the old rows. This sets it again and, through
  // ShowPicked, renews the fields from the new facts.
  SelectionChanged(Selection::Part::Sound);
}

// program_.Picked may hold an ID the level does not define. Only one found in facts_ is returned,
// which is why ShowPicked can use FactsOf's result without a further test once it has an ID.
std::optional<int16_t> SoundsView::PickedSound() const {
  const std::optional<int16_t> id = program_.Picked.Sound();
  if (!id || !FactsOf(*id)) return std::nullopt;
  return id;
}

// The picked sound's settings in the fields, which take what the game's
// fields hold; the fields are empty and greyed out without one.
void SoundsView::ShowPicked() {
  // setValue and setChecked below send the same signals as an edit by the user. SettingChanged
  // returns at once while this is set; without it, showing a sound would write edits to the level.
  showing_ = true;
  const std::optional<int16_t> id = PickedSound();
  const SoundFacts* f = id ? FactsOf(*id) : nullptr;
  const Game game = program_.Doc.LevelGame();
  SettingsBox->setEnabled(f != nullptr);
  SettingsBox->setTitle(f ? QString("Settings of sound #%1").arg(*id) : QString("Settings of the picked sound"));
  // An embedded record holds volume and chance of 0 to 32767 in every game,
  // and a range and a pitch where its data has them; a classic one what
  // its game's details hold (only TR3's have a range and a pitch).
  const bool embedded = f && f->Source == SoundSource::Embedded;
  // embedded is tested first because only then is there embedded data to ask for its format.
  const bool unsignedPitch = embedded && program_.Doc.Level().Embedded->Format == EmbeddedFormat::TRXI;
  const std::pair<QSpinBox*, FieldBounds> bounds[] = {{VolumeField, embedded ? FieldBounds{0, 32767} : VolumeBounds(game)},
                                                      {ChanceField, embedded ? FieldBounds{0, 32767} : ChanceBounds(game)},
                                                      {RangeField, RangeBounds()},
                                                      {PitchField, unsignedPitch ? FieldBounds{0, 255} : PitchBounds()}};
  // The cast holds because the constructor makes these four fields as SettingField; the type is
  // local to this file, so the members are plain QSpinBox pointers.
  for (const auto& [field, b] : bounds) static_cast<SettingField*>(field)->SetBounds(b.Low, b.High);
  auto* form = static_cast<QFormLayout*>(SettingsBox->layout());
  // With a sound picked its own record decides, which may differ from one sound to the next in the
  // same level; with none, the game does.
  for (QSpinBox* field : {RangeField, PitchField}) form->setRowVisible(field, f ? f->HasRangeAndPitch : RulesOf(game).RangeAndPitch);
  // The names depend on the game, so the entries are made anew when the first name no longer fits.
  // An entry's index is the mode itself, and SettingChanged stores it as such, so the order must
  // stay 0 to 3.
  if (ModeField->count() != 4 || ModeField->itemText(0) != Q(ModeName(game, 0))) {
    ModeField->clear();
    for (int m = 0; m < 4; ++m) ModeField->addItem(Q(ModeName(game, m)));
  }
  const SoundSettings s = f ? f->Settings : SoundSettings{};
  // A value the game's field should not hold (a damaged level) is shown as
  // it is stored; an edit of that field is held to the bounds.
  VolumeField->setValue(s.Volume);
  ChanceField->setValue(s.Chance);
  RangeField->setValue(s.Range);
  PitchField->setValue(s.Pitch);
  ModeField->setCurrentIndex(f ? s.Mode : -1);
  NoPanBox->setChecked(s.NoPan);
  RandomPitchBox->setChecked(s.RandomPitch);
  RandomVolumeBox->setChecked(s.RandomVolume);
  QString shared;
  // An ID here also means that a level is open, since facts_ is empty without one, so the level
  // can be read. The note warns that an edit will reach the other sounds on the same record.
  if (id) {
    QStringList others;
    for (const int16_t other : SoundsSharingRecord(program_.Doc.Level(), game, *id)) others << QString("#%1").arg(other);
    // One argument fills both places of %2: a single other sound gives "shares" and "changes",
    // several give "share" and "change".
    if (!others.isEmpty()) shared = QString("Sound %1 share%2 this definition and change%2 with it.").arg(others.join(", ")).arg(others.size() == 1 ? "s" : "");
  }
  // Replaces the sharing note for an embedded sound, where it matters more which of the two
  // definitions is played.
  if (embedded)
    shared = f->OverridesLevel ? QString("Embedded for TRX: the engine plays this record, not the level's classic definition of the same ID.")
                               : QString("Embedded for TRX, after the level's classic tables.");
  SharedNote->setText(shared);
  SharedNote->setVisible(!shared.isEmpty());
  {
    // The first item added to an empty combo box becomes the current one, which would draw the
    // waveform in the middle of the filling. ShowSample is called once at the end instead, with
    // the first sample chosen.
    const QSignalBlocker quiet(SampleField);
    SampleField->clear();
    // The sizes, indices and lengths are each checked against their own list, which may be shorter
    // than the number of samples; a detail that is lacking is left out of the text.
    for (int k = 0; f && k < f->Samples; ++k) {
      QString text = QString("%1 of %2").arg(k + 1).arg(f->Samples);
      if (embedded && static_cast<size_t>(k) < f->SampleBytes.size())
        text += QString(" · embedded WAV, %1 bytes").arg(f->SampleBytes[static_cast<size_t>(k)]);
      else if (static_cast<size_t>(k) < f->SampleIndices.size())
        text += RulesOf(game).SamplesInLevel ? QString(" · offset %1").arg(f->SampleIndices[static_cast<size_t>(k)])
                                  : QString(" · bank sample %1").arg(f->SampleIndices[static_cast<size_t>(k)]);
      if (static_cast<size_t>(k) < f->SampleSeconds.size()) text += " · " + Seconds(f->SampleSeconds[static_cast<size_t>(k)]);
      SampleField->addItem(text);
    }
  }
  SampleField->setEnabled(f != nullptr);
  PlaySampleButton->setEnabled(f != nullptr && f->Samples > 0);
  showing_ = false;
  ShowSample();
}

void SoundsView::ShowSample() {
  const std::optional<int16_t> id = PickedSound();
  const int k = SampleField->currentIndex();
  if (!id || k < 0) {
    const std::optional<int16_t> lacked = program_.Picked.Sound();
    QString line = program_.Doc.IsOpen() ? QString("Pick a sound to see its samples") : QString();
    if (program_.Doc.IsOpen() && lacked && SoundIdInRange(program_.Doc.Level(), program_.Doc.LevelGame(), *lacked))
      line = QString("Sound #%1 is not defined in this level: Add Sound From Level...%2 defines it.")
                 .arg(*lacked)
                 .arg(RulesOf(program_.Doc.LevelGame()).SamplesInLevel ? " or Import WAV..." : "");
    Waveform->Show({}, line);
    return;
  }
  // Tested before anything is read, so that the user is told a bank is needed and not merely that
  // the sample could not be read.
  if (!program_.Bank.IsOpen() && PlaysFromBank(program_.Doc.Level(), program_.Doc.LevelGame(), *id)) {
    Waveform->Show({}, QString(kNoBankHint));
    return;
  }
  const SoundWaveform wave = ReadSoundWaveform(SourcesOf(program_), *id);
  if (static_cast<size_t>(k) >= wave.Samples.size()) {
    Waveform->Show({}, QString("The sample could not be read"));
    return;
  }
  // Why must have an entry for each of Samples, as k was checked against Samples alone. The reason
  // is passed along even when there is a wave, and then shows only as the tooltip.
  const std::string& why = wave.Why[static_cast<size_t>(k)];
  Waveform->Show(wave.Samples[static_cast<size_t>(k)], why.empty() ? QString() : Q(why));
}

// Runs for a move by keyboard as well as for a click. An emptied selection is ignored and leaves
// the pick as it was.
void SoundsView::ListSoundsClick() {
  const QList<QTreeWidgetItem*> picked = ListSounds->selectedItems();
  if (picked.isEmpty()) return;
  program_.Picked.ChooseSound(static_cast<int16_t>(picked.front()->data(kId, Qt::UserRole).toInt()));
}

void SoundsView::SampleFieldChange() { ShowSample(); }

void SoundsView::PlaySampleClick() {
  const std::optional<int16_t> id = PickedSound();
  if (!id || BankMissing(program_, prompts_, id)) return;
  const std::optional<std::vector<SampleRead>> read = ReadSoundSamples(SourcesOf(program_), *id);
  // With no current item the index is -1, which as a size_t would be a huge number; it is taken as
  // the first sample, and the next line refuses that if there is none.
  const size_t k = static_cast<size_t>(std::max(0, SampleField->currentIndex()));
  if (!read || k >= read->size()) return;
  const SampleRead& sample = (*read)[k];
  // Comes after the reading, so a sound that cannot be read leaves whatever is playing alone.
  StopAudio();
  // A sample without an image is not queued and gives its own reason instead. An empty why means
  // that there is nothing to report.
  const std::string why = sample.Image.empty() ? sample.Why : QueueWaveImage(sample.Image).Why;
  if (!why.empty())
    prompts_.Message(Format("Sample %zu of sound %d did not play: %s.", k + 1, *id, why.c_str()), "Ooops\u00A1", MsgIcon::Warning);
}

// A field changed by the user is one edit of the sound, one undo step.
void SoundsView::SettingChanged() {
  if (showing_) return;
  const std::optional<int16_t> id = PickedSound();
  if (!id) return;
  // Only the field that sent the signal goes into the edit. A stored value outside the bounds in
  // another field is thus not sent along and cannot have this edit refused.
  SoundEdit edit;
  QString what;
  QObject* field = sender();
  if (field == VolumeField) edit.Volume = VolumeField->value(), what = QString("volume %1").arg(VolumeField->value());
  if (field == ChanceField) edit.Chance = ChanceField->value(), what = QString("chance %1").arg(ChanceField->value());
  if (field == RangeField) edit.Range = RangeField->value(), what = QString("range %1").arg(RangeField->value());
  if (field == PitchField) edit.Pitch = PitchField->value(), what = QString("pitch %1").arg(PitchField->value());
  if (field == ModeField) edit.Mode = ModeField->currentIndex(), what = "mode " + ModeField->currentText();
  if (field == NoPanBox) edit.NoPan = NoPanBox->isChecked(), what = NoPanBox->isChecked() ? "no pan" : "panned";
  if (field == RandomPitchBox)
    edit.RandomPitch = RandomPitchBox->isChecked(), what = RandomPitchBox->isChecked() ? "random pitch" : "steady pitch";
  if (field == RandomVolumeBox)
    edit.RandomVolume = RandomVolumeBox->isChecked(), what = RandomVolumeBox->isChecked() ? "random volume" : "steady volume";
  // Empty only when the sender was none of the fields above, so there is nothing to write.
  if (what.isEmpty()) return;
  // The text becomes the command's label, for instance "Sound # 12 volume 200".
  EditSounds([&] { RunSetSound(program_.Doc, *id, edit, Format("Sound # %d %s", *id, what.toStdString().c_str())); });
}

// Runs a sound table command; what the table cannot take is told, and the
// level stays as it was.
bool SoundsView::EditSounds(const std::function<void()>& run) {
  // Only ESoundTable is dealt with here; anything else passes on to the RunGuarded around the
  // handler. The result tells the caller whether to go on and pick or report what the command did.
  try {
    run();
    return true;
  } catch (const ESoundTable& e) {
    // The full stop is added here, so the exception's text must come without one.
    prompts_.Message(std::string(e.what()) + ".", "The sound table cannot take it", MsgIcon::Warning);
    // Puts the stored values back in the fields, where the number just refused would otherwise
    // stay and look as if it had been taken.
    ShowPicked();
    return false;
  }
}

// The status bar tells what a sound brought in added, and what the
// definition it replaced left behind.
void SoundsView::TellDefined(int16_t as, const SoundCopied& done, const QString& from, bool changed) {
  // Must run after the command, since it looks in the level as edited to see where the sound went.
  // Tell may be unset, and then nothing is reported.
  if (!Tell) return;
  if (!changed) {
    Tell(QString("Sound #%1 is already that sound in this level: nothing changed").arg(as));
    return;
  }
  QString told = QString("Sound #%1 %2 from %3: %4 sample%5")
                     .arg(as)
                     .arg(done.Replaced ? "redefined" : "defined")
                     .arg(from)
                     .arg(done.Samples)
                     .arg(done.Samples == 1 ? "" : "s");
  // Embedded data comes first because such a sound counts appended bytes too and would otherwise
  // read like one added to the level's own data. Samples bound for the bank are given by number:
  // three from 500 on read "samples 500 to 502".
  if (EmbeddedSoundOf(program_.Doc.Level(), as))
    told += QString(", %1 bytes, embedded for TRX (only TRX plays it)").arg(done.BytesAppended);
  else if (done.BytesAppended > 0)
    told += QString(", %1 bytes appended").arg(done.BytesAppended);
  else if (!done.Format.empty())
    told += (done.Samples == 1 ? QString(", sample %1").arg(done.BankNumber)
                               : QString(", samples %1 to %2").arg(done.BankNumber).arg(done.BankNumber + static_cast<uint32_t>(done.Samples) - 1)) +
            QString(" of %1, appended to the bank when the level is saved").arg(FileNameText(program_.Bank.Path()));
  if (done.Dropped.DroppedAny())
    told += QString("; the old definition's %1 dropped").arg(Q(DroppedText(done.Dropped, program_.Doc.LevelGame())));
  if (!done.Converted.empty()) told += QString("; converted: %1").arg(Q(done.Converted));
  Tell(told);
}

void SoundsView::AddFromLevelClick() {
  if (!program_.Doc.IsOpen()) return;
  const std::optional<int16_t> start = program_.Picked.Sound();
  std::optional<SoundFromLevel> chosen = AskSoundFromLevel(window(), program_, prompts_, start);
  if (!chosen) return;
  // A TR2 or TR3 sound going into embedded data takes its WAV images from
  // the bank open, if one is.
  BankSampleReader bank;
  // Stays empty when no bank is open and is handed to RunCopySound like that. The reader looks at
  // program_.Bank only when it is called, so it must not outlive this page.
  if (program_.Bank.IsOpen())
    bank = [this](uint32_t number, std::string& why) { return ReadBankSample(program_.Bank.Path(), program_.Bank.Index(), number, why); };
  // Filled inside the lambda and meaningful only once EditSounds has returned true.
  SoundEditDone<SoundCopied> copied;
  const std::string label = Format("Add Sound # %d From %s", chosen->As, FileNameText(chosen->Path).toStdString().c_str());
  // A level whose samples are in another bank has them read from there, through the index that
  // came with the choice, and brought into the open bank. The lambdas capture by reference, which
  // holds because the command runs before this call returns.
  if (!EditSounds([&] {
        if (!chosen->OtherBank.empty()) {
          const BankSampleReader theirs = [&](uint32_t number, std::string& why) {
            return ReadBankSample(chosen->OtherBank, chosen->OtherIndex, number, why);
          };
          const BankDocument& mine = program_.Bank;
          copied = RunCopySoundIntoBank(program_.Doc, chosen->Level, theirs, chosen->Sound, chosen->As, chosen->Replace, mine.Path(),
                                        mine.Chain(), mine.File(), label);
        } else {
          copied = RunCopySound(program_.Doc, chosen->Level, chosen->Sound, chosen->As, chosen->Replace, chosen->Embed, bank, label);
        }
      }))
    return;
  // Picked only once the edit has gone through, since the level may not define this ID before; a
  // refused edit leaves the pick alone.
  program_.Picked.ChooseSound(chosen->As);
  TellDefined(chosen->As, copied.Did, FileNameText(chosen->Path), copied.Changed);
}

void SoundsView::ImportWavClick() {
  if (!program_.Doc.IsOpen()) return;
  std::optional<WavToImport> chosen = AskWavToImport(window(), program_, prompts_, program_.Picked.Sound());
  if (!chosen) return;
  SoundEditDone<SoundCopied> imported;
  const TR2_Nivel& level = program_.Doc.Level();
  const Game game = program_.Doc.LevelGame();
  // Worked out before the edit, while the level is still as the user saw it. The WAV goes into the
  // bank only if the game plays from one, a bank is open, and neither the user's choice nor the
  // level sends the sound to embedded data; otherwise RunImportWav takes it.
  const bool intoBank = RulesOf(game).NeedsBank() && !chosen->Embed && !ImportsIntoEmbedded(level, game, false) && program_.Bank.IsOpen();
  const std::string label = Format("Import %s as Sound # %d", FileNameText(chosen->Path).toStdString().c_str(), chosen->As);
  if (!EditSounds([&] {
        const BankDocument& bank = program_.Bank;
        imported = intoBank ? RunImportWavIntoBank(program_.Doc, bank.Path(), bank.Chain(), bank.File(), chosen->Bytes, chosen->As,
                                                   chosen->Replace, chosen->Volume, label)
                            : RunImportWav(program_.Doc, chosen->Bytes, chosen->As, chosen->Replace, chosen->Volume, chosen->Embed, label);
      }))
    return;
  program_.Picked.ChooseSound(chosen->As);
  TellDefined(chosen->As, imported.Did, FileNameText(chosen->Path), imported.Changed);
}

void SoundsView::RemoveUnusedClick() {
  if (!program_.Doc.IsOpen()) return;
  // A list that comes back has at least one sound in it, so the label below cannot speak of 0
  // sounds.
  const std::optional<std::vector<int16_t>> ticked = AskUnusedSounds(window(), program_, prompts_);
  if (!ticked) return;
  SoundsRemoved removed;
  const Game game = program_.Doc.LevelGame();
  if (!EditSounds([&] {
        // One sound gives the label "Remove 1 Unused Sound", three give "Remove 3 Unused Sounds".
        removed = RunRemoveSounds(program_.Doc, *ticked, Format("Remove %zu Unused Sound%s", ticked->size(), ticked->size() == 1 ? "" : "s")).Did;
      }))
    return;
  // The number comes from what the command reports as removed, not from the ticks. The pick is not
  // touched: if it was among those removed, PickedSound finds it no longer and the fields are
  // greyed out.
  const QString told =
      QString("Removed %1 sound%2: %3").arg(removed.Sounds).arg(removed.Sounds == 1 ? "" : "s").arg(Q(DroppedText(removed, game)));
  if (Tell) Tell(told);
}

}  // namespace halvesk
