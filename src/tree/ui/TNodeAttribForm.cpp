/*
 * Provides the non-modal property dialog for one tree node. The node's D_TreeStandard row is read
 * from the library or the project connection. The dialog shows the node's ID, name, type and sort
 * order. Project-only fields appear for negative IDs, and a region flag appears for library rows
 * that have it. Summary-table links appear when the chosen type is InspectionLotTemplate. "确定"
 * writes all changes in one transaction, then updates the tree item, marks the project modified
 * when needed and emits nodeChanged.
 */
#include "tree/ui/TNodeAttribForm.h"

#include "base/TextHelpers.h"
#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "store/NodeTypes.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "store/ui/TNodeTree.h"
#include "store/ui/TTreeNode.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lumora {

using namespace store;

namespace {

// The type list covers 0 to 109 in order, so a type in that range is also its combo index.
constexpr int kLastListedType = 109;

const QString kSubEntryId = QStringLiteral("F_SUBENTRYCELLID");
const QString kSubEntryName = QStringLiteral("F_SUBENTRYNAME");
const QString kSubSectionId = QStringLiteral("F_SUBSECTIONCELLID");
const QString kSubSectionName = QStringLiteral("F_SUBSECTIONCELLNAME");
const QString kChildSubSectionId = QStringLiteral("F_CHILDSUBSECTIONCELLID");
const QString kChildSubSectionName = QStringLiteral("F_CHILDSUBSECTIONNAME");

QLineEdit *field(QWidget *parent, const char *name, bool readOnly)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(readOnly);
    return edit;
}

// An ID field takes digits only.
QLineEdit *idField(QWidget *parent, const char *name)
{
    QLineEdit *edit = field(parent, name, false);
    // Only digits are accepted, and an empty field is also allowed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// 0 when empty or not a number.
int idValue(const QLineEdit *edit)
{
    bool ok = false;
    // Example: " 42 " gives 42, while "" or text that overflows an int gives 0.
    const int value = edit->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QStringList TNodeAttribForm::typeEntries()
{
    QStringList entries;
    for (int t = 0; t <= kLastListedType; ++t) {
        const QString name = nodeTypeName(t);
        // Example: a type with a known name shows as "3:" followed by that name, and an unnamed
        // type shows as just "3".
        entries << (name.isEmpty() ? QString::number(t) : QStringLiteral("%1:%2").arg(t).arg(name));
    }
    return entries;
}

bool TNodeAttribForm::parseType(const QString &entry, int *type)
{
    // Only the text before the first colon is read. "12:name" gives 12, "250" gives 250, and "abc"
    // fails and leaves *type unchanged.
    const QString number = entry.section(QLatin1Char(':'), 0, 0).trimmed();
    bool ok = false;
    const int value = number.toInt(&ok);
    if (ok)
        *type = value;
    return ok;
}

TNodeAttribForm::TNodeAttribForm(QWidget *owner, bool administrator, QTreeWidget *tree, int id,
                                 int nodeType, bool inLibrary, TNodeServer &server)
    : QDialog(owner), mServer(server), mTree(tree), mId(id), mNodeType(nodeType),
      mInLibrary(inLibrary), mAdministrator(administrator)
{
    setObjectName(QStringLiteral("NodeAttribForm"));
    setWindowTitle(QStringLiteral("属性"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);

    mPages = new QTabWidget(this);
    mPages->tabBar()->hide();
    auto *edit = new QWidget(mPages);
    auto *form = new QFormLayout(edit);
    form->addRow(new QLabel(QStringLiteral("节点属性"), edit));
    IdEdit = field(edit, "IdEdit", true);
    NameEdit = field(edit, "NameEdit", false);
    TypeCombo = new QComboBox(edit);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    TypeCombo->setEditable(true);
    // Typed types outside the list are kept as edit text rather than added as items; parseType
    // still reads them.
    TypeCombo->setInsertPolicy(QComboBox::NoInsert);
    TypeCombo->addItems(typeEntries());
    SortEdit = field(edit, "SortEdit", true);
    form->addRow(QStringLiteral("节点ID:"), IdEdit);
    form->addRow(QStringLiteral("节点名称:"), NameEdit);
    form->addRow(QStringLiteral("节点类型:"), TypeCombo);
    form->addRow(QStringLiteral("排    序:"), SortEdit);

    mProjectFields = new QWidget(edit);
    auto *project = new QFormLayout(mProjectFields);
    project->setContentsMargins(0, 0, 0, 0);
    ModelEdit = field(mProjectFields, "ModelEdit", true);
    CreateEdit = field(mProjectFields, "CreateEdit", true);
    ModifyEdit = field(mProjectFields, "ModifyEdit", true);
    ProjectEdit = field(mProjectFields, "ProjectEdit", true);
    project->addRow(QStringLiteral("从属模板:"), ModelEdit);
    project->addRow(QStringLiteral("创建时间:"), CreateEdit);
    project->addRow(QStringLiteral("修改时间:"), ModifyEdit);
    project->addRow(QStringLiteral("工程ID:"), ProjectEdit);
    form->addRow(mProjectFields);

    RegionCheck = new QCheckBox(QStringLiteral("新建表时加入地区特性(页脚:***监制)"), edit);
    RegionCheck->setObjectName(QStringLiteral("RegionCheck"));
    form->addRow(RegionCheck);

    mLotFields = new QWidget(edit);
    auto *lot = new QFormLayout(mLotFields);
    lot->setContentsMargins(0, 0, 0, 0);
    SubEntryName = field(mLotFields, "SubEntryName", false);
    SubEntryId = idField(mLotFields, "SubEntryId");
    SubSectionName = field(mLotFields, "SubSectionName", false);
    SubSectionId = idField(mLotFields, "SubSectionId");
    ChildSubSectionName = field(mLotFields, "ChildSubSectionName", false);
    ChildSubSectionId = idField(mLotFields, "ChildSubSectionId");
    lot->addRow(QStringLiteral("分项名称:"), SubEntryName);
    lot->addRow(QStringLiteral("统计表ID:"), SubEntryId);
    lot->addRow(QStringLiteral("分部名称:"), SubSectionName);
    lot->addRow(QStringLiteral("统计表ID:"), SubSectionId);
    lot->addRow(QStringLiteral("子分部名称:"), ChildSubSectionName);
    lot->addRow(QStringLiteral("统计表ID:"), ChildSubSectionId);
    form->addRow(mLotFields);
    mPages->addTab(edit, QStringLiteral("编辑"));

    DataMemo = new QPlainTextEdit(mPages);
    DataMemo->setObjectName(QStringLiteral("DataMemo"));
    DataMemo->setReadOnly(true);
    mPages->addTab(DataMemo, QStringLiteral("数据"));
    layout->addWidget(mPages);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);
    connect(OkButton, &QPushButton::clicked, this, &TNodeAttribForm::apply);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(TypeCombo, &QComboBox::currentTextChanged, this, &TNodeAttribForm::typeChosen);

    load();
}

db::Connection &TNodeAttribForm::connection() const
{
    // Library nodes are read and written through the template file, and all other nodes through
    // the project file.
    return mInLibrary ? mServer.TemplateFileConn : mServer.PJFileConn;
}

void TNodeAttribForm::load()
{
    // Without a tree or a matching node, the name and the project fields stay empty, but the
    // stored row is still read.
    const QTreeWidgetItem *item = mTree ? TNodeTree::findNode(mTree, mId, mNodeType) : nullptr;
    const TNodeData *data = TTreeNode::dataOf(const_cast<QTreeWidgetItem *>(item));
    IdEdit->setText(QString::number(mId));
    NameEdit->setText(data ? data->Caption[0] : QString());
    // A listed type is selected by index, and any other type is shown as typed text.
    if (mNodeType >= 0 && mNodeType <= kLastListedType)
        TypeCombo->setCurrentIndex(mNodeType);
    else
        TypeCombo->setEditText(QString::number(mNodeType));
    // Only an administrator may change the type.
    TypeCombo->setEnabled(mAdministrator);

    db::Connection &c = connection();
    bool hasRegion = false;
    if (c.isOpen()) {
        db::Statement q = c.prepare(
            QStringLiteral("Select * from %1 where %2 = :id").arg(tbl::D_TreeStandard, col::ID));
        // mHasRow is set only when a row with this ID exists. Columns missing from the table read
        // as empty, so one query serves both the library and the project tables.
        if (q.isValid() && q.bind(QStringLiteral("id"), mId) && q.next()) {
            mHasRow = true;
            const auto text = [&q](const QString &column) {
                return q.hasColumn(column) ? q.text(column) : QString();
            };
            SortEdit->setText(text(col::SortNo));
            hasRegion = q.hasColumn(col::hasAre);
            // Any nonzero value counts as checked, and apply() stores -1 for checked.
            RegionCheck->setChecked(hasRegion && q.integer(col::hasAre) != 0);
            SubEntryName->setText(text(kSubEntryName));
            SubEntryId->setText(text(kSubEntryId));
            SubSectionName->setText(text(kSubSectionName));
            SubSectionId->setText(text(kSubSectionId));
            ChildSubSectionName->setText(text(kChildSubSectionName));
            ChildSubSectionId->setText(text(kChildSubSectionId));
        }
    }
    // The region flag belongs to library templates only.
    RegionCheck->setVisible(mInLibrary && mHasRow && hasRegion);

    // Only negative IDs get the template, time and project fields. Times come only from the
    // project file, and never for library nodes.
    mProjectFields->setVisible(mId < 0);
    if (mId < 0) {
        ModelEdit->setText(data ? QString::number(data->ModelID) : QString());
        ProjectEdit->setText(data ? QString::number(data->PJid) : QString());
        db::Connection &project = mServer.PJFileConn;
        if (!mInLibrary && project.isOpen()) {
            db::Statement q = project.prepare(QStringLiteral("Select %1, %2 from %3 where %4 = :id")
                                                  .arg(col::createtime, col::modifytime,
                                                       tbl::D_DataResources, col::ID));
            if (q.isValid() && q.bind(QStringLiteral("id"), mId) && q.next()) {
                CreateEdit->setText(q.text(0));
                ModifyEdit->setText(q.text(1));
            }
        }
    }

    const QString fileName = data ? data->FIleName : QString();
    DataMemo->setPlainText(QStringList{
        QStringLiteral("Index:=%1").arg(mId),
        QStringLiteral("Caption[0]:=%1").arg(data ? data->Caption[0] : QString()),
        QStringLiteral("LinkFileName:=%1").arg(fileName),
        QStringLiteral("NodeType:=%1").arg(mNodeType),
        QStringLiteral("FileName:=%1").arg(fileName),
        QStringLiteral("FileName:=%1").arg(mServer.CreateFileName(mId, mNodeType)),
    }.join(QLatin1Char('\n')));
    // This sets the lot fields' visibility for the type just loaded.
    typeChosen();
}

void TNodeAttribForm::typeChosen()
{
    int type = 0;
    // The lot fields show only when the combo text parses to InspectionLotTemplate.
    mLotFields->setVisible(parseType(TypeCombo->currentText(), &type)
                           && type == NodeType::InspectionLotTemplate);
}

bool TNodeAttribForm::apply()
{
    const QString name = NameEdit->text();
    int type = mNodeType;
    // A type that cannot be parsed stops the save before anything is written.
    if (!parseType(TypeCombo->currentText(), &type)) {
        Msg::error(QStringLiteral("节点类型必须是一个数字: ") + TypeCombo->currentText());
        return false;
    }
    db::Connection &c = connection();
    QString error;
    const auto write = [&]() -> bool {
        if (!c.isOpen()) {
            error = QStringLiteral("数据库没有连接");
            return false;
        }
        db::Transaction transaction(c);
        if (!transaction.isActive()) {
            error = transaction.lastError();
            return false;
        }
        if (!c.exec(QStringLiteral("Update %1 set %2 = :type, %3 = :name  where %4 = :id")
                        .arg(tbl::D_TreeStandard, col::NodeType, col::NodeName, col::ID),
                    {{"type", type}, {"name", name}, {"id", mId}})) {
            error = c.lastError();
            return false;
        }
        // An update that matches no row counts as a failure, so nothing is committed for a missing
        // node.
        if (c.changes() < 1) {
            error = QStringLiteral("没有找到节点 %1 的记录").arg(mId);
            return false;
        }
        // isHidden is used rather than isVisible, which is false whenever the dialog itself isn't
        // shown. The flag is written only when load() left the check box shown.
        if (!RegionCheck->isHidden()
            && !c.exec(QStringLiteral("Update %1 set %2 = :flag  where %3 = :id")
                           .arg(tbl::D_TreeStandard, col::hasAre, col::ID),
                       {{"flag", RegionCheck->isChecked() ? -1 : 0}, {"id", mId}})) {
            error = c.lastError();
            return false;
        }
        // The summary-table links are columns of the library's tree table only.
        if (type == NodeType::InspectionLotTemplate
            && c.columnExists(tbl::D_TreeStandard, kSubEntryId)) {
            const QString sql =
                QStringLiteral("Update %1 set %2 = :e, %3 = :en, %4 = :s, %5 = :sn, %6 = :c, %7 = :cn  where %8 = :id")
                    .arg(tbl::D_TreeStandard, kSubEntryId, kSubEntryName, kSubSectionId,
                         kSubSectionName, kChildSubSectionId, kChildSubSectionName, col::ID);
            // Empty or non-numeric ID fields are stored as 0.
            if (!c.exec(sql, {{"e", idValue(SubEntryId)},
                              {"en", SubEntryName->text()},
                              {"s", idValue(SubSectionId)},
                              {"sn", SubSectionName->text()},
                              {"c", idValue(ChildSubSectionId)},
                              {"cn", ChildSubSectionName->text()},
                              {"id", mId}})) {
                error = c.lastError();
                return false;
            }
        }
        // Each earlier failure returns before this point, so the transaction is never committed.
        if (!transaction.commit()) {
            error = transaction.lastError();
            return false;
        }
        return true;
    };
    // On failure the dialog stays open with the user's entries.
    if (!write()) {
        Msg::error(withDetail(QStringLiteral("节点属性没有保存成功。"), error));
        return false;
    }
    // Only project edits mark the project modified. Library edits do not.
    if (!mInLibrary)
        mServer.Modified = true;
    // The item is looked up before mNodeType changes, because findNode matches on the old type.
    if (QTreeWidgetItem *item = mTree ? TNodeTree::findNode(mTree, mId, mNodeType) : nullptr) {
        TNodeData *data = TTreeNode::dataOf(item);
        data->Caption[0] = name;
        data->NodeType = type;
        item->setText(0, name);
    }
    mNodeType = type;
    emit nodeChanged(mId, type, name);
    accept();
    return true;
}

} // namespace lumora
