#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVector>

class QRubberBand;

namespace lumora::media::ui {

class CadView;

// Zoom and pan commands of the drawing editor over its view: whole drawing, in, out, previous
// view, window zoom (two corners), real-time zoom (drag up to zoom in, down to zoom out),
// real-time pan (drag) and pan by two points. The interactive ones take the left mouse button in
// the view while they run (Escape or the right button ends them); everything else goes on to the
// view and the drawing commands. Views are remembered for "前一屏": before each zoom or pan of a
// command and before a burst of wheel steps.
class VecadNavigator : public QObject
{
    Q_OBJECT

public:
    enum class Mode { None, ZoomWindow, ZoomRealtime, PanRealtime, PanPoint };

    explicit VecadNavigator(CadView *view, QObject *parent = nullptr);

    void zoomExtents();
    void zoomBy(double factor);
    // Back to the view before the last zoom or pan; false when there is none.
    bool zoomPrevious();
    // Shows the world rectangle as large as the view allows.
    void zoomToWorld(const QRectF &world);
    void start(Mode mode);
    void cancel();
    Mode mode() const { return mMode; }

    // The world rectangle the view shows.
    QRectF visibleWorld() const;

signals:
    // A line for the command line (the prompt of the running mode).
    void prompt(const QString &text);
    void modeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ViewState
    {
        QPointF center;
        double scale = 1;
    };
    void remember();
    void restore(const ViewState &state);
    ViewState current() const;

    QPointer<CadView> mView;
    Mode mMode = Mode::None;
    QVector<ViewState> mHistory;
    QRubberBand *mBand = nullptr;
    bool mDragging = false;
    bool mHaveFirst = false;
    QPointF mFirst;   // pixels
    QPointF mLast;    // pixels
    QElapsedTimer mLastWheel;
};

} // namespace lumora::media::ui
