/*
 * Builds and runs the draw and erase lines dialog. The constructor lays out the action group and
 * the line-position group, whose ids are the Lines values, plus a style box and colour button that
 * are enabled only while drawing; OK calls apply and then closes. apply reads the current
 * selection and maps the chosen Lines id through one of two tables to the type the engine call
 * takes. It wraps the single DrawGridLine or ClearGridLine call in a DialogUndoStep, so the edit
 * becomes one undo entry, or none when nothing was recorded.
 */
#include "cell/view/DrawLineDialog.h"

#include "cell/TCell.h"
#include "cell/view/ColorButton.h"
#include "cell/view/DialogUndoStep.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumora::cell {

namespace {

// Per choice of lines: the type DrawGridLine takes and the one ClearGridLine takes.
const int kDraw[8] = {4, 5, 0, 1, 2, 3, 6, 7};
// Both tables are indexed by the Lines enum. drawType and eraseType return -1 for any id outside 0
// … 7, including the -1 that checkedId gives when no button is checked.
const int kErase[8] = {0, 1, 2, 4, 3, 5, 6, 7};

} // namespace

int DrawLineDialog::drawType(int lines)
{
    return lines >= 0 && lines < 8 ? kDraw[lines] : -1;
}

int DrawLineDialog::eraseType(int lines)
{
    return lines >= 0 && lines < 8 ? kErase[lines] : -1;
}

DrawLineDialog::DrawLineDialog(TCell *cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("画线/抹线"));
    auto *actionBox = new QGroupBox(QStringLiteral("操作"));
    auto *actionLayout = new QHBoxLayout(actionBox);
    mAction = new QButtonGroup(this);
    auto *draw = new QRadioButton(QStringLiteral("画线(&D)"));
    auto *erase = new QRadioButton(QStringLiteral("抹线(&E)"));
    mAction->addButton(draw, 0);
    mAction->addButton(erase, 1);
    actionLayout->addWidget(draw);
    actionLayout->addWidget(erase);
    draw->setChecked(true);

    auto *linesBox = new QGroupBox(QStringLiteral("线的位置"));
    auto *linesLayout = new QGridLayout(linesBox);
    mLines = new QButtonGroup(this);
    const char *names[8] = {"网格线", "外框线", "左框线", "上框线",
                            "右框线", "下框线", "左下-右上斜线", "左上-右下斜线"};
    for (int i = 0; i < 8; ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(names[i]));
        mLines->addButton(button, i);
        // Two buttons per row: ids 0 and 1 on row 0, and 6 and 7 on row 3.
        linesLayout->addWidget(button, i / 2, i % 2);
    }
    mLines->button(Grid)->setChecked(true);

    mStyle = new QComboBox;
    fillLineStyles(mStyle);
    // The initial style is found by its item data 2, not by its position in the list.
    mStyle->setCurrentIndex(mStyle->findData(2));
    mColor = new ColorButton;
    auto *lineBox = new QGroupBox(QStringLiteral("线型"));
    auto *form = new QFormLayout(lineBox);
    form->addRow(QStringLiteral("样式:"), mStyle);
    form->addRow(QStringLiteral("颜色:"), mColor);
    // Style and colour are disabled while erasing because ClearGridLine takes neither.
    connect(mAction, &QButtonGroup::idToggled, this,
            [lineBox, this] { lineBox->setEnabled(mAction->checkedId() == 0); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(actionBox);
    layout->addWidget(linesBox);
    layout->addWidget(lineBox);
    layout->addWidget(buttons);
}

// Returns 0 without opening an undo step when the selection starts before cell 1 or is reversed.
// Otherwise it returns 1 only when the step recorded something. mChanged is reset first, so
// changed() never reports an earlier run.
int DrawLineDialog::apply()
{
    mChanged = 0;
    int col1 = 1, row1 = 1, col2 = 1, row2 = 1;
    mCell->GetSelectRange(col1, row1, col2, row2);
    if (col1 < 1 || row1 < 1 || col2 < col1 || row2 < row1)
        return 0;
    const int lines = mLines->checkedId();
    // The step opens just before the single edit and finishes right after it, so only that edit
    // falls into the group.
    DialogUndoStep step(mCell, QStringLiteral("DrawLineDlg"));
    if (mAction->checkedId() == 0)
        mCell->DrawGridLine(col1, row1, col2, row2, drawType(lines), mStyle->currentData().toInt(),
                            mColor->color());
    else
        mCell->ClearGridLine(col1, row1, col2, row2, eraseType(lines));
    mChanged = step.finish() ? 1 : 0;
    return mChanged;
}

} // namespace lumora::cell
