#include "cli/png_writer.h"

#include <stdexcept>

#ifdef HALVESK_PNG
#include <QFile>
#include <QImage>
#include <QImageWriter>
#endif

namespace halvesk {

#ifdef HALVESK_PNG
bool CanWritePng() { return true; }

void WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
  const QImage image(reinterpret_cast<const uchar*>(pixels.data()), width, height, width * 4, QImage::Format_ARGB32);
  // The tool's paths are UTF-8 on Windows and the system's bytes elsewhere.
#ifdef _WIN32
  QImageWriter writer(QString::fromStdString(path), "png");
#else
  QImageWriter writer(QFile::decodeName(QByteArray::fromStdString(path)), "png");
#endif
  if (!writer.write(image)) throw std::runtime_error(path + ": " + writer.errorString().toStdString());
}
#else
bool CanWritePng() { return false; }

void WritePng(const std::string& path, int, int, const std::vector<uint32_t>&) {
  throw std::runtime_error(path + ": this build of the tool writes no PNG files");
}
#endif

}  // namespace halvesk
