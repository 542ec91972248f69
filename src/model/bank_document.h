// The game's sound bank open beside the level (TR2's and TR3's MAIN.SFX):
// where it is and the index of its samples. Opening another is reported to
// the views that show what the bank holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>
#include <string>

#include "model/level_document.h"
#include "model/reporter.h"
#include "sound/sfx_index.h"
#include "sound/sound_bank.h"

namespace halvesk {

enum class BankChange { Opened, Edited };

// One edit of the bank, as its history keeps it: the image a sample had
// and the one it got.
struct BankEdit {
  std::string Label;
  uint32_t Number = 0;
  std::vector<uint8_t> Before, After;
};

class BankDocument {
public:
  int Subscribe(std::function<void()> listener, Listening who = Listening::View) {
    return reports_.Subscribe([l = std::move(listener)](const BankChange&) { l(); }, who);
  }
  void Unsubscribe(int token) { reports_.Unsubscribe(token); }

  bool IsOpen() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }  // empty until one is opened
  const SfxIndex& Index() const { return index_; }
  // Every sample of the bank, described (not its bytes).
  const BankChain& Chain() const { return chain_; }
  // Its length on disk and whether it came in a ZLIB container, as read.
  const BankOnDisk& File() const { return file_; }

  // Reads the bank, its index and its chain of samples. A bank that cannot
  // be opened (missing, not a bank) raises, leaving the open one as it was.
  void Open(const std::string& path);
  // Reads the open bank again (after a save appended samples to it),
  // keeping its history; one that can no longer be read stays as it was,
  // and raises.
  void Reread();

  // Replaces sample number's image by image (a RIFF/WAVE image as the
  // games read it), every other image byte for byte, written to the bank
  // at once through the safe write; before the first edit since the bank
  // was opened, its bytes are kept beside it (BackupPath). A step of the
  // bank's own history, under label. Refused, changing nothing: a bank
  // another program changed since it was read, one in a ZLIB container,
  // and a sample the bank lacks (Exception, saying so).
  void ReplaceSample(uint32_t number, std::vector<uint8_t> image, const std::string& label);
  // The bank's history, beside the level's: each step writes the bank.
  bool CanUndo() const { return !done_.empty(); }
  bool CanRedo() const { return !undone_.empty(); }
  const std::string& UndoLabel() const { return done_.back().Label; }
  const std::string& RedoLabel() const { return undone_.back().Label; }
  void Undo();
  void Redo();
  // Where the bank as it was opened is kept before its first edit.
  std::string BackupPath() const { return path_ + ".halvesk-previous"; }

private:
  Reporter<BankChange> reports_;
  std::string path_;
  SfxIndex index_;
  // Reads path's index and chain; the document's own only once all is read.
  void Load(const std::string& path);
  // Writes image in place of sample number's, the bank unchanged since
  // read, and reads it again; the image it had.
  std::vector<uint8_t> WriteSample(uint32_t number, std::span<const uint8_t> image);
  // Undo (back) or redo: the last step of from written, and moved to to.
  void Step(std::vector<BankEdit>& from, std::vector<BankEdit>& to, bool back);

  BankChain chain_;
  BankOnDisk file_;
  std::optional<FileStamp> stamp_;
  std::vector<BankEdit> done_, undone_;
  bool backedUp_ = false;
};

// The open bank read again whenever a save of the level appended samples
// to it, so that what the views show and the next new sample's number
// follow the file. It listens as a keeper, ahead of the views.
class BankFollowsSaves {
public:
  BankFollowsSaves(LevelDocument& doc, BankDocument& bank);
  ~BankFollowsSaves();
  BankFollowsSaves(const BankFollowsSaves&) = delete;
  BankFollowsSaves& operator=(const BankFollowsSaves&) = delete;

private:
  LevelDocument& doc_;
  int token_ = 0;
};

}  // namespace halvesk
