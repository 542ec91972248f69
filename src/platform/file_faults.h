// The fault seam shared by the systems' file layers: tests arm a failure
// for an operation, and the layer raises it as the system would have.
#pragma once

#include <string>

#include "platform/files.h"

namespace halvesk::detail {

// The characters that end a folder in a path.
#ifdef _WIN32
inline constexpr const char* kPathSeparators = "\\/";
#else
inline constexpr const char* kPathSeparators = "/";
#endif

// The errno-style failure armed for op, or 0; taking it disarms it.
int TakeFault(FileOp op);

// Raises the failure armed for op, if any, as IoErrorFromErrno names it.
void CheckFault(FileOp op, const std::string& path);

// The folder part of path, with its trailing separator ("./" for none).
std::string FolderOf(const std::string& path);

}  // namespace halvesk::detail
