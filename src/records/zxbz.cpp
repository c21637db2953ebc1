/*
 * Shows the support dialog's contact texts and opens the two chat links and the web site through
 * the current shell. All data comes from one shared function-local contact set; the link label
 * becomes clickable through the dialog's event filter, installed in the constructor. Nothing is
 * stored or changed.
 */
#include "records/zxbz.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>

#include "platform/handler.h"
#include "platform/prompts.h"
#include "platform/shell.h"

namespace tessaly {

TFormzxbz* Formzxbz = nullptr;

QString TSupportContacts::ChatLink(const QString& number) const {
  // The number fills the single %1 placeholder as given, unchecked.
  return QStringLiteral("tencent://message/?uin=%1&Site=Quillet&Menu=yes").arg(number);
}

// Built once on first call and handed out by reference; the brace order follows the struct's
// fields: two chat numbers, email, telephone, web site.
const TSupportContacts& SupportContacts() {
  static const TSupportContacts contacts{QStringLiteral("800012345"), QStringLiteral("800012346"),
                                         QStringLiteral("support@quillet.example"),
                                         QStringLiteral("400-000-0000"),
                                         QStringLiteral("https://www.quillet.example/")};
  return contacts;
}

TFormzxbz::TFormzxbz(QWidget* parent) : QDialog(parent) {
  ui.setupUi(this);
  // Fixed dialog frame with the close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  // The dialog takes its layout's size and cannot be resized.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  ui.Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
  ui.Label1->setText(kAppTitle + QStringLiteral(" 票据单据管理系统"));
  const TSupportContacts& c = SupportContacts();
  ui.Label2->setText(QStringLiteral("技术支持QQ：%1").arg(c.chat1));
  ui.Label3->setText(QStringLiteral("销售咨询QQ：%1").arg(c.chat2));
  ui.Label4->setText(QStringLiteral("电子邮件：%1").arg(c.email));
  ui.Label5->setText(QStringLiteral("联系电话：%1").arg(c.telephone));
  // Without this filter, clicks on the link label reach no handler.
  ui.Label17->installEventFilter(this);
  Wire(ui.BitBtn1, &QPushButton::clicked, this, &TFormzxbz::BitBtn1Click);
  Wire(ui.BitBtn2, &QPushButton::clicked, this, &TFormzxbz::BitBtn2Click);
  Wire(ui.BitBtn3, &QPushButton::clicked, this, &TFormzxbz::BitBtn3Click);
}

bool TFormzxbz::eventFilter(QObject* watched, QEvent* event) {
  // The link label acts on a left click released over it.
  if (watched == ui.Label17 && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A press dragged off the label before release opens nothing.
    if (mouse->button() == Qt::LeftButton &&
        ui.Label17->rect().contains(mouse->position().toPoint())) {
      RunHandler([this] { Label17Click(); });
      // The release is consumed here, so no other handling sees it.
      return true;
    }
  }
  // Every other event and watched object goes to the base filter unchanged.
  return QDialog::eventFilter(watched, event);
}

// The shell's answer is not looked at: a link that cannot be opened shows nothing.
void TFormzxbz::BitBtn1Click() {
  CurrentShell().OpenUrl(SupportContacts().ChatLink(SupportContacts().chat1));
}

void TFormzxbz::BitBtn2Click() {
  CurrentShell().OpenUrl(SupportContacts().ChatLink(SupportContacts().chat2));
}

void TFormzxbz::Label17Click() { CurrentShell().OpenUrl(SupportContacts().website); }

void TFormzxbz::BitBtn3Click() { close(); }

}  // namespace tessaly
