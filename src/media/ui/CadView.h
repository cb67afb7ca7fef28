#pragma once

#include "media/cad/CadDrawing.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

class QTimer;

#include <functional>

namespace lumora::media::ui {

// The drawing's view: paints the drawing through the renderer on white paper and lets the user
// look around it. The wheel zooms about the point under the cursor, a middle-button drag pans,
// and the keys + and - zoom, the arrow keys pan and Home shows the whole drawing. The view keeps
// its centre in world coordinates (double precision) and a scale in pixels per drawing unit.
// The picture is rendered once per change of drawing, size or view and kept; a pan in progress
// moves the kept picture until the button is released. A pan or zoom step first shows the kept
// picture moved and scaled to the new view (a few milliseconds on any drawing) and renders the
// sharp picture once the steps pause for `kSharpDelayMs`.
class CadView : public QWidget
{
    Q_OBJECT

public:
    explicit CadView(QWidget *parent = nullptr);

    static constexpr int kSharpDelayMs = 40;

    void setDrawing(cad::CadDrawing *drawing);
    cad::CadDrawing *drawing() const { return mDrawing; }

    // Shows the whole drawing (its extent with a margin); a drawing without extent shows the
    // unit square.
    void zoomExtents();
    // Zooms by `factor` keeping the world point under `pixel` where it is.
    void zoomAt(const QPointF &pixel, double factor);
    void panPixels(const QPointF &delta);

    // Paints over the kept picture after every repaint (rubber bands, snap markers, the grid);
    // empty for none. The picture itself is not redrawn for it.
    void setOverlay(std::function<void(QPainter &)> paint) { mOverlay = std::move(paint); }

    QPointF worldToPixel(const QPointF &world) const;
    QPointF pixelToWorld(const QPointF &pixel) const;
    double scale() const { return mScale; }

    // Whether the kept picture was rendered for the view as it is now (false right after a pan
    // or zoom step, until the sharp picture follows).
    bool pictureIsSharp() const { return mPictureValid && !mQuick; }

signals:
    // The world position under the cursor, for the status bar.
    void cursorMoved(const QPointF &world);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void invalidate();
    // The view moved: show the kept picture moved and scaled now, the sharp one soon.
    void viewMoved();
    QRectF visibleWorld() const;

    QPointer<cad::CadDrawing> mDrawing;
    QPointF mCenter{0, 0};
    double mScale = 1;
    QImage mPicture;
    bool mPictureValid = false;
    bool mQuick = false;
    QPointF mPictureCenter;
    double mPictureScale = 1;
    QTimer *mSharpTimer = nullptr;
    bool mPanning = false;
    QPointF mPanStart;
    QPointF mPanOffset;
    std::function<void(QPainter &)> mOverlay;
};

} // namespace lumora::media::ui
