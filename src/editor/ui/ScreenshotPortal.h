#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariantMap>

namespace lumora {

// A screenshot through the desktop portal (org.freedesktop.portal.Screenshot on the session
// bus), for desktops that do not let a program grab the screen itself (Wayland, or a grab that
// comes back black). The call asks for an interactive screenshot: the portal's own window lets
// the user choose the area. The portal answers the call with a Request object, whose Response
// signal brings the result: code 0 and results["uri"], a file:// URI of the saved picture;
// code 1 when the user cancelled. The picture file is read bounded (a regular local file of at
// most kMaxFileBytes, decoded within Qt's image allocation limit).
//
// `take` waits in a local event loop: at most answerTimeoutMs for the portal to answer the call
// and at most responseTimeoutMs for the user's choice. No bus, no portal, an error reply, a
// timeout or an unreadable picture all come back as Unavailable.
class ScreenshotPortal : public QObject
{
    Q_OBJECT

public:
    enum Outcome { Taken, Cancelled, Unavailable };

    static QImage take(Outcome *outcome);

    static inline int answerTimeoutMs = 5000;
    static inline int responseTimeoutMs = 180000;
    // The bus to ask (a D-Bus address); empty for the session bus. Tests point it at a bus of
    // their own.
    static inline QString busAddress;
    static constexpr qint64 kMaxFileBytes = 256 * 1024 * 1024;

private Q_SLOTS:
    void response(uint code, const QVariantMap &results);

private:
    explicit ScreenshotPortal(QObject *parent = nullptr) : QObject(parent) {}
    static QImage readPicture(const QString &uri);

    bool mAnswered = false;
    uint mCode = 2;
    QVariantMap mResults;
};

} // namespace lumora
