#include "records/receiptcolumns.h"

namespace tessaly {

const std::vector<TReceiptColumn>& ReceiptColumns() {
  using enum TReceiptValue;
  static const std::vector<TReceiptColumn> columns = {
      {"xh", "Edit13", Integer},
      {"sddh", "Edit2", Text},
      {"jkdw", "ComboBox1", Text},
      {"drq", "Edit1", DateTime},
      {"kxnr1", "ComboBox2", Text},
      {"kxnr2", "ComboBox3", Text},
      {"kxnr3", "ComboBox4", Text},
      {"kxnr4", "ComboBox5", Text},
      {"je1", "Edit3", Amount},
      {"je2", "Edit4", Amount},
      {"je3", "Edit5", Amount},
      {"je4", "Edit6", Amount},
      {"hjje", "Edit8", Total},
      {"bz", "Edit14", Text},
      {"jffs", "", Payment},
      {"kj", "Edit9", Text},
      {"jz", "Edit10", Text},
      {"cn", "Edit11", Text},
      {"jsr", "Edit12", Text},
      {"pyzjh", "ComboBox1", Initials},
      {"sflb6", "ComboBox6", Text},
      {"sflb7", "ComboBox7", Text},
      {"sflb8", "ComboBox8", Text},
      {"sflb9", "ComboBox9", Text},
      {"bh1", "Edit25", Text},
      {"bh2", "Edit26", Text},
      {"bh3", "Edit27", Text},
      {"bh4", "Edit28", Text},
      {"sl1", "Edit29", Number},
      {"sl2", "Edit30", Number},
      {"sl3", "Edit31", Number},
      {"sl4", "Edit32", Number},
      {"dj1", "Edit33", Number},
      {"dj2", "Edit34", Number},
      {"dj3", "Edit35", Number},
      {"dj4", "Edit36", Number},
      {"bh5", "Edit38", Text},
      {"sflb10", "ComboBox11", Text},
      {"sl5", "Edit40", Number},
      {"dj5", "Edit41", Number},
      {"je5", "Edit42", Amount},
  };
  return columns;
}

}  // namespace tessaly
