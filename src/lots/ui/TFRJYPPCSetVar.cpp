/*
 * Shows and edits the deviation variables kept in the note of cell (2, 2). The constructor parses
 * the note into the grid, variables() reads the grid back, and accept() hands that list to
 * TableVariables::write inside one undo group. ask() refuses a read-only workbook and otherwise
 * runs the dialog modally on the stack.
 */
#include "lots/ui/TFRJYPPCSetVar.h"

#include "cell/TCell.h"
#include "lots/LotEvaluation.h"
#include "platform/MessageService.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemDelegate>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora::lots {

namespace {

// The value column takes digits, "+", "-" and "." only.
class ValueDelegate : public QItemDelegate
{
public:
    using QItemDelegate::QItemDelegate;
    // The validator filters characters only, so any mix such as "+-." is accepted; it does not
    // check the shape of a number.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *e = new QLineEdit(parent);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+\\-.]*")), e));
        return e;
    }
};

} // namespace

TFRJYPPCSetVar::TFRJYPPCSetVar(cell::TCell &cell, int sheet, QWidget *parent)
    : QDialog(parent), mCell(cell), mSheet(sheet)
{
    setWindowTitle(QStringLiteral("测量项变量值设定"));
    const QList<TableVariable> vars = TableVariables::parse(cell.GetCellNote(2, 2, sheet));
    // There are at least ten rows, and more when the note holds more variables, so new ones can be
    // typed below the parsed ones.
    mGrid = new QTableWidget(std::max<int>(10, int(vars.size())), 3, this);
    mGrid->setHorizontalHeaderLabels({QStringLiteral("变量名:"), QStringLiteral("变量说明="), QStringLiteral("变量数值")});
    mGrid->setColumnWidth(0, 45);
    mGrid->setColumnWidth(1, 120);
    mGrid->setColumnWidth(2, 90);
    mGrid->verticalHeader()->hide();
    mGrid->setItemDelegateForColumn(2, new ValueDelegate(mGrid));
    for (int i = 0; i < vars.size(); ++i) {
        mGrid->setItem(i, 0, new QTableWidgetItem(QStringLiteral("V%1").arg(i + 1)));
        mGrid->setItem(i, 1, new QTableWidgetItem(vars.at(i).description));
        mGrid->setItem(i, 2, new QTableWidgetItem(vars.at(i).value));
    }
    // Typing a description into a row without a name labels it V<row+1>. The new item is in column
    // 0, so the signal it raises does not re-enter this branch.
    connect(mGrid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 1 && (!mGrid->item(item->row(), 0) || mGrid->item(item->row(), 0)->text().isEmpty()))
            mGrid->setItem(item->row(), 0, new QTableWidgetItem(QStringLiteral("V%1").arg(item->row() + 1)));
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mGrid);
    layout->addWidget(buttons);
    resize(300, 360);
}

QList<TableVariable> TFRJYPPCSetVar::variables() const
{
    QList<TableVariable> out;
    for (int r = 0; r < mGrid->rowCount(); ++r) {
        // Rows with a blank description are dropped and the rest keep grid order, so a gap between
        // filled rows moves later variables up.
        const QString d = mGrid->item(r, 1) ? mGrid->item(r, 1)->text().trimmed() : QString();
        if (d.isEmpty())
            continue;
        out << TableVariable{d, mGrid->item(r, 2) ? mGrid->item(r, 2)->text().trimmed() : QString()};
    }
    return out;
}

void TFRJYPPCSetVar::accept()
{
    // The group makes the note change and the print-cell changes a single undo step.
    mCell.BeginUndoGroup(QStringLiteral("测量项变量值设定"));
    TableVariables::write(mCell, mSheet, variables());
    mCell.EndUndoGroup();
    QDialog::accept();
}

bool TFRJYPPCSetVar::ask(cell::TCell &cell, int sheet, QWidget *parent)
{
    if (cell.WorkbookReadonly) {
        Msg::error(LotEvaluation::kReadOnly);
        return false;
    }
    TFRJYPPCSetVar dialog(cell, sheet, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace lumora::lots
