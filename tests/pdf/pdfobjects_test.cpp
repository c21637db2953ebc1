// The PDF text of each kind of object, the escapes, the numbers and who
// frees what.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <clocale>

#include "support/commalocale.h"

#include "pdf/pdfobjects.h"

using namespace tessaly;

namespace {

QByteArray Emit(TPdfObject& object) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  object.EmitTo(buffer);
  return bytes;
}

// An object that counts how often it is destroyed.
struct Counted : TPdfNumericObject {
  explicit Counted(int* deaths) : TPdfNumericObject(1), deaths_(deaths) {}
  ~Counted() override { ++*deaths_; }
  int* deaths_;
};

}  // namespace

TEST(PdfObjects, EachKindWritesItsBytes) {
  TPdfRefObject ref(12, 0);
  TPdfNumericObject number(595);
  TPdfStringObject text("abc");
  TPdfNameObject name("DeviceRGB");
  EXPECT_EQ(Emit(ref), "12 0 R");
  EXPECT_EQ(Emit(number), "595");
  EXPECT_EQ(Emit(text), "(abc)");
  EXPECT_EQ(Emit(name), "/DeviceRGB");

  TPdfArrayObject box;
  for (double v : {0.0, 0.0, 595.0, 842.0}) box.Add(PdfNumber(v));
  EXPECT_EQ(Emit(box), "[0 0 595 842 ]");

  TPdfDictionaryObject catalog;
  catalog.Add("Type", PdfName("Catalog"));
  catalog.Add("Pages", PdfRef(7));
  EXPECT_EQ(Emit(catalog), "<< /Type /Catalog\n/Pages 7 0 R\n>>");

  // A nested dictionary ends with ">>" followed by the outer entry's LF.
  TPdfDictionaryObject outer;
  auto inner = std::make_unique<TPdfDictionaryObject>();
  inner->Add("lm1", PdfRef(3));
  outer.Add("XObject", std::move(inner));
  EXPECT_EQ(Emit(outer), "<< /XObject << /lm1 3 0 R\n>>\n>>");

  TPdfStreamObject stream("abc", 3);
  EXPECT_EQ(Emit(stream), "<< /Length 3\n>>\nstream\nabc\nendstream");
}

TEST(PdfObjects, EmptyObjects) {
  TPdfArrayObject array;
  TPdfDictionaryObject dict;
  TPdfStringObject text("");
  TPdfNameObject name("");
  TPdfStreamObject stream;
  EXPECT_EQ(Emit(array), "[]");
  EXPECT_EQ(Emit(dict), "<< >>");
  EXPECT_EQ(Emit(text), "()");
  EXPECT_EQ(Emit(name), "/");
  EXPECT_EQ(Emit(stream), "<< /Length 0\n>>\nstream\n\nendstream");
}

TEST(PdfObjects, StringAndNameEscapes) {
  TPdfStringObject text(QByteArray("a(b)\\\n\xB0", 7));
  EXPECT_EQ(Emit(text), QByteArray("(a\\(b\\)\\\\\\n\xB0)"));
  TPdfStringObject controls(QByteArray("\x08\x09\x0A\x0C\x0D\x01", 6));
  EXPECT_EQ(Emit(controls), QByteArray("(\\b\\t\\n\\f\\r\x01)"));

  struct Case {
    QByteArray name;
    QByteArray text;
  } cases[] = {
      {"A B", "/A#20B"}, {"A#B", "/A#B"},
      {"\xC8", "/#C8"},  {QByteArray("\x00\x7F\x21\x7E", 4), "/#00#7F!~"},
      {"(x)", "/(x)"},
  };
  for (const auto& c : cases) {
    TPdfNameObject name(c.name);
    EXPECT_EQ(Emit(name), c.text) << c.text.constData();
  }
}

TEST(PdfObjects, NumberText) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {842, "842"},
      {0.5, "0.5"},
      {-1, "-1"},
      {2.5, "2.5"},
      {0.000001, "1E-6"},
      {1e20, "1E20"},
      {0, "0"},
      {1.0 / 3, "0.333333333333333"},
      {123456789012345.0, "123456789012345"},
  };
  for (const auto& c : cases) EXPECT_EQ(PDFNumberText(c.x), QByteArray(c.text)) << c.text;
}

// A user whose locale writes "2,5" still gets "2.5" in the file.
TEST(PdfObjects, NumberTextIgnoresACommaLocale) {
  QByteArray half, small, big;
  if (!tessaly::test::WithCommaLocale([&] {
        half = PDFNumberText(2.5);
        small = PDFNumberText(1.5e-7);
        big = PDFNumberText(-1234.25);
      }))
    GTEST_SKIP() << "de_DE cannot be made here";
  EXPECT_EQ(half, "2.5");
  EXPECT_EQ(small, "1.5E-7");
  EXPECT_EQ(big, "-1234.25");
}

TEST(PdfObjects, StreamLengthFollowsTheData) {
  TPdfStreamObject stream("abcdef", 6);
  // Whatever "Length" held, and wherever it stood, it is rewritten in place.
  stream.Dict().PutValueAt(0, PdfNumber(99));
  stream.Dict().Add("Filter", PdfName("LZWDecode"));
  const QByteArray first = Emit(stream);
  EXPECT_EQ(first, "<< /Length 6\n/Filter /LZWDecode\n>>\nstream\nabcdef\nendstream");
  EXPECT_EQ(Emit(stream), first);  // writing twice gives the same text
  stream.FData = "xy";
  EXPECT_EQ(Emit(stream), "<< /Length 2\n/Filter /LZWDecode\n>>\nstream\nxy\nendstream");
  // The stream keeps its own copy of the bytes.
  char source[] = "abc";
  TPdfStreamObject copy(source, 3);
  source[0] = 'z';
  EXPECT_EQ(copy.FData, "abc");
}

TEST(PdfObjects, DictionaryKeysAndPositions) {
  TPdfDictionaryObject dict;
  dict.Add("Length", PdfNumber(1));
  dict.Add("Width", PdfNumber(2));
  dict.Insert(0, "Type", PdfName("XObject"));
  dict.Insert(1, "Subtype", PdfName("Image"));
  dict.Add("width", PdfNumber(3));  // adding does not look for the key
  EXPECT_EQ(Emit(dict), "<< /Type /XObject\n/Subtype /Image\n/Length 1\n/Width 2\n/width 3\n>>");
  EXPECT_EQ(dict.IndexOf("WIDTH"), 3);  // first match, any letter case
  EXPECT_EQ(dict.IndexOf("Height"), -1);
  EXPECT_EQ(dict.Find("subtype"), dict.ValueAt(1));
  // Keys are written unescaped, unlike names.
  TPdfDictionaryObject odd;
  odd.Add("A B", PdfName("A B"));
  EXPECT_EQ(Emit(odd), "<< /A B /A#20B\n>>");
}

TEST(PdfObjects, ContainersFreeWhatTheyOwnButNotSharedValues) {
  int deaths = 0;
  auto* shared = new Counted(&deaths);
  shared->FShared = true;
  {
    TPdfDictionaryObject dict;
    auto array = std::make_unique<TPdfArrayObject>();
    array->Add(std::make_unique<Counted>(&deaths));
    array->Add(TPdfPtr(shared));
    auto nested = std::make_unique<TPdfDictionaryObject>();
    nested->Add("a", std::make_unique<Counted>(&deaths));
    nested->Add("s", TPdfPtr(shared));
    dict.Add("Kids", std::move(array));
    dict.Add("Nested", std::move(nested));
    dict.Add("Own", std::make_unique<Counted>(&deaths));
    dict.Add("Shared", TPdfPtr(shared));
    // Putting another value hands the old one back unfreed.
    TPdfPtr old = dict.PutValueAt(2, std::make_unique<Counted>(&deaths));
    EXPECT_EQ(deaths, 0);
    old.reset();
    EXPECT_EQ(deaths, 1);
  }
  EXPECT_EQ(deaths, 4);           // the array's, the nested one's, the replacement
  EXPECT_EQ(Emit(*shared), "1");  // the shared value is still alive
  delete shared;
}

TEST(PdfObjects, ReferenceOutlivesItsTarget) {
  int32_t number = 0;
  {
    TPdfDictionaryObject target;
    target.FIndirectNum = 41;
    number = target.FIndirectNum;
  }
  TPdfRefObject ref(number, 0);
  EXPECT_EQ(Emit(ref), "41 0 R");
}

// A device that takes only part of what it is given, as a full disk does.
class ShortDevice : public QIODevice {
 public:
  explicit ShortDevice(qint64 room) : room_(room) { open(WriteOnly); }
  QByteArray taken;

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 size) override {
    const qint64 n = std::min(size, room_ - qint64(taken.size()));
    if (n <= 0) {
      setErrorString(QStringLiteral("No space left on device"));
      return -1;
    }
    taken.append(data, n);
    return n;
  }

 private:
  qint64 room_;
};

TEST(PdfObjects, AShortWriteIsAnError) {
  ShortDevice device(10);
  TPdfStreamObject stream("abcdefghijklmnop", 16);
  EXPECT_THROW(stream.EmitTo(device), PdfWriteError);
}

// A device that says nothing of its own about a failed write: the reason is
// the system's (errno), never a made-up "Stream write error".
TEST(PdfObjects, AFailedWriteNamesTheSystemsReason) {
  class Full : public QIODevice {
   public:
    Full() { open(QIODevice::WriteOnly); }
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override {
      errno = ENOSPC;
      return -1;
    }
  } device;
  try {
    EmitText(device, "1 0 obj");
    ADD_FAILURE() << "no error";
  } catch (const PdfWriteError& e) {
    EXPECT_EQ(e.Text().toStdString(), "No space left on device");
  }
}
