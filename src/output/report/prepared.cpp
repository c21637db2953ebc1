/*
 * Writes and reads prepared-report files: a fixed header (magic, version, body length, SHA-256 of
 * the body) followed by a QDataStream body. PutBody serialises the page count and then each page
 * as a separate piece, handing each piece to a callback. PreparedReportBytes gathers the pieces in
 * memory, while WritePreparedReport streams them to a file and fills in the header last.
 * ParsePreparedReport checks the header, length and hash before decoding any page.
 */
#include "output/report/prepared.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
#include <QtEndian>
#include <memory>

namespace tessaly {
namespace {

constexpr char kMagic[] = "QLRPRT\r\n";
constexpr qsizetype kMagicSize = 8;
constexpr quint32 kVersion = 1;
constexpr qsizetype kHashSize = 32;
// 8 + 4 + 8 + 32 = 52 bytes come before the body.
constexpr qsizetype kHeaderSize = kMagicSize + 4 + 8 + kHashSize;

QByteArray Hash(QByteArrayView body) {
  return QCryptographicHash::hash(body, QCryptographicHash::Sha256);
}

QByteArray Header(quint64 bodyLength, const QByteArray& hash) {
  QByteArray bytes(kMagic, kMagicSize);
  char number[8];
  // The version fills only the first 4 bytes of number; the length then reuses all 8.
  qToBigEndian(kVersion, number);
  bytes.append(number, 4);
  qToBigEndian(bodyLength, number);
  bytes.append(number, 8);
  bytes += hash;
  return bytes;
}

// The body in pieces, in order: the page count, then each page.
template <typename Put>
bool PutBody(const TReportPages& pages, Put put) {
  // Each piece gets its own stream set to the same version, so pieces written separately join into
  // one readable stream.
  auto stream = [](QByteArray* into) {
    auto out = std::make_unique<QDataStream>(into, QIODevice::WriteOnly);
    out->setVersion(QDataStream::Qt_6_0);
    return out;
  };
  QByteArray count;
  *stream(&count) << quint32(pages.size());
  if (!put(count)) return false;
  for (size_t i = 0; i < pages.size(); ++i) {
    // Taking the page may compose it here, so only one page is held at a time.
    const TReportPage page = pages[i];
    QByteArray piece;
    auto out = stream(&piece);
    *out << page.sizeMm.width() << page.sizeMm.height();
    *out << QByteArray(page.picture.data(), qsizetype(page.picture.size()));
    *out << quint32(page.texts.size());
    for (const TPageText& t : page.texts) *out << t.text << t.rect;
    // The stream is released before piece is handed on, so nothing still writes into it.
    out.reset();
    if (!put(piece)) return false;
  }
  return true;
}

}  // namespace

QByteArray PreparedReportBytes(const TReportPages& pages) {
  QByteArray body;
  // This sink never fails, so PutBody's result needs no check here.
  PutBody(pages, [&body](const QByteArray& piece) {
    body += piece;
    return true;
  });
  return Header(quint64(body.size()), Hash(body)) + body;
}

bool WritePreparedReport(TSafeFile& file, const TReportPages& pages) {
  // The header names the body's length and hash: written last, over room
  // kept for it.
  if (!file.Write(QByteArray(kHeaderSize, '\0'))) return false;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  quint64 length = 0;
  const bool written = PutBody(pages, [&](const QByteArray& piece) {
    hash.addData(piece);
    length += quint64(piece.size());
    return file.Write(piece);
  });
  // A failed piece write stops the body. Only when every piece was written does the header with
  // the real length and hash go over the reserved room.
  return written && file.Seek(0) && file.Write(Header(length, hash.result()));
}

std::optional<std::vector<TReportPage>> ParsePreparedReport(const QByteArray& bytes,
                                                            PreparedFault* fault) {
  auto fail = [&](PreparedFault f) {
    if (fault) *fault = f;
    return std::nullopt;
  };
  // Example: a copy whose line end was changed still starts with the six name letters, so it is
  // reported as Damaged, not Foreign.
  if (!bytes.startsWith(QByteArrayView(kMagic, kMagicSize))) {
    // The start of the name with the line end changed is still ours, damaged.
    if (bytes.startsWith("QLRPRT")) return fail(PreparedFault::Damaged);
    return fail(PreparedFault::Foreign);
  }
  // Checked after the magic, so a cut-off header of this format counts as Damaged.
  if (bytes.size() < kHeaderSize) return fail(PreparedFault::Damaged);
  const char* head = bytes.constData() + kMagicSize;
  const quint32 version = qFromBigEndian<quint32>(head);
  if (version > kVersion) return fail(PreparedFault::Newer);
  // Version 0 is below any version ever written.
  if (version < 1) return fail(PreparedFault::Damaged);
  const quint64 length = qFromBigEndian<quint64>(head + 4);
  QByteArrayView body = QByteArrayView(bytes).sliced(kHeaderSize);
  // The length and hash must cover exactly the bytes after the header; extra or missing bytes fail
  // here, before any decoding.
  if (quint64(body.size()) != length) return fail(PreparedFault::Damaged);
  if (Hash(body) != QByteArrayView(head + 12, kHashSize)) return fail(PreparedFault::Damaged);

  // A copy, because the stream reads from a QByteArray and body is only a view.
  QByteArray copy = body.toByteArray();
  QDataStream in(copy);
  in.setVersion(QDataStream::Qt_6_0);
  quint32 count = 0;
  in >> count;
  std::vector<TReportPage> pages;
  // Stops early on a stream error; the check after the loop turns that into Damaged.
  for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
    TReportPage page;
    double w = 0, h = 0;
    QByteArray picture;
    quint32 texts = 0;
    in >> w >> h >> picture >> texts;
    if (in.status() != QDataStream::Ok) break;
    // The negated test also rejects NaN sizes.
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
  // A short page count, a read error or trailing bytes make the whole file Damaged; no partial
  // result is returned.
  if (in.status() != QDataStream::Ok || pages.size() != count || !in.atEnd())
    return fail(PreparedFault::Damaged);
  return pages;
}

}  // namespace tessaly
