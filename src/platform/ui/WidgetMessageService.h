#pragma once

#include "platform/MessageService.h"

#include <QPointer>

class QWidget;

namespace lumora {

// The message service of the running program: real modal message boxes and file dialogs,
// parented to the main window when one is set.
class WidgetMessageService final : public MessageService
{
public:
    void setParentWidget(QWidget *parent) { mParent = parent; }

    MsgButton showMessage(const MsgRequest &request) override;
    QStringList chooseFiles(const FileDialogRequest &request) override;

private:
    QWidget *parentWidget() const;

    QPointer<QWidget> mParent;
};

} // namespace lumora
