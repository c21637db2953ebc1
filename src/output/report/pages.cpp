/*
 * Holds a report's pages in one of two forms: as loaded pictures, or as a template plus the field
 * texts each page's row supplied. Layout splits each text item once into literal pieces and field
 * references. AddRow packs a row's field texts into one string with end offsets. operator[]
 * rebuilds each item's text from those offsets and composes the page, keeping the four most
 * recently asked-for pages. Copies share every part through shared_ptr, so the kept pages are
 * common to all copies.
 */
#include "output/report/pages.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace tessaly {

// The template, each text item split into its literal pieces and its fields.
struct TReportPages::Layout {
  struct Piece {
    QString literal;
    int field = -1;  // index into fields, or -1 for a literal piece
  };
  TReportTemplate t;
  QStringList fields;                      // the columns the items print, each once
  std::vector<std::vector<Piece>> pieces;  // per item; empty for lines and frames

  // Example: a text of "A", field x, "B", field x gives the pieces "A", field 0, "B", field 0 and
  // fields [x]. A name already seen in any item reuses its index, so each column is fetched once
  // per row.
  explicit Layout(const TReportTemplate& from) : t(from) {
    // The same fields as SubstituteFields finds.
    const QRegularExpression& re = FieldPattern();
    pieces.resize(t.items.size());
    for (size_t i = 0; i < t.items.size(); ++i) {
      const TReportItem& item = t.items[i];
      if (item.kind != TItemKind::Text) continue;
      qsizetype last = 0;
      for (auto it = re.globalMatch(item.text); it.hasNext();) {
        QRegularExpressionMatch m = it.next();
        // Text between the previous match and this one becomes a literal piece; two adjacent
        // fields give none.
        if (m.capturedStart() > last)
          pieces[i].push_back({item.text.mid(last, m.capturedStart() - last), -1});
        QString name = m.captured(1);
        int field = int(fields.indexOf(name));
        if (field < 0) {
          field = int(fields.size());
          fields << name;
        }
        pieces[i].push_back({QString(), field});
        last = m.capturedEnd();
      }
      // The tail after the last field, or the whole text when there is no field, is a literal
      // piece.
      if (last < item.text.size()) pieces[i].push_back({item.text.mid(last), -1});
    }
  }

  // The text each item prints for a row's field texts.
  std::vector<QString> ItemTexts(QStringView packed, const std::vector<quint32>& ends) const {
    // Lines and frames have no pieces and get an empty text.
    std::vector<QString> texts(t.items.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
      QString& out = texts[i];
      for (const Piece& p : pieces[i]) {
        if (p.field < 0) {
          out += p.literal;
        } else {
          // ends[f] is where field f stops in packed, so field f spans ends[f-1] to ends[f]. For
          // fields of lengths 3 and 5, ends is {3, 8} and field 1 is packed.mid(3, 5).
          const quint32 from = p.field == 0 ? 0 : ends[size_t(p.field - 1)];
          out += packed.mid(from, ends[size_t(p.field)] - from);
        }
      }
    }
    return texts;
  }
};

// The field texts of a row: one string, with where each field ends.
struct TReportPages::Row {
  QString packed;
  std::vector<quint32> ends;
};

struct TReportPages::Rows {
  std::vector<Row> rows;
};

// The pages painted last, the most recent at the back.
struct TReportPages::Kept {
  static constexpr size_t kPages = 4;
  std::vector<std::pair<size_t, TReportPage>> pages;
};

TReportPages::TReportPages(const TReportTemplate& t)
    : layout_(std::make_shared<const Layout>(t)),
      rows_(std::make_shared<Rows>()),
      kept_(std::make_shared<Kept>()) {}

TReportPages::TReportPages(std::vector<TReportPage> pages)
    : pages_(std::make_shared<const std::vector<TReportPage>>(std::move(pages))) {}

void TReportPages::AddRow(const ReportRow& row) {
  // An object without a layout (loaded or empty) ignores rows.
  if (!layout_) return;
  Row r;
  r.ends.reserve(size_t(layout_->fields.size()));
  for (const QString& name : layout_->fields) {
    // Fields are packed in the order of layout_->fields, the same order the field indices in the
    // pieces use.
    r.packed += ColumnText(row, name);
    r.ends.push_back(quint32(r.packed.size()));
  }
  // Drops the spare capacity left by the appends, since thousands of rows may be held.
  r.packed.squeeze();
  rows_->rows.push_back(std::move(r));
}

size_t TReportPages::size() const {
  // Loaded pages take precedence; otherwise there is one page per added row.
  if (pages_) return pages_->size();
  return rows_ ? rows_->rows.size() : 0;
}

const TReportPages::Row& TReportPages::RowOf(size_t i) const {
  if (!rows_ || i >= rows_->rows.size()) throw std::out_of_range("no such page of the report");
  return rows_->rows[i];
}

TReportPage TReportPages::operator[](size_t i) const {
  if (pages_) return pages_->at(i);
  const Row& row = RowOf(i);
  auto& kept = kept_->pages;
  auto hit = std::find_if(kept.begin(), kept.end(), [i](const auto& k) { return k.first == i; });
  if (hit != kept.end()) {
    // A kept page is moved to the back, so the front is always the least recently asked-for page
    // and the first to be dropped.
    std::rotate(hit, hit + 1, kept.end());
    return kept.back().second;
  }
  TReportPage page = ComposePage(layout_->t, layout_->ItemTexts(row.packed, row.ends));
  // At kPages (4) the oldest page is dropped before the new one is kept.
  if (kept.size() >= Kept::kPages) kept.erase(kept.begin());
  kept.emplace_back(i, page);
  return page;
}

QSizeF TReportPages::PageSizeMm(size_t i) const {
  if (pages_) return pages_->at(i).sizeMm;
  // Called only for its range check; every composed page has the template's paper size.
  RowOf(i);
  return layout_->t.pageSize;
}

bool TReportPages::PageHasText(size_t i, const QString& needle) const {
  if (pages_) {
    const TReportPage& page = pages_->at(i);
    return std::any_of(page.texts.begin(), page.texts.end(), [&](const TPageText& t) {
      return t.text.contains(needle, Qt::CaseInsensitive);
    });
  }
  const Row& row = RowOf(i);
  // Builds the item texts without composing; only items for which ItemDrawsText holds are
  // searched.
  const std::vector<QString> texts = layout_->ItemTexts(row.packed, row.ends);
  for (size_t k = 0; k < texts.size(); ++k)
    if (ItemDrawsText(layout_->t.items[k], texts[k]) &&
        texts[k].contains(needle, Qt::CaseInsensitive))
      return true;
  return false;
}

TReportPages::operator std::vector<TReportPage>() const {
  std::vector<TReportPage> all;
  all.reserve(size());
  // Each page goes through operator[], so afterwards the kept pages are the last four.
  for (size_t i = 0; i < size(); ++i) all.push_back((*this)[i]);
  return all;
}

}  // namespace tessaly
