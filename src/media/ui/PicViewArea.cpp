/*
 * Keeps a picture and a frame size and, on each repaint, paints only the exposed part of the
 * frame, taken from the picture or from a cached halving of it. The frame size sets the scroll
 * ranges to how far the frame overflows the viewport; frameGeometry places the frame by the
 * placement rule and frameInView subtracts the scroll values that paintEvent reads. A new picture
 * drops the halvings, since they were made from the old one.
 */
#include "media/ui/PicViewArea.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace lumora::media::ui {

PicViewArea::PicViewArea(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("PicArea"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void PicViewArea::setPicture(const QImage &picture)
{
    mPicture = picture;
    mHalvings.clear();
    viewport()->update();
}

QRect PicViewArea::frameGeometry() const
{
    const QSize area = viewport()->size();
    const int h = mFrameSize.height();
    const int w = mFrameSize.width();
    // Example: area 800×600 and frame 400×1000 give left 200 and top 0, and the vertical bar
    // scrolls over the 400 that overflow.
    const int top = h > area.height() ? 0 : (area.height() - h) / 2;
    const int left = w > area.width() ? 0 : (area.width() - w) / 2;
    return QRect(left, top, w, h);
}

QRect PicViewArea::frameInView() const
{
    return frameGeometry().translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void PicViewArea::setFrameSize(const QSize &size, bool keepCentre)
{
    const QSize area = viewport()->size();
    const QRect old = frameGeometry();
    double fx = 0.5;
    double fy = 0.5;
    if (keepCentre && !old.isEmpty()) {
        // The area's centre as a fraction of the old frame; e.g. scroll 100, area width 800 and a
        // frame at x 0 of width 1600 give 0.3125, and at width 3200 the new value is 0.3125·3200 −
        // 400 = 600.
        fx = (horizontalScrollBar()->value() + area.width() / 2.0 - old.x()) / old.width();
        fy = (verticalScrollBar()->value() + area.height() / 2.0 - old.y()) / old.height();
    }
    mFrameSize = size.isValid() ? size : QSize();
    // The ranges must be set before the values below, which the scroll bars clamp to them.
    updateScrollBars();
    if (keepCentre) {
        const QRect now = frameGeometry();
        horizontalScrollBar()->setValue(int(now.x() + fx * now.width() - area.width() / 2.0));
        verticalScrollBar()->setValue(int(now.y() + fy * now.height() - area.height() / 2.0));
    } else {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
    viewport()->update();
}

void PicViewArea::updateScrollBars()
{
    const QSize area = viewport()->size();
    horizontalScrollBar()->setPageStep(std::max(1, area.width()));
    verticalScrollBar()->setPageStep(std::max(1, area.height()));
    horizontalScrollBar()->setRange(0, std::max(0, mFrameSize.width() - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, mFrameSize.height() - area.height()));
}

const QImage &PicViewArea::sourceFor(const QSize &size) const
{
    const QImage *source = &mPicture;
    for (int k = 0;; ++k) {
        // Halve while the half is still at least the frame's size: the copy drawn from is
        // then less than twice the frame, which bilinear drawing renders without aliasing.
        const int halfW = source->width() / 2;
        const int halfH = source->height() / 2;
        // Example: a 4000-wide picture for a 900-wide frame takes the halvings of 2000 and 1000
        // and stops there, because 500 is below 900.
        if (halfW < size.width() || halfH < size.height() || halfW < 1 || halfH < 1)
            return *source;
        // Halvings are made in order, each from the one before, so index k exists once all smaller
        // ones do, and each is built once per picture.
        if (k >= mHalvings.size())
            mHalvings.append(source->scaled(halfW, halfH, Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation));
        source = &mHalvings[k];
    }
}

void PicViewArea::paintEvent(QPaintEvent *event)
{
    const QRect frame = frameInView();
    if (mPicture.isNull() || frame.isEmpty())
        return;
    const QRect target = frame & event->rect();
    if (target.isEmpty())
        return;
    const QImage &source = sourceFor(frame.size());
    const double sx = double(source.width()) / frame.width();
    const double sy = double(source.height()) / frame.height();
    // The exposed rectangle in source pixels: its offset and size within the frame, times the
    // source-to-frame ratio.
    const QRectF from((target.x() - frame.x()) * sx, (target.y() - frame.y()) * sy,
                      target.width() * sx, target.height() * sy);
    QPainter p(viewport());
    // Enlarged three times and more, the picture's pixels are shown as squares: that is what
    // one zooms in for, and blurring them would hide it.
    p.setRenderHint(QPainter::SmoothPixmapTransform, sx > 1.0 / 3 || sy > 1.0 / 3);
    p.drawImage(QRectF(target), source, from);
}

void PicViewArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    emit areaResized();
}

void PicViewArea::scrollContentsBy(int, int)
{
    // Painting reads the scroll values itself, so a scroll repaints the whole viewport instead of
    // moving pixels.
    viewport()->update();
}

} // namespace lumora::media::ui
