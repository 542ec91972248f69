// Shared by the fuzz targets: a scratch file in memory-backed storage.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace halvesk::fuzz {

// A path private to this process; the file is rewritten for each input.
inline const std::string& ScratchPath(const char* name) {
  static const std::string folder = [] {
    std::string f = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/halvesk-fuzz-") + std::to_string(getpid());
    mkdir(f.c_str(), 0700);
    return f;
  }();
  static std::string path;
  path = folder + "/" + name;
  return path;
}

inline void WriteScratch(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace halvesk::fuzz
