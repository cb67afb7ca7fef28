// The document tree window: its panels, loading the trees and opening nodes in the editor.
#include "tree/ui/TTreeView1Form.h"

#include "base/TextHelpers.h"
#include "batch/ui/BatchHost.h"
#include "batch/ui/TFRFindetextinGridNode.h"
#include "batch/ui/TFRRenameAll.h"
#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "platform/MessageService.h"
#include "platform/db/DatabaseHelpers.h"
#include "base/TAppIni.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/TTemplateFileInfo.h"
#include "store/server/ProjectPresence.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TNearGridS.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"
#include "store/ui/TriStateChecks.h"
#include "store/TreeRules.h"
#include "tree/ui/TDocTreeWidget.h"
#include "numbering/ui/TFRRemaneForm1.h"
#include "tree/ui/TNodeAttribForm.h"
#include "editor/ui/TypingStore.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumora {

using namespace store;

namespace {

// The template library's tree, parents before children.
const QString kTemplateTreeSql =
    QStringLiteral("SELECT * FROM D_TreeStandard ORDER BY UID, SortNo");
// The examples of one template.
const QString kExampleSql = QStringLiteral("Select * from T_Example where ModelID = :model ");

// The single hint nodes shown before anything is loaded.
QTreeWidgetItem *hintNode(const QString &caption)
{
    // Only the first caption and the id are set; every other field of the node keeps its default.
    TNodeData data;
    data.id = -100;
    data.Caption[0] = caption;
    return new TTreeNode(data);
}

// Stacks the caption label, then the widgets in `top` in their order, then `body`; only the body
// gets stretch factor 1, so it alone takes any spare height of the panel.
QWidget *headed(const QString &caption, const QList<QWidget *> &top, QWidget *body, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(caption, box));
    for (QWidget *w : top)
        layout->addWidget(w);
    layout->addWidget(body, 1);
    return box;
}

// A search box with its " 查找 " button.
QWidget *searchRow(QComboBox *box, QPushButton *button, QWidget *parent)
{
    // The box gets stretch factor 1, so it takes the row's spare width while the button keeps its
    // own size.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(box, 1);
    layout->addWidget(button);
    return row;
}

QComboBox *searchBox(const char *name, const QString &text, QWidget *parent)
{
    // Editable with NoInsert: what the user types and enters is not added to the list by the box
    // itself, so the list holds only the entries put there by code.
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // The hint is shown in grey in the empty box, never typed over or searched for.
    box->lineEdit()->setPlaceholderText(text);
    box->setToolTip(QStringLiteral("输入关键词后按回车键查找模板,继续按回车键找查下一个"));
    return box;
}

// Says once per load that a tree goes deeper than the window shows it.
void tellTooDeep(const TBuildTV &builder, const QString &which)
{
    // Nothing is said when the builder placed no node below the shown depth; otherwise the hint
    // gives the tree's deepest level, the level the deeper nodes were moved to and how many nodes
    // were moved.
    if (builder.FlattenedCount() == 0)
        return;
    Msg::hint(QStringLiteral("目录层次过深: %1有 %2 层。第 %3 层以下的 %4 个节点显示在第 %3 层的节点之下。")
                  .arg(which)
                  .arg(builder.DeepestLevel())
                  .arg(TreeRules::kMaxShownDepth)
                  .arg(builder.FlattenedCount()));
}

// True for the plain template and for every kind from InspectionLotTemplate through
// NumberedABC0Template2009, both ends included; openNode reloads such a node even when it is the
// table already shown.
bool isTableTemplate(int t)
{
    return t == NodeType::Template
           || (t >= NodeType::InspectionLotTemplate && t <= NodeType::NumberedABC0Template2009);
}

} // namespace

// The order matters: createPanels makes the trees and the library list that mCurTV,
// fillLibraryList and the connections below use, so it has to run first.
TTreeView1Form::TTreeView1Form(TNodeServer &server, QWidget *parent)
    : QWidget(parent), NodeServer(server), FGrid_Frame(std::make_unique<TGrid>()),
      mNodeTree(std::make_unique<TNodeTree>(server))
{
    setObjectName(QStringLiteral("TreeView1Form"));
    // The naming prompt goes through TFRRemaneForm1, with `text` as the value it starts from and
    // gets back.
    askName = [this](const QString &prompt, const QString &label, QString &text) {
        return TFRRemaneForm1::Execute(this, prompt, label, text);
    };
    // An embedded document saved in its own program is stored back into the project at once.
    FGrid_Frame->embeddedDocumentChanged = [this](int id, int type, const QByteArray &stored) {
        // A refused store returns false and leaves the project's modified flag as it was.
        if (!NodeServer.SaveNodeDocument(id, type, stored, templateAdministrator()))
            return false;
        NodeServer.Modified = true;
        return true;
    };
    // The callback answers Later when storing must wait, Stored when the table was written and
    // Failed otherwise, with the reason put in `message` by storeShownTable.
    mTypingStore = std::make_unique<TypingStore>([this](QString *message) {
        // Not while a node opens, a write of the project is under way or a save has the
        // project's connection closed.
        if (await || NodeServer.PJFileConn.inTransaction()
            || (NodeServer.isProjectOpen() && !NodeServer.PJFileConn.isOpen()))
            return TypingStore::Result::Later;
        // Passing true keeps the store quiet: a failure fills `message` instead of showing a box,
        // and the embedded document and lost-connection retry steps are skipped.
        return storeShownTable(true, message) ? TypingStore::Result::Stored : TypingStore::Result::Failed;
    });
    createPanels();
    mCurTV = TV1;
    fillLibraryList();
    createActions();
    createMenus();

    // `activated` is emitted only for a choice made by the user, so filling or resetting the list
    // from code never switches the library.
    connect(ComboBox1, &QComboBox::activated, this, &TTreeView1Form::ComboBox1Change);
    connect(TV1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *c, QTreeWidgetItem *p) { nodeFocused(TV1, c, p); });
    connect(TV3, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *c, QTreeWidgetItem *p) { nodeFocused(TV3, c, p); });
    connect(TV2, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *c, QTreeWidgetItem *) { exampleFocused(c); });
    // Every tree refreshes the commands when its selection changes, and the filter lets a tree
    // that takes the focus become the current tree.
    for (QTreeWidget *tree : {TV1, TV2, TV3}) {
        connect(tree, &QTreeWidget::itemSelectionChanged, this, &TTreeView1Form::updateCurrentTreeCommands);
        tree->installEventFilter(this);
    }
    // Collapsing a template branch lets go of what was selected in it.
    connect(TV1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        // Collapsing the current item itself leaves it selected; only a different current item
        // that TNodeTree::ParentinChild relates to the collapsed item clears the selection.
        QTreeWidgetItem *current = TV1->currentItem();
        if (current && current != item && TNodeTree::ParentinChild(item, current))
            TV1->clearSelection();
    });

    // The recent tables of the project open from the main window's menu.
    if (auto *recent = dynamic_cast<TNearGridS *>(NodeServer.NearGridS()))
        connect(recent, &TMru::entryChosen, this, &TTreeView1Form::openRecentTable);

    const TAppIni *ini = TAppIni::instance();
    // Without an ini, project nodes cannot be dragged.
    TV3CankDragDrop = ini && ini->CanChangCel;
    loadSearchHistory();
    // The saved layout comes back by switching once from the other one.
    mStacked = !(ini && ini->LockTVStyle);
    // The inverted value is written back so that the ini and mStacked agree before WinStyle runs;
    // with no ini at all, mStacked starts true.
    if (TAppIni *writable = TAppIni::instance())
        writable->LockTVStyle = mStacked;
    WinStyle();
    UpdataButtonTV1();
    UpdataButtonTV3();
    updateCurrentTreeCommands();
}

TTreeView1Form::~TTreeView1Form()
{
    // The search entries are saved before the combo boxes go with the window.
    saveSearchHistory();
    // The QPointer is null once the dialog is gone, and deleting null does nothing, so this holds
    // whether or not the dialog is still open.
    delete mAttribForm.data();
    // The batch windows work through this window's host: they go with it.
    delete mFindForm.data();
    delete mRenameForm.data();
}

void TTreeView1Form::createPanels()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    MainSplitter = new QSplitter(Qt::Vertical, this);
    MainSplitter->setObjectName(QStringLiteral("Splitter1"));
    MainSplitter->setChildrenCollapsible(false);
    layout->addWidget(MainSplitter);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    // The trees are kept as TDocTreeWidget here for their own signals and drop hooks; the members
    // hold them as plain QTreeWidget.
    auto *tv1 = new TDocTreeWidget(this);
    auto *tv2 = new TDocTreeWidget(this);
    auto *tv3 = new TDocTreeWidget(this);
    TV1 = tv1;
    TV2 = tv2;
    TV3 = tv3;
    TV1->setObjectName(QStringLiteral("TV1"));
    TV2->setObjectName(QStringLiteral("TV2"));
    TV3->setObjectName(QStringLiteral("TV3"));
    // Only one example can be selected at a time.
    TV2->setSelectionMode(QAbstractItemView::SingleSelection);
    // Both trees show a single hint node until a library or project is loaded.
    TV1->addTopLevelItem(hintNode(QStringLiteral("新建或打开工程,选择模板表格鼠标右击\"新建表单\"")));
    TV3->addTopLevelItem(hintNode(QStringLiteral("请先<新建工程>或<打开工程>")));

    CbBFindNode = searchBox("CbBFindNode", QStringLiteral("输入关键词回车查找"), this);
    CbBFindCursTVNode = searchBox("CbBFindCursTVNode", QStringLiteral("表格查找栏"), this);
    // Both buttons carry the same caption; their object names tell them apart.
    auto *findTemplate = new QPushButton(QStringLiteral(" 查找 "), this);
    findTemplate->setObjectName(QStringLiteral("Tree_FindNode"));
    auto *findProject = new QPushButton(QStringLiteral(" 查找 "), this);
    findProject->setObjectName(QStringLiteral("Tree_FindNode2"));
    connect(findTemplate, &QPushButton::clicked, this, &TTreeView1Form::Tree_FindNode);
    connect(findProject, &QPushButton::clicked, this, &TTreeView1Form::Tree_FindNode2);
    // Enter searches; it is taken before the box sees it, which would otherwise act on it too.
    // The box itself holds the focus (its line edit is only its proxy) and hands keys on to the
    // line edit by a direct call, so the box is watched; the line edit too, for keys sent to it.
    for (QComboBox *box : {CbBFindNode, CbBFindCursTVNode}) {
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
    }

    // The template panel holds the library list and the template search row above TV1.
    mTemplatePanel = headed(QStringLiteral("模板目录:"),
                            {ComboBox1, searchRow(CbBFindNode, findTemplate, this)}, TV1, MainSplitter);
    mTemplatePanel->setObjectName(QStringLiteral("TemplatePanel"));
    mTemplatePanel->setMinimumWidth(40);
    // The example panel is created here but placed under TV3 in the project splitter; it stays
    // hidden until a library with examples is loaded.
    ExamplePanel = headed(QStringLiteral("范例 "), {}, TV2, this);
    ExamplePanel->setObjectName(QStringLiteral("ExamplePanel"));
    ExamplePanel->hide();
    mProjectSplitter = new QSplitter(Qt::Vertical, this);
    mProjectSplitter->addWidget(TV3);
    mProjectSplitter->addWidget(ExamplePanel);
    // The project tree takes the extra height; the example panel keeps its size.
    mProjectSplitter->setStretchFactor(0, 1);
    mProjectPanel = headed(QStringLiteral("用户目录:"), {searchRow(CbBFindCursTVNode, findProject, this)},
                           mProjectSplitter, MainSplitter);
    mProjectPanel->setObjectName(QStringLiteral("ProjectPanel"));
    MainSplitter->addWidget(mTemplatePanel);
    MainSplitter->addWidget(mProjectPanel);
    // After any splitter move the window stops restoring the layout's proportions on resize, for
    // the rest of the window's life.
    for (QSplitter *splitter : {MainSplitter, mProjectSplitter})
        connect(splitter, &QSplitter::splitterMoved, this, [this] { mUserSized = true; });

    // A mouse press makes its tree the current one even when the focus does not change.
    connect(tv1, &TDocTreeWidget::mousePressed, this, [this] { setCurTV(TV1); });
    connect(tv2, &TDocTreeWidget::mousePressed, this, [this] { setCurTV(TV2); });
    connect(tv3, &TDocTreeWidget::mousePressed, this, [this] { setCurTV(TV3); });
    // Only the project tree accepts drops of its own items; what may land where is decided by
    // TV3DragOver and carried out by TV3DragDrop.
    tv3->setInternalDrops(true);
    // A tick on a project node passes to its subtree and shows in its ancestors.
    TriStateChecks::follow(TV3);
    tv3->canDropOn = [this](QTreeWidgetItem *onto) { return TV3DragOver(onto); };
    tv3->dropOn = [this](QTreeWidgetItem *onto) { TV3DragDrop(onto); };
}

void TTreeView1Form::fillLibraryList()
{
    // The blocker keeps clearing and refilling the list from emitting signals.
    QSignalBlocker block(ComboBox1);
    QStringList captions;
    NodeServer.TemplateFileInfo().TemplateInfoToItems(captions);
    ComboBox1->clear();
    ComboBox1->addItems(captions);
    // The list shows the library in use, which stays as it was across a refill.
    ComboBox1->setCurrentIndex(FWorkingTemplate);
}

void TTreeView1Form::setSYSTemplateMenuItem(QMenu *menu)
{
    // Connections of a menu set earlier are dropped, so only the last menu given switches
    // libraries.
    if (FSysTemplateMenuItem)
        disconnect(FSysTemplateMenuItem, nullptr, this, nullptr);
    FSysTemplateMenuItem = menu;
    if (!menu)
        return;
    // An action's data holds a library index; an action whose data is not a number switches
    // nothing, but the ticks are still refreshed.
    connect(menu, &QMenu::triggered, this, [this](QAction *item) {
        bool ok = false;
        const int index = item->data().toInt(&ok);
        if (ok)
            ComboBox1Change(index);
        tickLibraryMenu();
    });
    tickLibraryMenu();
}

void TTreeView1Form::tickLibraryMenu()
{
    if (!FSysTemplateMenuItem)
        return;
    // Only checkable actions with a number as data are touched; the one whose number equals the
    // library in use is checked, all others unchecked.
    for (QAction *item : FSysTemplateMenuItem->actions()) {
        bool ok = false;
        const int index = item->data().toInt(&ok);
        if (ok && item->isCheckable())
            item->setChecked(index == FWorkingTemplate);
    }
}

bool TTreeView1Form::templateAdministrator() const
{
    const TAppIni *ini = TAppIni::instance();
    // Without an ini nobody is template administrator.
    return ini && ini->SuperMan;
}

void TTreeView1Form::showStatus(int panel, const QString &text)
{
    // Does nothing until the host sets statusText; panel 0 carries progress and node text, panel 4
    // the lock or read-only state.
    if (statusText)
        statusText(panel, text);
}

void TTreeView1Form::SetWorkParent(int index)
{
    // Nothing changes when that page is already active and the grid form exists; with no grid form
    // yet the page is activated even for the same index.
    if (index == CurChildMode && FGrid_Frame->gridForm())
        return;
    FGrid_Frame->ActivePage(index);
    CurChildMode = index;
}

void TTreeView1Form::setCurTV(QTreeWidget *tree)
{
    // Choosing the tree that is already current does not refresh the commands.
    if (tree == mCurTV)
        return;
    mCurTV = tree;
    updateCurrentTreeCommands();
}

void TTreeView1Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Until the user moves a splitter, the panels keep the proportions of the layout.
    if (!mUserSized)
        applyLayout(mStacked);
}

bool TTreeView1Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // Enter in either search box or its line edit searches and is eaten; the template box
        // searches TV1, the project box TV3.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == CbBFindNode || watched == CbBFindNode->lineEdit()) {
                searchBoxEntered(CbBFindNode, TV1, true);
                return true;
            }
            if (watched == CbBFindCursTVNode || watched == CbBFindCursTVNode->lineEdit()) {
                searchBoxEntered(CbBFindCursTVNode, TV3, false);
                return true;
            }
        }
    }
    // A tree taking the focus becomes the current tree; the event itself is passed on unchanged.
    if (event->type() == QEvent::FocusIn) {
        for (QTreeWidget *tree : {TV1, TV2, TV3}) {
            if (watched == tree)
                setCurTV(tree);
        }
    }
    return QWidget::eventFilter(watched, event);
}

TNodeData *TTreeView1Form::CurNodeData() const
{
    // Null when there is no current tree or it has no current item.
    return mCurTV ? TTreeNode::dataOf(mCurTV->currentItem()) : nullptr;
}

QTreeWidgetItem *TTreeView1Form::CurNode() const
{
    // Always TV1's current item, whatever tree is current; a pseudo node counts as none.
    QTreeWidgetItem *node = TV1->currentItem();
    return TNodeTree::isPseudoNode(node) ? nullptr : node;
}

QTreeWidgetItem *TTreeView1Form::Tv3CurNode() const
{
    // The first selected project node wins; with none selected, or a pseudo node first, the
    // current project node from TNodeTree::GetCURPJNode is used.
    const QList<QTreeWidgetItem *> selected = TV3->selectedItems();
    if (!selected.isEmpty() && !TNodeTree::isPseudoNode(selected.first()))
        return selected.first();
    return TNodeTree::GetCURPJNode(TV3);
}

void TTreeView1Form::setWorkingTemplate(int n)
{
    const TTemplateFileInfo &libraries = NodeServer.TemplateFileInfo();
    // An index out of range falls back to the first library; with 5 requested and 3 installed,
    // library 0 is loaded.
    if (n < 0 || n >= libraries.TemplateCount())
        n = 0;
    if (!NodeServer.isProjectOpen()) {
        Msg::box(kTitleError, QStringLiteral("请先新建或打开一个工程文件!"), MsgIcon::Error);
        return;
    }
    // The open table is stored before the trees go; if it cannot be, nothing changes.
    if (!FinishAndSaveEdit())
        return;
    if (libraries.TemplateCount() == 0) {
        // Without an installed library the project can still be worked on.
        {
            QSignalBlocker block(TV1);
            TV1->clear();
        }
        // The flag keeps the focus handlers and the typing store out while the project tree is
        // rebuilt.
        await = true;
        loadProjectTree();
        await = false;
        FGrid_Frame->setID(-1);
        releaseTableLock();
        SetWorkParent(TGridForm::TipsTabSheet1);
        return;
    }

    // The trees and the template panel take no input while a library loads.
    for (QWidget *w : {static_cast<QWidget *>(TV1), static_cast<QWidget *>(TV2),
                       static_cast<QWidget *>(TV3), mTemplatePanel})
        w->setEnabled(false);
    // The flag is put back to what it was rather than cleared, so a caller that had set it keeps
    // it.
    const bool wasWaiting = await;
    await = true;
    // If the library cannot be opened, nothing below runs: the trees, FWorkingTemplate and the
    // list stay as they were, and ComboBox1Change puts the list back.
    if (db::SetADOConnectionString1(&NodeServer.TemplateFileConn, libraries.FileNameS.at(n),
                                    db::kDatabasePassword, true)) {
        // Older libraries lack the region flag; it is added once.
        QString error;
        // A failure to add the column is not reported here; loading goes on.
        NodeServer.EnsureRegionColumn(&error);
        // The template tree comes first, then the project tree; the example tree is emptied
        // because no template is chosen yet.
        loadTemplateTree();
        loadProjectTree();
        loadExampleTree(-1);
        FWorkingTemplate = n;
        // The library in use is the one the next start opens.
        if (TAppIni *ini = TAppIni::instance())
            ini->WorkingMode = n;
        tickLibraryMenu();
        FGrid_Frame->TemplateAreaCode = NodeServer.GetTemplateModelSign();
        FGrid_Frame->setID(-1);
        releaseTableLock();
        SetWorkParent(TGridForm::TipsTabSheet1);
        // The example panel shows only when the library holds at least one example row.
        const bool examples =
            NodeServer.TemplateFileConn.queryInt(QStringLiteral("select count(*) from %1").arg(tbl::T_Example)) > 0;
        ExamplePanel->setVisible(examples);
        QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(n);
    }
    // This runs whether or not the library opened, so the trees are always enabled again.
    await = wasWaiting;
    for (QWidget *w : {static_cast<QWidget *>(TV1), static_cast<QWidget *>(TV2),
                       static_cast<QWidget *>(TV3), mTemplatePanel})
        w->setEnabled(true);
    UpdataButtonTV1();
    UpdataButtonTV3();
    updateCurrentTreeCommands();
}

void TTreeView1Form::loadTemplateTree()
{
    // Signals are blocked so that clearing and picking the first node opens nothing in the editor.
    QSignalBlocker block(TV1);
    TV1->clear();
    // A fresh load shows every template node again.
    mOnlyUserNodes = false;
    showStatus(0, QStringLiteral("正在装载模板库,请稍候..."));
    TBuildTV builder;
    builder.BuildMVCTree(NodeServer.TemplateFileConn, TV1, nullptr, kTemplateTreeSql, -1, nullptr);
    if (QTreeWidgetItem *first = TV1->topLevelItem(0)) {
        first->setExpanded(true);
        TV1->setCurrentItem(first);
    }
    showStatus(0, QString());
    // Wide content is switched on only when some node was moved up from below the shown depth.
    static_cast<TDocTreeWidget *>(TV1)->setWideContent(builder.FlattenedCount() > 0);
    tellTooDeep(builder, QStringLiteral("模板目录"));
}

void TTreeView1Form::loadProjectTree()
{
    // An open attribute dialog is closed before the tree it works on is rebuilt.
    delete mAttribForm.data();
    QSignalBlocker block(TV3);
    TV3->clearSelection();
    TV3->clear();
    // Without an open project and connection the tree is left empty, with neither the hint node
    // nor any project node.
    if (!NodeServer.isProjectOpen() || !NodeServer.PJFileConn.isOpen())
        return;
    showStatus(0, QStringLiteral("正在读入工程目录,请稍候..."));
    TBuildTV builder;
    builder.VisbNotPanter = true;
    builder.TriStateChecks = true;
    builder.BuildProjectTree(NodeServer.PJFileConn, TV3);
    if (QTreeWidgetItem *first = TV3->topLevelItem(0)) {
        first->setExpanded(true);
        TV3->setCurrentItem(first);
    }
    showStatus(0, QString());
    static_cast<TDocTreeWidget *>(TV3)->setWideContent(builder.FlattenedCount() > 0);
    tellTooDeep(builder, QStringLiteral("工程目录"));
}

void TTreeView1Form::loadExampleTree(int modelId)
{
    QSignalBlocker block(TV2);
    TV2->clear();
    // A negative id only empties the tree, as does a closed template library.
    if (modelId < 0 || !NodeServer.TemplateFileConn.isOpen())
        return;
    TBuildTV builder;
    // The model id is bound to the query's `:model` parameter, so the tree holds the examples of
    // that one template.
    builder.BuildMVCTree(NodeServer.TemplateFileConn, TV2, nullptr, kExampleSql, -1, nullptr,
                         {{QStringLiteral("model"), modelId}});
}

void TTreeView1Form::projectClosed()
{
    // The attribute dialog belongs to a node of the closing project, so it goes first.
    delete mAttribForm.data();
    // The working files of embedded documents belong to the closed project.
    FGrid_Frame->closeEmbeddedDocuments();
    // With the id at 0, storePendingEmbeddedDocument has nothing left to store.
    mEmbeddedId = 0;
    {
        QSignalBlocker block(TV3);
        TV3->clear();
    }
    {
        QSignalBlocker block(TV2);
        TV2->clear();
    }
    // The editor is emptied and made writable again so nothing of the closed project stays on
    // screen.
    if (cell::TCell *c = FGrid_Frame->GetCell()) {
        c->ResetContent();
        c->WorkbookReadonly = false;
    }
    FGrid_Frame->setID(-1);
    FGrid_Frame->setNodeType(0);
    releaseTableLock();
    if (FGrid_Frame->gridForm())
        SetWorkParent(TGridForm::TipsTabSheet1);
    // The template tree becomes the current tree, as TV3 is now empty.
    mCurTV = TV1;
    UpdataButtonTV3();
    updateCurrentTreeCommands();
}

void TTreeView1Form::ComboBox1Change(int index)
{
    // Choosing the library already in use, or no entry at all, does nothing.
    if (index == FWorkingTemplate || index < 0)
        return;
    setWorkingTemplate(index);
    // A refused switch leaves the list showing the library still in use.
    QSignalBlocker block(ComboBox1);
    ComboBox1->setCurrentIndex(FWorkingTemplate);
}

bool TTreeView1Form::opensAsTable(int t)
{
    return store::opensAsTable(t);
}

void TTreeView1Form::nodeFocused(QTreeWidget *tree, QTreeWidgetItem *current,
                                 QTreeWidgetItem *previous)
{
    // Focus changes made while a node opens or a tree is rebuilt are ignored.
    if (await)
        return;
    mCurTV = tree;
    // With two or more nodes selected nothing opens; the command states are still refreshed.
    if (tree->selectedItems().size() < 2)
        openNode(tree, current, previous);
    if (tree == TV1)
        UpdataButtonTV1();
    else
        UpdataButtonTV3();
    updateCurrentTreeCommands();
}

void TTreeView1Form::exampleFocused(QTreeWidgetItem *current)
{
    if (await)
        return;
    mCurTV = TV2;
    const TNodeData *data = TTreeNode::dataOf(current);
    // Anything but an example that opens as a table shows the tips page instead.
    if (!data || data->NodeType != NodeType::Example || !CreateXLGChild(*data))
        SetWorkParent(TGridForm::TipsTabSheet1);
    updateCurrentTreeCommands();
}

void TTreeView1Form::openNode(QTreeWidget *tree, QTreeWidgetItem *node, QTreeWidgetItem *previous)
{
    TNodeData *data = TTreeNode::dataOf(node);
    // A second call while one node is still opening returns at once.
    if (!data || await)
        return;
    await = true;
    // The current project item follows the focused node.
    if (data->id < -1) {
        if (TAppIni *ini = TAppIni::instance())
            ini->CURPJID = data->PJid;
    }
    // Nodes selected together must share their parent.
    const QList<QTreeWidgetItem *> selected = tree->selectedItems();
    // A single item with another parent clears the selection, goes back to the previous node,
    // stores and closes the shown table, and opens nothing.
    for (QTreeWidgetItem *item : selected) {
        if (item->parent() == selected.first()->parent())
            continue;
        QSignalBlocker block(tree);
        tree->clearSelection();
        showStatus(0, QStringLiteral("不能同时选择多种模板类型的节点"));
        if (previous) {
            tree->setCurrentItem(previous);
            previous->setSelected(true);
        }
        // When the shown table cannot be stored it stays open, with its changes, instead of the
        // tips page.
        if (FinishAndSaveEdit()) {
            SetWorkParent(TGridForm::TipsTabSheet1);
            FGrid_Frame->setID(-1);
            releaseTableLock();
        }
        await = false;
        return;
    }

    NodeServer.Modified = true;
    const int t = data->NodeType;
    bool stay = true;
    // A linked table file (".XLG", ".CLL", ".CLT") opens in the editor as a table.
    const bool linkedTable = t == NodeType::LinkedFile && isLinkedTable(data->id);
    if (opensAsTable(t) || linkedTable) {
        // Templates always load again; any other table loads only when it is not the table already
        // shown, so clicking the shown table again keeps its edits on screen.
        if (isTableTemplate(t) || data->id != FGrid_Frame->ID())
            stay = CreateXLGChild(*data);
        if (stay && linkedTable) {
            loadExampleTree(-1);
        } else if (stay) {
            // Project tables show the examples of the template they were made from (ModelID);
            // templates show their own.
            const bool fromProject = t == NodeType::Table || t == NodeType::InspectionLotTable
                                     || (t >= NodeType::SubItemTable && t <= NodeType::DivisionTable);
            loadExampleTree(fromProject ? data->ModelID : data->id);
        }
    } else {
        // Any other node first stores and closes the shown table; if that fails the node is not
        // opened.
        stay = FinishAndSaveEdit();
        if (stay) {
            FGrid_Frame->setID(-1);
            releaseTableLock();
            // A node that cannot be shown outside the grid leaves the tips page up.
            if (!openOutsideDocument(*data))
                SetWorkParent(TGridForm::TipsTabSheet1);
            loadExampleTree(-1);
        }
    }
    if (!stay && previous) {
        // The open table could not be stored: the user stays on it with every change.
        QSignalBlocker block(tree);
        tree->setCurrentItem(previous);
    } else {
        // Panel 0 shows the node as "id:caption", such as "12:Foundation".
        showStatus(0, QStringLiteral("%1:%2").arg(data->id).arg(data->Caption[0]));
    }
    // The focus goes back to the tree so keyboard navigation goes on from the node.
    if (tree->focusPolicy() != Qt::NoFocus && tree->isVisible())
        tree->setFocus();
    await = false;
}

bool TTreeView1Form::CreateXLGChild(const TNodeData &Pdata)
{
    // If the shown table cannot be stored, this table is not opened and the editor stays as it
    // was.
    if (!FinishAndSaveEdit())
        return false;
    SetWorkParent(TGridForm::Cell_TabSheet);
    cell::TCell *c = FGrid_Frame->GetCell();
    // The typing store now watches this table's document; the flag is reset because nothing of
    // this table was stored while typing yet.
    mTypingStore->watch(&c->document());
    mStoredWhileTyping = false;
    QByteArray stream;
    // A document stored but not readable (too long, on a damaged page) or damaged is shown
    // empty and read-only, so that it is never replaced by nothing; the store refuses to write
    // over the first kind in any case.
    QString error;
    NodeServer.LoadNodeDocument(Pdata.id, Pdata.NodeType, &stream, &error);
    bool unreadable = !error.isEmpty();
    c->WorkbookReadonly = false;
    // A stored document is decompressed into the cell; an empty stream opens a blank table that
    // may grow.
    if (!unreadable && !stream.isEmpty()) {
        unreadable = !FGrid_Frame->LoadCLLFromCompressStream(stream, &error);
    } else if (!unreadable) {
        c->DiscardUndo();
        c->ResetContent();
        c->AllowExtend = true;
        c->AllowDragdrop = false;
    }
    if (unreadable) {
        c->ResetContent();
        Msg::error(QStringLiteral("表格\"%1\"读入时发生错误,不能打开: %2").arg(Pdata.Caption[0], error));
    }

    // A table is read-only when it could not be read, when the project is read-only and it is not
    // a template or example, or when a non-administrator opens a template or example.
    const int storage = NodeTypeClass(Pdata.NodeType);
    bool readOnly =
        unreadable || (mProjectReadOnly && storage != StorageClass::TemplateDocument && storage != StorageClass::Example)
        || (!templateAdministrator()
            && (storage == StorageClass::TemplateDocument || storage == StorageClass::Example));
    // A table of a server project is edited by one person at a time.
    QString lockStatus;
    // A read-only table holds no lock; a lock another user holds makes the table read-only, and
    // its status text replaces "只读".
    if (readOnly)
        releaseTableLock();
    else if (!takeTableLock(Pdata, &lockStatus))
        readOnly = true;
    FGrid_Frame->setReadOnly(readOnly);
    showStatus(4, !lockStatus.isEmpty() ? lockStatus : readOnly ? QStringLiteral("只读") : QString());

    // The table's identity is set only after its content is loaded, and the modified flag and undo
    // are cleared last so that loading counts as no change.
    c->MoveToCell(1, 1);
    FGrid_Frame->nodeName = Pdata.Caption[0];
    FGrid_Frame->setID(Pdata.id);
    FGrid_Frame->setNodeType(Pdata.NodeType);
    c->AllowCopy = false;
    c->AllowCut = false;
    c->AllowDragdrop = false;
    c->SetModified(false);
    c->DiscardUndo();
    if (cell::CellView *view = FGrid_Frame->GetCellView())
        view->viewport()->update();
    return true;
}

bool TTreeView1Form::isLinkedTable(int id)
{
    // With no project open no file counts as a linked table.
    if (!NodeServer.PJFileConn.isOpen())
        return false;
    db::Statement q = NodeServer.PJFileConn.prepare(
        QStringLiteral("select postfix from D_DataResources where ID = :id"));
    if (!q.isValid() || !q.bind(QStringLiteral("id"), id) || !q.next())
        return false;
    // The postfix is compared trimmed and in upper case, so " .cll" matches ".CLL".
    const QString postfix = q.text(0).trimmed().toUpper();
    return postfix == QLatin1String(".XLG") || postfix == QLatin1String(".CLL")
           || postfix == QLatin1String(".CLT");
}

bool TTreeView1Form::openOutsideDocument(const TNodeData &data)
{
    const int t = data.NodeType;
    const bool embedded = t == NodeType::EmbeddedDocument || t == NodeType::EmbeddedTemplate;
    // Other kinds return false so that the caller shows the tips page.
    if (!embedded && t != NodeType::LinkedFile)
        return false;
    QByteArray stream;
    NodeServer.LoadNodeDocument(data.id, t, &stream);
    if (embedded) {
        if (!FGrid_Frame->LoadOleCtnrFromStream(stream, data.id, t))
            return false;
        // The id and kind are kept so that the next store can write the edited document back.
        mEmbeddedId = data.id;
        mEmbeddedType = t;
        SetWorkParent(TGridForm::OLE_TabSheet);
        return true;
    }
    // A linked file: its bytes are in the project, or, for pictures kept outside, its path.
    QString postfix;
    QString outside;
    if (NodeServer.PJFileConn.isOpen()) {
        db::Statement q = NodeServer.PJFileConn.prepare(
            QStringLiteral("select postfix, FileName from D_DataResources where ID = :id"));
        if (q.isValid() && q.bind(QStringLiteral("id"), data.id) && q.next()) {
            postfix = q.text(0);
            outside = q.text(1);
        }
    }
    // Empty bytes with a stored path mean a file kept outside: QImageReader::imageFormat reads the
    // file to tell a picture, shown on the picture page; anything else goes to the web page.
    if (stream.isEmpty() && !outside.isEmpty()) {
        const bool picture = QImageReader::imageFormat(outside).size() > 0;
        const bool shown = picture ? FGrid_Frame->ShowPicture(outside) : FGrid_Frame->webNavigate(outside);
        if (shown)
            SetWorkParent(picture ? TGridForm::ShowPic_TabSheet : TGridForm::WebBrowser_TabSheet);
        return shown;
    }
    // A negative page means the grid could not open the file.
    const int page = FGrid_Frame->openOutsideFile(data.id, postfix, stream);
    if (page < 0)
        return false;
    SetWorkParent(page);
    return true;
}

bool TTreeView1Form::storePendingEmbeddedDocument()
{
    // With no embedded document open there is nothing to store.
    if (mEmbeddedId == 0)
        return true;
    // Reads the working file now: the change may not have been noticed yet.
    FGrid_Frame->checkEmbeddedDocuments();
    QByteArray stored;
    // A document with no pending change, or one whose bytes cannot be taken, counts as stored.
    if (!FGrid_Frame->embeddedDocumentPending(mEmbeddedId) || !FGrid_Frame->takeEmbeddedDocument(mEmbeddedId, &stored))
        return true;
    if (!NodeServer.SaveNodeDocument(mEmbeddedId, mEmbeddedType, stored, templateAdministrator())) {
        Msg::error(QStringLiteral("嵌入的文档没有保存成功,修改仍保留在工作文件中。请检查工程文件后重试。"));
        return false;
    }
    // The grid learns the stored bytes only after the project has them.
    FGrid_Frame->embeddedDocumentStored(mEmbeddedId, stored);
    NodeServer.Modified = true;
    return true;
}

bool TTreeView1Form::FinishAndSaveEdit()
{
    // Leaving a table shows any failure in a message box.
    return storeShownTable(false, nullptr);
}

bool TTreeView1Form::storeShownTable(bool whileTyping, QString *failure)
{
    // Leaving a table says what failed at once; a store while typing hands it to its caller.
    const auto fail = [&](const QString &text) {
        if (whileTyping && failure)
            *failure = text;
        else
            Msg::error(text);
        return false;
    };
    // The embedded document is stored only when leaving; its failure stops the table store too.
    if (!whileTyping && !storePendingEmbeddedDocument())
        return false;
    cell::TCell *c = FGrid_Frame->GetCell();
    // No cell or no shown table (id -1) means nothing to store.
    if (!c || FGrid_Frame->ID() == -1)
        return true;
    // An edit still open in its cell is the user's to finish; only leaving ends it.
    if (!whileTyping)
        c->SaveEdit();
    // A table stored while typing is stored again even when it is back as it was shown (an
    // undo): the working copy must not keep what was typed before.
    if (!FGrid_Frame->Modified() && !mStoredWhileTyping)
        return true;

    const int id = FGrid_Frame->ID();
    const int type = FGrid_Frame->NodeType();
    const int storage = NodeTypeClass(type);
    const bool admin = templateAdministrator();
    const bool templateSide =
        storage == StorageClass::TemplateDocument || storage == StorageClass::Example;
    const bool projectFile = storage == StorageClass::ProjectDocument || storage == StorageClass::Other;
    // A template or example is stored only for an administrator; a project table only when it is a
    // project document or other file and its sheet is writable.
    if (templateSide && !admin)
        return true; // read-only: nothing of it is stored
    if (!templateSide && (!projectFile || FGrid_Frame->SheetReadOnly()))
        return true;

    QByteArray stored;
    QString why;
    if (!FGrid_Frame->documentForStoring(&stored, &why))
        return fail(withDetail(QStringLiteral("表格\"%1\"没有保存。").arg(FGrid_Frame->nodeName), why));
    // The lost-connection retry runs only when leaving; while typing it is skipped and the save
    // below is tried directly.
    if (QString refusal; !whileTyping && !retryLostConnection(id, &refusal))
        return fail(refusal);
    if (!NodeServer.SaveNodeDocument(id, type, stored, admin)) {
        // On a server project whose connection dropped, or whose project is gone, the bytes are
        // kept by keepUnsentTable and its message reported.
        if (NodeServer.PJFileConn.isServer() && NodeServer.PJFileConn.connectionLost())
            return fail(keepUnsentTable(id, type, stored));
        if (const QString gone = store::server::ProjectPresence::goneMessage(NodeServer.PJFileConn); !gone.isEmpty())
            return fail(keepUnsentTable(id, type, stored, gone));
        return fail(QStringLiteral("表格\"%1\"没有保存成功,修改仍保留在表格中。请检查工程文件后重试。")
                        .arg(FGrid_Frame->nodeName));
    }
    // A stored table on a server project drops any copy still waiting to be sent.
    if (NodeServer.PJFileConn.isServer())
        forgetUnsentTable(id);
    // While typing the table stays modified: leaving it or saving the project stores it again.
    if (whileTyping) {
        mStoredWhileTyping = true;
        return true;
    }
    // After a store on leaving, the table counts as unchanged and the typing store holds nothing.
    mStoredWhileTyping = false;
    mTypingStore->clear();
    FGrid_Frame->setModified(false);
    // Only project tables mark the project modified and enter the recent-table list, keyed by the
    // library in use, id, kind and name.
    if (!templateSide) {
        NodeServer.Modified = true;
        if (auto *recent = dynamic_cast<TNearGridS *>(NodeServer.NearGridS()))
            recent->Add(TNearGridS::entryFor(FWorkingTemplate, id, type, FGrid_Frame->nodeName));
    }
    return true;
}

} // namespace lumora
