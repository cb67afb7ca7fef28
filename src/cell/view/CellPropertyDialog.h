#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace lumora::cell {

class ColorButton;
class TCell;

// The cell format dialog of the control ("单元格格式"): pages for the number kind and decimals,
// alignment (horizontal, vertical, wrap, orientation, line spacing), font (face, size, style
// bits, colour), borders (four sides and two diagonals with a line style and colour), pattern
// (background colour) and protection (normal, read-only, check or drop-down cell with its
// items). It is preset from the current cell of the current sheet; OK applies to every cell
// of the selection only what the user changed, so a mixed selection keeps every property that
// was not touched (style bits and borders are tri-state when the selection differs). All of it
// is one undo step.
class CellPropertyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CellPropertyDialog(TCell *cell, QWidget *parent = nullptr);

    // Writes what was changed into the selected cells; 1 when the document changed.
    int apply();
    // What the last apply() returned.
    int changed() const { return mChanged; }

    // The controls, for the program's tests.
    QTabWidget *pages() const { return mPages; }
    QListWidget *numberKindList() const { return mNumKind; }
    QSpinBox *decimalsBox() const { return mDecimals; }
    QComboBox *horizontalBox() const { return mHAlign; }
    QComboBox *verticalBox() const { return mVAlign; }
    QCheckBox *wrapBox() const { return mWrap; }
    QComboBox *orientationBox() const { return mOrientation; }
    QSpinBox *lineSpacingBox() const { return mLineSpacing; }
    QComboBox *fontBox() const { return mFont; }
    QComboBox *sizeBox() const { return mSize; }
    // 0 bold, 1 italic, 2 underline, 3 strike-out
    QCheckBox *fontStyleBox(int bit) const { return mStyle[bit]; }
    // 0 left, 1 top, 2 right, 3 bottom, 4 falling diagonal, 5 rising diagonal
    QCheckBox *borderBox(int line) const { return mBorder[line]; }
    QComboBox *borderStyleBox() const { return mBorderStyle; }
    // 0 normal, 1 read-only, 2 check cell, 3 drop-down cell
    QRadioButton *inputButton(int kind) const;
    QPlainTextEdit *dropItemsEdit() const { return mDropItems; }
    // Colours as 0x00BBGGRR values, -1 the default.
    ColorButton *textColorButton() const { return mTextColor; }
    ColorButton *borderColorButton() const { return mBorderColor; }
    ColorButton *backColorButton() const { return mBackColor; }

private:
    struct Preset {
        int numType = 0, decimals = -1, hAlign = 0, vAlign = 0, orientation = 1, lineSpacing = 0;
        Qt::CheckState wrap = Qt::Unchecked;
        QString font, size;
        Qt::CheckState style[4] = {};
        int textColor = -1, backColor = -1, borderColor = -1, borderStyle = 2;
        Qt::CheckState border[6] = {};
        int input = 0;
        QString dropItems;
    };

    QWidget *numberPage();
    QWidget *alignPage();
    QWidget *fontPage();
    QWidget *borderPage();
    QWidget *patternPage();
    QWidget *protectPage();
    void readCell();
    bool acceptable();
    int colorIndex(int color);

    TCell *mCell;
    int mSheet = 0, mCol = 1, mRow = 1;
    int mCol1 = 1, mRow1 = 1, mCol2 = 1, mRow2 = 1;
    Preset mPreset;
    int mChanged = 0;

    QTabWidget *mPages = nullptr;
    QListWidget *mNumKind = nullptr;
    QSpinBox *mDecimals = nullptr;
    QComboBox *mHAlign = nullptr;
    QComboBox *mVAlign = nullptr;
    QCheckBox *mWrap = nullptr;
    QComboBox *mOrientation = nullptr;
    QSpinBox *mLineSpacing = nullptr;
    QComboBox *mFont = nullptr;
    QComboBox *mSize = nullptr;
    QCheckBox *mStyle[4] = {};
    ColorButton *mTextColor = nullptr;
    QCheckBox *mBorder[6] = {};
    QComboBox *mBorderStyle = nullptr;
    ColorButton *mBorderColor = nullptr;
    ColorButton *mBackColor = nullptr;
    QButtonGroup *mInput = nullptr;
    QPlainTextEdit *mDropItems = nullptr;
};

} // namespace lumora::cell
