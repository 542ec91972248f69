#include "model/bank_document.h"

namespace halvesk {

void BankDocument::Open(const std::string& path) {
  SfxIndex index;
  BankChain chain;
  IndexSfxFile(index, path, &chain);
  index_ = std::move(index);
  chain_ = std::move(chain);
  path_ = path;
  reports_.Send(BankChange::Opened);
}

}  // namespace halvesk
