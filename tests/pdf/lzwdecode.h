#pragma once
// A plain LZWDecode reader (EarlyChange 1) for the tests: it returns the
// data and every code with the width it was read at, so the tests can look at
// the code stream itself as well as at what it decodes to.
#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly::test {

struct LzwCode {
  int code;
  int width;
};

struct LzwDecoded {
  QByteArray data;
  std::vector<LzwCode> codes;
  std::string error;  // empty when the stream read cleanly up to its end code
};

inline LzwDecoded DecodeLzw(const QByteArray& in) {
  LzwDecoded out;
  std::vector<std::string> table(4096);
  for (int i = 0; i < 256; ++i) table[size_t(i)] = std::string(1, char(i));
  int width = 9, next = 258, prev = -1;
  uint64_t bits = 0;
  int have = 0;
  qsizetype pos = 0;
  for (;;) {
    while (have < width && pos < in.size()) {
      bits = (bits << 8) | uint8_t(in[pos++]);
      have += 8;
    }
    if (have < width) {
      out.error = "no end code";
      return out;
    }
    const int code = int((bits >> (have - width)) & ((1u << width) - 1));
    have -= width;
    out.codes.push_back({code, width});
    if (code == 256) {
      next = 258;
      width = 9;
      prev = -1;
      continue;
    }
    if (code == 257) return out;
    std::string entry;
    if (prev < 0) {
      if (code > 255) {
        out.error = "first code after a clear is not a byte";
        return out;
      }
      entry = table[size_t(code)];
    } else {
      if (code < next)
        entry = table[size_t(code)];
      else if (code == next)
        entry = table[size_t(prev)] + table[size_t(prev)][0];
      else {
        out.error = "code " + std::to_string(code) + " beyond the table";
        return out;
      }
      if (next >= 4096) {
        out.error = "table overflow";
        return out;
      }
      table[size_t(next++)] = table[size_t(prev)] + entry[0];
    }
    out.data.append(entry.data(), qsizetype(entry.size()));
    prev = code;
    if (next + 1 >= (1 << width) && width < 12) ++width;
  }
}

}  // namespace tessaly::test
