#pragma once
// The parameter record that the page image list keeps for each entry; the
// PDF writer reads the page's coding and its page box from it.
#include <cstdint>

namespace tessaly {

constexpr uint8_t picLZW = 5;

struct TImageParams {
  uint8_t PdfImageCodec = 2;    // callers set picLZW on every entry
  int32_t PdfMediaWidth = 595;  // page box in points: A4
  int32_t PdfMediaHeight = 842;
};

}  // namespace tessaly
