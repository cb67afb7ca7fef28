/*
 * A modal prompt with a label and a plain-text memo preset with initial; OK accepts and cancel
 * rejects. answer chooses between the memo and the untouched initial text by the dialog's result.
 * ask builds the dialog, runs it modally and returns that answer.
 */
#include "info/ui/TFRInput.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

TFRInput::TFRInput(const QString &caption, const QString &label, const QString &initial, QWidget *parent)
    : QDialog(parent), mInitial(initial)
{
    setObjectName(QStringLiteral("TFRInput"));
    // An empty caption falls back to "输入内容".
    setWindowTitle(caption.isEmpty() ? QStringLiteral("输入内容") : caption);
    Label1 = new QLabel(label, this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setPlainText(initial);
    Memo1->setMinimumSize(420, 200);
    okButton = new QPushButton(QStringLiteral("确定"), this);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFRInput::answer() const
{
    // QDialog's result is Rejected until accept is called, so an open or cancelled dialog gives
    // back mInitial.
    return result() == QDialog::Accepted ? Memo1->toPlainText() : mInitial;
}

QString TFRInput::ask(const QString &caption, const QString &label, const QString &initial, QWidget *parent)
{
    TFRInput dialog(caption, label, initial, parent);
    dialog.exec();
    return dialog.answer();
}

} // namespace lumora
