#pragma once
// The pages of a report.  Composed pages keep, per page, only the texts that
// the page's row gives the template's fields, packed into one string; a
// page's picture is painted from them whenever the page is asked for (shown,
// printed, exported, found or saved), and the last few pages asked for stay
// painted.  So a batch of thousands of receipts holds about a kilobyte a
// receipt instead of every picture.  Pages loaded from a prepared-report
// file are kept as they were loaded.
//
//   TReportPages pages(report.Template());
//   pages.AddRow(row);                 // one page per row, in order
//   TReportPage first = pages[0];      // painted now (or taken from the few kept)
#include <QSizeF>
#include <QString>
#include <iterator>
#include <memory>
#include <vector>

#include "output/report/compose.h"

namespace tessaly {

class TReportPages {
 public:
  // No pages.
  TReportPages() = default;
  // No pages yet; AddRow adds the pages of t, one per row.
  explicit TReportPages(const TReportTemplate& t);
  // The pages as they are.
  explicit TReportPages(std::vector<TReportPage> pages);

  // A page of the template for row, after the others.  The row is not
  // kept: only the texts of the fields the template prints.
  void AddRow(const ReportRow& row);

  size_t size() const;
  bool empty() const { return size() == 0; }
  // Page i (from 0), painted when it is not among the few kept.  Copies of
  // a page share its picture.
  TReportPage operator[](size_t i) const;
  TReportPage front() const { return (*this)[0]; }
  // The paper size of page i, without painting it.
  QSizeF PageSizeMm(size_t i) const;
  // Whether a text that page i prints contains needle (case-insensitive),
  // without painting it: the texts are those of the page's texts list.
  bool PageHasText(size_t i, const QString& needle) const;
  // Every page painted, in order.
  operator std::vector<TReportPage>() const;

  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TReportPage;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = TReportPage;
    const_iterator(const TReportPages* pages, size_t i) : pages_(pages), i_(i) {}
    TReportPage operator*() const { return (*pages_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

   private:
    const TReportPages* pages_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  struct Layout;
  struct Row;
  struct Rows;
  struct Kept;
  // The field texts of page i; std::out_of_range for a page it lacks.
  const Row& RowOf(size_t i) const;
  // The template with its items' texts split at their fields (composed pages).
  std::shared_ptr<const Layout> layout_;
  std::shared_ptr<Rows> rows_;
  // Pages as they are (loaded pages).
  std::shared_ptr<const std::vector<TReportPage>> pages_;
  // The pages painted last, shared by copies.
  std::shared_ptr<Kept> kept_;
};

}  // namespace tessaly
