/*
 * Shows the program's modal message boxes and file dialogs with Qt widgets. showMessage builds a
 * QMessageBox from the request's icon and button flags through the kButtons table, which also
 * supplies each button's caption, then maps the clicked Qt button back to our answer. chooseFiles
 * turns the request's kind into a QFileDialog's file and accept modes and returns the chosen
 * paths. Both open over parentWidget(): the active modal window first, then the active window,
 * then the main window.
 */
#include "platform/ui/WidgetMessageService.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace lumora {

namespace {

QMessageBox::Icon toIcon(MsgIcon icon)
{
    switch (icon) {
    case MsgIcon::Information: return QMessageBox::Information;
    case MsgIcon::Warning: return QMessageBox::Warning;
    case MsgIcon::Error: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// One row of the button table: our button, the Qt standard button it stands for, and its caption
// as UTF-8 text, which is why showMessage reads it with fromUtf8.
struct ButtonPair {
    MsgButton ours;
    QMessageBox::StandardButton qt;
    const char *caption;
};

// Captions in the program's language, in the order the boxes show them.
const ButtonPair kButtons[] = {
    {MsgButton::Yes, QMessageBox::Yes, "是(&Y)"},
    {MsgButton::No, QMessageBox::No, "否(&N)"},
    {MsgButton::Ok, QMessageBox::Ok, "确定"},
    {MsgButton::Cancel, QMessageBox::Cancel, "取消"},
    {MsgButton::Abort, QMessageBox::Abort, "中止(&A)"},
    {MsgButton::Retry, QMessageBox::Retry, "重试(&R)"},
    {MsgButton::Ignore, QMessageBox::Ignore, "忽略(&I)"},
};

} // namespace

QWidget *WidgetMessageService::parentWidget() const
{
    // When a modal box or dialog is already open, the new box is parented to it, so it stacks
    // above that dialog.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    // A box parented to the main window would open behind a dialog that stays above it.
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // mParent is a QPointer, so a main window that has been deleted gives null here and the box
    // opens without a parent.
    return mParent.data();
}

MsgButton WidgetMessageService::showMessage(const MsgRequest &request)
{
    QMessageBox box(toIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                    parentWidget());
    for (const ButtonPair &b : kButtons) {
        if (!request.buttons.testFlag(b.ours))
            continue;
        QAbstractButton *button = box.addButton(b.qt);
        // The & in a caption marks its shortcut key; for example, 是(&Y) answers to Alt+Y.
        button->setText(QString::fromUtf8(b.caption));
        // A defaultButton that is not among request.buttons never becomes the box's default.
        if (b.ours == request.defaultButton)
            box.setDefaultButton(b.qt);
    }
    if (request.buttons.testFlag(MsgButton::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // A box closed without any button gives no clicked button; standardButton() then returns
    // NoButton, which matches no table row.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const ButtonPair &b : kButtons) {
        if (b.qt == clicked)
            return b.ours;
    }
    // Closed without a button: the escape answer.
    if (request.buttons.testFlag(MsgButton::Cancel))
        return MsgButton::Cancel;
    // Without Cancel, a box that offers No treats closing as No; for example, a Yes|No box answers
    // No. A box with neither returns its defaultButton.
    if (request.buttons.testFlag(MsgButton::No))
        return MsgButton::No;
    return request.defaultButton;
}

QStringList WidgetMessageService::chooseFiles(const FileDialogRequest &request)
{
    QFileDialog dialog(parentWidget(), request.title, request.directory,
                       toQtFileFilter(request.filter));
    switch (request.kind) {
    case FileDialogRequest::Kind::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogRequest::Kind::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case FileDialogRequest::Kind::SaveFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The flag is inverted: confirmOverwrite true clears DontConfirmOverwrite, so Qt asks
        // before replacing an existing file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
        if (!request.proposedName.isEmpty())
            dialog.selectFile(request.proposedName);
        break;
    case FileDialogRequest::Kind::Directory:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // Qt appends the default suffix to a typed name that has none; for example, report with suffix
    // xml becomes report.xml.
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    // A cancelled dialog returns an empty list; the single-file kinds return a list of one path.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace lumora
