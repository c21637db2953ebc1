#include "frame/global.h"

#include <QFile>
#include <QFileInfo>
#include <utility>
#include <vector>

#include "frame/ownfiles.h"
#include "platform/gbk.h"
#include "platform/handler.h"
#include "platform/oneline.h"
#include "platform/programdir.h"
#include "platform/safefile.h"

namespace tessaly {

TGlobal* GlobalSettings = nullptr;

namespace {

const char* const kReadSection = "judge";
const char* const kWriteSection = "Judge";
const int kMaxValueBytes = 2047;

// Keys in the order they are read and written, with their defaults.
struct Key {
  const char* name;
  QString TGlobal::*field;
  const char* defaultValue;
};
constexpr Key kKeys[] = {
    {"str_zg", &TGlobal::str_zg, ""},
    {"str_kj", &TGlobal::str_kj, ""},
    {"str_skr", &TGlobal::str_skr, ""},
    {"str_bt", &TGlobal::str_bt, ""},
    {"str_qy", &TGlobal::str_qy, ""},
    {"strdyf", &TGlobal::strdyf, "N"},
    {"strdyfs1", &TGlobal::strdyfs1, "Y"},
    {"strdyfs2", &TGlobal::strdyfs2, "N"},
    {"kjy", &TGlobal::kjy, ""},
    {"jzy", &TGlobal::jzy, ""},
    {"cny", &TGlobal::cny, ""},
    {"jsry", &TGlobal::jsry, ""},
    {"strdjbt", &TGlobal::strdjbt, "填写单据标题"},
    {"ss_czy", &TGlobal::ss_czy, "005"},
    {"ss_dy", &TGlobal::ss_dy, "是"},
};
static_assert(std::size(kKeys) == TGlobal::kKeyCount);

// The file as lines of GBK text; a missing file has none.
QList<QByteArray> ReadLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QByteArray all = f.readAll();
  QList<QByteArray> lines = all.split('\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  for (auto& l : lines)
    if (l.endsWith('\r')) l.chop(1);
  return lines;
}

bool IsSectionHeader(const QByteArray& line, QByteArray* name = nullptr) {
  QByteArray t = line.trimmed();
  if (!t.startsWith('[')) return false;
  int close = t.indexOf(']');
  if (close < 0) return false;
  if (name) *name = t.mid(1, close - 1).trimmed();
  return true;
}

// Index range [begin, end) of the lines inside the named section, or -1.
std::pair<int, int> FindSection(const QList<QByteArray>& lines, const char* section) {
  for (int i = 0; i < lines.size(); ++i) {
    QByteArray name;
    if (IsSectionHeader(lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0) {
      int end = i + 1;
      while (end < lines.size() && !IsSectionHeader(lines[end])) ++end;
      return {i + 1, end};
    }
  }
  return {-1, -1};
}

bool SplitKey(const QByteArray& line, QByteArray& key, QByteArray& value) {
  QByteArray t = line.trimmed();
  if (t.isEmpty() || t.startsWith(';')) return false;
  int eq = t.indexOf('=');
  if (eq <= 0) return false;
  key = t.left(eq).trimmed();
  value = t.mid(eq + 1).trimmed();
  return true;
}

// A value as read: surrounding quotes removed, cut to the byte limit without
// splitting a double-byte character.
QString ReadValue(QByteArray value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front())
    value = value.mid(1, value.size() - 2);
  if (value.size() > kMaxValueBytes) {
    int cut = 0;
    while (cut < kMaxValueBytes) {
      int step = static_cast<unsigned char>(value[cut]) >= 0x81 ? 2 : 1;
      if (cut + step > kMaxValueBytes) break;
      cut += step;
    }
    value.truncate(cut);
  }
  return FromGbk(value);
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A value as it may stand in the file: on one line, and no longer than a read
// returns (whole characters only).
QString OneLineValue(QString value) {
  value = OnOneLine(value);
  if (ToGbk(value).size() <= kMaxValueBytes) return value;
  QString kept;
  int bytes = 0;
  for (int i = 0; i < value.size();) {
    const int len = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
    const int size = static_cast<int>(ToGbk(value.mid(i, len)).size());
    if (bytes + size > kMaxValueBytes) break;
    kept += value.mid(i, len);
    bytes += size;
    i += len;
  }
  return kept;
}

// The value's bytes in the file; quoted where the read would otherwise drop
// blanks at either end or a pair of quotes around it.
QByteArray FileValue(const QString& value) {
  const QByteArray bytes = ToGbk(value);
  if (bytes.isEmpty()) return bytes;
  const bool quoted = bytes.size() >= 2 && (bytes.front() == '"' || bytes.front() == '\'') &&
                      bytes.back() == bytes.front();
  if (quoted || IsBlank(bytes.front()) || IsBlank(bytes.back())) return '"' + bytes + '"';
  return bytes;
}

}  // namespace

QString SettingsPathFor(const QString& programFile) {
  QFileInfo info(programFile);
  QString folder = programFile.left(programFile.size() - info.fileName().size());
  QString name = info.fileName();
  int dot = name.lastIndexOf('.');
  if (dot > 0) name.truncate(dot);
  return folder + name + QStringLiteral(".ini");
}

TGlobal::TGlobal() {
  IniPath = SettingsPathFor(ProgramFilePath());
  LoadSettings();
}

TGlobal::~TGlobal() {
  // The last save must not throw out of a destructor; a failure is shown.
  RunHandler([this] { SaveSettings(); });
}

void TGlobal::LoadSettings() {
  QList<QByteArray> lines = ReadLines(IniPath);
  auto [begin, end] = FindSection(lines, kReadSection);
  for (size_t n = 0; n < std::size(kKeys); ++n) {
    const Key& k = kKeys[n];
    Loaded found{QString::fromUtf8(k.defaultValue), {}};
    for (int i = begin; begin >= 0 && i < end; ++i) {
      QByteArray key, raw;
      if (SplitKey(lines[i], key, raw) && key.compare(k.name, Qt::CaseInsensitive) == 0) {
        found = {ReadValue(raw), lines[i]};
        break;
      }
    }
    this->*k.field = found.value;
    loaded_[n] = found;
  }
}

void TGlobal::SaveSettings() {
  QList<QByteArray> lines = ReadLines(IniPath);
  auto [begin, end] = FindSection(lines, kWriteSection);
  if (begin < 0) {
    // A new section goes at the end; a new file starts with it.
    if (!lines.isEmpty() && !lines.back().trimmed().isEmpty()) lines << QByteArray();
    lines << QByteArray("[") + kWriteSection + "]";
    begin = end = lines.size();
  }
  std::array<Loaded, kKeyCount> saved;
  for (size_t n = 0; n < std::size(kKeys); ++n) {
    const Key& k = kKeys[n];
    QString& field = this->*k.field;
    // A value nothing changed keeps its line, even bytes that are not GBK.
    QByteArray line = loaded_[n].line;
    if (line.isEmpty() || field != loaded_[n].value) {
      field = OneLineValue(field);
      line = QByteArray(k.name) + '=' + FileValue(field);
    }
    saved[n] = {field, line};
    bool replaced = false;
    for (int i = begin; i < end; ++i) {
      QByteArray key, raw;
      if (SplitKey(lines[i], key, raw) && key.compare(k.name, Qt::CaseInsensitive) == 0) {
        lines[i] = line;
        replaced = true;
        break;
      }
    }
    if (!replaced) {
      lines.insert(end, line);
      ++end;
    }
  }
  QByteArray text;
  for (const auto& l : lines) text += l + "\r\n";
  // A settings file that is a link to the store (or another file the
  // program lives on) would replace that file.
  if (SettingsReachOwnFile(IniPath))
    throw AppError(QStringLiteral("Unable to write to %1. %2")
                       .arg(IniPath, QStringLiteral("它是指向程序自己的其他文件的链接")));
  QString reason;
  if (!WriteFileSafely(IniPath, text, &reason))
    throw AppError(QStringLiteral("Unable to write to %1. %2").arg(IniPath, reason));
  loaded_ = saved;
}

}  // namespace tessaly
