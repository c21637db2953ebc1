#include "frame/pinyin.h"

#include "platform/gbk.h"

namespace tessaly {

namespace {

// A reading: a piece of static text (or of the input itself); never owned.
struct Reading {
  const char* data = nullptr;
  int size = 0;
};

// Single bytes that pass unchanged: ! " # $ % & ( ) * + - . 0-9 : < > ? @ A-Z [ ] ^ a-z.
constexpr bool InPassSet(unsigned char b) {
  return (b >= 0x21 && b <= 0x26) || (b >= 0x28 && b <= 0x2B) || b == 0x2D || b == 0x2E ||
         (b >= 0x30 && b <= 0x3A) || b == 0x3C || (b >= 0x3E && b <= 0x5B) || b == 0x5D ||
         b == 0x5E || (b >= 0x61 && b <= 0x7A);
}

// Full-width characters of row A3 that pass, as ASCII trail - 0x80:
// （ ） ０-９ Ａ-Ｚ ［ ］ ａ-ｚ.
constexpr bool FullWidthPasses(unsigned char trail) {
  return trail == 0xA8 || trail == 0xA9 || (trail >= 0xB0 && trail <= 0xB9) ||
         (trail >= 0xC1 && trail <= 0xDA) || trail == 0xDB || trail == 0xDD ||
         (trail >= 0xE1 && trail <= 0xFA);
}

// kAscii[b] == b, so a one-byte reading can point into it.
struct AsciiTable {
  char bytes[128];
  constexpr AsciiTable() : bytes() {
    for (int i = 0; i < 128; ++i) bytes[i] = static_cast<char>(i);
  }
};
constexpr AsciiTable kAscii;

constexpr const char* kNumberTexts[21] = {"",   "1",  "2",  "3",  "4",  "5",  "6",
                                          "7",  "8",  "9",  "10", "11", "12", "13",
                                          "14", "15", "16", "17", "18", "19", "20"};

// Numbered symbols of row A2: ⅰ-ⅹ, ⒈-⒛, ⑴-⒇, ①-⑩, ㈠-㈩, Ⅰ-Ⅻ.  0 = none.
constexpr int NumberedSymbol(unsigned char trail) {
  if (trail >= 0xA1 && trail <= 0xAA) return trail - 0xA0;
  if (trail >= 0xB1 && trail <= 0xC4) return trail - 0xB0;
  if (trail >= 0xC5 && trail <= 0xD8) return trail - 0xC4;
  if (trail >= 0xD9 && trail <= 0xE2) return trail - 0xD8;
  if (trail >= 0xE5 && trail <= 0xEE) return trail - 0xE4;
  if (trail >= 0xF1 && trail <= 0xFC) return trail - 0xF0;
  return 0;
}

// Latin transliteration of the 24 Greek letters, capitals A6A1-A6B8 and
// small letters A6C1-A6D8, in alphabet order.
constexpr const char* kGreek[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i",  "k",  "l",  "m",
                                    "n", "x", "o", "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o"};

Reading Text(const char* text) {
  int n = 0;
  while (text[n] != '\0') ++n;
  return {text, n};
}

Reading ReadingOf(const char* bytes, int count) {
  if (bytes == nullptr || count < 1) return {};
  const auto lead = static_cast<unsigned char>(bytes[0]);
  const auto trail = count >= 2 ? static_cast<unsigned char>(bytes[1]) : 0;
  if (count < 2 || lead < 0x81 || trail < 0x40) {
    if (InPassSet(lead)) return {&kAscii.bytes[lead], 1};
    return {};
  }
  // Double-byte character.  Lead and trail 0xFF lie outside every table.
  if (lead == 0xFF || trail == 0xFF) return {};
  switch (lead) {
    case 0xA2: return Text(kNumberTexts[NumberedSymbol(trail)]);
    case 0xA3:
      if (FullWidthPasses(trail)) return {&kAscii.bytes[trail - 0x80], 1};
      return {};
    case 0xA6:
      if (trail >= 0xA1 && trail <= 0xB8) return Text(kGreek[trail - 0xA1]);
      if (trail >= 0xC1 && trail <= 0xD8) return Text(kGreek[trail - 0xC1]);
      return {};
    default: {
      const int k = pinyin_tables::kIndex[(lead - 0x81) * pinyin_tables::kColumns + (trail - 0x40)];
      if (k <= 0 || k > pinyin_tables::kSyllableCount) return {};
      const auto& s = pinyin_tables::kSyllables[k - 1];
      return {s.letters, s.length};
    }
  }
}

}  // namespace

bool IsGbkLeadByte(unsigned char byte) { return byte >= 0x81; }

QByteArray CharPinyin(const char* bytes, int count) {
  const Reading r = ReadingOf(bytes, count);
  return QByteArray(r.data, r.size);
}

QByteArray PinyinFirstLetter(const char* bytes, int count) {
  const Reading r = ReadingOf(bytes, count);
  return r.size > 0 ? QByteArray(r.data, 1) : QByteArray();
}

QByteArray PinyinInitials(const QByteArray& gbk) {
  QByteArray key;
  key.reserve(gbk.size());
  const char* p = gbk.constData();
  const qsizetype length = gbk.size();
  qsizetype i = 0;
  while (i < length) {
    const int n = IsGbkLeadByte(static_cast<unsigned char>(p[i])) && i + 1 < length ? 2 : 1;
    const Reading r = ReadingOf(p + i, n);
    if (r.size > 0) key.append(r.data[0]);
    i += n;
  }
  return key;
}

QString PinyinInitials(const QString& text) {
  return QString::fromLatin1(PinyinInitials(ToGbk(text)));
}

}  // namespace tessaly
