/*
 * Picks special characters supplied by a TAxisServer. fillCategories lists the server's
 * categories, and selecting one makes showCategory lay its characters into a grid of kColumns
 * columns. pickCell appends a chosen cell to the collected text. The OK button is enabled only
 * while that text is non-empty, and text() returns it only when the dialog ended accepted. The
 * reload button installs the symbol font from a folder and refills the list. pick runs the whole
 * thing modally over the shared server instance.
 */
#include "editor/ui/TSpecialCharForm.h"

#include "base/TDirServer.h"
#include "editor/SymbolFont.h"
#include "numbering/TAxisServer.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora {

TSpecialCharForm::TSpecialCharForm(TAxisServer &axis, QWidget *parent) : QDialog(parent), mAxis(axis)
{
    setObjectName(QStringLiteral("SpecialCharForm"));
    setWindowTitle(QStringLiteral("特殊字符"));
    resize(760, 440);
    auto *layout = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    mCategories = new QListWidget(this);
    mCategories->setObjectName(QStringLiteral("CategoryList"));
    mCategories->setMaximumWidth(170);
    body->addWidget(mCategories);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("双击选取字符"), this));
    mGrid = new QTableWidget(this);
    mGrid->setObjectName(QStringLiteral("CharGrid"));
    mGrid->setColumnCount(kColumns);
    mGrid->horizontalHeader()->hide();
    mGrid->verticalHeader()->hide();
    mGrid->horizontalHeader()->setDefaultSectionSize(32);
    mGrid->verticalHeader()->setDefaultSectionSize(32);
    mGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    QFont big = mGrid->font();
    big.setPointSize(14);
    mGrid->setFont(big);
    right->addWidget(mGrid, 1);
    mProblem = new QLabel(this);
    mProblem->setObjectName(QStringLiteral("ProblemLabel"));
    mProblem->setWordWrap(true);
    mProblem->hide();
    right->addWidget(mProblem);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    auto *textRow = new QHBoxLayout;
    mText = new QLineEdit(this);
    mText->setObjectName(QStringLiteral("CollectedText"));
    mText->setFont(big);
    textRow->addWidget(mText, 1);
    auto *pick = new QPushButton(QStringLiteral("选取(&P)"), this);
    auto *copy = new QPushButton(QStringLiteral("复制(&C)"), this);
    textRow->addWidget(pick);
    textRow->addWidget(copy);
    layout->addLayout(textRow);
    auto *buttons = new QHBoxLayout;
    auto *reload = new QPushButton(QStringLiteral("重装字体"), this);
    reload->setObjectName(QStringLiteral("ReloadFont"));
    mOk = new QPushButton(QStringLiteral("确认(&O)"), this);
    mOk->setObjectName(QStringLiteral("OkButton"));
    auto *cancel = new QPushButton(QStringLiteral("取消(&E)"), this);
    buttons->addWidget(reload);
    buttons->addStretch(1);
    buttons->addWidget(mOk);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // This is connected before fillCategories runs, so selecting row 0 there already fills the
    // grid through this signal.
    connect(mCategories, &QListWidget::currentRowChanged, this, &TSpecialCharForm::showCategory);
    connect(mGrid, &QTableWidget::cellDoubleClicked, this, &TSpecialCharForm::pickCell);
    // With no current cell the row and column are -1, item() returns null, and pickCell adds
    // nothing.
    connect(pick, &QPushButton::clicked, this, [this] { pickCell(mGrid->currentRow(), mGrid->currentColumn()); });
    connect(copy, &QPushButton::clicked, this, [this] {
        if (QClipboard *clipboard = QApplication::clipboard())
            clipboard->setText(mText->text());
    });
    // Text typed by hand counts too: any non-empty collected text enables OK.
    connect(mText, &QLineEdit::textChanged, this, [this](const QString &t) { mOk->setEnabled(!t.isEmpty()); });
    connect(mOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The font folder comes from TDirServer when an instance exists, otherwise from the folder
    // holding the axis file.
    connect(reload, &QPushButton::clicked, this, [this] {
        const QString folder = TDirServer::instance() ? TDirServer::instance()->FontsPath()
                                                      : QFileInfo(mAxis.fileName()).absolutePath();
        SymbolFont::install(folder);
        fillCategories();
    });
    // OK is disabled here because the textChanged handler only runs on a change, and the box
    // starts empty.
    mOk->setEnabled(false);
    fillCategories();
}

void TSpecialCharForm::fillCategories()
{
    mCategories->clear();
    const auto categories = mAxis.categories();
    for (const auto &c : categories)
        mCategories->addItem(c.first);
    // With no categories, the problem label names the file, the grid is emptied, and no row
    // becomes current.
    if (categories.isEmpty()) {
        mProblem->setText(QStringLiteral("特殊字符文件不能读取或没有字符: ") + mAxis.fileName());
        mProblem->show();
        mGrid->setRowCount(0);
        return;
    }
    mProblem->hide();
    // After clear there is no current row, so selecting row 0 is a change; the signal fires and
    // showCategory fills the grid.
    mCategories->setCurrentRow(0);
}

void TSpecialCharForm::showCategory(int index)
{
    const auto categories = mAxis.categories();
    mGrid->clearContents();
    // Index -1 arrives when the list has no current row; an index past the end arrives if the
    // server's list shrank. Either way the grid is left empty.
    if (index < 0 || index >= categories.size()) {
        mGrid->setRowCount(0);
        return;
    }
    const QStringList &chars = categories.at(index).second;
    // The row count is size / kColumns + 1: 34 characters give 3 rows with the last one empty, and
    // 20 characters give 2 rows.
    mGrid->setRowCount(int(chars.size() / kColumns + 1));
    for (int i = 0; i < chars.size(); ++i) {
        auto *item = new QTableWidgetItem(chars.at(i));
        item->setTextAlignment(Qt::AlignCenter);
        item->setToolTip(mAxis.toPlainText(chars.at(i)));
        // Character i lands at row i / 17, column i % 17; for example, i = 20 goes to row 1,
        // column 3.
        mGrid->setItem(i / kColumns, i % kColumns, item);
    }
}

void TSpecialCharForm::pickCell(int row, int column)
{
    const QTableWidgetItem *item = mGrid->item(row, column);
    // Unfilled cells in the last row have no item, so clicking them adds nothing.
    if (item && !item->text().isEmpty())
        mText->setText(mText->text() + item->text());
}

QString TSpecialCharForm::text() const
{
    // result() is Accepted only after the OK button; cancelling or closing the window gives an
    // empty string.
    return result() == QDialog::Accepted ? mText->text() : QString();
}

QString TSpecialCharForm::pick(QWidget *parent)
{
    // The dialog lives on the stack; exec blocks until it closes, and its text is read before it
    // is destroyed.
    TSpecialCharForm dialog(TAxisServer::instance(), parent);
    dialog.exec();
    return dialog.text();
}

} // namespace lumora
