#include "shell/ui/TFRNearFile.h"

#include "platform/MessageService.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lumora {

namespace {
constexpr int kRows = 10;
constexpr int kColumnWidth = 451;
}

TFRNearFile::TFRNearFile(const QStringList &files, QWidget *parent)
    : QDialog(parent), mFiles(files)
{
    setWindowTitle(QStringLiteral("最近打开工程"));
    setObjectName(QStringLiteral("TFRNearFile"));

    mGrid = new QTableWidget(kRows, 1, this);
    mGrid->setObjectName(QStringLiteral("StringGrid1"));
    mGrid->horizontalHeader()->hide();
    mGrid->verticalHeader()->hide();
    mGrid->setColumnWidth(0, kColumnWidth);
    mGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    mGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    mGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mGrid->setMinimumWidth(kColumnWidth + 4);
    mGrid->setMinimumHeight(mGrid->rowHeight(0) * kRows + 4);
    for (int r = 0; r < kRows; ++r)
        mGrid->setItem(r, 0, new QTableWidgetItem(r < mFiles.size() ? mFiles.at(r) : QString()));
    mGrid->setCurrentCell(0, 0);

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
    layout->addWidget(mGrid);
    layout->addLayout(buttons);

    connect(mGrid, &QTableWidget::cellClicked, this, [this](int row, int) {
        const QString path = row < mFiles.size() ? mFiles.at(row) : QString();
        if (!path.isEmpty())
            Q_EMIT fileHighlighted(QFileInfo(path).fileName());
    });
    connect(mGrid, &QTableWidget::cellDoubleClicked, this, [this] { openSelected(); });
    connect(mOpen, &QPushButton::clicked, this, &TFRNearFile::openSelected);
    connect(mOpenOther, &QPushButton::clicked, this, [this] {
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

void TFRNearFile::openSelected()
{
    const int row = mGrid->currentRow();
    if (row < 0 || row >= kRows)
        return;
    const QString path = row < mFiles.size() ? mFiles.at(row) : QString();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        close();
        Q_EMIT openProject(path);
        return;
    }
    Msg::message(QStringLiteral("没有找到文件: ") + path);
}

} // namespace lumora
