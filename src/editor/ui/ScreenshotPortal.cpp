/*
 * Takes a screenshot through the desktop portal over D-Bus. take connects to the bus and
 * subscribes a private receiver to the Response signal on the Request path it predicts. It then
 * makes the Screenshot call asynchronously and runs a local event loop, which a 20 ms poll timer
 * quits on an error, on an answer, or at the deadline. response records the code and results in
 * the receiver. take then maps code 1 to Cancelled, and code 0 with a readable picture to Taken;
 * every other case stays Unavailable.
 */
#include "editor/ui/ScreenshotPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace lumora {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshot = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kResponse = QStringLiteral("Response");

} // namespace

void ScreenshotPortal::response(uint code, const QVariantMap &results)
{
    // mAnswered tells the poll in take that the signal arrived. mCode starts at 2, so a receiver
    // that never heard back reads as neither success nor cancel.
    mAnswered = true;
    mCode = code;
    mResults = results;
}

QImage ScreenshotPortal::readPicture(const QString &uri)
{
    const QUrl url(uri);
    if (!url.isValid() || !url.isLocalFile())
        return QImage();
    const QFileInfo info(url.toLocalFile());
    // An empty file is refused along with missing, non-regular and oversized ones.
    if (!info.isFile() || info.size() <= 0 || info.size() > kMaxFileBytes)
        return QImage();
    QImageReader reader(info.filePath());
    reader.setAutoTransform(true);
    return reader.read();
}

QImage ScreenshotPortal::take(Outcome *outcome)
{
    *outcome = Unavailable;
    const QString name = QStringLiteral("lumora-portal");
    QDBusConnection bus = busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                               : QDBusConnection::connectToBus(busAddress, name);
    // Only a connection opened here under its own name is closed on return, on every path. The
    // shared session bus stays connected.
    struct Disconnect {
        bool own;
        QString name;
        ~Disconnect()
        {
            if (own)
                QDBusConnection::disconnectFromBus(name);
        }
    } disconnect{!busAddress.isEmpty(), name};
    // Without a unique bus name the Request path cannot be predicted.
    if (!bus.isConnected() || bus.baseService().isEmpty())
        return QImage();

    // The Request object's path is known before the call (sender and handle token), so the
    // Response cannot slip by between the reply and the subscription.
    ScreenshotPortal receiver;
    const QString token = QStringLiteral("lumora%1").arg(QRandomGenerator::global()->generate());
    // For example, the unique name ":1.42" gives "1_42", and the path
    // ".../request/1_42/lumora<number>".
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    QString requestPath = kPath + QStringLiteral("/request/") + sender + u'/' + token;
    // The same slot signature is used for each connect and disconnect, so they match.
    const char *slot = SLOT(response(uint, QVariantMap));
    bus.connect(kService, requestPath, kRequest, kResponse, &receiver, slot);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kScreenshot, QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), true);
    options.insert(QStringLiteral("modal"), true);
    call << QString() << options;

    // One loop for the whole exchange: the Response may come before or after the reply. The
    // deadline is the answer's first, then the user's.
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    // The deadline first covers only the reply to the call. After the reply it becomes elapsed
    // time plus responseTimeoutMs; for example, a reply at 300 ms gives a deadline of 180300.
    qint64 deadline = answerTimeoutMs;
    bool replied = false, failed = false;
    // The call's own timeout is answerTimeoutMs, so a silent portal ends in an error reply that
    // sets failed.
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, answerTimeoutMs));
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, [&] {
        const QDBusPendingReply<QDBusObjectPath> reply = watcher;
        if (reply.isError()) {
            failed = true;
            return;
        }
        replied = true;
        deadline = clock.elapsed() + responseTimeoutMs;
        const QString path = reply.value().path();
        if (path != requestPath) {
            // An older portal names its own Request object.
            bus.disconnect(kService, requestPath, kRequest, kResponse, &receiver, slot);
            requestPath = path;
            bus.connect(kService, requestPath, kRequest, kResponse, &receiver, slot);
        }
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // The loop also waits for the reply after a Response, so a Request path changed by the
        // reply is handled first.
        if (failed || (replied && receiver.mAnswered) || clock.elapsed() > deadline)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    poll.stop();
    // The receiver lives on this stack, so it is unsubscribed before it is destroyed.
    bus.disconnect(kService, requestPath, kRequest, kResponse, &receiver, slot);
    if (failed || !replied || !receiver.mAnswered)
        return QImage();
    if (receiver.mCode == 1) {
        *outcome = Cancelled;
        return QImage();
    }
    // Codes other than 0 and 1 come back as Unavailable.
    if (receiver.mCode != 0)
        return QImage();
    const QImage image = readPicture(receiver.mResults.value(QStringLiteral("uri")).toString());
    if (!image.isNull())
        *outcome = Taken;
    return image;
}

} // namespace lumora
