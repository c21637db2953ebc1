// Qt's own texts in Chinese under a C locale: the buttons of the program's
// message boxes, and the file, folder, print and page-setup dialogs; numbers
// and dates keep the program's own forms.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/printing.h"
#include "platform/prompts.h"
#include "platform/textformat.h"
#include "platform/translations.h"

using namespace tessaly;

namespace {

// What ReadDialog saw in one dialog: its title and the texts of its visible buttons and labels.
struct Shown {
  QString title;
  QStringList buttons;  // visible buttons, accelerators taken out
  QStringList labels;
};

// A button's text as the operator reads it: "是(&Y)" reads 是.
QString Readable(QString text) {
  // Removes a bracketed accelerator or a lone ampersand: "是(&Y)" gives 是 and "&Save" gives Save.
  static const QRegularExpression accelerator(QStringLiteral("\\(&.\\)|&"));
  return text.remove(accelerator).trimmed();
}

// Runs show, which opens a modal dialog, reads what the dialog shows and
// closes it.
Shown ReadDialog(const std::function<void()>& show) {
  Shown seen;
  bool found = false;
  // The timer fires only once show has entered the dialog's own event loop. It then polls up to 5
  // s for the modal widget, reads it and ends it with done(0), which lets show return.
  QTimer::singleShot(0, [&] {
    QWidget* w = nullptr;
    found =
        QTest::qWaitFor([&] { return (w = QApplication::activeModalWidget()) != nullptr; }, 5000);
    if (!found) return;
    seen.title = w->windowTitle();
    for (auto* b : w->findChildren<QAbstractButton*>())
      if (b->isVisible() && !b->text().isEmpty()) seen.buttons << Readable(b->text());
    for (auto* l : w->findChildren<QLabel*>())
      if (l->isVisible() && !l->text().isEmpty()) seen.labels << l->text();
    static_cast<QDialog*>(w)->done(0);
  });
  show();
  // found stays false when no modal widget came up within the wait.
  EXPECT_TRUE(found) << "no dialog came up";
  return seen;
}

class ChineseTexts : public ::testing::Test {
 protected:
  // The translations are installed once for the whole suite. The result is kept, so every test,
  // not only the first, fails with the package hint.
  static void SetUpTestSuite() { installed = InstallChineseTranslations(qApp); }
  void SetUp() override {
    // The test programs run under a C locale: nothing here comes from it.
    ASSERT_NE(QLocale::system().language(), QLocale::Chinese);
    ASSERT_TRUE(installed) << "qtbase_zh_CN is not installed (package qt6-translations-l10n)";
  }
  static inline bool installed = false;
};

}  // namespace

// Each case opens one kind of box through WidgetPrompts and lists every button it must show.
TEST_F(ChineseTexts, MessageBoxButtons) {
  WidgetPrompts prompts;
  struct Case {
    const char* what;
    std::function<void()> show;
    QStringList buttons;
  };
  const Case cases[] = {
      {"plain message", [&] { prompts.Message(QStringLiteral("交款单位不能为空！")); }, {"确定"}},
      {"error dialog", [&] { prompts.ErrorDialog(QStringLiteral("data error")); }, {"确定"}},
      {"notice",
       [&] {
         prompts.Notice(QStringLiteral("提示"), QStringLiteral("数据备份完毕"),
                        BoxIcon::Information);
       },
       {"确定"}},
      {"question",
       [&] { prompts.AskYesNo(QStringLiteral("您确定要删除些条记录吗？")); },
       {"是", "否"}},
      {"OK or Cancel",
       [&] {
         prompts.AskOkCancel(QStringLiteral("Quillet"), QStringLiteral("Delete record?"),
                             BoxIcon::Question);
       },
       {"确定", "取消"}},
      {"input box",
       [&] {
         prompts.InputBox(QStringLiteral("新建文件夹"), QStringLiteral("新文件夹名称："),
                          QString());
       },
       {"确定", "取消"}},
  };
  for (const Case& c : cases) {
    Shown seen = ReadDialog(c.show);
    // Both lists are sorted because button order is not checked. The sets must still match
    // exactly, so no extra button may appear.
    QStringList buttons = seen.buttons;
    buttons.sort();
    QStringList expected = c.buttons;
    expected.sort();
    EXPECT_EQ(buttons, expected) << c.what << ": " << seen.buttons.join(' ').toStdString();
  }
}

TEST_F(ChineseTexts, FileFolderPrintAndPageSetupDialogs) {
  struct Case {
    const char* what;
    std::function<void()> show;
    QString title;  // empty: the caption the program gives
    QStringList buttons;
    QStringList labels;
  };
  QPrinter pdf;
  pdf.setOutputFormat(QPrinter::PdfFormat);
  DialogPrinting printing;
  // Only the print and page-setup dialogs get a fixed Chinese title. The save and folder cases
  // leave it empty, so their titles are not compared.
  const Case cases[] = {
      {"save dialog",
       [] {
         WidgetPrompts().SaveFileName(QStringLiteral("导出"), QDir::tempPath(),
                                      "Excel files (*.xls)", "xls");
       },
       {},
       {"保存", "取消"},
       {"查找范围：", "文件类型："}},
      {"folder dialog",
       [] {
         QFileDialog d(nullptr, QStringLiteral("选择文件夹"), QDir::tempPath());
         d.setFileMode(QFileDialog::Directory);
         d.setOption(QFileDialog::ShowDirsOnly);
         d.exec();
       },
       {},
       {"选择", "取消"},
       {"查找范围：", "目录："}},
      {"print dialog",
       [&] {
         printing.AskPrinter(PrintRequest{"receipt", {}, 1, false}, nullptr);
       },
       "打印",
       {"打印", "取消"},
       {}},
      {"page setup",
       [&] { QPageSetupDialog(&pdf).exec(); },
       "页面设置",
       {"确定", "取消", "纵向", "横向"},
       {"纸张大小："}},
  };
  // These dialogs hold many more widgets, so the expected buttons and labels need only be among
  // those seen. None of the English texts may appear as a button or a label.
  for (const Case& c : cases) {
    Shown seen = ReadDialog(c.show);
    if (!c.title.isEmpty()) {
      EXPECT_EQ(seen.title, c.title) << c.what;
    }
    for (const QString& b : c.buttons)
      EXPECT_TRUE(seen.buttons.contains(b))
          << c.what << ": no " << b.toStdString() << " in " << seen.buttons.join(' ').toStdString();
    for (const QString& l : c.labels)
      EXPECT_TRUE(seen.labels.contains(l))
          << c.what << ": no " << l.toStdString() << " in " << seen.labels.join(' ').toStdString();
    for (const char* english : {"OK", "Cancel", "Save", "Print", "Look in:", "Files of type:"}) {
      EXPECT_FALSE(seen.buttons.contains(QString(english))) << c.what;
      EXPECT_FALSE(seen.labels.contains(QString(english))) << c.what;
    }
  }
}

// With the Chinese translations installed, numbers keep the decimal point and dates keep the
// year-month-day form.
TEST_F(ChineseTexts, NumbersAndDatesKeepTheirForms) {
  EXPECT_EQ(FormatFloat00(1234.5), "1234.50");
  EXPECT_EQ(FloatToStr(2.5), "2.5");
  // StrToFloat returns a long double, whose reading of 1234.56 may differ in its last bits from
  // the double literal, so the comparison is made as a double.
  EXPECT_EQ(static_cast<double>(StrToFloat("1234.56")), 1234.56);
  EXPECT_EQ(DateToStr(QDate(2024, 3, 1)), "2024-03-01");
  EXPECT_EQ(StrToDateTime("2024-03-01 8:30:00"), QDateTime(QDate(2024, 3, 1), QTime(8, 30)));
}
