/*
 * Runs zoom and pan on a CadView: one-shot commands act at once, while start() arms a mode that
 * this object, as the view's event filter, drives from the view's mouse and key events until the
 * mode ends or cancel() is called. Before each view change made here, the current centre and scale
 * are pushed onto a bounded history, and zoomPrevious() pops them back through restore(). Wheel
 * zooming is left to the view, and the filter only records a view before each burst. The rubber
 * band is a child of the view and shows the window-zoom rectangle in pixels.
 */
#include "media/ui/VecadNavigator.h"

#include "media/ui/CadView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include <cmath>

namespace lumora::media::ui {

namespace {
// Cap on remembered views; once it is passed, the oldest entry is dropped, so zoomPrevious() can
// step back at most 50 times.
constexpr int kMaxHistory = 50;
} // namespace

VecadNavigator::VecadNavigator(CadView *view, QObject *parent)
    : QObject(parent), mView(view)
{
    mView->installEventFilter(this);
    mBand = new QRubberBand(QRubberBand::Rectangle, mView);
}

// A view is stored as the world point under the widget's middle plus the view's scale, which is
// enough to rebuild it when the widget has the same size.
VecadNavigator::ViewState VecadNavigator::current() const
{
    return {mView->pixelToWorld(QPointF(mView->width() / 2.0, mView->height() / 2.0)), mView->scale()};
}

// Pixel y grows downward, so the bottom-left and top-right pixels are mapped. normalized() gives a
// positive-size rectangle whichever way the world axis points.
QRectF VecadNavigator::visibleWorld() const
{
    return QRectF(mView->pixelToWorld(QPointF(0, mView->height())),
                  mView->pixelToWorld(QPointF(mView->width(), 0))).normalized();
}

void VecadNavigator::remember()
{
    mHistory.append(current());
    if (mHistory.size() > kMaxHistory)
        mHistory.removeFirst();
}

void VecadNavigator::restore(const ViewState &state)
{
    const QPointF middle(mView->width() / 2.0, mView->height() / 2.0);
    // Both scales must be positive, because the zoom factor is their ratio. For example, a current
    // scale of 2 and a stored scale of 4 zoom by 2; with a zero scale the zoom is skipped and only
    // the pan runs.
    if (mView->scale() > 0 && state.scale > 0)
        mView->zoomAt(middle, state.scale / mView->scale());
    // The view's centre stays under the middle while zooming; then move it to the old centre.
    mView->panPixels(middle - mView->worldToPixel(state.center));
}

void VecadNavigator::zoomExtents()
{
    remember();
    mView->zoomExtents();
}

void VecadNavigator::zoomBy(double factor)
{
    remember();
    mView->zoomAt(QPointF(mView->width() / 2.0, mView->height() / 2.0), factor);
}

bool VecadNavigator::zoomPrevious()
{
    if (mHistory.isEmpty())
        return false;
    // takeLast consumes the entry, so repeated calls walk back through older views one at a time.
    restore(mHistory.takeLast());
    return true;
}

void VecadNavigator::zoomToWorld(const QRectF &world)
{
    const QRectF box = world.normalized();
    // The negated comparisons also reject NaN sizes. An empty box or a widget with no size would
    // give a zero or infinite scale.
    if (!(box.width() > 0) || !(box.height() > 0) || mView->width() <= 0 || mView->height() <= 0)
        return;
    remember();
    // The smaller ratio makes the whole box fit. For example, an 800×600 view and a 100×50 box
    // give min(8, 12) = 8, so the box fills the width.
    const double scale = std::min(mView->width() / box.width(), mView->height() / box.height());
    restore({box.center(), scale});
}

void VecadNavigator::start(Mode mode)
{
    // Clears the previous mode's rubber band, drag and first point. If a mode was running,
    // cancel() emits modeChanged too, so switching modes signals twice.
    cancel();
    mMode = mode;
    switch (mode) {
    case Mode::ZoomWindow: emit prompt(QStringLiteral("窗口缩放: 指定第一个角点")); break;
    case Mode::ZoomRealtime: emit prompt(QStringLiteral("实时缩放: 按住左键上移放大、下移缩小, Esc 结束")); break;
    case Mode::PanRealtime: emit prompt(QStringLiteral("平移: 按住左键拖动, Esc 结束")); break;
    case Mode::PanPoint: emit prompt(QStringLiteral("定点平移: 指定基点")); break;
    case Mode::None: break;
    }
    if (mode == Mode::ZoomRealtime || mode == Mode::PanRealtime)
        mView->setCursor(mode == Mode::PanRealtime ? Qt::OpenHandCursor : Qt::SizeVerCursor);
    else if (mode != Mode::None)
        mView->setCursor(Qt::CrossCursor);
    emit modeChanged();
}

void VecadNavigator::cancel()
{
    const bool was = mMode != Mode::None;
    mMode = Mode::None;
    mDragging = mHaveFirst = false;
    mBand->hide();
    // mView is a QPointer, so this is skipped once the view has been destroyed.
    if (mView)
        mView->unsetCursor();
    if (was)
        emit modeChanged();
}

bool VecadNavigator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != mView)
        return false;
    // The timer restarts on every step, so a burst of steps less than a second apart is remembered
    // once. Returning false lets the view do the wheel zoom itself.
    if (event->type() == QEvent::Wheel) {
        // One remembered view for a burst of wheel steps.
        if (!mLastWheel.isValid() || mLastWheel.elapsed() > 1000)
            remember();
        mLastWheel.start();
        return false;
    }
    // With no mode running, every other event goes on to the view and the drawing commands
    // untouched.
    if (mMode == Mode::None)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress: {
        auto *m = static_cast<QMouseEvent *>(event);
        // The right button cancels, so it is swallowed and no context action sees it.
        if (m->button() == Qt::RightButton) {
            cancel();
            return true;
        }
        if (m->button() != Qt::LeftButton)
            return false;
        const QPointF at = m->position();
        // The view is remembered once at the start of the drag, not at each move, so a whole drag
        // undoes in one step.
        if (mMode == Mode::ZoomRealtime || mMode == Mode::PanRealtime) {
            remember();
            mDragging = true;
            mLast = at;
        } else if (!mHaveFirst) {
            mHaveFirst = true;
            mFirst = at;
            if (mMode == Mode::ZoomWindow) {
                mBand->setGeometry(QRect(at.toPoint(), QSize(1, 1)));
                mBand->show();
                emit prompt(QStringLiteral("指定对角点"));
            } else {
                emit prompt(QStringLiteral("指定第二点"));
            }
        } else {
            // Both points are mapped to world coordinates before cancel() and before any zoom or
            // pan changes the view. The mode is copied because cancel() resets it.
            const QPointF a = mView->pixelToWorld(mFirst), b = mView->pixelToWorld(at);
            const Mode done = mMode;
            cancel();
            if (done == Mode::ZoomWindow) {
                zoomToWorld(QRectF(a, b));
            } else {
                remember();
                // For point pan, the drawing moves by the pixel offset from the base point to the
                // second point, so what was under the base point lands under the second click.
                mView->panPixels(at - mFirst);
            }
        }
        // Every left press in a mode is consumed, so drawing commands never see the clicks meant
        // for navigation.
        return true;
    }
    case QEvent::MouseMove: {
        auto *m = static_cast<QMouseEvent *>(event);
        const QPointF at = m->position();
        if (mDragging && mMode == Mode::PanRealtime) {
            mView->panPixels(at - mLast);
            mLast = at;
        } else if (mDragging && mMode == Mode::ZoomRealtime) {
            // Pixel y grows downward, so moving up gives a positive dy and zooms in. For example,
            // 10 px up gives 1.01^10 ≈ 1.105, and 10 px down gives ≈ 0.905.
            const double dy = mLast.y() - at.y();
            mView->zoomAt(QPointF(mView->width() / 2.0, mView->height() / 2.0), std::pow(1.01, dy));
            mLast = at;
        } else if (mHaveFirst && mMode == Mode::ZoomWindow) {
            mBand->setGeometry(QRectF(mFirst, at).normalized().toRect());
        }
        return false;  // the status bar still follows the cursor
    }
    case QEvent::MouseButtonRelease:
        // Swallows the release that ends a real-time drag. Once a mode's final click has cancelled
        // it, the release finds no mode and goes on to the view.
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && mDragging) {
            mDragging = false;
            return true;
        }
        return mMode != Mode::None && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    default:
        return false;
    }
}

} // namespace lumora::media::ui
