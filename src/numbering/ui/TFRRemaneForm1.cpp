/*
 * Builds a one-line text dialog: a wrapped prompt, a labelled edit box, a special-character
 * button, OK and Cancel. The three-text constructor delegates with an empty caption, and empty
 * caption, prompt or label fall back to fixed texts. The static Execute overloads run the dialog
 * modally. They write the trimmed text back only when the user accepted and the text is not empty.
 */
#include "numbering/ui/TFRRemaneForm1.h"

#include "numbering/ui/SymbolPickerHook.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

// Shown whenever the caller passes an empty prompt.
const QString TFRRemaneForm1::kDefaultPrompt = QStringLiteral(
    "输入新资料名称,所起名称应该有意义并不重复，可以采用序号加内容,如: \"001 一层绑扎钢筋\"");

// Delegates with an empty caption, which the main constructor turns into "输入名称".
TFRRemaneForm1::TFRRemaneForm1(const QString &prompt, const QString &label, const QString &text,
                               QWidget *parent)
    : TFRRemaneForm1(QString(), prompt, label, text, parent)
{
}

TFRRemaneForm1::TFRRemaneForm1(const QString &caption, const QString &prompt, const QString &label,
                               const QString &text, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FRRemaneForm1"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("输入名称") : caption);
    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(prompt.isEmpty() ? kDefaultPrompt : prompt, this);
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(label.isEmpty() ? QStringLiteral("资料名称:") : label, this));
    mEdit = new QLineEdit(text, this);
    mEdit->setObjectName(QStringLiteral("Edit1"));
    mEdit->setMinimumWidth(320);
    row->addWidget(mEdit, 1);
    // The special-character chooser of the table editor inserts at the cursor.
    auto *special = new QPushButton(QStringLiteral("特殊字"), this);
    special->setObjectName(QStringLiteral("SpecialButton"));
    // Enabled only when a picker hook exists at construction time. The click handler checks the
    // hook again before calling it.
    special->setEnabled(bool(specialCharacterPicker()));
    connect(special, &QPushButton::clicked, this, [this] {
        if (!specialCharacterPicker())
            return;
        const QString chosen = specialCharacterPicker()(this);
        if (!chosen.isEmpty())
            mEdit->insert(chosen);
    });
    row->addWidget(special);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    mOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    mOk->setDefault(true);
    mCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttons->addWidget(mOk);
    buttons->addWidget(mCancel);
    layout->addLayout(buttons);
    connect(mOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(mCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Selects the proposed text, so typing replaces it instead of appending to it.
    mEdit->selectAll();
}

QString TFRRemaneForm1::text() const
{
    return mEdit->text().trimmed();
}

bool TFRRemaneForm1::Execute(QWidget *parent, const QString &prompt, const QString &label,
                             QString &text)
{
    return Execute(parent, QString(), prompt, label, text);
}

bool TFRRemaneForm1::Execute(QWidget *parent, const QString &caption, const QString &prompt,
                             const QString &label, QString &text)
{
    TFRRemaneForm1 dialog(caption, prompt, label, text, parent);
    // A name of only blanks counts as empty after trimming, so "   " and OK return false and leave
    // `text` as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.text().isEmpty())
        return false;
    text = dialog.text();
    return true;
}

} // namespace lumora
