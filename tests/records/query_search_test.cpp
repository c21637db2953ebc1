// The query page's search: the four filters, the sum panel, a date that does
// not read, and the date boxes' ">>>" buttons.
#include <QMenu>

#include "records/query_support.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;

class QuerySearch : public test::QueryFixture {
 protected:
  void SetUp() override {
    QueryFixture::SetUp();
    AddReceipt({{"xh", 1},
                {"jkdw", "北京大学"},
                {"pyzjh", "BJDX"},
                {"sddh", "A-100"},
                {"drq", "2024-03-01 00:00:00"},
                {"hjje", 10.0}});
    AddReceipt({{"xh", 2},
                {"jkdw", "上海交大"},
                {"pyzjh", "SHJD"},
                {"sddh", "A-1001"},
                {"drq", "2024-03-05 00:00:00"},
                {"hjje", 20.5}});
    AddReceipt({{"xh", 3},
                {"jkdw", "大北京公司"},
                {"pyzjh", "DBJGS"},
                {"sddh", ""},
                {"drq", "2024-03-10 00:00:00"},
                {"hjje", 5.0}});
    AddReceipt({{"xh", 4},
                {"jkdw", "北京邮电"},
                {"pyzjh", "BJYD"},
                {"sddh", "B-7"},
                {"drq", "2024-03-10 08:30:00"},
                {"hjje", 1.25}});
    ClickTab(1);
  }
};

TEST_F(QuerySearch, FiltersAndTheSumOfTotals) {
  struct Case {
    const char* payer;
    const char* number;
    const char* from;
    const char* to;
    QList<qint64> listed;
    const char* sum;
  };
  const Case cases[] = {
      {"", "", "", "", {1, 2, 3, 4}, "36.75"},  // everything, iid order
      {"北京", "", "", "", {1, 4}, "11.25"},    // name begins with the text
      {"京", "", "", "", {}, "0"},              // only further inside: not found
      {"BJ", "", "", "", {1, 4}, "11.25"},      // pinyin initials
      {"bj", "", "", "", {1, 4}, "11.25"},      // in any case, as the store compares
      {"DB", "", "", "", {3}, "5"},
      {"", "A-100", "", "", {1}, "10"},                      // the whole manual number
      {"", "A-10", "", "", {}, "0"},                         // a part of it finds nothing
      {"", "", "2024-03-05", "2024-03-10", {2, 3}, "25.5"},  // both end days at midnight
      {"", "", "2024-03-06", "", {3, 4}, "6.25"},
      {"", "", "", "2024-03-01", {1}, "10"},
      {"北京", "B-7", "2024-03-01", "2024-03-11", {4}, "1.25"},
  };
  for (const Case& c : cases) {
    Search(c.payer, c.number, c.from, c.to);
    SCOPED_TRACE(std::string(c.payer) + "|" + c.number + "|" + c.from + "|" + c.to);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(Control<TPackGrid>(page, "DBGrid1")->model()->rowCount(), c.listed.size());
    EXPECT_EQ(SumPanel(), c.sum);
  }
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();

  // With every filter the list's statement is five lines, the sum's the same
  // conditions without the ordering; the typed text only travels as a value.
  EXPECT_EQ(DemoDM->qwycx->SQL.Text(),
            "select * from wy_djb where (pyzjh like :pyzjh escape '\\' or jkdw like :jkdw escape "
            "'\\' ) \n"
            " and sddh= :sddh \n and drq>= :rq0 \n and drq<= :rq1 \n order by iid ");
  EXPECT_FALSE(DemoDM->qsum->Active());
}

TEST_F(QuerySearch, PercentAndUnderscoreTypedInThePayerFilterMatchThemselves) {
  AddReceipt({{"xh", 5}, {"jkdw", "50%公司"}, {"pyzjh", "50%GS"}, {"hjje", 1.0}});
  AddReceipt({{"xh", 6}, {"jkdw", "50X公司"}, {"pyzjh", "50XGS"}, {"hjje", 2.0}});
  AddReceipt({{"xh", 7}, {"jkdw", "A_B"}, {"pyzjh", "A_B"}, {"hjje", 4.0}});
  AddReceipt({{"xh", 8}, {"jkdw", "AXB"}, {"pyzjh", "AXB"}, {"hjje", 8.0}});
  AddReceipt({{"xh", 9}, {"jkdw", "C\\D"}, {"pyzjh", "C\\D"}, {"hjje", 16.0}});
  const struct {
    const char* payer;
    QList<qint64> listed;
    const char* sum;
  } cases[] = {
      {"_", {}, "0"},                           // no payer begins with an underscore
      {"%", {}, "0"},      {"50%", {5}, "1"},   // not "50X公司"
      {"50", {5, 6}, "3"},                      // the prefix search stays
      {"A_", {7}, "4"},                         // not "AXB"
      {"a_b", {7}, "4"},   {"C\\", {9}, "16"},  // the escape character itself is plain text too
      {"C\\D", {9}, "16"}, {"C\\_", {}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payer);
    Search(c.payer);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(SumPanel(), QString(c.sum));
  }
  EXPECT_TRUE(prompts.boxes.empty()) << prompts.LastText().toStdString();
}

TEST_F(QuerySearch, SumOfManyTotalsIsTheExactSumToTheCent) {
  // 3,000 totals of whole cents, up to 99,999.99; the store adds them as
  // doubles, the panel shows the decimal sum.
  Exec("delete from wy_djb");
  Exec(
      "with recursive n(i) as (select 1 union all select i + 1 from n where i < 3000) "
      "insert into wy_djb(xh, jkdw, pyzjh, drq, hjje) "
      "select i, 'x', 'X', '2024-03-02 00:00:00', ((i * 7919) % 10000000) / 100.0 from n");
  qint64 cents = 0;
  for (qint64 i = 1; i <= 3000; ++i) cents += (i * 7919) % 10000000;
  QString exact = QString::number(cents / 100);
  if (cents % 100) exact += QString(".%1").arg(cents % 100, 2, 10, QChar('0'));
  while (exact.contains('.') && exact.endsWith('0')) exact.chop(1);
  Search();
  EXPECT_EQ(Listed().size(), 3000);
  EXPECT_EQ(SumPanel(), exact);
}

TEST_F(QuerySearch, FilterTextIsAValueNeverStatementText) {
  Search("x' or '1'='1", "", "", "");
  EXPECT_EQ(Listed(), QList<qint64>{});
  EXPECT_EQ(SumPanel(), "0");
  Search("", "1' or sddh<>'", "", "");
  EXPECT_EQ(Listed(), QList<qint64>{});
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), 4);
}

TEST_F(QuerySearch, DateThatDoesNotReadEmptiesTheListAndKeepsTheSum) {
  Search("", "", "", "");
  ASSERT_EQ(SumPanel(), "36.75");
  Search("", "", "2024-02-30", "");
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].kind, "error");
  EXPECT_EQ(prompts.boxes[0].text, "'2024-02-30' is not a valid date and time.");
  EXPECT_EQ(Control<TPackGrid>(page, "DBGrid1")->model()->rowCount(), 0);
  EXPECT_FALSE(DemoDM->qwycx->Active());
  EXPECT_EQ(SumPanel(), "36.75");
  // The next search starts afresh.
  Search("", "", "", "2024-03-05");
  EXPECT_EQ(Listed(), (QList<qint64>{1, 2}));
  EXPECT_EQ(SumPanel(), "30.5");
}

TEST_F(QuerySearch, TurningToThePageListsWithoutTheTextFiltersAndKeepsTheSum) {
  Search("上海", "", "2024-03-01", "2024-03-10");
  ASSERT_EQ(Listed(), QList<qint64>{2});
  ClickTab(0);
  ClickTab(1);
  // From 30 days before the from-date up to the to-date, text filters ignored.
  EXPECT_EQ(Listed(), (QList<qint64>{1, 2, 3}));
  EXPECT_EQ(SumPanel(), "20.5");
}

TEST_F(QuerySearch, DateButtonsShowWhileTheirBoxHasTheFocus) {
  EXPECT_FALSE(Control<QPushButton>(page, "BitBtn18")->isVisible());
  EXPECT_FALSE(Control<QPushButton>(page, "BitBtn19")->isVisible());
  Control<QLineEdit>(page, "Edit17")->setFocus();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return Control<QPushButton>(page, "BitBtn18")->isVisible(); }, 1000));
  QTest::keyClick(Control<QLineEdit>(page, "Edit17"), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>(page, "Edit18"));
  EXPECT_FALSE(Control<QPushButton>(page, "BitBtn18")->isVisible());
  EXPECT_TRUE(Control<QPushButton>(page, "BitBtn19")->isVisible());

  // A pick in the from-date writes it and moves on to the to-date.
  Control<QLineEdit>(page, "Edit17")->setFocus();
  test::OnModal([](QDialog* d) {
    auto* ok = d->findChild<QPushButton*>("okBtn");
    ASSERT_TRUE(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  Click(Control<QPushButton>(page, "BitBtn18"));
  EXPECT_EQ(Control<QLineEdit>(page, "Edit17")->text(),
            QDate::currentDate().toString("yyyy-MM-dd"));
  EXPECT_EQ(window->focusWidget(), Control<QLineEdit>(page, "Edit18"));
}

TEST_F(QuerySearch, BatchButtonPopsTheMenuUpAtTheMousePointer) {
  QMenu* menu = page->popdy;
  QCursor::setPos(window->mapToGlobal(QPoint(300, 200)));
  Control<QPushButton>(page, "BitBtn38")->setFocus();
  QTest::keyClick(Control<QPushButton>(page, "BitBtn38"), Qt::Key_Space);  // from the keyboard
  ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000));
  EXPECT_EQ(menu->pos(), QCursor::pos());
  EXPECT_EQ(menu->actions(), (QList<QAction*>{page->MenuItem1, page->MenuItem2, page->MenuItem3}));
  menu->close();
}
