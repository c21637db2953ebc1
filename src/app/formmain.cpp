#include "app/formmain.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QTabBar>

#include "frame/datamod.h"
#include "frame/dbgrid.h"
#include "frame/dl.h"
#include "frame/global.h"
#include "output/receiptpdf.h"
#include "output/receiptprint.h"
#include "output/report/jpegexport.h"
#include "output/report/report.h"
#include "pdf/imagelist.h"
#include "platform/handler.h"
#include "platform/oneline.h"
#include "platform/prompts.h"
#include "platform/screenfit.h"
#include "platform/songstyle.h"
#include "platform/textformat.h"
#include "records/backuppage.h"
#include "records/entrypage.h"
#include "records/masterpage.h"
#include "records/querypage.h"

namespace tessaly {

TFormmain* Formmain = nullptr;

void ApplyTheme() {
  QApplication::setStyle(new TSongStyle);
  QPalette p = QApplication::style()->standardPalette();
  p.setColor(QPalette::Window, QColor(0xEE, 0xF2, 0xF7));
  p.setColor(QPalette::Button, QColor(0xE3, 0xEA, 0xF3));
  p.setColor(QPalette::Highlight, QColor(0x2F, 0x6E, 0xB5));
  QApplication::setPalette(p);
  // AR PL UMing stands for the Song style the forms are laid out in.
  QFont font(QStringLiteral("AR PL UMing CN"), 9);
  font.setStyleHint(QFont::Serif);
  QApplication::setFont(font);
}

TFormmain::TFormmain() {
  setObjectName("Formmain");
  setWindowTitle(kAppTitle);
  resize(1104, 628);
  pg1 = new QTabWidget;
  pg1->setObjectName("pg1");
  // The pages keep their layouts; on a screen too small for them they scroll.
  auto* pages = new TScrollWhenSmall(pg1, this);
  pages->setObjectName("pg1Scroll");
  setCentralWidget(pages);
  TabSheet1 = new TEntryPage(pg1);
  TabSheet2 = new TQueryPage(pg1);
  TabSheet4 = new TMasterPage(pg1);
  TabSheet3 = new TBackupPage(pg1);
  pg1->addTab(TabSheet1, QStringLiteral("票据单据录入"));
  pg1->addTab(TabSheet2, QStringLiteral("票据单据查询"));
  pg1->addTab(TabSheet4, QStringLiteral("基础数据管理"));
  pg1->addTab(TabSheet3, QStringLiteral("数据备份"));
  pg1->setCurrentWidget(TabSheet1);
  // Pages turn by click or key only: a wheel turned over the tabs would turn
  // them, and turning back to the entry page starts a new receipt.
  TakeNoWheel(pg1->tabBar());
  connect(pg1, &QTabWidget::currentChanged, this, [this] {
    if (!changingByCode_) RunHandler([this] { pg1Change(); });
  });
  rmkdst = new TReport(this);
  rmkdst->setObjectName("rmkdst");
  rmkdst->SetOwnerWindow(this);
  rmkdst->SetRowReader(&ReadPrintTableRows);
  JPEGExport1 = new TJPEGExportFilter(this);
  JPEGExport1->setObjectName("JPEGExport1");
  PageImages4 = std::make_unique<TMultiImageList>();
  Printer = std::make_unique<TReceiptPrint>(TabSheet1, rmkdst);
  PdfWriter = std::make_unique<TReceiptPdf>(TabSheet1, Printer.get(), rmkdst, JPEGExport1,
                                            PageImages4.get(), TabSheet2->ui.lbfiles2);
  WireCommands();
  FormCreate();
}

void TFormmain::WireCommands() {
  TabSheet1->OnPreview = [this] { Printer->BitBtn2Click(); };
  TabSheet1->OnDesign = [this] { Printer->BitBtn4Click(); };
  TabSheet1->OnPrintOnSave = [this] { Printer->BitBtn35Click(); };
  TabSheet1->OnPdf = [this] { PdfWriter->BitBtn39Click(); };
  TabSheet2->EntryPage = [this] { return TabSheet1; };
  TabSheet2->ShowEntryPage = [this] { ActivatePage(TabSheet1); };
  connect(TabSheet2->MenuItem1, &QAction::triggered, this,
          [this] { RunHandler([this] { Printer->MenuItem1Click(); }); });
  connect(TabSheet2->MenuItem3, &QAction::triggered, this,
          [this] { RunHandler([this] { PdfWriter->MenuItem3Click(); }); });
}

TFormmain::~TFormmain() = default;

void TFormmain::FormCreate() {
  // Dates and times are written "yyyy-MM-dd" and "H:mm:ss" by the program's
  // own formats; the user's settings are left alone.
  ApplyTheme();
}

void TFormmain::ConnectDataModule() {
  TabSheet2->ui.DBGrid1->SetDataSource(DemoDM->qwycx_s);
  TabSheet4->ConnectDataModule();
}

void TFormmain::ActivatePage(QWidget* page) {
  changingByCode_ = true;
  pg1->setCurrentWidget(page);
  changingByCode_ = false;
}

void TFormmain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  RunHandler([this] { FormShow(); });
}

void TFormmain::FormShow() {
  // 1. Login; its other ways out end the program.
  if (!Formdl->Execute()) {
    terminated_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    throw SilentStop();
  }
  // 2. A new receipt.
  TabSheet1->BitBtn1Click();
  // 3. Payment contents without text are removed.
  TQuery* q = DemoDM->qup;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("delete from wy_kxnrb where kxnr= :kxnr "));
  q->ParamByName("kxnr").SetString(QString());
  q->ExecSQL();
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("delete from wy_kxnrb where kxnr is null "));
  q->ExecSQL();
  // 4. Payer list.
  auto& e = TabSheet1->ui;
  TabSheet1->FillPayerList();
  // 5. Unit lists.
  q = DemoDM->qcx;
  q->Close();
  q->SQL.Clear();
  q->SQL.Add(QStringLiteral("select distinct dw from x_spmcb order by dw "));
  q->Open();
  QComboBox* units[] = {e.ComboBox6, e.ComboBox7, e.ComboBox8, e.ComboBox9, e.ComboBox11};
  for (QComboBox* box : units) {
    box->clear();
    box->setEditText(QString());
  }
  for (q->First(); !q->Eof(); q->Next())
    for (QComboBox* box : units) box->addItem(q->FieldByName("dw").AsString());
  for (QComboBox* box : units) box->setEditText(QString());
  q->Close();
  // 6. Query-page presets.
  auto& f = TabSheet2->ui;
  f.Edit15->clear();
  f.Edit16->clear();
  f.Edit17->setText(DateToStr(QDate::currentDate().addDays(-30)));
  f.Edit18->setText(DateToStr(QDate::currentDate()));
  // 7. Print on save.
  if (GlobalSettings->ss_dy == QStringLiteral("是") && !e.ccbb1->isChecked()) e.ccbb1->click();
}

void TFormmain::pg1Change() {
  QWidget* page = pg1->currentWidget();
  if (page == TabSheet1) {
    TabSheet1->BitBtn1Click();
  } else if (page == TabSheet2) {
    auto& f = TabSheet2->ui;
    QDateTime rq0 = StrToDateTime(f.Edit17->text()).addDays(-30);
    TQuery* q = DemoDM->qwycx;
    q->Close();
    q->SQL.Clear();
    q->SQL.Add(QStringLiteral("select * from wy_djb where drq>= :rq0 and drq<= :rq1 order by iid "));
    q->ParamByName("rq0").SetDateTimeFrom(rq0);
    q->ParamByName("rq1").SetDateTime(StrToDateTime(f.Edit18->text()));
    q->Open();
  } else if (page == TabSheet4) {
    TabSheet4->OpenLists();
  }
}

}  // namespace tessaly
