#pragma once
// Qt's own texts in Chinese, as the program installs them at its start, for
// as long as the object lives: what a test runs meanwhile reads Qt's texts as
// the operator does ("未知错误" for "Unknown error"); afterwards the other
// tests of the program see Qt's English texts again.
#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QTranslator>

#include "platform/translations.h"

namespace tessaly::test {

class ScopedChineseTexts {
 public:
  ScopedChineseTexts() {
    const QList<QTranslator*> before = Translators();
    ok_ = InstallChineseTranslations(QCoreApplication::instance());
    for (QTranslator* t : Translators())
      if (!before.contains(t)) added_ << t;
  }
  ~ScopedChineseTexts() {
    for (const QPointer<QTranslator>& t : added_) {
      if (!t) continue;
      QCoreApplication::removeTranslator(t);
      delete t.data();
    }
  }
  ScopedChineseTexts(const ScopedChineseTexts&) = delete;
  ScopedChineseTexts& operator=(const ScopedChineseTexts&) = delete;
  // False when qtbase_zh_CN is not installed (package qt6-translations-l10n).
  bool Ok() const { return ok_; }

 private:
  static QList<QTranslator*> Translators() {
    return QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
  }

  QList<QPointer<QTranslator>> added_;
  bool ok_ = false;
};

}  // namespace tessaly::test
