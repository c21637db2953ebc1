// The store's indexes: the query page's statements run over them, an older
// store gets them when the program opens it, and every search finds exactly
// what it found without them (LIKE ignores the case of ASCII letters).
#include <QSqlQuery>
#include <QSqlRecord>

#include "platform/handler.h"
#include "records/query_support.h"

using namespace tessaly;

namespace {

// The plan SQLite chooses for a statement of a query, with its parameters
// bound as the query binds them.
QString PlanOf(const QString& sql, const QVariantMap& params) {
  QSqlQuery q(DemoDM->democnn());
  EXPECT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
  for (auto it = params.begin(); it != params.end(); ++it) q.bindValue(':' + it.key(), it.value());
  EXPECT_TRUE(q.exec());
  QStringList lines;
  const int detail = q.record().indexOf(QStringLiteral("detail"));
  while (q.next()) lines << q.value(detail).toString();
  return lines.join('\n');
}

}  // namespace

class QueryIndexes : public test::QueryFixture {
 protected:
  void SetUp() override {
    QueryFixture::SetUp();
    const char* const payers[][2] = {
        {"北京大学", "BJDX"}, {"北京邮电", "BJYD"}, {"大北京公司", "DBJGS"}, {"bjdx分校", "bjdxfx"},
        {"Bj测试", "Bjcs"},   {"上海交大", "SHJD"}, {"50X公司", "50XGS"},    {"", ""}};
    int xh = 1;
    for (const auto& p : payers)
      for (int day : {1, 15, 28})
        AddReceipt({{"xh", xh++},
                    {"jkdw", p[0]},
                    {"pyzjh", p[1]},
                    {"hjje", xh * 1.5},
                    {"drq", QStringLiteral("2024-03-%1 00:00:00").arg(day, 2, 10, QChar('0'))}});
  }

  // The searched statements of the list and of the sum, as the page left them.
  QStringList Plans() {
    QStringList plans;
    for (TQuery* q : {DemoDM->qwycx, DemoDM->qsum}) {
      QVariantMap params;
      for (const QString name : {"pyzjh", "jkdw", "rq0", "rq1", "sddh"}) {
        try {
          params[name] = q->ParamByName(name).value;
        } catch (const AppError&) {
        }
      }
      plans << PlanOf(q->SQL.Text(), params);
    }
    return plans;
  }
};

TEST_F(QueryIndexes, SearchesRunOverTheIndexes) {
  struct Case {
    const char* payer;
    const char* from;
    const char* to;
    const char* index;  // the index the plan must name
  };
  const Case cases[] = {
      {"BJ", "", "", "wy_djb_pyzjh"},
      {"bj", "", "", "wy_djb_pyzjh"},
      {"北京", "", "", "wy_djb_jkdw"},
      {"", "2024-03-01", "2024-03-31", "wy_djb_drq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.payer) + "|" + c.from + "|" + c.to);
    Search(c.payer, "", c.from, c.to);
    ASSERT_TRUE(DemoDM->qwycx->Active());
    for (const QString& plan : Plans()) {
      EXPECT_TRUE(plan.contains(c.index)) << plan.toStdString();
      EXPECT_FALSE(plan.contains("SCAN wy_djb")) << plan.toStdString();
    }
  }
  // The new-payer check of the save.
  EXPECT_TRUE(PlanOf("select count(*) as expr1001 from wy_jkdwb where jkdwmc= :jkdwmc ",
                     {{"jkdwmc", "北京大学"}})
                  .contains("wy_jkdwb_jkdwmc"));
}

TEST_F(QueryIndexes, SearchesFindWhatTheyFoundWithoutIndexes) {
  const QStringList payers = {"",      "B",  "b",        "BJ", "bj", "bJ",   "bjdx",
                              "BJDXF", "北", "北京",     "大", "京", "Bj测", "bj测",
                              "50",    "5",  "上海交大", "X",  "%",  "_"};
  const std::pair<const char*, const char*> ranges[] = {{"", ""}, {"2024-03-02", "2024-03-28"}};
  QHash<QString, QPair<QList<qint64>, QString>> indexed;
  auto runAll = [&](auto&& check) {
    for (const QString& payer : payers)
      for (const auto& [from, to] : ranges) {
        Search(payer, "", from, to);
        check(payer + '|' + from, Listed(), SumPanel());
      }
  };
  runAll([&](const QString& key, const QList<qint64>& listed, const QString& sum) {
    indexed[key] = {listed, sum};
  });
  // Sanity: the ASCII case does not matter, the Chinese text matches exactly.
  EXPECT_EQ(indexed["bj|"].first, indexed["BJ|"].first);
  EXPECT_EQ(indexed["bj|"].first.size(), 12);
  EXPECT_EQ(indexed["北京|"].first.size(), 6);

  for (const char* name : {"wy_djb_drq", "wy_djb_pyzjh", "wy_djb_jkdw"})
    Exec(QStringLiteral("drop index %1").arg(name));
  runAll([&](const QString& key, const QList<qint64>& listed, const QString& sum) {
    SCOPED_TRACE(key.toStdString());
    EXPECT_EQ(listed, indexed[key].first);
    EXPECT_EQ(sum, indexed[key].second);
  });
}
