#include "output/report/prepared.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QtEndian>

namespace tessaly {
namespace {

constexpr char kMagic[] = "QLRPRT\r\n";
constexpr qsizetype kMagicSize = 8;
constexpr quint32 kVersion = 1;
constexpr qsizetype kHashSize = 32;
constexpr qsizetype kHeaderSize = kMagicSize + 4 + 8 + kHashSize;

QByteArray Hash(QByteArrayView body) {
  return QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

}  // namespace

QByteArray PreparedReportBytes(const TReportPages& pages) {
  QByteArray body;
  {
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << quint32(pages.size());
    for (size_t i = 0; i < pages.size(); ++i) {
      const TReportPage page = pages[i];
      out << page.sizeMm.width() << page.sizeMm.height();
      out << QByteArray(page.picture.data(), qsizetype(page.picture.size()));
      out << quint32(page.texts.size());
      for (const TPageText& t : page.texts) out << t.text << t.rect;
    }
  }
  QByteArray bytes(kMagic, kMagicSize);
  char number[8];
  qToBigEndian(kVersion, number);
  bytes.append(number, 4);
  qToBigEndian(quint64(body.size()), number);
  bytes.append(number, 8);
  bytes += Hash(body);
  bytes += body;
  return bytes;
}

std::optional<std::vector<TReportPage>> ParsePreparedReport(const QByteArray& bytes,
                                                            PreparedFault* fault) {
  auto fail = [&](PreparedFault f) {
    if (fault) *fault = f;
    return std::nullopt;
  };
  if (!bytes.startsWith(QByteArrayView(kMagic, kMagicSize))) {
    // The start of the name with the line end changed is still ours, damaged.
    if (bytes.startsWith("QLRPRT")) return fail(PreparedFault::Damaged);
    return fail(PreparedFault::Foreign);
  }
  if (bytes.size() < kHeaderSize) return fail(PreparedFault::Damaged);
  const char* head = bytes.constData() + kMagicSize;
  const quint32 version = qFromBigEndian<quint32>(head);
  if (version > kVersion) return fail(PreparedFault::Newer);
  if (version < 1) return fail(PreparedFault::Damaged);
  const quint64 length = qFromBigEndian<quint64>(head + 4);
  QByteArrayView body = QByteArrayView(bytes).sliced(kHeaderSize);
  if (quint64(body.size()) != length) return fail(PreparedFault::Damaged);
  if (Hash(body) != QByteArrayView(head + 12, kHashSize)) return fail(PreparedFault::Damaged);

  QByteArray copy = body.toByteArray();
  QDataStream in(copy);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 count = 0;
  in >> count;
  std::vector<TReportPage> pages;
  for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    TReportPage page;
    double w = 0, h = 0;
    QByteArray picture;
    quint32 texts = 0;
    in >> w >> h >> picture >> texts;
    if (in.status() != QDataStream::Ok) break;
    if (!(w > 0 && h > 0)) return fail(PreparedFault::Damaged);
    page.sizeMm = QSizeF(w, h);
    QBuffer device(&picture);
    if (!device.open(QIODevice::ReadOnly) || !page.picture.load(&device))
      return fail(PreparedFault::Damaged);
    SetPaperBounds(page);
    for (quint32 k = 0; k < texts && in.status() == QDataStream::Ok; ++k) {
      TPageText t;
      in >> t.text >> t.rect;
      page.texts.push_back(std::move(t));
    }
    pages.push_back(std::move(page));
  }
  if (in.status() != QDataStream::Ok || pages.size() != count || !in.atEnd())
    return fail(PreparedFault::Damaged);
  return pages;
}

}  // namespace tessaly
