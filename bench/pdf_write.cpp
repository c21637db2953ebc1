// Writing PDF files from JPEG page files as the PDF commands do: 100
// receipt-like A4 pages (794 x 1123 at 96 dpi, quality 100, progressive),
// and the parts of one page: reading its JPEG file, coding it as an image
// page, and writing the JPEG file in the first place.
#include <benchmark/benchmark.h>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "../tests/pdf/pages.h"
#include "pdf/imagelist.h"
#include "pdf/imagepage.h"
#include "platform/jpeg.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

// The page files, written once per run of the benchmark program.
const QStringList& PageFiles() {
  static QStringList files;
  if (files.isEmpty()) {
    for (int i = 0; i < 100; ++i) {
      const QString path = Folder().filePath(QStringLiteral("%1_0001.jpg").arg(1000 + i));
      WriteJpegFile(path, ReceiptPage(i + 1));
      files << path;
    }
  }
  return files;
}

void Fill(TMultiImageList& list, int pages) {
  list.RemoveAllEntries();
  list.HoldRefresh();
  for (int i = 0; i < pages; ++i) {
    list.InsertBlankEntry(i);
    list.SetEntrySource(i, PageFiles()[i] + "::" + QString::number(i));
    list.EntryIO().EntryParams(i)->PdfImageCodec = picLZW;
  }
  list.ReleaseRefresh();
}

void BM_WritePdfFromJpegFiles(benchmark::State& state) {
  const int pages = int(state.range(0));
  PageFiles();
  const QString target = Folder().filePath(QStringLiteral("batch.PDF"));
  TMultiImageList list;
  for (auto _ : state) {
    Fill(list, pages);
    list.EntryIO().SavePagesAsPDFFile(target);
  }
  state.counters["pdf_bytes"] = double(QFile(target).size());
  state.counters["time_per_page"] = benchmark::Counter(
      double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WritePdfFromJpegFiles)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadJpegPage(benchmark::State& state) {
  const QString path = PageFiles()[0];
  std::vector<uint8_t> bgr;
  int w = 0, h = 0;
  for (auto _ : state) {
    ReadJpegFile(path, w, h, bgr);
    benchmark::DoNotOptimize(bgr.data());
  }
}
BENCHMARK(BM_ReadJpegPage)->Unit(benchmark::kMillisecond);

void BM_AddImagePage(benchmark::State& state) {
  TRasterBitmap raster;
  TMultiImageList list;
  Fill(list, 1);
  list.LoadEntry(0, raster);
  for (auto _ : state) {
    auto doc = BeginPDFBuild();
    AddImagePage(*doc, raster, TImageParams{});
    benchmark::DoNotOptimize(doc.get());
  }
}
BENCHMARK(BM_AddImagePage)->Unit(benchmark::kMillisecond);

void BM_WriteJpegPage(benchmark::State& state) {
  const QImage page = ReceiptPage(1);
  const QString path = Folder().filePath(QStringLiteral("export.jpg"));
  for (auto _ : state) WriteJpegFile(path, page);
  state.counters["jpeg_bytes"] = double(QFile(path).size());
}
BENCHMARK(BM_WriteJpegPage)->Unit(benchmark::kMillisecond);

}  // namespace
