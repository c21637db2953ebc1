// The date dialog and the ">>>" buttons of the date boxes.
#include <QCalendarWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "records/datebutton.h"
#include "records/entry_support.h"
#include "support/controls.h"

using namespace tessaly;
using test::Control;
using test::Enter;
using test::OnModal;

namespace {

// Joins the nf, yf and rq labels with 年, 月 and 日, the same pattern the tests build from a QDate.
// For example, 2024-02-29 reads "2024年2月29日", so one string comparison checks all three labels at
// once.
QString ReadOut(const TBrDateForm& d) {
  return Control<QLabel>(&d, "nf")->text() + "年" + Control<QLabel>(&d, "yf")->text() + "月" +
         Control<QLabel>(&d, "rq")->text() + "日";
}

// Presses an accelerator of the dialog the way the keyboard does; the button
// then clicks itself a moment later.
void Accelerator(QDialog* d, Qt::Key key) {
  // The key goes to the window handle rather than to a widget, so it takes the path of a real
  // keypress. Because the click comes afterwards, callers wait for its effect with qWaitFor
  // instead of checking at once.
  QTest::keyClick(d->windowHandle(), key, Qt::AltModifier);
}

}  // namespace

class DateDialog : public test::EntryFixture {};

TEST_F(DateDialog, OpensOnTodayWithWeeksFromSunday) {
  // The dialog is parented to the page and shown without exec, so the test can inspect it directly
  // instead of through a modal callback.
  TBrDateForm dialog(page.get());
  dialog.show();
  test::Activate(&dialog);
  QDate today = QDate::currentDate();
  EXPECT_EQ(dialog.windowTitle(), "选择日期");
  EXPECT_EQ(Control<QCalendarWidget>(&dialog, "Calendar")->selectedDate(), today);
  EXPECT_EQ(ReadOut(dialog),
            QString("%1年%2月%3日").arg(today.year()).arg(today.month()).arg(today.day()));
  EXPECT_EQ(Control<QCalendarWidget>(&dialog, "Calendar")->firstDayOfWeek(), Qt::Sunday);
  // The header row names the days in Chinese from Sunday, whatever the
  // locale the program runs under (the tests run under a C locale).
  auto* days = Control<QCalendarWidget>(&dialog, "Calendar")->findChild<QTableView*>();
  ASSERT_TRUE(days);
  QStringList header;
  // Row 0 of the calendar's table model holds the day names. Only shown columns are joined, so the
  // expected string lists exactly the seven weekday headers.
  for (int col = 0; col < days->model()->columnCount(); ++col)
    if (!days->isColumnHidden(col)) header << days->model()->index(0, col).data().toString();
  EXPECT_EQ(header.join(' '), "日 一 二 三 四 五 六");
  const QStringList months = {"一月", "二月", "三月", "四月", "五月",   "六月",
                              "七月", "八月", "九月", "十月", "十一月", "十二月"};
  auto* month = Control<QCalendarWidget>(&dialog, "Calendar")
                    ->findChild<QToolButton*>("qt_calendar_monthbutton");
  ASSERT_TRUE(month);
  // QDate months run from 1, so month() - 1 indexes the list; March (3) expects "三月".
  EXPECT_EQ(month->text(), months[today.month() - 1]);
  // Focus sits on a child of the calendar, so keys typed into the dialog go straight to the day
  // grid, which the later tests rely on.
  EXPECT_EQ(dialog.focusWidget()->parentWidget(),
            Control<QCalendarWidget>(&dialog, "Calendar"));  // the calendar's day grid
  // PickedDate is the selected day at midnight.
  EXPECT_EQ(dialog.PickedDate(), QDateTime(today, QTime(0, 0)));
}

TEST_F(DateDialog, SteppingButtonsKeepTheDayWhereTheMonthHasIt) {
  struct Case {
    QDate from;
    Qt::Key key;
    QDate to;
  };
  // Each step keeps the day unless the target month is shorter, and then it takes that month's
  // last day. Next month from 2024-01-31 gives 29, because 2024 is a leap year; from 2023-01-31 it
  // gives 28. From 29 February, a year step lands on the 28th.
  const Case cases[] = {
      {{2024, 1, 31}, Qt::Key_X, {2024, 2, 29}},  // 下月 to a leap February
      {{2023, 1, 31}, Qt::Key_X, {2023, 2, 28}}, {{2023, 12, 31}, Qt::Key_X, {2024, 1, 31}},
      {{2024, 3, 15}, Qt::Key_S, {2024, 2, 15}},  // 上月
      {{2024, 3, 31}, Qt::Key_S, {2024, 2, 29}}, {{2024, 1, 10}, Qt::Key_S, {2023, 12, 10}},
      {{2024, 2, 29}, Qt::Key_N, {2025, 2, 28}},  // 下年 from 29 February
      {{2024, 2, 29}, Qt::Key_P, {2023, 2, 28}},  // 上年
      {{2023, 6, 30}, Qt::Key_N, {2024, 6, 30}},
  };
  TBrDateForm dialog(page.get());
  dialog.show();
  test::Activate(&dialog);
  // All cases share one dialog, and each case first sets its own start date so steps never pile
  // up.
  for (const Case& c : cases) {
    Control<QCalendarWidget>(&dialog, "Calendar")->setSelectedDate(c.from);
    Accelerator(&dialog, c.key);
    // Every case moves the date, so the wait ends as soon as the delayed click has acted; 2000 ms
    // bounds it.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Control<QCalendarWidget>(&dialog, "Calendar")->selectedDate() != c.from; },
        2000));
    EXPECT_EQ(Control<QCalendarWidget>(&dialog, "Calendar")->selectedDate(), c.to)
        << c.from.toString("yyyy-MM-dd").toStdString();
    EXPECT_EQ(ReadOut(dialog),
              QString("%1年%2月%3日").arg(c.to.year()).arg(c.to.month()).arg(c.to.day()));
  }
  // Stepping buttons only change the selection; they must leave the dialog open.
  EXPECT_TRUE(dialog.isVisible());
}

TEST_F(DateDialog, EnterInTheCalendarPutsThePickedDateIntoThePaymentDate) {
  // Edit2 gets a text up front so the end of the test can check that it is selected once focus
  // returns there.
  Control<QLineEdit>(page, "Edit2")->setText("M-7");
  Control<QLineEdit>(page, "Edit1")->setFocus();
  Control<QLineEdit>(page, "Edit1")->setText("2020-05-05");
  // The button is visible only because Edit1 has the focus.
  EXPECT_TRUE(Control<QPushButton>(page, "BitBtn20")->isVisible());
  QDate opened;
  QString shownWhileOpen;
  // The callback runs inside the dialog opened by the later click. What it records is checked
  // after that click returns.
  OnModal([&](QDialog* d) {
    auto* dialog = qobject_cast<TBrDateForm*>(d);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(BrDateForm, dialog);
    // The dialog opens on today even though Edit1 holds 2020-05-05, as asserted below.
    opened = Control<QCalendarWidget>(dialog, "Calendar")->selectedDate();
    QWidget* grid = dialog->focusWidget();
    // Right moves the selection one day, and the rq label follows while the dialog is still open.
    QTest::keyClick(grid, Qt::Key_Right);  // the next day
    shownWhileOpen = Control<QLabel>(dialog, "rq")->text();
    Enter(grid);
  });
  QTest::mouseClick(Control<QPushButton>(page, "BitBtn20"), Qt::LeftButton);
  QDate tomorrow = QDate::currentDate().addDays(1);
  EXPECT_EQ(opened, QDate::currentDate());  // whatever the box held
  EXPECT_EQ(shownWhileOpen, QString::number(tomorrow.day()));
  // The pick is written back as yyyy-MM-dd.
  EXPECT_EQ(Control<QLineEdit>(page, "Edit1")->text(), tomorrow.toString("yyyy-MM-dd"));
  EXPECT_EQ(Focused(), Control<QLineEdit>(page, "Edit2"));
  EXPECT_EQ(Control<QLineEdit>(page, "Edit2")->selectedText(),
            "M-7");  // typing replaces the manual number
  // The button hides once focus has left Edit1 for Edit2.
  EXPECT_TRUE(Control<QPushButton>(page, "BitBtn20")->isHidden());
  EXPECT_EQ(BrDateForm, nullptr);
}

// Three rounds on the same box: Alt+Y confirms, Escape cancels, and cancelBtn cancels with
// kCancelled; only the first round changes Edit1.
TEST_F(DateDialog, AcceleratorConfirmsAndEscCancels) {
  Control<QLineEdit>(page, "Edit1")->setFocus();
  OnModal([&](QDialog* d) {
    Control<QCalendarWidget>(qobject_cast<TBrDateForm*>(d), "Calendar")
        ->setSelectedDate(QDate(2024, 1, 31));
    // From 2024-01-31, next month gives 29 February; the rq label is awaited before confirming so
    // that Alt+Y takes the stepped date.
    Accelerator(d, Qt::Key_X);
    EXPECT_TRUE(QTest::qWaitFor(
        [d] { return Control<QLabel>(qobject_cast<TBrDateForm*>(d), "rq")->text() == "29"; },
        2000));
    Accelerator(d, Qt::Key_Y);  // 确定
  });
  // BitBtn20Click is called directly rather than through a mouse click on the button.
  page->BitBtn20Click();
  EXPECT_EQ(Control<QLineEdit>(page, "Edit1")->text(), "2024-02-29");

  // Each round reactivates the page and refocuses Edit1 before opening the dialog again.
  test::Activate(page.get());
  Control<QLineEdit>(page, "Edit1")->setFocus();
  OnModal([&](QDialog* d) { QTest::keyClick(d->focusWidget(), Qt::Key_Escape); });
  page->BitBtn20Click();
  EXPECT_EQ(Control<QLineEdit>(page, "Edit1")->text(), "2024-02-29");
  EXPECT_TRUE(Control<QPushButton>(page, "BitBtn20")->isHidden());

  test::Activate(page.get());
  Control<QLineEdit>(page, "Edit1")->setFocus();
  int result = 0;
  OnModal([&](QDialog* d) {
    QTest::mouseClick(Control<QPushButton>(qobject_cast<TBrDateForm*>(d), "cancelBtn"),
                      Qt::LeftButton);
    // result() is read inside the callback, while the dialog object still exists.
    result = d->result();
  });
  page->BitBtn20Click();
  EXPECT_EQ(result, TBrDateForm::kCancelled);
  EXPECT_EQ(Control<QLineEdit>(page, "Edit1")->text(), "2024-02-29");
}

TEST_F(DateDialog, ButtonShowsOnlyWhileTheBoxOrItselfHasTheFocus) {
  QPushButton* button = Control<QPushButton>(page, "BitBtn20");
  Control<QLineEdit>(page, "Edit2")->setFocus();
  EXPECT_TRUE(button->isHidden());
  Control<QLineEdit>(page, "Edit1")->setFocus();
  EXPECT_TRUE(button->isVisible());
  // MouseFocusReason gives the button focus the way a click would, and the button must stay shown.
  button->setFocus(Qt::MouseFocusReason);  // the operator moves from the box to the button
  EXPECT_TRUE(button->isVisible());
  Control<QLineEdit>(page, "Edit14")->setFocus();
  EXPECT_TRUE(button->isHidden());
  // Tab leaves the box for the manual number, never for the button.
  Control<QLineEdit>(page, "Edit1")->setFocus();
  // Tab from Edit1 lands on Edit2, never on the button, and leaving the box hides the button.
  QTest::keyClick(Control<QLineEdit>(page, "Edit1"), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Control<QLineEdit>(page, "Edit2"));
  EXPECT_TRUE(button->isHidden());
}

// The query page's two date boxes use the same helper: a pick in the first
// box moves on to the second, a pick in the second moves no focus.
TEST_F(DateDialog, QueryDateBoxesThroughTheHelper) {
  // A bare window of plain widgets checks AttachDateButton without the entry page.
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* from = new QLineEdit(&window);
  auto* fromButton = new QPushButton(&window);
  auto* to = new QLineEdit(&window);
  auto* toButton = new QPushButton(&window);
  auto* other = new QLineEdit(&window);
  // The casts give the initializer list a single element type.
  for (QWidget* w :
       {static_cast<QWidget*>(from), static_cast<QWidget*>(fromButton), static_cast<QWidget*>(to),
        static_cast<QWidget*>(toButton), static_cast<QWidget*>(other)})
    layout->addWidget(w);
  // The third argument is the box that receives focus after a pick; the second call passes none,
  // so a pick there leaves focus where it is.
  AttachDateButton(from, fromButton, to);
  AttachDateButton(to, toButton);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  test::Activate(&window);
  other->setFocus();
  EXPECT_TRUE(fromButton->isHidden());
  EXPECT_TRUE(toButton->isHidden());
  EXPECT_EQ(fromButton->text(), ">>>");

  from->setFocus();
  EXPECT_TRUE(fromButton->isVisible());
  EXPECT_TRUE(toButton->isHidden());
  // Enter on the focused calendar grid confirms the date the dialog opened on, which is today.
  OnModal([](QDialog* d) { Enter(d->focusWidget()); });
  QTest::mouseClick(fromButton, Qt::LeftButton);
  EXPECT_EQ(from->text(), QDate::currentDate().toString("yyyy-MM-dd"));
  EXPECT_EQ(window.focusWidget(), to);
  EXPECT_TRUE(fromButton->isHidden());

  test::Activate(&window);
  to->setFocus();
  EXPECT_TRUE(toButton->isVisible());
  OnModal([](QDialog* d) {
    auto* dialog = qobject_cast<TBrDateForm*>(d);
    Control<QCalendarWidget>(dialog, "Calendar")->setSelectedDate(QDate(2025, 7, 4));
    Enter(d->focusWidget());
  });
  QTest::mouseClick(toButton, Qt::LeftButton);
  EXPECT_EQ(to->text(), "2025-07-04");
  // With no next box given, focus must not jump to the first box.
  EXPECT_NE(window.focusWidget(), from);
  EXPECT_TRUE(toButton->isHidden());
}
