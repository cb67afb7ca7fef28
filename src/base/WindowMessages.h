#pragma once

#include <QEvent>
#include <QString>

class QObject;

namespace lumora {

namespace db {
class Connection;
}

// The three messages through which other windows reach the main window. They are events of
// their own types, sent synchronously to the main window, so a dialog needs nothing but this
// header to show a status text, borrow the project connection or start a new table.
enum WindowMessage : int {
    MSG_SHOW_STATUS = 0x9400,
    MSG_GET_PROJECT_CONN = 0x9402,
    MSG_ADD_FROM_TEMPLATE = 0x9406,
};

// Shows `text` in status-bar panel `panel` (0 … 5; others are ignored).
class ShowStatusEvent : public QEvent
{
public:
    ShowStatusEvent(const QString &text, int panel)
        : QEvent(QEvent::Type(MSG_SHOW_STATUS)), text(text), panel(panel) {}
    const QString text;
    const int panel;
};

// Asks for the project database connection; the receiver writes it into `connection`
// (nullptr when no project is open).
class GetProjectConnEvent : public QEvent
{
public:
    GetProjectConnEvent() : QEvent(QEvent::Type(MSG_GET_PROJECT_CONN)) {}
    db::Connection *connection = nullptr;
};

// Runs the new-table-from-template command when it is enabled.
class AddFromTemplateEvent : public QEvent
{
public:
    AddFromTemplateEvent() : QEvent(QEvent::Type(MSG_ADD_FROM_TEMPLATE)) {}
};

// The window that receives the messages (the main window, once it exists).
void setMainWindowTarget(QObject *target);
QObject *mainWindowTarget();

// Shows a text in a status-bar panel of the main window; does nothing before the main window
// exists.
void ShowStatusText(const QString &text, int panel = 0);

// The project database connection, asked of the main window; nullptr when none is open or the
// main window does not exist.
db::Connection *GetProjectConnection();

// Asks the main window to run its new-table-from-template command.
void AddFromTemplate();

} // namespace lumora
