/*
 * Keeps the main window behind a guarded pointer and sends each message event to it synchronously.
 * While no target is set, or once it has been destroyed, each sender does nothing or returns
 * nullptr.
 */
#include "base/WindowMessages.h"

#include <QCoreApplication>
#include <QPointer>

namespace lumora {

namespace {
QPointer<QObject> gTarget;
}

void setMainWindowTarget(QObject *target)
{
    gTarget = target;
}

QObject *mainWindowTarget()
{
    return gTarget.data();
}

void ShowStatusText(const QString &text, int panel)
{
    if (!gTarget)
        return;
    ShowStatusEvent event(text, panel);
    QCoreApplication::sendEvent(gTarget.data(), &event);
}

db::Connection *GetProjectConnection()
{
    if (!gTarget)
        return nullptr;
    GetProjectConnEvent event;
    // sendEvent returns after the handler has run, so `connection` holds whatever the receiver
    // wrote.
    QCoreApplication::sendEvent(gTarget.data(), &event);
    return event.connection;
}

void AddFromTemplate()
{
    if (!gTarget)
        return;
    AddFromTemplateEvent event;
    QCoreApplication::sendEvent(gTarget.data(), &event);
}

} // namespace lumora
