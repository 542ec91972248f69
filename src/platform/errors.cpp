#include "platform/errors.h"

#include <cerrno>
#include <climits>
#include <cstring>

namespace halvesk {

std::string IoErrorText(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Path not found";
    case kAccessDenied: return "File access denied";
    case kReadBeyondEnd: return "Read beyond end of file";
    case kDiskFull: return "Disk full";
    default: return std::strerror(code);
  }
}

EInOutError MakeIoError(int code) { return EInOutError(code, IoErrorText(code)); }

EInOutError IoErrorFromErrno(int err) {
  switch (err) {
    case ENOENT: return MakeIoError(kFileNotFound);
    case ENOTDIR: return MakeIoError(kPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS: return MakeIoError(kAccessDenied);
    case ENOSPC:
    case EDQUOT: return MakeIoError(kDiskFull);
    default: return MakeIoError(err);
  }
}

int StrToInt(const std::string& text) {
  auto fail = [&]() { return EConvertError("'" + text + "' is not a valid integer value"); };
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) throw fail();
  long long value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') throw fail();
    value = value * 10 + (c - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) throw fail();
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) throw fail();
  return static_cast<int>(value);
}

}  // namespace halvesk
