#pragma once
// The support dialog: how to reach the maker, with buttons that open the two
// chat contacts and a link that opens the maker's web site.  It holds no data
// and changes nothing.
#include <QDialog>

#include "ui_zxbz.h"

namespace tessaly {

// The maker's contact data shown and opened by the dialog.
struct TSupportContacts {
  QString chat1, chat2;  // instant-messaging numbers
  QString email, telephone;
  QString website;
  QString ChatLink(const QString& number) const;
};
const TSupportContacts& SupportContacts();

class TFormzxbz : public QDialog {
  Q_OBJECT
 public:
  explicit TFormzxbz(QWidget* parent = nullptr);

  void BitBtn1Click();  // "QQ联系": the first chat contact
  void BitBtn2Click();  // "QQ联系": the second chat contact
  void Label17Click();  // "进入开发商网站"
  void BitBtn3Click();  // "返回"

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::Formzxbz ui;
};

// The dialog while it is shown.
extern TFormzxbz* Formzxbz;

}  // namespace tessaly
