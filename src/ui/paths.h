// Paths cross between Qt's text and the platform layer here. The platform
// layer takes a path as the system's own bytes on POSIX and as UTF-8 on
// Windows; Qt's 8-bit file names are the ANSI code page on Windows, which
// cannot hold every name, so they are used on POSIX only. On Windows a path
// is kept with the system's backslashes, whichever way Qt wrote it, so that
// one file has one name in the document, its messages and its captions.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <string>

#include "platform/system.h"

namespace halvesk {

inline std::string PathBytes(const QString& path) {
  if constexpr (kWindowsSystem) return QDir::toNativeSeparators(path).toStdString();
  return QFile::encodeName(path).toStdString();
}

inline QString PathText(const std::string& path) {
  if constexpr (kWindowsSystem) return QString::fromStdString(path);
  return QFile::decodeName(QByteArray::fromStdString(path));
}

// The file name of a path, for captions and the save dialog.
inline QString FileNameText(const std::string& path) { return QFileInfo(PathText(path)).fileName(); }

}  // namespace halvesk
