#pragma once
// Page pictures for the PDF tests and benchmarks: a receipt-like A4 page at
// 96 dpi (white, with black frame lines and text-like strokes, a red title
// rule) and a noisy one.  Deterministic for a given seed.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <random>
#include <vector>

#include "pdf/raster.h"

namespace tessaly::test {

inline QImage ReceiptPage(int seed, int width = 794, int height = 1123) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  std::mt19937 rng(uint32_t(seed) * 7919u + 17u);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const double sx = width / 794.0, sy = height / 1123.0;
  p.scale(sx, sy);
  p.setPen(QPen(QColor(200, 30, 30), 3));
  p.drawLine(250, 90, 544, 90);  // title rule
  p.setPen(QPen(Qt::black, 1));
  p.drawRect(60, 140, 674, 460);  // the form's frame and rows
  for (int y = 190; y < 600; y += 50) p.drawLine(60, y, 734, y);
  for (int x : {200, 420, 520, 600}) p.drawLine(x, 140, x, 600);
  // Text-like strokes: short upright and level bars in lines of "glyphs".
  p.setPen(QPen(Qt::black, 2));
  for (int line = 0; line < 14; ++line) {
    const int base = 40 + line * (line < 9 ? 50 : 40) + (line >= 9 ? 280 : 0) + 160;
    if (base > 1080) break;
    int x = 70 + uni(0, 20);
    const int glyphs = uni(6, 30);
    for (int g = 0; g < glyphs && x < 720; ++g) {
      const int w = uni(8, 14);
      for (int s = 0; s < 3; ++s) {
        if (uni(0, 1))
          p.drawLine(x + uni(0, w), base - 16, x + uni(0, w), base);
        else
          p.drawLine(x, base - uni(0, 16), x + w, base - uni(0, 16));
      }
      x += w + uni(3, 9);
      if (uni(0, 9) == 0) x += 20;
    }
  }
  p.end();
  return image;
}

// The picture as the page builder sees it: 24-bit blue, green, red.
inline TRasterBitmap RasterOf(const QImage& image) {
  const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  TRasterBitmap raster(bgr.width(), bgr.height());
  for (int y = 0; y < bgr.height(); ++y)
    std::copy_n(bgr.constScanLine(y), raster.RowBytes(), raster.ScanLine(y));
  return raster;
}

// Every byte random: the worst case for any LZW coder.
inline TRasterBitmap NoisyRaster(int width = 794, int height = 1123, uint32_t seed = 5) {
  TRasterBitmap raster(width, height);
  std::mt19937 rng(seed);
  for (auto& b : raster.Bits()) b = uint8_t(rng());
  return raster;
}

// Raster rows as red, green, blue, as they go into the image stream.
inline std::vector<uint8_t> RgbOf(const TRasterBitmap& raster) {
  std::vector<uint8_t> rgb(raster.Bits().size());
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    rgb[i] = raster.Bits()[i + 2];
    rgb[i + 1] = raster.Bits()[i + 1];
    rgb[i + 2] = raster.Bits()[i];
  }
  return rgb;
}

}  // namespace tessaly::test
