#include "app/formmain.h"

#include <QApplication>
#include <QCloseEvent>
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
  Wire(pg1, &QTabWidget::currentChanged, this, [this] {
    QWidget* left = shownPage_;
    shownPage_ = pg1->currentWidget();
    if (changingByCode_) return;
    // A new operator row typed on the master page is stored, or given up
    // when the operator says so; else the master page comes back.
    if (left == TabSheet4 && !TabSheet4->KeepNewOperator()) {
      ActivatePage(TabSheet4);
      return;
    }
    pg1Change();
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
                                            PageImages4.get(), TabSheet2->lbfiles2());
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
  Wire(TabSheet2->MenuItem1, &QAction::triggered, this, [this] { Printer->MenuItem1Click(); });
  Wire(TabSheet2->MenuItem3, &QAction::triggered, this, [this] { PdfWriter->MenuItem3Click(); });
}

TFormmain::~TFormmain() = default;

void TFormmain::FormCreate() {
  // Dates and times are written "yyyy-MM-dd" and "H:mm:ss" by the program's
  // own formats; the user's settings are left alone.
  ApplyTheme();
}

void TFormmain::ConnectDataModule() {
  TabSheet2->ConnectDataModule();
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

void TFormmain::closeEvent(QCloseEvent* event) {
  // Closing ends the program: a new operator row typed on the master page is
  // stored first, or given up when the operator says so.
  if (!TabSheet4->KeepNewOperator()) {
    ActivatePage(TabSheet4);
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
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
  TabSheet1->FillPayerList();
  // 5. Unit lists.
  TabSheet1->FillUnitLists();
  // 6. Query-page presets.
  TabSheet2->PresetFilters();
  // 7. Print on save.
  TabSheet1->PresetPrintOnSave();
}

void TFormmain::pg1Change() {
  QWidget* page = pg1->currentWidget();
  if (page == TabSheet1) {
    TabSheet1->BitBtn1Click();
  } else if (page == TabSheet2) {
    TabSheet2->OpenList();
  } else if (page == TabSheet4) {
    TabSheet4->OpenLists();
  }
}

}  // namespace tessaly
