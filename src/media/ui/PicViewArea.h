#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QList>

namespace lumora::media::ui {

// The scrolling area of the picture viewer: the workspace colour with the frame on it, the
// frame being the picture stretched to a given size. The frame is not a widget and no
// enlargement of the picture is ever made: a repaint draws the part of the frame inside the
// area straight from the picture, so a picture shown ten times its size costs what the window
// shows, not what the frame would hold.
//
// For smaller frames the picture is drawn from a halved copy at most twice the frame's size
// (halvings made once per picture, when first needed, a third of the picture's memory in all),
// so that fitting a large photograph into the window looks smooth and still repaints fast.
//
// Placement: a frame higher than the area sits at the top, one wider at the left; in a
// direction where it fits it is centred. A frame larger than the area is scrolled over.
class PicViewArea : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit PicViewArea(QWidget *parent = nullptr);

    // The picture the frame shows; the frame keeps its size until setFrameSize.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return mPicture; }

    // Gives the frame a new size. With `keepCentre` the point of the picture at the centre of
    // the area stays there (zooming); otherwise the area scrolls to the top left.
    void setFrameSize(const QSize &size, bool keepCentre);
    QSize frameSize() const { return mFrameSize; }

    // The frame's place in the area's content (scrolling not counted), by the placement rule.
    QRect frameGeometry() const;
    // The frame's place in the visible area: frameGeometry() less the scrolled distance.
    QRect frameInView() const;

    // The picture copy a frame of `size` is drawn from: the picture itself or a halving of it.
    const QImage &sourceFor(const QSize &size) const;

signals:
    // The visible area changed its size (the window or the scroll bars).
    void areaResized();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();

    QImage mPicture;
    mutable QList<QImage> mHalvings;  // mHalvings[k]: the picture at 1 / 2^(k+1)
    QSize mFrameSize;
};

} // namespace lumora::media::ui
