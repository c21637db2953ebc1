// "导出Excel": the list as the grid shows it, in a worksheet file read back by
// a reader of the record layout; the message, the folder, the list's cursor,
// and the ways the export ends early.
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <optional>

#include "frame/global.h"
#include "records/biff2_reader.h"
#include "records/query_support.h"
#include "support/chinesetexts.h"
#include "support/controls.h"
#include "support/damagedstore.h"
#include "support/fulldisk.h"

using namespace tessaly;
using test::Control;

namespace {

// The real file-save dialogs; every other box goes to the scripted prompts.
class RealSaveDialogs : public Prompts {
 public:
  explicit RealSaveDialogs(test::ScriptedPrompts& scripted) : scripted_(scripted) {}
  void Message(const QString& text) override { scripted_.Message(text); }
  void ErrorDialog(const QString& text) override { scripted_.ErrorDialog(text); }
  void Notice(const QString& caption, const QString& text, BoxIcon icon) override {
    scripted_.Notice(caption, text, icon);
  }
  bool AskYesNo(const QString& text) override { return scripted_.AskYesNo(text); }
  bool AskOkCancel(const QString& caption, const QString& text, BoxIcon icon) override {
    return scripted_.AskOkCancel(caption, text, icon);
  }
  std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                  const QString& value) override {
    return scripted_.InputBox(caption, prompt, value);
  }
  QString SaveFileName(const QString& caption, const QString& folder, const QString& filter,
                       const QString& suffix) override {
    return WidgetPrompts().SaveFileName(caption, folder, filter, suffix);
  }
  QString SaveFileNameOverwriting(const QString& caption, const QString& folder,
                                  const QString& filter, const QString& suffix) override {
    return WidgetPrompts().SaveFileNameOverwriting(caption, folder, filter, suffix);
  }
  QString OpenFileName(const QString& caption, const QString& folder,
                       const QString& filter) override {
    return scripted_.OpenFileName(caption, folder, filter);
  }

 private:
  test::ScriptedPrompts& scripted_;
};

// The fields of a CSV text, row by row (quotes doubled inside quoted fields).
QList<QStringList> ParseCsv(const QString& text) {
  QList<QStringList> rows;
  QStringList row;
  QString field;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        field += c, ++i;
      else if (c == '"')
        quoted = false;
      else
        field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      row << field;
      field.clear();
    } else if (c == '\n') {
      row << field;
      rows << row;
      row.clear();
      field.clear();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (!field.isEmpty() || !row.isEmpty()) rows << (row << field);
  return rows;
}

}  // namespace

class QueryExport : public test::QueryFixture {
 protected:
  void SetUp() override {
    QueryFixture::SetUp();
    AddReceipt({{"xh", 1},
                {"sddh", "A-1"},
                {"jkdw", "北京大学"},
                {"pyzjh", "BJDX"},
                {"bh1", "水费"},
                {"je1", 12.5},
                {"je2", 0.0},
                {"hjje", 12.5},
                {"bz", ""},
                {"jsr", "收款丁"},
                {"drq", "2024-03-01 00:00:00"}});
    // je3 holds a text that is no number: that one cell is left out.
    AddReceipt({{"xh", 2},
                {"sddh", ""},
                {"jkdw", "上海交大"},
                {"pyzjh", "SHJD"},
                {"je1", 3.0},
                {"je3", "abc"},
                {"hjje", 3.0},
                {"bz", "备注"},
                {"drq", "2024-03-02 08:30:00"}});
    // A receipt number beyond the INTEGER record's 16 bits.
    AddReceipt({{"xh", 70000},
                {"jkdw", "广州"},
                {"pyzjh", "GZ"},
                {"hjje", 0.1},
                {"drq", "2024-03-03 00:00:00"}});
    ClickTab(1);
    Search();
  }

  QByteArray Read(const QString& name) {
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }

  const QStringList titles{"自动编号", "手工单号",  "交款单位", "征收项目1", "金额1",   "征收项目2",
                           "金额2",    "征收项目3", "金额3",    "征收项目4", "金额4",   "征收项目5",
                           "金额5",    "合计金额",  "备注",     "收款人",    "交款日期"};
};

TEST_F(QueryExport, WritesTheListAsTheGridShowsIt) {
  const QString name = PathOf("out/list.xls");
  QDir().mkpath(PathOf("out"));
  ClickRow(1);
  ASSERT_EQ(DemoDM->qwycx->RecNo(), 1);
  prompts.answers = {name};
  bool completeWhenToldSo = false;
  prompts.onBox = [&](const test::Box& b) {
    if (b.kind == "message") completeWhenToldSo = test::ReadBiff2(Read(name)).ok;
  };
  Click(Control<QPushButton>(page, "BitBtn8"));

  ASSERT_EQ(prompts.boxes.size(), 2u) << prompts.LastText().toStdString();
  EXPECT_EQ(prompts.boxes[0].kind, "save");
  EXPECT_EQ(prompts.boxes[1].kind, "message");
  EXPECT_EQ(prompts.boxes[1].text, "数据导出完毕！");
  EXPECT_TRUE(completeWhenToldSo);
  EXPECT_EQ(shell.folders, QStringList{PathOf("out") + "/"});
  // The list is back on its first row, and the grid with it.
  EXPECT_EQ(DemoDM->qwycx->RecNo(), 0);
  EXPECT_EQ(Control<TPackGrid>(page, "DBGrid1")->currentIndex().row(), 0);

  test::BiffSheet sheet = test::ReadBiff2(Read(name));
  ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
  // The code page comes right after BOF, so the labels read as GBK anywhere.
  ASSERT_GE(sheet.records.size(), 2u);
  EXPECT_EQ(sheet.records[1].id, 0x0042);
  EXPECT_EQ(sheet.codepage, 936);
  ASSERT_EQ(sheet.formats.size(), 22u);
  EXPECT_EQ(sheet.formats[21], "yyyy-mm-dd hh:mm:ss");
  for (int col = 0; col < 17; ++col) {
    EXPECT_EQ(sheet.cells.value({0, col}).id, 4) << col;
    EXPECT_EQ(sheet.cells.value({0, col}).text, titles[col]) << col;
  }

  struct Expect {
    int row, col, id;
    QVariant value;  // text for LABEL, number otherwise
  };
  const Expect cells[] = {
      {1, 0, 2, 1},
      {1, 1, 4, "A-1"},
      {1, 2, 4, "北京大学"},
      {1, 3, 4, "水费"},
      {1, 4, 3, 12.5},
      {1, 6, 3, 0.0},
      {1, 12, 3, 0.0},  // NULL amount: the number 0
      {1, 13, 3, 12.5},
      {1, 14, 4, ""},  // empty text: a LABEL of length 0
      {1, 15, 4, "收款丁"},
      {1, 16, 4, "2024-03-01"},
      {2, 0, 2, 2},
      {2, 2, 4, "上海交大"},
      {2, 4, 3, 3.0},
      {2, 14, 4, "备注"},
      {2, 16, 4, "2024-03-02 8:30:00"},
      {3, 0, 3, 70000.0},  // too large for INTEGER: NUMBER keeps the value
      {3, 2, 4, "广州"},
      {3, 13, 3, 0.1},
      {3, 15, 4, ""},
  };
  for (const Expect& e : cells) {
    SCOPED_TRACE(testing::Message() << "row " << e.row << " col " << e.col);
    ASSERT_TRUE(sheet.cells.contains({e.row, e.col}));
    const test::BiffCell& c = sheet.cells.value({e.row, e.col});
    EXPECT_EQ(c.id, e.id);
    if (e.id == 4)
      EXPECT_EQ(c.text, e.value.toString());
    else
      EXPECT_EQ(c.number, e.value.toDouble());
  }
  EXPECT_EQ(sheet.cells.value({1, 14}).bytes.size(), 0);
  EXPECT_FALSE(sheet.cells.contains({2, 8}));  // the cell that did not read
  EXPECT_TRUE(sheet.cells.contains({2, 9}));   // the export went on
  EXPECT_FALSE(sheet.cells.contains({4, 0}));
  for (const auto& c : sheet.cells) EXPECT_EQ(c.attributes, QByteArray(3, '\0'));

  // Titles first, then record by record, left to right.
  std::vector<QPair<int, int>> order;
  for (int row = 0; row <= 3; ++row)
    for (int col = 0; col < 17; ++col)
      if (!(row == 2 && col == 8)) order.push_back({row, col});
  EXPECT_EQ(sheet.order, order);
}

TEST_F(QueryExport, AnExistingFileIsReplaced) {
  const QString name = PathOf("list.xls");
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
  }
  prompts.answers = {name};
  Click(Control<QPushButton>(page, "BitBtn8"));
  test::BiffSheet sheet = test::ReadBiff2(Read(name));
  ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
  EXPECT_EQ(sheet.cells.size(), 17 * 4 - 1);
  EXPECT_EQ(prompts.LastText(), "数据导出完毕！");

  // In the real save dialog the operator types the name of the existing file
  // and presses Enter: it is taken at once, without a question.
  {
    QFile old(name);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  prompts.Clear();
  RealSaveDialogs real(prompts);
  InstallPrompts(&real);
  QString asked;
  test::OnModal([&](QDialog* d) {
    auto* dialog = qobject_cast<QFileDialog*>(d);
    ASSERT_TRUE(dialog);
    auto* box = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(box);
    // A question would wait for an answer; note it and say Yes.
    QTimer::singleShot(300, [&] {
      if (auto* q = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        asked = q->text();
        q->button(QMessageBox::Yes)->click();
      }
    });
    box->setFocus();
    QTest::keyClicks(box, name);
    QTest::keyClick(box, Qt::Key_Return);
  });
  Click(Control<QPushButton>(page, "BitBtn8"));
  InstallPrompts(&prompts);
  EXPECT_EQ(asked, "");
  EXPECT_TRUE(test::ReadBiff2(Read(name)).ok);
  EXPECT_EQ(prompts.Texts(), QStringList{"数据导出完毕！"});
}

TEST_F(QueryExport, WithoutAFileManagerTellsWhereTheFileIs) {
  const QString name = PathOf("list.xls");
  shell.opens = false;
  prompts.answers = {name};
  Click(Control<QPushButton>(page, "BitBtn8"));
  EXPECT_TRUE(test::ReadBiff2(Read(name)).ok);
  const QStringList texts = prompts.Texts();
  ASSERT_GE(texts.size(), 2);
  EXPECT_EQ(texts[texts.size() - 2], "数据导出完毕！");
  EXPECT_TRUE(texts.back().endsWith("\n" + name)) << texts.back().toStdString();
}

TEST_F(QueryExport, EndsEarlyWithoutAFileOrAMessage) {
  // Cancelled save dialog.
  prompts.answers = {QVariant()};
  Click(Control<QPushButton>(page, "BitBtn8"));
  EXPECT_EQ(prompts.boxes.size(), 1u);
  EXPECT_TRUE(shell.folders.isEmpty());
  EXPECT_TRUE(QDir(Folder()).entryList({"*.xls"}).isEmpty());

  // An empty list: not even the dialog.
  prompts.Clear();
  Search("no such payer");
  Click(Control<QPushButton>(page, "BitBtn8"));
  EXPECT_TRUE(prompts.boxes.empty());

  // A file that cannot be made is reported; no success message, no folder.
  Search();
  prompts.Clear();
  const QString name = PathOf("missing folder/list.xls");
  prompts.answers = {name};
  Click(Control<QPushButton>(page, "BitBtn8"));
  ASSERT_EQ(prompts.boxes.size(), 2u);
  EXPECT_EQ(prompts.boxes[1].kind, "error");
  EXPECT_EQ(prompts.boxes[1].text.toStdString(),
            ("无法创建文件“" + name + "”：No such file or directory.").toStdString());
  EXPECT_TRUE(shell.folders.isEmpty());
  EXPECT_FALSE(QFile::exists(name));
}

TEST_F(QueryExport, RecordsBeyondTheLastRowAreNotSilentlyDropped) {
  Exec("begin");
  for (int i = 0; i < 65533; ++i)
    Exec(
        "insert into wy_djb(xh, jkdw, pyzjh, hjje, drq) values(?, 'X', 'X', 1, '2024-03-04 "
        "00:00:00')",
        {100 + i});
  Exec("commit");
  Search();
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 65536);
  const QString name = PathOf("big.xls");
  prompts.answers = {name};
  Click(Control<QPushButton>(page, "BitBtn8"));
  ASSERT_EQ(prompts.boxes.size(), 3u);
  EXPECT_EQ(prompts.boxes[1].text, "工作表最多容纳65535条记录，其余1条记录没有导出。");
  EXPECT_EQ(prompts.boxes[2].text, "数据导出完毕！");
  test::BiffSheet sheet = test::ReadBiff2(Read(name));
  ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();
  EXPECT_TRUE(sheet.cells.contains({65535, 0}));
  EXPECT_EQ(sheet.cells.value({65535, 0}).number, 100 + 65531);
}

// LibreOffice on a machine without a Chinese locale reads every cell right:
// the file names its code page.  Skipped where LibreOffice is not installed.
TEST_F(QueryExport, LibreOfficeReadsEveryCellUnderAWesternLocale) {
  QString office = QStandardPaths::findExecutable("soffice");
  if (office.isEmpty()) office = QStandardPaths::findExecutable("libreoffice");
  if (office.isEmpty())
    GTEST_SKIP() << "LibreOffice is not installed; the worksheet was not opened in it";

  AddReceipt({{"xh", 4},
              {"sddh", "甲-4"},
              {"jkdw", "张三\U0001F600商行"},
              {"pyzjh", "ZSSH"},
              {"bh1", "垃圾处理费"},
              {"je1", 1234.56},
              {"hjje", 1234.56},
              {"bz", "备注，有逗号"},
              {"jsr", "李四"},
              {"drq", "2024-03-04 00:00:00"}});
  Search();
  const QString name = PathOf("list.xls");
  prompts.answers = {name};
  Click(Control<QPushButton>(page, "BitBtn8"));
  ASSERT_EQ(prompts.LastText(), "数据导出完毕！");
  test::BiffSheet sheet = test::ReadBiff2(Read(name));
  ASSERT_TRUE(sheet.ok) << sheet.error.toStdString();

  QTemporaryDir out;
  QProcess convert;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("LANG", "C");
  env.insert("LC_ALL", "C");
  env.insert("HOME", out.path());  // a profile of its own
  convert.setProcessEnvironment(env);
  // CSV in UTF-8 (character set 76), comma-separated, text in double quotes.
  convert.start(office, {"--headless", "--norestore",
                         "-env:UserInstallation=file://" + out.filePath("profile"), "--convert-to",
                         "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", out.path(), name});
  ASSERT_TRUE(convert.waitForFinished(180000)) << "LibreOffice did not finish";
  QFile csv(out.filePath("list.csv"));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << convert.readAllStandardError().toStdString();
  const QList<QStringList> rows = ParseCsv(QString::fromUtf8(csv.readAll()));

  ASSERT_EQ(rows.size(), 5);  // titles and four receipts
  for (int r = 0; r < rows.size(); ++r) {
    for (int col = 0; col < 17; ++col) {
      SCOPED_TRACE(testing::Message() << "row " << r << " col " << col);
      const QString got = col < rows[r].size() ? rows[r][col] : QString();
      if (!sheet.cells.contains({r, col})) {
        EXPECT_EQ(got, "");
        continue;
      }
      const test::BiffCell& c = sheet.cells.value({r, col});
      if (c.id == 4)
        EXPECT_EQ(got.toStdString(), c.text.toStdString());
      else
        EXPECT_EQ(got.toDouble(), c.number) << got.toStdString();
    }
  }
  // The store's texts, as the worksheet holds them.
  EXPECT_EQ(rows[4][2], "张三?商行");
  EXPECT_EQ(rows[4][14], "备注，有逗号");
  EXPECT_EQ(rows[1][2], "北京大学");
}

// The store, the settings file and the report template are never replaced by
// a worksheet, whatever way the chosen name leads to them.
TEST_F(QueryExport, NeverReplacesTheProgramsOwnFiles) {
  GlobalSettings->SaveSettings();
  QDir().mkpath(PathOf("report"));
  {
    QFile tpl(PathOf("report/st.rmf"));
    ASSERT_TRUE(tpl.open(QIODevice::WriteOnly));
    tpl.write("{\"template\": true}");
  }
  const QStringList own = {PathOf(kDatabaseFile), GlobalSettings->IniPath, PathOf("report/st.rmf")};
  QMap<QString, QByteArray> before;
  for (const QString& f : own) before[f] = Read(f);
  QDir().mkpath(PathOf("out"));
  ASSERT_TRUE(QFile::link(PathOf(kDatabaseFile), PathOf("out/store-link.xls")));
  ASSERT_TRUE(QFile::link(PathOf("report"), PathOf("out/tpl")));
  // The settings file, by way of out/tpl/.., which is the program folder.
  const QString iniUp = PathOf("out/tpl/../") + QFileInfo(GlobalSettings->IniPath).fileName();
  const QString chosen[] = {
      PathOf(kDatabaseFile),
      GlobalSettings->IniPath,
      PathOf("report/st.rmf"),
      PathOf("out/../") + kDatabaseFile,
      PathOf("out/store-link.xls"),
      PathOf("out/tpl/st.rmf"),
      iniUp,
  };
  for (const QString& name : chosen) {
    SCOPED_TRACE(name.toStdString());
    prompts.Clear();
    prompts.answers = {name};
    Click(Control<QPushButton>(page, "BitBtn8"));
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[1].kind, "message");
    EXPECT_TRUE(prompts.boxes[1].text.contains("不能")) << prompts.boxes[1].text.toStdString();
    EXPECT_TRUE(shell.folders.isEmpty());
    for (const QString& f : own) EXPECT_TRUE(Read(f) == before[f]) << f.toStdString();
  }
  EXPECT_TRUE(QFileInfo(PathOf("out/store-link.xls")).isSymLink());
  EXPECT_EQ(QDir(PathOf("out")).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);
  // The store still answers.
  EXPECT_EQ(Scalar("select count(*) from wy_djb").toInt(), 3);
}

// A disk that fills up during the export leaves the older worksheet whole and
// says why, without the completion message.  The reason is the system's text
// also with Qt's texts in Chinese, as the program runs (not "未知错误").
TEST_F(QueryExport, FullDiskKeepsTheOlderWorksheetAndNamesTheReason) {
  const QString name = PathOf("list.xls");
  const QByteArray older(300, 'o');
  {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(older);
  }
  for (const bool chinese : {false, true}) {
    SCOPED_TRACE(chinese ? "Chinese texts" : "English texts");
    std::optional<test::ScopedChineseTexts> texts;
    if (chinese) {
      texts.emplace();
      ASSERT_TRUE(texts->Ok());
    }
    prompts.Clear();
    prompts.answers = {name};
    {
      test::ScopedFileSizeLimit limit(400);
      ASSERT_TRUE(limit.Ok());
      Click(Control<QPushButton>(page, "BitBtn8"));
    }
    ASSERT_EQ(prompts.boxes.size(), 2u);
    EXPECT_EQ(prompts.boxes[1].kind, "error");
    EXPECT_EQ(prompts.boxes[1].text.toStdString(),
              ("Cannot write file \"" + name + "\". File too large.").toStdString());
    EXPECT_TRUE(Read(name) == older);
    EXPECT_EQ(QDir(Folder()).entryList({"list.xls*"}, QDir::Files | QDir::Hidden).size(), 1);
    EXPECT_TRUE(shell.folders.isEmpty());
  }
}

// A receipt deleted or replaced since the list was opened (the store changed
// under the open list) is never exported as an empty row: the export stops
// with the reason and keeps the older worksheet, and the grid shows the row
// empty and says why once.
TEST_F(QueryExport, AReceiptGoneSinceTheSearchFailsTheExport) {
  Exec(test::NumbersUpTo(300) +
       "insert into wy_djb(xh, jkdw, pyzjh, hjje, drq) select 100 + i, '单位' || i, 'DW', i, "
       "'2024-03-05 00:00:00' from n");
  Search();
  ASSERT_EQ(DemoDM->qwycx->RecordCount(), 303);
  Exec("delete from wy_djb where xh = 350");  // the list's row 253, not read yet
  const QString name = PathOf("list.xls");
  const QByteArray older(300, 'o');
  {
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(older);
  }
  prompts.Clear();
  prompts.answers = {name};
  Click(Control<QPushButton>(page, "BitBtn8"));
  ASSERT_EQ(prompts.boxes.size(), 2u)
      << prompts.Texts().join('|').toStdString();  // the file, the error
  EXPECT_EQ(prompts.boxes[1].kind, "error");
  EXPECT_EQ(prompts.boxes[1].text, "列表中的第253条记录已不在数据库中，请重新查询.");
  EXPECT_TRUE(Read(name) == older);
  EXPECT_TRUE(shell.folders.isEmpty());

  prompts.Clear();
  QAbstractItemModel* grid = Control<TPackGrid>(page, "DBGrid1")->model();
  const int jkdw = DemoDM->qwycx->FieldNames().indexOf("jkdw");
  EXPECT_EQ(grid->data(grid->index(251, jkdw)).toString(), "单位249");
  EXPECT_EQ(grid->data(grid->index(252, jkdw)), QVariant());
  EXPECT_EQ(grid->data(grid->index(252, jkdw)), QVariant());
  QCoreApplication::processEvents();
  ASSERT_EQ(prompts.boxes.size(), 1u);
  EXPECT_EQ(prompts.boxes[0].text, "列表中的第253条记录已不在数据库中，请重新查询.");
  // A new search lists what the store holds.
  Search();
  EXPECT_EQ(DemoDM->qwycx->RecordCount(), 302);
}
