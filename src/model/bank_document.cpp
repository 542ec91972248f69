/*
 * Keeps an open sound bank in step with its file on disk. Edits, undo and redo all pass through
 * WriteSample, which writes the file and then loads it again, so the index, chain and stamp
 * describe what was just written. History moves only after that write succeeds, and listeners are
 * told last.
 */
#include "model/bank_document.h"

#include "platform/files.h"

namespace halvesk {

void BankDocument::Load(const std::string& path) {
  SfxIndex index;
  BankChain chain;
  BankOnDisk file;
  // Stamped before reading, so a change made during the read leaves an older stamp and WriteSample
  // refuses the bank.
  const std::optional<FileStamp> stamp = StampOf(path);
  IndexSfxFile(index, path, &chain, &file);
  // Reached only when indexing did not throw; until here the members still describe the previous
  // bank.
  index_ = std::move(index);
  chain_ = std::move(chain);
  file_ = file;
  stamp_ = stamp;
  path_ = path;
}

void BankDocument::Open(const std::string& path) {
  Load(path);
  done_.clear();
  undone_.clear();
  backedUp_ = false;
  reports_.Send(BankChange::Opened);
}

void BankDocument::Reread() {
  Load(path_);
  reports_.Send(BankChange::Opened);
}

std::vector<uint8_t> BankDocument::WriteSample(uint32_t number, std::span<const uint8_t> image) {
  if (!IsOpen()) throw Exception("No sound bank is open");
  if (file_.Compressed) throw Exception(path_ + " came in a ZLIB container, which the games do not read: its samples cannot be replaced");
  if (StampOf(path_) != stamp_) throw Exception(path_ + " was changed on disk by another program since it was read: open it again first");
  const std::vector<uint8_t> bytes = ReadFileBytes(path_);
  const std::vector<std::span<const uint8_t>> pieces = BankWithSample(bytes, chain_, number, image);
  const BankSample& old = chain_.Samples.at(number);
  std::vector<uint8_t> before(bytes.begin() + static_cast<std::ptrdiff_t>(old.Start),
                              bytes.begin() + static_cast<std::ptrdiff_t>(old.Start + old.Size));
  // Once per Open; the flag is set after the backup succeeds, so a failed backup is tried again at
  // the next edit.
  if (!backedUp_) {
    std::span<const uint8_t> previous[] = {bytes};
    ReplaceFileContents(BackupPath(), previous, Links::Replace);
    backedUp_ = true;
  }
  ReplaceFileContents(path_, pieces);
  Load(path_);
  return before;
}

void BankDocument::ReplaceSample(uint32_t number, std::vector<uint8_t> image, const std::string& label) {
  std::vector<uint8_t> before = WriteSample(number, image);
  done_.push_back({label, number, std::move(before), std::move(image)});
  undone_.clear();
  reports_.Send(BankChange::Edited);
}

void BankDocument::Step(std::vector<BankEdit>& from, std::vector<BankEdit>& to, bool back) {
  if (from.empty()) return;
  // With edits A and B done, Undo writes B's Before and moves B to undone_; Redo then writes its
  // After. A throw here leaves both stacks as they were.
  WriteSample(from.back().Number, back ? from.back().Before : from.back().After);
  to.push_back(std::move(from.back()));
  from.pop_back();
  reports_.Send(BankChange::Edited);
}

void BankDocument::Undo() { Step(done_, undone_, true); }

void BankDocument::Redo() { Step(undone_, done_, false); }

BankFollowsSaves::BankFollowsSaves(LevelDocument& doc, BankDocument& bank) : doc_(doc) {
  // The listener holds bank by reference, so bank must outlive this subscription.
  token_ = doc.Subscribe(
      [&bank](const DocumentChange& c) {
        if (c.What != DocumentChange::Kind::Saved || !c.BankWritten || !bank.IsOpen()) return;
        try {
          bank.Reread();
        } catch (const std::exception&) {
          // Unreadable now: the bank shown stays as it was read; an import
          // into it is refused as the bank having changed.
        }
      },
      Listening::Keeper);
}

BankFollowsSaves::~BankFollowsSaves() { doc_.Unsubscribe(token_); }

}  // namespace halvesk
