#include "pdf/imagelist.h"

#include <QImage>
#include <QImageReader>
#include <cstring>

#include "platform/jpeg.h"

namespace tessaly {

TMultiImageList::TMultiImageList() = default;
TMultiImageList::~TMultiImageList() = default;

void TMultiImageList::InsertBlankEntry(int index) {
  if (index < 0) index = 0;
  if (index >= Count())
    entries_.emplace_back();
  else
    entries_.emplace(entries_.begin() + index);
}

void TMultiImageList::SetEntrySource(int index, const QString& name) {
  if (index < 0 || index >= Count()) return;
  Entry& e = entries_[size_t(index)];
  e.source = name;
  e.fileName = name;
  e.frame = 0;
  // The frame number follows the last "::"; a file name may hold "::" itself.
  const int at = name.lastIndexOf(QStringLiteral("::"));
  if (at >= 0) {
    bool ok = false;
    const int frame = name.mid(at + 2).toInt(&ok);
    if (ok) {
      e.fileName = name.left(at);
      e.frame = frame;
    }
  }
  e.loaded = false;
  e.substitute = false;
  e.width = e.height = 0;
}

QString TMultiImageList::EntrySource(int index) const {
  return index >= 0 && index < Count() ? entries_[size_t(index)].source : QString();
}

QString TMultiImageList::EntryFileName(int index) const {
  return index >= 0 && index < Count() ? entries_[size_t(index)].fileName : QString();
}

void TMultiImageList::RemoveAllEntries() { entries_.clear(); }

void TMultiImageList::HoldRefresh() { ++holds_; }

void TMultiImageList::ReleaseRefresh() {
  if (holds_ > 0) --holds_;
  if (holds_ == 0) ++refreshes_;
}

TMultiImageIO& TMultiImageList::EntryIO() {
  if (!io_) io_ = std::make_unique<TMultiImageIO>(this);
  return *io_;
}

TImageParams* TMultiImageList::EntryParams(int index) {
  return index >= 0 && index < Count() ? &entries_[size_t(index)].params : nullptr;
}

bool TMultiImageList::EntryLoaded(int index) const {
  return index >= 0 && index < Count() && entries_[size_t(index)].loaded;
}
int TMultiImageList::EntryWidth(int index) const {
  return index >= 0 && index < Count() ? entries_[size_t(index)].width : 0;
}
int TMultiImageList::EntryHeight(int index) const {
  return index >= 0 && index < Count() ? entries_[size_t(index)].height : 0;
}
bool TMultiImageList::EntryIsSubstitute(int index) const {
  return index >= 0 && index < Count() && entries_[size_t(index)].substitute;
}

namespace {

// Pictures that are not JPEG files (or that libjpeg refuses) are tried once
// more through Qt's readers before the substitute is used.
bool ReadOtherPicture(const QString& fileName, TRasterBitmap& raster) {
  QImageReader reader(fileName);
  QImage image = reader.read();
  if (image.isNull() || image.width() < 1 || image.height() < 1) return false;
  image = image.convertToFormat(QImage::Format_BGR888);
  if (image.isNull()) return false;
  raster.SetSize(image.width(), image.height());
  for (int r = 0; r < image.height(); ++r)
    std::memcpy(raster.ScanLine(r), image.constScanLine(r), size_t(raster.RowBytes()));
  return true;
}

}  // namespace

bool TMultiImageList::LoadEntry(int index, TRasterBitmap& raster) {
  if (index < 0 || index >= Count()) {
    MakeSubstitutePicture(raster);
    return false;
  }
  Entry& e = entries_[size_t(index)];
  int w = 0;
  int h = 0;
  bool ok =
      !e.fileName.isEmpty() && ReadJpegFile(e.fileName, w, h, raster.Bits()) && w > 0 && h > 0;
  if (ok)
    raster.SetDimensions(w, h);
  else
    ok = !e.fileName.isEmpty() && ReadOtherPicture(e.fileName, raster);
  if (!ok) MakeSubstitutePicture(raster);
  e.loaded = true;
  e.substitute = !ok;
  e.width = raster.Width();
  e.height = raster.Height();
  return ok;
}

void TMultiImageList::MakeSubstitutePicture(TRasterBitmap& raster) {
  // A white sheet with a folded corner and a few grey lines on a white
  // ground, outlined in dark grey, and a red cross: the file is not readable.
  constexpr int kSize = 32;
  raster.SetSize(kSize, kSize);
  auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = raster.ScanLine(y) + x * 3;
    p[0] = b;
    p[1] = g;
    p[2] = r;
  };
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) put(x, y, 255, 255, 255);
  const int left = 6, right = 25, top = 2, bottom = 29, fold = 7;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const bool inFold = x > right - fold && y < top + fold;
      const bool foldEdge = x - (right - fold) == y - top + 0 && inFold;
      if (inFold && x - (right - fold) > y - top) continue;  // cut-off corner
      const bool edge = x == left || x == right || y == top || y == bottom || foldEdge ||
                        (x == right - fold && y <= top + fold) ||
                        (y == top + fold && x >= right - fold);
      if (edge) put(x, y, 96, 96, 96);
    }
  }
  for (int line = 0; line < 5; ++line) {
    const int y = top + fold + 4 + line * 3;
    for (int x = left + 3; x <= right - 3; ++x) put(x, y, 176, 176, 176);
  }
  for (int d = 0; d < 12; ++d) {
    const int cx = left + 4 + d, cy = top + 10 + d;
    put(cx, cy, 208, 32, 32);
    put(cx + 1, cy, 208, 32, 32);
    put(right - 4 - d, cy, 208, 32, 32);
    put(right - 5 - d, cy, 208, 32, 32);
  }
}

}  // namespace tessaly
