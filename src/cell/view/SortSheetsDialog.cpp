/*
 * Reorders sheets in the list first and in the document only on OK. moveSelected swaps the current
 * label with its neighbour and records the (from, to) pair. apply replays those pairs in order
 * with TCell::MoveSheet inside one DialogUndoStep.
 */
#include "cell/view/SortSheetsDialog.h"

#include "cell/TCell.h"
#include "cell/view/DialogUndoStep.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora::cell {

SortSheetsDialog::SortSheetsDialog(TCell *cell, QWidget *parent) : QDialog(parent), mCell(cell)
{
    setWindowTitle(QStringLiteral("表页排序"));
    mList = new QListWidget;
    for (int i = 0; i < cell->GetTotalSheets(); ++i)
        mList->addItem(cell->GetSheetLabel(i));
    // The list starts with the document's current sheet selected, so moves apply to that sheet
    // until another row is chosen.
    mList->setCurrentRow(cell->GetCurSheet());
    auto *up = new QPushButton(QStringLiteral("上移(&U)"));
    auto *down = new QPushButton(QStringLiteral("下移(&D)"));
    connect(up, &QPushButton::clicked, this, [this] { moveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { moveSelected(1); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *side = new QVBoxLayout;
    side->addWidget(up);
    side->addWidget(down);
    side->addStretch();
    auto *top = new QHBoxLayout;
    top->addWidget(mList, 1);
    top->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

bool SortSheetsDialog::moveSelected(int by)
{
    const int from = mList->currentRow();
    const int to = from + by;
    // No selection and moves past either end are refused: row 0 with -1 gives to = -1.
    if (from < 0 || to < 0 || to >= mList->count() || from == to)
        return false;
    mList->insertItem(to, mList->takeItem(from));
    mList->setCurrentRow(to);
    mMoves.append({from, to});
    return true;
}

int SortSheetsDialog::apply()
{
    mChanged = 0;
    // With no moves, nothing is written and no undo step is opened.
    if (mMoves.isEmpty())
        return 0;
    DialogUndoStep step(mCell, QStringLiteral("SortStyleSheetDlg"));
    // Each pair is a position in the order left by the moves before it, so the pairs are replayed
    // exactly as recorded.
    for (const auto &[from, to] : std::as_const(mMoves))
        mCell->MoveSheet(from, to);
    mChanged = step.finish() ? 1 : 0;
    return mChanged;
}

} // namespace lumora::cell
