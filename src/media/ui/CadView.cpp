/*
 * Renders the drawing through the renderer into a kept image for the current centre and scale, and
 * copies that image on each repaint with the overlay painted over it. Zoom and pan steps change
 * only mCenter and mScale and go through viewMoved, which shows the kept image moved and scaled at
 * once and restarts a single-shot timer whose timeout forces a full render. A drawing change, a
 * resize or a new drawing goes through invalidate and renders at the next paint. A middle-button
 * drag only offsets the kept image, and the release commits that offset as a pan.
 */
#include "media/ui/CadView.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadPictureFile.h"
#include "media/cad/CadRenderer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

namespace lumora::media::ui {

namespace {
constexpr double kMinScale = 1e-9, kMaxScale = 1e9;
constexpr double kWheelStep = 1.25;
} // namespace

CadView::CadView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(100, 80);
    mSharpTimer = new QTimer(this);
    mSharpTimer->setSingleShot(true);
    mSharpTimer->setInterval(kSharpDelayMs);
    connect(mSharpTimer, &QTimer::timeout, this, &CadView::invalidate);
}

void CadView::setDrawing(cad::CadDrawing *drawing)
{
    if (mDrawing)
        disconnect(mDrawing, nullptr, this, nullptr);
    mDrawing = drawing;
    if (mDrawing)
        connect(mDrawing, &cad::CadDrawing::changed, this, &CadView::invalidate);
    zoomExtents();
}

void CadView::zoomExtents()
{
    QRectF box = mDrawing ? mDrawing->extents() : QRectF();
    if (box.isNull() || !(box.width() > 0 || box.height() > 0))
        box = QRectF(0, 0, 1, 1);
    // Each side is at least a millionth of the other, so a zero-width line still gets a usable
    // size, and 1.05 adds a 5% margin; e.g. a 1000×100 box in a 200×100 view gives w = 1050, h =
    // 105 and a scale of min(200/1050, 100/105) ≈ 0.19.
    const double w = std::max(box.width(), box.height() * 1e-6) * 1.05;
    const double h = std::max(box.height(), box.width() * 1e-6) * 1.05;
    mCenter = box.center();
    mScale = std::clamp(std::min(width() / std::max(w, 1e-12), height() / std::max(h, 1e-12)), kMinScale, kMaxScale);
    invalidate();
}

void CadView::zoomAt(const QPointF &pixel, double factor)
{
    const QPointF before = pixelToWorld(pixel);
    // Example: view 200×100, centre (0,0), scale 1, so pixel (150,50) is world (50,0); at scale 2
    // it reads (25,0), the centre moves by (25,0), and the pixel shows (50,0) again.
    mScale = std::clamp(mScale * factor, kMinScale, kMaxScale);
    const QPointF after = pixelToWorld(pixel);
    mCenter += before - after;
    viewMoved();
}

void CadView::panPixels(const QPointF &delta)
{
    // Pixel y grows downward and world y upward, hence the sign flip; dragging the content 10 px
    // right at scale 2 moves the centre 5 units left.
    mCenter -= QPointF(delta.x() / mScale, -delta.y() / mScale);
    viewMoved();
}

QPointF CadView::worldToPixel(const QPointF &w) const
{
    return QPointF(width() / 2.0 + (w.x() - mCenter.x()) * mScale,
                   height() / 2.0 - (w.y() - mCenter.y()) * mScale);
}

QPointF CadView::pixelToWorld(const QPointF &p) const
{
    return QPointF(mCenter.x() + (p.x() - width() / 2.0) / mScale,
                   mCenter.y() - (p.y() - height() / 2.0) / mScale);
}

QRectF CadView::visibleWorld() const
{
    const double w = width() / mScale, h = height() / mScale;
    return QRectF(mCenter.x() - w / 2, mCenter.y() - h / 2, w, h);
}

void CadView::invalidate()
{
    mSharpTimer->stop();
    mPictureValid = false;
    mQuick = false;
    update();
}

void CadView::viewMoved()
{
    if (!mPictureValid) {
        invalidate();
        return;
    }
    mQuick = true;
    // Restarted on every step, so a run of wheel notches renders sharp only once, kSharpDelayMs
    // after the last.
    mSharpTimer->start();
    update();
}

void CadView::paintEvent(QPaintEvent *)
{
    const qreal dpr = devicePixelRatioF();
    // The quick path needs a kept picture of the widget's current device size, and a positive
    // mPictureScale because k divides by it.
    if (mQuick && mPictureValid && mPicture.size() == size() * dpr && mPictureScale > 0) {
        // The kept picture moved and scaled onto the view as it is now; the sharp one follows.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const QPointF half(width() / 2.0, height() / 2.0);
        const QPointF shift((mPictureCenter.x() - mCenter.x()) * mScale, -(mPictureCenter.y() - mCenter.y()) * mScale);
        const double k = mScale / mPictureScale;
        // A kept pixel p lands at half + shift + k·(p − half); for a world x this works out to
        // width/2 + (x − mCenter.x)·mScale, as in worldToPixel, plus the pan offset.
        painter.translate(half + shift + mPanOffset);
        painter.scale(k, k);
        painter.translate(-half);
        painter.drawImage(QPointF(0, 0), mPicture);
        painter.resetTransform();
        if (mOverlay && !mPanning)
            mOverlay(painter);
        return;
    }
    if (!mPictureValid || mQuick || mPicture.size() != size() * dpr) {
        mQuick = false;
        mPictureCenter = mCenter;
        mPictureScale = mScale;
        mPicture = QImage(size() * dpr, QImage::Format_RGB32);
        mPicture.setDevicePixelRatio(dpr);
        mPicture.fill(Qt::white);
        if (mDrawing) {
            QPainter p(&mPicture);
            cad::CadRenderOptions options;
            options.loadImage = [](const QString &name) { return cad::CadPictureFile::load(name); };
            cad::CadRenderer(*mDrawing).render(p, visibleWorld(), QRectF(0, 0, width(), height()), options);
        }
        mPictureValid = true;
    }
    QPainter painter(this);
    // The offset picture leaves uncovered strips during a pan, so the view is painted white first,
    // and the overlay waits for the release.
    if (mPanning)
        painter.fillRect(rect(), Qt::white);
    painter.drawImage(mPanOffset, mPicture);
    if (mOverlay && !mPanning)
        mOverlay(painter);
}

void CadView::resizeEvent(QResizeEvent *)
{
    invalidate();
}

void CadView::wheelEvent(QWheelEvent *event)
{
    // One notch reports 120; high-resolution wheels give fractions, which zoom by the matching
    // power, e.g. 60 gives 1.25^0.5 ≈ 1.118.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomAt(event->position(), std::pow(kWheelStep, steps));
    event->accept();
}

void CadView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton) {
        mPanning = true;
        mPanStart = event->position();
        mPanOffset = QPointF();
        setCursor(Qt::ClosedHandCursor);
    }
}

void CadView::mouseMoveEvent(QMouseEvent *event)
{
    emit cursorMoved(pixelToWorld(event->position()));
    if (mPanning) {
        mPanOffset = event->position() - mPanStart;
        update();
    }
}

void CadView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::MiddleButton && mPanning) {
        mPanning = false;
        const QPointF delta = mPanOffset;
        // The offset is cleared before panPixels, because the quick repaint it triggers already
        // shifts the kept picture by the centre's change and would otherwise add the offset twice.
        mPanOffset = QPointF();
        unsetCursor();
        panPixels(delta);
    }
}

void CadView::keyPressEvent(QKeyEvent *event)
{
    const QPointF middle(width() / 2.0, height() / 2.0);
    const double step = std::min(width(), height()) / 8.0;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomAt(middle, kWheelStep);
        break;
    case Qt::Key_Minus:
        zoomAt(middle, 1 / kWheelStep);
        break;
    case Qt::Key_Left:
        panPixels(QPointF(step, 0));
        break;
    case Qt::Key_Right:
        panPixels(QPointF(-step, 0));
        break;
    case Qt::Key_Up:
        panPixels(QPointF(0, step));
        break;
    case Qt::Key_Down:
        panPixels(QPointF(0, -step));
        break;
    case Qt::Key_Home:
        zoomExtents();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace lumora::media::ui
