/*
 * Tests how the program turns numbers and dates into text and back, how it reads and writes GBK
 * text, and how RunHandler turns exceptions into message boxes. Each case pairs a value with the
 * exact text expected. Each refused input must throw EConvertError, whose text quotes the input in
 * that kind's message. The last test repeats number reading and writing under a comma-decimal
 * locale.
 */
#include <gtest/gtest.h>

#include "platform/gbk.h"
#include "platform/handler.h"
#include "platform/textformat.h"
#include "support/commalocale.h"
#include "support/scripted.h"

using namespace tessaly;

TEST(TextFormat, GeneralNumberForm) {
  struct Case {
    long double v;
    const char* text;
  } cases[] = {
      {0, "0"},
      {7.5L, "7.5"},
      {3.0L * 2.5L, "7.5"},
      {0.1L + 0.2L, "0.3"},
      {100, "100"},
      {-0.5L, "-0.5"},
      {1e14L, "100000000000000"},
      {1e15L, "1E15"},
      {1e20L, "1E20"},
      {0.0001L, "0.0001"},
      {0.00001L, "0.00001"},
      {0.00005L, "0.00005"},
      {0.000005L, "5E-6"},
      {1e-6L, "1E-6"},
      {1.5e-7L, "1.5E-7"},
      {123456789.123456789L, "123456789.123457"},
      {static_cast<double>(0.125), "0.125"},
      {2.675, "2.675"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v), QString(c.text)) << c.text;
}

// 0.125 gives 0.13 and -0.125 gives -0.13, so halves go away from zero. -0.004 gives 0.00 with no
// minus sign. The double 2.675 lies just below 2.675, so it gives 2.67 here, though FloatToStr
// shows it as 2.675.
TEST(TextFormat, FixedTwoDecimalsRoundsHalfAwayFromZero) {
  struct Case {
    long double v;
    const char* text;
  } cases[] = {
      {7.5L, "7.50"},      {0.125L, "0.13"},     {0.375L, "0.38"},  {0, "0.00"},
      {-0.125L, "-0.13"},  {0.004L, "0.00"},     {-0.004L, "0.00"}, {0.005L, "0.01"},
      {99.995L, "100.00"}, {1234.5L, "1234.50"}, {2.675, "2.67"},   {1e6L, "1000000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatFloat00(c.v), QString(c.text)) << c.text;
}

TEST(TextFormat, ParsingAndItsErrors) {
  EXPECT_EQ(StrToFloat(" 2.5 "), 2.5L);
  EXPECT_EQ(StrToFloat("-1e3"), -1000.0L);
  EXPECT_EQ(StrToFloat(".5"), 0.5L);
  EXPECT_EQ(StrToFloat("1.7e308"), 1.7e308L);  // still a double
  EXPECT_EQ(StrToInt("41"), 41);
  EXPECT_EQ(StrToInt("-7"), -7);
  // 1.7e308 is accepted, but 1e309 and -1E400, which a double cannot hold, are refused, as are a
  // comma, two points, a bare exponent, INF and nan.
  for (const char* bad : {"", "abc", "1,5", "1.2.3", "e5", "1e309", "-1E400", "INF", "nan"}) {
    try {
      StrToFloat(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Text(), QString("'%1' is not a valid floating point value").arg(bad));
    }
  }
  for (const char* bad : {"", "1.5", "x", "99999999999"}) {
    try {
      StrToInt(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Text(), QString("'%1' is not a valid integer value").arg(bad));
    }
  }
}

// Reading accepts a one-digit month, day and hour. Writing pads the month and day, leaves the hour
// unpadded and drops the time at midnight.
TEST(TextFormat, DatesAndTimes) {
  EXPECT_EQ(StrToDateTime("2008-03-07"), QDateTime(QDate(2008, 3, 7), QTime(0, 0)));
  EXPECT_EQ(StrToDateTime("2008-3-7 9:05:01"), QDateTime(QDate(2008, 3, 7), QTime(9, 5, 1)));
  EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2008, 3, 7), QTime(0, 0))), "2008-03-07");
  EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2008, 3, 7), QTime(9, 5, 1))), "2008-03-07 9:05:01");
  for (const char* bad : {"", "2008-02-30", "abc", "2008/03/07", "2008-03-07 25:00"}) {
    try {
      StrToDateTime(bad);
      ADD_FAILURE() << bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Text(), QString("'%1' is not a valid date and time").arg(bad));
    }
  }
}

TEST(Gbk, RoundTripsChineseText) {
  QString text = QStringLiteral("交款单位 ABC 票据");
  QByteArray gbk = ToGbk(text);
  EXPECT_EQ(gbk.left(2), QByteArray("\xBD\xBB"));  // 交
  EXPECT_EQ(FromGbk(gbk), text);
}

// RunHandler returns true only when the body ends normally. SilentStop ends it with no box. An
// AppError shows one error box, with a full stop added unless the text already ends in one.
TEST(RunHandler, StopsQuietlyOrShowsTheError) {
  test::ScriptedPrompts prompts;
  EXPECT_FALSE(RunHandler([] { throw SilentStop(); }));
  EXPECT_TRUE(prompts.boxes.empty());
  EXPECT_FALSE(RunHandler([] { throw AppError("no such table: wy_djb"); }));
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "error");
  EXPECT_EQ(prompts.boxes[0].caption, "Quillet");
  EXPECT_EQ(prompts.boxes[0].text, "no such table: wy_djb.");
  EXPECT_FALSE(RunHandler([] { throw AppError("done."); }));
  EXPECT_EQ(prompts.LastText(), "done.");
  EXPECT_TRUE(RunHandler([] {}));
}

TEST(TextFormat, NumbersIgnoreACommaLocale) {
  long double parsed = 0;
  bool commaRefused = false;
  QString fixed, general;
  // The results are kept and checked after WithCommaLocale returns. A false result means the
  // locale could not be set, so the test is skipped.
  if (!test::WithCommaLocale([&] {
        parsed = StrToFloat("2.5");
        long double v;
        commaRefused = !TryStrToFloat("2,5", v);
        fixed = FixedText(-1234.25L, 2);
        general = FloatToStr(-1234.25L);
      }))
    GTEST_SKIP() << "de_DE cannot be made here";
  EXPECT_EQ(parsed, 2.5L);
  EXPECT_TRUE(commaRefused);
  EXPECT_EQ(fixed, "-1234.25");
  EXPECT_EQ(general, "-1234.25");
}
