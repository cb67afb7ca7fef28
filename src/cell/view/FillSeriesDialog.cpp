/*
 * Builds and runs the fill series dialog. The constructor preselects a direction from the
 * selection's shape and the first type, and greys out the step for automatic fill. OK validates
 * the typed values and keeps the dialog open on a bad one; otherwise it calls apply and closes.
 * apply validates again, reads the selection and current sheet, and sends one FillSerial call
 * inside a DialogUndoStep, so the fill is a single undo entry and changed() reports whether
 * anything was recorded. readNumber is the one parser for both fields.
 */
#include "cell/view/FillSeriesDialog.h"

#include "cell/TCell.h"
#include "cell/view/DialogUndoStep.h"
#include "platform/MessageService.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace lumora::cell {

namespace {

// Larger values lose their last digits as doubles and make no sense in a form.
constexpr double kLargest = 1e15;

// Accepts text with surrounding blanks and rejects NaN, infinities and magnitudes above 1e15.
// Example: " 2.5 " gives 2.5 and true, while "1e16" parses but returns false. *value is written
// even when the result is false.
bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    *value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(*value) && std::fabs(*value) <= kLargest;
}

} // namespace

FillSeriesDialog::FillSeriesDialog(TCell *cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("序列填充"));
    int col1 = 1, row1 = 1, col2 = 1, row2 = 1;
    cell->GetSelectRange(col1, row1, col2, row2);

    auto *directionBox = new QGroupBox(QStringLiteral("序列产生在"));
    auto *directionLayout = new QVBoxLayout(directionBox);
    mDirection = new QButtonGroup(this);
    auto *rows = new QRadioButton(QStringLiteral("行(&R)"));
    auto *cols = new QRadioButton(QStringLiteral("列(&C)"));
    // The ids follow the engine's numbering, so rows get 1 and columns 0, whatever their order on
    // screen.
    mDirection->addButton(rows, 1);
    mDirection->addButton(cols, 0);
    directionLayout->addWidget(rows);
    directionLayout->addWidget(cols);
    // A selection taller than wide is filled down its columns.
    (row2 - row1 > col2 - col1 ? cols : rows)->setChecked(true);

    auto *typeBox = new QGroupBox(QStringLiteral("类型"));
    auto *typeLayout = new QVBoxLayout(typeBox);
    mType = new QButtonGroup(this);
    const char *types[4] = {"等差序列(&L)", "等比序列(&G)", "日期(&D)", "自动填充(&F)"};
    for (int i = 0; i < 4; ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(types[i]));
        mType->addButton(button, i);
        typeLayout->addWidget(button);
    }
    mType->button(0)->setChecked(true);

    mStep = new QLineEdit(QStringLiteral("1"));
    mStop = new QLineEdit;
    mStop->setPlaceholderText(QStringLiteral("不限"));
    // Automatic fill ignores the step, so its edit is greyed out, and readValues skips it for type
    // 3.
    connect(mType, &QButtonGroup::idToggled, this,
            [this] { mStep->setEnabled(mType->checkedId() != 3); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("步长值(&S):"), mStep);
    form->addRow(QStringLiteral("终止值(&O):"), mStop);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        double step = 0, stop = 0;
        bool hasStop = false;
        // A refused value returns before apply and accept, so the dialog stays open with focus on
        // the bad field.
        if (!readValues(&step, &stop, &hasStop))
            return;
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *groups = new QHBoxLayout;
    groups->addWidget(directionBox);
    groups->addWidget(typeBox);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// The step defaults to 1, which is what automatic fill passes on. The stop value is written only
// when its field holds non-blank text, and hasStop tells the engine whether to use it.
bool FillSeriesDialog::readValues(double *step, double *stop, bool *hasStop)
{
    *step = 1;
    if (mType->checkedId() != 3 && !readNumber(mStep->text(), step)) {
        Msg::error(QStringLiteral("步长值必须是数字"));
        mStep->setFocus();
        return false;
    }
    *hasStop = !mStop->text().trimmed().isEmpty();
    if (*hasStop && !readNumber(mStop->text(), stop)) {
        Msg::error(QStringLiteral("终止值必须是数字"));
        mStop->setFocus();
        return false;
    }
    return true;
}

int FillSeriesDialog::apply()
{
    mChanged = 0;
    double step = 1, stop = 0;
    bool hasStop = false;
    if (!readValues(&step, &stop, &hasStop))
        return 0;
    int col1 = 1, row1 = 1, col2 = 1, row2 = 1;
    mCell->GetSelectRange(col1, row1, col2, row2);
    const int sheet = mCell->GetCurSheet();
    // A single cell leaves no room for a series, so no undo step is opened.
    if (col1 < 1 || row1 < 1 || (col1 == col2 && row1 == row2))
        return 0;  // one cell: nothing to fill
    DialogUndoStep undo(mCell, QStringLiteral("FillSerialDlg"));
    // Direction and type are passed as their button ids, which are the engine's values.
    mCell->FillSerial(col1, row1, col2, row2, sheet, mDirection->checkedId(), mType->checkedId(),
                      step, stop, hasStop);
    mChanged = undo.finish() ? 1 : 0;
    return mChanged;
}

} // namespace lumora::cell
