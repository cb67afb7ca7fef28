// Screen capture where the desktop hands out black grabs: the desktop portal on a bus of the
// test's own (a private dbus-daemon), with no portal at all, and with a stand-in portal that
// answers as the real one does.
#include "cell/TCell.h"
#include "editor/ui/ScreenshotPortal.h"
#include "editor/ui/TCameraForm.h"
#include "platform/MessageRecorder.h"
#include "platform/MessageService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace lumora::test {
namespace {

const char *kRefused = "当前桌面不允许截取屏幕，请用系统截图工具保存图片后插入";

// Answers Screenshot as the desktop portal does: the Request object's path from the caller's
// name and handle token, then its Response signal with `code` and the picture's URI.
class FakePortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

public:
    explicit FakePortal(const QDBusConnection &bus) : mBus(bus) {}
    uint code = 0;
    QString uri;
    QVariantMap options;
    int calls = 0;
    bool respond = true;

public Q_SLOTS:
    QDBusObjectPath Screenshot(const QString &, const QVariantMap &opts, const QDBusMessage &message)
    {
        ++calls;
        options = opts;
        QString sender = message.service().mid(1);
        sender.replace(u'.', u'_');
        const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/'
                             + opts.value(QStringLiteral("handle_token")).toString();
        if (!respond)
            return QDBusObjectPath(path);
        QTimer::singleShot(30, this, [this, path] {
            QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                             QStringLiteral("Response"));
            QVariantMap results;
            results.insert(QStringLiteral("uri"), uri);
            signal << code << results;
            mBus.send(signal);
        });
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection mBus;
};

class ScreenCapture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        // A bus of our own that activates nothing: no service file reaches it.
        const QString config = tmp.file(QStringLiteral("bus.conf"));
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
                   "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(10000));
        while (!daemon.canReadLine() && daemon.waitForReadyRead(10000)) {
        }
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty()) << daemon.readAllStandardError().toStdString();
        ScreenshotPortal::busAddress = address;
        ScreenshotPortal::answerTimeoutMs = 3000;
        ScreenshotPortal::responseTimeoutMs = 3000;
        TCameraForm::grabScreen = [] {
            QPixmap black(64, 48);
            black.fill(Qt::black);
            return black;
        };
    }
    void TearDown() override
    {
        if (portal) {
            QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
            portal.reset();
        }
        ScreenshotPortal::busAddress.clear();
        ScreenshotPortal::answerTimeoutMs = 5000;
        ScreenshotPortal::responseTimeoutMs = 180000;
        TCameraForm::grabScreen = nullptr;
        if (daemon.state() != QProcess::NotRunning) {
            daemon.kill();
            daemon.waitForFinished(5000);
        }
    }
    // Puts the stand-in portal on the bus.
    FakePortal &startPortal()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(ScreenshotPortal::busAddress, QStringLiteral("fake-portal"));
        EXPECT_TRUE(bus.isConnected());
        portal = std::make_unique<FakePortal>(bus);
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal.get(),
                                       QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        return *portal;
    }

    TempDir tmp;
    QProcess daemon;
    std::unique_ptr<FakePortal> portal;
    MessageRecorder rec;
    ScopedMessageService scope{&rec};
};

// No portal answers: the clerk is told to use the system's tool, and nothing goes into the table.
TEST_F(ScreenCapture, WithoutAPortalABlackGrabIsRefusedAndNothingInserted)
{
    TCameraForm form;
    int inserted = 0;
    form.captured = [&inserted](const QImage &) { ++inserted; };
    form.startCapture();
    EXPECT_EQ(inserted, 0);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QString::fromUtf8(kRefused));

    // Nor without any bus.
    ScreenshotPortal::busAddress = QStringLiteral("unix:path=") + tmp.file(QStringLiteral("no-bus"));
    bool refused = false;
    EXPECT_TRUE(TCameraForm::CameraSubArea(&refused).isNull());
    EXPECT_TRUE(refused);
}

// The portal's picture is the capture (and goes to the clipboard); a cancel is quiet; a failed
// response, a URI that is not a local picture, or no Response in time are refusals.
TEST_F(ScreenCapture, ThePortalsPictureIsTakenItsCancelIsQuietItsFailuresRefused)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    const QString png = tmp.file(QStringLiteral("截图 1.png"));
    ASSERT_TRUE(picture.save(png));
    const QString notPicture = tmp.file(QStringLiteral("note.png"));
    {
        QFile f(notPicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    FakePortal &fake = startPortal();

    fake.code = 0;
    fake.uri = QUrl::fromLocalFile(png).toString();
    bool refused = true;
    const QImage taken = TCameraForm::CameraSubArea(&refused);
    EXPECT_FALSE(refused);
    ASSERT_EQ(taken.size(), picture.size());
    EXPECT_EQ(taken.pixelColor(5, 5), QColor(200, 30, 30));
    EXPECT_EQ(QApplication::clipboard()->image().size(), picture.size());
    EXPECT_EQ(fake.options.value(QStringLiteral("interactive")).toBool(), true);

    const struct {
        uint code;
        QString uri;
        bool refused;
    } cases[] = {
        {1, QString(), false},                                       // the user cancelled
        {2, QUrl::fromLocalFile(png).toString(), true},             // the portal failed
        {0, QUrl::fromLocalFile(notPicture).toString(), true},      // not a picture
        {0, QStringLiteral("https://example.invalid/a.png"), true}, // not a local file
        {0, QUrl::fromLocalFile(tmp.file(QStringLiteral("gone.png"))).toString(), true},
    };
    for (const auto &c : cases) {
        fake.code = c.code;
        fake.uri = c.uri;
        refused = !c.refused;
        EXPECT_TRUE(TCameraForm::CameraSubArea(&refused).isNull()) << c.code << " " << c.uri.toStdString();
        EXPECT_EQ(refused, c.refused) << c.code << " " << c.uri.toStdString();
    }

    // The portal answers the call but never responds.
    fake.respond = false;
    ScreenshotPortal::responseTimeoutMs = 300;
    refused = false;
    EXPECT_TRUE(TCameraForm::CameraSubArea(&refused).isNull());
    EXPECT_TRUE(refused);
    fake.respond = true;

    // Through the window: the picture reaches `captured` and no message is shown.
    fake.code = 0;
    fake.uri = QUrl::fromLocalFile(png).toString();
    TCameraForm form;
    QImage inserted;
    form.captured = [&inserted](const QImage &image) { inserted = image; };
    form.startCapture();
    EXPECT_EQ(inserted.size(), picture.size());
    EXPECT_TRUE(rec.messages().isEmpty());
    EXPECT_EQ(fake.calls, 8);
}

} // namespace
} // namespace lumora::test

#include "ScreenCaptureTest.moc"
