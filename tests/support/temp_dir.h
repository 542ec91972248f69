// Test helpers: a temporary folder that cleans itself up, file bytes, and a
// recorder for message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/message_box.h"

namespace halvesk::testing {

// What ends a folder in the paths the system hands back.
#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& Path() const { return path_; }
  // A file in the folder, named with the system's separators ("sub/name" on
  // Windows gives "sub\\name"), as the editor itself names files.
  std::string File(const std::string& name) const;

private:
  std::string path_;
};

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Files in the folder, sorted (to see that no temporary file was left behind).
std::vector<std::string> ListFolder(const std::string& folder);

struct ShownMessage {
  std::string Text, Caption;
  MsgIcon Icon;
};

// Records every message shown while it lives.
class MessageRecorder {
public:
  MessageRecorder();
  ~MessageRecorder();
  std::vector<ShownMessage> Shown;

private:
  MessageHandler previous_;
};

// Path of a real game level, or "" when the shared folder lacks it.
std::string RealLevel(const std::string& name);
std::vector<std::string> RealLevels();

}  // namespace halvesk::testing
