// Error classes raised across the editor. Failures are raised, never returned:
// an error ends the command that caused it, and the window reports its text.
#pragma once

#include <stdexcept>
#include <string>

namespace halvesk {

// Base of every error the editor raises on purpose.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// A failed file operation. ErrorCode follows the conventional numbering:
// 2 file not found, 3 path not found, 5 access denied, 100 read beyond end
// of file, 101 disk full, 102 not a regular file (a folder, device or
// pipe), 103 file too large; a system failure outside these is
// kSystemErrorBase + its errno, so the two number spaces never meet (EIO is
// not "File access denied"). The message names the file where it is known.
class EInOutError : public Exception {
public:
  EInOutError(int code, const std::string& message) : Exception(message), ErrorCode(code) {}
  int ErrorCode;
};

// Text that should have been a decimal integer.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

enum IoCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kReadBeyondEnd = 100,
  kDiskFull = 101,
  kNotRegularFile = 102,
  kFileTooLarge = 103,
  kChangedSince = 104,
};
constexpr int kSystemErrorBase = 10000;

// The text shown for an input/output error code.
std::string IoErrorText(int code);

// Builds the error for an input/output code, with IoErrorText as its message
// and, when path is given, the file's name: "File not found (PATH)".
EInOutError MakeIoError(int code, const std::string& path = {});

// Maps a system errno to an input/output error (ENOENT becomes code 2, or 3
// when the file's folder is missing, and so on).
EInOutError IoErrorFromErrno(int err, const std::string& path = {});

// The same error naming path, unless it names a file already.
EInOutError WithPath(const EInOutError& error, const std::string& path);

// Reads a whole text as a decimal integer, optionally signed, as the
// catalogue and the frame field need. Raises EConvertError
// "'<text>' is not a valid integer value" for anything else, empty text included.
int StrToInt(const std::string& text);

}  // namespace halvesk
