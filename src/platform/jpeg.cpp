#include "platform/jpeg.h"

#include <QFile>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "platform/safefile.h"

namespace tessaly {

namespace {

// libjpeg reports a fatal error through error_exit, which must not return.
// We jump back to the setjmp of the C-style function that drives the library;
// those functions hold no C++ object with a destructor between the setjmp and
// the library calls, so the jump skips nothing that needs cleaning up.
struct ErrorManager {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

extern "C" void OnJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings (a truncated file, for one) are not printed; the decoder goes on.
extern "C" void OnJpegOutput(j_common_ptr) {}

void InitErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = OnJpegError;
  err.pub.output_message = OnJpegOutput;
  err.message[0] = 0;
}

// Pictures larger than this are refused rather than allocated: a damaged
// header can claim any size up to 65,500 x 65,500 pixels.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 30;

bool EncodeRows(const uint8_t* pixels, J_COLOR_SPACE layout, int components, int width, int height,
                qsizetype stride, int quality, bool progressive, unsigned char** outbuf,
                unsigned long* outsize, char* message) {
  jpeg_compress_struct cinfo;
  ErrorManager err;
  InitErrors(err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::memcpy(message, err.message, JMSG_LENGTH_MAX);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, outbuf, outsize);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = components;
  cinfo.in_color_space = layout;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + qsizetype(cinfo.next_scanline) * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// Reads the header into *info; with out given, also decodes the pixels.
bool DecodeRows(const uint8_t* data, size_t size, JpegInfo* info, std::vector<uint8_t>* out,
                char* message) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  InitErrors(err);
  cinfo.err = &err.pub;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::memcpy(message, err.message, JMSG_LENGTH_MAX);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  info->width = int(cinfo.image_width);
  info->height = int(cinfo.image_height);
  info->components = cinfo.num_components;
  info->progressive = cinfo.progressive_mode != 0;
  if (!out) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);
  const uint64_t rowBytes = uint64_t(cinfo.output_width) * 3;
  if (rowBytes * cinfo.output_height > kMaxPixelBytes) {
    std::snprintf(message, JMSG_LENGTH_MAX, "Picture too large (%u x %u)", cinfo.output_width,
                  cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  out->resize(size_t(rowBytes * cinfo.output_height));
  uint8_t* base = out->data();
  JSAMPARRAY cmykRow = nullptr;
  if (cmyk)
    cmykRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                         cinfo.output_width * 4, 1);
  const bool inverted = cinfo.saw_Adobe_marker != 0;
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* dest = base + rowBytes * cinfo.output_scanline;
    if (!cmyk) {
      JSAMPROW row = dest;
      jpeg_read_scanlines(&cinfo, &row, 1);
      continue;
    }
    jpeg_read_scanlines(&cinfo, cmykRow, 1);
    const uint8_t* s = cmykRow[0];
    for (JDIMENSION x = 0; x < cinfo.output_width; ++x, s += 4, dest += 3) {
      // Adobe writes CMYK inverted (0 = full ink); others write it plain.
      unsigned c = inverted ? s[0] : 255u - s[0], m = inverted ? s[1] : 255u - s[1];
      unsigned y = inverted ? s[2] : 255u - s[2], k = inverted ? s[3] : 255u - s[3];
      dest[0] = uint8_t(y * k / 255);
      dest[1] = uint8_t(m * k / 255);
      dest[2] = uint8_t(c * k / 255);
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

void SetError(QString* error, const QString& text) {
  if (error) *error = text;
}

bool ReadWholeFile(const QString& path, QByteArray& bytes, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    SetError(error, file.errorString());
    return false;
  }
  bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    SetError(error, file.errorString());
    return false;
  }
  return true;
}

}  // namespace

bool EncodeJpeg(const QImage& image, std::vector<uint8_t>& out, int quality, bool progressive,
                QString* error) {
  if (image.isNull() || image.width() < 1 || image.height() < 1) {
    SetError(error, QStringLiteral("Empty picture"));
    return false;
  }
  // A page bitmap (32-bit, blue green red and an unused byte in memory) goes
  // to the coder as it is; the coder's colour conversion is the same as for
  // 24-bit rows, so the file is too, without a converted copy of the page.
  const bool bgrx = image.format() == QImage::Format_RGB32 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
  const QImage rgb = bgrx || image.format() == QImage::Format_RGB888
                         ? image
                         : image.convertToFormat(QImage::Format_RGB888);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  char message[JMSG_LENGTH_MAX] = {0};
  const bool ok =
      EncodeRows(rgb.constBits(), bgrx ? JCS_EXT_BGRX : JCS_RGB, bgrx ? 4 : 3, rgb.width(),
                 rgb.height(), rgb.bytesPerLine(), quality, progressive, &buffer, &size, message);
  if (ok) out.assign(buffer, buffer + size);
  std::free(buffer);
  if (!ok) SetError(error, QString::fromLocal8Bit(message));
  return ok;
}

bool WriteJpegFile(const QString& path, const QImage& image, int quality, bool progressive,
                   QString* error, bool synced) {
  std::vector<uint8_t> bytes;
  if (!EncodeJpeg(image, bytes, quality, progressive, error)) return false;
  // Written beside the target and renamed only when complete, so a full disk
  // leaves no cut picture under the final name.
  QString reason;
  const QByteArray data(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
  if (!(synced ? WriteFileSafely(path, data, &reason) : WriteFileUnsynced(path, data, &reason))) {
    SetError(error, reason);
    return false;
  }
  return true;
}

bool DecodeJpeg(const uint8_t* data, size_t size, int& width, int& height,
                std::vector<uint8_t>& bgr, QString* error) {
  JpegInfo info;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRows(data, size, &info, &bgr, message)) {
    SetError(error, QString::fromLocal8Bit(message));
    return false;
  }
  width = info.width;
  height = info.height;
  return true;
}

bool ReadJpegFile(const QString& path, int& width, int& height, std::vector<uint8_t>& bgr,
                  QString* error) {
  QByteArray bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  return DecodeJpeg(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                    width, height, bgr, error);
}

bool ReadJpegInfo(const QString& path, JpegInfo& info, QString* error) {
  QByteArray bytes;
  if (!ReadWholeFile(path, bytes, error)) return false;
  char message[JMSG_LENGTH_MAX] = {0};
  if (!DecodeRows(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), &info,
                  nullptr, message)) {
    SetError(error, QString::fromLocal8Bit(message));
    return false;
  }
  return true;
}

}  // namespace tessaly
