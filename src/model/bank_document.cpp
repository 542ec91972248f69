#include "model/bank_document.h"

namespace halvesk {

void BankDocument::Open(const std::string& path) {
  SfxIndex index;
  BankChain chain;
  BankOnDisk file;
  IndexSfxFile(index, path, &chain, &file);
  index_ = std::move(index);
  chain_ = std::move(chain);
  file_ = file;
  path_ = path;
  reports_.Send(BankChange::Opened);
}

BankFollowsSaves::BankFollowsSaves(LevelDocument& doc, BankDocument& bank) : doc_(doc) {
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
