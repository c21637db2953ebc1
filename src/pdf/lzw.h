#pragma once
// LZW coder for PDF's LZWDecode filter (EarlyChange 1): codes of 9 to 12
// bits, most significant bit first, 256 clears the table, 257 ends the data.
// Data may arrive in pieces of any length; splitting the input differently
// never changes the output.  The string table is an open-addressed hash of
// 5,003 slots searched by double hashing; coded bytes leave in blocks of 254.
#include <QIODevice>
#include <cstdint>
#include <memory>

namespace tessaly {

struct TLZWEncoderState {
  static constexpr int32_t kTableSize = 5003;  // a prime
  static constexpr int32_t kHashShift = 4;
  static constexpr int32_t kInitialWidth = 9;
  static constexpr int32_t kClearCode = 256;
  static constexpr int32_t kEndCode = 257;
  static constexpr int32_t kFirstCode = 258;
  static constexpr int32_t kTableLimit = 4094;  // the table is cleared instead of reaching it
  static constexpr int32_t kBlockSize = 254;

  QIODevice* output = nullptr;
  const uint8_t* inputData = nullptr;
  int32_t inputPos = 0;
  int32_t inputLeft = 0;
  int32_t codeWidth = kInitialWidth;
  int32_t widthLimitCode = (1 << kInitialWidth) - 1;
  int32_t nextCode = kFirstCode;
  int32_t clearPending = 0;
  int32_t prefix = -1;  // code of the longest string matched so far; -1 before the first byte
  uint32_t bitAccumulator = 0;  // pending bits, gathered from the most significant end
  int32_t bitCount = 0;         // 0 to 31 between calls
  int32_t bufferCount = 0;
  uint8_t outputBuffer[256];
  // The string table: the key of each slot (a string's last byte times
  // 4,096 plus the code of the string before it; -1 marks an empty slot) and
  // the string's code.
  int32_t hashKeys[kTableSize];
  uint16_t hashCodes[kTableSize];

  // An index of the strings made of one repeated non-zero byte (a white
  // background is long runs of 0xFF).  Such a string, once in the table, is
  // always found again until the table is cleared, so a run of input bytes
  // can be matched in one step instead of one table lookup per byte; the
  // codes written are the same.  runByte/runLen tell for each code whether
  // its string is such a run; runTop is the longest run of each byte in the
  // table; runCodes[byte * 4096 + length] is the code of that run.
  uint8_t runByte[4096];
  uint16_t runLen[4096];
  uint16_t runTop[256];
  std::unique_ptr<uint16_t[]> runCodes;

  // The coder body: mode 0 starts the code stream and codes the current
  // piece, 1 codes a further piece, 2 ends the code stream.
  void LZWEncodeStep(int mode);
  // The next byte of the current piece, or -1 when it is used up.
  int32_t LZWNextByte();
  void LZWResetHash(int32_t size);
  // Packs one code at the current width, then widens (one code early) or,
  // after a clear code, returns to 9 bits.  The end code also flushes.
  void LZWPutCode(int32_t code);
  void LZWClearTable();
  void LZWPutByte(uint8_t b);
  void LZWFlushBuffer();

 private:
  void CodePiece();
  void ResetRuns();
};

// The one entry point.  With state empty: starts a new code stream into
// output and codes the piece; the state then lives in `state`.  With state
// given and data given: codes the next piece.  With state given and data
// nullptr: ends the code stream, writes every buffered byte and frees the
// state.  Write errors of the output (PdfWriteError) reach the caller.
void LZWEncodeChunk(const uint8_t* data, int32_t length, QIODevice& output,
                    std::unique_ptr<TLZWEncoderState>& state);

}  // namespace tessaly
