#include "tree/TTreeView1Form.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/TGrid.h"
#include "editor/TGridForm.h"
#include "platform/MessageService.h"
#include "platform/db/DatabaseHelpers.h"
#include "shell/TAppIni.h"
#include "store/NodeTypes.h"
#include "store/TNodeServer.h"
#include "store/TTemplateFileInfo.h"
#include "store/ui/TBuildTV.h"
#include "store/ui/TNearGridS.h"
#include "store/ui/TTreeNode.h"

#include <QComboBox>
#include <QLabel>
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
// The project tree in two passes: the nodes that came with the project template, then the
// nodes made in the project (a parent's ID is larger than its children's). Hidden rows stay out.
const QString kProjectPass0Sql = QStringLiteral(
    "SELECT * FROM D_TreeStandard WHERE ((ID > :above) AND (ishide = :shown)) ORDER BY UID, SortNo");
const QString kProjectPass1Sql = QStringLiteral(
    "SELECT * FROM D_TreeStandard WHERE ((ID < :below) AND (ishide = :shown)) "
    "ORDER BY UID DESC, SortNo");

QTreeWidget *makeTree(const QString &name, QWidget *parent)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

QWidget *headed(const QString &caption, QWidget *top, QWidget *body, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(caption, box));
    if (top)
        layout->addWidget(top);
    layout->addWidget(body, 1);
    return box;
}

} // namespace

TTreeView1Form::TTreeView1Form(TNodeServer &server, QWidget *parent)
    : QWidget(parent), NodeServer(server), FGrid_Frame(std::make_unique<TGrid>())
{
    setObjectName(QStringLiteral("TreeView1Form"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, this);
    layout->addWidget(split);

    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    TV1 = makeTree(QStringLiteral("TV1"), this);
    TV3 = makeTree(QStringLiteral("TV3"), this);
    split->addWidget(headed(QStringLiteral("模板目录:"), ComboBox1, TV1, split));
    split->addWidget(headed(QStringLiteral("用户目录:"), nullptr, TV3, split));
    CurTV = TV1;
    fillLibraryList();

    connect(ComboBox1, &QComboBox::activated, this, &TTreeView1Form::ComboBox1Change);
    connect(TV1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *c, QTreeWidgetItem *p) { nodeFocused(TV1, c, p); });
    connect(TV3, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *c, QTreeWidgetItem *p) { nodeFocused(TV3, c, p); });
}

TTreeView1Form::~TTreeView1Form() = default;

void TTreeView1Form::fillLibraryList()
{
    QSignalBlocker block(ComboBox1);
    QStringList captions;
    NodeServer.TemplateFileInfo().TemplateInfoToItems(captions);
    ComboBox1->clear();
    ComboBox1->addItems(captions);
    ComboBox1->setCurrentIndex(FWorkingTemplate);
}

bool TTreeView1Form::templateAdministrator() const
{
    const TAppIni *ini = TAppIni::instance();
    return ini && ini->SuperMan;
}

void TTreeView1Form::showStatus(int panel, const QString &text)
{
    if (statusText)
        statusText(panel, text);
}

void TTreeView1Form::SetWorkParent(int index)
{
    if (index == CurChildMode && FGrid_Frame->gridForm())
        return;
    FGrid_Frame->ActivePage(index);
    CurChildMode = index;
}

TNodeData *TTreeView1Form::CurNodeData() const
{
    return CurTV ? TTreeNode::dataOf(CurTV->currentItem()) : nullptr;
}

void TTreeView1Form::setWorkingTemplate(int n)
{
    const TTemplateFileInfo &libraries = NodeServer.TemplateFileInfo();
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
        await = true;
        loadProjectTree();
        await = false;
        FGrid_Frame->setID(-1);
        SetWorkParent(TGridForm::TipsTabSheet1);
        return;
    }

    TV1->setEnabled(false);
    TV3->setEnabled(false);
    ComboBox1->setEnabled(false);
    const bool wasWaiting = await;
    await = true;
    if (db::SetADOConnectionString1(&NodeServer.TemplateFileConn, libraries.FileNameS.at(n),
                                    db::kDatabasePassword, true)) {
        loadTemplateTree();
        loadProjectTree();
        FWorkingTemplate = n;
        FGrid_Frame->TemplateAreaCode = NodeServer.GetTemplateModelSign();
        FGrid_Frame->setID(-1);
        SetWorkParent(TGridForm::TipsTabSheet1);
        QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(n);
    }
    await = wasWaiting;
    TV1->setEnabled(true);
    TV3->setEnabled(true);
    ComboBox1->setEnabled(true);
}

void TTreeView1Form::loadTemplateTree()
{
    QSignalBlocker block(TV1);
    TV1->clear();
    showStatus(0, QStringLiteral("正在装载模板库,请稍候..."));
    TBuildTV builder;
    builder.BuildMVCTree(NodeServer.TemplateFileConn, TV1, nullptr, kTemplateTreeSql, -1, nullptr);
    if (QTreeWidgetItem *first = TV1->topLevelItem(0)) {
        first->setExpanded(true);
        TV1->setCurrentItem(first);
    }
    showStatus(0, QString());
}

void TTreeView1Form::loadProjectTree()
{
    QSignalBlocker block(TV3);
    TV3->clearSelection();
    TV3->clear();
    if (!NodeServer.isProjectOpen() || !NodeServer.PJFileConn.isOpen())
        return;
    showStatus(0, QStringLiteral("正在读入工程目录,请稍候..."));
    TBuildTV builder;
    builder.VisbNotPanter = true;
    builder.BuildMVCTree(NodeServer.PJFileConn, TV3, nullptr, kProjectPass0Sql, -1, nullptr,
                         {{QStringLiteral("above"), -1}, {QStringLiteral("shown"), 0}});
    builder.BuildMVCTree(NodeServer.PJFileConn, TV3, nullptr, kProjectPass1Sql, -1, nullptr,
                         {{QStringLiteral("below"), 0}, {QStringLiteral("shown"), 0}});
    if (QTreeWidgetItem *first = TV3->topLevelItem(0)) {
        first->setExpanded(true);
        TV3->setCurrentItem(first);
    }
    showStatus(0, QString());
}

void TTreeView1Form::projectClosed()
{
    {
        QSignalBlocker block(TV3);
        TV3->clear();
    }
    if (cell::TCell *c = FGrid_Frame->GetCell()) {
        c->ResetContent();
        c->WorkbookReadonly = false;
    }
    FGrid_Frame->setID(-1);
    FGrid_Frame->setNodeType(0);
    if (FGrid_Frame->gridForm())
        SetWorkParent(TGridForm::TipsTabSheet1);
    CurTV = TV1;
}

void TTreeView1Form::ComboBox1Change(int index)
{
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
    if (await)
        return;
    CurTV = tree;
    openNode(tree, current, previous);
}

void TTreeView1Form::openNode(QTreeWidget *tree, QTreeWidgetItem *node, QTreeWidgetItem *previous)
{
    TNodeData *data = TTreeNode::dataOf(node);
    if (!data || await)
        return;
    await = true;
    NodeServer.Modified = true;
    const int t = data->NodeType;
    const bool tableTemplate =
        t == NodeType::Template
        || (t >= NodeType::InspectionLotTemplate && t <= NodeType::NumberedABC0Template2009);
    bool stay = true;
    if (opensAsTable(t)) {
        if (tableTemplate || data->id != FGrid_Frame->ID())
            stay = CreateXLGChild(*data);
    } else {
        stay = FinishAndSaveEdit();
        if (stay) {
            SetWorkParent(TGridForm::TipsTabSheet1);
            FGrid_Frame->setID(-1);
        }
    }
    if (!stay && previous) {
        // The open table could not be stored: the user stays on it with every change.
        QSignalBlocker block(tree);
        tree->setCurrentItem(previous);
    } else {
        showStatus(0, QStringLiteral("%1:%2").arg(data->id).arg(data->Caption[0]));
    }
    if (tree->focusPolicy() != Qt::NoFocus && tree->isVisible())
        tree->setFocus();
    await = false;
}

bool TTreeView1Form::CreateXLGChild(const TNodeData &Pdata)
{
    if (!FinishAndSaveEdit())
        return false;
    SetWorkParent(TGridForm::Cell_TabSheet);
    cell::TCell *c = FGrid_Frame->GetCell();
    QByteArray stream;
    NodeServer.LoadNodeDocument(Pdata.id, Pdata.NodeType, &stream);

    bool unreadable = false;
    c->WorkbookReadonly = false;
    if (!stream.isEmpty()) {
        QString error;
        if (!FGrid_Frame->LoadCLLFromCompressStream(stream, &error)) {
            // Shown empty and read-only, so the stored document is never replaced by nothing.
            unreadable = true;
            c->ResetContent();
            Msg::error(QStringLiteral("表格\"%1\"读入时发生错误,不能打开: %2")
                           .arg(Pdata.Caption[0], error));
        }
    } else {
        c->DiscardUndo();
        c->ResetContent();
        c->AllowExtend = true;
        c->AllowDragdrop = false;
    }

    const int storage = NodeTypeClass(Pdata.NodeType);
    const bool readOnly =
        unreadable
        || (!templateAdministrator()
            && (storage == StorageClass::TemplateDocument || storage == StorageClass::Example));
    FGrid_Frame->setReadOnly(readOnly);
    showStatus(4, readOnly ? QStringLiteral("只读") : QString());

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

bool TTreeView1Form::FinishAndSaveEdit()
{
    cell::TCell *c = FGrid_Frame->GetCell();
    if (!c || FGrid_Frame->ID() == -1)
        return true;
    c->SaveEdit();
    if (!FGrid_Frame->Modified())
        return true;

    const int id = FGrid_Frame->ID();
    const int type = FGrid_Frame->NodeType();
    const int storage = NodeTypeClass(type);
    const bool admin = templateAdministrator();
    const bool templateSide =
        storage == StorageClass::TemplateDocument || storage == StorageClass::Example;
    const bool projectFile = storage == StorageClass::ProjectDocument || storage == StorageClass::Other;
    if (templateSide && !admin)
        return true; // read-only: nothing of it is stored
    if (!templateSide && (!projectFile || FGrid_Frame->SheetReadOnly()))
        return true;

    if (!NodeServer.SaveNodeDocument(id, type, FGrid_Frame->compressedDocument(), admin)) {
        Msg::error(QStringLiteral("表格\"%1\"没有保存成功,修改仍保留在表格中。请检查工程文件后重试。")
                       .arg(FGrid_Frame->nodeName));
        return false;
    }
    FGrid_Frame->setModified(false);
    if (!templateSide) {
        NodeServer.Modified = true;
        if (auto *recent = dynamic_cast<TNearGridS *>(NodeServer.NearGridS()))
            recent->Add(TNearGridS::entryFor(FWorkingTemplate, id, type, FGrid_Frame->nodeName));
    }
    return true;
}

} // namespace lumora
