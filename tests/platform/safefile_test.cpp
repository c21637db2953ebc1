// All-or-nothing file writes: a full disk (file-size limit) or a folder that
// cannot take the temporary file leaves the older file as it was and names
// the system's reason.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include "platform/safefile.h"
#include "support/chinesetexts.h"
#include "support/fulldisk.h"

using namespace tessaly;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

}  // namespace

TEST(SafeFile, WritesAndReplaces) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.txt");
  ASSERT_TRUE(WriteFileSafely(path, "old"));
  ASSERT_TRUE(WriteFileSafely(path, "new contents"));
  EXPECT_EQ(ReadAll(path), QByteArray("new contents"));
}

// The reason is the system's text whichever language Qt's own texts are in:
// with the program's Chinese texts, Qt's "Unknown error" reads "未知错误" and
// must still give way to the system's reason.
TEST(SafeFile, FullDiskKeepsOlderFileAndNamesReason) {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.txt");
  ASSERT_TRUE(WriteFileSafely(path, "older file"));
  for (const bool chinese : {false, true}) {
    std::optional<test::ScopedChineseTexts> texts;
    if (chinese) {
      texts.emplace();
      ASSERT_TRUE(texts->Ok());
    }
    // Small pieces stay in the device's buffer and fail only when it is
    // flushed: the commit must notice.  A large piece is cut short by the
    // limit part way.
    for (const qint64 piece : {qint64(10), qint64(3000), qint64(100000)}) {
      SCOPED_TRACE(testing::Message()
                   << (chinese ? "Chinese" : "English") << " texts, piece " << piece);
      QString reason;
      {
        test::ScopedFileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        TSafeFile file(path);
        bool ok = file.Open();
        const QByteArray chunk(int(piece), 'x');
        for (int i = 0; ok && i * piece < 20000; ++i) ok = file.Write(chunk);
        ok = ok && file.Commit();
        EXPECT_FALSE(ok);
        reason = file.Reason();
      }
      EXPECT_EQ(ReadAll(path), QByteArray("older file"));
      EXPECT_EQ(reason.toStdString(), "File too large");
    }
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.txt"});
}

TEST(SafeFile, MissingFolderFails) {
  QTemporaryDir dir;
  QString reason;
  EXPECT_FALSE(WriteFileSafely(dir.filePath("no/such/a.txt"), "x", &reason));
  EXPECT_FALSE(reason.isEmpty());
}
