#include "pdf/lzw.h"

#include <cstring>

#include "pdf/pdfobjects.h"

namespace tessaly {

using S = TLZWEncoderState;

int32_t S::LZWNextByte() {
  if (inputLeft <= 0) return -1;
  --inputLeft;
  return inputData[inputPos++];
}

void S::LZWResetHash(int32_t size) {
  // Every byte 0xFF makes the Int32 -1.
  std::memset(hashKeys, 0xFF, sizeof(int32_t) * size_t(size));
}

void S::LZWFlushBuffer() {
  if (bufferCount > 0) {
    PdfWrite(*output, reinterpret_cast<const char*>(outputBuffer), bufferCount);
    bufferCount = 0;
  }
}

void S::LZWPutByte(uint8_t b) {
  outputBuffer[bufferCount++] = b;
  if (bufferCount >= kBlockSize) LZWFlushBuffer();
}

inline void PutCodeInline(S& s, int32_t code) {
  // Keep the pending bits at the top, put the code's bits right below them.
  uint32_t acc = s.bitCount ? s.bitAccumulator & ~(0xFFFFFFFFu >> s.bitCount) : 0;
  acc |= uint32_t(code) << (32 - s.codeWidth - s.bitCount);
  int32_t count = s.bitCount + s.codeWidth;
  while (count >= 8) {
    s.outputBuffer[s.bufferCount++] = uint8_t(acc >> 24);
    if (s.bufferCount >= S::kBlockSize) s.LZWFlushBuffer();
    acc <<= 8;
    count -= 8;
  }
  s.bitAccumulator = acc;
  s.bitCount = count;
  // Width change after every code: one code earlier than the table forces
  // (early change), and back to 9 bits once a clear code is out.
  if (s.nextCode >= s.widthLimitCode || s.clearPending) {
    if (s.clearPending) {
      s.codeWidth = S::kInitialWidth;
      s.widthLimitCode = (1 << S::kInitialWidth) - 1;
      s.clearPending = 0;
    } else {
      ++s.codeWidth;
      s.widthLimitCode = (1 << s.codeWidth) - 1;
    }
  }
  if (code == S::kEndCode) {
    // The rest as whole bytes, the last one padded with 0 bits.
    while (s.bitCount > 0) {
      s.LZWPutByte(uint8_t(s.bitAccumulator >> 24));
      s.bitAccumulator <<= 8;
      s.bitCount = s.bitCount > 8 ? s.bitCount - 8 : 0;
    }
    s.bitAccumulator = 0;
    s.LZWFlushBuffer();
  }
}

void S::LZWPutCode(int32_t code) { PutCodeInline(*this, code); }

void S::LZWClearTable() {
  LZWResetHash(kTableSize);
  nextCode = kClearCode + 2;
  clearPending = 1;
  LZWPutCode(kClearCode);
}

// Codes the rest of the current piece.  The prefix stays for the next piece.
void S::CodePiece() {
  if (prefix < 0) {
    prefix = LZWNextByte();
    if (prefix < 0) return;
  }
  const uint8_t* p = inputData + inputPos;
  const uint8_t* const end = p + inputLeft;
  int32_t ent = prefix;
  int32_t* const keys = hashKeys;
  uint16_t* const codes = hashCodes;
  while (p < end) {
    const int32_t c = *p++;
    const int32_t key = (c << 12) + ent;
    int32_t slot = (c << kHashShift) ^ ent;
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
    PutCodeInline(*this, ent);
    ent = c;
    if (nextCode >= kTableLimit) {
      LZWClearTable();
    } else {
      codes[slot] = uint16_t(nextCode++);
      keys[slot] = key;
    }
  }
  prefix = ent;
  inputPos = int32_t(end - inputData);
  inputLeft = 0;
}

void S::LZWEncodeStep(int mode) {
  if (mode == 0) {
    codeWidth = kInitialWidth;
    widthLimitCode = (1 << kInitialWidth) - 1;
    nextCode = kFirstCode;
    clearPending = 0;
    prefix = LZWNextByte();
    LZWResetHash(kTableSize);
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
