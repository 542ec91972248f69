/*
 * Turns failure codes and errno values into the messages the user reads, and strict decimal text
 * into an int. An errno goes through IoErrorFromErrno, which picks an IoCode number or adds the
 * errno to kSystemErrorBase; MakeIoError then takes the text from IoErrorText and appends the path
 * in parentheses. These functions return the error for their caller to throw, while StrToInt
 * throws by itself.
 */
#include "platform/errors.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace halvesk {

std::string IoErrorText(int code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Path not found";
    case kAccessDenied: return "File access denied";
    case kReadBeyondEnd: return "Read beyond end of file";
    case kDiskFull: return "Disk full";
    case kNotRegularFile: return "Not a regular file: a folder, device or pipe";
    case kFileTooLarge: return "File too large: over 2 GiB";
    case kChangedSince: return "The file changed since it was read";
    default:
      if (code > kSystemErrorBase) return std::strerror(code - kSystemErrorBase);
      return "Input/output error " + std::to_string(code);
  }
}

namespace {
std::string Named(const std::string& text, const std::string& path) { return path.empty() ? text : text + " (" + path + ")"; }

// A bare name such as "a.txt" has no folder part, and a root has no parent to miss, so both count
// as existing without a look at the disk. A query that fails counts as a missing folder.
bool FolderExists(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::u8path(path).parent_path();
  if (folder.empty() || folder == folder.root_path()) return true;
  std::error_code ec;
  return std::filesystem::is_directory(folder, ec);
}
}  // namespace

EInOutError MakeIoError(int code, const std::string& path) { return EInOutError(code, Named(IoErrorText(code), path)); }

EInOutError IoErrorFromErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT: return MakeIoError(path.empty() || FolderExists(path) ? kFileNotFound : kPathNotFound, path);
    case ENOTDIR: return MakeIoError(kPathNotFound, path);
    case EACCES:
    case EPERM:
#ifdef EROFS
    case EROFS:
#endif
      return MakeIoError(kAccessDenied, path);
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return MakeIoError(kDiskFull, path);
    case EISDIR: return MakeIoError(kNotRegularFile, path);
    case EFBIG: return MakeIoError(kFileTooLarge, path);
    default: return MakeIoError(kSystemErrorBase + err, path);
  }
}

EInOutError WithPath(const EInOutError& error, const std::string& path) {
  const std::string message = error.what();
  // Named marks a path with " (", so a message that holds one is returned unchanged instead of
  // getting a second path.
  if (path.empty() || message.find(" (") != std::string::npos) return error;
  return EInOutError(error.ErrorCode, Named(message, path));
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
    // Stops long before value can overflow, yet lets 2147483648 through: "-2147483648" needs it
    // until the sign is applied, and the check after the loop refuses it without the minus.
    if (value > static_cast<long long>(INT_MAX) + 1) throw fail();
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) throw fail();
  return static_cast<int>(value);
}

}  // namespace halvesk
