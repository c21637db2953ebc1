#pragma once
// The modal report designer: the template's page with its items.  Items are
// selected with the mouse (or Tab), moved by dragging and with the arrow keys
// (Ctrl: fine steps, Shift: change the size), edited in the property panel,
// added and removed; "保存" writes the template to its file.
#include <QDialog>
#include <QPointF>

#include "output/report/template.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

namespace tessaly {

class TDesignCanvas;

class TReportDesigner : public QDialog {
  Q_OBJECT
 public:
  TReportDesigner(const TReportTemplate& t, const QString& fileName, QWidget* parent = nullptr);
  ~TReportDesigner() override;

  const TReportTemplate& Template() const { return t_; }
  QString FileName() const { return fileName_; }
  bool Modified() const { return modified_; }

  int SelectedIndex() const { return selected_; }
  // The selected item, or null when none is selected.
  TReportItem* SelectedItem();
  const TReportItem* SelectedItem() const;
  void Select(int index);
  // Adds an item in the middle of the visible page and selects it.
  void AddItem(TItemKind kind);
  void DeleteSelected();
  // Moves (or resizes) the selected item by a step in millimetres.
  void Nudge(double dx, double dy, bool resize);
  // Writes the template to its file (asks for a name when it has none);
  // false when nothing was written.
  bool Save();

  // Canvas geometry for tests and the canvas itself: a point in millimetres
  // from the margin box's corner, in canvas pixels, and back.
  TDesignCanvas* Canvas() const { return canvas_; }
  QPoint CanvasPointOf(const QPointF& mm) const;
  QPointF MmAt(const QPointF& canvasPoint) const;
  // The topmost item at a canvas point: texts by their box, lines and frames
  // near their strokes; -1 for none.
  int ItemAt(const QPointF& canvasPoint) const;
  double Zoom() const { return zoom_; }

 signals:
  // The template was written to file.
  void Saved(const TReportTemplate& t, const QString& fileName);

 protected:
  void reject() override;  // Esc and the window's close button
  void accept() override;

 private:
  friend class TDesignCanvas;
  // The window's parts, built once by the constructor.
  QLayout* BuildToolBar();
  QWidget* BuildPagePanel(QWidget* parent);
  QWidget* BuildItemPanel(QWidget* parent);
  void ConnectItemEditors();
  void ItemChanged();  // the selected item was changed on the canvas
  void LoadPanel();    // item -> property panel
  void ApplyPanel();   // property panel -> item
  void ApplyPage();    // page group -> template
  void InsertField();
  bool ConfirmClose();
  void UpdateCaption();
  void SetZoom(double z);

  TReportTemplate t_;
  QString fileName_;
  int selected_ = -1;
  bool modified_ = false;
  bool loading_ = false;
  double zoom_ = 1.0;

  TDesignCanvas* canvas_;
  QScrollArea* scroll_;
  QLabel* status_;
  QComboBox* zoomBox_;
  QPushButton *addText_, *addLine_, *addFrame_, *delete_, *save_, *close_;
  // Page.
  QDoubleSpinBox *pageW_, *pageH_, *marginL_, *marginT_, *marginR_, *marginB_;
  // Item.
  QGroupBox* itemBox_;
  QLabel* kind_;
  QLineEdit* name_;
  QPlainTextEdit* text_;
  QComboBox* field_;
  QPushButton* insertField_;
  QFontComboBox* family_;
  QDoubleSpinBox* size_;
  QCheckBox* bold_;
  QComboBox *align_, *valign_;
  QCheckBox *wrap_, *shrink_, *dashed_;
  QDoubleSpinBox *padding_, *x_, *y_, *w_, *h_, *lineWidth_;
};

// The page drawn at the designer's zoom.
class TDesignCanvas : public QWidget {
  Q_OBJECT
 public:
  explicit TDesignCanvas(TReportDesigner* designer);
  void UpdateSize();
  static constexpr int kDesk = 16;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab walks the items

 private:
  TReportDesigner* designer_;  // the window the canvas belongs to
  enum class Drag { None, Move, Resize } drag_ = Drag::None;
  QPointF pressMm_;
  QRectF startRect_;
  bool dragged_ = false;
};

}  // namespace tessaly
