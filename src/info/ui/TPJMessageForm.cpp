/*
 * Builds and runs the information-and-terms dialog. The left tree shows the rows a PJMessageTable
 * reads for the current mode (0 information, 2 terms) and project item. The memo shows the current
 * row's value, and the line edit holds the text the dialog returns. Value edits are written when
 * the row changes or the dialog ends (writeMemo). New rows are added to the table at once but
 * carry an MTNew mark, while renames and deletions are collected as ModiftRole marks and written
 * together by applyPending. writeChanges runs both before a mode switch and in done, so a failed
 * write keeps the dialog open with the user's work.
 */
#include "info/ui/TPJMessageForm.h"

#include "base/AppInfo.h"
#include "info/InfoTree.h"
#include "info/ItemValueCache.h"
#include "info/PJMessageTable.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "info/ui/TStringEditLink.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabBar>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace lumora {

namespace {

// Returns the text before the first "\n" or "\r", or the whole text when there is none.
QString firstLineOf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r'))
            return text.left(i);
    }
    return text;
}

// ModiftRole keeps the pending change as an int; MTNone means there is nothing to write.
TModiftType modiftOf(const QTreeWidgetItem *item)
{
    return TModiftType(item->data(0, TPJMessageForm::ModiftRole).toInt());
}

// Visits every item depth-first, parents before children. Children are pushed in reverse so the
// first child is popped first. Hidden items are visited too.
void forEachItem(QTreeWidget *tree, const std::function<void(QTreeWidgetItem *)> &visit)
{
    QList<QTreeWidgetItem *> stack;
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        stack.append(tree->topLevelItem(i));
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        visit(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack.append(item->child(i));
    }
}

QToolButton *commandButton(QAction *action, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The commands act on the tree or the memo: pressing one must not take the focus away.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TPJMessageForm::TPJMessageForm(TConfigConn &connections, int mode, int pjid, QWidget *parent)
    : QDialog(parent), mConnections(connections), mMode(mode == 2 ? 2 : 0), mPjid(pjid)
{
    setObjectName(QStringLiteral("TPJMessageForm"));
    setWindowTitle(QStringLiteral("工程资料管理"));
    // The dialog carries the program's title once made.
    setWindowTitle(AppInfo::closedProjectTitle());
    resize(760, 520);

    addAction = new QAction(QStringLiteral("增加(&B)"), this);
    addAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    deleteAction = new QAction(QStringLiteral("删除(&D)"), this);
    deleteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    editAction = new QAction(QStringLiteral("编辑(&E) "), this);
    editAction->setShortcut(QKeySequence(Qt::Key_Return));
    // Return edits only while the tree has focus. The action is added to TV1 alone, while the loop
    // below adds the others to the dialog, so Return in the memo still breaks a line.
    editAction->setShortcutContext(Qt::WidgetShortcut);
    okAction = new QAction(QStringLiteral("确定(&S)"), this);
    quitAction = new QAction(QStringLiteral("不选并退出(&E)"), this);
    for (QAction *action : {addAction, deleteAction, okAction, quitAction})
        QWidget::addAction(action);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto *toolbar = new QHBoxLayout;
    toolbar->addWidget(new QLabel(QStringLiteral("输出内容:"), this));
    toolbar->addWidget(Edit1, 1);
    // okButton is kept so that setEditingOnly can hide it.
    for (QAction *action : {addAction, deleteAction, editAction, okAction, quitAction}) {
        QToolButton *button = commandButton(action, this);
        if (action == okAction)
            okButton = button;
        toolbar->addWidget(button);
    }

    TV1 = new QTreeWidget(this);
    TV1->setObjectName(QStringLiteral("TV1"));
    TV1->setColumnCount(1);
    TV1->setHeaderLabels({QStringLiteral("名称")});
    TV1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TV1->addAction(editAction);
    tabs = new QTabBar(this);
    tabs->addTab(QStringLiteral("工程信息"));
    tabs->addTab(QStringLiteral("常用术语"));
    tabs->setShape(QTabBar::RoundedSouth);
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    leftLayout->addWidget(TV1, 1);
    leftLayout->addWidget(tabs);

    mValueCaption = new QLabel(QStringLiteral(" 属性键值"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(mValueCaption);
    rightLayout->addWidget(Memo1, 1);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(split, 1);

    connect(TV1, &QTreeWidget::currentItemChanged, this, &TPJMessageForm::rowChanged);
    // Only the user's typing marks the memo as changed; rowChanged and load fill the memo under
    // mFilling.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!mFilling)
            mMemoChanged = true;
    });
    // Moving the caret copies its line into Edit1, so the returned text follows the line the user
    // picks in the memo.
    connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TPJMessageForm::caretMoved);
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &text) {
        outstr = text;
        updateCommands();
    });
    // When the switch fails because writeChanges failed, the tab goes back to the current mode
    // under mFilling, so this handler does not run again.
    connect(tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (mFilling)
            return;
        if (!setWorkmode(index == 0 ? 0 : 2)) {
            mFilling = true;
            tabs->setCurrentIndex(mMode == 0 ? 0 : 1);
            mFilling = false;
        }
    });
    // Focus changes anywhere in the application decide whether the tree or the memo is the active
    // side for the command states.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { focusMoved(now); });
    connect(addAction, &QAction::triggered, this, &TPJMessageForm::addNode);
    connect(deleteAction, &QAction::triggered, this, &TPJMessageForm::deleteNode);
    connect(editAction, &QAction::triggered, this, &TPJMessageForm::editNode);
    connect(okAction, &QAction::triggered, this, &QDialog::accept);
    // The returned text is cleared before reject; done clears it again for any result other than
    // accepted.
    connect(quitAction, &QAction::triggered, this, [this] {
        outstr.clear();
        reject();
    });

    load();
    TV1->setFocus();
}

TPJMessageForm::~TPJMessageForm() = default;

QString TPJMessageForm::chooseText(int mode, QWidget *parent, QString *itemName)
{
    // The form runs modally for the current project item. Both the text and the item name are
    // empty unless the dialog was accepted.
    TPJMessageForm form(TConfigConn::instance(), mode, TInfoServer::currentItem(), parent);
    const bool accepted = form.exec() == QDialog::Accepted;
    if (itemName) {
        QTreeWidgetItem *row = form.TV1->currentItem();
        *itemName = accepted && row ? row->data(0, FullNameRole).toString() : QString();
    }
    return accepted ? form.outstr : QString();
}

void TPJMessageForm::editKey(int mode, const QString &key, QWidget *parent)
{
    TPJMessageForm form(TConfigConn::instance(), mode, TInfoServer::currentItem(), parent);
    // Editing-only mode hides "确定", so the dialog can only be closed. The key's row is selected
    // when found.
    form.setEditingOnly(true);
    form.findKey(key);
    form.exec();
}

void TPJMessageForm::setEditingOnly(bool on)
{
    mEditingOnly = on;
    okAction->setVisible(!on);
    okButton->setVisible(!on);
    quitAction->setText(on ? QStringLiteral("关闭并退出") : QStringLiteral("不选并退出(&E)"));
    updateCommands();
}

void TPJMessageForm::load()
{
    mFilling = true;
    mShown = nullptr;
    mMemoChanged = false;
    TV1->clear();
    Memo1->clear();
    // The tab index is set under mFilling, so the tab handler does not start another mode switch.
    tabs->setCurrentIndex(mMode == 0 ? 0 : 1);
    // Each load makes a new table object bound to the mode and PJID current at that moment.
    mTable = std::make_unique<PJMessageTable>(mConnections, mMode, mPjid);
    QList<InfoRow> rows;
    QString error;
    if (!mTable->readRows(&rows, &error)) {
        mFilling = false;
        updateCommands();
        // For terms a read failure is always reported. For information it is reported only when a
        // project file connection exists; otherwise the tree silently stays empty.
        if (mMode == 2 || mConnections.PJFileConn())
            Msg::error(error);
        return;
    }
    QList<QTreeWidgetItem *> items(rows.size(), nullptr);
    // Parents must come first in displayOrder, because items.at(entry.parent) is used when a child
    // is created.
    for (const InfoTree::Entry &entry : InfoTree::displayOrder(rows)) {
        const InfoRow &row = rows.at(entry.row);
        QTreeWidgetItem *item = entry.parent >= 0 ? new QTreeWidgetItem(items.at(entry.parent))
                                                  : new QTreeWidgetItem(TV1);
        // Information rows show their own part of the full name, terms their name.
        const QString parentName = entry.parent >= 0 ? rows.at(entry.parent).NodeName : QString();
        // FullNameRole keeps the full name, which acceptName extends and findKey matches against.
        item->setText(0, mMode == 0 ? InfoTree::shownName(row.NodeName, parentName) : row.NodeName);
        item->setData(0, RowIdRole, row.rowId);
        item->setData(0, IdRole, row.ID);
        item->setData(0, NodeTypeRole, row.NodeType);
        item->setData(0, FullNameRole, row.NodeName);
        item->setData(0, ModiftRole, int(TModiftType::MTNone));
        items[entry.row] = item;
    }
    // Only the first top-level item is expanded.
    if (QTreeWidgetItem *first = TV1->topLevelItem(0))
        first->setExpanded(true);
    mFilling = false;
    updateCommands();
}

bool TPJMessageForm::setWorkmode(int mode)
{
    mode = mode == 2 ? 2 : 0;
    // The same mode with a table already loaded needs nothing. Otherwise pending work is written
    // first, and a failure keeps the old mode.
    if (mode == mMode && mTable)
        return true;
    if (!writeChanges())
        return false;
    mMode = mode;
    load();
    return true;
}

bool TPJMessageForm::writeMemo()
{
    // Nothing is written when the memo was not typed in or no row is shown.
    if (!mMemoChanged || !mShown)
        return true;
    QString error;
    if (!mTable->writeValue(mShown->data(0, RowIdRole).toLongLong(), Memo1->toPlainText(), &error)) {
        Msg::error(error);
        return false;
    }
    mMemoChanged = false;
    return true;
}

bool TPJMessageForm::applyPending()
{
    QList<PJMessageTable::Change> changes;
    // Hidden, deleted items are included. Each marked item yields one change holding its row ID,
    // its mark and its full name.
    forEachItem(TV1, [&changes](QTreeWidgetItem *item) {
        const TModiftType type = modiftOf(item);
        if (type != TModiftType::MTNone)
            changes.append({item->data(0, RowIdRole).toLongLong(), type, item->data(0, FullNameRole).toString()});
    });
    if (changes.isEmpty())
        return true;
    QString error;
    // All changes go to applyChanges in one call. On failure the marks stay, so a later
    // writeChanges sends them again.
    if (!mTable->applyChanges(changes, &error)) {
        Msg::error(error);
        return false;
    }
    QList<QTreeWidgetItem *> gone;
    // After success every mark is cleared and the deleted items are collected.
    forEachItem(TV1, [&gone](QTreeWidgetItem *item) {
        if (modiftOf(item) == TModiftType::MTDelete)
            gone.append(item);
        item->setData(0, ModiftRole, int(TModiftType::MTNone));
    });
    mFilling = true;
    for (QTreeWidgetItem *item : std::as_const(gone)) {
        // A deleted row's descendants went with it; deleting a parent item deletes theirs.
        bool ancestorGone = false;
        for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            ancestorGone = ancestorGone || gone.contains(p);
        if (!ancestorGone) {
            // mShown is cleared when it is the deleted item or lies below it, so writeMemo never
            // uses a destroyed item.
            for (QTreeWidgetItem *p = mShown; p; p = p->parent()) {
                if (p == item)
                    mShown = nullptr;
            }
            delete item;
        }
    }
    mFilling = false;
    return true;
}

bool TPJMessageForm::writeChanges()
{
    // An open name editor is ended first, so its text passes acceptName and gets its mark before
    // the marks are collected.
    if (mEditLink && mEditLink->isEditing())
        mEditLink->EndEdit();
    // The memo is written before the structure changes, and a failed memo write skips
    // applyPending.
    return writeMemo() && applyPending();
}

void TPJMessageForm::done(int result)
{
    if (!writeChanges())
        return; // the message was shown; the dialog stays with the user's work
    // outstr comes from Edit1 only on accept; for every other result it is empty.
    if (result == QDialog::Accepted)
        outstr = Edit1->text();
    else
        outstr.clear();
    QDialog::done(result);
}

void TPJMessageForm::rowChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (mFilling)
        return;
    // The value of the row being left is written first. On failure the selection returns to that
    // row.
    if (!writeMemo()) {
        // The typed value stays on screen with its row.
        mFilling = true;
        TV1->setCurrentItem(previous);
        mFilling = false;
        return;
    }
    mShown = current;
    mFilling = true;
    QString value;
    if (current)
        value = mTable->readValue(current->data(0, RowIdRole).toLongLong()).value_or(QString());
    Memo1->setPlainText(value);
    mMemoChanged = false;
    mFilling = false;
    // Edit1 is set after mFilling drops; its textChanged handler copies the text into outstr and
    // refreshes the commands.
    Edit1->setText(firstLineOf(value));
    updateCommands();
}

void TPJMessageForm::caretMoved()
{
    if (mFilling)
        return;
    // The current block is the caret's line; for example, the caret on the second line of "A\nB"
    // gives "B".
    Edit1->setText(Memo1->textCursor().block().text());
}

void TPJMessageForm::focusMoved(QWidget *now)
{
    if (!now)
        return;
    if (now == TV1 || TV1->isAncestorOf(now)) {
        // The in-place editor belongs to the tree.
        mTreeActive = true;
    } else if (now == Memo1 || Memo1->isAncestorOf(now) || now == Edit1) {
        mTreeActive = false;
    } else {
        // Focus moving anywhere else leaves mTreeActive as it was.
        return;
    }
    updateCommands();
}

void TPJMessageForm::updateCommands()
{
    const QTreeWidgetItem *current = TV1->currentItem();
    // Adding and deleting are term-mode commands that need the tree to be active. Editing needs a
    // current row below the top level.
    addAction->setEnabled(mMode == 2 && mTreeActive);
    deleteAction->setEnabled(mMode == 2 && mTreeActive && current);
    editAction->setEnabled(mTreeActive && current && current->parent());
    // "确定" needs non-empty output text and is never enabled in editing-only mode.
    okAction->setEnabled(!outstr.isEmpty() && !mEditingOnly);
}

QString TPJMessageForm::parentFullName(const QTreeWidgetItem *item) const
{
    return item->parent() ? item->parent()->data(0, FullNameRole).toString() : QString();
}

void TPJMessageForm::addNode()
{
    if (mMode != 2)
        return;
    QTreeWidgetItem *current = TV1->currentItem();
    QTreeWidgetItem *parent = nullptr;
    QTreeWidgetItem *previous = nullptr;
    // Where the new row goes: with no selection, at the top level after the last top-level item.
    // After a content row (NodeType 2), it becomes that row's next sibling. Otherwise it becomes
    // the last child of the current row.
    if (!current) {
        previous = TV1->topLevelItemCount() > 0 ? TV1->topLevelItem(TV1->topLevelItemCount() - 1) : nullptr;
    } else if (current->data(0, NodeTypeRole).toInt() == 2) {
        // After a content item, as its sibling.
        parent = current->parent();
        previous = current;
    } else {
        parent = current;
        previous = current->childCount() > 0 ? current->child(current->childCount() - 1) : nullptr;
    }
    const int parentId = parent ? parent->data(0, IdRole).toInt() : -1;
    QString error;
    const std::optional<InfoRow> row =
        mTable->addRow(parentId, previous ? previous->data(0, RowIdRole).toLongLong() : 0, &error);
    if (!row) {
        Msg::error(error);
        return;
    }
    auto *item = new QTreeWidgetItem(QStringList{row->NodeName});
    item->setData(0, RowIdRole, row->rowId);
    item->setData(0, IdRole, row->ID);
    item->setData(0, NodeTypeRole, row->NodeType);
    item->setData(0, FullNameRole, row->NodeName);
    item->setData(0, ModiftRole, int(TModiftType::MTNew));
    if (parent) {
        parent->insertChild(previous ? parent->indexOfChild(previous) + 1 : 0, item);
        parent->setExpanded(true);
    } else {
        TV1->insertTopLevelItem(previous ? TV1->indexOfTopLevelItem(previous) + 1 : 0, item);
    }
    TV1->setCurrentItem(item);
    TV1->scrollToItem(item);
    TV1->setFocus();
    mTreeActive = true;
    // editNode refuses top-level rows, so only a row with a parent gets the name editor at once.
    if (item->parent())
        editNode();
}

void TPJMessageForm::deleteNode()
{
    QTreeWidgetItem *current = TV1->currentItem();
    if (mMode != 2 || !current)
        return;
    if (Msg::question(kTitleHint, QStringLiteral("是否删除所选节点!")) != MsgButton::Yes)
        return;
    // The delete is only marked and hidden. The row leaves the table on the next writeChanges, and
    // findKey skips hidden items.
    current->setData(0, ModiftRole, int(TModiftType::MTDelete));
    current->setHidden(true);
    updateCommands();
}

void TPJMessageForm::editNode()
{
    QTreeWidgetItem *current = TV1->currentItem();
    // Top-level rows are not renamed, and only one editor runs at a time.
    if (!current || !current->parent() || (mEditLink && mEditLink->isEditing()))
        return;
    auto *link = new TStringEditLink(TV1);
    link->acceptor = [this](QTreeWidgetItem *item, int, const QString &text) { return acceptName(item, text); };
    // The link frees itself once its edit has finished.
    connect(link, &TStringEditLink::finished, link, &QObject::deleteLater);
    mEditLink = link;
    link->PrepareEdit(current, 0);
    link->BeginEdit();
}

bool TPJMessageForm::acceptName(QTreeWidgetItem *item, const QString &text)
{
    // An empty name is refused, and the item gets no mark.
    if (text.trimmed().isEmpty()) {
        Msg::error(QStringLiteral("节点名不能为空"));
        return false;
    }
    // Information rows are looked up by their full name.
    item->setData(0, FullNameRole, mMode == 0 ? parentFullName(item) + text : text);
    // A new row keeps its MTNew mark, so it is written as new rather than as changed.
    if (modiftOf(item) != TModiftType::MTNew)
        item->setData(0, ModiftRole, int(TModiftType::MTChanged));
    return true;
}

bool TPJMessageForm::findKey(const QString &key)
{
    // Both sides go through nameKey, so names match whenever nameKey makes them equal. The first
    // match in display order wins, and hidden rows are skipped.
    const QString wanted = ItemValueCache::nameKey(key);
    QTreeWidgetItem *found = nullptr;
    forEachItem(TV1, [&](QTreeWidgetItem *item) {
        if (!found && !item->isHidden() && ItemValueCache::nameKey(item->data(0, FullNameRole).toString()) == wanted)
            found = item;
    });
    if (!found)
        return false;
    for (QTreeWidgetItem *p = found->parent(); p; p = p->parent())
        p->setExpanded(true);
    TV1->setCurrentItem(found);
    TV1->scrollToItem(found);
    TV1->setFocus();
    mTreeActive = true;
    updateCommands();
    return true;
}

} // namespace lumora
