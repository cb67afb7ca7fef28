#pragma once

#include "platform/MessageService.h"

#include <QPointer>

class QWidget;

namespace lumora {

// The message service of the running program: real modal message boxes and file dialogs,
// standing above the window the user works in.
class WidgetMessageService final : public MessageService
{
public:
    void setParentWidget(QWidget *parent) { mParent = parent; }

    MsgButton showMessage(const MsgRequest &request) override;
    QStringList chooseFiles(const FileDialogRequest &request) override;

    // The window a box or file dialog is shown over: the active modal window, else the active
    // window (a non-modal dialog the user works in, which may stay on top of the main window),
    // else the main window set by setParentWidget().
    QWidget *parentWidget() const;

private:
    QPointer<QWidget> mParent;
};

} // namespace lumora
