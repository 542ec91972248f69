// The game's sound bank open beside the level (TR2's and TR3's MAIN.SFX):
// where it is and the index of its samples. Opening another is reported to
// the views that show what the bank holds.
#pragma once

#include <functional>
#include <string>

#include "model/level_document.h"
#include "model/reporter.h"
#include "sound/sfx_index.h"
#include "sound/sound_bank.h"

namespace halvesk {

enum class BankChange { Opened };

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
  // Reads the open bank again (after a save appended samples to it); one
  // that can no longer be read stays as it was, and raises.
  void Reread() { Open(path_); }

private:
  Reporter<BankChange> reports_;
  std::string path_;
  SfxIndex index_;
  BankChain chain_;
  BankOnDisk file_;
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
