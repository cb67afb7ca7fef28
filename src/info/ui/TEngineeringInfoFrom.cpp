/*
 * Builds a modal form from the static field table: the structure-type entry gets an editable combo
 * box, every other entry a line edit. fields(), mControls, mValues and mExists share one index, so
 * entry i of each describes the same item. readFields loads each item through TInfoServer::GetVar,
 * and confirm writes the enabled ones back through SetVars. After a successful write it rereads
 * them, so the shown text and the kept remainders match the database.
 */
#include "info/ui/TEngineeringInfoFrom.h"

#include "base/AppInfo.h"
#include "info/TInfoServer.h"
#include "platform/MessageService.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

namespace {

// Index of the "结构类型" entry in fields(). It must move if that table is reordered.
constexpr int kStructureField = 8;

// Text up to the first '\n' or '\r', whichever comes first. "a\r\nb" gives "a"; text without a
// break, or empty text, comes back whole.
QString firstLineOf(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') || text.at(i) == QLatin1Char('\r'))
            return text.left(i);
    }
    return text;
}

} // namespace

const QList<TEngineeringInfoFrom::Field> &TEngineeringInfoFrom::fields()
{
    static const QList<Field> list{
        {"工程名称", "GCMCLabeledEdit1", "工程信息工程名称"},
        {"施工单位", "SGDWLabeledEdit6", "施工单位名称"},
        {"项目经理", "XMJLLabeledEdit7", "施工单位项目经理"},
        {"项目技术负责人", "JSFZRLabeledEdit8", "施工单位技术部门负责人"},
        {"建设单位", "JSDWLabeledEdit3", "建设单位名称"},
        {"监理单位", "JLDWLabeledEdit5", "监理单位名称"},
        {"设计单位", "SJDWLabeledEdit4", "设计单位名称"},
        {"层数", "CSLabeledEdit2", "工程信息层数"},
        {"结构类型", "JGLXComboBox1", "工程信息结构类型"},
    };
    return list;
}

const QStringList &TEngineeringInfoFrom::structureTypes()
{
    // The first entry is the combo box's preset before the item is read.
    static const QStringList types{QStringLiteral("框架结构"), QStringLiteral("排架结构"),
                                   QStringLiteral("框排架结构 "), QStringLiteral("剪力墙结构"),
                                   QStringLiteral("框架剪力墙结构"), QStringLiteral("砖混结构"),
                                   QStringLiteral("钢结构")};
    return types;
}

TEngineeringInfoFrom::TEngineeringInfoFrom(TInfoServer &info, int pjid, QWidget *parent)
    : QDialog(parent), mInfo(info), mPjid(pjid)
{
    setObjectName(QStringLiteral("TEngineeringInfoFrom"));
    setWindowTitle(AppInfo::closedProjectTitle());
    auto *header = new QLabel(QStringLiteral("工程基本信息"), this);
    QFont big = header->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    header->setFont(big);

    auto *form = new QFormLayout;
    for (int i = 0; i < fields().size(); ++i) {
        const Field &field = fields().at(i);
        QWidget *control = nullptr;
        if (i == kStructureField) {
            auto *box = new QComboBox(this);
            box->setEditable(true);
            box->addItems(structureTypes());
            // readFields leaves the combo box alone when its item is missing, so it then keeps
            // this preset instead of going blank.
            box->setCurrentText(structureTypes().first());
            control = box;
        } else {
            control = new QLineEdit(this);
        }
        control->setObjectName(QString::fromLatin1(field.control));
        control->setMinimumWidth(360);
        form->addRow(QString::fromUtf8(field.label), control);
        mControls << control;
    }
    okButton = new QPushButton(QStringLiteral("确认(&O)"), this);
    cancelButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    okButton->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // accept runs only when confirm stored the values. On failure the dialog and its typing stay.
    connect(okButton, &QPushButton::clicked, this, [this] {
        if (confirm())
            accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // Must follow the loop above, since readFields fills the controls by index.
    readFields();
}

QString TEngineeringInfoFrom::text(int index) const
{
    // qobject_cast picks out the combo box. Every other control was created as a QLineEdit, which
    // the static_cast relies on.
    if (auto *box = qobject_cast<QComboBox *>(mControls.at(index)))
        return box->currentText();
    return static_cast<QLineEdit *>(mControls.at(index))->text();
}

void TEngineeringInfoFrom::setText(int index, const QString &text)
{
    if (auto *box = qobject_cast<QComboBox *>(mControls.at(index)))
        box->setCurrentText(text);
    else
        static_cast<QLineEdit *>(mControls.at(index))->setText(text);
}

// Rebuilds mValues and mExists from scratch, one entry per field, so reading twice never leaves
// stale entries.
void TEngineeringInfoFrom::readFields()
{
    mValues.clear();
    mExists.clear();
    for (int i = 0; i < fields().size(); ++i) {
        const std::optional<QString> value =
            mInfo.GetVar(QString::fromUtf8(fields().at(i).item), QStringLiteral("Value"), mPjid);
        mValues << value.value_or(QString());
        mExists << value.has_value();
        QWidget *control = mControls.at(i);
        if (value)
            setText(i, firstLineOf(*value));
        else if (i != kStructureField)
            setText(i, QString());
        // A field without its item could not be stored: it is shown read-only, greyed.
        control->setEnabled(value.has_value());
        // The tooltip names the missing item; an enabled field gets an empty tooltip.
        control->setToolTip(value ? QString() : QStringLiteral("本工程没有信息项\"%1\"").arg(QString::fromUtf8(fields().at(i).item)));
    }
}

// Fields whose item was missing are skipped, so SetVars only sees items known to exist.
bool TEngineeringInfoFrom::confirm()
{
    QList<QPair<QString, QString>> values;
    for (int i = 0; i < fields().size(); ++i) {
        if (!mExists.value(i))
            continue;
        // The field held the first line; the alternatives below it stay.
        const QString old = mValues.value(i);
        // old.mid keeps everything from the first line break on. With old "A\nB\nC" and typed "X"
        // the stored value is "X\nB\nC"; with old "A" it is just "X".
        values.append({QString::fromUtf8(fields().at(i).item), text(i) + old.mid(firstLineOf(old).size())});
    }
    QString error;
    if (!mInfo.SetVars(mPjid, values, &error)) {
        Msg::error(error);
        return false;
    }
    // Rereads so mValues holds the new whole values for the next confirm.
    readFields();
    return true;
}

} // namespace lumora
