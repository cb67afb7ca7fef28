/*
 * Implements the find and replace dialog over a CellView and its TCell. Each search runs
 * TCell::FindAll again with the current options, stores the hits in mFound and moves the view to
 * one of them through goTo, which switches sheets through the view's tab bar when it has one.
 * Replacements share one lazily opened DialogUndoStep until the dialog finishes, so a session's
 * replacements form a single undo entry. finish closes that step when the dialog is done or
 * destroyed and turns mChanged into whether anything was really recorded. Only findAll fills the
 * result list, whose rows index mFound.
 */
#include "cell/view/FindReplaceDialog.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "cell/view/DialogUndoStep.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <tuple>

namespace lumora::cell {

namespace {

// Cells are named as the label row and column show them: "B3".
QString cellName(int col, int row)
{
    QString letters;
    // Letters are in bijective base 26: column 1 is A, 26 is Z and 27 is AA. Trace for column 28:
    // (28-1)%26 = 1 gives B, then c = 27/26 = 1 gives A in front, so row 3 reads AB3.
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

} // namespace

FindReplaceDialog::FindReplaceDialog(CellView *view, bool replace, QWidget *parent)
    : QDialog(parent), mView(view), mCell(view->cell())
{
    setWindowTitle(replace ? QStringLiteral("替换") : QStringLiteral("查找"));
    mFind = new QLineEdit;
    mFind->setMaxLength(1024);
    mReplace = new QLineEdit;
    mReplace->setMaxLength(1024);
    mMatchCase = new QCheckBox(QStringLiteral("区分大小写"));
    mWholeCell = new QCheckBox(QStringLiteral("单元格匹配"));
    mAllSheets = new QCheckBox(QStringLiteral("所有表页"));
    mByColumns = new QCheckBox(QStringLiteral("按列"));
    mResults = new QListWidget;
    mResults->setMinimumHeight(120);
    mResults->setMinimumWidth(480);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("查找内容(&N):"), mFind);
    // In find mode the replace field still exists but is hidden and left out of the form.
    if (replace)
        form->addRow(QStringLiteral("替换为(&E):"), mReplace);
    else
        mReplace->hide();
    auto *options = new QGridLayout;
    options->addWidget(mMatchCase, 0, 0);
    options->addWidget(mWholeCell, 0, 1);
    options->addWidget(mAllSheets, 1, 0);
    options->addWidget(mByColumns, 1, 1);
    form->addRow(options);

    auto *buttons = new QVBoxLayout;
    auto *next = new QPushButton(QStringLiteral("查找下一个(&F)"));
    next->setDefault(true);
    auto *all = new QPushButton(QStringLiteral("全部查找(&I)"));
    buttons->addWidget(next);
    buttons->addWidget(all);
    connect(next, &QPushButton::clicked, this, [this] { findNext(); });
    connect(all, &QPushButton::clicked, this, [this] { findAll(); });
    if (replace) {
        auto *one = new QPushButton(QStringLiteral("替换(&R)"));
        auto *every = new QPushButton(QStringLiteral("全部替换(&A)"));
        buttons->addWidget(one);
        buttons->addWidget(every);
        connect(one, &QPushButton::clicked, this, [this] { replaceOne(); });
        connect(every, &QPushButton::clicked, this, [this] { replaceAll(); });
    }
    auto *close = new QPushButton(QStringLiteral("关闭"));
    buttons->addWidget(close);
    buttons->addStretch();
    // Close accepts, so the overridden done runs finish and closes any open undo step.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // The index is checked against mFound because findNext and the replace actions refill mFound
    // without rebuilding the list.
    connect(mResults, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int i = mResults->row(item);
        if (i >= 0 && i < mFound.size())
            goTo(mFound.at(i));
    });

    auto *top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(mResults);
    // The list stays hidden until the first findAll.
    mResults->hide();

    // The selection's text is the first thing looked for.
    const QString current =
        mCell->GetCellString(mCell->GetCurrentCol(), mCell->GetCurrentRow(), mCell->GetCurSheet());
    // Text with line breaks or longer than 256 characters is not offered as the search text.
    if (!current.contains(QLatin1Char('\n')) && current.size() <= 256)
        mFind->setText(current);
    mFind->selectAll();
}

FindReplaceDialog::~FindReplaceDialog()
{
    // A dialog destroyed without going through done still closes its open undo step.
    finish();
}

FindOptions FindReplaceDialog::options() const
{
    FindOptions o;
    o.text = mFind->text();
    o.matchCase = mMatchCase->isChecked();
    o.wholeCell = mWholeCell->isChecked();
    o.allSheets = mAllSheets->isChecked();
    o.byColumns = mByColumns->isChecked();
    return o;
}

bool FindReplaceDialog::ready()
{
    if (!mFind->text().isEmpty())
        return true;
    Msg::error(QStringLiteral("请输入查找内容"));
    return false;
}

void FindReplaceDialog::notFound()
{
    Msg::hint(QStringLiteral("找不到\"%1\"").arg(mFind->text()));
}

void FindReplaceDialog::goTo(const FoundCell &at)
{
    // When the tab bar has too few tabs, the sheet is set directly. If the sheet still did not
    // change, the view is not moved, so a hit is never shown on the wrong sheet.
    if (at.sheet != mCell->GetCurSheet()) {
        // Through the tabs, so that the view and its listeners follow the sheet.
        if (auto *tabs = mView->findChild<QTabBar *>(); tabs && at.sheet < tabs->count())
            tabs->setCurrentIndex(at.sheet);
        else
            mCell->SetCurSheet(at.sheet);
        if (at.sheet != mCell->GetCurSheet())
            return;
    }
    mView->moveTo(at.col, at.row);
}

bool FindReplaceDialog::findNext()
{
    if (!ready())
        return false;
    const FindOptions o = options();
    // The search runs again each time instead of stepping through stored hits, so edits made in
    // the meantime are seen.
    mFound = mCell->FindAll(o);
    if (mFound.isEmpty()) {
        notFound();
        return false;
    }
    // The first match after the current cell in search order, else the first of all.
    auto key = [&o](int sheet, int col, int row) {
        return o.byColumns ? std::make_tuple(o.allSheets ? sheet : 0, col, row)
                           : std::make_tuple(o.allSheets ? sheet : 0, row, col);
    };
    const auto here = key(mCell->GetCurSheet(), mCell->GetCurrentCol(), mCell->GetCurrentRow());
    FoundCell next = mFound.first();
    for (const FoundCell &at : std::as_const(mFound))
        if (key(at.sheet, at.col, at.row) > here) {
            next = at;
            break;
        }
    goTo(next);
    return true;
}

// Returns the number of hits. Each row shows the sheet label, the cell name and up to 80
// characters of text, with line breaks turned into spaces.
int FindReplaceDialog::findAll()
{
    if (!ready())
        return 0;
    mFound = mCell->FindAll(options());
    mResults->clear();
    for (const FoundCell &at : std::as_const(mFound))
        mResults->addItem(QStringLiteral("%1  %2  %3")
                              .arg(mCell->GetSheetLabel(at.sheet), cellName(at.col, at.row),
                                   mCell->GetCellString(at.col, at.row, at.sheet)
                                       .left(80)
                                       .replace(QLatin1Char('\n'), QLatin1Char(' '))));
    mResults->show();
    if (mFound.isEmpty())
        notFound();
    else
        goTo(mFound.first());
    return int(mFound.size());
}

void FindReplaceDialog::startStep()
{
    // Opens the step only once, so later replacements join the same group.
    if (!mStep)
        mStep = std::make_unique<DialogUndoStep>(mCell, QStringLiteral("FindDialog"));
}

bool FindReplaceDialog::writable()
{
    // Both replace actions refuse a read-only workbook before any undo step is opened.
    if (!mCell->WorkbookReadonly)
        return true;
    Msg::error(QStringLiteral("不能修改只读表格!"));
    return false;
}

bool FindReplaceDialog::replaceOne()
{
    if (!ready() || !writable())
        return false;
    const FindOptions o = options();
    const FoundCell here{mCell->GetCurSheet(), mCell->GetCurrentCol(), mCell->GetCurrentRow()};
    bool replaced = false;
    // Only the current cell is replaced, and only when it is a hit under the current options.
    // Either way findNext then moves on, so repeated clicks walk through the hits.
    if (mCell->FindAll(o).contains(here)) {
        startStep();
        replaced = mCell->ReplaceIn(here, o, mReplace->text());
        mChanged = mChanged || replaced;
    }
    findNext();
    return replaced;
}

int FindReplaceDialog::replaceAll()
{
    if (!ready() || !writable())
        return 0;
    const FindOptions o = options();
    if (mCell->FindAll(o).isEmpty()) {
        notFound();
        return 0;
    }
    startStep();
    const int count = mCell->ReplaceAll(o, mReplace->text());
    // mChanged only goes from false to true here; only finish can clear it.
    mChanged = mChanged || count > 0;
    Msg::hint(QStringLiteral("全部替换完成，共替换 %1 个单元格").arg(count));
    return count;
}

// Returns 1 when a replacement was made and the undo step recorded something; a step that recorded
// nothing clears mChanged. Once mStep is reset, later calls just return the kept value.
int FindReplaceDialog::finish()
{
    if (mStep) {
        const bool recorded = mStep->finish();
        mStep.reset();
        mChanged = mChanged && recorded;
    }
    return mChanged ? 1 : 0;
}

void FindReplaceDialog::done(int result)
{
    // finish runs before QDialog::done, so the undo group is closed before the dialog hides and
    // its result is read.
    finish();
    QDialog::done(result);
}

} // namespace lumora::cell
