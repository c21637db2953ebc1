#pragma once
// JPEG files through libjpeg: the report's page export writes them (24-bit
// colour, quality 100, progressive) and the page image list reads them back
// as 24-bit rows in the order blue, green, red.  A damaged or foreign file
// never ends the program: every function reports failure by its result and,
// when asked, a reason in *error.
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace tessaly {

// Writes image as a 24-bit colour JPEG file (any QImage format is converted
// to RGB first; alpha is dropped).  The file is created anew; a write that the
// disk does not take in full fails, and no incomplete file is left behind.
// With synced false the file is not synced to the disk (an intermediate file).
bool WriteJpegFile(const QString& path, const QImage& image, int quality = 100,
                   bool progressive = true, QString* error = nullptr, bool synced = true);

// Encodes image into memory, as WriteJpegFile would write it.
bool EncodeJpeg(const QImage& image, std::vector<uint8_t>& out, int quality = 100,
                bool progressive = true, QString* error = nullptr);

// Decodes a JPEG file into width x height pixels of 3 bytes each, blue, green,
// red, rows top to bottom without padding (bgr.size() == width * height * 3).
// Greyscale and CMYK files are converted.  bgr keeps its capacity between
// calls, so one buffer can serve many files.
bool ReadJpegFile(const QString& path, int& width, int& height, std::vector<uint8_t>& bgr,
                  QString* error = nullptr);

// The same from bytes in memory.
bool DecodeJpeg(const uint8_t* data, size_t size, int& width, int& height,
                std::vector<uint8_t>& bgr, QString* error = nullptr);

// What a JPEG file's header says.
struct JpegInfo {
  int width = 0;
  int height = 0;
  int components = 0;  // 1 grey, 3 colour, 4 CMYK
  bool progressive = false;
};
bool ReadJpegInfo(const QString& path, JpegInfo& info, QString* error = nullptr);

}  // namespace tessaly
