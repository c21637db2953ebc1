#include "output/report/template.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>

namespace tessaly {
namespace {

const QString kFormat = QStringLiteral("tessaly-report");
constexpr int kVersion = 1;
constexpr double kMaxLength = 5000;  // mm; larger values are typing errors

struct Fail {
  QString text;
};

double Number(const QJsonObject& o, const char* key, double def, double lo, double hi,
              const QString& where) {
  QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) return def;
  if (!v.isDouble()) throw Fail{QStringLiteral("%1：“%2”应为数字").arg(where, QLatin1String(key))};
  double d = v.toDouble();
  if (!std::isfinite(d) || d < lo || d > hi)
    throw Fail{QStringLiteral("%1：“%2”的值 %3 超出范围").arg(where, QLatin1String(key)).arg(d)};
  return d;
}

QString Text(const QJsonObject& o, const char* key, const QString& def, const QString& where) {
  QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) return def;
  if (!v.isString()) throw Fail{QStringLiteral("%1：“%2”应为文本").arg(where, QLatin1String(key))};
  return v.toString();
}

bool Flag(const QJsonObject& o, const char* key, bool def, const QString& where) {
  QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) return def;
  if (!v.isBool())
    throw Fail{QStringLiteral("%1：“%2”应为 true 或 false").arg(where, QLatin1String(key))};
  return v.toBool();
}

QJsonObject Object(const QJsonObject& o, const char* key, const QString& where) {
  QJsonValue v = o.value(QLatin1String(key));
  if (v.isUndefined() || v.isNull()) return {};
  if (!v.isObject()) throw Fail{QStringLiteral("%1：“%2”应为对象").arg(where, QLatin1String(key))};
  return v.toObject();
}

TReportFont ReadFont(const QJsonObject& o, const TReportFont& def, const QString& where) {
  TReportFont f = def;
  f.family = Text(o, "family", def.family, where);
  f.size = Number(o, "size", def.size, 1, 400, where);
  f.bold = Flag(o, "bold", def.bold, where);
  return f;
}

template <typename E, size_t N>
E Choice(const QJsonObject& o, const char* key, E def, const std::pair<const char*, E> (&names)[N],
         const QString& where) {
  QString s = Text(o, key, QString(), where);
  if (s.isEmpty()) return def;
  for (const auto& [name, value] : names)
    if (s == QLatin1String(name)) return value;
  throw Fail{QStringLiteral("%1：“%2”的值“%3”无效").arg(where, QLatin1String(key), s)};
}

const std::pair<const char*, TItemKind> kKinds[] = {
    {"text", TItemKind::Text}, {"line", TItemKind::Line}, {"frame", TItemKind::Frame}};
const std::pair<const char*, THAlign> kHAligns[] = {
    {"left", THAlign::Left}, {"center", THAlign::Center}, {"right", THAlign::Right}};
const std::pair<const char*, TVAlign> kVAligns[] = {
    {"top", TVAlign::Top}, {"middle", TVAlign::Middle}, {"bottom", TVAlign::Bottom}};

template <typename E, size_t N>
const char* NameOf(E value, const std::pair<const char*, E> (&names)[N]) {
  for (const auto& [name, v] : names)
    if (v == value) return name;
  return names[0].first;
}

TReportItem ReadItem(const QJsonObject& o, const TReportFont& defFont, int index) {
  QString where = QStringLiteral("第 %1 项").arg(index + 1);
  TReportItem it;
  QJsonValue type = o.value(QLatin1String("type"));
  if (!type.isString()) throw Fail{QStringLiteral("%1：缺少“type”").arg(where)};
  it.kind = Choice(o, "type", TItemKind::Text, kKinds, where);
  it.name = Text(o, "name", QString(), where);
  double lo = it.kind == TItemKind::Line ? -kMaxLength : 0;
  it.rect = QRectF(Number(o, "x", 0, -kMaxLength, kMaxLength, where),
                   Number(o, "y", 0, -kMaxLength, kMaxLength, where),
                   Number(o, "width", 0, lo, kMaxLength, where),
                   Number(o, "height", 0, lo, kMaxLength, where));
  if (it.kind == TItemKind::Text) {
    it.text = Text(o, "text", QString(), where);
    it.font = ReadFont(Object(o, "font", where), defFont, where);
    it.align = Choice(o, "align", THAlign::Left, kHAligns, where);
    it.valign = Choice(o, "valign", TVAlign::Middle, kVAligns, where);
    it.wrap = Flag(o, "wrap", false, where);
    it.shrink = Flag(o, "shrink", false, where);
    it.padding = Number(o, "padding", 0, 0, 100, where);
  } else {
    it.lineWidth = Number(o, "lineWidth", 0.25, 0, 20, where);
    it.dashed = Flag(o, "dashed", false, where);
  }
  QString color = Text(o, "color", QString(), where);
  if (!color.isEmpty()) {
    it.color = QColor::fromString(color);
    if (!it.color.isValid()) throw Fail{QStringLiteral("%1：颜色“%2”无效").arg(where, color)};
  }
  return it;
}

// Lengths are kept to 0.01 mm so that files stay readable after the designer
// moved items in steps.
QString Num(double v) {
  double r = std::round(v * 100) / 100;
  if (r == 0) r = 0;  // no "-0"
  QString s = QString::number(r, 'f', 2);
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  return s;
}

QString Str(const QString& s) {
  // QJsonDocument escapes the text; take it out of a one-element array.
  QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
  return QString::fromUtf8(a.mid(1, a.size() - 2));
}

QString FontJson(const TReportFont& f) {
  return QStringLiteral("{\"family\": %1, \"size\": %2, \"bold\": %3}")
      .arg(Str(f.family), Num(f.size), f.bold ? "true" : "false");
}

QString ItemJson(const TReportItem& it) {
  QStringList parts;
  parts << QStringLiteral("\"type\": \"%1\"").arg(KindName(it.kind));
  if (!it.name.isEmpty()) parts << QStringLiteral("\"name\": %1").arg(Str(it.name));
  parts << QStringLiteral("\"x\": %1, \"y\": %2, \"width\": %3, \"height\": %4")
               .arg(Num(it.rect.x()), Num(it.rect.y()), Num(it.rect.width()),
                    Num(it.rect.height()));
  if (it.kind == TItemKind::Text) {
    parts << QStringLiteral("\"text\": %1").arg(Str(it.text));
    parts << QStringLiteral("\"font\": %1").arg(FontJson(it.font));
    parts << QStringLiteral("\"align\": \"%1\"").arg(NameOf(it.align, kHAligns));
    parts << QStringLiteral("\"valign\": \"%1\"").arg(NameOf(it.valign, kVAligns));
    if (it.wrap) parts << QStringLiteral("\"wrap\": true");
    if (it.shrink) parts << QStringLiteral("\"shrink\": true");
    if (it.padding != 0) parts << QStringLiteral("\"padding\": %1").arg(Num(it.padding));
  } else {
    parts << QStringLiteral("\"lineWidth\": %1").arg(Num(it.lineWidth));
    if (it.dashed) parts << QStringLiteral("\"dashed\": true");
  }
  if (it.color != QColor(Qt::black))
    parts << QStringLiteral("\"color\": \"%1\"").arg(it.color.name());
  return "{" + parts.join(", ") + "}";
}

}  // namespace

const char* KindName(TItemKind kind) { return NameOf(kind, kKinds); }

QRectF TReportTemplate::ContentRect() const {
  return QRectF(QPointF(margins.left(), margins.top()),
                QPointF(pageSize.width() - margins.right(), pageSize.height() - margins.bottom()));
}

std::optional<TReportTemplate> ParseTemplate(const QByteArray& json, QString* error) {
  QJsonParseError pe;
  // Editors on some systems put a byte-order mark in front of UTF-8 text.
  QByteArray bytes = json.startsWith("\xEF\xBB\xBF") ? json.mid(3) : json;
  QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
  try {
    if (pe.error != QJsonParseError::NoError)
      throw Fail{QStringLiteral("%1（位置 %2）").arg(pe.errorString()).arg(pe.offset)};
    if (!doc.isObject()) throw Fail{QStringLiteral("内容不是模板对象")};
    QJsonObject root = doc.object();
    QString root_ = QStringLiteral("模板");
    QString format = Text(root, "format", QString(), root_);
    if (format != kFormat) throw Fail{QStringLiteral("不是本程序的报表模板")};
    double version = Number(root, "version", kVersion, 0, 1e9, root_);
    if (version > kVersion)
      throw Fail{QStringLiteral("模板版本 %1 高于本程序支持的版本 %2").arg(version).arg(kVersion)};

    TReportTemplate t;
    t.title = Text(root, "title", QString(), root_);
    QJsonObject page = Object(root, "page", root_);
    QString pageWhere = QStringLiteral("页面");
    t.pageSize = QSizeF(Number(page, "width", 210, 10, kMaxLength, pageWhere),
                        Number(page, "height", 297, 10, kMaxLength, pageWhere));
    QJsonObject m = Object(page, "margins", pageWhere);
    t.margins = QMarginsF(Number(m, "left", 15, 0, kMaxLength, pageWhere),
                          Number(m, "top", 15, 0, kMaxLength, pageWhere),
                          Number(m, "right", 15, 0, kMaxLength, pageWhere),
                          Number(m, "bottom", 15, 0, kMaxLength, pageWhere));
    if (t.margins.left() + t.margins.right() >= t.pageSize.width() ||
        t.margins.top() + t.margins.bottom() >= t.pageSize.height())
      throw Fail{QStringLiteral("页边距大于页面")};
    QJsonObject ds = Object(root, "dataset", root_);
    t.dataSetName = Text(ds, "name", QString(), QStringLiteral("数据集"));
    QJsonValue fields = ds.value(QLatin1String("fields"));
    if (fields.isArray()) {
      for (const QJsonValue& f : fields.toArray())
        if (f.isString()) t.fields << f.toString();
    }
    t.font = ReadFont(Object(root, "font", root_), TReportFont{}, root_);
    QJsonValue items = root.value(QLatin1String("items"));
    if (!items.isUndefined() && !items.isArray()) throw Fail{QStringLiteral("“items”应为数组")};
    QJsonArray arr = items.toArray();
    for (int i = 0; i < arr.size(); ++i) {
      if (!arr[i].isObject()) throw Fail{QStringLiteral("第 %1 项不是对象").arg(i + 1)};
      t.items.push_back(ReadItem(arr[i].toObject(), t.font, i));
    }
    return t;
  } catch (const Fail& f) {
    if (error) *error = f.text;
    return std::nullopt;
  }
}

QByteArray TemplateToJson(const TReportTemplate& t) {
  QStringList fieldNames;
  for (const QString& f : t.fields) fieldNames << Str(f);
  QString out;
  out += "{\n";
  out += QStringLiteral("  \"format\": \"%1\",\n  \"version\": %2,\n").arg(kFormat).arg(kVersion);
  out += QStringLiteral("  \"title\": %1,\n").arg(Str(t.title));
  out += QStringLiteral(
             "  \"page\": {\"width\": %1, \"height\": %2, \"margins\": {\"left\": %3, \"top\": %4, "
             "\"right\": %5, \"bottom\": %6}},\n")
             .arg(Num(t.pageSize.width()), Num(t.pageSize.height()), Num(t.margins.left()),
                  Num(t.margins.top()), Num(t.margins.right()), Num(t.margins.bottom()));
  out += QStringLiteral("  \"dataset\": {\"name\": %1, \"fields\": [%2]},\n")
             .arg(Str(t.dataSetName), fieldNames.join(", "));
  out += QStringLiteral("  \"font\": %1,\n").arg(FontJson(t.font));
  out += "  \"items\": [";
  for (size_t i = 0; i < t.items.size(); ++i) {
    out += i == 0 ? "\n    " : ",\n    ";
    out += ItemJson(t.items[i]);
  }
  out += t.items.empty() ? "]\n" : "\n  ]\n";
  out += "}\n";
  return out.toUtf8();
}

QStringList FieldsOf(const QString& text) {
  static const QRegularExpression re(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
  QStringList out;
  for (auto it = re.globalMatch(text); it.hasNext();) out << it.next().captured(1);
  return out;
}

}  // namespace tessaly
