/*
 * Lists the samples of the open sound bank with what plays them, and plays or replaces the chosen
 * one. A change of the bank, the open level or the game folder ends in Changed, which renames the
 * history buttons at once but refills the rows only while the page is visible. Otherwise stale_
 * stays set and showEvent does the filling. Clicks find their sample by the number stored in the
 * row, never by the row's position. Replacing goes through the bank document.
 */
#include "ui/bank_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "platform/audio_output.h"
#include "sound/playback.h"
#include "sound/sound_bank.h"
#include "ui/application.h"
#include "ui/captions.h"
#include "ui/list_rows.h"
#include "ui/paths.h"
#include "ui/program.h"
#include "ui/prompts.h"
#include "ui/sound_table_dialogs.h"

namespace halvesk {
namespace {

// The order must match the captions given to NewTable. kLevels has to stay last, because FillRows
// uses it as the end of its loop over the columns.
enum Column { kSample, kBytes, kSeconds, kFormat, kSounds, kLevels };

// Sounds 3 and 17 give "#3, #17".
QString SoundsText(const std::vector<int16_t>& sounds) {
  QStringList ids;
  for (const int16_t id : sounds) ids << QString("#%1").arg(id);
  return ids.join(", ");
}

// As wide as its caption, whatever margins the platform's style gives.
void FitCaption(QPushButton* b) { b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 16); }

}  // namespace

BankView::BankView(ViewContext& context, QWidget* parent)
    : QWidget(parent), program_(context.program), prompts_(context.prompts) {
  setObjectName("BankPage");
  BankLine = new QLabel(this);
  BankLine->setObjectName("BankLine");
  BankLine->setWordWrap(true);
  ListSamples = NewTable(this, {"Sample", "Bytes", "Seconds", "Format", "This level's sounds", "Levels"}, "ListSamples", "Samples:");
  ListSamples->header()->setStretchLastSection(true);
  ListSamples->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  ListSamples->setToolTip("Every sample of the bank, numbered from 0 as the levels' sample indices name them");
  PlaySampleButton = new QPushButton("P&lay Sample", this);
  PlaySampleButton->setObjectName("BankPlaySampleButton");
  PlaySampleButton->setAutoDefault(false);
  FitCaption(PlaySampleButton);
  auto button = [this](const char* caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    FitCaption(b);
    return b;
  };
  ReplaceSampleButton = button("Replace Sa&mple...", "ReplaceSampleButton");
  ReplaceSampleButton->setToolTip("Replace the chosen sample by a WAV file, for every level of the game");
  UndoBankButton = button("&Undo in Bank", "UndoBankButton");
  RedoBankButton = button("Re&do in Bank", "RedoBankButton");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(UndoBankButton);
  buttons->addWidget(RedoBankButton);
  buttons->addStretch(1);
  buttons->addWidget(ReplaceSampleButton);
  buttons->addWidget(PlaySampleButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(BankLine);
  layout->addWidget(ListSamples, 1);
  layout->addLayout(buttons);
  connect(PlaySampleButton, &QPushButton::clicked, this, [this] { RunGuarded([&] { PlaySampleClick(); }); });
  connect(ReplaceSampleButton, &QPushButton::clicked, this, [this] { RunGuarded([&] { ReplaceSampleClick(); }); });
  connect(UndoBankButton, &QPushButton::clicked, this, [this] { RunGuarded([&] { program_.Bank.Undo(); }); });
  connect(RedoBankButton, &QPushButton::clicked, this, [this] { RunGuarded([&] { program_.Bank.Redo(); }); });
  connect(ListSamples, &QTreeWidget::itemActivated, this, [this] { RunGuarded([&] { PlaySampleClick(); }); });
  // The rows draw on the bank, the open level and the folder, so all three are followed. Saves and
  // cue edits of the level are passed over, as neither changes which samples its sounds use.
  FollowBank(context, this, &BankView::Changed);
  QObject::connect(&context.doc, &DocumentSignal::Changed, this, [this](const DocumentChange& c) {
    if (c.What != DocumentChange::Kind::Saved && c.What != DocumentChange::Kind::Cues) RunGuarded([&] { Changed(); });
  });
  QObject::connect(&context.folder, &FolderSignal::Changed, this, [this] { RunGuarded([&] { Changed(); }); });
  context.actions.Follow(PlaySampleButton, CanPlayBankSample);
  context.actions.Follow(ReplaceSampleButton, CanReplaceBankSample);
  context.actions.Follow(UndoBankButton, CanUndoBank);
  context.actions.Follow(RedoBankButton, CanRedoBank);
  // No change has been reported yet, so the captions are set here once. The rows need no such
  // call: stale_ starts true and the first showEvent fills them.
  NameHistorySteps();
}

// A step labelled "Replace Sample #12" turns the caption into "&Undo Replace Sample #12". The
// widths are fitted again each time because the captions differ in length.
void BankView::NameHistorySteps() {
  const BankDocument& bank = program_.Bank;
  UndoBankButton->setText(bank.CanUndo() ? Q("&Undo " + bank.UndoLabel()) : QString("&Undo in Bank"));
  RedoBankButton->setText(bank.CanRedo() ? Q("Re&do " + bank.RedoLabel()) : QString("Re&do in Bank"));
  FitCaption(UndoBankButton);
  FitCaption(RedoBankButton);
}

// Qt calls this directly rather than through one of the bindings above, so the guard stands here.
void BankView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) RunGuarded([&] { FillRows(); });
}

// Out of sight, the rows wait until the tab is shown.
void BankView::Changed() {
  // The captions are kept up even out of sight. stale_ is set before FillRows, which clears it;
  // while the page is hidden it stays set for showEvent.
  NameHistorySteps();
  stale_ = true;
  if (isVisible()) FillRows();
}

// Clearing the list also drops the current row, so a caller that wants to keep a sample chosen
// must pick it again by number.
void BankView::FillRows() {
  stale_ = false;
  ListSamples->clear();
  const BankDocument& bank = program_.Bank;
  if (!bank.IsOpen()) {
    BankLine->setText("Open the game's MAIN.SFX with File, Open SFX... to see its samples.");
    return;
  }
  const BankChain& chain = bank.Chain();
  QString line = QString("%1: %2 samples").arg(PathText(bank.Path())).arg(chain.Samples.size());
  if (!chain.Damage.empty()) line += Q(" \u00B7 its chain is damaged at " + chain.Damage);
  // What plays each sample: the open level's sounds, the folder's levels.
  std::map<uint32_t, std::vector<int16_t>> mine;
  if (program_.Doc.IsOpen()) mine = BankSamplesUsed(program_.Doc.Level(), program_.Doc.LevelGame());
  // Sample number to the names of the levels that use it. A level is named once for a sample,
  // however many of its sounds play it, and a folder entry without a File adds nothing.
  std::map<uint32_t, QStringList> levels;
  const bool folder = !program_.Folder.Folder().empty();
  for (const FolderLevel& l : program_.Folder.Levels())
    if (l.File)
      for (const auto& [sample, sounds] : BankSamplesUsed(l.File->Level, *l.File->Layout)) levels[sample] << PathText(FileNamePart(l.Path));
  int unused = 0;
  // The rows are made without a parent and handed over in one call, after which the list owns
  // them.
  QList<QTreeWidgetItem*> rows;
  for (const BankSample& s : chain.Samples) {
    auto* row = new QTreeWidgetItem;
    row->setText(kSample, QString::number(s.Number));
    row->setText(kBytes, QString::number(s.Size));
    row->setText(kSeconds, QString::number(s.Seconds, 'f', 2));
    row->setText(kFormat, Q(s.Problem.empty() ? FormatText(s) : FormatText(s) + " (" + s.Problem + ")"));
    if (const auto m = mine.find(s.Number); m != mine.end()) row->setText(kSounds, SoundsText(m->second));
    // Without a folder nobody can say that a sample is unused, so the Levels column stays blank
    // and nothing is greyed or counted.
    if (folder) {
      const auto l = levels.find(s.Number);
      row->setText(kLevels, l != levels.end() ? l->second.join(", ") : QString("unused"));
      if (l == levels.end()) {
        ++unused;
        for (int c = 0; c <= kLevels; ++c) row->setForeground(c, palette().color(QPalette::Disabled, QPalette::Text));
      }
    }
    // The click handlers read the number from here instead of parsing the cell's text.
    row->setData(kSample, Qt::UserRole, s.Number);
    rows.append(row);
  }
  ListSamples->addTopLevelItems(rows);
  if (folder) line += QString(" \u00B7 %1 used by no level of the folder").arg(unused);
  BankLine->setText(line);
}

void BankView::ReplaceSampleClick() {
  const QTreeWidgetItem* row = ListSamples->currentItem();
  if (!row || !program_.Bank.IsOpen()) {
    prompts_.Message("Choose the sample to replace in the list first.", "Replace Sample", MsgIcon::None);
    return;
  }
  // The number is copied out now because replacing the sample refills the list, which deletes this
  // row.
  const uint32_t number = row->data(kSample, Qt::UserRole).toUInt();
  std::optional<BankSampleReplacement> chosen = AskBankSampleReplacement(window(), program_, prompts_, number);
  // No answer from the dialog leaves the bank as it was.
  if (!chosen) return;
  program_.Bank.ReplaceSample(number, std::move(chosen->Image), "Replace Sample #" + std::to_string(number));
  // The replaced sample stays the one in hand.
  for (int i = 0; i < ListSamples->topLevelItemCount(); ++i)
    if (ListSamples->topLevelItem(i)->data(kSample, Qt::UserRole).toUInt() == number) ListSamples->setCurrentItem(ListSamples->topLevelItem(i));
}

// Reports at most one reason: why is filled by a failed read, and only if it is still empty is the
// sample queued and the player's own reason taken. Without a chosen row or an open bank it does
// nothing.
void BankView::PlaySampleClick() {
  const QTreeWidgetItem* row = ListSamples->currentItem();
  if (!row || !program_.Bank.IsOpen()) return;
  const uint32_t number = row->data(kSample, Qt::UserRole).toUInt();
  std::string why;
  const std::vector<uint8_t> image = ReadBankSample(program_.Bank.Path(), program_.Bank.Index(), number, why);
  // Whatever is still playing stops first, even when the new sample could not be read.
  StopAudio();
  if (why.empty()) why = QueueWaveImage(image).Why;
  if (!why.empty()) prompts_.Message("Sample " + std::to_string(number) + " did not play: " + why + ".", "Ooops\u00A1", MsgIcon::Warning);
}

}  // namespace halvesk
