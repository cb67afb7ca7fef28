/*
 * Builds the acceptance-position dialog around the tree TV1. It owns a TFRBuWei positions dialog
 * whose positions() feed three cascading lists. reloadPositions collects the floors (type 1),
 * floorChosen lists the chosen floor's zones (type 2), and zoneChosen lists the chosen zone's
 * components (type 3). generatePosition joins the list texts and suffixes into one leaf, while
 * batchGenerate runs the positions dialog and copies its ticked nodes. The context-menu commands
 * delegate to PositionTreeCommands, with mClip as their clipboard. Every item made here gets
 * TableRole set to mTable, so setNodecaption should come before items are added.
 */
#include "numbering/ui/TFRSerialNumber.h"

#include "numbering/ui/PositionTreeCommands.h"
#include "numbering/ui/TFRBuWei.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumora {

namespace {

using C = PositionTreeCommands;

// Depth-first search: a type-1 node is taken and its children are not searched further. Nodes of
// any other type are only searched through, so floors nested under a floor are not listed.
void collectFloors(const QList<PositionNode> &nodes, QList<PositionNode> *floors)
{
    for (const PositionNode &n : nodes) {
        if (n.type == 1)
            floors->append(n);
        else
            collectFloors(n.children, floors);
    }
}

// Lists only the direct nodes of the given type, in order. Entries of other types are skipped, so
// a combo index can differ from the node's position in `nodes`.
void fillNames(QComboBox *box, const QList<PositionNode> &nodes, int type)
{
    box->clear();
    for (const PositionNode &n : nodes) {
        if (n.type == type)
            box->addItem(n.name);
    }
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

} // namespace

TFRSerialNumber::TFRSerialNumber(db::Connection &project, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FRSerialNumber"));
    // Created before the lists are filled, because reloadPositions reads its positions. Ticks let
    // "<<批量生成(&P)" copy only the chosen part.
    mPositions = new TFRBuWei(project, this);
    mPositions->setShowTreeNodeCheck(true);
    buildLayout();
    reloadPositions();
}

TFRSerialNumber::~TFRSerialNumber() = default;

void TFRSerialNumber::buildLayout()
{
    auto *main = new QHBoxLayout(this);
    TV1 = new QTreeWidget(this);
    TV1->setObjectName(QStringLiteral("TV1"));
    TV1->setHeaderLabels({QStringLiteral("验收部位")});
    TV1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Renamed items come back through itemChanged to nameEdited.
    TV1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked
                         | QAbstractItemView::SelectedClicked);
    TV1->setContextMenuPolicy(Qt::CustomContextMenu);
    TV1->setMinimumWidth(280);
    main->addWidget(TV1, 1);

    auto *side = new QVBoxLayout;
    main->addLayout(side);
    auto *form = new QFormLayout;
    // Creates a combo box and a suffix edit for one level and stores them in the member pointers
    // passed by reference.
    const auto row = [&](const QString &label, QComboBox *&box, QLineEdit *&suffix) {
        box = new QComboBox(this);
        box->setMinimumWidth(140);
        suffix = new QLineEdit(this);
        suffix->setMaximumWidth(70);
        auto *line = new QHBoxLayout;
        line->addWidget(box, 1);
        line->addWidget(new QLabel(QStringLiteral("后缀:"), this));
        line->addWidget(suffix);
        form->addRow(label, line);
    };
    row(QStringLiteral("楼层:"), FloorBox, FloorSuffix);
    row(QStringLiteral("分区:"), ZoneBox, ZoneSuffix);
    row(QStringLiteral("构件:"), PartBox, PartSuffix);
    side->addLayout(form);
    GenerateButton = new QPushButton(QStringLiteral("< 生成部位(&s)"), this);
    BatchButton = new QPushButton(QStringLiteral("<<批量生成(&P)"), this);
    side->addWidget(GenerateButton);
    side->addWidget(BatchButton);
    NumberGroup = new QGroupBox(QStringLiteral("表格编号"), this);
    // Empty and hidden; hideNumberGroupBox shows it and makes the dialog taller.
    NumberGroup->setVisible(false);
    side->addWidget(NumberGroup);
    side->addStretch(1);
    auto *end = new QHBoxLayout;
    end->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("确认"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    end->addWidget(OkButton);
    end->addWidget(CancelButton);
    side->addLayout(end);

    TreeMenu = new QMenu(this);
    connect(TreeMenu->addAction(QStringLiteral("增加")), &QAction::triggered, this, &TFRSerialNumber::addPosition);
    connect(TreeMenu->addAction(QStringLiteral("增加同级")), &QAction::triggered, this,
            &TFRSerialNumber::addSameLevelFolder);
    connect(TreeMenu->addAction(QStringLiteral("增加下级")), &QAction::triggered, this, &TFRSerialNumber::addSubFolder);
    connect(TreeMenu->addAction(QStringLiteral("修改")), &QAction::triggered, this, [this] {
        // Only the first selected item is edited, even with several selected.
        const QList<QTreeWidgetItem *> s = C::selectedInOrder(TV1);
        if (!s.isEmpty())
            TV1->editItem(s.first(), 0);
    });
    connect(TreeMenu->addAction(QStringLiteral("删除")), &QAction::triggered, this, [this] { C::deleteSelected(TV1); });
    connect(TreeMenu->addAction(QStringLiteral("清空")), &QAction::triggered, this, [this] { C::clearAll(TV1); });
    connect(TreeMenu->addAction(QStringLiteral("上移")), &QAction::triggered, this, [this] { C::moveUp(TV1); });
    connect(TreeMenu->addAction(QStringLiteral("下移")), &QAction::triggered, this, [this] { C::moveDown(TV1); });
    TreeMenu->addSeparator();
    connect(TreeMenu->addAction(QStringLiteral("复制")), &QAction::triggered, this, [this] { C::copy(TV1, &mClip); });
    connect(TreeMenu->addAction(QStringLiteral("剪切")), &QAction::triggered, this, [this] { C::cut(TV1, &mClip); });
    connect(TreeMenu->addAction(QStringLiteral("粘贴")), &QAction::triggered, this,
            [this] { C::paste(TV1, mClip, false); });
    connect(TV1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { TreeMenu->popup(TV1->viewport()->mapToGlobal(at)); });

    // Changing the floor refills the zones, and changing the zone refills the components.
    connect(FloorBox, &QComboBox::currentIndexChanged, this, &TFRSerialNumber::floorChosen);
    connect(ZoneBox, &QComboBox::currentIndexChanged, this, &TFRSerialNumber::zoneChosen);
    connect(GenerateButton, &QPushButton::clicked, this, &TFRSerialNumber::generatePosition);
    connect(BatchButton, &QPushButton::clicked, this, &TFRSerialNumber::batchGenerate);
    connect(OkButton, &QPushButton::clicked, this, &TFRSerialNumber::confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged also fires for data writes such as TableRole. nameEdited ignores any change in
    // which the trimmed text still equals the stored NameRole.
    connect(TV1, &QTreeWidget::itemChanged, this, &TFRSerialNumber::nameEdited);
    resize(640, 392);
}

void TFRSerialNumber::setNodecaption(const QString &name)
{
    mTable = name;
    setWindowTitle(QStringLiteral("生成[") + name + QStringLiteral("]验收部位"));
}

void TFRSerialNumber::hideNumberGroupBox(bool show)
{
    NumberGroup->setVisible(show);
    // 392 is the height set in buildLayout; 471 leaves room for the number group.
    resize(width(), show ? 471 : 392);
}

void TFRSerialNumber::reloadPositions()
{
    // mFloors is kept parallel to FloorBox's entries, so a FloorBox index indexes mFloors
    // directly.
    mFloors.clear();
    collectFloors(mPositions->positions(), &mFloors);
    FloorBox->clear();
    for (const PositionNode &floor : std::as_const(mFloors))
        FloorBox->addItem(floor.name);
    FloorBox->setCurrentIndex(FloorBox->count() > 0 ? 0 : -1);
    floorChosen(FloorBox->currentIndex());
}

void TFRSerialNumber::floorChosen(int index)
{
    // Covers an empty floor list (index -1) by emptying both lower lists.
    if (index < 0 || index >= mFloors.size()) {
        ZoneBox->clear();
        PartBox->clear();
        return;
    }
    fillNames(ZoneBox, mFloors.at(index).children, 2);
    zoneChosen(ZoneBox->currentIndex());
}

void TFRSerialNumber::zoneChosen(int index)
{
    PartBox->clear();
    const int floor = FloorBox->currentIndex();
    if (floor < 0 || floor >= mFloors.size() || index < 0)
        return;
    // Counts only the type-2 children to map the ZoneBox index back to a node. With children [zone
    // A, component X, zone B], index 1 reaches B at the third child.
    int seen = -1;
    for (const PositionNode &zone : mFloors.at(floor).children) {
        if (zone.type == 2 && ++seen == index) {
            fillNames(PartBox, zone.children, 3);
            return;
        }
    }
}

void TFRSerialNumber::generatePosition()
{
    // Joined without separators: "1层" + "" + "A区" + "" + "柱" + "1" gives "1层A区柱1".
    QString text = FloorBox->currentText() + FloorSuffix->text() + ZoneBox->currentText() + ZoneSuffix->text()
                   + PartBox->currentText() + PartSuffix->text();
    if (text.trimmed().isEmpty())
        text = QStringLiteral("新建部位");
    const QList<QTreeWidgetItem *> selected = C::selectedInOrder(TV1);
    QTreeWidgetItem *place = selected.isEmpty() ? nullptr : selected.first();
    // A leaf (type 3 or more) gets no children, so the new leaf goes under the leaf's parent. A
    // null place puts it at the top level.
    if (place && C::typeOf(place) >= 3)
        place = place->parent();
    QTreeWidgetItem *item = C::makeItem(TV1, place, nullptr, text, 3, false);
    item->setData(0, C::TableRole, mTable);
    if (place)
        place->setExpanded(true);
}

void TFRSerialNumber::batchGenerate()
{
    mPositions->setShowTreeNodeCheck(true);
    // The lists are reloaded only after the positions dialog is accepted, so they pick up what was
    // entered there before the ticked part is copied.
    if (mPositions->exec() != QDialog::Accepted)
        return;
    reloadPositions();
    copyTicked(mPositions->TV1);
}

void TFRSerialNumber::copyTicked(QTreeWidget *positions)
{
    // Copying starts below the first top-level item. That root itself and any other top-level
    // items are not copied.
    if (positions->topLevelItemCount() == 0)
        return;
    copyChildren(positions->topLevelItem(0), nullptr, {});
    TV1->expandAll();
}

void TFRSerialNumber::copyChildren(QTreeWidgetItem *from, QTreeWidgetItem *to, const QStringList &path)
{
    for (int i = 0; i < from->childCount(); ++i) {
        QTreeWidgetItem *child = from->child(i);
        // An unticked node is skipped together with its whole subtree; partly ticked nodes are
        // copied.
        if (child->checkState(0) == Qt::Unchecked)
            continue;
        const int type = C::typeOf(child);
        QStringList own = path;
        // Folders (type 0) add nothing to the path. Floor "1层", zone "A区" and component "柱" give
        // the component the name "1层A区柱".
        if (type >= 1)
            own << child->text(0);
        // A component is named by its whole path, floors and zones by their own names.
        const QString name = type == 3 ? own.join(QString()) : child->text(0);
        QTreeWidgetItem *copy = C::makeItem(TV1, to, nullptr, name, type, false);
        copy->setData(0, C::TableRole, mTable);
        // Components are leaves, so only folders, floors and zones are descended.
        if (type < 3)
            copyChildren(child, copy, own);
    }
}

void TFRSerialNumber::addPosition()
{
    const QList<QTreeWidgetItem *> s = C::selectedInOrder(TV1);
    // Adds a type-1 item at the top level, passing the first selected item along, and then leaves
    // the new item as the only selection.
    QTreeWidgetItem *item = C::makeItem(TV1, nullptr, s.isEmpty() ? nullptr : s.first(),
                                        QStringLiteral("新建验收部位"), 1, false);
    item->setData(0, C::TableRole, mTable);
    TV1->clearSelection();
    item->setSelected(true);
}

void TFRSerialNumber::addSameLevelFolder()
{
    const QList<QTreeWidgetItem *> s = C::selectedInOrder(TV1);
    QTreeWidgetItem *item = C::makeItem(TV1, nullptr, s.isEmpty() ? nullptr : s.first(),
                                        QStringLiteral("新建文件夹"), 0, false);
    item->setData(0, C::TableRole, mTable);
}

void TFRSerialNumber::addSubFolder()
{
    const QList<QTreeWidgetItem *> s = C::selectedInOrder(TV1);
    // The new folder goes under the first selected item, under that item's parent when it is a
    // leaf, or at the top level when nothing is selected.
    QTreeWidgetItem *place = s.isEmpty() ? nullptr : s.first();
    if (place && C::typeOf(place) >= 3)
        place = place->parent();
    QTreeWidgetItem *item = C::makeItem(TV1, place, nullptr, QStringLiteral("新建文件夹"), 0, false);
    item->setData(0, C::TableRole, mTable);
    if (place)
        place->setExpanded(true);
}

void TFRSerialNumber::nameEdited(QTreeWidgetItem *item, int column)
{
    if (column != 0)
        return;
    const QString previous = item->data(0, C::NameRole).toString();
    const QString typed = item->text(0).trimmed();
    if (typed == previous)
        return;
    // A blank edit restores the previous name. Any other text passes through
    // PositionTree::convertName before being stored with C::setName.
    C::setName(item, typed.isEmpty() ? previous : PositionTree::convertName(typed, true, true));
}

void TFRSerialNumber::confirm()
{
    // At least one top-level item is required. The hint quotes the generate button's own text.
    if (TV1->topLevelItemCount() == 0) {
        Msg::hint(QStringLiteral("请点击 \"%1\" 输入验收部位名称").arg(GenerateButton->text()));
        GenerateButton->setFocus();
        return;
    }
    // Stamps the table name on the first top-level item again just before accepting.
    TV1->topLevelItem(0)->setData(0, C::TableRole, mTable);
    accept();
}

} // namespace lumora
