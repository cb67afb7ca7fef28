/*
 * Runs a two-page volume window around one tree widget that is moved between the pages' layouts.
 * On the configuration page the party columns show marks; toggleMark writes a mark through
 * VolumeMarks before changing the display, and updateSetVol keeps the menu action in step with the
 * focused cell. On the output page the party columns are hidden, and applyFilter hides nodes
 * through VolumeFilter for the party chosen in CbUnit. The selection is held to one level under
 * one parent, and selectedNodes and listedNodes feed makeDirectory, startPackage and
 * packageRequest, which pass the work on to directoryMaker or to the caller.
 */
#include "output/ui/TFRVolumes.h"

#include "output/VolumeFilter.h"
#include "output/VolumeMarks.h"
#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "store/ProjectSchema.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TExportTreeNode.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace lumora {

namespace col = store::col;
namespace tbl = store::tbl;

namespace {

// Tree columns 1 … kPartyColumns are party columns; column 0 is the name, and Caption[c] holds the
// text of column c.
constexpr int kPartyColumns = TExportNodeData::kParties;
// CbUnit's last entry, added after one entry per party.
const QString kAllParties = QStringLiteral("全部");

void addButtons(QVBoxLayout *page, const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    page->addLayout(row);
}

} // namespace

TFRVolumes::TFRVolumes(db::Connection &connection, Use use, QWidget *parent)
    : QDialog(parent), PJFileConn(connection), mUse(use)
{
    setObjectName(QStringLiteral("TFRVolumes"));
    setWindowTitle(QStringLiteral("工程资料输出"));
    setModal(true);
    resize(760, 560);

    TV = new QTreeWidget;
    TV->setObjectName(QStringLiteral("TV"));
    TV->setColumnCount(kPartyColumns + 1);
    QStringList headers{QStringLiteral("名称")};
    for (int p = 0; p < kPartyColumns; ++p)
        headers << TExportNodeData::partyCaption(p);
    TV->setHeaderLabels(headers);
    // The name column takes the spare width, while each party column stays 72 pixels wide.
    TV->header()->setStretchLastSection(false);
    TV->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c <= kPartyColumns; ++c)
        TV->setColumnWidth(c, 72);
    // Extended selection allows several nodes; keepOneLevelSelected then trims the selection to
    // one parent's children.
    TV->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TV->setContextMenuPolicy(Qt::CustomContextMenu);
    TV->setUniformRowHeights(true);

    SetVolAction = new QAction(QStringLiteral("参与组卷"), this);
    SetVolAction->setObjectName(QStringLiteral("SetVol"));
    connect(SetVolAction, &QAction::triggered, this, &TFRVolumes::SetVol);
    auto *menu = new QMenu(TV);
    menu->addAction(SetVolAction);
    // The action is refreshed before the menu opens, so its caption and enabled state match the
    // cell focused at that moment.
    connect(TV, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint &at) {
        updateSetVol();
        menu->popup(TV->viewport()->mapToGlobal(at));
    });
    // The clicked cell is made current first so that updateSetVol judges that cell. The toggle
    // happens only where the action is enabled: the configuration page, a party column and a node
    // that is not a folder.
    connect(TV, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item, int column) {
        TV->setCurrentItem(item, column);
        updateSetVol();
        if (SetVolAction->isEnabled())
            toggleMark(item, column);
    });
    connect(TV, &QTreeWidget::currentItemChanged, this, &TFRVolumes::updateSetVol);
    connect(TV, &QTreeWidget::itemSelectionChanged, this, &TFRVolumes::keepOneLevelSelected);

    PageControl = new QTabWidget;
    PageControl->tabBar()->setEnabled(false); // pages change through the buttons only

    auto *config = new QWidget;
    auto *configBox = new QVBoxLayout(config);
    // The tree moves between this layout and mOutputTreeBox; addWidget on the other layout
    // reparents it, so only one page shows it at a time.
    mConfigTreeBox = new QVBoxLayout;
    configBox->addLayout(mConfigTreeBox, 1);
    Hint = new QLabel(QStringLiteral("双击组卷单位改变配置，‘●’参与组卷"));
    configBox->addWidget(Hint);
    BtnExit1 = new QPushButton(QStringLiteral("&C退出"));
    BtnNext = new QPushButton(QStringLiteral("&N下一步"));
    addButtons(configBox, {BtnNext, BtnExit1});
    PageControl->addTab(config, QStringLiteral("组卷配置"));

    auto *output = new QWidget;
    auto *outputBox = new QVBoxLayout(output);
    mOutputTreeBox = new QVBoxLayout;
    outputBox->addLayout(mOutputTreeBox, 1);
    auto *unitRow = new QHBoxLayout;
    auto *unitLabel = new QLabel(QStringLiteral("单位选择"));
    CbUnit = new QComboBox;
    CbUnit->setObjectName(QStringLiteral("CbUnit"));
    for (int p = 0; p < kPartyColumns; ++p)
        CbUnit->addItem(TExportNodeData::partyCaption(p));
    CbUnit->addItem(kAllParties);
    unitLabel->setBuddy(CbUnit);
    unitRow->addWidget(unitLabel);
    unitRow->addWidget(CbUnit, 1);
    outputBox->addLayout(unitRow);
    BtnExit2 = new QPushButton(QStringLiteral("&C退出"));
    BtnDirectory = new QPushButton(QStringLiteral("&V生成目录"));
    BtnDirectory->setToolTip(QStringLiteral("生成所选节点及其子节点目录"));
    BtnStart = new QPushButton(QStringLiteral("&k开始组卷"));
    BtnPrev = new QPushButton(QStringLiteral("&P上一步"));
    addButtons(outputBox, {BtnPrev, BtnDirectory, BtnStart, BtnExit2});
    PageControl->addTab(output, QStringLiteral("组卷输出"));

    auto *box = new QVBoxLayout(this);
    box->addWidget(PageControl);
    mConfigTreeBox->addWidget(TV);

    // In Library use there is no Next button and the output tab is hidden; showOutputPage refuses
    // as well.
    BtnStart->setVisible(use == Use::Package);
    BtnDirectory->setVisible(use == Use::Directory);
    if (use == Use::Library) {
        BtnNext->setVisible(false);
        PageControl->setTabVisible(1, false);
    }
    connect(BtnExit1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnExit2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnNext, &QPushButton::clicked, this, &TFRVolumes::showOutputPage);
    connect(BtnPrev, &QPushButton::clicked, this, &TFRVolumes::showConfigPage);
    connect(BtnDirectory, &QPushButton::clicked, this, &TFRVolumes::makeDirectory);
    connect(BtnStart, &QPushButton::clicked, this, &TFRVolumes::startPackage);
    // The filter is reapplied on a party change only while the output page shows; showOutputPage
    // applies it on entry.
    connect(CbUnit, &QComboBox::currentTextChanged, this, [this] {
        if (PageControl->currentIndex() == 1)
            applyFilter();
    });
}

TFRVolumes::~TFRVolumes() = default;

bool TFRVolumes::BuildTree()
{
    QString sql = DBSQL;
    // Both placeholders are replaced literally, so DBSQL may use either "%s" or "%1".
    sql.replace(QStringLiteral("%s"), tbl::D_TreeStandard).replace(QStringLiteral("%1"), tbl::D_TreeStandard);
    QString error;
    if (!TBuildTV::BuildExportMVCTree(PJFileConn, TV, sql, &error)) {
        Msg::error(QStringLiteral("读取目录树时发生错误:") + error);
        return false;
    }
    if (QTreeWidgetItem *first = TV->topLevelItem(0)) {
        first->setExpanded(true);
        TV->setCurrentItem(first, 0);
    }
    // Puts the tree on the configuration page and clears any hiding left by an earlier filter.
    showConfigPage();
    return true;
}

bool TFRVolumes::toggleMark(QTreeWidgetItem *item, int column)
{
    TExportNodeData *data = TExportTreeNode::dataOf(item);
    // Nothing changes for a node without data, the name column, a column outside 1 …
    // kPartyColumns, or a folder.
    if (!data || column < 1 || column > kPartyColumns || VolumeMarks::isFolder(data->NodeType))
        return false;
    // Caption[column] is the mark shown in that column; the store takes the 0-based party, column
    // − 1.
    const QString mark = VolumeMarks::toggled(data->Caption.at(size_t(column)));
    QString error;
    if (!VolumeMarks::store(PJFileConn, data->id, column - 1, mark, &error)) {
        Msg::error(QStringLiteral("组卷设置没有保存成功:") + error);
        return false;
    }
    // The cached caption and the cell text are changed only after the store succeeded, so the
    // display never shows an unsaved mark.
    data->Caption.at(size_t(column)) = mark;
    item->setText(column, mark);
    updateSetVol();
    return true;
}

void TFRVolumes::SetVol()
{
    toggleMark(TV->currentItem(), TV->currentColumn());
}

void TFRVolumes::updateSetVol()
{
    const TExportNodeData *data = TExportTreeNode::dataOf(TV->currentItem());
    const int column = TV->currentColumn();
    const bool partyColumn = column >= 1 && column <= kPartyColumns;
    const bool marked = data && partyColumn && VolumeMarks::isMarked(data->Caption.at(size_t(column)));
    SetVolAction->setText(marked ? QStringLiteral("取消组卷") : QStringLiteral("参与组卷"));
    // The action can be enabled only on the configuration page (index 0), so it is always disabled
    // on the output page.
    SetVolAction->setEnabled(data && partyColumn && PageControl->currentIndex() == 0
                             && !VolumeMarks::isFolder(data->NodeType));
}

void TFRVolumes::showOutputPage()
{
    if (mUse == Use::Library)
        return;
    for (int c = 1; c <= kPartyColumns; ++c)
        TV->setColumnHidden(c, true);
    mOutputTreeBox->addWidget(TV);
    PageControl->setCurrentIndex(1);
    // The filter runs after the tree is in place; updateSetVol then disables the action because
    // the page index is now 1.
    applyFilter();
    updateSetVol();
}

void TFRVolumes::showConfigPage()
{
    for (int c = 1; c <= kPartyColumns; ++c)
        TV->setColumnHidden(c, false);
    mConfigTreeBox->addWidget(TV);
    PageControl->setCurrentIndex(0);
    showAll();
    updateSetVol();
}

void TFRVolumes::setParty(const QString &caption)
{
    CbUnit->setCurrentText(caption);
    if (PageControl->currentIndex() == 1)
        applyFilter();
}

QString TFRVolumes::party() const
{
    return CbUnit->currentText();
}

void TFRVolumes::applyFilter()
{
    // The widget tree as records in preorder, parents by index, for the headless filter.
    QList<store::ExportTreeRow> rows;
    QList<QTreeWidgetItem *> items;
    QHash<QTreeWidgetItem *, int> indexOf;
    // The iterator walks the tree in preorder, so a parent is always indexed before its children.
    // Top-level items have no parent and get −1. For example, root A gets index 0 and its child B
    // gets parent 0.
    for (QTreeWidgetItemIterator it(TV); *it; ++it) {
        const TExportNodeData *data = TExportTreeNode::dataOf(*it);
        store::ExportTreeRow row;
        // Items without node data keep a default record, so every index still lines up with items.
        if (data)
            row.data = *data;
        row.parent = indexOf.value((*it)->parent(), -1);
        indexOf.insert(*it, int(rows.size()));
        rows.append(row);
        items.append(*it);
    }
    // shown[i] belongs to items[i], since both lists were filled in the same walk.
    const QList<bool> shown = VolumeFilter::shownFor(rows, VolumeMarks::partyOf(party()));
    for (int i = 0; i < items.size(); ++i)
        items.at(i)->setHidden(!shown.at(i));
    // After expanding, the view scrolls to the first top-level node the filter left visible.
    TV->expandAll();
    for (int i = 0; i < TV->topLevelItemCount(); ++i) {
        if (!TV->topLevelItem(i)->isHidden()) {
            TV->scrollToItem(TV->topLevelItem(i));
            break;
        }
    }
    revealFocused();
}

void TFRVolumes::showAll()
{
    for (QTreeWidgetItemIterator it(TV); *it; ++it)
        (*it)->setHidden(false);
    // Everything is collapsed except the first top-level node; revealFocused then reopens the path
    // to the focused node.
    TV->collapseAll();
    if (QTreeWidgetItem *first = TV->topLevelItem(0)) {
        first->setExpanded(true);
        TV->scrollToItem(first);
    }
    revealFocused();
}

void TFRVolumes::revealFocused()
{
    QTreeWidgetItem *current = TV->currentItem();
    // A hidden focused node is left unrevealed, so filtered-out branches are not opened.
    if (!current || current->isHidden())
        return;
    for (QTreeWidgetItem *p = current->parent(); p; p = p->parent())
        p->setExpanded(true);
}

void TFRVolumes::keepOneLevelSelected()
{
    // setSelected in the loop below emits itemSelectionChanged again; the flag keeps that nested
    // call from doing anything.
    if (mAdjustingSelection)
        return;
    QTreeWidgetItem *current = TV->currentItem();
    const QList<QTreeWidgetItem *> selected = TV->selectedItems();
    if (selected.size() < 2)
        return;
    // The level of the focused node wins; without a selected focused node, the first one's.
    QTreeWidgetItem *anchor = current && current->isSelected() ? current : selected.first();
    mAdjustingSelection = true;
    // Any item whose parent differs from the anchor's is deselected. For example, with two
    // siblings and a child of one selected, and a sibling focused, the child is dropped.
    for (QTreeWidgetItem *item : selected)
        if (item->parent() != anchor->parent())
            item->setSelected(false);
    mAdjustingSelection = false;
}

QList<QTreeWidgetItem *> TFRVolumes::selectedNodes() const
{
    // The selection model is the truth: an item's own flag lags behind while the selection is
    // being corrected to one level.
    const QList<QTreeWidgetItem *> chosen = TV->selectedItems();
    // With fewer than two items, there is no order to restore.
    if (chosen.size() < 2)
        return chosen;
    const QSet<QTreeWidgetItem *> set(chosen.cbegin(), chosen.cend());
    QList<QTreeWidgetItem *> selected;
    // A preorder walk of the whole tree puts the selected items in tree order; it stops as soon as
    // all of them have been found.
    for (QTreeWidgetItemIterator it(TV); *it && selected.size() < set.size(); ++it)
        if (set.contains(*it))
            selected.append(*it);
    return selected;
}

QList<TFRVolumes::Listed> TFRVolumes::listedNodes() const
{
    QList<Listed> listed;
    QSet<int> seen;
    for (QTreeWidgetItem *start : selectedNodes()) {
        QList<QTreeWidgetItem *> stack{start};
        while (!stack.isEmpty()) {
            QTreeWidgetItem *item = stack.takeLast();
            const TExportNodeData *data = TExportTreeNode::dataOf(item);
            // Hidden nodes and nodes without data are skipped together with their subtrees,
            // because children are pushed only for nodes that are listed. An ID already listed is
            // skipped as well.
            if (!data || item->isHidden() || seen.contains(data->id))
                continue;
            seen.insert(data->id);
            listed.append({data->id, data->Caption[0], data->NodeType});
            // Children are pushed in reverse so that they pop first to last, which gives
            // depth-first preorder.
            for (int i = item->childCount() - 1; i >= 0; --i)
                stack.append(item->child(i));
        }
    }
    return listed;
}

void TFRVolumes::makeDirectory()
{
    const QList<QTreeWidgetItem *> selected = selectedNodes();
    if (selected.isEmpty()) {
        Msg::hint(QStringLiteral("请选择要生成目录的节点后重试!"));
        return;
    }
    const QList<Listed> listed = listedNodes();
    if (listed.isEmpty()) {
        Msg::hint(QStringLiteral("所选节点中没有可列入目录的资料。"));
        return;
    }
    // Only the selected nodes' own IDs go here; their descendants reach directoryMaker through
    // `listed`.
    QList<int> ids;
    for (QTreeWidgetItem *item : selected)
        if (const TExportNodeData *data = TExportTreeNode::dataOf(item))
            ids.append(data->id);
    // The window closes only when a directoryMaker is set and reports success.
    if (directoryMaker && directoryMaker(ids, listed))
        accept();
}

bool TFRVolumes::anyDocumentFor(int partyIndex) const
{
    QList<QTreeWidgetItem *> starts = selectedNodes();
    // With nothing selected, the whole tree is searched.
    if (starts.isEmpty())
        for (int i = 0; i < TV->topLevelItemCount(); ++i)
            starts.append(TV->topLevelItem(i));
    for (QTreeWidgetItem *start : std::as_const(starts)) {
        QList<QTreeWidgetItem *> stack{start};
        while (!stack.isEmpty()) {
            QTreeWidgetItem *item = stack.takeLast();
            const TExportNodeData *data = TExportTreeNode::dataOf(item);
            // Folders never count, and a negative party index accepts any document. Unlike
            // listedNodes, hidden nodes are searched too; the first match ends the search.
            if (data && !VolumeMarks::isFolder(data->NodeType)
                && (partyIndex < 0 || VolumeMarks::isMarked(data->mark(partyIndex))))
                return true;
            for (int i = 0; i < item->childCount(); ++i)
                stack.append(item->child(i));
        }
    }
    return false;
}

void TFRVolumes::startPackage()
{
    const int partyIndex = VolumeMarks::partyOf(party());
    if (!anyDocumentFor(partyIndex)) {
        Msg::hint(QStringLiteral("没有参与该单位组卷的资料。"));
        return;
    }
    // The proposed name is today's date in yyyy-MM-dd form followed by 组卷.
    const QString proposed = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("组卷");
    const QString chosen = Msg::saveFile(QStringLiteral("电子组卷"), userFolder, QStringLiteral("工程表格文档 (*.PSL)|*.PSL"),
                                         proposed, QStringLiteral("PSL"));
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The package folder is the chosen path without its last suffix: ".../a.PSL" becomes ".../a",
    // and "a.b.PSL" becomes "a.b".
    const QString folder = QDir(info.absolutePath()).filePath(info.completeBaseName());
    // When anything already exists at that path, any answer other than Yes aborts and leaves
    // PackageFolder unchanged.
    if (QFileInfo::exists(folder)
        && Msg::question(kTitleHint, QStringLiteral("%1已存在,是否替换?").arg(QDir::toNativeSeparators(folder)))
               != MsgButton::Yes)
        return;
    // PackageFolder is set only here, just before accept, so a caller can tell a confirmed package
    // by a non-empty folder.
    PackageFolder = folder;
    accept();
}

VolumePackageRequest TFRVolumes::packageRequest() const
{
    VolumePackageRequest request;
    request.folder = PackageFolder;
    request.projectTitle = projectTitle;
    request.party = party();
    // selectedIds holds only the selected nodes in tree order, and is empty when none is selected.
    for (QTreeWidgetItem *item : selectedNodes())
        if (const TExportNodeData *data = TExportTreeNode::dataOf(item))
            request.selectedIds.append(data->id);
    request.contentsForm = contentsForm;
    return request;
}

} // namespace lumora
