/*
 * Builds and drives the project-information dialog. loadItems fills the left tree with a fixed
 * root for the default set (PJID 0) and one child per project item. Choosing an item calls
 * showItem, which rebuilds the right tree from that item's rows. Edits in the right tree arrive in
 * rowChanged and are written through TInfoServer before the items' stored data is updated, so a
 * failed write leaves the roles as last stored. mFilling is raised around every programmatic
 * change to either tree, so the change handlers ignore those changes.
 */
#include "info/ui/TFR_PJBAseMess.h"

#include "info/InfoTree.h"
#include "info/TInfoServer.h"
#include "platform/MessageService.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumora {

namespace {

// The background colour of rows that have children (see paintRow).
const QColor kGroupColour(185, 222, 227);
// The file filter passed to both the import and the export file dialog.
const QString kPmlFilter = QStringLiteral("基本信息*.PML|*.PML");
// This role holds a project item's PJID in the left tree. The right tree uses the Role enum, whose
// first value is the same number, on a different widget.
constexpr int kItemRole = Qt::UserRole + 1;

// Returns the text up to the first "\n" or "\r", or the whole text when there is no line break.
// For example, "a\r\nb" gives "a".
QString firstLineOf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r'))
            return text.left(i);
    }
    return text;
}

} // namespace

TFR_PJBAseMess::TFR_PJBAseMess(TInfoServer &info, bool superMan, const QString &userPath, QWidget *parent)
    : QDialog(parent), mInfo(info), mSuperMan(superMan), mUserPath(userPath)
{
    setWindowTitle(QStringLiteral("工程基本信息"));
    setObjectName(QStringLiteral("TFR_PJBAseMess"));
    resize(860, 560);

    PJTV = new QTreeWidget(this);
    PJTV->setObjectName(QStringLiteral("PJTV"));
    PJTV->setHeaderHidden(true);
    TV1 = new QTreeWidget(this);
    TV1->setObjectName(QStringLiteral("TV1"));
    TV1->setColumnCount(2);
    TV1->setHeaderLabels({QStringLiteral("名称"), QStringLiteral("内容")});
    TV1->header()->resizeSection(0, 240);
    TV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // showMenu opens the administrator commands at the click point.
    TV1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *split = new QSplitter(this);
    split->addWidget(PJTV);
    split->addWidget(TV1);
    split->setStretchFactor(1, 3);

    importButton = new QPushButton(QStringLiteral("导入"), this);
    exportButton = new QPushButton(QStringLiteral("导出"), this);
    refreshButton = new QPushButton(QStringLiteral("刷新到已填表格"), this);
    quitButton = new QPushButton(QStringLiteral("退出"), this);
    // Enabled once the refresh of filled tables exists.
    refreshButton->setEnabled(false);
    auto *notes = new QLabel(QStringLiteral("说明: 工程项目请用工程目录树的\"新建工程项目\"命令增加;\n"
                                            "删除工程项目节点时, 该工程项目的基本信息一并删除."),
                             this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(notes, 1);
    buttons->addWidget(importButton);
    buttons->addWidget(exportButton);
    buttons->addWidget(refreshButton);
    buttons->addWidget(quitButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // Selection changes made while filling the tree, or by setPJID, are ignored here; setPJID
    // calls showItem itself.
    connect(PJTV, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item && !mFilling)
            showItem(item->data(0, kItemRole).toInt());
    });
    connect(TV1, &QTreeWidget::itemChanged, this, &TFR_PJBAseMess::rowChanged);
    // Edit triggers are off, so a single click goes to startEdit, which decides which cells may be
    // edited.
    connect(TV1, &QTreeWidget::itemClicked, this, &TFR_PJBAseMess::startEdit);
    connect(TV1, &QTreeWidget::customContextMenuRequested, this, &TFR_PJBAseMess::showMenu);
    connect(importButton, &QPushButton::clicked, this, [this] { importFile(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportFile(); });
    connect(quitButton, &QPushButton::clicked, this, &QDialog::accept);

    loadItems();
}

void TFR_PJBAseMess::loadItems()
{
    mFilling = true;
    PJTV->clear();
    // The fixed root stands for the default set and carries PJID 0; every project item becomes its
    // child.
    auto *root = new QTreeWidgetItem(PJTV, {QStringLiteral("工程项目1")});
    root->setData(0, kItemRole, 0);
    QList<QPair<int, QString>> items;
    QString error;
    // When the list cannot be read, the error is dropped and only the root shows.
    if (mInfo.projectItems(&items, &error)) {
        for (const auto &[pjid, name] : std::as_const(items)) {
            auto *item = new QTreeWidgetItem(root, {name});
            item->setData(0, kItemRole, pjid);
        }
    }
    PJTV->expandAll();
    mFilling = false;
}

void TFR_PJBAseMess::setPJID(int pjid)
{
    QTreeWidgetItem *root = PJTV->topLevelItem(0);
    QTreeWidgetItem *target = root;
    // The last child with a matching PJID wins. With no match the root stays selected, so an
    // unknown PJID shows the default set.
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->data(0, kItemRole).toInt() == pjid)
            target = root->child(i);
    }
    // mFilling keeps the currentItemChanged handler from showing the item a second time.
    mFilling = true;
    PJTV->setCurrentItem(target);
    mFilling = false;
    showItem(target ? target->data(0, kItemRole).toInt() : 0);
}

void TFR_PJBAseMess::paintRow(QTreeWidgetItem *item)
{
    // Only rows with children are coloured. It is called again after a child is added or deleted,
    // so a row gains or loses the colour with its first or last child.
    const QBrush brush = item->childCount() > 0 ? QBrush(kGroupColour) : QBrush();
    item->setBackground(0, brush);
    item->setBackground(1, brush);
}

void TFR_PJBAseMess::showItem(int pjid)
{
    mPjid = pjid;
    mFilling = true;
    TV1->clear();
    QList<InfoRow> rows;
    QString error;
    // A failed read leaves the right tree empty with no message, although mPjid has already moved
    // to the requested item.
    if (!mInfo.readItemRows(pjid, &rows, &error, true)) {
        mFilling = false;
        return;
    }
    // Built from the rows' links, whatever order they were stored in.
    QList<QTreeWidgetItem *> items(rows.size(), nullptr);
    // The loop relies on displayOrder listing each parent before its children, because
    // items.at(entry.parent) must already hold the parent's item.
    for (const InfoTree::Entry &entry : InfoTree::displayOrder(rows)) {
        const InfoRow &row = rows.at(entry.row);
        const QString parentName = entry.parent >= 0 ? rows.at(entry.parent).NodeName : QString();
        QTreeWidgetItem *item = entry.parent >= 0 ? new QTreeWidgetItem(items.at(entry.parent))
                                                  : new QTreeWidgetItem(TV1);
        // The shown name leaves out the parent's full name; FullNameRole keeps the full one, which
        // renaming builds on.
        item->setText(0, InfoTree::shownName(row.NodeName, parentName));
        // Only a value's first line shows. ValueRole keeps the whole value, which rowChanged needs
        // to keep the lines after the first.
        item->setText(1, firstLineOf(row.Value));
        item->setData(0, RowIdRole, row.rowId);
        item->setData(0, IdRole, row.ID);
        item->setData(0, FullNameRole, row.NodeName);
        item->setData(0, ValueRole, row.Value);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        items[entry.row] = item;
    }
    // Painting waits until every item exists, because a row's colour depends on its child count.
    for (QTreeWidgetItem *item : std::as_const(items))
        paintRow(item);
    TV1->expandAll();
    mFilling = false;
}

void TFR_PJBAseMess::startEdit(QTreeWidgetItem *item, int column)
{
    if (!item)
        return;
    // Administrators may edit any cell. Other users may edit only column 1 (the value) of a row
    // without children.
    if (mSuperMan || (item->childCount() == 0 && column == 1))
        TV1->editItem(item, column);
}

QString TFR_PJBAseMess::parentFullName(const QTreeWidgetItem *item) const
{
    // A top-level row has no parent and so gets an empty prefix.
    return item->parent() ? item->parent()->data(0, FullNameRole).toString() : QString();
}

void TFR_PJBAseMess::rowChanged(QTreeWidgetItem *item, int column)
{
    if (mFilling || !item)
        return;
    const qint64 rowId = item->data(0, RowIdRole).toLongLong();
    QString error;
    if (column == 1) {
        // The editor held the first line; the alternatives below it stay.
        const QString old = item->data(0, ValueRole).toString();
        // The typed line replaces the old first line, and the rest of the old value, from its
        // first line break on, is appended. For example, old "A\nB\nC" with "X" typed gives
        // "X\nB\nC".
        const QString value = item->text(1) + old.mid(firstLineOf(old).size());
        if (!mInfo.setRowValue(rowId, value, &error)) {
            Msg::error(error);
            return; // the typed text stays on screen
        }
        // ValueRole changes only after a successful write, so a later edit still builds on the
        // stored value.
        item->setData(0, ValueRole, value);
        return;
    }
    if (column != 0)
        return;
    const QString typed = item->text(0);
    // An empty name is not written. The shown name is put back from the stored full name, under
    // mFilling, so that change does not come back here as an edit.
    if (typed.trimmed().isEmpty()) {
        Msg::error(QStringLiteral("节点名不能为空"));
        mFilling = true;
        item->setText(0, InfoTree::shownName(item->data(0, FullNameRole).toString(), parentFullName(item)));
        mFilling = false;
        return;
    }
    // The stored name is the parent's full name followed by the typed part; for example, parent
    // "A" with "B" typed gives "AB".
    const QString fullName = parentFullName(item) + typed;
    if (!mInfo.setRowName(rowId, fullName, &error)) {
        Msg::error(error);
        return;
    }
    item->setData(0, FullNameRole, fullName);
}

void TFR_PJBAseMess::renameRow(QTreeWidgetItem *item)
{
    if (item && mSuperMan)
        TV1->editItem(item, 0);
}

QTreeWidgetItem *TFR_PJBAseMess::addChildRow(QTreeWidgetItem *parent)
{
    if (!mSuperMan)
        return nullptr;
    // A null parent makes a top-level row, which is passed as parent ID -1.
    const int parentId = parent ? parent->data(0, IdRole).toInt() : -1;
    QString error;
    const std::optional<InfoRow> row =
        mInfo.addRow(mPjid, parentId, QStringLiteral("新建"), QStringLiteral("       "), &error);
    if (!row) {
        Msg::error(error);
        return nullptr;
    }
    // mFilling keeps the setText and setData calls below from reaching rowChanged as edits.
    mFilling = true;
    QTreeWidgetItem *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TV1);
    // The name is shown blank while the user types it.
    item->setText(1, row->Value);
    item->setData(0, RowIdRole, row->rowId);
    item->setData(0, IdRole, row->ID);
    item->setData(0, FullNameRole, row->NodeName);
    item->setData(0, ValueRole, row->Value);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // The parent is repainted because it may just have gained its first child.
    if (parent) {
        parent->setExpanded(true);
        paintRow(parent);
    }
    mFilling = false;
    // Name editing starts at once. The typed name then goes through rowChanged and is stored as
    // the parent's full name plus the typed text.
    TV1->setCurrentItem(item);
    TV1->editItem(item, 0);
    return item;
}

void TFR_PJBAseMess::deleteRow(QTreeWidgetItem *item)
{
    if (!item || !mSuperMan)
        return;
    QString error;
    // The item leaves the tree only after the service has deleted the row, so a failed delete
    // leaves the tree unchanged.
    if (!mInfo.deleteRow(mPjid, item->data(0, RowIdRole).toLongLong(), &error)) {
        Msg::error(error);
        return;
    }
    QTreeWidgetItem *parent = item->parent();
    // Deleting the item also deletes its child items.
    delete item;
    if (parent)
        paintRow(parent);
}

void TFR_PJBAseMess::showMenu(const QPoint &pos)
{
    if (!mSuperMan)
        return;
    // itemAt gives null over empty space. Then only "增加下级" is enabled, and it adds a top-level
    // row.
    QTreeWidgetItem *item = TV1->itemAt(pos);
    QMenu menu(this);
    QAction *rename = menu.addAction(QStringLiteral("重命名"));
    QAction *add = menu.addAction(QStringLiteral("增加下级"));
    QAction *remove = menu.addAction(QStringLiteral("删除"));
    rename->setEnabled(item);
    remove->setEnabled(item);
    QAction *chosen = menu.exec(TV1->viewport()->mapToGlobal(pos));
    if (chosen == rename)
        renameRow(item);
    else if (chosen == add)
        addChildRow(item);
    else if (chosen == remove)
        deleteRow(item);
}

void TFR_PJBAseMess::importFile(const QString &path)
{
    // An empty path asks the user for a file; an empty result ends the command.
    const QString file = path.isEmpty() ? Msg::openFile(QStringLiteral("导入"), mUserPath, kPmlFilter) : path;
    if (file.isEmpty())
        return;
    QString error;
    if (!mInfo.importItem(mPjid, file, &error)) {
        Msg::error(error);
        return;
    }
    // The right tree is rebuilt from the service so that the imported rows show.
    showItem(mPjid);
}

void TFR_PJBAseMess::exportFile(const QString &path)
{
    const QString file = path.isEmpty() ? Msg::saveFile(QStringLiteral("导出"), mUserPath, kPmlFilter,
                                                        QStringLiteral("基本信息.PML"), QStringLiteral("PML"))
                                        : path;
    if (file.isEmpty())
        return;
    QString error;
    // Only a failure is reported; a successful export changes nothing on screen.
    if (!mInfo.exportItem(mPjid, file, &error))
        Msg::error(error);
}

} // namespace lumora
