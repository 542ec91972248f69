/*
 * Asks the user what to do with a level's sounds: take one from another level, import a WAV,
 * replace a sample of the open bank, or remove unused sounds. The functions change neither level
 * nor bank; each returns the answers for its caller to apply, or nothing when the user backs out
 * or the input is refused. Files are chosen and checked first, so a refusal comes before the main
 * dialog or question. The two that add a sound share AddTargetFields, which owns the choice of ID
 * and decides when OK is offered, through an Update function that can be called again when
 * something outside those fields changes.
 */
#include "ui/sound_table_dialogs.h"
#include "level/game_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>

#include "anim/cue_list.h"
#include "catalogue/sound_names.h"
#include "level/level_io.h"
#include "platform/files.h"
#include "sound/sound_bank.h"
#include "sound/sound_table.h"
#include "sound/wave_convert.h"
#include "ui/captions.h"
#include "ui/paths.h"
#include "ui/program.h"
#include "ui/prompts.h"

namespace halvesk {
namespace {

const char* const kWavFiles = "WAV Files(*.wav)|*.wav";

// Gives nothing when no file is chosen. The dialog starts in the open level's folder; with no
// level open, Qt's own starting folder stands.
std::optional<std::string> ChooseFileIn(QWidget* parent, const Program& program, Prompts& prompts, const char* title, const char* filter) {
  QFileDialog dialog(parent, title);
  dialog.setObjectName("SoundFileDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilter(Q(QtNameFilter(filter)));
  if (program.Doc.IsOpen()) dialog.setDirectory(QFileInfo(PathText(program.Doc.Path())).absolutePath());
  return prompts.ChooseFile(dialog);
}

// "As sound ID:" with the replace box and the line that says what the ID
// is in this level; OK is offered only for an ID that can be taken.
struct TargetFields {
  // The widgets belong to the dialog, so these pointers are good only while it lives. Embed stays
  // null when the box is not offered and has to be tested before use.
  QSpinBox* As = nullptr;
  QCheckBox* Replace = nullptr;
  QCheckBox* Embed = nullptr;  // for a level without embedded sound data, when the sound can go there
  QLabel* Told = nullptr;
  QPushButton* Ok = nullptr;
  std::function<void()> Update;  // says again what the ID is, and offers OK or not
};

// The embed box says what it makes: data that only TRX reads. needed: the
// sound can go nowhere else (OK waits for the box); asked again on Update.
TargetFields AddTargetFields(QDialog& dialog, QFormLayout* form, const Program& program, int16_t start, bool offerEmbed = false,
                             std::function<bool()> needed = [] { return false; }) {
  const Game game = program.Doc.LevelGame();
  const TR2_Nivel& level = program.Doc.Level();
  TargetFields t;
  t.As = new QSpinBox(&dialog);
  t.As->setObjectName("As");
  // IDs count from 0, so the highest one is the count less one: a count of 370 would allow 0 to
  // 369.
  t.As->setRange(0, SoundIdCount(level, game) - 1);
  t.As->setValue(start);
  form->addRow("&As sound ID:", t.As);
  if (offerEmbed && !level.Embedded) {
    t.Embed = new QCheckBox("&Embed it for TRX: new sound data after the level, which only TRX plays", &dialog);
    t.Embed->setObjectName("Embed");
    t.Embed->setToolTip("The level gets sound data of its own after its classic layout (TRXJ version 6, as Tomb Editor writes "
                        "it). TRX reads it; the original games and other engines do not.");
    // needed is asked here for the first time, while the caller may still be setting up. For a WAV
    // the answer is already fixed; for a sound from a level nothing is picked yet, so the box
    // starts unticked.
    t.Embed->setChecked(needed());
    form->addRow("", t.Embed);
    // Any ID a cue can name may be typed: one past the game's sound map
    // waits for the box.
    t.As->setMaximum(kSoundIdMask);
  }
  t.Replace = new QCheckBox("&Replace the definition this level has", &dialog);
  t.Replace->setObjectName("Replace");
  form->addRow("", t.Replace);
  t.Told = new QLabel(&dialog);
  t.Told->setObjectName("Told");
  t.Told->setWordWrap(true);
  form->addRow(t.Told);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  t.Ok = buttons->button(QDialogButtonBox::Ok);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // t is captured by value before its Update is set, so the lambda holds a copy of the widget
  // pointers and not itself. needed is copied too, but what it refers to in the caller must
  // outlive the dialog.
  auto update = [&program, t, game, needed] {
    const int16_t id = static_cast<int16_t>(t.As->value());
    const bool defined = SoundDefined(program.Doc.Level(), game, id);
    t.Replace->setEnabled(defined);
    // The order of the cases matters. Conditions that only the Embed box can satisfy come first,
    // because an ID past the sound map would otherwise be reported as merely undefined and OK
    // would be offered. Ticking Embed, or having no such box, passes on to the questions of
    // definition and replacement.
    if (t.Embed && !t.Embed->isChecked() && !SoundIdInRange(game, id)) {
      t.Told->setText(QString("Sound #%1 lies past TR%2's sound map (0 to %3): tick Embed to give the level sound data for TRX, "
                              "which takes it.")
                          .arg(id)
                          .arg(VersionOf(game))
                          .arg(SoundIdCount(game) - 1));
      t.Ok->setEnabled(false);
    } else if (t.Embed && !t.Embed->isChecked() && needed()) {
      t.Told->setText(QString("This level has no sound data embedded for TRX to take it: tick Embed to give it some."));
      t.Ok->setEnabled(false);
    } else if (!defined) {
      t.Told->setText(QString("Sound #%1 is not defined in this level yet: its cues will play the new sound.").arg(id));
      t.Ok->setEnabled(true);
    } else if (t.Replace->isChecked()) {
      t.Told->setText(QString("%1 will be redefined; its old samples go, unless another sound uses them.").arg(SoundRowText(program, id)));
      t.Ok->setEnabled(true);
    } else {
      // An existing definition is not overwritten by accident: OK stays off until Replace is
      // ticked or the ID is changed.
      t.Told->setText(QString("%1 is defined in this level: tick Replace to redefine it, or choose another ID.").arg(SoundRowText(program, id)));
      t.Ok->setEnabled(false);
    }
  };
  QObject::connect(t.As, &QSpinBox::valueChanged, &dialog, update);
  QObject::connect(t.Replace, &QCheckBox::toggled, &dialog, update);
  if (t.Embed) QObject::connect(t.Embed, &QCheckBox::toggled, &dialog, update);
  // Sets the message and OK for the starting ID, as setValue above ran before the signals were
  // connected.
  update();
  t.Update = update;
  return t;
}

}  // namespace

// Reads and checks the other level before building the dialog, then returns that level along with
// the sound chosen, so the caller need not read the file again. as is the ID to start from, both
// as the target and, where the other level defines it, as the sound picked.
std::optional<SoundFromLevel> AskSoundFromLevel(QWidget* parent, const Program& program, Prompts& prompts,
                                                std::optional<int16_t> as) {
  const std::optional<std::string> path = ChooseFileIn(parent, program, prompts, "Add a sound from another level", kLevelFilter);
  if (!path) return std::nullopt;
  const Game game = program.Doc.LevelGame();
  SoundFromLevel chosen;
  chosen.Path = *path;
  LevelFile file = ReadLevelFile(*path);
  // A file without a recognised Layout carries the reason in Refusal; past this point Layout can
  // be dereferenced.
  if (!file.Layout) {
    prompts.Message(file.Refusal, "Add Sound From Level", MsgIcon::Warning);
    return std::nullopt;
  }
  if (*file.Layout != game) {
    prompts.Message(Format("%s is a TR%d level and this one a TR%d level: a sound ID names another sound in another game.",
                           path->c_str(), VersionOf(*file.Layout), VersionOf(game)),
                    "Add Sound From Level", MsgIcon::Warning);
    return std::nullopt;
  }
  chosen.Level = std::move(file.Level);
  const std::vector<int16_t> sounds = DefinedSounds(chosen.Level, game);
  // The front of the list is used below as the default sound, so an empty list has to end here.
  if (sounds.empty()) {
    prompts.Message(*path + " defines no sound.", "Add Sound From Level", MsgIcon::Warning);
    return std::nullopt;
  }

  QDialog dialog(parent);
  dialog.setWindowTitle("Add Sound From Level");
  dialog.setObjectName("AddSoundDialog");
  auto* form = new QFormLayout(&dialog);
  auto* from = new QLabel(FileNameText(*path), &dialog);
  from->setToolTip(PathText(*path));
  form->addRow("Level:", from);
  auto* sound = new QComboBox(&dialog);
  sound->setObjectName("Sound");
  const std::vector<SoundFacts> facts = DescribeSounds(chosen.Level, game);
  for (const SoundFacts& f : facts) {
    const std::string& name = SoundName(program.SoundNameBook, game, f.Sound);
    // The ID is stored as the item's data, so that a row can be found by sound with findData
    // whatever its caption says.
    sound->addItem(QString("Sound #%1%2 · %3 sample%4")
                       .arg(f.Sound)
                       .arg(name.empty() ? QString() : ": " + Q(name))
                       .arg(f.Samples)
                       .arg(f.Samples == 1 ? "" : "s"),
                   f.Sound);
  }
  form->addRow("&Sound:", sound);
  auto* note = new QLabel(&dialog);
  note->setObjectName("Note");
  note->setWordWrap(true);
  form->addRow(note);
  const int16_t start = as.value_or(sounds.front());
  const bool anyEmbedded = std::any_of(facts.begin(), facts.end(), [](const SoundFacts& f) { return f.Source == SoundSource::Embedded; });
  // An embedded sound goes only into embedded data.
  const SoundFacts* picked = nullptr;
  // picked is captured by reference and still null while AddTargetFields runs, hence the null
  // test. showNote sets it later and calls Update, which asks again.
  TargetFields t = AddTargetFields(dialog, form, program, start, anyEmbedded,
                                   [&] { return picked && picked->Source == SoundSource::Embedded; });
  // Rows were added in the order of facts, so the row index is also the index into facts. The max
  // turns the combo box's -1 for no row into the first entry.
  auto pickedFacts = [&]() -> const SoundFacts& { return facts[static_cast<size_t>(std::max(0, sound->currentIndex()))]; };
  auto showNote = [&] {
    const SoundFacts& f = pickedFacts();
    // picked has to be set before Update runs, or the Embed requirement would be judged by the
    // sound chosen before.
    picked = &f;
    if (t.Update) t.Update();
    size_t bytes = 0;
    for (const size_t b : f.SampleBytes) bytes += b;
    if (f.Source == SoundSource::Embedded) {
      note->setText(QString("It is embedded for TRX in that level: its %1 WAV image%2 (%3 bytes) go into this level's embedded sound data.")
                        .arg(f.Samples)
                        .arg(f.Samples == 1 ? "" : "s")
                        .arg(bytes));
      return;
    }
    note->setText(RulesOf(game).SamplesInLevel ? QString("Its %1 sample%2 (%3 bytes) will be appended to this level's samples.")
                                          .arg(f.Samples)
                                          .arg(f.Samples == 1 ? "" : "s")
                                          .arg(bytes)
                                    : QString("TR%1 levels name samples of the game's MAIN.SFX: its sample numbers are taken as "
                                              "they are, since both levels name the same sound bank, and listed in the level's sample indices in "
                                              "ascending order, as the game loads them.")
                                          .arg(VersionOf(game)));
  };
  // The ID follows the sound chosen until the user sets one of their own.
  bool following = false, typed = false;
  // setValue emits valueChanged before it returns, so following tells a change made by the code
  // from one made by the user. For example, picking sound 12 moves the ID to 12; once the user
  // enters 40, typed stays true and later picks leave 40 alone.
  QObject::connect(t.As, &QSpinBox::valueChanged, &dialog, [&] {
    if (!following) typed = true;
  });
  QObject::connect(sound, &QComboBox::currentIndexChanged, &dialog, [&] {
    showNote();
    if (typed) return;
    following = true;
    t.As->setValue(pickedFacts().Sound);
    following = false;
  });
  // A level of another game's bank (an expansion's, a custom game's): its
  // samples are brought into the bank open.
  QCheckBox* otherBank = nullptr;
  if (RulesOf(game).NeedsBank() && program.Bank.IsOpen()) {
    otherBank = new QCheckBox("Its samples are in an&other bank: bring them into " + FileNameText(program.Bank.Path()), &dialog);
    otherBank->setObjectName("OtherBank");
    otherBank->setToolTip("You choose that level's MAIN.SFX next; its samples become new samples at the end of this bank, written "
                          "together with this level when it is saved, every other sample keeping its number");
    // Counted from the end because the Embed row may or may not be there. Without it the form has
    // 7 rows, so this one goes in at 5: below Replace and above the line that describes the ID.
    form->insertRow(form->rowCount() - 2, "", otherBank);
  }
  // Starts at the sound numbered as when the other level defines it, and otherwise at that level's
  // first. If the row is already current no signal is emitted, so showNote is called directly
  // afterwards.
  const int at = sound->findData(as && SoundDefined(chosen.Level, game, *as) ? *as : sounds.front());
  sound->setCurrentIndex(std::max(0, at));
  showNote();
  if (!prompts.Run(dialog)) return std::nullopt;
  chosen.Sound = pickedFacts().Sound;
  chosen.As = static_cast<int16_t>(t.As->value());
  chosen.Replace = t.Replace->isChecked();
  chosen.Embed = t.Embed && t.Embed->isChecked();
  // The other bank matters only when the sound's samples are looked up in a bank by number. A
  // sound embedded in its level, or one to be embedded in this one, does not lead to the second
  // file question.
  if (otherBank && otherBank->isChecked() && !chosen.Embed && pickedFacts().Source == SoundSource::Level) {
    QFileDialog banks(parent, "The sound bank " + FileNameText(*path) + "'s samples are in");
    banks.setObjectName("SoundFileDialog");
    banks.setFileMode(QFileDialog::ExistingFile);
    banks.setAcceptMode(QFileDialog::AcceptOpen);
    banks.setOption(QFileDialog::HideNameFilterDetails, true);
    banks.setNameFilter(Q(QtNameFilter("Sound banks(*.sfx)|*.sfx")));
    banks.setDirectory(QFileInfo(PathText(*path)).absolutePath());
    const std::optional<std::string> bank = prompts.ChooseFile(banks);
    if (!bank) return std::nullopt;
    const std::optional<FileStamp> mine = StampOf(program.Bank.Path()), theirs = StampOf(*bank);
    // Device and inode identify the file itself, so the open bank is recognised even when reached
    // by another path. OtherBank then stays empty and no index is built. If either stamp cannot be
    // had, the files are treated as different.
    if (!(mine && theirs && mine->Device == theirs->Device && mine->Inode == theirs->Inode)) {
      try {
        // The index is built before OtherBank is set, and a bank that cannot be indexed ends the
        // whole request with its error.
        IndexSfxFile(chosen.OtherIndex, *bank);
      } catch (const std::exception& e) {
        prompts.Message(e.what(), "Add Sound From Level", MsgIcon::Warning);
        return std::nullopt;
      }
      chosen.OtherBank = *bank;
    }
  }
  return chosen;
}

// The format is worked out before the dialog opens, so a WAV that cannot be converted is refused
// without asking for an ID or volume. The bytes returned are those read from the file; the
// converted image is not among the results.
std::optional<WavToImport> AskWavToImport(QWidget* parent, const Program& program, Prompts& prompts, std::optional<int16_t> as) {
  const std::optional<std::string> path = ChooseFileIn(parent, program, prompts, "Import a WAV file", kWavFiles);
  if (!path) return std::nullopt;
  WavToImport chosen;
  chosen.Path = *path;
  chosen.Bytes = ReadFileBytes(*path);
  const Game game = program.Doc.LevelGame();
  const TR2_Nivel& level = program.Doc.Level();
  // A TR2 or TR3 level without embedded data takes the WAV into the bank
  // open, when one is.
  const bool intoBank = RulesOf(game).NeedsBank() && !level.Embedded && program.Bank.IsOpen();
  // The format is told before anything else is asked.
  std::string converted;
  try {
    if (intoBank) {
      const ConvertedWave wave = ConvertWave(chosen.Bytes, CommonFormatOf(program.Bank.Chain()));
      converted = wave.From == wave.To ? wave.To + ", as the bank's samples are" : wave.From + " \u2192 " + wave.To + ", the bank's format";
    } else {
      // The returned image is dropped: the call is made here so that a WAV it throws on is refused
      // now.
      SampleImageForLevel(chosen.Bytes, level, game, ImportsIntoEmbedded(level, game, false), converted);
    }
  } catch (const std::exception& e) {
    prompts.Message(*path + ": " + e.what() + ".", "Import WAV", MsgIcon::Warning);
    return std::nullopt;
  }
  QDialog dialog(parent);
  dialog.setWindowTitle("Import WAV");
  dialog.setObjectName("ImportWavDialog");
  auto* form = new QFormLayout(&dialog);
  auto* file = new QLabel(Q(Format("%s · %.2f s", FileNameText(*path).toStdString().c_str(), WaveSeconds(chosen.Bytes))), &dialog);
  file->setToolTip(PathText(*path));
  form->addRow("File:", file);
  auto* volume = new QSpinBox(&dialog);
  volume->setObjectName("Volume");
  volume->setRange(0, 32767);
  volume->setValue(32767);
  form->addRow("&Volume:", volume);
  if (intoBank) {
    // Samples are numbered from 0, so the next number equals how many there are. Those waiting for
    // the level to be saved count as well: 300 in the bank and 2 waiting make this one sample 302.
    uint32_t number = static_cast<uint32_t>(program.Bank.Chain().Samples.size());
    if (const auto& waiting = program.Doc.WaitingBankSamples()) number += static_cast<uint32_t>(waiting->Images.size());
    auto* where = new QLabel(Q(Format("Unless embedded for TRX, the WAV (%s) becomes sample %u of %s, appended to the bank when the "
                                      "level is saved, together with it. Every other sample keeps its number, so the game's other "
                                      "levels play as before.",
                                      converted.c_str(), number, FileNameText(program.Bank.Path()).toStdString().c_str())),
                             &dialog);
    where->setObjectName("IntoBank");
    where->setWordWrap(true);
    form->addRow(where);
  }
  if (ImportsIntoEmbedded(level, game, false)) {
    auto* where = new QLabel(Q("The sound goes into the level's sound data embedded for TRX (" + level.Embedded->Name() +
                               "), which TRX plays."),
                             &dialog);
    where->setWordWrap(true);
    form->addRow(where);
  }
  // Nothing in hand: the first ID the level lacks, a new sound.
  if (!as) as = FirstUndefinedSound(level, game);
  // needed does not change while this dialog is open. It holds for a game that uses a bank when
  // the WAV cannot go into one; if the level also lacks embedded data, the Embed box starts ticked
  // and unticking it turns OK off. ID 0 is the fallback when as is still empty.
  TargetFields t = AddTargetFields(dialog, form, program, as.value_or(0), true, [game, intoBank] { return RulesOf(game).NeedsBank() && !intoBank; });
  if (!prompts.Run(dialog)) return std::nullopt;
  chosen.As = static_cast<int16_t>(t.As->value());
  chosen.Volume = volume->value();
  chosen.Replace = t.Replace->isChecked();
  chosen.Embed = t.Embed && t.Embed->isChecked();
  return chosen;
}

// Converts the chosen WAV to the bank's format, works out which levels play the sample, and asks
// once with all of that in the text. The converted image is returned, so the caller has nothing
// left to convert. The file dialog starts in the bank's folder, since a bank can be open without a
// level.
std::optional<BankSampleReplacement> AskBankSampleReplacement(QWidget* parent, const Program& program, Prompts& prompts, uint32_t number) {
  const BankDocument& bank = program.Bank;
  QFileDialog dialog(parent, "Replace a sample of the bank by a WAV file");
  dialog.setObjectName("SoundFileDialog");
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  dialog.setNameFilter(Q(QtNameFilter(kWavFiles)));
  dialog.setDirectory(QFileInfo(PathText(bank.Path())).absolutePath());
  const std::optional<std::string> path = prompts.ChooseFile(dialog);
  if (!path) return std::nullopt;
  ConvertedWave wave;
  try {
    wave = ConvertWave(ReadFileBytes(*path), CommonFormatOf(bank.Chain()));
  } catch (const EWaveConvert& e) {
    prompts.Message(*path + ": " + e.what() + ".", "Replace Sample", MsgIcon::Warning);
    return std::nullopt;
  }
  // Who hears the change: the open level's sounds, the folder's levels.
  std::string who;
  if (program.Doc.IsOpen() && RulesOf(program.Doc.LevelGame()).NeedsBank()) {
    // Maps a sample number to the sounds that use it. Sounds 3 and 7 sharing this sample give
    // "this level's sounds #3, #7".
    const auto mine = BankSamplesUsed(program.Doc.Level(), program.Doc.LevelGame());
    if (const auto m = mine.find(number); m != mine.end()) {
      who += "this level's sound" + std::string(m->second.size() == 1 ? "" : "s");
      for (size_t i = 0; i < m->second.size(); ++i) who += (i ? ", #" : " #") + std::to_string(m->second[i]);
    }
  }
  std::string levels;
  int playing = 0;
  for (const FolderLevel& l : program.Folder.Levels())
    if (l.File && BankSamplesUsed(l.File->Level, *l.File->Layout).count(number)) {
      // playing++ yields the count before this level, so the first name gets no comma, and the
      // final count picks singular or plural below. Folder entries without a File are passed over.
      levels += (playing++ ? ", " : "") + FileNamePart(l.Path);
    }
  if (playing) who += (who.empty() ? "" : "; ") + std::string("the folder's level") + (playing == 1 ? " " : "s ") + levels;
  const std::string told =
      "Replace sample " + std::to_string(number) + " of " + FileNamePart(bank.Path()) + " by " + FileNamePart(*path) + " (" +
      (wave.From == wave.To ? wave.To : wave.From + " \u2192 " + wave.To + ", the bank's format") + ")?\n\n" +
      (who.empty() ? std::string("No open level plays it") : "It is played by " + who) +
      ". Every level of the game that plays it will play the new sound; every other sample stays as it is. The bank as it was "
      "opened is kept as " + FileNamePart(bank.BackupPath()) + ", and Undo in the Bank tab puts the sample back.";
  if (prompts.Ask(told, "Replace Sample", Choices::YesCancel) != Answer::Yes) return std::nullopt;
  // The image is moved out last, after the question has used the format names in wave.
  return BankSampleReplacement{*path, std::move(wave.Image)};
}

// Offers the unused sounds as a list of tick boxes, none ticked at first, and returns the IDs of
// the ticked ones. A returned list is not empty: with nothing unused, nothing ticked or a
// cancelled dialog the result is nothing.
std::optional<std::vector<int16_t>> AskUnusedSounds(QWidget* parent, const Program& program, Prompts& prompts) {
  const Game game = program.Doc.LevelGame();
  const std::vector<int16_t> unused = UnusedSounds(program.Doc.Level(), game);
  if (unused.empty()) {
    prompts.Message("Every sound this level defines is played by a cue or a sound source.", "Remove Unused Sounds", MsgIcon::None);
    return std::nullopt;
  }
  QDialog dialog(parent);
  dialog.setWindowTitle("Remove Unused Sounds");
  dialog.setObjectName("RemoveUnusedDialog");
  auto* box = new QVBoxLayout(&dialog);
  auto* warning = new QLabel(
      "No cue and no sound source of this level plays these sounds. The game's own code may still play some of them "
      "(footsteps, gunshots, engines, pickups, the menus): remove only those you know the game does not need. "
      "Sample bytes another sound still uses are kept.",
      &dialog);
  warning->setObjectName("Warning");
  warning->setWordWrap(true);
  box->addWidget(warning);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("Unused");
  list->setAccessibleName("Sounds nothing in the level plays");
  const std::vector<SoundFacts> facts = DescribeSounds(program.Doc.Level(), game);
  for (const int16_t id : unused) {
    // Stays 0 if no facts are found for the ID.
    int samples = 0;
    for (const SoundFacts& f : facts)
      if (f.Sound == id) samples = f.Samples;
    auto* item = new QListWidgetItem(QString("%1 · %2 sample%3").arg(SoundRowText(program, id)).arg(samples).arg(samples == 1 ? "" : "s"), list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    // The ID travels with the row, so the result does not have to be parsed from the caption.
    item->setData(Qt::UserRole, id);
  }
  box->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* remove = buttons->button(QDialogButtonBox::Ok);
  remove->setText("&Remove Ticked Sounds");
  // ActionRole keeps the dialog open when the button is pressed, as it triggers neither accepted
  // nor rejected.
  auto* all = buttons->addButton("&Tick All", QDialogButtonBox::ActionRole);
  all->setObjectName("TickAll");
  box->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  QObject::connect(all, &QPushButton::clicked, &dialog, [list] {
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(Qt::Checked);
  });
  // A comparison adds 1 or 0 to the count, and removal is offered from one ticked row up.
  auto update = [list, remove] {
    int ticked = 0;
    for (int i = 0; i < list->count(); ++i) ticked += list->item(i)->checkState() == Qt::Checked;
    remove->setEnabled(ticked > 0);
  };
  // Connected after the rows are made, so filling the list does not trigger it. Tick All changes
  // rows one by one and thus runs update for each row it changes.
  QObject::connect(list, &QListWidget::itemChanged, &dialog, update);
  update();
  dialog.resize(460, 360);
  if (!prompts.Run(dialog)) return std::nullopt;
  std::vector<int16_t> ticked;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->checkState() == Qt::Checked) ticked.push_back(static_cast<int16_t>(list->item(i)->data(Qt::UserRole).toInt()));
  if (ticked.empty()) return std::nullopt;
  return ticked;
}

}  // namespace halvesk
