// LZW coding of one A4 page raster at 96 dpi (794 x 1123, RGB): our coder
// (row by row, as the page builder feeds it) against libtiff's LZW encoder
// on the same bytes.  Pages: a receipt-like page (white with black strokes),
// the same page after a JPEG round trip at quality 100 (what the PDF
// commands really code), and pure noise.
#include <benchmark/benchmark.h>
#include <QBuffer>
#include <cstring>

#include "../tests/pdf/pages.h"
#include "pdf/lzw.h"
#include "platform/jpeg.h"

#ifdef HAVE_LIBTIFF
#include <tiffio.h>
#endif

using namespace tessaly;
using namespace tessaly::test;

namespace {

// A page row is kW * 3 = 2382 bytes and a whole page kW * kH * 3 = 2,674,986 bytes of RGB, the
// size both coders are given.
constexpr int kW = 794, kH = 1123;

enum PageKind { kReceipt = 0, kReceiptJpeg = 1, kNoise = 2 };

// Each kind is built on its first call and kept in a static array indexed by kind, so kind must be
// 0, 1 or 2; an empty vector means "not built yet".
const std::vector<uint8_t>& PageRgb(int kind) {
  static std::vector<uint8_t> pages[3];
  std::vector<uint8_t>& rgb = pages[kind];
  if (!rgb.empty()) return rgb;
  if (kind == kNoise) {
    rgb = RgbOf(NoisyRaster(kW, kH));
  } else if (kind == kReceipt) {
    rgb = RgbOf(RasterOf(ReceiptPage(1, kW, kH)));
  } else {
    std::vector<uint8_t> jpeg;
    EncodeJpeg(ReceiptPage(1, kW, kH), jpeg);
    // DecodeJpeg sets the width and height, and the raster takes the decoded size rather than kW
    // and kH.
    int w = 0, h = 0;
    std::vector<uint8_t> bgr;
    DecodeJpeg(jpeg.data(), jpeg.size(), w, h, bgr);
    TRasterBitmap raster;
    raster.Assign(w, h, std::move(bgr));
    rgb = RgbOf(raster);
  }
  return rgb;
}

const char* KindName(int kind) {
  return kind == kReceipt ? "receipt" : kind == kReceiptJpeg ? "receipt_jpeg" : "noise";
}

// Codes the page one row per LZWEncodeChunk call, the way the page builder feeds it. The coder's
// state lives in lzw across the 1123 row calls. The closing call with no bytes follows the last
// row, so each iteration codes a complete page.
void BM_OurLzw(benchmark::State& state) {
  const int kind = int(state.range(0));
  const std::vector<uint8_t>& rgb = PageRgb(kind);
  QByteArray out;
  for (auto _ : state) {
    // Cleared at the start of the iteration rather than the end, so out still holds the last
    // page's code when coded_bytes reads it.
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    // A fresh, null state for each iteration, so nothing coded in one iteration carries into the
    // next.
    std::unique_ptr<TLZWEncoderState> lzw;
    for (int r = 0; r < kH; ++r)
      LZWEncodeChunk(rgb.data() + size_t(r) * kW * 3, kW * 3, buffer, lzw);
    LZWEncodeChunk(nullptr, 0, buffer, lzw);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(KindName(kind));
  // The rate is measured on the raw RGB input, the same figure BM_LibtiffLzw reports, so the two
  // throughputs compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rgb.size()));
  state.counters["coded_bytes"] = double(out.size());
}
BENCHMARK(BM_OurLzw)->Arg(kReceipt)->Arg(kReceiptJpeg)->Arg(kNoise)->Unit(benchmark::kMillisecond);

#ifdef HAVE_LIBTIFF
// libtiff writing into memory.
struct MemFile {
  // Grows whenever a write goes past its end; pos is the offset where the next read or write
  // starts.
  std::vector<uint8_t> data;
  toff_t pos = 0;
};

// Copies at most the bytes between pos and the end, and returns 0 at or past the end.
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemFile*>(h);
  const tmsize_t n = std::min<tmsize_t>(size, tmsize_t(f->data.size()) - tmsize_t(f->pos));
  if (n <= 0) return 0;
  std::memcpy(buf, f->data.data() + f->pos, size_t(n));
  f->pos += toff_t(n);
  return n;
}
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t size) {
  auto* f = static_cast<MemFile*>(h);
  // resize zero-fills, so a write after a seek past the end leaves a zeroed gap before the new
  // bytes.
  if (f->pos + toff_t(size) > f->data.size()) f->data.resize(f->pos + toff_t(size));
  std::memcpy(f->data.data() + f->pos, buf, size_t(size));
  f->pos += toff_t(size);
  return size;
}
// Any whence other than SEEK_SET or SEEK_CUR counts from the end of the data; the new offset is
// returned.
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemFile*>(h);
  if (whence == SEEK_SET)
    f->pos = off;
  else if (whence == SEEK_CUR)
    f->pos += off;
  else
    f->pos = f->data.size() + off;
  return f->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
// Returning 0 tells libtiff the file cannot be mapped, so it uses the read and seek callbacks
// instead.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

void BM_LibtiffLzw(benchmark::State& state) {
  const int kind = int(state.range(0));
  std::vector<uint8_t> rgb = PageRgb(kind);  // libtiff may code in place
  MemFile file;
  // Twice the raw size leaves room even for noise, which LZW does not shrink, so timed writes
  // seldom reallocate.
  file.data.reserve(rgb.size() * 2);
  tmsize_t coded = 0;
  for (auto _ : state) {
    // clear keeps the reserved capacity, and the rewind starts every iteration on an empty file.
    file.data.clear();
    file.pos = 0;
    TIFF* tif = TIFFClientOpen("page", "w", &file, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                               MemMap, MemUnmap);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // One strip holding all 1123 rows, so the single TIFFWriteEncodedStrip call codes the whole
    // page.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, kH);
    coded = TIFFWriteEncodedStrip(tif, 0, rgb.data(), tmsize_t(rgb.size()));
    TIFFClose(tif);
    benchmark::DoNotOptimize(file.data.data());
  }
  state.SetLabel(KindName(kind));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(rgb.size()));
  // Unlike coded_bytes, this size includes the TIFF header and directory as well as the LZW codes.
  state.counters["file_bytes"] = double(file.data.size());
  // coded holds only the last iteration's result; a negative count marks the run as failed.
  if (coded < 0) state.SkipWithError("libtiff failed");
}
BENCHMARK(BM_LibtiffLzw)
    ->Arg(kReceipt)
    ->Arg(kReceiptJpeg)
    ->Arg(kNoise)
    ->Unit(benchmark::kMillisecond);
#endif

}  // namespace
