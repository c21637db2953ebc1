#pragma once
// Runs code under a numeric locale that writes "2,5" (de_DE, made with
// localedef into a temporary folder).  False when this machine cannot make it.
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <functional>
#include <string>

namespace tessaly::test {

inline bool WithCommaLocale(const std::function<void()>& fn) {
  QTemporaryDir locales;
  const QString target = locales.filePath(QStringLiteral("de_DE.UTF-8"));
  QProcess make;
  make.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"),
                                           QStringLiteral("-f"), QStringLiteral("UTF-8"), target});
  if (!make.waitForFinished(60000) || make.exitCode() > 1) return false;  // 1: warnings only
  const QByteArray oldPath = qgetenv("LOCPATH");
  const std::string oldLocale = std::setlocale(LC_NUMERIC, nullptr);
  qputenv("LOCPATH", locales.path().toLocal8Bit());
  bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  set = set && std::string(probe) == "2,5";
  if (set) fn();
  std::setlocale(LC_NUMERIC, oldLocale.c_str());
  if (oldPath.isEmpty())
    qunsetenv("LOCPATH");
  else
    qputenv("LOCPATH", oldPath);
  return set;
}

}  // namespace tessaly::test
