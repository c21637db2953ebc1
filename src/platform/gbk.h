#pragma once
// GBK text: Unicode inside the program, GBK bytes where a format demands bytes
// (the settings file, worksheet cells, the pinyin routine's input).  GB18030
// is GBK for every GBK character and loses nothing else.
#include <QByteArray>
#include <QString>

namespace tessaly {

QByteArray ToGbk(const QString& text);
QString FromGbk(const QByteArray& bytes);
// GBK bytes (code page 936) alone: a character GBK cannot hold, which
// GB18030 would write as four bytes, becomes "?".
QByteArray ToGbkOrQuestionMark(const QString& text);

}  // namespace tessaly
