/*
 * Dialog that edits a project's tree of positions: a root, then floors (kind 1), zones (kind 2)
 * and components (kind 3). The constructor builds the widgets, then loads the stored rows into TV1
 * through PositionTree::load. The three "<<生成" buttons fill the tree level by level: do1 adds the
 * root and floors to an empty tree, do2 adds zones under selected floors and do3 adds a component
 * under selected zones, while updateStates enables each button only when the current item has the
 * kind it needs. Renames come back through itemChanged to nameEdited, and "确认" hands positions()
 * to PositionTree::store, accepting only when that succeeds.
 */
#include "numbering/ui/TFRBuWei.h"

#include "numbering/DocumentNumber.h"
#include "numbering/ui/PositionTreeCommands.h"
#include "platform/MessageService.h"
#include "platform/db/Connection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumora {

namespace {

using C = PositionTreeCommands;

// On a non-editable box, setCurrentText selects the item with that text; if `current` is not among
// `items`, the first item stays selected.
QComboBox *choice(QWidget *parent, const QStringList &items, const QString &current)
{
    auto *box = new QComboBox(parent);
    box->addItems(items);
    box->setCurrentText(current);
    return box;
}

QLineEdit *countEdit(QWidget *parent, const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    // The validator, owned by the edit, lets only 0..999 be typed, but the field can still be
    // emptied, which do1 and do2 check for.
    edit->setValidator(new QIntValidator(0, 999, edit));
    edit->setMaximumWidth(60);
    return edit;
}

} // namespace

TFRBuWei::TFRBuWei(db::Connection &project, QWidget *parent)
    : QDialog(parent), mProject(project)
{
    setObjectName(QStringLiteral("FRBuWei"));
    setWindowTitle(QStringLiteral("部位设置"));
    buildLayout();
    QString error;
    QStringList problems;
    // Notes on damaged rows collect in `problems` for the single hint below.
    loadTree(TV1, &error, &problems);
    updateStates();
    // The damaged rows were taken in as well as they could be; "确认" stores the sound tree.
    // The user hears of it once, when the dialog opens.
    if (!problems.isEmpty())
        Msg::hint(QStringLiteral("部位数据有问题,已尽量恢复:\n") + problems.join(QLatin1Char('\n')));
}

void TFRBuWei::buildLayout()
{
    auto *main = new QHBoxLayout(this);
    TV1 = new QTreeWidget(this);
    TV1->setObjectName(QStringLiteral("TV1"));
    TV1->setHeaderLabels({QStringLiteral("部位名称")});
    // ExtendedSelection lets the generators and the block moves act on several items at once.
    TV1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TV1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked);
    TV1->setContextMenuPolicy(Qt::CustomContextMenu);
    TV1->setMinimumWidth(260);
    main->addWidget(TV1, 1);

    auto *side = new QVBoxLayout;
    main->addLayout(side);

    auto *floors = new QGroupBox(QStringLiteral("层楼数量"), this);
    auto *ff = new QFormLayout(floors);
    UpCount = countEdit(floors, QStringLiteral("16"));
    DownCount = countEdit(floors, QStringLiteral("3"));
    UpStyle = choice(floors, {QStringLiteral("*层"), QStringLiteral("第*层")}, QStringLiteral("第*层"));
    DownStyle = choice(floors, {QStringLiteral("一*层"), QStringLiteral("负*层"), QStringLiteral("地下*层")},
                       QStringLiteral("地下*层"));
    FloorDigits = choice(floors, {QStringLiteral("大写"), QStringLiteral("小写")}, QStringLiteral("小写"));
    FloorOrder = choice(floors, {QStringLiteral("从高到低"), QStringLiteral("从低到高")}, QStringLiteral("从低到高"));
    FloorButton = new QPushButton(QStringLiteral("<<生成"), floors);
    ff->addRow(QStringLiteral("地上层数:"), UpCount);
    ff->addRow(QStringLiteral("地下层数:"), DownCount);
    ff->addRow(QStringLiteral("地上层数样式:"), UpStyle);
    ff->addRow(QStringLiteral("地下层数样式:"), DownStyle);
    ff->addRow(QStringLiteral("层数数字:"), FloorDigits);
    ff->addRow(QStringLiteral("楼层排序:"), FloorOrder);
    ff->addRow(FloorButton);
    side->addWidget(floors);

    auto *zones = new QGroupBox(QStringLiteral("楼层分区"), this);
    auto *zf = new QFormLayout(zones);
    ZoneCount = countEdit(zones, QStringLiteral("3"));
    auto *zoneRow = new QHBoxLayout;
    zoneRow->addWidget(ZoneCount);
    zoneRow->addWidget(new QLabel(QStringLiteral("个施工区"), zones));
    ZoneStyle = choice(zones, {QStringLiteral("*区"), QStringLiteral("第*区"), QStringLiteral("*段"), QStringLiteral("第*段")},
                       QStringLiteral("*区"));
    ZoneDigits = choice(zones, {QStringLiteral("大写"), QStringLiteral("小写")}, QStringLiteral("小写"));
    ZoneButton = new QPushButton(QStringLiteral("<<生成"), zones);
    zf->addRow(QStringLiteral("在平面分为:"), zoneRow);
    zf->addRow(QStringLiteral("分区样式:"), ZoneStyle);
    zf->addRow(QStringLiteral("分区数字:"), ZoneDigits);
    zf->addRow(ZoneButton);
    side->addWidget(zones);

    auto *parts = new QGroupBox(QStringLiteral("构件"), this);
    auto *pf = new QFormLayout(parts);
    Component = choice(parts, {QStringLiteral("防水层"), QStringLiteral("垫层"), QStringLiteral("梁"), QStringLiteral("柱"),
                               QStringLiteral("门"), QStringLiteral("窗"), QStringLiteral("吊顶"), QString()},
                       QStringLiteral("防水层"));
    Component->setEditable(true);
    ComponentButton = new QPushButton(QStringLiteral("<<生成"), parts);
    pf->addRow(QStringLiteral("常用构件:"), Component);
    pf->addRow(ComponentButton);
    side->addWidget(parts);

    auto *buttons = new QHBoxLayout;
    InsertButton = new QPushButton(QStringLiteral("插入"), this);
    // Hidden; its handler is addNode(true), which keeps the old selection, while the menu's "增加"
    // uses addNode(false).
    InsertButton->setVisible(false);
    ClearButton = new QPushButton(QStringLiteral("清空"), this);
    DeleteButton = new QPushButton(QStringLiteral("删除"), this);
    UpButton = new QPushButton(QStringLiteral("上移"), this);
    DownButton = new QPushButton(QStringLiteral("下移"), this);
    for (QPushButton *b : {InsertButton, ClearButton, DeleteButton, UpButton, DownButton})
        buttons->addWidget(b);
    side->addLayout(buttons);

    // The brackets of the axis service.
    AutoCircle = new QCheckBox(QStringLiteral("输入格式\"%1%2\"时自动加圈(轴号变换)")
                                   .arg(QStringLiteral("[1"), QStringLiteral("]")),
                               this);
    AutoCircle->setChecked(true);
    DashToTilde = new QCheckBox(QStringLiteral("轴线间隔符-转为~"), this);
    DashToTilde->setChecked(true);
    EditOnClick = new QCheckBox(QStringLiteral("点选时修改"), this);
    side->addWidget(AutoCircle);
    side->addWidget(DashToTilde);
    side->addWidget(EditOnClick);
    side->addStretch(1);

    FullNameLabel = new QLabel(this);
    FullNameLabel->setObjectName(QStringLiteral("FullNameLabel"));
    FullNameLabel->setWordWrap(true);
    side->addWidget(FullNameLabel);
    auto *end = new QHBoxLayout;
    end->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("确认"), this);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    end->addWidget(OkButton);
    end->addWidget(CancelButton);
    side->addLayout(end);

    TreeMenu = new QMenu(this);
    const auto item = [this](const QString &caption, void (TFRBuWei::*slot)()) {
        QAction *a = TreeMenu->addAction(caption);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction *add = TreeMenu->addAction(QStringLiteral("增加"));
    connect(add, &QAction::triggered, this, [this] { addNode(false); });
    item(QStringLiteral("修改"), &TFRBuWei::editNode);
    // These object names mark the actions that the menu handler below enables only while something
    // is selected.
    item(QStringLiteral("删除"), &TFRBuWei::deleteNodes)->setObjectName(QStringLiteral("delete"));
    TreeMenu->addSeparator();
    item(QStringLiteral("复制"), &TFRBuWei::copyNodes)->setObjectName(QStringLiteral("copy"));
    item(QStringLiteral("剪切"), &TFRBuWei::cutNodes)->setObjectName(QStringLiteral("cut"));
    item(QStringLiteral("粘贴"), &TFRBuWei::pasteNodes);
    connect(TV1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const bool any = !TV1->selectedItems().isEmpty();
        for (QAction *a : TreeMenu->actions()) {
            if (a->objectName() == QLatin1String("delete") || a->objectName() == QLatin1String("copy")
                || a->objectName() == QLatin1String("cut"))
                a->setEnabled(any);
        }
        // The position arrives in viewport coordinates, so it is mapped from the viewport, not
        // from TV1.
        TreeMenu->popup(TV1->viewport()->mapToGlobal(at));
    });

    connect(FloorButton, &QPushButton::clicked, this, &TFRBuWei::do1);
    connect(ZoneButton, &QPushButton::clicked, this, &TFRBuWei::do2);
    connect(ComponentButton, &QPushButton::clicked, this, &TFRBuWei::do3);
    connect(InsertButton, &QPushButton::clicked, this, [this] { addNode(true); });
    connect(ClearButton, &QPushButton::clicked, this, &TFRBuWei::clearTree);
    connect(DeleteButton, &QPushButton::clicked, this, &TFRBuWei::deleteNodes);
    connect(UpButton, &QPushButton::clicked, this, &TFRBuWei::moveUp);
    connect(DownButton, &QPushButton::clicked, this, &TFRBuWei::moveDown);
    connect(OkButton, &QPushButton::clicked, this, &TFRBuWei::confirm);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged also fires on check-box clicks; nameEdited filters those out by comparing with
    // NameRole.
    connect(TV1, &QTreeWidget::itemChanged, this, &TFRBuWei::nameEdited);
    connect(TV1, &QTreeWidget::itemSelectionChanged, this, &TFRBuWei::updateStates);
    // Fires whenever the current item moves, including from addNode and do1, so the full-name
    // label and button states follow it; with "点选时修改" on, the editor opens at once.
    connect(TV1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        FullNameLabel->setText(current ? GetbuWeiName(TV1, current) : QString());
        updateStates();
        if (current && EditOnClick->isChecked())
            TV1->editItem(current, 0);
    });
    resize(760, 560);
}

bool TFRBuWei::loadTree(QTreeWidget *tree, QString *error, QStringList *problems)
{
    // The tree is cleared first, so after a failed load it stays empty.
    tree->clear();
    QList<PositionNode> roots;
    if (!PositionTree::load(mProject, &roots, error, problems))
        return false;
    for (const PositionNode &node : std::as_const(roots))
        C::addNodes(tree, nullptr, node, mChecks);
    tree->expandAll();
    updateStates();
    return true;
}

QString TFRBuWei::GetbuWeiName(QTreeWidget *, QTreeWidgetItem *node)
{
    QStringList path;
    // Walks from `node` up to the top, prepending each name, so `path` runs top-down; for a
    // component it holds the root, floor, zone and component.
    for (QTreeWidgetItem *p = node; p; p = p->parent())
        path.prepend(p->text(0));
    return PositionTree::fullName(path);
}

void TFRBuWei::setShowTreeNodeCheck(bool on)
{
    mChecks = on;
    // Check flags are set only when an item is made, so the whole tree is rebuilt from
    // positions(); the old items' check states, expansion and selection are not carried over.
    const QList<PositionNode> nodes = positions();
    TV1->clear();
    for (const PositionNode &node : nodes)
        C::addNodes(TV1, nullptr, node, mChecks);
    TV1->expandAll();
    updateStates();
}

QString TFRBuWei::numberText(int n, QComboBox *digits) const
{
    // Only the text "大写" chooses NumberToChinese; any other choice writes decimal digits.
    return digits->currentText() == QStringLiteral("大写") ? NumberToChinese(n, false) : QString::number(n);
}

void TFRBuWei::do1()
{
    // Floors are generated only on an empty tree and only when both counts are filled in.
    if (TV1->topLevelItemCount() > 0 || UpCount->text().trimmed().isEmpty() || DownCount->text().trimmed().isEmpty())
        return;
    const int up = UpCount->text().toInt();
    const int down = DownCount->text().toInt();
    const auto name = [this](const QString &pattern, int n) {
        QString text = pattern;
        return text.replace(QLatin1Char('*'), numberText(n, FloorDigits));
    };
    QStringList names;
    // With 1 floor below, 2 above and the default styles, "从低到高" gives 地下1层, 第1层, 第2层, and "从高到低"
    // gives 第2层, 第1层, 地下1层.
    if (FloorOrder->currentText() == QStringLiteral("从低到高")) {
        for (int i = down; i >= 1; --i)
            names << name(DownStyle->currentText(), i);
        for (int i = 1; i <= up; ++i)
            names << name(UpStyle->currentText(), i);
    } else {
        for (int i = up; i >= 1; --i)
            names << name(UpStyle->currentText(), i);
        for (int i = 1; i <= down; ++i)
            names << name(DownStyle->currentText(), i);
    }
    // Generated nodes always carry check boxes.
    QTreeWidgetItem *root = C::makeItem(TV1, nullptr, nullptr, QStringLiteral("部位设置"), 0, true);
    // The root has kind 0 and every floor kind 1, which is the kind do2 looks for.
    for (const QString &n : std::as_const(names))
        C::makeItem(TV1, root, nullptr, n, 1, true);
    root->setExpanded(true);
    // Making the root current fires currentItemChanged, which fills the full-name label.
    TV1->setCurrentItem(root);
    updateStates();
}

void TFRBuWei::do2()
{
    if (ZoneCount->text().trimmed().isEmpty())
        return;
    const int count = ZoneCount->text().toInt();
    // Only selected items of kind 1 get zones; each click appends another full set, so clicking
    // twice gives each floor two runs of zones.
    for (QTreeWidgetItem *floor : C::selectedInOrder(TV1)) {
        if (C::typeOf(floor) != 1)
            continue;
        for (int i = 1; i <= count; ++i) {
            // replace() changes `text` in place, so each zone takes a fresh copy of the pattern;
            // with 3 zones and "第*区" the names are 第1区, 第2区, 第3区.
            QString text = ZoneStyle->currentText();
            C::makeItem(TV1, floor, nullptr, text.replace(QLatin1Char('*'), numberText(i, ZoneDigits)), 2, true);
        }
        floor->setExpanded(true);
    }
    updateStates();
}

void TFRBuWei::do3()
{
    const QString text = Component->currentText().trimmed();
    if (text.isEmpty())
        return;
    // Each selected zone (kind 2) gets one component of kind 3, named with the typed or chosen
    // text.
    for (QTreeWidgetItem *zone : C::selectedInOrder(TV1)) {
        if (C::typeOf(zone) != 2)
            continue;
        C::makeItem(TV1, zone, nullptr, text, 3, true);
        zone->setExpanded(true);
    }
    updateStates();
}

void TFRBuWei::addNode(bool keepSelection)
{
    const QList<QTreeWidgetItem *> selected = C::selectedInOrder(TV1);
    // With nothing selected, the node goes to the top level with kind 0.
    QTreeWidgetItem *after = selected.isEmpty() ? nullptr : selected.first();
    // The new node takes the kind of the node it follows.
    QTreeWidgetItem *item = C::makeItem(TV1, nullptr, after, QStringLiteral("新建部位"),
                                        after ? C::typeOf(after) : 0, mChecks);
    if (!keepSelection)
        TV1->clearSelection();
    item->setSelected(true);
    // NoUpdate makes the item current without touching the selection just set.
    TV1->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    updateStates();
}

void TFRBuWei::editNode()
{
    const QList<QTreeWidgetItem *> selected = C::selectedInOrder(TV1);
    if (!selected.isEmpty())
        TV1->editItem(selected.first(), 0);
}

void TFRBuWei::nameEdited(QTreeWidgetItem *item, int column)
{
    if (column != 0)
        return;
    // NameRole holds the name last set through setName or makeItem.
    const QString previous = item->data(0, C::NameRole).toString();
    const QString typed = item->text(0).trimmed();
    if (typed == previous)
        return; // a check box changed, not the name
    // An emptied name keeps the old one.
    const QString name = typed.isEmpty()
                             ? previous
                             : PositionTree::convertName(typed, AutoCircle->isChecked(), DashToTilde->isChecked());
    // setName blocks signals, so storing the converted name does not re-enter this handler.
    C::setName(item, name);
    if (item == TV1->currentItem())
        FullNameLabel->setText(GetbuWeiName(TV1, item));
}

void TFRBuWei::deleteNodes()
{
    // Button states are refreshed whether or not the user confirmed.
    C::deleteSelected(TV1);
    updateStates();
}

void TFRBuWei::clearTree()
{
    C::clearAll(TV1);
    updateStates();
}

void TFRBuWei::moveUp()
{
    C::moveUp(TV1);
}

void TFRBuWei::moveDown()
{
    C::moveDown(TV1);
}

void TFRBuWei::copyNodes()
{
    // mClip belongs to this dialog, so nodes copied or cut here can be pasted only within it.
    C::copy(TV1, &mClip);
}

void TFRBuWei::cutNodes()
{
    C::cut(TV1, &mClip);
    updateStates();
}

void TFRBuWei::pasteNodes()
{
    C::paste(TV1, mClip, mChecks);
    updateStates();
}

QList<PositionNode> TFRBuWei::positions() const
{
    // Read straight from the widget, so only names, kinds and structure leave the dialog; check
    // states are not part of it.
    return C::nodesOf(TV1);
}

void TFRBuWei::confirm()
{
    QString error;
    // positions() is read at click time, so the names already converted by nameEdited are the ones
    // stored.
    if (!PositionTree::store(mProject, positions(), &error)) {
        Msg::error(QStringLiteral("部位没有保存成功，部位设置保持原样。\n") + error);
        return;
    }
    accept();
}

void TFRBuWei::updateStates()
{
    const int focused = C::typeOf(TV1->currentItem());
    // The buttons follow the kind of the current item, while do2 and do3 act on every selected
    // item of the right kind, so the current item only gates them.
    FloorButton->setEnabled(TV1->topLevelItemCount() == 0);
    ZoneButton->setEnabled(focused == 1);
    ComponentButton->setEnabled(focused == 2);
    DeleteButton->setEnabled(!TV1->selectedItems().isEmpty());
}

} // namespace lumora
