/*
 * Password dialog in two modes, plus the LoginDialogPrompt functions that show it modally. Enter
 * mode has one masked field whose label setRetry changes. SetNew mode has a field and its repeat,
 * which accept checks with ProjectPassword::validateNew before closing. Each prompt returns false
 * when the dialog is cancelled, leaving its output string unchanged.
 */
#include "store/ui/TLoginFrom.h"

#include "platform/MessageService.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumora {

TLoginFrom::TLoginFrom(Mode mode, QWidget *parent) : QDialog(parent), mMode(mode)
{
    setObjectName(QStringLiteral("TLoginFrom"));
    setWindowTitle(QStringLiteral("请输入工程文件保护密码"));

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAutoFillBackground(true);
    QPalette cream = panel->palette();
    cream.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0));
    panel->setPalette(cream);
    auto *form = new QFormLayout(panel);

    auto masked = [this] {
        auto *edit = new QLineEdit(this);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(64);
        return edit;
    };
    if (mode == Mode::Enter) {
        mEnterLabel = new QLabel(QStringLiteral("要求输入密码:"), panel);
        mEntry = masked();
        mEntry->setObjectName(QStringLiteral("Edit1"));
        form->addRow(mEnterLabel, mEntry);
    } else {
        mNew = masked();
        mNew->setObjectName(QStringLiteral("Edit2"));
        mRepeat = masked();
        mRepeat->setObjectName(QStringLiteral("Edit3"));
        form->addRow(new QLabel(QStringLiteral("设置密码:"), panel), mNew);
        form->addRow(new QLabel(QStringLiteral("重复一遍:"), panel), mRepeat);
    }

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TLoginFrom::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TLoginFrom::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addWidget(buttons);

    // The window is at least as wide as its title needs in the title bar, which also holds the
    // window's icon and buttons, so the title is never cut short.
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    QFont bold = titleFont;
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(windowTitle());
    // The width is the larger of the layout's minimum and the bold title's width plus
    // kTitleBarExtras, measured in the font the application gives MDI title bars.
    setMinimumWidth(qMax(layout->minimumSize().width(), titleWidth + kTitleBarExtras));
}

void TLoginFrom::setRetry(bool retry)
{
    // Only Enter mode creates this label, so in SetNew mode the call changes nothing.
    if (mEnterLabel)
        mEnterLabel->setText(retry ? QStringLiteral("密码错误,请重新输入:") : QStringLiteral("要求输入密码:"));
}

QString TLoginFrom::password() const
{
    // Enter mode returns the text as typed; SetNew returns the new field trimmed by
    // ProjectPassword::trimmed. Each reads only the field its mode created.
    return mMode == Mode::Enter ? mEntry->text() : ProjectPassword::trimmed(mNew->text());
}

void TLoginFrom::accept()
{
    if (mMode == Mode::SetNew) {
        const QString problem = ProjectPassword::validateNew(mNew->text(), mRepeat->text());
        // A non-empty message means the pair is refused: it is shown, and the dialog stays open
        // with the texts. An empty one lets it close as accepted.
        if (!problem.isEmpty()) {
            Msg::message(problem);
            return;
        }
    }
    QDialog::accept();
}

bool LoginDialogPrompt::askPassword(bool retry, QString &entry)
{
    TLoginFrom dialog(TLoginFrom::Mode::Enter, mParent);
    dialog.setRetry(retry);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    entry = dialog.password();
    return true;
}

bool LoginDialogPrompt::askServerPassword(const QString &serverName, bool retry, QString &entry)
{
    TLoginFrom dialog(TLoginFrom::Mode::Enter, mParent);
    dialog.setWindowTitle(QStringLiteral("请输入服务器密码"));
    // The label is set directly, not through setRetry, so both wordings can name the server; the
    // title is replaced after construction.
    dialog.Label1()->setText(retry ? QStringLiteral("服务器 %1 拒绝了密码,请重新输入:").arg(serverName)
                                   : QStringLiteral("服务器 %1 要求输入密码:").arg(serverName));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    entry = dialog.password();
    return true;
}

bool LoginDialogPrompt::askNewPassword(QString &password)
{
    TLoginFrom dialog(TLoginFrom::Mode::SetNew, mParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.password();
    return true;
}

} // namespace lumora
