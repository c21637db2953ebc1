#pragma once
// Focus moves made by the program (the Enter chain, pickers, the date dialog,
// failed checks, a new receipt) select the whole text of the box they land in,
// as Tab does, so that typing replaces the value instead of adding to it.
class QWidget;

namespace tessaly {

// Selects everything a text box (a line edit or an editable drop-down box)
// holds; other widgets are left alone.
void SelectWholeText(QWidget* w);

// Gives w the focus and selects its whole text.
void FocusAndSelect(QWidget* w);

}  // namespace tessaly
