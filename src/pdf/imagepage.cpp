#include "pdf/imagepage.h"

#include <QBuffer>
#include <QFileDevice>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "pdf/lzw.h"
#include "platform/safefile.h"

namespace tessaly {

void FitToPageBox(int32_t w, int32_t h, int32_t W, int32_t H, int32_t& drawnWidth,
                  int32_t& drawnHeight) {
  if (w == 0 || h == 0) return;
  // The quotients are stored as doubles before they are compared and used,
  // so the filling side can come out one point short (1000 x 1000 in A4 is
  // drawn 594 x 594): the page layout has always been computed this way.
  volatile double sx = double(W) / double(w);
  volatile double sy = double(H) / double(h);
  const double s = std::min(double(sx), double(sy));
  const long double dw = static_cast<long double>(w) * static_cast<long double>(s);
  const long double dh = static_cast<long double>(h) * static_cast<long double>(s);
  drawnWidth = static_cast<int32_t>(dw);
  drawnHeight = static_cast<int32_t>(dh);
  if (drawnWidth == 0) drawnWidth = 1;
  if (drawnHeight == 0) drawnHeight = 1;
}

void AddImagePage(TPDFBuildState& state, const TRasterBitmap& raster, const TImageParams& params) {
  const int32_t w = raster.Width();
  const int32_t h = raster.Height();
  const int32_t W = params.PdfMediaWidth;
  const int32_t H = params.PdfMediaHeight;

  // 1. The pixels, row by row as red, green, blue, into one code stream.
  QByteArray coded;
  {
    QBuffer buffer(&coded);
    buffer.open(QIODevice::WriteOnly);
    const int32_t rowBytes = w * 3;
    std::vector<uint8_t> row(size_t(std::max(rowBytes, 0)));
    std::unique_ptr<TLZWEncoderState> lzw;
    for (int32_t r = 0; r < h; ++r) {
      const uint8_t* src = raster.ScanLine(r);
      uint8_t* dst = row.data();
      for (int32_t x = 0; x < w; ++x, src += 3, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
      LZWEncodeChunk(row.data(), rowBytes, buffer, lzw);
    }
    LZWEncodeChunk(nullptr, 0, buffer, lzw);
  }

  // 2. The image stream.
  auto image = std::make_unique<TPdfStreamObject>(std::move(coded));
  TPdfDictionaryObject& dict = image->Dict();
  dict.Add("Filter", PdfName("LZWDecode"));
  dict.Add("ColorSpace", PdfName("DeviceRGB"));
  dict.Add("BitsPerComponent", PdfNumber(8));
  dict.Insert(0, "Type", PdfName("XObject"));
  dict.Insert(1, "Subtype", PdfName("Image"));
  dict.Add("Width", PdfNumber(w));
  dict.Add("Height", PdfNumber(h));
  RegisterIndirect(state.ObjectTable, image.get());
  const int32_t imageNum = image->FIndirectNum;
  const qsizetype pageNo = qsizetype(state.PageDicts.size()) + 1;
  if (state.Spool) {
    // The stream's text goes to the spool now; the table keeps its place.
    // What waits in a spool file's buffer is written out first and checked:
    // on a full disk the file's size would read 0, and the next picture would
    // go over the first.
    errno = 0;
    auto* file = qobject_cast<QFileDevice*>(state.Spool);
    if ((file && !file->flush()) || !state.Spool->seek(state.Spool->size()))
      throw PdfWriteError(FileErrorReason(*state.Spool));
    const qint64 at = state.Spool->pos();
    image->EmitTo(*state.Spool);
    auto spooled = std::make_unique<TPdfSpooledObject>(state.Spool, at, state.Spool->pos() - at);
    spooled->FIndirectNum = imageNum;
    state.ObjectTable[size_t(imageNum - 1)] = spooled.get();
    state.SpooledImages.push_back(std::move(spooled));
  } else {
    state.ImageStreams.push_back(std::move(image));
  }

  // 3. and 4. The drawn size and the content stream that draws the image.
  int32_t dw = 0;
  int32_t dh = 0;
  FitToPageBox(w, h, W, H, dw, dh);
  const QByteArray n = QByteArray::number(pageNo);
  QByteArray ops = "q\n";
  ops += QByteArray::number(dw) + " 0 0 " + QByteArray::number(dh) + " 0 " +
         QByteArray::number(H - dh) + " cm\n";
  ops += "/lm" + n + " Do\nQ";
  auto content = std::make_unique<TPdfStreamObject>(std::move(ops));
  RegisterIndirect(state.ObjectTable, content.get());
  const int32_t contentNum = content->FIndirectNum;
  state.ContentStreams.push_back(std::move(content));

  // 5. The image's entry in the shared resources.
  auto* xobjects = static_cast<TPdfDictionaryObject*>(state.ResourceDict->Find("XObject"));
  xobjects->Add("lm" + n, PdfRef(imageNum));

  // 6. and 7. The page box and the page.
  auto box = std::make_unique<TPdfArrayObject>();
  box->Add(PdfNumber(0));
  box->Add(PdfNumber(0));
  box->Add(PdfNumber(W));
  box->Add(PdfNumber(H));
  MakePageDict(state.ObjectTable, state.PageDicts, state.ResourceDict.get(), contentNum,
               std::move(box));
}

}  // namespace tessaly
