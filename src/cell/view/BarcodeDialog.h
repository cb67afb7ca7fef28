#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace lumora::cell {

class TCell;

// The barcode dialog of the control ("插入条形码") for one cell: the kind (Code 128, Code 39,
// EAN-13, QR Code) and the text. OK puts the code into the cell (TCell::InsertBarcode), one
// undo step; text the symbology refuses is told with the encoder's reason, nothing is
// inserted and the dialog stays open for a correction.
class BarcodeDialog : public QDialog
{
    Q_OBJECT

public:
    BarcodeDialog(TCell *cell, int col, int row, int sheet, QWidget *parent = nullptr);

    // Inserts the code; 1 when inserted, 0 (with a message) otherwise.
    int apply();
    int changed() const { return mChanged; }
    // Kinds in the engine's numbering: 0 Code 128, 1 Code 39, 2 EAN-13, 3 QR Code.
    QComboBox *kindBox() const { return mKind; }
    QLineEdit *textEdit() const { return mText; }

private:
    TCell *mCell;
    int mCol, mRow, mSheet;
    int mChanged = 0;
    QComboBox *mKind = nullptr;
    QLineEdit *mText = nullptr;
};

} // namespace lumora::cell
