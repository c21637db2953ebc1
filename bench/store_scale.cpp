// Years of receipts, measured through the program's own pages: a program
// folder with a store made by the store maker and filled by tools/fillstore
// (realistic payer units and items, 100 receipts a day up to today), then
// the query page's searches, the sum, loading a receipt for editing, the
// payer lookup, the worksheet export, the batch PDF and the start up to the
// login.  The store size comes from TESSALY_BENCH_RECEIPTS (default 1000):
//   TESSALY_BENCH_RECEIPTS=100000 ./bench_store_scale
// Peak memory is the process's peak resident size (VmHWM, reset before each
// measured run), reported as counters in MB.  Figures: bench/README.md.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>

#include "app/formmain.h"
#include "frame/datamod.h"
#include "frame/dl.h"
#include "frame/global.h"
#include "output/receiptpdf.h"
#include "platform/programdir.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "platform/textformat.h"
#include "records/entrypage.h"
#include "records/querypage.h"

using namespace tessaly;

namespace {

// Answers a save dialog with a fixed file and every other box with OK.
class BenchPrompts : public Prompts {
 public:
  QString file;
  void Message(const QString&) override {}
  void ErrorDialog(const QString& text) override { errors << text; }
  void Notice(const QString&, const QString& text, BoxIcon) override { errors << text; }
  bool AskYesNo(const QString&) override { return true; }
  bool AskOkCancel(const QString&, const QString&, BoxIcon) override { return true; }
  std::optional<QString> InputBox(const QString&, const QString&, const QString& v) override { return v; }
  QString SaveFileName(const QString&, const QString&, const QString&, const QString&) override {
    return file;
  }
  QString OpenFileName(const QString&, const QString&, const QString&) override { return {}; }
  QStringList errors;
};

class QuietShell : public Shell {
 public:
  void OpenFolder(const QString&, std::function<void(bool)> then) override {
    if (then) then(true);
  }
  void OpenUrl(const QString&) override {}
};

// Peak resident size since the last reset, in MB.
double PeakMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
double ResidentMb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Program {
  Program() {
    static int argc = 1;
    static char name[] = "bench_store_scale";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QApplication>(argc, argv);
    receipts = qEnvironmentVariableIntValue("TESSALY_BENCH_RECEIPTS");
    if (receipts <= 0) receipts = 1000;
    SetProgramDir(dir.path());
    const QString store = dir.filePath(kDatabaseFile);
    if (QProcess::execute(QStringLiteral(TESSALY_MAKESTORE), {store}) != 0 ||
        QProcess::execute(QStringLiteral(TESSALY_FILLSTORE),
                          {store, "--receipts", QString::number(receipts)}) != 0)
      qFatal("the store could not be made");
    QDir(dir.path()).mkpath("report");
    QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/report/st.rmf"), dir.filePath("report/st.rmf"));
    InstallPrompts(&prompts);
    InstallShell(&shell);
  }
  // The start as main() makes it, up to the login dialog's list of operators.
  void Start() {
    Stop();
    GlobalSettings = new TGlobal;
    window = std::make_unique<TFormmain>();
    Formmain = window.get();
    DemoDM = new TDemoDM;
    window->ConnectDataModule();
    Formdl = new TFormdl(window.get());
    Formdl->FormShow();
  }
  void Stop() {
    delete Formdl;
    Formdl = nullptr;
    window.reset();
    Formmain = nullptr;
    delete DemoDM;
    DemoDM = nullptr;
    delete GlobalSettings;
    GlobalSettings = nullptr;
  }
  // Types the query page's filters and clicks "查询".
  void Search(const QString& payer, const QString& from, const QString& to) {
    auto& u = window->TabSheet2->ui;
    u.Edit15->setText(payer);
    u.Edit16->clear();
    u.Edit17->setText(from);
    u.Edit18->setText(to);
    window->TabSheet2->BitBtn6Click();
    // The grid's first screen of rows, as its paint reads them.
    QAbstractItemModel* grid = window->TabSheet2->ui.DBGrid1->model();
    for (int row = 0; row < std::min(40, grid->rowCount()); ++row)
      for (int col = 0; col < grid->columnCount(); ++col)
        benchmark::DoNotOptimize(grid->data(grid->index(row, col), Qt::DisplayRole));
  }
  std::unique_ptr<QApplication> app;
  QTemporaryDir dir;
  int receipts = 0;
  BenchPrompts prompts;
  QuietShell shell;
  std::unique_ptr<TFormmain> window;
};

Program& P() {
  static Program program;
  if (!program.window) program.Start();
  return program;
}

QString DaysBack(int days) { return DateToStr(QDate::currentDate().addDays(-days)); }

void BM_StartToLogin(benchmark::State& state) {
  Program& p = P();
  for (auto _ : state) p.Start();
  state.counters["receipts"] = p.receipts;
}
BENCHMARK(BM_StartToLogin)->Unit(benchmark::kMillisecond)->Iterations(5);

void Search(benchmark::State& state, int days) {
  Program& p = P();
  const QString from = days > 0 ? DaysBack(days) : QString();
  const QString to = days > 0 ? DaysBack(0) : QString();
  const double before = ResidentMb();
  ResetPeak();
  for (auto _ : state) p.Search(QString(), from, to);
  state.counters["listed"] = DemoDM->qwycx->RecordCount();
  state.counters["peak_MB"] = PeakMb();
  state.counters["grew_MB"] = PeakMb() - before;
}
void BM_SearchOneMonth(benchmark::State& state) { Search(state, 30); }
void BM_SearchOneYear(benchmark::State& state) { Search(state, 365); }
void BM_SearchEverything(benchmark::State& state) { Search(state, 0); }
BENCHMARK(BM_SearchOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchOneYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchEverything)->Unit(benchmark::kMillisecond)->Iterations(5);

// The sum of every total, as the search runs it.
void BM_SumEverything(benchmark::State& state) {
  Program& p = P();
  p.Search(QString(), QString(), QString());
  TQuery* sum = DemoDM->qsum;
  for (auto _ : state) {
    sum->Open();
    benchmark::DoNotOptimize(sum->FieldByName("expr1001").AsFloat());
    sum->Close();
  }
}
BENCHMARK(BM_SumEverything)->Unit(benchmark::kMillisecond);

// "修改" on a receipt in the middle of the whole list.
void BM_LoadOneReceiptForEdit(benchmark::State& state) {
  Program& p = P();
  p.Search(QString(), QString(), QString());
  for (auto _ : state) {
    DemoDM->qwycx->SetRecNo(DemoDM->qwycx->RecordCount() / 2);
    p.window->TabSheet2->BitBtn7Click();
  }
}
BENCHMARK(BM_LoadOneReceiptForEdit)->Unit(benchmark::kMillisecond);

// Enter in the payer box with the full name of one payer unit.
void BM_PayerLookup(benchmark::State& state) {
  Program& p = P();
  TQuery* q = DemoDM->qcx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add("select * from wy_jkdwb where iid= :iid ");
  q->ParamByName("iid").SetInteger(977);
  q->Open();
  const QString name = q->FieldByName("jkdwmc").AsString();
  q->Close();
  TEntryPage* entry = p.window->TabSheet1;
  for (auto _ : state) {
    entry->ui.ComboBox1->setEditText(name);
    entry->PayerLookup();
  }
}
BENCHMARK(BM_PayerLookup)->Unit(benchmark::kMillisecond);

// "导出Excel" of the whole list (a worksheet holds at most 65,535 records).
void BM_ExportWorksheet(benchmark::State& state) {
  Program& p = P();
  p.Search(QString(), QString(), QString());
  p.prompts.file = p.dir.filePath("list.xls");
  ResetPeak();
  for (auto _ : state) p.window->TabSheet2->BitBtn8Click();
  state.counters["rows"] = std::min(DemoDM->qwycx->RecordCount(), 65535);
  state.counters["peak_MB"] = PeakMb();
}
BENCHMARK(BM_ExportWorksheet)->Unit(benchmark::kMillisecond)->Iterations(2);

// "批量生成PDF" over the first n receipts of the store.
void BM_BatchPdf(benchmark::State& state) {
  Program& p = P();
  const int n = int(state.range(0));
  TQuery* list = DemoDM->qwycx;
  list->Close();
  list->SQL.Clear();
  list->SQL.Add("select * from wy_djb where iid<= :n order by iid ");
  list->ParamByName("n").SetInteger(n);
  list->Open();
  const double before = ResidentMb();
  ResetPeak();
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) p.window->PdfWriter->MenuItem3Click();
  const double ms = double(timer.elapsed());
  state.counters["receipts"] = list->RecordCount();
  state.counters["ms_per_receipt"] = ms / double(state.iterations()) / std::max(1, list->RecordCount());
  state.counters["peak_MB"] = PeakMb();
  state.counters["grew_MB"] = PeakMb() - before;
}
BENCHMARK(BM_BatchPdf)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
