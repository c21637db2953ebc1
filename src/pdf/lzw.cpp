#include "pdf/lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "pdf/pdfobjects.h"

namespace tessaly {

namespace {

// The coder's working registers.  The hot loop keeps them in locals: the
// output buffer is written byte by byte, and bytes may alias anything, so
// fields of the state would be reloaded after every store.  Pending bits sit
// at the top of a 64-bit accumulator and go to the buffer 32 at a time.
struct Coder {
  TLZWEncoderState* s;
  uint64_t acc;
  int32_t count;
  int32_t width;
  int32_t limit;
  int32_t next;
  int32_t nbuf;

  explicit Coder(TLZWEncoderState& state)
      : s(&state),
        acc(state.bitCount ? uint64_t(state.bitAccumulator & ~(0xFFFFFFFFu >> state.bitCount)) << 32
                           : 0),
        count(state.bitCount),
        width(state.codeWidth),
        limit(state.widthLimitCode),
        next(state.nextCode),
        nbuf(state.bufferCount) {}

  // Hands the registers back to the state; at most 31 bits stay pending.
  void Store() {
    while (count >= 32) Byte();
    s->bitAccumulator = uint32_t(acc >> 32);
    s->bitCount = count;
    s->codeWidth = width;
    s->widthLimitCode = limit;
    s->nextCode = next;
    s->bufferCount = nbuf;
  }

  void Byte() {
    s->outputBuffer[nbuf++] = uint8_t(acc >> 56);
    acc <<= 8;
    count -= 8;
    if (nbuf >= TLZWEncoderState::kBlockSize) {
      s->bufferCount = nbuf;
      s->LZWFlushBuffer();
      nbuf = 0;
    }
  }

  // One code at the current width, then the early width change.
  void Put(int32_t code) {
    acc |= uint64_t(uint32_t(code)) << (64 - width - count);
    count += width;
    if (count >= 32) {
      if (nbuf <= TLZWEncoderState::kBlockSize - 5) {
        uint8_t* b = s->outputBuffer + nbuf;
        b[0] = uint8_t(acc >> 56);
        b[1] = uint8_t(acc >> 48);
        b[2] = uint8_t(acc >> 40);
        b[3] = uint8_t(acc >> 32);
        nbuf += 4;
        acc <<= 32;
        count -= 32;
      } else {
        for (int i = 0; i < 4; ++i) Byte();
      }
    }
    if (next >= limit) {
      ++width;
      limit = (1 << width) - 1;
    }
  }
};

// The first byte from q on (below lim) that differs from b, or lim.
inline const uint8_t* RunEnd(const uint8_t* q, const uint8_t* lim, uint8_t b) {
  const uint64_t pattern = 0x0101010101010101ull * b;
  while (lim - q >= 8) {
    uint64_t w;
    std::memcpy(&w, q, 8);
    if (const uint64_t x = w ^ pattern) {
      if constexpr (std::endian::native == std::endian::little)
        return q + (std::countr_zero(x) >> 3);
      else
        return q + (std::countl_zero(x) >> 3);
    }
    q += 8;
  }
  while (q < lim && *q == b) ++q;
  return q;
}

}  // namespace

void TLZWEncoderState::ResetRuns() { std::fill_n(runTop, 256, uint16_t(1)); }

int32_t TLZWEncoderState::LZWNextByte() {
  if (inputLeft <= 0) return -1;
  --inputLeft;
  return inputData[inputPos++];
}

void TLZWEncoderState::LZWResetHash(int32_t size) { std::fill_n(hashKeys, size, -1); }

void TLZWEncoderState::LZWFlushBuffer() {
  if (bufferCount > 0) {
    PdfWrite(*output, reinterpret_cast<const char*>(outputBuffer), bufferCount);
    bufferCount = 0;
  }
}

void TLZWEncoderState::LZWPutByte(uint8_t b) {
  outputBuffer[bufferCount++] = b;
  if (bufferCount >= kBlockSize) LZWFlushBuffer();
}

void TLZWEncoderState::LZWPutCode(int32_t code) {
  Coder c(*this);
  c.acc |= uint64_t(uint32_t(code)) << (64 - c.width - c.count);
  c.count += c.width;
  while (c.count >= 8) c.Byte();
  // Width change after every code: one code earlier than the table forces
  // (early change), and back to 9 bits once a clear code is out.
  if (clearPending) {
    c.width = kInitialWidth;
    c.limit = (1 << kInitialWidth) - 1;
    clearPending = 0;
  } else if (c.next >= c.limit) {
    ++c.width;
    c.limit = (1 << c.width) - 1;
  }
  if (code == kEndCode && c.count > 0) {
    // The rest as one byte, padded with 0 bits.
    c.count = 8;
    c.Byte();
    c.count = 0;
  }
  c.Store();
  if (code == kEndCode) LZWFlushBuffer();
}

void TLZWEncoderState::LZWClearTable() {
  LZWResetHash(kTableSize);
  ResetRuns();
  nextCode = kClearCode + 2;
  clearPending = 1;
  LZWPutCode(kClearCode);
}

// Codes the rest of the current piece.  The prefix stays for the next piece.
void TLZWEncoderState::CodePiece() {
  if (prefix < 0) {
    prefix = LZWNextByte();
    if (prefix < 0) return;
  }
  const uint8_t* p = inputData + inputPos;
  const uint8_t* const end = p + inputLeft;
  int32_t ent = prefix;
  int32_t* const keys = hashKeys;
  uint16_t* const codes = hashCodes;
  uint16_t* const runs = runCodes.get();
  Coder c(*this);
  while (p < end) {
    const int32_t ch = *p++;
    if (ch != 0 && runByte[ent] == ch) {
      // The string so far is a run of ch: take as many further bytes ch
      // as the longest run of ch in the table allows, in one step.
      const int32_t n = runLen[ent];
      const int32_t top = runTop[ch];
      if (n < top) {
        const uint8_t* q = RunEnd(p, p + std::min<ptrdiff_t>(end - p, top - n - 1), uint8_t(ch));
        ent = runs[ch * 4096 + n + 1 + int32_t(q - p)];
        p = q;
        continue;
      }
    }
    const int32_t key = (ch << 12) + ent;
    int32_t slot = (ch << kHashShift) ^ ent;
    int32_t k = keys[slot];
    if (k == key) {
      ent = codes[slot];
      continue;
    }
    if (k >= 0) {
      // Secondary probe; it stops at an empty slot and, as the table has
      // always done, at a slot holding the key 0.
      const int32_t step = slot == 0 ? 1 : kTableSize - slot;
      bool found = false;
      do {
        slot -= step;
        if (slot < 0) slot += kTableSize;
        k = keys[slot];
        if (k == key) {
          found = true;
          break;
        }
      } while (k > 0);
      if (found) {
        ent = codes[slot];
        continue;
      }
    }
    c.Put(ent);
    if (c.next >= kTableLimit) {
      c.Store();
      LZWClearTable();
      c = Coder(*this);
    } else {
      const int32_t code = c.next++;
      codes[slot] = uint16_t(code);
      keys[slot] = key;
      if (ch != 0 && runByte[ent] == ch) {
        const int32_t n = runLen[ent] + 1;
        runByte[code] = uint8_t(ch);
        runLen[code] = uint16_t(n);
        runs[ch * 4096 + n] = uint16_t(code);
        runTop[ch] = uint16_t(n);
      } else {
        runByte[code] = 0;
      }
    }
    ent = ch;
  }
  c.Store();
  prefix = ent;
  inputPos = int32_t(end - inputData);
  inputLeft = 0;
}

void TLZWEncoderState::LZWEncodeStep(int mode) {
  if (mode == 0) {
    codeWidth = kInitialWidth;
    widthLimitCode = (1 << kInitialWidth) - 1;
    nextCode = kFirstCode;
    clearPending = 0;
    prefix = LZWNextByte();
    LZWResetHash(kTableSize);
    for (int b = 0; b < 256; ++b) {
      runByte[b] = uint8_t(b);
      runLen[b] = 1;
    }
    ResetRuns();
    // Only the entries of runs that enter the table are ever read.
    runCodes.reset(new uint16_t[256 * 4096]);
    LZWPutCode(kClearCode);
    CodePiece();
  } else if (mode == 1) {
    CodePiece();
  } else {
    if (prefix >= 0) LZWPutCode(prefix);
    LZWPutCode(kEndCode);
  }
}

void LZWEncodeChunk(const uint8_t* data, int32_t length, QIODevice& output,
                    std::unique_ptr<TLZWEncoderState>& state) {
  if (!state) {
    if (!data) return;  // nothing started, nothing to end
    state = std::make_unique<TLZWEncoderState>();
    state->output = &output;
    state->inputData = data;
    state->inputPos = 0;
    state->inputLeft = length;
    state->LZWEncodeStep(0);
    return;
  }
  state->output = &output;
  if (data) {
    state->inputData = data;
    state->inputPos = 0;
    state->inputLeft = length;
    state->LZWEncodeStep(1);
    return;
  }
  state->LZWEncodeStep(2);
  state.reset();
}

}  // namespace tessaly
