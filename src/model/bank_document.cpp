#include "model/bank_document.h"

namespace halvesk {

void BankDocument::Open(const std::string& path) {
  SfxIndex index;
  IndexSfxFile(index, path);
  index_ = std::move(index);
  path_ = path;
  reports_.Send(BankChange::Opened);
}

}  // namespace halvesk
