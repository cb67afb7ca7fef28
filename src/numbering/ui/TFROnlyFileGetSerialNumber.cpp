/*
 * Builds the new-table dialog: name fields, an example-table choice and a numbering group that
 * stays hidden until hideNumberGroupBox(true). Bulid stores the library connection and fills the
 * work and category-group lists from the numbering catalogue. From then on, choosing a work
 * refills the sub-parts through workChosen, and choosing a group refills the categories through
 * groupChosen. Both slots do nothing until Bulid has set mLibrary. confirm composes mBianHao from
 * the texts the boxes show, and GetBianHao reads IDs and full names back from the item data that
 * fill stored. Cancel empties mBianHao.
 */
#include "numbering/ui/TFROnlyFileGetSerialNumber.h"

#include "numbering/DocumentNumber.h"
#include "numbering/ui/SymbolPickerHook.h"
#include "platform/db/Connection.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace lumora {

namespace {

// The sequence number: 0 … 999, always shown with three digits.
class SequenceSpin : public QSpinBox
{
public:
    using QSpinBox::QSpinBox;

protected:
    // Pads to three decimal digits with leading zeros, so 7 shows as "007". SequenceBox->text(),
    // which composeNow reads, returns this padded form.
    QString textFromValue(int value) const override
    {
        return QStringLiteral("%1").arg(value, 3, 10, QLatin1Char('0'));
    }
};

// Data roles that every entry added by fill carries, so itemOf can rebuild a TItemDate from the
// current entry. kIdRole is Qt::UserRole, the same role that addItem(text, data) and currentData()
// use.
constexpr int kIdRole = Qt::UserRole;
constexpr int kUidRole = Qt::UserRole + 1;
constexpr int kVidRole = Qt::UserRole + 2;
constexpr int kNameRole = Qt::UserRole + 3;

// Replaces the entries with one per item. With shortText the entry shows
// NumberingCatalogue::categoryCode of the name, while kNameRole still keeps the full name for
// GetBianHao. Clearing and adding emit currentIndexChanged, so on WorkBox and GroupBox this also
// runs the connected slot.
void fill(QComboBox *box, const QList<TItemDate> &items, bool shortText)
{
    box->clear();
    for (const TItemDate &item : items) {
        box->addItem(shortText ? NumberingCatalogue::categoryCode(item.Name) : item.Name);
        const int i = box->count() - 1;
        box->setItemData(i, item.ID, kIdRole);
        box->setItemData(i, item.Uid, kUidRole);
        box->setItemData(i, item.vid, kVidRole);
        box->setItemData(i, item.Name, kNameRole);
    }
    // Leaves the first entry current, or no entry (-1) for an empty list, which itemOf and the
    // slots treat as "nothing chosen".
    box->setCurrentIndex(box->count() > 0 ? 0 : -1);
}

} // namespace

TFROnlyFileGetSerialNumber::TFROnlyFileGetSerialNumber(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FROnlyFileGetSerialNumber"));
    setWindowTitle(QStringLiteral("新建表格"));
    auto *layout = new QVBoxLayout(this);
    auto *names = new QFormLayout;
    auto *nameRow = new QHBoxLayout;
    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setMinimumWidth(340);
    SpecialButton = new QPushButton(QStringLiteral("特殊字"), this);
    nameRow->addWidget(NameEdit, 1);
    nameRow->addWidget(SpecialButton);
    names->addRow(QStringLiteral("资料名称:"), nameRow);
    FormEdit = new QLineEdit(this);
    FormEdit->setObjectName(QStringLiteral("FormEdit"));
    names->addRow(QStringLiteral("资料表式:"), FormEdit);
    ExampleBox = new QComboBox(this);
    ExampleBox->setObjectName(QStringLiteral("ExampleBox"));
    // Index 0 is the "no example" entry; GetSelectFileID relies on its position, not on this -1.
    ExampleBox->addItem(QStringLiteral("不使用范例表单"), -1);
    names->addRow(QStringLiteral("范例表单:"), ExampleBox);
    layout->addLayout(names);

    NumberGroup = new QGroupBox(QStringLiteral("表格编号(准确的选择分部工程及类别，它将影响表格编号及组卷)"), this);
    auto *nf = new QFormLayout(NumberGroup);
    WorkBox = new QComboBox(NumberGroup);
    SubPartBox = new QComboBox(NumberGroup);
    SubPartBox->addItem(QStringLiteral("一般子分部"));
    GroupBox = new QComboBox(NumberGroup);
    // GroupBox is never put into a layout; it only drives which categories CategoryBox lists.
    GroupBox->setVisible(false);
    CategoryBox = new QComboBox(NumberGroup);
    SequenceBox = new SequenceSpin(NumberGroup);
    SequenceBox->setRange(0, 999);
    // Starts at 1, shown as "001".
    SequenceBox->setValue(1);
    SuffixEdit = new QLineEdit(NumberGroup);
    nf->addRow(QStringLiteral("分部工程代号（2位）"), WorkBox);
    nf->addRow(QStringLiteral("子分部工程代号（2位）"), SubPartBox);
    nf->addRow(QStringLiteral("类别"), CategoryBox);
    nf->addRow(QStringLiteral("顺序号(3位)"), SequenceBox);
    nf->addRow(QStringLiteral("附加"), SuffixEdit);
    layout->addWidget(NumberGroup);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkButton = new QPushButton(QStringLiteral("确定(&O)"), this);
    OkButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // Wired before any list is filled; the slots return early while mLibrary is still null.
    connect(WorkBox, &QComboBox::currentIndexChanged, this, &TFROnlyFileGetSerialNumber::workChosen);
    connect(GroupBox, &QComboBox::currentIndexChanged, this, &TFROnlyFileGetSerialNumber::groupChosen);
    connect(OkButton, &QPushButton::clicked, this, &TFROnlyFileGetSerialNumber::confirm);
    // Empties the composed number so that BianHao() is empty after cancelling.
    connect(CancelButton, &QPushButton::clicked, this, [this] {
        mBianHao.clear();
        reject();
    });
    connect(SpecialButton, &QPushButton::clicked, this, [this] {
        // The picker hook may be unset. An empty result means nothing was chosen; otherwise the
        // text goes in at NameEdit's cursor.
        if (!specialCharacterPicker())
            return;
        const QString chosen = specialCharacterPicker()(this);
        if (!chosen.isEmpty())
            NameEdit->insert(chosen);
    });
    // Checked once here, so a hook installed later does not enable this button.
    SpecialButton->setEnabled(bool(specialCharacterPicker()));
    NumberGroup->setVisible(false);
}

void TFROnlyFileGetSerialNumber::setNodecaption(const QString &name)
{
    NameEdit->setText(name);
    FormEdit->setText(name);
}

QString TFROnlyFileGetSerialNumber::Nodecaption() const
{
    // Both fields are trimmed, so a name of only blanks falls back to 资料表式: "  " and "表A" give
    // "表A".
    return NameEdit->text().trimmed().isEmpty() ? FormEdit->text().trimmed() : NameEdit->text().trimmed();
}

void TFROnlyFileGetSerialNumber::hideNumberGroupBox(bool show)
{
    // true shows the group, despite the parameter's name. adjustSize then grows or shrinks the
    // dialog to fit.
    NumberGroup->setVisible(show);
    adjustSize();
}

void TFROnlyFileGetSerialNumber::Bulid(db::Connection &library, const QString &ATableType, int AUid)
{
    // Must be set before the lists are filled, because the slots that the filling triggers read
    // mLibrary.
    mLibrary = &library;
    fill(WorkBox, NumberingCatalogue::children(library, AUid), false);
    fill(GroupBox, NumberingCatalogue::children(library, NumberingCatalogue::Categories), false);
    // Makes SubPartBox follow the work that is now current.
    workChosen(WorkBox->currentIndex());
    // Only a type of two or more characters preselects. findText needs an exact match: "CA" picks
    // the group whose full name is "C" and then the category whose shown code is "CA". When no
    // match is found, the first entries stay chosen.
    if (ATableType.size() > 1) {
        const int g = GroupBox->findText(ATableType.left(1));
        if (g >= 0)
            GroupBox->setCurrentIndex(g);
    }
    // Runs after the group preselection, so CategoryBox holds that group's categories before the
    // category lookup below.
    groupChosen(GroupBox->currentIndex());
    if (ATableType.size() > 1) {
        const int c = CategoryBox->findText(ATableType.left(2));
        if (c >= 0)
            CategoryBox->setCurrentIndex(c);
    }
}

void TFROnlyFileGetSerialNumber::workChosen(int index)
{
    if (!mLibrary || index < 0)
        return;
    // The chosen work's catalogue ID is the parent whose children become the sub-parts.
    fill(SubPartBox, NumberingCatalogue::children(*mLibrary, WorkBox->itemData(index, kIdRole).toInt()), false);
}

void TFROnlyFileGetSerialNumber::groupChosen(int index)
{
    if (!mLibrary)
        return;
    // With no group, the category list is emptied rather than kept from an earlier group.
    if (index < 0) {
        CategoryBox->clear();
        return;
    }
    fill(CategoryBox, NumberingCatalogue::children(*mLibrary, GroupBox->itemData(index, kIdRole).toInt()), true);
}

void TFROnlyFileGetSerialNumber::setExamples(const QList<QPair<QString, int>> &examples)
{
    ExampleBox->clear();
    // Re-adds the placeholder first, so entries from `examples` start at index 1.
    ExampleBox->addItem(QStringLiteral("不使用范例表单"), -1);
    for (const auto &[name, id] : examples)
        ExampleBox->addItem(name, id);
    ExampleBox->setCurrentIndex(0);
}

int TFROnlyFileGetSerialNumber::GetSelectFileID() const
{
    // Index 0 (the placeholder) or -1 (nothing chosen) both give -1; any other entry gives the ID
    // stored with it.
    if (ExampleBox->currentIndex() <= 0)
        return -1;
    return ExampleBox->currentData().toInt();
}

TItemDate TFROnlyFileGetSerialNumber::itemOf(const QComboBox *box)
{
    TItemDate item;
    const int i = box->currentIndex();
    // No current entry gives a default-constructed TItemDate.
    if (i < 0)
        return item;
    item.ID = box->itemData(i, kIdRole).toInt();
    item.Uid = box->itemData(i, kUidRole).toInt();
    item.vid = box->itemData(i, kVidRole).toInt();
    item.Name = box->itemData(i, kNameRole).toString();
    // Entries added without kNameRole fall back to their shown text. One such entry is
    // SubPartBox's initial "一般子分部", whose IDs read as 0 because its roles hold no data.
    if (item.Name.isEmpty())
        item.Name = box->itemText(i);
    return item;
}

void TFROnlyFileGetSerialNumber::composeNow()
{
    // Uses the shown texts: the category's short code and the zero-padded sequence, so sequence 5
    // contributes "005".
    mBianHao = composeDocumentNumber(WorkBox->currentText(), SubPartBox->currentText(), CategoryBox->currentText(),
                                     SequenceBox->text(), SuffixEdit->text());
}

TBianHaoResult TFROnlyFileGetSerialNumber::GetBianHao() const
{
    TBianHaoResult r;
    // The number as composed at the last OK. All the other fields are read live from the boxes.
    r.BianHao = mBianHao;
    const TItemDate category = itemOf(CategoryBox);
    r.LeibieId = category.ID;
    // No current category gives the name "B" and the ID 0.
    r.Leibie = CategoryBox->currentIndex() < 0 ? QStringLiteral("B") : category.Name;
    const TItemDate work = itemOf(WorkBox);
    r.FenBu = WorkBox->currentText();
    r.FenBuID = work.ID;
    r.Vid = work.vid;
    const TItemDate sub = itemOf(SubPartBox);
    r.ZiFenBu = SubPartBox->currentText();
    r.ziFenBuID = sub.ID;
    r.ZiVid = sub.vid;
    return r;
}

void TFROnlyFileGetSerialNumber::confirm()
{
    // A blank name keeps the dialog open and puts the request in the window title instead of a
    // message box.
    if (NameEdit->text().trimmed().isEmpty()) {
        setWindowTitle(QStringLiteral("请输入资料名称"));
        NameEdit->setFocus();
        return;
    }
    // Composed just before accepting, so BianHao() reflects the values shown at the moment of OK.
    composeNow();
    accept();
}

} // namespace lumora
