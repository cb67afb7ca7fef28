#pragma once

#include <QDialog>

class QButtonGroup;
class QComboBox;

namespace lumora::cell {

class ColorButton;
class TCell;

// The draw and erase lines dialog of the control ("画线/抹线") over the selection of the
// current sheet: draw or erase, which lines (every cell's grid, the outline of the range, one
// side of every cell, the rising or falling diagonals), the line style (the control's 1 … 9)
// and colour. OK draws with TCell::DrawGridLine or erases with ClearGridLine, one undo step.
class DrawLineDialog : public QDialog
{
    Q_OBJECT

public:
    enum Lines { Grid, Outline, Left, Top, Right, Bottom, Rising, Falling };

    explicit DrawLineDialog(TCell *cell, QWidget *parent = nullptr);

    int apply();
    int changed() const { return mChanged; }

    // 0 draw, 1 erase
    QButtonGroup *actionGroup() const { return mAction; }
    // Lines ids
    QButtonGroup *linesGroup() const { return mLines; }
    QComboBox *styleBox() const { return mStyle; }
    ColorButton *colorButton() const { return mColor; }

    // The types of DrawGridLine and ClearGridLine for a choice of lines.
    static int drawType(int lines);
    static int eraseType(int lines);

private:
    TCell *mCell;
    int mChanged = 0;
    QButtonGroup *mAction = nullptr;
    QButtonGroup *mLines = nullptr;
    QComboBox *mStyle = nullptr;
    ColorButton *mColor = nullptr;
};

} // namespace lumora::cell
