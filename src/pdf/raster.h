#pragma once
// A 24-bit colour picture: width x height pixels of 3 bytes each, stored
// blue, green, red, rows top to bottom without padding.
#include <cstdint>
#include <utility>
#include <vector>

namespace tessaly {

class TRasterBitmap {
 public:
  TRasterBitmap() = default;
  TRasterBitmap(int width, int height) { SetSize(width, height); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  int RowBytes() const { return width_ * 3; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // New size; the pixels are undefined afterwards.  The storage keeps its
  // capacity, so a scratch raster reused for many pages allocates once.
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
    bits_.resize(size_t(width) * size_t(height) * 3);
  }
  // Takes the pixels over (bits.size() must be width * height * 3).
  void Assign(int width, int height, std::vector<uint8_t>&& bits) {
    width_ = width;
    height_ = height;
    bits_ = std::move(bits);
  }

  uint8_t* ScanLine(int row) { return bits_.data() + size_t(row) * size_t(RowBytes()); }
  const uint8_t* ScanLine(int row) const { return bits_.data() + size_t(row) * size_t(RowBytes()); }
  // The whole pixel store, for decoders that fill it directly.
  std::vector<uint8_t>& Bits() { return bits_; }
  const std::vector<uint8_t>& Bits() const { return bits_; }
  void SetDimensions(int width, int height) {
    width_ = width;
    height_ = height;
  }

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> bits_;
};

}  // namespace tessaly
