// The LZW coder: the reference examples, any split of the input giving the
// same bytes, the table clears and code widths, and the 254-byte blocks.
#include <gtest/gtest.h>
#include <QBuffer>
#include <random>

#include "lzwdecode.h"
#include "pages.h"
#include "pdf/lzw.h"

using namespace tessaly;
using namespace tessaly::test;

namespace {

// Codes data cut into pieces of the given lengths (the rest as a last piece).
QByteArray Encode(const QByteArray& data, const std::vector<int>& pieces = {}) {
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  std::unique_ptr<TLZWEncoderState> state;
  const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
  int at = 0;
  for (int n : pieces) {
    LZWEncodeChunk(p + at, n, buffer, state);
    at += n;
  }
  if (at < data.size() || !state) LZWEncodeChunk(p + at, int(data.size() - at), buffer, state);
  LZWEncodeChunk(nullptr, 0, buffer, state);
  EXPECT_FALSE(state);
  return out;
}

QByteArray Hex(const char* text) { return QByteArray::fromHex(text); }

QByteArray FewValues(int size, int values, uint32_t seed) {
  std::mt19937 rng(seed);
  QByteArray data(size, 0);
  for (auto& b : data) b = char(rng() % uint32_t(values));
  return data;
}

// The coder as plainly as it can be written: one table lookup per byte, bits
// put out one byte at a time.  The real coder takes runs of one byte in a
// single step and gathers bits in a wider register; its bytes must not differ.
QByteArray PlainLzw(const QByteArray& data) {
  QByteArray out;
  std::vector<int32_t> keys(5003, -1);
  std::vector<uint16_t> codes(5003, 0);
  uint32_t acc = 0;
  int count = 0, width = 9, limit = 511, next = 258;
  bool clearPending = false;
  auto put = [&](int code) {
    acc = (count ? acc & ~(0xFFFFFFFFu >> count) : 0) | uint32_t(code) << (32 - width - count);
    count += width;
    for (; count >= 8; count -= 8, acc <<= 8) out.append(char(acc >> 24));
    if (clearPending) {
      width = 9, limit = 511, clearPending = false;
    } else if (next >= limit) {
      ++width, limit = (1 << width) - 1;
    }
    if (code == 257 && count > 0) out.append(char(acc >> 24));
  };
  put(256);
  int ent = uint8_t(data[0]);
  for (qsizetype i = 1; i < data.size(); ++i) {
    const int c = uint8_t(data[i]);
    const int key = (c << 12) + ent;
    int slot = (c << 4) ^ ent;
    if (keys[size_t(slot)] == key) {
      ent = codes[size_t(slot)];
      continue;
    }
    bool found = false;
    if (keys[size_t(slot)] >= 0) {
      const int step = slot == 0 ? 1 : 5003 - slot;
      do {
        slot -= step;
        if (slot < 0) slot += 5003;
        found = keys[size_t(slot)] == key;
      } while (!found && keys[size_t(slot)] > 0);
    }
    if (found) {
      ent = codes[size_t(slot)];
      continue;
    }
    put(ent);
    ent = c;
    if (next >= 4094) {
      std::fill(keys.begin(), keys.end(), -1);
      next = 258;
      clearPending = true;
      put(256);
    } else {
      codes[size_t(slot)] = uint16_t(next++);
      keys[size_t(slot)] = key;
    }
  }
  put(ent);
  put(257);
  return out;
}

// Runs of bytes of random lengths; zero and 0xFF among the bytes.
QByteArray Runs(int size, int kinds, int longest, uint32_t seed) {
  std::mt19937 rng(seed);
  QByteArray data;
  while (data.size() < size) {
    const uint32_t pick = rng() % uint32_t(kinds);
    const char b = pick == 0 ? char(0xFF) : pick == 1 ? char(0) : char(rng());
    data.append(qsizetype(rng() % uint32_t(longest)) + 1, b);
  }
  return data.left(size);
}

// Records the size of every write.
class WriteLog : public QIODevice {
 public:
  WriteLog() { open(WriteOnly); }
  std::vector<qint64> writes;
  QByteArray bytes;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    writes.push_back(size);
    bytes.append(data, size);
    return size;
  }
};

}  // namespace

TEST(Lzw, ReferenceExamples) {
  EXPECT_EQ(Encode(Hex("41")).toHex(' '), "80 10 60 20");
  const QByteArray sample = Hex("2D2D2D2D2D412D2D2D42");
  const QByteArray expected = Hex("800B6050220C0C8501");
  EXPECT_EQ(Encode(sample).toHex(' '), expected.toHex(' '));
  // Every way of cutting the ten bytes into pieces gives the same nine bytes.
  for (int cuts = 0; cuts < 512; ++cuts) {
    std::vector<int> pieces;
    int last = 0;
    for (int i = 1; i < 10; ++i)
      if (cuts & (1 << (i - 1))) {
        pieces.push_back(i - last);
        last = i;
      }
    ASSERT_EQ(Encode(sample, pieces), expected) << "cuts " << cuts;
  }
}

TEST(Lzw, AnySplitGivesTheSameCodeStream) {
  const QByteArray inputs[] = {
      FewValues(150000, 3, 1),
      QByteArray(200000, char(0xFF)),
      QByteArray(reinterpret_cast<const char*>(RasterOf(ReceiptPage(2, 300, 424)).Bits().data()),
                 300 * 424 * 3),
  };
  std::mt19937 rng(9);
  for (const QByteArray& data : inputs) {
    const QByteArray whole = Encode(data);
    EXPECT_EQ(DecodeLzw(whole).data, data);
    for (int round = 0; round < 4; ++round) {
      std::vector<int> pieces;
      int left = int(data.size());
      while (left > 0) {
        int n = std::min(left, int(rng() % (round == 0 ? 3 : 5000)) + 1);
        pieces.push_back(n);
        left -= n;
      }
      ASSERT_EQ(Encode(data, pieces), whole) << "round " << round;
    }
  }
}

TEST(Lzw, TableClearsAtTwelveBitsAndCodesStayInRange) {
  // Few distinct values (zero among them) fill the table many times over.
  for (const QByteArray& data :
       {FewValues(70000, 4, 3), FewValues(400000, 2, 4), FewValues(300000, 16, 5)}) {
    const QByteArray coded = Encode(data);
    const LzwDecoded decoded = DecodeLzw(coded);
    ASSERT_EQ(decoded.error, "");
    EXPECT_EQ(decoded.data, data);
    int clears = 0;
    for (size_t i = 0; i < decoded.codes.size(); ++i) {
      const LzwCode& c = decoded.codes[i];
      EXPECT_LE(c.width, 12);
      if (c.code != 256 && c.code != 257) {
        ASSERT_LE(c.code, 4093) << "at code " << i;
      }
      if (c.code == 256 && i > 0) {
        ++clears;
        EXPECT_EQ(c.width, 12) << "clear code at " << i;
        ASSERT_LT(i + 1, decoded.codes.size());
        EXPECT_EQ(decoded.codes[i + 1].width, 9);
      }
    }
    EXPECT_EQ(decoded.codes.front().code, 256);
    EXPECT_EQ(decoded.codes.back().code, 257);
    EXPECT_GE(clears, 2) << "input of " << data.size() << " bytes";
  }
}

TEST(Lzw, WidthGrowsOneCodeEarly) {
  // 0, 1, 2, ... 255 repeated: no string repeats at first, so every byte
  // is its own code and the table grows by one code per byte.
  QByteArray data;
  for (int i = 0; i < 4000; ++i) data.append(char(i * 7 % 256));
  const LzwDecoded decoded = DecodeLzw(Encode(data));
  ASSERT_EQ(decoded.error, "");
  EXPECT_EQ(decoded.data, data);
  // Code k (counted from the clear) is written while the table's next code
  // is 258 + k - 1; the code written when that has reached 511 is the last
  // 9-bit one.
  ASSERT_GT(decoded.codes.size(), 260u);
  EXPECT_EQ(decoded.codes[254].width, 9);
  EXPECT_EQ(decoded.codes[255].width, 10);
}

TEST(Lzw, OutputLeavesInBlocksOf254) {
  WriteLog log;
  std::unique_ptr<TLZWEncoderState> state;
  const QByteArray data = FewValues(100000, 200, 6);
  const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
  LZWEncodeChunk(p, 100, log, state);
  EXPECT_TRUE(log.writes.empty());  // fewer than 254 coded bytes wait in the buffer
  LZWEncodeChunk(p + 100, int(data.size()) - 100, log, state);
  LZWEncodeChunk(nullptr, 0, log, state);
  ASSERT_GT(log.writes.size(), 2u);
  for (size_t i = 0; i + 1 < log.writes.size(); ++i) ASSERT_EQ(log.writes[i], 254);
  EXPECT_GT(log.writes.back(), 0);
  EXPECT_LE(log.writes.back(), 254);
  EXPECT_EQ(log.bytes, Encode(data));
}

TEST(Lzw, SameBytesAsThePlainCoder) {
  const QByteArray page(reinterpret_cast<const char*>(RgbOf(RasterOf(ReceiptPage(4))).data()),
                        794 * 1123 * 3);
  const QByteArray inputs[] = {
      page,
      QByteArray(3000000, char(0xFF)),  // one run, far longer than the table
      QByteArray(300000, char(0)),
      Runs(2000000, 3, 5000, 21),  // long runs of white, black, one other byte
      Runs(2000000, 40, 12, 22),   // short runs of many bytes
      Runs(1000000, 2, 3, 23),     // white and black, barely repeating
      FewValues(500000, 3, 24),
  };
  for (const QByteArray& data : inputs) {
    const QByteArray plain = PlainLzw(data);
    ASSERT_EQ(Encode(data), plain) << data.size() << " bytes";
    ASSERT_EQ(Encode(data, std::vector<int>(data.size() / 2382, 2382)), plain);
    EXPECT_EQ(DecodeLzw(plain).data, data);
  }
}
