/*
 * Tests the pinyin helpers from frame/pinyin.h. PinyinInitials builds a key of first letters from
 * a QString or from GBK bytes. CharPinyin gives the reading of one single- or double-byte
 * character, and PinyinFirstLetter gives its first letter. The local helpers Bytes and Pinyin
 * build raw byte pairs. InReadingArea states which double-byte codes must have a reading, so the
 * last test can sweep the whole double-byte space against it. Rows 0xA2, 0xA3 and 0xA6 follow
 * their own rules and have separate tests.
 */
#include <gtest/gtest.h>
#include <QRegularExpression>

#include "frame/pinyin.h"
#include "platform/gbk.h"

using namespace tessaly;

namespace {

QByteArray Bytes(std::initializer_list<int> bytes) {
  QByteArray b;
  // Each int is narrowed to char, so only its low byte is kept; values from 0x80 up become
  // negative chars.
  for (int v : bytes) b.append(static_cast<char>(v));
  return b;
}

QByteArray Pinyin(int lead, int trail) {
  const QByteArray b = Bytes({lead, trail});
  return CharPinyin(b.constData(), 2);
}

// The areas of the GBK double-byte space whose characters have a reading.
bool InReadingArea(int lead, int trail) {
  // For example, lead 0xB0 and trail 0xA1 give code 0xB0A1.
  const int code = lead << 8 | trail;
  // Trail 0x7F never has a reading in any area.
  if (trail == 0x7F) return false;
  // These lead ranges do not check for trail bytes below 0x40. The sweep that calls this function
  // starts its trail bytes at 0x40.
  if (lead >= 0xB0 && lead <= 0xF7 && trail >= 0xA1) return code < 0xD7FA || code > 0xD7FE;
  if (lead >= 0x81 && lead <= 0xA0) return code != 0x83C0;
  if (lead >= 0xAA && lead <= 0xFD && trail <= 0xA0)
    return code != 0xAD9F && (code < 0xFD9C || code > 0xFDA0);
  return false;
}

}  // namespace

// Each text is checked twice, as a QString and as its GBK bytes, and each form returns a key of
// its own type. Numbered symbols add only the first character of their number: "⒛" gives "2" and
// "⑾" gives "1".
TEST(PinyinInitials, KeysOfTexts) {
  struct Case {
    const char* text;
    const char* key;
  } cases[] = {
      {"交款单位", "jkdw"},
      {"中国", "zg"},
      {"齐鲁", "ql"},
      {"ABC公司", "ABCgs"},
      {"A座3楼", "Az3l"},
      {"ＡＢ１２", "AB12"},
      {"中 国", "zg"},
      {"中,国", "zg"},
      {"中（北）", "z(b)"},
      {"③号", "3h"},
      {"⒛", "2"},
      {"⑾", "1"},
      {"Ⅻ", "1"},
      {"β", "b"},
      {"Β", "b"},
      {"β, Β", "bb"},
      {"Φ", "p"},
      {"Ωω", "oo"},
      {"", ""},
      // Dropped: blank, underscore, comma, slash, apostrophe, and the full-width
      // punctuation even where its single-byte form passes.
      {"A B_C,D/E'F！G，H．I：J？K", "ABCDEFGHIJK"},
      {"a.b-c(d)e+f:g<h>i?j@k[l]m^n!o\"p#q$r%s&t*u", "a.b-c(d)e+f:g<h>i?j@k[l]m^n!o\"p#q$r%s&t*u"},
      {"x;y=z\\w`v{u|t}s~", "xyzwvuts"},
      // Symbols without a reading: full-width space, brackets, kana, box drawing.
      {"中\u3000【国】あア┼", "zg"},
      // Characters outside GBK give nothing; their neighbours stay.
      {"A😀B\U00020000C", "ABC"},
      // Readings: several-reading characters take their most common one.
      {"银行长重乐", "yxzzl"},
      {"女绿", "nl"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(PinyinInitials(text), QString::fromLatin1(c.key)) << c.text;
    EXPECT_EQ(PinyinInitials(ToGbk(text)), QByteArray(c.key)) << c.text;
  }
}

// A lead byte always takes the next byte as its trail. For {0xB0, '1', 'A'}, the pair 0xB0 '1' has
// no reading and 'A' stands on its own, giving "A". A lone lead byte at the end is dropped.
TEST(PinyinInitials, LeadBytesTakeTheirTrailWhateverItIs) {
  struct Case {
    QByteArray bytes;
    QByteArray key;
  } cases[] = {
      {Bytes({'A', 0xB0}), "A"},  // lone lead byte at the end
      {Bytes({0xB0}), ""},
      {Bytes({0xB0, '1', 'A'}), "A"},               // lead + byte below 0x40: neither gives
      {Bytes({0x81, 0x30, 0x81, 0x30, 'Z'}), "Z"},  // a GB18030 four-byte character
      {Bytes({0xB0, 0xA1, 0xB0}), "a"},
      {Bytes({0xB0, 0xFF, 'Q'}), "Q"},  // lead + 0xFF
      {Bytes({0xFF, 0xFF, 0xFF}), ""},
      {Bytes({0x80, 'k'}), "k"},  // 0x80 is no lead byte and gives nothing
      {Bytes({0xB0, 0x7F}), ""},
      {Bytes({'a', 0x00, 'b', 0x1F, 0x7F, 'c'}), "abc"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PinyinInitials(c.bytes), c.key) << c.bytes.toHex().constData();
}

// Each code is first decoded and compared with its character, so the table can't drift from the
// codes. The first letter is the first byte of the reading, and ü is written as v.
TEST(CharPinyin, SampleReadings) {
  struct Case {
    int code;
    const char* reading;
    const char* character;
  } cases[] = {
      {0xB0A1, "a", "啊"},
      {0xB9FA, "guo", "国"},
      {0xBDBB, "jiao", "交"},
      {0xBFEE, "kuan", "款"},
      {0xB5A5, "dan", "单"},
      {0xCEBB, "wei", "位"},
      {0xD6D0, "zhong", "中"},
      {0x8156, "yi", "乂"},
      {0xF7FE, "zha", "齄"},
      {0xC5AE, "nv", "女"},
      {0xC2CC, "lv", "绿"},
      {0xD7F9, "zuo", "座"},
      // Unit characters without a Mandarin reading in Unihan (hand table).
      {0x83C4, "baike", "兡"},
      {0xAD97, "shiwa", "瓧"},
      {0x86ED, "jialun", "嗧"},
  };
  for (const auto& c : cases) {
    const int lead = c.code >> 8, trail = c.code & 0xFF;
    ASSERT_EQ(FromGbk(Bytes({lead, trail})), QString::fromUtf8(c.character)) << c.character;
    EXPECT_EQ(Pinyin(lead, trail), QByteArray(c.reading)) << c.character;
    const QByteArray b = Bytes({lead, trail});
    EXPECT_EQ(PinyinFirstLetter(b.constData(), 2), QByteArray(c.reading, 1)) << c.character;
  }
}

TEST(CharPinyin, SingleBytesPassOnlyTheirSet) {
  const QByteArray passSet =
      "!\"#$%&()*+-.0123456789:<>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^abcdefghijklmnopqrstuvwxyz";
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    // The b != 0 test keeps the NUL byte out of the expected passes, whatever contains reports for
    // it.
    const QByteArray expected =
        passSet.contains(byte) && b != 0 ? QByteArray(1, byte) : QByteArray();
    EXPECT_EQ(CharPinyin(&byte, 1), expected) << b;
    EXPECT_EQ(PinyinFirstLetter(&byte, 1), expected) << b;
    // Every byte from 0x81 to 0xFF counts as a lead byte, and 0x80 does not.
    EXPECT_EQ(IsGbkLeadByte(static_cast<unsigned char>(b)), b >= 0x81) << b;
  }
  // A non-lead first byte with count 2 is read as that byte alone.
  EXPECT_EQ(CharPinyin("Ab", 2), QByteArray("A"));
  EXPECT_EQ(CharPinyin("", 0), QByteArray());
}

// In row 0xA3, a passing trail t from 0xA1 to 0xFE gives the single byte t − 0x80. For example,
// trail 0xC1 gives 0x41, which is 'A'.
TEST(CharPinyin, FullWidthRowPassesBracketsDigitsAndLetters) {
  const QString passing = QString::fromUtf8(
      "（）０１２３４５６７８９ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ［］"
      "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ");
  int passed = 0;
  for (int trail = 0x40; trail <= 0xFF; ++trail) {
    const QString ch = FromGbk(Bytes({0xA3, trail}));
    QByteArray expected;
    if (trail >= 0xA1 && trail <= 0xFE && passing.contains(ch)) {
      expected = QByteArray(1, static_cast<char>(trail - 0x80));
      ++passed;
    }
    EXPECT_EQ(Pinyin(0xA3, trail), expected) << std::hex << trail;
  }
  // Every passing character was met exactly once, so the string and the row agree.
  EXPECT_EQ(passed, passing.size());
}

// The expected array is indexed by trail byte, and trails outside the runs stay empty. For
// example, trail 0xB1 + 19 = 0xC4 gives "20", and its first letter is "2".
TEST(CharPinyin, NumberedSymbolRowGivesTheNumbers) {
  // First trail byte, symbol count, character of the first.
  struct Run {
    int first;
    int count;
    const char* symbol;
  } runs[] = {
      {0xA1, 10, "ⅰ"}, {0xB1, 20, "⒈"},  {0xC5, 20, "⑴"},
      {0xD9, 10, "①"}, {0xE5, 10, "㈠"}, {0xF1, 12, "Ⅰ"},
  };
  QByteArray expected[256];
  for (const auto& r : runs) {
    EXPECT_EQ(FromGbk(Bytes({0xA2, r.first})), QString::fromUtf8(r.symbol));
    for (int i = 0; i < r.count; ++i) expected[r.first + i] = QByteArray::number(i + 1);
  }
  for (int trail = 0x40; trail <= 0xFF; ++trail) {
    EXPECT_EQ(Pinyin(0xA2, trail), expected[trail]) << std::hex << trail;
    const QByteArray b = Bytes({0xA2, trail});
    EXPECT_EQ(PinyinFirstLetter(b.constData(), 2), expected[trail].left(1)) << std::hex << trail;
  }
}

// Capital and small letters share a transliteration. Capitals sit at 0xA1 + i and smalls at 0xC1 +
// i, so trail 0xA8 (i = 7) gives "th", as does 0xC8.
TEST(CharPinyin, GreekRowGivesTransliterations) {
  const char* latin[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i",  "k",  "l",  "m",
                           "n", "x", "o", "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o"};
  const QString capitals = QString::fromUtf8("ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩ");
  const QString smalls = QString::fromUtf8("αβγδεζηθικλμνξοπρστυφχψω");
  QByteArray expected[256];
  for (int i = 0; i < 24; ++i) {
    ASSERT_EQ(FromGbk(Bytes({0xA6, 0xA1 + i})), capitals.mid(i, 1));
    ASSERT_EQ(FromGbk(Bytes({0xA6, 0xC1 + i})), smalls.mid(i, 1));
    expected[0xA1 + i] = expected[0xC1 + i] = latin[i];
  }
  for (int trail = 0x40; trail <= 0xFF; ++trail)
    EXPECT_EQ(Pinyin(0xA6, trail), expected[trail]) << std::hex << trail;
}

// The sweep covers lead bytes 0x81 to 0xFE and trail bytes 0x40 to 0xFE. Every reading must be one
// to six lowercase letters, and a code must have a reading exactly where InReadingArea says so.
TEST(CharPinyin, ReadingsCoverExactlyTheChineseCharacterAreas) {
  static const QRegularExpression syllable("^[a-z]{1,6}$");
  int readings = 0, misplaced = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    if (lead == 0xA2 || lead == 0xA3 || lead == 0xA6) continue;  // rows with their own rules
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const QByteArray r = Pinyin(lead, trail);
      if (!r.isEmpty()) {
        ++readings;
        EXPECT_TRUE(syllable.match(QString::fromLatin1(r)).hasMatch()) << std::hex << lead << trail;
      }
      // A mismatch is an empty reading inside an area or a reading outside every area. After 21 of
      // them the test returns, so the log stays short.
      if (r.isEmpty() == InReadingArea(lead, trail)) {
        ++misplaced;
        ADD_FAILURE() << "reading of " << std::hex << lead << trail << ": " << r.constData();
        if (misplaced > 20) return;
      }
    }
  }
  // The total pins the number of readings, so a table that gains or loses entries fails here even
  // when every area still matches.
  EXPECT_EQ(readings, 20900);
  // Trail bytes below 0x40 and 0xFF, and lead byte 0xFF, give nothing.
  for (int lead = 0x81; lead <= 0xFF; ++lead) {
    for (int trail : {0x00, 0x30, 0x3F, 0xFF}) EXPECT_TRUE(Pinyin(lead, trail).isEmpty());
    EXPECT_TRUE(Pinyin(0xFF, lead).isEmpty());
  }
}
