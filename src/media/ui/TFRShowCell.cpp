/*
 * Runs a clean-up in a dialog that owns a spreadsheet control and its view. start() calls the
 * caller's runCleanup synchronously. The run feeds tables through showTable() and checks
 * progress() between them. Because progress() pumps the event loop, a close or Esc during the run
 * only sets flags, which progress() reports back and start() acts on once runCleanup returns.
 */
#include "media/ui/TFRShowCell.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora::media::ui {

TFRShowCell::TFRShowCell(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMaximizeButtonHint),
      mCell(std::make_unique<cell::TCell>())
{
    setWindowTitle(QStringLiteral("清理文件"));
    resize(760, 520);
    mView = new cell::CellView(mCell.get(), this);
    mProgress = new QLabel(this);
    mStart = new QPushButton(QStringLiteral("开始"), this);
    mClose = new QPushButton(QStringLiteral("关闭"), this);
    mStart->setAutoDefault(false);
    mClose->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(mProgress, 1);
    buttons->addWidget(mStart);
    buttons->addWidget(mClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mView, 1);
    layout->addLayout(buttons);
    connect(mStart, &QPushButton::clicked, this, &TFRShowCell::start);
    connect(mClose, &QPushButton::clicked, this, &TFRShowCell::close);
    resetControl(2, 2);
    mCell->WorkbookReadonly = true;
}

TFRShowCell::~TFRShowCell()
{
    // The view goes first: it watches the control's document.
    delete mView;
}

void TFRShowCell::resetControl(int cols, int rows)
{
    mCell->DiscardUndo();
    mCell->ResetContent();
    mCell->EnableUndo(false);
    mCell->AllowExtend = true;
    mCell->AllowDragdrop = false;
    // One more than asked in each direction, because showReport writes data from column 1 and row
    // 1. For example, cols 4 and rows 3 give SetCols(5) and SetRows(4).
    mCell->SetCols(cols + 1, 0);
    mCell->SetRows(rows + 1, 0);
}

void TFRShowCell::showTable(const cell::TCell &document, int index, int count, const QString &name)
{
    mCell->document().replaceBook(document.book());
    mProgress->setText(QStringLiteral("%1 / %2  %3").arg(index).arg(count).arg(name));
}

bool TFRShowCell::progress(int index, int count, const QString &name)
{
    // A count of zero or less blanks the label. The pumped events may run reject() or
    // closeEvent(), which set mStopRequested, so the result reflects a stop asked for during this
    // very call.
    mProgress->setText(count > 0 ? QStringLiteral("%1 / %2  %3").arg(index).arg(count).arg(name) : QString());
    QCoreApplication::processEvents();
    return !mStopRequested;
}

void TFRShowCell::showReport(const QStringList &header, const QList<QStringList> &rows)
{
    int cols = int(header.size());
    for (const QStringList &row : rows)
        cols = qMax(cols, int(row.size()));
    // Example: a 3-item header and rows of 2 and 4 items give cols 4 and rows 3. The header goes
    // in row 1 and the entries in rows 2 and 3; shorter rows leave their trailing cells empty.
    resetControl(qMax(cols, 1), int(rows.size()) + 1);
    cell::TCell &c = *mCell;
    for (int col = 0; col < header.size(); ++col)
        c.SetCellString(col + 1, 1, 0, header.at(col));
    for (int r = 0; r < rows.size(); ++r)
        for (int col = 0; col < rows.at(r).size(); ++col)
            c.SetCellString(col + 1, r + 2, 0, rows.at(r).at(col));
    // The name column wide enough for most node names, the figures narrower.
    c.SetColWidth(1, 320, 1, 0);
    // Column 1 is 320 wide, the last column 220 and any between 110. With a single column this
    // loop does nothing.
    for (int col = 2; col <= cols; ++col)
        c.SetColWidth(1, col == cols ? 220 : 110, col, 0);
    c.SetModified(false);
    mView->viewport()->update();
}

void TFRShowCell::start()
{
    if (mRunning || !runCleanup)
        return;
    mRunning = true;
    // Cleared first, so a stop asked for during an earlier run does not end this one at once.
    mStopRequested = false;
    mStart->setEnabled(false);
    runCleanup();
    mRunning = false;
    mStart->setEnabled(true);
    mProgress->clear();
    if (mCloseAfterRun) {
        // Cleared before close(), so closeEvent now sees mRunning false and lets the window shut.
        mCloseAfterRun = false;
        close();
    }
}

void TFRShowCell::closeEvent(QCloseEvent *event)
{
    if (mRunning) {
        // The run owns the control until its current table is done: ask it to stop, and close
        // when it has.
        mStopRequested = true;
        mCloseAfterRun = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFRShowCell::reject()
{
    if (mRunning) {
        mStopRequested = true;
        mCloseAfterRun = true;
        return;
    }
    QDialog::reject();
}

} // namespace lumora::media::ui
