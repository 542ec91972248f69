#include "model/level_document.h"
#include "level/game_rules.h"

#include <algorithm>
#include <vector>

#include "level/level_io.h"
#include "model/recovery.h"

namespace halvesk {

void LevelDocument::Report(DocumentChange change) { reports_.Send(change); }

LevelDocument::FileRead LevelDocument::Read(const std::string& path) {
  FileRead read;
  read.Stamp = StampOf(path);
  read.File = ReadLevelFile(path);
  return read;
}

std::optional<LevelDocument::Refused> LevelDocument::Open(const std::string& path) { return Open(path, Read(path)); }

std::optional<LevelDocument::Refused> LevelDocument::Open(const std::string& path, FileRead read) {
  const std::optional<FileStamp>& stamp = read.Stamp;
  LevelFile& file = read.File;
  if (!file.Layout) {
    const bool texturesOnly = file.Version == kVersionTextures;
    return Refused{texturesOnly ? Refusal::TexturesOnly : Refusal::NotALevel, file.Refusal};
  }
  level_ = std::move(file.Level);
  game_ = file.Layout;
  path_ = path;
  form_ = file.Compressed ? LevelForm::Container : LevelForm::Plain;
  stamp_ = stamp;
  history_.Clear();
  bankSamples_.reset();
  if (preparer_) preparer_(*game_);
  Report({DocumentChange::Kind::Opened, -1});
  return std::nullopt;
}

void LevelDocument::OpenRecovered(const RecoveryInfo& info) {
  std::optional<BankSamplesToWrite> waiting;
  TR2_Nivel level = ReadRecoveredLevel(info, &waiting);
  // A TR1 level's sounds are played from its file, where the samples lie
  // at the file's own place for them (cue edits move them in the level's
  // bytes, not on disk until a save). The level file still holding the
  // same samples gives that place.
  const std::optional<Game> game = GameOf(info.Game);
  if (game && RulesOf(*game).SamplesInLevel && level.NumSamples != 0) {
    try {
      const LevelFile disk = ReadLevelFile(info.LevelPath);
      if (disk.Layout && RulesOf(*disk.Layout).SamplesInLevel && !disk.Compressed && disk.Level.Samples.size() == level.Samples.size() &&
          std::equal(level.Samples.data(), level.Samples.data() + level.Samples.size(), disk.Level.Samples.data())) {
        level.SamplesBase = disk.Level.SamplesBase;
        level.SamplesInFile = level.Samples;
      }
    } catch (const std::exception&) {
      // No level file to play from: the sounds stay silent until a save.
    }
  }
  level_ = std::move(level);
  game_ = GameOf(info.Game);
  path_ = info.LevelPath;
  form_ = info.Container ? LevelForm::Container : LevelForm::Plain;
  stamp_ = info.Stamp;
  history_.Clear();
  bankSamples_ = std::move(waiting);
  history_.MarkUnsaved();
  if (preparer_) preparer_(*game_);
  Report({DocumentChange::Kind::Opened, -1});
}

bool LevelDocument::ChangedOnDisk() const { return IsOpen() && StampOf(path_) != stamp_; }

WriteWay LevelDocument::Save(bool asContainer) { return SaveAs(path_, asContainer); }

WriteWay LevelDocument::WriteWithBank(TR2_Nivel& level, const std::string& path, bool asContainer, bool& bankWritten) {
  bankWritten = false;
  // The waiting samples up to the last the level names; those after it
  // (their edits undone) wait on, renumbered from the bank's new count.
  size_t needed = 0;
  if (bankSamples_)
    for (uint32_t i = 0; i < level.NumSampleIndices && i < level.SampleIndices.size(); ++i)
      if (level.SampleIndices[i] >= bankSamples_->Count)
        needed = std::max<size_t>(needed, std::min<size_t>(level.SampleIndices[i] - bankSamples_->Count + 1, bankSamples_->Images.size()));
  if (needed == 0) return SaveLevel(level, path, *game_, asContainer);
  BankAppend bank{bankSamples_->Bank, bankSamples_->Length, {}};
  uint64_t appended = 0;
  for (size_t i = 0; i < needed; ++i) {
    bank.Images.push_back(bankSamples_->Images[i]);
    appended += bankSamples_->Images[i].size();
  }
  const WriteWay way = SaveLevelAndBank(level, path, *game_, asContainer, bank);
  bankSamples_->Length += appended;
  bankSamples_->Count += static_cast<uint32_t>(needed);
  bankSamples_->Images.erase(bankSamples_->Images.begin(), bankSamples_->Images.begin() + static_cast<std::ptrdiff_t>(needed));
  if (bankSamples_->Images.empty()) bankSamples_.reset();
  bankWritten = true;
  return way;
}

WriteWay LevelDocument::SaveAs(const std::string& path, bool asContainer) {
  if (!game_) throw Exception("No level is open");
  bool bankWritten = false;
  const WriteWay way = WriteWithBank(level_, path, asContainer, bankWritten);
  path_ = path;
  stamp_ = StampOf(path);
  form_ = asContainer ? LevelForm::Container : LevelForm::Plain;
  history_.MarkSaved();
  Report({DocumentChange::Kind::Saved, -1, true, bankWritten});
  return way;
}

void LevelDocument::SaveCopy(const std::string& path, bool asContainer) {
  if (!game_) throw Exception("No level is open");
  // The copy is written from a record of its own: where the samples lie in
  // the copy is no business of the open level's.
  TR2_Nivel copy = level_;
  bool bankWritten = false;
  WriteWithBank(copy, path, asContainer, bankWritten);
}

void LevelDocument::AddWaitingBankSample(const std::string& bank, uint64_t length, uint32_t count, std::vector<uint8_t> image) {
  if (bankSamples_ && (bankSamples_->Bank != bank || bankSamples_->Length != length || bankSamples_->Count != count))
    throw Exception("the level's new samples wait for another bank, or the bank as it was: save the level first");
  if (!bankSamples_) bankSamples_ = BankSamples{bank, length, count, {}};
  bankSamples_->Images.push_back(std::move(image));
}

bool LevelDocument::Edit(const std::string& label, int32_t animation, const std::function<bool(TR2_Nivel&)>& edit,
                         const std::string& mergeKey) {
  const size_t before = history_.Done();
  const bool wasSaved = history_.AtSaved();
  // An edit that raises leaves the level and its history as they were.
  const bool applied = history_.Do(level_, label, animation, edit, mergeKey);
  // A merged edit leaves the count as it was but still changed the cues.
  if (history_.Done() != before || (!mergeKey.empty() && applied)) {
    const CueChange* last = history_.Done() > before ? history_.NextUndo() : nullptr;
    AfterHistoryStep(last && last->SoundsChanged(), !last || last->CuesChanged(), animation, wasSaved);
  }
  return applied;
}

bool LevelDocument::EditSounds(const std::string& label, const std::function<bool(TR2_Nivel&)>& edit) {
  // Edit tells what the step changed: the sounds here.
  return Edit(label, -1, edit);
}

int32_t LevelDocument::Undo() {
  const CueChange* step = history_.NextUndo();
  if (!step) return -1;
  const bool sounds = step->SoundsChanged(), cues = step->CuesChanged();
  const bool wasSaved = history_.AtSaved();
  const int32_t animation = history_.Undo(level_);
  AfterHistoryStep(sounds, cues, animation, wasSaved);
  return cues ? animation : -1;
}

int32_t LevelDocument::Redo() {
  const CueChange* step = history_.NextRedo();
  if (!step) return -1;
  const bool sounds = step->SoundsChanged(), cues = step->CuesChanged();
  const bool wasSaved = history_.AtSaved();
  const int32_t animation = history_.Redo(level_);
  AfterHistoryStep(sounds, cues, animation, wasSaved);
  return cues ? animation : -1;
}

// Tells what the step changed: the sound table, the cues, or both; then
// the saved state when it came or went.
void LevelDocument::AfterHistoryStep(bool sounds, bool cues, int32_t animation, bool wasSaved) {
  if (sounds) Report({DocumentChange::Kind::Sounds, -1});
  if (cues) Report({DocumentChange::Kind::Cues, animation});
  if (history_.AtSaved() != wasSaved) Report({DocumentChange::Kind::Saved, -1});
}

}  // namespace halvesk
