#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace lumora::cell {

class TCell;

// The fill series dialog of the control ("序列填充"): direction (along rows or down columns),
// type (arithmetic, geometric, dates, automatic), step and an optional stop value. OK fills
// the selection of the current sheet from its first cells (TCell::FillSerial), one undo step.
// A step or stop that does not read as a number is refused with a message.
class FillSeriesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FillSeriesDialog(TCell *cell, QWidget *parent = nullptr);

    // Checks the typed values and fills; 1 when the document changed, 0 otherwise (a refused
    // value leaves the dialog open and the document as it was).
    int apply();
    int changed() const { return mChanged; }

    // In the engine's numbering: 0 columns (each filled downwards), 1 rows (to the right)
    QButtonGroup *directionGroup() const { return mDirection; }
    // 0 arithmetic, 1 geometric, 2 dates, 3 automatic
    QButtonGroup *typeGroup() const { return mType; }
    QLineEdit *stepEdit() const { return mStep; }
    QLineEdit *stopEdit() const { return mStop; }

private:
    bool readValues(double *step, double *stop, bool *hasStop);

    TCell *mCell;
    int mChanged = 0;
    QButtonGroup *mDirection = nullptr;
    QButtonGroup *mType = nullptr;
    QLineEdit *mStep = nullptr;
    QLineEdit *mStop = nullptr;
};

} // namespace lumora::cell
