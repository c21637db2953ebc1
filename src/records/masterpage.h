#pragma once
// The master-data page (TabSheet4): payer units (DBGrid2), collection items
// (DBGrid8) and operators (DBGrid4), side by side.
//
// Payer units are added in the add-payer dialog and removed with the grid's
// own Ctrl+Delete.  Items are added and deleted with the buttons of their
// group.  Operators are added or changed by number with "保存" and deleted
// with "删除", which refuses the built-in operator "005"; the operator grid
// also edits number and name in place and deletes with Ctrl+Delete.
// Passwords are stored as hashes only and never shown.
#include <QWidget>

#include "ui_tabsheet4.h"

namespace tessaly {

class TFormxzjkdw;

// The number of the built-in operator, which "删除" refuses.
inline const QString kBuiltInOperator = QStringLiteral("005");

class TMasterPage : public QWidget {
  Q_OBJECT
 public:
  explicit TMasterPage(QWidget* parent = nullptr);

  // Joins the three grids to the data module's sources with their titles,
  // shown columns and in-place editing (after the data module exists).
  void ConnectDataModule();
  // The loading when the operator turns to the page: reopens the payer-unit,
  // operator and item lists, in this order.
  void OpenLists();

  // Payer units.
  void BitBtn37Click();  // "新增": the add-payer dialog
  // Collection items.
  void BitBtn27Click();  // "保存": add an item
  void BitBtn36Click();  // "删除": delete the current item after a question
  // The second "删除": deletes the current item without a question, so the
  // layout keeps it out of reach, neither shown nor reached with Tab.
  void BitBtn28Click();
  // Operators.
  void BitBtn14Click();  // "保存": add, or change name and password by number
  void BitBtn15Click();  // "删除": delete the current operator's number

  // Before the operator leaves the page, closes the program or saves with
  // the boxes: a new operator row typed into the grid is stored; when it
  // cannot be (its refusal is shown), the operator is asked whether to give
  // it up.  False when the row stays.
  bool KeepNewOperator();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The generated form, the window's own; tests find its controls by their names.
  Ui::TabSheet4 ui;

  // Titles and in-place editing of the grids' sources.
  void ConfigureGrids();
  void ShowEditRefused(const QString& reason);
};

}  // namespace tessaly
