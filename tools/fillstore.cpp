// Fills a store made by the store maker with years of realistic receipts, for
// the benchmarks: payer units with Chinese names and their pinyin initials,
// collection items with units, and receipts spread evenly over the days that
// end today (100 a day by default).  Usage:
//   fillstore FILE --receipts N [--payers P] [--per-day D] [--seed S]
#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>

#include "frame/pinyin.h"

namespace {

// Prints the text to stderr under the tool's name and returns 1, so callers can write either
// `return Fail(...)` or `rc = Fail(...)`.
int Fail(const QString& text) {
  std::fprintf(stderr, "fillstore: %s\n", qPrintable(text));
  return 1;
}

// A payer name joins one place, one name and one kind, giving 26 × 30 × 15 = 11700 different names
// before a branch suffix is needed.
const char* const kPlaces[] = {"北京", "上海", "广州", "深圳",   "杭州", "南京", "成都",
                               "武汉", "西安", "重庆", "天津",   "苏州", "长沙", "郑州",
                               "青岛", "沈阳", "济南", "合肥",   "福州", "昆明", "大连",
                               "厦门", "宁波", "无锡", "石家庄", "南昌"};
const char* const kNames[] = {"华润", "恒信", "宏达", "金源", "东方", "新世纪", "中联", "永安",
                              "鑫隆", "和平", "长城", "光明", "瑞丰", "天成",   "佳美", "兴业",
                              "利民", "泰和", "嘉禾", "同仁", "海纳", "博远",   "盛世", "锦程",
                              "安居", "顺达", "万福", "春晖", "明德", "振华"};
const char* const kKinds[] = {
    "物业管理有限公司", "商贸有限公司", "科技有限公司", "建筑工程有限公司", "餐饮服务部",
    "实验学校",         "超市",         "汽车维修厂",   "医药连锁店",       "印刷厂",
    "电子商行",         "服装店",       "装饰工程部",   "幼儿园",           "宾馆"};
struct Item {
  const char* name;
  const char* unit;
  // Each unit price is drawn uniformly between these bounds and then rounded to cents.
  double lo, hi;  // unit price range
};
const Item kItems[] = {
    {"水费", "吨", 2.5, 6.0},     {"电费", "度", 0.5, 1.2},       {"物业费", "月", 80, 900},
    {"停车费", "月", 100, 400},   {"卫生费", "月", 10, 60},       {"租金", "月", 800, 12000},
    {"取暖费", "平方米", 18, 30}, {"燃气费", "立方米", 2.2, 3.5}, {"维修基金", "平方米", 20, 60},
    {"押金", "次", 200, 5000},    {"网络费", "月", 50, 300},      {"装修管理费", "次", 300, 2000}};
const char* const kMethods[] = {"现金", "支票", "信用卡", "其它"};
// One person is drawn per receipt and fills all four person columns.
const char* const kPeople[] = {"王芳", "李娜", "张伟", "刘洋", "陈静", "杨磊", "赵敏", "黄强"};

// Rounds to two decimals: 3.14159 becomes 314.159, then 314, then 3.14.
double Cents(double v) { return std::round(v * 100) / 100; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  QString file;
  int receipts = -1, payers = 2000, perDay = 100;
  unsigned seed = 1;
  for (int i = 0; i < args.size(); ++i) {
    // Takes the next argument as the value. toInt gives 0 for text that is not a number, so only
    // positive values make this branch succeed, and a `--seed 0` is rejected too.
    auto number = [&](int& out) {
      return i + 1 < args.size() && (out = args[++i].toInt(), out > 0);
    };
    int s = 0;
    if (args[i] == "--receipts" && number(receipts)) continue;
    if (args[i] == "--payers" && number(payers)) continue;
    if (args[i] == "--per-day" && number(perDay)) continue;
    if (args[i] == "--seed" && number(s)) {
      seed = unsigned(s);
      continue;
    }
    if (file.isEmpty() && !args[i].startsWith("--")) {
      file = args[i];
      continue;
    }
    return Fail("usage: fillstore FILE --receipts N [--payers P] [--per-day D] [--seed S]");
  }
  // receipts stays at -1 unless given, so the count is required.
  if (file.isEmpty() || receipts < 0)
    return Fail("usage: fillstore FILE --receipts N [--payers P] [--per-day D] [--seed S]");

  std::mt19937 rng(seed);
  // Draws from 0 to n-1. n must be positive; the payer list is never empty when used, because
  // payers is positive and a failed insert stops the receipt loop.
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };

  int rc = 0;
  {
    // Uses a named connection, and the handles live in the inner block, so removeDatabase at the
    // end runs with no handle still open.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
    db.setDatabaseName(file);
    if (!db.open()) return Fail(db.lastError().text());
    // A single transaction makes the fill all-or-nothing; it is committed or rolled back at the
    // end.
    db.transaction();
    QSqlQuery q(db);
    // Payer units: place, name and kind, made unique by a branch number.
    QStringList names;
    q.prepare("insert into wy_jkdwb(jkdwmc, pyzjh) values(?, ?)");
    for (int i = 0; i < payers && rc == 0; ++i) {
      QString name = QString::fromUtf8(kPlaces[pick(std::size(kPlaces))]) +
                     QString::fromUtf8(kNames[pick(std::size(kNames))]) +
                     QString::fromUtf8(kKinds[pick(std::size(kKinds))]);
      // Only a repeated name gets a suffix built from its own index, so suffixed names cannot meet
      // each other or a plain name.
      if (names.contains(name)) name += QStringLiteral("第%1分部").arg(i);
      names << name;
      q.addBindValue(name);
      q.addBindValue(tessaly::PinyinInitials(name));
      if (!q.exec()) rc = Fail(q.lastError().text());
    }
    q.prepare("insert into x_spmcb(bh, mc, dw) values(?, '', ?)");
    for (const Item& item : kItems) {
      q.addBindValue(QString::fromUtf8(item.name));
      q.addBindValue(QString::fromUtf8(item.unit));
      if (rc == 0 && !q.exec()) rc = Fail(q.lastError().text());
    }
    // Initials are worked out once per payer here, so the receipt loop can reuse them by index.
    QStringList initials;
    for (const QString& n : names) initials << tessaly::PinyinInitials(n);

    // Receipts: per-day receipts on each day up to today, oldest first.
    const int days = (receipts + perDay - 1) / perDay;
    const QDate first = QDate::currentDate().addDays(-(days - 1));
    q.prepare(
        "insert into wy_djb(xh, sddh, jkdw, drq, kxnr1, kxnr2, kxnr3, kxnr4, je1, je2, je3, je4, "
        "hjje, bz, "
        "jffs, kj, jz, cn, jsr, pyzjh, sflb6, sflb7, sflb8, sflb9, bh1, bh2, bh3, bh4, sl1, sl2, "
        "sl3, sl4, "
        "dj1, dj2, dj3, dj4, bh5, sflb10, sl5, dj5, je5) values(?, ?, ?, ?, '', '', '', '', ?, ?, "
        "?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Receipt n falls on day n / perDay, so with 100 a day, receipts 0–99 go on the first day and
    // 200–249 go on today.
    for (int n = 0; n < receipts && rc == 0; ++n) {
      const int payer = pick(int(names.size()));
      // Each receipt has one to three item rows. The rest of the five slots stay empty strings and
      // zeros, so slots 4 and 5 are never filled.
      const int rows = 1 + pick(3);
      QString item[5], unit[5];
      double sl[5] = {}, dj[5] = {}, je[5] = {};
      double total = 0;
      for (int r = 0; r < rows; ++r) {
        const Item& it = kItems[pick(std::size(kItems))];
        item[r] = QString::fromUtf8(it.name);
        unit[r] = QString::fromUtf8(it.unit);
        sl[r] = 1 + pick(12);
        dj[r] = Cents(uniform(it.lo, it.hi));
        // The amount is quantity times the already-rounded price, rounded again. The total
        // therefore adds cent values.
        je[r] = Cents(sl[r] * dj[r]);
        total += je[r];
      }
      const QString person = QString::fromUtf8(kPeople[pick(std::size(kPeople))]);
      QVariantList v;
      // Receipt numbers start at 1001. About one receipt in four draws a voucher number such as
      // SD100007 for n = 7; the date is stored at midnight.
      v << 1001 + n << (pick(4) == 0 ? QStringLiteral("SD%1").arg(100000 + n) : QString())
        << names[payer] << first.addDays(n / perDay).toString("yyyy-MM-dd") + " 00:00:00";
      for (int r = 0; r < 4; ++r) v << je[r];
      // Rounding the total again removes floating-point drift left by adding the amounts. About
      // one receipt in ten is marked 补缴.
      v << Cents(total) << (pick(10) == 0 ? QStringLiteral("补缴") : QString())
        << QString::fromUtf8(kMethods[pick(std::size(kMethods))]) << person << person << person
        << person << initials[payer];
      // The values follow the column list exactly: units go into sflb6–9, item names into bh1–4,
      // and the fifth slot fills bh5, sflb10, sl5, dj5 and je5.
      for (int r = 0; r < 4; ++r) v << unit[r];
      for (int r = 0; r < 4; ++r) v << item[r];
      for (int r = 0; r < 4; ++r) v << sl[r];
      for (int r = 0; r < 4; ++r) v << dj[r];
      v << item[4] << unit[4] << sl[4] << dj[4] << je[4];
      for (const QVariant& value : v) q.addBindValue(value);
      if (!q.exec()) rc = Fail(q.lastError().text());
    }
    if (rc == 0)
      db.commit();
    else
      db.rollback();
    // Releases the statement before the connection closes.
    q.finish();
    db.close();
  }
  QSqlDatabase::removeDatabase("fill");
  return rc;
}
