// The inspection-lot statistics of the document tree window: the sub-divisional folders of the
// project menu, the submenu "分部(子分部)分项统计" with its four runs and "刷新统计", the
// inspection request form, and in "模板管理2" the assignment of inspection-lot templates to
// their 分部, 子分部 and 分项 and to the summary templates that count them.
#include "tree/ui/TTreeView1Form.h"

#include "base/TAppIni.h"
#include "editor/ui/TGrid.h"
#include "lots/StatisticsRun.h"
#include "lots/TemplateAssignment.h"
#include "lots/ui/TFR_FenBuFenXiangNameSet.h"
#include "platform/MessageService.h"
#include "store/TNodeServer.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QMenu>
#include <QTreeWidget>

namespace lumora {

namespace {

// Shown by runStatistics and FenBuFenXiangTotal when there is no usable node.
const QString kNoSelection = QStringLiteral("当前没有选择节点");
// %1 receives the number of summaries that earlier selected nodes filled before the stop.
const QString kStoppedAfterSome = QStringLiteral("统计已停止,此前已经写入 %1 个统计表。");

constexpr int kDivisionFolder = 105, kChildDivisionFolder = 106, kLotTemplate = 31;

// Every node of the tree whose record has `id`.
QTreeWidgetItem *itemWithId(QTreeWidget *tree, int id)
{
    // A depth-first walk that returns the first item found with this id, or null when none has it.
    QList<QTreeWidgetItem *> stack;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        stack << tree->topLevelItem(i);
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        if (const TNodeData *d = TTreeNode::dataOf(item); d && d->id == id)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            stack << item->child(i);
    }
    return nullptr;
}

// The type-31 nodes among `roots` and their descendants, each once.
QList<std::pair<int, QString>> lotTemplatesBelow(const QList<QTreeWidgetItem *> &roots)
{
    QList<std::pair<int, QString>> out;
    QList<int> seen;
    // Roots are pushed in reverse and children last-to-first, so takeLast visits in pre-order in
    // the given order. seen stops a template from appearing twice when both a selected node and a
    // selected ancestor contain it.
    QList<QTreeWidgetItem *> stack(roots.crbegin(), roots.crend());
    while (!stack.isEmpty()) {
        QTreeWidgetItem *item = stack.takeLast();
        const TNodeData *d = TTreeNode::dataOf(item);
        if (d && d->NodeType == kLotTemplate && !seen.contains(d->id)) {
            seen << d->id;
            out.append({d->id, d->Caption[0]});
        }
        for (int i = item->childCount() - 1; i >= 0; --i)
            stack << item->child(i);
    }
    return out;
}

} // namespace

void TTreeView1Form::createStatisticsCommands()
{
    // The menus below find these commands again by these names through action(), so the strings
    // must match.
    addCommand("Tree_FenbuJianYanPeiFile", QStringLiteral("分部工程统计(&B)"), &TTreeView1Form::Tree_FenbuJianYanPeiFile);
    addCommand("Tree_ZiFenbuJianYanPeiFile", QStringLiteral("子分部工程统计(&Z)"), &TTreeView1Form::Tree_ZiFenbuJianYanPeiFile);
    addCommand("Tree_FenXianJianYanPeiFile", QStringLiteral("分项工程统计(&H)"), &TTreeView1Form::Tree_FenXianJianYanPeiFile);
    addCommand("Tree_AddFengXiangJianYanPeiFile", QStringLiteral("分部、子分部、分项工程统计"),
               &TTreeView1Form::Tree_AddFengXiangJianYanPeiFile, QKeySequence(Qt::Key_F10));
    addCommand("FenBuFenXiangTotal", QStringLiteral("刷新统计"), &TTreeView1Form::FenBuFenXiangTotal);
    addCommand("JianYuanPBaoYiandan", QStringLiteral("生成工序质量报验单（工程报验申请表）"), &TTreeView1Form::JianYuanPBaoYiandan);
    addCommand("SetTreeJYP_Fenbu", QStringLiteral("设置检验批表格_分部属性"), &TTreeView1Form::SetTreeJYP_Fenbu);
    addCommand("SetTreeJYP_ZIFenbu", QStringLiteral("设置检验批表格_子分部属性"), &TTreeView1Form::SetTreeJYP_ZIFenbu);
    addCommand("SetTreeJYP_FengXiang", QStringLiteral("设置检验批表格_分项属性"), &TTreeView1Form::SetTreeJYP_FengXiang);
    addCommand("SetTreeJYP_FengXiang_OnlyName", QStringLiteral("根据节点名提取检验批表格分项名称"),
               &TTreeView1Form::SetTreeJYP_FengXiang_OnlyName);
    addCommand("UpdateBaoYuanDanID", QStringLiteral("当前表设为报验单"), &TTreeView1Form::UpdateBaoYuanDanID);

    mTemplateAdminMenu2->addSeparator();
    // The template assignment commands go into the second template-admin menu after a separator.
    for (const char *name : {"SetTreeJYP_Fenbu", "SetTreeJYP_ZIFenbu", "SetTreeJYP_FengXiang", "SetTreeJYP_FengXiang_OnlyName",
                             "UpdateBaoYuanDanID"})
        mTemplateAdminMenu2->addAction(action(QString::fromLatin1(name)));

    // The project menu: the statistics submenu after the folder items, and the sub-divisional
    // folders in "新建同级目录" / "新建下级目录", rebuilt each time they open.
    QMenu *statistics = new QMenu(QStringLiteral("分部(子分部)分项统计"), mProjectMenu);
    statistics->setObjectName(QStringLiteral("StatisticsMenu"));
    // A disabled, unclickable item that heads the submenu.
    QAction *hint = statistics->addAction(QStringLiteral("勾选检验批节点后执行下面的统计命令"));
    hint->setEnabled(false);
    for (const char *name : {"Tree_FenbuJianYanPeiFile", "Tree_ZiFenbuJianYanPeiFile", "Tree_FenXianJianYanPeiFile",
                             "Tree_AddFengXiangJianYanPeiFile"})
        statistics->addAction(action(QString::fromLatin1(name)));
    statistics->addSeparator();
    statistics->addAction(action(QStringLiteral("FenBuFenXiangTotal")));
    // If Tree_Cloning has no action, before is null and Qt appends the submenu and item at the
    // end.
    QAction *before = action(QStringLiteral("Tree_Cloning"));
    mProjectMenu->insertMenu(before, statistics);
    mProjectMenu->insertAction(before, action(QStringLiteral("JianYuanPBaoYiandan")));
    // The two folder submenus are found by title. Each is refilled on aboutToShow, so its items
    // follow the node that is current at that moment.
    for (QAction *a : mProjectMenu->actions()) {
        QMenu *sub = a->menu();
        if (!sub)
            continue;
        const bool same = sub->title() == QStringLiteral("新建同级目录");
        if (same || sub->title() == QStringLiteral("新建下级目录"))
            connect(sub, &QMenu::aboutToShow, this, [this, sub, same] { fillFenBuFolderItems(sub, same); });
    }
}

void TTreeView1Form::fillFenBuFolderItems(QMenu *menu, bool sameLevel)
{
    // The first item (普通目录) stays; the sub-divisional items are made anew.
    const QList<QAction *> items = menu->actions();
    // Index 0 is kept. Only actions owned by this menu are deleted, because these are the ones
    // addAction made on an earlier fill.
    for (int i = 1; i < items.size(); ++i) {
        menu->removeAction(items.at(i));
        if (items.at(i)->parent() == menu)
            delete items.at(i);
    }
    // A project the user may only read gets no folders (普通目录 is greyed with the other
    // changing commands).
    if (mProjectReadOnly || !NodeServer.isProjectOpen() || !NodeServer.TemplateFileConn.isOpen())
        return;
    QTreeWidgetItem *node = Tv3CurNode();
    const TNodeData *data = TTreeNode::dataOf(node);
    // The folder that decides: the node itself when it is a sub-divisional folder, else its
    // nearest 分部 ancestor.
    QTreeWidgetItem *decides = node;
    while (decides && TTreeNode::dataOf(decides) && TTreeNode::dataOf(decides)->NodeType != kDivisionFolder
           && TTreeNode::dataOf(decides)->NodeType != kChildDivisionFolder)
        decides = decides->parent();
    // A 子分部 folder decides only when it is the node itself. Met as an ancestor, it leaves no
    // deciding folder.
    if (decides && decides != node && TTreeNode::dataOf(decides)->NodeType != kDivisionFolder)
        decides = nullptr;
    // With no deciding folder, items are offered only for 新建下级目录, from entry -400. Under a 分部
    // folder both menus are offered, with -400 for the same level and the folder's entry for the
    // level below. On a 子分部 folder only the same level is offered, from the numbering parent of
    // its entry.
    int parentEntry = -400;
    bool offer = !sameLevel;
    if (decides) {
        const TNodeData *d = TTreeNode::dataOf(decides);
        const int entry = lots::TemplateAssignment::folderEntry(NodeServer.PJFileConn, d->id);
        if (d->NodeType == kDivisionFolder) {
            parentEntry = sameLevel ? -400 : entry;
            offer = true;
        } else {
            parentEntry = lots::TemplateAssignment::numberingParent(NodeServer.TemplateFileConn, entry);
            offer = sameLevel;
        }
    }
    // A same-level folder needs a current node to sit beside.
    if (!offer || (sameLevel && !data))
        return;
    const auto entries = lots::TemplateAssignment::numberingEntries(NodeServer.TemplateFileConn, parentEntry);
    if (!entries.isEmpty())
        menu->addSeparator();
    for (const auto &e : entries) {
        QAction *a = menu->addAction(e.name);
        // Entries of nodeType 3 become 分部 folders, and all others become 子分部 folders.
        const int type = e.nodeType == 3 ? kDivisionFolder : kChildDivisionFolder;
        connect(a, &QAction::triggered, this, [this, e, type, sameLevel] {
            // The current node is read again when the item is triggered, and the new folder is
            // placed beside it or beneath it.
            QTreeWidgetItem *n = Tv3CurNode();
            QTreeWidgetItem *place = sameLevel ? (n ? n->parent() : nullptr) : n;
            const TNodeTarget target = place ? TNodeTree::targetOf(place) : TNodeTarget{};
            if (!FinishAndSaveEdit())
                return;
            const auto made = NodeServer.addFenBuFolderNode(place ? &target : nullptr, 0, sameLevel ? 0 : e.vid, e.id,
                                                            e.name, type);
            // The tree item is added only when the server created the node.
            if (made)
                mNodeTree->AddTreeNode(TV3, place, made->id, made->PJid, made->ModelID, made->NodeType, made->NodeName, true);
        });
    }
}

void TTreeView1Form::Tree_FenbuJianYanPeiFile()
{
    runStatistics(lots::StatisticsRun::Divisions);
}

void TTreeView1Form::Tree_ZiFenbuJianYanPeiFile()
{
    runStatistics(lots::StatisticsRun::ChildDivisions);
}

void TTreeView1Form::Tree_FenXianJianYanPeiFile()
{
    runStatistics(lots::StatisticsRun::SubItems);
}

void TTreeView1Form::Tree_AddFengXiangJianYanPeiFile()
{
    runStatistics(lots::StatisticsRun::AllLevels);
}

void TTreeView1Form::runStatistics(int levels)
{
    // A run may let window events through its progress callback, so a second run or refresh is
    // refused while one is going.
    if (mStatisticsRunning)
        return;
    // The project tree must hold the focus and have a current node.
    if (mCurTV != TV3 || !TV3->currentItem() || !NodeServer.isProjectOpen()) {
        Msg::hint(kNoSelection);
        return;
    }
    // The run reads stored documents: the open table is stored first.
    if (!FinishAndSaveEdit())
        return;
    // Nodes are held by ID: the tree may not change while the run goes on.
    QList<int> roots;
    // Only the uppermost selected nodes are taken, so a selected descendant of a selected node is
    // not run twice.
    for (QTreeWidgetItem *item : TNodeTree::upperMostSelected(TV3))
        if (const TNodeData *d = TTreeNode::dataOf(item))
            roots << d->id;
    if (roots.isEmpty()) {
        Msg::hint(kNoSelection);
        return;
    }
    mStatisticsRunning = true;
    // The window is disabled during the run. stopped is a local that the ui callbacks reach by
    // pointer, and it stays valid until this method returns.
    setEnabled(false);
    bool stopped = false;
    const lots::StatisticsUi ui = statisticsUi(&stopped);
    QList<lots::CreatedTable> created;
    QStringList messages;
    int skipped = 0;
    int filled = 0;
    for (int root : roots) {
        const lots::StatisticsOutcome o = lots::StatisticsRun(NodeServer, ui).run(root, levels);
        created << o.createdTables;
        messages << o.messages;
        skipped += o.skipped;
        // A stop in a later node leaves the summaries of the nodes before it written: the stop
        // message must not say that nothing changed.
        if (stopped && filled > 0)
            messages.replaceInStrings(lots::StatisticsRun::kStopped, kStoppedAfterSome.arg(filled));
        filled += int(o.filled.size());
        if (stopped)
            break;
    }
    // The bar is ended and the window enabled before showCreatedTables, which opens and stores
    // each new table.
    endStatisticsProgress();
    setEnabled(true);
    mStatisticsRunning = false;
    showCreatedTables(created);
    if (skipped > 0)
        messages << QStringLiteral("有 %1 个检验批表格不能读取或没有模板行,没有统计。").arg(skipped);
    showStatus(0, QStringLiteral("已经完成统计."));
    if (!messages.isEmpty())
        Msg::hint(messages.join(u'\n'));
}

lots::StatisticsUi TTreeView1Form::statisticsUi(bool *stopped)
{
    lots::StatisticsUi ui;
    // The statisticsConfirm hook, when set, replaces the question box.
    ui.confirm = [this](const QString &question) {
        if (statisticsConfirm)
            return statisticsConfirm(question);
        return Msg::question(QStringLiteral("分部(子分部)统计"), question) == MsgButton::Yes;
    };
    ui.status = [this](const QString &text) { showStatus(0, text); };
    // The lots are read one by one: the main window's bar follows them, and its stop button
    // ends the reading (the bar lets the window's events run, and no other input).
    ui.progress = [this, stopped](int done, int total) {
        showStatus(0, QStringLiteral("正在读取检验批 %1/%2").arg(done).arg(total));
        if (stoppableProgress)
            *stopped = !stoppableProgress(done, total) || *stopped;
        else
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    ui.stopped = [stopped] { return *stopped; };
    return ui;
}

void TTreeView1Form::endStatisticsProgress()
{
    // A call with (0, 0) ends the main window's bar.
    if (stoppableProgress)
        stoppableProgress(0, 0);
}

void TTreeView1Form::showCreatedTables(const QList<lots::CreatedTable> &tables)
{
    QTreeWidgetItem *first = nullptr;
    QList<QTreeWidgetItem *> made;
    for (const lots::CreatedTable &t : tables) {
        // A parent that is not found gives null to AddTreeNode.
        QTreeWidgetItem *parent = itemWithId(TV3, t.parentId);
        QTreeWidgetItem *item = mNodeTree->AddTreeNode(TV3, parent, t.id, t.pjid, t.modelId, t.nodeType, t.name, false);
        if (item)
            made << item;
        // first is the first item that AddTreeNode actually returned.
        if (!first)
            first = item;
    }
    // Each new table gets what every new table gets: the default print margins and, when the
    // setting asks for it, the project's information. Each is opened, filled and stored in turn;
    // the first is shown last.
    for (auto it = made.crbegin(); it != made.crend(); ++it)
        prepareNewTable(*it);
    if (first) {
        TV3->clearSelection();
        TV3->scrollToItem(first);
        TV3->setCurrentItem(first);
        first->setSelected(true);
    }
}

bool TTreeView1Form::prepareNewTable(QTreeWidgetItem *item)
{
    const TNodeData *data = TTreeNode::dataOf(item);
    if (!data)
        return false;
    const int id = data->id;
    setCurTV(TV3);
    // setCurrentItem on the item that is already current changes nothing, so that item is opened
    // directly.
    if (TV3->currentItem() == item)
        openNode(TV3, item, nullptr);
    else
        TV3->setCurrentItem(item);
    // Gives up unless the editor now shows this very table and could read it.
    if (FGrid_Frame->ID() != id || FGrid_Frame->Unreadable())
        return false;
    FGrid_Frame->UpdataDefaultPrintMargin();
    const TAppIni *ini = TAppIni::instance();
    // Without an ini, the project information is always filled in.
    fillOpenTable(nullptr, nullptr, !ini || ini->UpdataCelHand, QDate::currentDate());
    // The result is whether storing the filled table succeeded.
    return FinishAndSaveEdit();
}

void TTreeView1Form::FenBuFenXiangTotal()
{
    if (mStatisticsRunning || !FinishAndSaveEdit())
        return;
    // Only the first selected node counts. Nodes outside types 107 to 109 are ignored without a
    // message.
    const QList<QTreeWidgetItem *> selected = mCurTV ? mCurTV->selectedItems() : QList<QTreeWidgetItem *>();
    const TNodeData *data = selected.isEmpty() ? nullptr : TTreeNode::dataOf(selected.first());
    if (!data) {
        Msg::hint(kNoSelection);
        return;
    }
    if (data->NodeType < 107 || data->NodeType > 109)
        return;
    // A copy is taken, because data points into a tree node that may not outlive the run.
    const TNodeData table = *data;
    mStatisticsRunning = true;
    setEnabled(false);
    bool stopped = false;
    const lots::StatisticsOutcome o = lots::StatisticsRun(NodeServer, statisticsUi(&stopped)).refresh(table.id);
    endStatisticsProgress();
    setEnabled(true);
    mStatisticsRunning = false;
    // The refreshed table is shown as stored.
    if (o.filled.contains(table.id))
        CreateXLGChild(table);
    if (!o.messages.isEmpty())
        Msg::hint(o.messages.join(u'\n'));
}

void TTreeView1Form::JianYuanPBaoYiandan()
{
    QTreeWidgetItem *node = mCurTV == TV3 ? TV3->currentItem() : nullptr;
    if (!node || !TTreeNode::dataOf(node) || !NodeServer.isProjectOpen())
        return;
    const auto form = lots::TemplateAssignment::requestForm(NodeServer.TemplateFileConn);
    if (!form) {
        Msg::hint(QStringLiteral("当前模板库中没有报验单,请更其它模板库再试!"));
        return;
    }
    if (!FinishAndSaveEdit())
        return;
    const TNodeTarget target = TNodeTree::targetOf(node);
    const auto made = NodeServer.addCellFileNode2(&target, true, true, -1, form->second, form->first, 156);
    if (!made)
        return;
    // The new form sits beside node when placed after the target, under node when node is its
    // parent, and otherwise under the item with its UID.
    QTreeWidgetItem *place = made->afterTarget ? node->parent() : (made->UID == target.id ? node : itemWithId(TV3, made->UID));
    QTreeWidgetItem *item =
        mNodeTree->AddTreeNode(TV3, place, made->id, made->PJid, made->ModelID, made->NodeType, made->NodeName, true);
    if (item) {
        TV3->clearSelection();
        item->setSelected(true);
        prepareNewTable(item);
    }
}

void TTreeView1Form::UpdateBaoYuanDanID()
{
    // CurNode is used here, and not TV3's current item as in JianYuanPBaoYiandan.
    QTreeWidgetItem *node = CurNode();
    const TNodeData *data = TTreeNode::dataOf(node);
    if (!data)
        return;
    if (!Msg::confirm(QStringLiteral("提示"), QStringLiteral("是真的要把当前表设为工序报验单吗? ")))
        return;
    QString error;
    if (!lots::TemplateAssignment::setRequestForm(NodeServer.TemplateFileConn, data->id, &error))
        Msg::error(QStringLiteral("模板库不能写入。\n") + error);
}

void TTreeView1Form::SetTreeJYP_Fenbu()
{
    assignTemplates(lots::TemplateAssignment::Division);
}

void TTreeView1Form::SetTreeJYP_ZIFenbu()
{
    assignTemplates(lots::TemplateAssignment::ChildDivision);
}

void TTreeView1Form::SetTreeJYP_FengXiang()
{
    assignTemplates(lots::TemplateAssignment::SubItem);
}

void TTreeView1Form::assignTemplates(int level)
{
    // These assignments work on TV1's current node and selection, unlike the statistics commands,
    // which use TV3.
    QTreeWidgetItem *node = TV1->currentItem();
    const TNodeData *data = TTreeNode::dataOf(node);
    if (!data)
        return;
    // The dialog is created once, owned by this form, and reused on later calls.
    if (!mNameSetForm)
        mNameSetForm = new lots::TFR_FenBuFenXiangNameSet(this);
    auto *dialog = static_cast<lots::TFR_FenBuFenXiangNameSet *>(mNameSetForm);
    dialog->setNode(data->Caption[0], data->id);
    if (dialog->exec() != QDialog::Accepted)
        return;
    // With nothing selected, the current node alone is the root.
    QList<QTreeWidgetItem *> roots = TV1->selectedItems();
    if (roots.isEmpty())
        roots << node;
    QList<int> ids;
    for (const auto &[id, caption] : lotTemplatesBelow(roots))
        ids << id;
    QString error;
    if (!lots::TemplateAssignment::assign(NodeServer.TemplateFileConn, ids, lots::TemplateAssignment::Level(level),
                                          dialog->name(), dialog->tableId(), dialog->keepName(), dialog->keepId(), &error))
        Msg::error(QStringLiteral("模板库不能写入。\n") + error);
}

void TTreeView1Form::SetTreeJYP_FengXiang_OnlyName()
{
    QList<QTreeWidgetItem *> roots = TV1->selectedItems();
    // With no selection and no current node, names stays empty and is still passed to
    // setSubItemNames.
    if (roots.isEmpty() && TV1->currentItem())
        roots << TV1->currentItem();
    QList<std::pair<int, QString>> names;
    for (const auto &[id, caption] : lotTemplatesBelow(roots))
        names.append({id, lots::TemplateAssignment::subItemNameFromCaption(caption)});
    QString error;
    if (!lots::TemplateAssignment::setSubItemNames(NodeServer.TemplateFileConn, names, &error)) {
        Msg::error(QStringLiteral("模板库不能写入。\n") + error);
        return;
    }
    // 完成 is shown only after a successful write.
    Msg::hint(QStringLiteral("完成"));
}

} // namespace lumora
