#pragma once
// Prepared-report files (".rpp"): the composed pages as they are, so that a
// preview can show them again later without the template or the database.
//
//   8 bytes   "QLRPRT\r\n"      a text-mode copy or a foreign file fails here
//   4 bytes   format version (big-endian), 1
//   8 bytes   length of the body (big-endian)
//   32 bytes  SHA-256 of the body: a damaged file is refused as a whole
//   body      QDataStream (Qt 6.0 format, big-endian): the page count, then
//             for each page its paper size in millimetres (two doubles), its
//             QPicture data, and its texts (count, then text and rectangle)
#include <QByteArray>
#include <optional>
#include <vector>

#include "output/report/compose.h"
#include "output/report/pages.h"
#include "platform/safefile.h"

namespace tessaly {

inline constexpr char kPreparedExtension[] = "rpp";

enum class PreparedFault {
  Foreign,  // not a prepared-report file at all
  Newer,    // written by a later format version
  Damaged,  // cut, changed or otherwise unreadable
};

// Every page is painted in turn, so the file holds the pages as shown.
QByteArray PreparedReportBytes(const TReportPages& pages);
// The same bytes written into file page by page, so that no more than a page
// is held at a time; false when a write fails (file.Reason() tells why).
bool WritePreparedReport(TSafeFile& file, const TReportPages& pages);
// The pages of a prepared-report file; nullopt with the fault otherwise.
std::optional<std::vector<TReportPage>> ParsePreparedReport(const QByteArray& bytes,
                                                            PreparedFault* fault);

}  // namespace tessaly
