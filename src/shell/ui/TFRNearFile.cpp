/*
 * Builds and runs the recent projects dialog. The constructor turns the given paths into kRows
 * rows, each empty, a file or server entry, or a new-project row, and shows their captions in a
 * one-column grid. When no recent path is given, the rows become the sample project (when it
 * exists) followed by a new-project row. Double-clicking or the open button goes through
 * openSelected, which closes the dialog and emits openProject or newProject. The other two buttons
 * close the dialog and emit openOtherProject or newProject.
 */
#include "shell/ui/TFRNearFile.h"

#include "platform/MessageService.h"

#include "store/server/ServerProjectEntry.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora {

namespace {
// The grid always shows this many rows; paths beyond it are ignored and shorter lists are padded
// with empty rows.
constexpr int kRows = 10;
constexpr int kColumnWidth = 451;
}

TFRNearFile::TFRNearFile(const QStringList &files, QWidget *parent, const QString &sampleProject)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("最近打开工程"));
    setObjectName(QStringLiteral("TFRNearFile"));

    bool anyRecent = false;
    for (int r = 0; r < kRows; ++r) {
        // A blank or whitespace-only path counts as empty, so a list of blanks is treated as a
        // first start.
        const QString path = r < files.size() ? files.at(r) : QString();
        anyRecent = anyRecent || !path.trimmed().isEmpty();
        mRows.append(Row{path.trimmed().isEmpty() ? Row::Empty : Row::File, path});
    }
    // A first start: the sample to look around in and a new project of one's own come first.
    QStringList captions;
    if (!anyRecent) {
        // The rows from the loop are dropped and rebuilt together with their captions, so both
        // lists end with kRows entries.
        mRows.clear();
        // The sample is offered only when its path names an existing file.
        if (!sampleProject.isEmpty() && QFileInfo(sampleProject).isFile()) {
            mRows.append(Row{Row::File, sampleProject});
            captions << QStringLiteral("示例工程  (") + QFileInfo(sampleProject).fileName()
                            + QLatin1Char(')');
        }
        mRows.append(Row{Row::NewProject, QString()});
        captions << QStringLiteral("新建工程");
        while (mRows.size() < kRows) {
            mRows.append(Row{});
            captions << QString();
        }
        mHint = new QLabel(QStringLiteral("还没有最近打开的工程。可以先打开示例工程看一看,或新建工程:"), this);
        mHint->setObjectName(QStringLiteral("FirstStartHint"));
    } else {
        // Every row's caption, including those of empty rows, comes from captionOf.
        for (const Row &row : std::as_const(mRows))
            captions << store::server::ServerProjectEntry::captionOf(row.path);
    }

    mGrid = new QTableWidget(kRows, 1, this);
    mGrid->setObjectName(QStringLiteral("StringGrid1"));
    mGrid->horizontalHeader()->hide();
    mGrid->verticalHeader()->hide();
    mGrid->setColumnWidth(0, kColumnWidth);
    mGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    mGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    mGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mGrid->setMinimumWidth(kColumnWidth + 4);
    // The minimum height fits all the rows at the first row's height.
    mGrid->setMinimumHeight(mGrid->rowHeight(0) * kRows + 4);
    for (int r = 0; r < kRows; ++r) {
        auto *item = new QTableWidgetItem(captions.at(r));
        // Only file rows carry a tooltip, which holds the full path.
        if (mRows.at(r).kind == Row::File)
            item->setToolTip(mRows.at(r).path);
        mGrid->setItem(r, 0, item);
    }
    // With recent projects, the first row is preselected so that Enter opens it. On a first start
    // nothing is selected, so the default button does nothing until a row is picked.
    if (anyRecent) {
        mGrid->setCurrentCell(0, 0);
    } else {
        mGrid->setCurrentItem(nullptr);
        mGrid->clearSelection();
    }

    mOpen = new QPushButton(QStringLiteral("确定(&O)"), this);
    mOpen->setObjectName(QStringLiteral("Button1"));
    mOpen->setDefault(true);
    mOpenOther = new QPushButton(QStringLiteral("打开其它..."), this);
    mOpenOther->setObjectName(QStringLiteral("Button2"));
    mNew = new QPushButton(QStringLiteral("新建工程"), this);
    mNew->setObjectName(QStringLiteral("Button3"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mOpen);
    buttons->addWidget(mOpenOther);
    buttons->addWidget(mNew);
    auto *layout = new QVBoxLayout(this);
    if (mHint)
        layout->addWidget(mHint);
    layout->addWidget(mGrid);
    layout->addLayout(buttons);

    connect(mGrid, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Only file rows report a highlight. The text is the server caption for a server entry,
        // otherwise the file name without its folder; for example, /work/a.prj gives a.prj.
        if (row >= 0 && row < mRows.size() && mRows.at(row).kind == Row::File)
            Q_EMIT fileHighlighted(store::server::ServerProjectEntry::fromText(mRows.at(row).path, nullptr)
                                       ? store::server::ServerProjectEntry::captionOf(mRows.at(row).path)
                                       : QFileInfo(mRows.at(row).path).fileName());
    });
    connect(mGrid, &QTableWidget::cellDoubleClicked, this, [this] { openSelected(); });
    connect(mOpen, &QPushButton::clicked, this, &TFRNearFile::openSelected);
    connect(mOpenOther, &QPushButton::clicked, this, [this] {
        // The dialog closes before the signal is emitted, so receivers run with it already closed.
        close();
        Q_EMIT openOtherProject();
    });
    connect(mNew, &QPushButton::clicked, this, [this] {
        close();
        Q_EMIT newProject();
    });
}

void TFRNearFile::setCommandsEnabled(bool openOther, bool newProject)
{
    mOpenOther->setEnabled(openOther);
    mNew->setEnabled(newProject);
}

int TFRNearFile::selectedRow() const
{
    const QList<QTableWidgetItem *> items = mGrid->selectedItems();
    // With single selection in one column, at most one item is selected; -1 means none is.
    return items.isEmpty() ? -1 : items.first()->row();
}

void TFRNearFile::openSelected()
{
    // Nothing picked, or a row that names nothing: there is nothing to open.
    const int row = selectedRow();
    if (row < 0 || row >= mRows.size())
        return;
    const Row chosen = mRows.at(row);
    switch (chosen.kind) {
    case Row::Empty:
        return;
    case Row::NewProject:
        // The new-project row obeys setCommandsEnabled the same way the button does.
        if (!mNew->isEnabled())
            return;
        close();
        Q_EMIT newProject();
        return;
    case Row::File:
        break;
    }
    // A server project is looked for on its server when it opens.
    if (QFileInfo(chosen.path).isFile() || store::server::ServerProjectEntry::fromText(chosen.path, nullptr)) {
        close();
        Q_EMIT openProject(chosen.path);
        return;
    }
    // A missing local file only shows a message; the dialog stays open so that another row can be
    // chosen.
    Msg::message(QStringLiteral("没有找到文件: ") + chosen.path);
}

} // namespace lumora
