/*
 * Gives tests a scratch folder, whole-file reads and writes, a sorted folder listing and a catcher
 * for message boxes, and finds real levels in the folder HALVESK_LEVELS_DIR names. Failed reads
 * and writes throw, so a test stops there, while an absent real level comes back as an empty
 * result.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace halvesk::testing {

TempDir::TempDir() {
  // A fresh folder of our own: create_directory says whether it was new.
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // A name already taken makes create_directory return false, and the next attempt draws another
    // number.
    const fs::path candidate = fs::temp_directory_path() / ("halvesk-test-" + std::to_string(entropy()));
    if (fs::create_directory(candidate)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const {
  std::string file = path_ + kSeparator + name;
  // Starts past path_, so only the separators in name are changed.
  std::replace(file.begin() + static_cast<std::ptrdiff_t>(path_.size()), file.end(), '/', kSeparator);
  return file;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  // Subfolders are listed too, by name without their path.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

MessageRecorder::MessageRecorder() {
  // The handler holds this, so it must be replaced before the recorder goes; nested recorders must
  // end in reverse order.
  previous_ = SetMessageHandler([this](const std::string& text, const std::string& caption, MsgIcon icon) {
    Shown.push_back({text, caption, icon});
  });
}

MessageRecorder::~MessageRecorder() { SetMessageHandler(previous_); }

std::string RealLevel(const std::string& name) {
  fs::path p = fs::path(HALVESK_LEVELS_DIR) / name;
  return fs::exists(p) ? p.string() : std::string();
}

std::vector<std::string> RealLevels() {
  std::vector<std::string> out;
  std::error_code ec;
  // Without this check a missing folder would make directory_iterator throw.
  if (!fs::is_directory(HALVESK_LEVELS_DIR, ec)) return out;
  for (const auto& entry : fs::directory_iterator(HALVESK_LEVELS_DIR)) {
    std::string ext = entry.path().extension().string();
    if (ext == ".phd" || ext == ".tr2" || ext == ".tub") out.push_back(entry.path().string());
  }
  // directory_iterator promises no order; sorting keeps runs alike.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace halvesk::testing
