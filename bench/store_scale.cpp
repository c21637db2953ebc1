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

#include <dlfcn.h>
#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "app/formmain.h"
#include "frame/datamod.h"
#include "frame/dl.h"
#include "frame/global.h"
#include "output/receiptpdf.h"
#include "output/receiptprint.h"
#include "output/report/report.h"
#include "pdf/lzw.h"
#include "platform/jpeg.h"
#include "platform/programdir.h"
#include "platform/prompts.h"
#include "platform/shell.h"
#include "platform/textformat.h"
#include "records/entrypage.h"
#include "records/querypage.h"
#include "support/controls.h"

// Every fsync and fdatasync of the process (the store's, the files'),
// counted by wrapping the C library's calls.
namespace {
std::atomic<long> syncs{0};
using SyncCall = int (*)(int);
int Forward(bool data, int fd) {
  ++syncs;
  static SyncCall sync = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fsync"));
  static SyncCall datasync = reinterpret_cast<SyncCall>(dlsym(RTLD_NEXT, "fdatasync"));
  return (data ? datasync : sync)(fd);
}
}  // namespace
extern "C" int fsync(int fd) { return Forward(false, fd); }
extern "C" int fdatasync(int fd) { return Forward(true, fd); }

using namespace tessaly;
using test::Control;

namespace {

// CPU time of this process and of its finished children, in ms.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The least CPU time the sqlite3 command line reports (".timer on": user and
// system time of each statement, the start of the program left out) for the
// statements of script over a few runs, their rows written to outFile; 0
// without the command line.
double CommandLineMs(const QString& store, const QStringList& args, const QByteArray& script,
                     const QString& outFile = QProcess::nullDevice()) {
  static const QRegularExpression timing(
      QStringLiteral("Run Time: real \\S+ user (\\S+) sys (\\S+)"));
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), QStringList{"-batch"} + args + QStringList{store});
    if (!cli.waitForStarted()) return 0;
    cli.write(".timer on\n.output " + outFile.toUtf8() + "\n" + script);
    cli.closeWriteChannel();
    cli.waitForFinished(-1);
    double ms = 0;
    for (auto m = timing.globalMatch(QString::fromUtf8(cli.readAllStandardOutput()));
         m.hasNext();) {
      const auto hit = m.next();
      ms += (hit.captured(1).toDouble() + hit.captured(2).toDouble()) * 1e3;
    }
    if (run == 0 || ms < best) best = ms;
  }
  return best;
}

// A statement's text and parameters as the command line takes them.
QByteArray Script(TQuery* q) {
  QByteArray script = ".parameter init\n";
  for (const QString& name : q->Params().names) {
    QString value = q->ParamByName(name).value.toString();
    value.replace('\'', QStringLiteral("''"));
    script += ".parameter set :" + name.toUtf8() + " '" + value.toUtf8() + "'\n";
  }
  return script + q->SQL.Text().toUtf8().replace('\n', ' ') + ";\n";
}

// Answers a save dialog with a fixed file and every other box with OK.
class BenchPrompts : public Prompts {
 public:
  QString file;
  void Message(const QString&) override {}
  void ErrorDialog(const QString& text) override { errors << text; }
  void Notice(const QString&, const QString& text, BoxIcon) override { errors << text; }
  bool AskYesNo(const QString&) override { return true; }
  bool AskOkCancel(const QString&, const QString&, BoxIcon) override { return true; }
  std::optional<QString> InputBox(const QString&, const QString&, const QString& v) override {
    return v;
  }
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
    QFile::copy(QStringLiteral(TESSALY_SOURCE_DIR "/resources/report/st.rmf"),
                dir.filePath("report/st.rmf"));
    InstallPrompts(&prompts);
    InstallShell(&shell);
    // Started here, not after construction: Qt's own statics made on the way
    // (the SQL driver's connection list) then outlive this object, whose
    // QApplication still uses them when it is torn down at exit.
    Start();
  }
  ~Program() { Stop(); }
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
    auto* query = window->TabSheet2;
    Control<QLineEdit>(query, "Edit15")->setText(payer);
    Control<QLineEdit>(query, "Edit16")->clear();
    Control<QLineEdit>(query, "Edit17")->setText(from);
    Control<QLineEdit>(query, "Edit18")->setText(to);
    window->TabSheet2->BitBtn6Click();
    // The grid's first screen of rows, as its paint reads them.
    QAbstractItemModel* grid = Control<TPackGrid>(window->TabSheet2, "DBGrid1")->model();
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
  return program;
}

QString DaysBack(int days) { return DateToStr(QDate::currentDate().addDays(-days)); }

void BM_StartToLogin(benchmark::State& state) {
  Program& p = P();
  for (auto _ : state) p.Start();
  state.counters["receipts"] = p.receipts;
}
BENCHMARK(BM_StartToLogin)->Unit(benchmark::kMillisecond)->Iterations(5);

// A search beside its floor: the sqlite3 command line running the same two
// statements (the sum and the list, every row of it written out) with the
// same parameters.  Both as CPU time, which a busy machine disturbs less;
// the search's includes the grid's first screen of rows.
void Search(benchmark::State& state, const QString& payer, int days) {
  Program& p = P();
  const QString from = days > 0 ? DaysBack(days) : QString();
  const QString to = days > 0 ? DaysBack(0) : QString();
  const double before = ResidentMb();
  ResetPeak();
  const double cpu = CpuMs();
  for (auto _ : state) p.Search(payer, from, to);
  const double ms = (CpuMs() - cpu) / double(state.iterations());
  state.counters["listed"] = DemoDM->qwycx->RecordCount();
  state.counters["peak_MB"] = PeakMb();
  state.counters["grew_MB"] = PeakMb() - before;
  const double floor = CommandLineMs(p.dir.filePath(kDatabaseFile), {},
                                     Script(DemoDM->qsum) + Script(DemoDM->qwycx));
  state.counters["cpu_ms"] = ms;
  state.counters["cli_cpu_ms"] = floor;
  if (floor > 0) state.counters["x_cli"] = ms / floor;
}
void BM_SearchOneMonth(benchmark::State& state) { Search(state, QString(), 30); }
void BM_SearchBjOneMonth(benchmark::State& state) { Search(state, QStringLiteral("bj"), 30); }
void BM_SearchOneYear(benchmark::State& state) { Search(state, QString(), 365); }
void BM_SearchEverything(benchmark::State& state) { Search(state, QString(), 0); }
BENCHMARK(BM_SearchOneMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBjOneMonth)->Unit(benchmark::kMillisecond);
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
  QComboBox* payer = Control<QComboBox>(entry, "ComboBox1");
  for (auto _ : state) {
    payer->setEditText(name);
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
  const double cpu = CpuMs();
  for (auto _ : state) p.window->TabSheet2->BitBtn8Click();
  const double ms = (CpuMs() - cpu) / double(state.iterations());
  const int rows = std::min(DemoDM->qwycx->RecordCount(), 65535);
  state.counters["rows"] = rows;
  state.counters["peak_MB"] = PeakMb();
  // The floor: the command line writing the same rows as CSV into a file.
  const double floor = CommandLineMs(
      p.dir.filePath(kDatabaseFile), {"-csv"},
      QStringLiteral("select * from wy_djb order by iid limit %1;\n").arg(rows).toUtf8(),
      p.dir.filePath("list.csv"));
  state.counters["cpu_ms"] = ms;
  state.counters["cli_cpu_ms"] = floor;
  if (floor > 0) state.counters["x_cli"] = ms / floor;
}
BENCHMARK(BM_ExportWorksheet)->Unit(benchmark::kMillisecond)->Iterations(2);

// The first n receipts of the store as the query page's list.
void ListFirst(int n) {
  TQuery* list = DemoDM->qwycx;
  list->Close();
  list->SQL.Clear();
  list->SQL.Add("select * from wy_djb where iid<= :n order by iid ");
  list->ParamByName("n").SetInteger(n);
  list->Open();
}

// The floor of one page of a batch PDF: an A4 page (a receipt's, from the
// last run) coded to JPEG at quality 100, decoded again and LZW-coded; the
// least CPU time of a few rounds, in ms.
double PageFloorMs(const QString& pageFile) {
  int w = 0, h = 0;
  std::vector<uint8_t> bgr;
  if (!ReadJpegFile(pageFile, w, h, bgr)) return 0;
  const QImage page =
      QImage(bgr.data(), w, h, w * 3, QImage::Format_BGR888).convertToFormat(QImage::Format_RGB32);
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    const double cpu = CpuMs();
    std::vector<uint8_t> jpeg;
    EncodeJpeg(page, jpeg, 100, true);
    DecodeJpeg(jpeg.data(), jpeg.size(), w, h, bgr);
    QByteArray coded;
    QBuffer out(&coded);
    out.open(QIODevice::WriteOnly);
    std::unique_ptr<TLZWEncoderState> lzw;
    LZWEncodeChunk(bgr.data(), int32_t(bgr.size()), out, lzw);
    LZWEncodeChunk(nullptr, 0, out, lzw);
    const double ms = CpuMs() - cpu;
    if (round == 0 || ms < best) best = ms;
  }
  return best;
}

// "批量生成PDF" over the first n receipts of the store, beside the floor of
// one page and the limit of N + 5 syncs.
void BM_BatchPdf(benchmark::State& state) {
  Program& p = P();
  ListFirst(int(state.range(0)));
  TQuery* list = DemoDM->qwycx;
  const int n = std::max(1, list->RecordCount());
  const double before = ResidentMb();
  ResetPeak();
  const long syncsBefore = syncs;
  const double cpu = CpuMs();
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) p.window->PdfWriter->MenuItem3Click();
  const double ms = double(timer.elapsed()) / double(state.iterations()) / n;
  const double cpuMs = (CpuMs() - cpu) / double(state.iterations()) / n;
  state.counters["receipts"] = n;
  state.counters["ms_per_receipt"] = ms;
  state.counters["cpu_ms_per_receipt"] = cpuMs;
  state.counters["peak_MB"] = PeakMb();
  state.counters["grew_MB"] = PeakMb() - before;
  state.counters["syncs"] = double(syncs - syncsBefore) / double(state.iterations());
  state.counters["sync_limit"] = n + 5;
  list->SetRecNo(n - 1);
  const double floor = PageFloorMs(TReport::PageFileName(
      TReceiptPdf::ExportTarget(list->FieldByName("xh").AsString()), QStringLiteral("jpg"), 1));
  list->First();
  state.counters["page_floor_ms"] = floor;
  if (floor > 0) state.counters["x_floor"] = cpuMs / floor;
}
BENCHMARK(BM_BatchPdf)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

// "批量打印" over the first n receipts: the peak memory up to the preview
// with every page composed (the preview is closed once it has composed).
void BM_BatchPrint(benchmark::State& state) {
  Program& p = P();
  ListFirst(int(state.range(0)));
  const int n = std::max(1, DemoDM->qwycx->RecordCount());
  TReport* report = p.window->rmkdst;
  auto opened = QObject::connect(report, &TReport::PreviewOpened, [report](QWidget* preview) {
    QObject::connect(report, &TReport::PagesComposed, preview,
                     [preview](int) { preview->close(); });
  });
  const double before = ResidentMb();
  ResetPeak();
  QElapsedTimer timer;
  timer.start();
  for (auto _ : state) p.window->Printer->MenuItem1Click();
  QObject::disconnect(opened);
  state.counters["receipts"] = n;
  state.counters["ms_per_receipt"] = double(timer.elapsed()) / double(state.iterations()) / n;
  state.counters["peak_MB"] = PeakMb();
  state.counters["grew_MB"] = PeakMb() - before;
  state.counters["KB_per_receipt"] = (PeakMb() - before) * 1024 / n;
}
BENCHMARK(BM_BatchPrint)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
