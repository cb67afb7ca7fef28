#pragma once

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace lumora::cell {

class TCell;

// Page set-up of the current sheet: paper size, orientation, margins by side (millimetres to
// the tenth), print scale and the footer's three parts. OK writes the changes to the document
// as one undo step; Cancel changes nothing.
class PageSetupDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PageSetupDialog(TCell *cell, QWidget *parent = nullptr);

    // Writes the dialog's values into the document (what OK does).
    void apply();

    QComboBox *paperBox() const { return mPaper; }
    QDoubleSpinBox *marginBox(int side) const { return mMargins[side]; }
    QLineEdit *footerEdit(int part) const { return mFooter[part]; }
    QRadioButton *landscapeButton() const { return mLandscape; }
    QSpinBox *scaleBox() const { return mScale; }

private:
    void paperChanged();

    TCell *mCell;
    QComboBox *mPaper = nullptr;
    QDoubleSpinBox *mWidth = nullptr;
    QDoubleSpinBox *mHeight = nullptr;
    QRadioButton *mPortrait = nullptr;
    QRadioButton *mLandscape = nullptr;
    QDoubleSpinBox *mMargins[4] = {};
    QSpinBox *mScale = nullptr;
    QLineEdit *mFooter[3] = {};
};

} // namespace lumora::cell
