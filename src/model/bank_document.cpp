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

}  // namespace halvesk
