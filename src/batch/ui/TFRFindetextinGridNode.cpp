/*
 * Runs the non-modal find dialog, which has three tabs sharing one BatchHost. The "查找" tab
 * searches the open table in the editor first, then hands the stored tables to a FindTextJob. The
 * "批量替换" and "指定替换" tabs read their grids into a ReplaceJob or SeriesJob and run it through
 * mHost.run. While a run lasts, setRunning disables every start button and enables both pause
 * buttons. mLastTable and mLast remember the last hit, so the next press of "查找下一个(&A)" carries on
 * after it. Each time the dialog is shown, the series grid is refilled from the editor's
 * selection.
 */
#include "batch/ui/TFRFindetextinGridNode.h"

#include "batch/BatchScope.h"
#include "batch/FindTextJob.h"
#include "batch/ReplaceJob.h"
#include "batch/ui/BatchHost.h"
#include "cell/TCell.h"
#include "cell/formula/CellAddress.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

namespace lumora::batch {

const QString TFRFindetextinGridNode::kNote = QStringLiteral(
    "  批量修改多个节点中单元格内容，如前缀 '[' ,后缀 '] 层'，则每个单元格格按顺序填写为： [1层],[2层],[3层]...");

namespace {

// Builds a grid of nine fixed rows with no row header; column 0 holds a read-only row number from
// 1 to 9. Every other cell gets an empty item, so later item() calls on these rows do not return
// null. Columns beyond the length of widths keep their default width.
QTableWidget *makeGrid(const QStringList &header, const QList<int> &widths, QWidget *parent)
{
    auto *grid = new QTableWidget(9, int(header.size()), parent);
    grid->setHorizontalHeaderLabels(header);
    grid->verticalHeader()->setVisible(false);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnWidth(c, widths.at(c));
    for (int r = 0; r < grid->rowCount(); ++r) {
        grid->setRowHeight(r, 18);
        auto *number = new QTableWidgetItem(QString::number(r + 1));
        // Only ItemIsEnabled is set, so the number cannot be edited or selected.
        number->setFlags(Qt::ItemIsEnabled);
        grid->setItem(r, 0, number);
        for (int c = 1; c < grid->columnCount(); ++c)
            grid->setItem(r, c, new QTableWidgetItem);
    }
    return grid;
}

// A missing item reads as an empty string, which the callers treat the same as an empty cell.
QString textAt(const QTableWidget *grid, int row, int col)
{
    const QTableWidgetItem *item = grid->item(row, col);
    return item ? item->text() : QString();
}

// Writes into the existing item, or creates one when the cell has none, such as a row inserted
// without items.
void setText(QTableWidget *grid, int row, int col, const QString &text)
{
    if (QTableWidgetItem *item = grid->item(row, col))
        item->setText(text);
    else
        grid->setItem(row, col, new QTableWidgetItem(text));
}

// The order of the three entries is fixed: scopeIds maps index 0, 1 and 2 to Focused, TickedLeaves
// and All. Only the label of the third entry varies.
QComboBox *makeScope(const QString &all, QWidget *parent)
{
    auto *scope = new QComboBox(parent);
    scope->addItems({QStringLiteral("当前选择的节点"), QStringLiteral("已勾选的节点(仅子级)"), all});
    return scope;
}

} // namespace

// Builds the three pages in tab order; each make*Page call also assigns its control members.
TFRFindetextinGridNode::TFRFindetextinGridNode(BatchHost &host, QWidget *parent) : QDialog(parent), mHost(host)
{
    setObjectName(QStringLiteral("TFRFindetextinGridNode"));
    setWindowTitle(QStringLiteral("查找"));
    // The dialog stays non-modal, so the user can keep working in the tree and the editor while it
    // is open.
    setModal(false);
    PageControl1 = new QTabWidget(this);
    PageControl1->addTab(makeFindPage(), QStringLiteral("查找"));
    PageControl1->addTab(makeReplacePage(), QStringLiteral("批量替换"));
    PageControl1->addTab(makeSeriesPage(), QStringLiteral("指定替换"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    resize(640, 380);
}

QWidget *TFRFindetextinGridNode::makeFindPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("查找内容:"), page));
    CbFindText = new QComboBox(page);
    CbFindText->setEditable(true);
    CbFindText->setObjectName(QStringLiteral("CbFindText"));
    row->addWidget(CbFindText, 1);
    layout->addLayout(row);
    auto *where = new QGroupBox(QStringLiteral("查找内容"), page);
    auto *whereLayout = new QHBoxLayout(where);
    RbInNodes = new QRadioButton(QStringLiteral("在章节目录中"), where);
    RbInCells = new QRadioButton(QStringLiteral("在表格内容里 "), where);
    // Table contents and downwards are the defaults; findNext reads only RbInNodes and RbDown.
    RbInCells->setChecked(true);
    whereLayout->addWidget(RbInNodes);
    whereLayout->addWidget(RbInCells);
    auto *direction = new QGroupBox(QStringLiteral("方向"), page);
    auto *directionLayout = new QHBoxLayout(direction);
    RbUp = new QRadioButton(QStringLiteral("向上"), direction);
    RbDown = new QRadioButton(QStringLiteral("向下"), direction);
    RbDown->setChecked(true);
    directionLayout->addWidget(RbUp);
    directionLayout->addWidget(RbDown);
    auto *groups = new QHBoxLayout;
    groups->addWidget(where);
    groups->addWidget(direction);
    layout->addLayout(groups);
    BtFindNext = new QPushButton(QStringLiteral("查找下一个(&A)"), page);
    // As the default button, it makes Enter in the find box trigger findNext.
    BtFindNext->setDefault(true);
    connect(BtFindNext, &QPushButton::clicked, this, [this] { findNext(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtFindNext);
    layout->addLayout(buttons);
    layout->addStretch();
    return page;
}

QWidget *TFRFindetextinGridNode::makeReplacePage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // The columns are: row number, text to find, replacement, and an ask flag, where any non-blank
    // text means ask per cell.
    StringGrid1 = makeGrid({QStringLiteral("序"), QStringLiteral("查找内容"), QStringLiteral("替换内容"),
                            QStringLiteral("询问")},
                           {16, 220, 220, 35}, page);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    // This sample pair in row 0 is read by startReplace like any other row unless the user clears
    // its find column.
    setText(StringGrid1, 0, 1, QStringLiteral("换什么？"));
    setText(StringGrid1, 0, 2, QStringLiteral("替换成？"));
    setText(StringGrid1, 0, 3, QStringLiteral("y"));
    layout->addWidget(StringGrid1);
    auto *row = new QHBoxLayout;
    CbWholeCell = new QCheckBox(QStringLiteral("匹配整个单元格"), page);
    CbCase = new QCheckBox(QStringLiteral("区分大小写"), page);
    row->addWidget(CbWholeCell);
    row->addWidget(CbCase);
    row->addWidget(new QLabel(QStringLiteral("搜索范围"), page));
    ReplaceScope = makeScope(QStringLiteral("全部表格"), page);
    row->addWidget(ReplaceScope);
    row->addStretch();
    BtReplaceStart = new QPushButton(QStringLiteral("开始(&A)"), page);
    BtReplacePause = new QPushButton(QStringLiteral("暂停(&P)"), page);
    BtReplacePause->setEnabled(false);
    row->addWidget(BtReplaceStart);
    row->addWidget(BtReplacePause);
    layout->addLayout(row);
    connect(BtReplaceStart, &QPushButton::clicked, this, [this] { startReplace(); });
    // Pause only asks the host to stop; setRunning(false) runs once mHost.run returns.
    connect(BtReplacePause, &QPushButton::clicked, this, [this] { mHost.requestStop(); });
    return page;
}

QWidget *TFRFindetextinGridNode::makeSeriesPage()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // One row per target cell: page (sheet), cell address, prefix, start value, step, number
    // format, suffix. fillSeriesFromSelection fills the first four columns and gives defaults for
    // the next three.
    StringGrid2 = makeGrid({QStringLiteral("序"), QStringLiteral("页号"), QStringLiteral("位置"), QStringLiteral("前缀"),
                            QStringLiteral("变量"), QStringLiteral("增幅"), QStringLiteral("格式"), QStringLiteral("后缀")},
                           {16, 40, 40, 150, 40, 40, 35, 40}, page);
    StringGrid2->setObjectName(QStringLiteral("StringGrid2"));
    layout->addWidget(StringGrid2);
    auto *note = new QLabel(kNote, page);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("搜索范围"), page));
    SeriesScope = makeScope(QStringLiteral("全部表格"), page);
    row->addWidget(SeriesScope);
    row->addStretch();
    BtSeriesStart = new QPushButton(QStringLiteral("开始(&A)"), page);
    BtSeriesPause = new QPushButton(QStringLiteral("暂停(&P)"), page);
    BtSeriesPause->setEnabled(false);
    row->addWidget(BtSeriesStart);
    row->addWidget(BtSeriesPause);
    layout->addLayout(row);
    connect(BtSeriesStart, &QPushButton::clicked, this, [this] { startSeries(); });
    connect(BtSeriesPause, &QPushButton::clicked, this, [this] { mHost.requestStop(); });
    return page;
}

void TFRFindetextinGridNode::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Every show overwrites the leading rows with the current selection. With no open table, or
    // nothing selected, the grid is left as it is.
    fillSeriesFromSelection();
}

MatchOptions TFRFindetextinGridNode::options() const
{
    // Both flags come from the replace tab's checkboxes, so they also govern "查找".
    return MatchOptions{CbWholeCell->isChecked(), CbCase->isChecked()};
}

QList<int> TFRFindetextinGridNode::scopeIds(QComboBox *scope) const
{
    // With no ids callback, every scope is empty.
    if (!mHost.ids)
        return {};
    const BatchHost::Scope kinds[] = {BatchHost::Scope::Focused, BatchHost::Scope::TickedLeaves,
                                      BatchHost::Scope::All};
    // qBound turns an index of -1 (no current item) into 0, the focused node. Only nodes that pass
    // BatchScope::isSearchedTable are returned.
    return mHost.ids(kinds[qBound(0, scope->currentIndex(), 2)], BatchScope::isSearchedTable);
}

void TFRFindetextinGridNode::setRunning(bool running)
{
    // Both tabs switch together, so the dialog starts only one run at a time, and find is locked
    // for as long as it lasts.
    BtReplaceStart->setEnabled(!running);
    BtSeriesStart->setEnabled(!running);
    BtReplacePause->setEnabled(running);
    BtSeriesPause->setEnabled(running);
    BtFindNext->setEnabled(!running);
}

void TFRFindetextinGridNode::showSummary(const BatchSummary &summary)
{
    // A refusal with no failure text stays silent, since the refusing code has already shown its
    // own hint (see startReplace).
    if (summary.refused) {
        if (!summary.failure.isEmpty())
            Msg::hint(summary.failure);
        return;
    }
    Msg::hint(summary.text());
}

bool TFRFindetextinGridNode::findInOpenTable(const QString &text, bool down)
{
    // Either callback may be unset; the search then fails here and findNext goes on to the stored
    // tables.
    cell::TCell *open = mHost.openTable ? mHost.openTable() : nullptr;
    const int openId = mHost.openTableId ? mHost.openTableId() : 0;
    if (!open || openId == 0)
        return false;
    CellPos after;
    // The same table with a valid last hit means "continue after the previous match", not "start
    // over from the cursor".
    if (openId == mLastTable && mLast.isValid()) {
        after = mLast;
    } else {
        // From the cursor's row: its first cell going down, its last going up.
        const int sheet = open->GetCurSheet();
        // qMax keeps the start row at 1 or more when the cursor reports row 0 or less.
        const int row = qMax(1, open->GetCurrentRow());
        after = down ? CellPos{sheet, 0, row} : CellPos{sheet, open->GetCols(sheet), row};
    }
    // CellMatch::find searches the editor's live table, so unsaved edits are matched.
    const CellPos at = CellMatch::find(*open, text, options(), down, after);
    if (!at.isValid())
        return false;
    // The hit is remembered before the cursor moves, so the next press resumes after this cell.
    mLastTable = openId;
    mLast = at;
    if (mHost.moveCursor)
        mHost.moveCursor(at);
    return true;
}

bool TFRFindetextinGridNode::findNext()
{
    // An empty text stops before the history is touched.
    const QString text = CbFindText->currentText();
    if (text.isEmpty()) {
        Msg::hint(FindTextJob::kEmptyText);
        return false;
    }
    // Each new text goes to the top of the drop-down history; a text already listed is not added
    // again.
    if (CbFindText->findText(text) < 0)
        CbFindText->insertItem(0, text);
    const bool down = RbDown->isChecked();
    if (RbInNodes->isChecked())
        return mHost.findNodeName && mHost.findNodeName(text, down);
    if (findInOpenTable(text, down))
        return true;
    // FollowingDown and FollowingUp give the stored tables after or before the focused node,
    // filtered as in scopeIds.
    const QList<int> ids = mHost.ids ? mHost.ids(down ? BatchHost::Scope::FollowingDown : BatchHost::Scope::FollowingUp,
                                                 BatchScope::isSearchedTable)
                                     : QList<int>();
    if (!ids.isEmpty()) {
        FindTextJob job(text, options(), down);
        setRunning(true);
        // A find reads stored tables only: the open one was searched in the editor.
        const auto save = std::exchange(mHost.saveOpenTable, {});
        const BatchSummary summary = mHost.run(ids, job);
        mHost.saveOpenTable = save;
        setRunning(false);
        // A match counts only if showCell succeeds. The hit is then remembered, so if that table
        // becomes the open one, findInOpenTable resumes after it.
        if (job.foundId() != 0 && mHost.showCell && mHost.showCell(job.foundId(), job.foundCell())) {
            mLastTable = job.foundId();
            mLast = job.foundCell();
            return true;
        }
        // A run stopped by the user ends quietly, without the end-of-search message.
        if (summary.stopped)
            return false;
    }
    Msg::hint(down ? FindTextJob::kEndReached : FindTextJob::kTopReached);
    return false;
}

BatchSummary TFRFindetextinGridNode::startReplace()
{
    QList<ReplaceJob::Pair> pairs;
    // Rows with an empty find column are skipped. For example, a row with find "A", replace "B"
    // and ask "y" becomes {A, B, true}; a blank or whitespace-only ask column gives false.
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        const QString find = textAt(StringGrid1, r, 1);
        if (!find.isEmpty())
            pairs << ReplaceJob::Pair{find, textAt(StringGrid1, r, 2), !textAt(StringGrid1, r, 3).trimmed().isEmpty()};
    }
    // Refused with no failure text, so showSummary stays silent after this hint.
    if (pairs.isEmpty()) {
        Msg::hint(FindTextJob::kEmptyText);
        BatchSummary none;
        none.refused = true;
        return none;
    }
    // Called for each pair that asks. The progress display is paused and the cell shown before the
    // question. Any answer other than Yes or No, closing the box included, cancels.
    ReplaceJob job(pairs, options(), [this](const BatchTable &table, const CellPos &cell, const QString &) {
        // The clerk sees the cell before answering.
        mHost.pauseProgress();
        if (mHost.showCell)
            mHost.showCell(table.id, cell);
        const MsgButton answer = Msg::question(QStringLiteral("提示"), ReplaceJob::kAskText,
                                               MsgButtons(MsgButton::Yes) | MsgButton::No | MsgButton::Cancel);
        return answer == MsgButton::Yes ? ReplaceJob::Answer::Yes
             : answer == MsgButton::No  ? ReplaceJob::Answer::No
                                        : ReplaceJob::Answer::Cancel;
    });
    setRunning(true);
    // "暂停(&P)" stays clickable while the main window holds the input for the run.
    const BatchSummary summary = mHost.run(scopeIds(ReplaceScope), job, {BtReplacePause});
    setRunning(false);
    showSummary(summary);
    return summary;
}

BatchSummary TFRFindetextinGridNode::startSeries()
{
    // Every row is taken, even blank ones; SeriesJob::check decides which rows are usable and
    // whether the input is valid.
    QList<SeriesJob::Row> rows;
    for (int r = 0; r < StringGrid2->rowCount(); ++r)
        rows << SeriesJob::Row{textAt(StringGrid2, r, 1), textAt(StringGrid2, r, 2), textAt(StringGrid2, r, 3),
                               textAt(StringGrid2, r, 4), textAt(StringGrid2, r, 5), textAt(StringGrid2, r, 6),
                               textAt(StringGrid2, r, 7)};
    SeriesJob job(rows);
    BatchSummary summary;
    QString error;
    // On a bad grid, the message is shown here and also kept in summary.failure for callers. The
    // summary is returned without showSummary, so it is shown only once.
    if (!job.check(&error)) {
        Msg::hint(error);
        summary.refused = true;
        summary.failure = error;
        return summary;
    }
    setRunning(true);
    summary = mHost.run(scopeIds(SeriesScope), job, {BtSeriesPause});
    setRunning(false);
    showSummary(summary);
    return summary;
}

void TFRFindetextinGridNode::fillSeriesFromSelection()
{
    // Only a table that is open has a selection to take (the editor's empty page has none).
    cell::TCell *open = mHost.openTable && mHost.openTableId && mHost.openTableId() != 0 ? mHost.openTable() : nullptr;
    if (!open)
        return;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    // The selection comes back as column and row bounds. Both loops run from the first bound to
    // the second inclusive, so a single selected cell gives one pass.
    open->GetSelectRange(c1, r1, c2, r2);
    const int sheet = open->GetCurSheet();
    QList<CellPos> origins;
    for (int r = r1; r <= r2; ++r)
        for (int c = c1; c <= c2; ++c) {
            int a1, b1, a2, b2;
            // Each selected cell is mapped to the top-left cell of its merged block, and repeats
            // are dropped. For example, a selection covering one merged block of four cells gives
            // one row. Rows follow the order in which their origins are first met, row by row.
            open->GetMergeRange(c, r, sheet, a1, b1, a2, b2);
            const CellPos origin{sheet, a1, b1};
            if (origin.isValid() && !origins.contains(origin))
                origins << origin;
        }
    if (origins.isEmpty())
        return;
    // The grid grows past its nine rows when the selection needs it.
    for (int r = StringGrid2->rowCount(); r < origins.size(); ++r) {
        StringGrid2->insertRow(r);
        StringGrid2->setRowHeight(r, 18);
        for (int c = 0; c < StringGrid2->columnCount(); ++c)
            StringGrid2->setItem(r, c, new QTableWidgetItem);
    }
    for (int i = 0; i < origins.size(); ++i) {
        const CellPos &p = origins.at(i);
        // Columns 0 to 3 are overwritten on each fill. The prefix starts as the cell's current
        // text.
        setText(StringGrid2, i, 0, QString::number(i + 1));
        setText(StringGrid2, i, 1, QString::number(p.sheet));
        setText(StringGrid2, i, 2, cell::CellAddress::format(p.col, p.row));
        setText(StringGrid2, i, 3, open->GetCellString(p.col, p.row, sheet));
        // Start value, step and format get defaults only when empty, so values typed earlier
        // survive a refill.
        if (textAt(StringGrid2, i, 4).isEmpty())
            setText(StringGrid2, i, 4, QStringLiteral("1"));
        if (textAt(StringGrid2, i, 5).isEmpty())
            setText(StringGrid2, i, 5, QStringLiteral("1"));
        if (textAt(StringGrid2, i, 6).isEmpty())
            setText(StringGrid2, i, 6, QStringLiteral("00"));
    }
}

} // namespace lumora::batch
