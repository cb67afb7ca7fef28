/*
 * A small always-on-top window that starts a screen capture and hands the chosen area to
 * `captured`. startCapture moves the form off screen, lets pending events run, and calls
 * CameraSubArea. CameraSubArea grabs a still of the primary screen and lets the user drag a
 * rectangle on it in AreaPicker. When the grab is null or all black, which on Wayland without a
 * grabScreen override is every time, it uses ScreenshotPortal instead. A taken image is also
 * copied to the clipboard. A refusal shows a message, a cancel just returns, and a capture closes
 * the form.
 */
#include "editor/ui/TCameraForm.h"

#include "editor/ui/ScreenshotPortal.h"
#include "platform/MessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace lumora {

namespace {

// The full-screen still on which the area is drawn.
class AreaPicker : public QDialog
{
public:
    explicit AreaPicker(const QPixmap &still) : mStill(still)
    {
        // A frameless tool window that stays on top, so the still covers the desktop above other
        // windows.
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
        setCursor(Qt::CrossCursor);
        mBand = new QRubberBand(QRubberBand::Rectangle, this);
    }
    QRect area() const { return mArea; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawPixmap(rect(), mStill);
        // A dark veil, 60 of 255 opaque, marks the picker mode while the screen shows through.
        p.fillRect(rect(), QColor(0, 0, 0, 60));
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Escape)
            reject();
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        // A right click cancels; any other button starts a new rectangle.
        if (e->button() == Qt::RightButton) {
            reject();
            return;
        }
        mStart = e->position().toPoint();
        mBand->setGeometry(QRect(mStart, QSize()));
        mBand->show();
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // normalized() keeps the size positive when the user drags up or to the left.
        mBand->setGeometry(QRect(mStart, e->position().toPoint()).normalized());
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        mArea = QRect(mStart, e->position().toPoint()).normalized();
        // An area narrower or lower than 2 pixels is taken as a click and cancels.
        if (mArea.width() < 2 || mArea.height() < 2)
            reject();
        else
            accept();
    }

private:
    QPixmap mStill;
    QRubberBand *mBand = nullptr;
    QPoint mStart;
    QRect mArea;
};

// Events are pumped for `ms` with short sleeps, so a window move has been drawn before the screen
// is grabbed.
void letEventsPass(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        QThread::msleep(5);
    }
}

} // namespace

TCameraForm::TCameraForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("CameraForm"));
    setWindowTitle(QStringLiteral("屏幕抓图"));
    setFixedSize(170, 48);
    placeAtCorner();
}

void TCameraForm::placeAtCorner()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1280, 800);
    // On a 1920-wide screen right() is 1919, so the 170-wide form spans x 1729 to 1898, leaving a
    // 20 px gap at the right edge.
    move(area.right() - 190, area.top() + 25);
}

void TCameraForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(255, 255, 225));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("在此双击或右键\n开始截取屏幕内容"));
}

void TCameraForm::mouseDoubleClickEvent(QMouseEvent *)
{
    startCapture();
}

void TCameraForm::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *start = menu.addAction(QStringLiteral("开始截屏"));
    QAction *quit = menu.addAction(QStringLiteral("退出"));
    QAction *chosen = menu.exec(event->globalPos());
    if (chosen == start)
        startCapture();
    else if (chosen == quit)
        close();
}

bool TCameraForm::isBlank(const QImage &image)
{
    if (image.isNull())
        return true;
    // The check samples a 64×64 copy in RGB32 and masks off the alpha byte, so only colour
    // decides; any sampled pixel that is not black means the grab is not blank.
    const QImage small = image.scaled(64, 64).convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x)
            if ((small.pixel(x, y) & 0xFFFFFF) != 0)
                return false;
    return true;
}

QImage TCameraForm::CameraSubArea(bool *refused)
{
    if (refused)
        *refused = false;
    QScreen *screen = QGuiApplication::primaryScreen();
    const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    // The grabScreen hook comes first, then the primary screen unless on Wayland; otherwise the
    // still stays null.
    const QPixmap still = grabScreen ? grabScreen() : screen && !wayland ? screen->grabWindow(0) : QPixmap();
    if (still.isNull() || isBlank(still.toImage())) {
        // The desktop does not let us grab: its portal takes the picture, the user choosing the
        // area in the portal's own window.
        ScreenshotPortal::Outcome outcome = ScreenshotPortal::Unavailable;
        const QImage image = ScreenshotPortal::take(&outcome);
        if (outcome == ScreenshotPortal::Taken) {
            if (QClipboard *clipboard = QApplication::clipboard())
                clipboard->setImage(image);
            return image;
        }
        if (refused)
            *refused = outcome == ScreenshotPortal::Unavailable;
        return QImage();
    }
    AreaPicker picker(still);
    if (screen)
        picker.setGeometry(screen->geometry());
    picker.showFullScreen();
    picker.activateWindow();
    if (picker.exec() != QDialog::Accepted)
        return QImage();
    // The area is in logical pixels and the still in device pixels. With ratio 2, an area at
    // (10,20) of 100×50 copies (20,40) of 200×100.
    const double ratio = still.devicePixelRatio();
    const QRect area = picker.area();
    const QImage image = still.copy(QRect(area.topLeft() * ratio, area.size() * ratio)).toImage();
    if (QClipboard *clipboard = QApplication::clipboard())
        clipboard->setImage(image);
    return image;
}

void TCameraForm::startCapture()
{
    const QPoint home = pos();
    // Moving the form off screen keeps it out of the grab. It is moved back before any message.
    move(-10000, -10000);
    letEventsPass(100);
    bool refused = false;
    const QImage image = CameraSubArea(&refused);
    move(home);
    if (refused) {
        Msg::error(QStringLiteral("当前桌面不允许截取屏幕，请用系统截图工具保存图片后插入"));
        return;
    }
    if (image.isNull())
        return;
    letEventsPass(10);
    if (captured)
        captured(image);
    // The form closes only after a capture has been handed on; a cancel or a refusal leaves it
    // open.
    close();
}

} // namespace lumora
