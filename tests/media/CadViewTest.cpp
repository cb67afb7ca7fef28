// The drawing's view: the wheel zooms about the point under the cursor, a middle-button drag and
// the arrow keys pan, Home shows the whole drawing; survey coordinates keep their place.
// With LUMORA_SHOTS set to a folder the test leaves a picture of the view there.
#include "CadDrawingSample.h"

#include "media/cad/CadDrawing.h"
#include "media/ui/CadView.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <QWheelEvent>

using namespace lumora::media;

namespace {

void expectNear(const QPointF &a, const QPointF &b, double tolerance)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

TEST(CadView, WheelZoomsAboutTheCursorAndPansByDragAndKeys)
{
    cad::CadDrawing drawing;
    lumora::test::fillSampleDrawing(drawing);
    drawing.entitiesRef().removeAt(1);  // the sample's one line already far out
    // Far out at survey coordinates (direction vectors of pictures and ellipses stay).
    for (cad::CadEntity &e : drawing.entitiesRef()) {
        for (cad::CadVertex &v : e.points)
            if ((e.kind != cad::CadKind::Image && e.kind != cad::CadKind::Ellipse) || &v == &e.points[0])
                v.x += 500000, v.y += 3000000;
        for (cad::CadHatchLoop &loop : e.loops)
            for (cad::CadHatchEdge &h : loop.edges) {
                h.x1 += 500000, h.x2 += 500000, h.cx += 500000;
                h.y1 += 3000000, h.y2 += 3000000, h.cy += 3000000;
            }
    }
    ui::CadView view;
    view.resize(640, 400);
    view.setDrawing(&drawing);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QRectF box = drawing.extents();
    EXPECT_TRUE(QRectF(view.rect()).contains(view.worldToPixel(box.topLeft())));
    EXPECT_TRUE(QRectF(view.rect()).contains(view.worldToPixel(box.bottomRight())));

    const QPointF cursor(123.5, 77.25);
    const QPointF under = view.pixelToWorld(cursor);
    const double before = view.scale();
    QWheelEvent wheel(cursor, view.mapToGlobal(cursor), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    EXPECT_NEAR(view.scale(), before * 1.5625, before * 1e-9);
    expectNear(view.worldToPixel(under), cursor, 1e-6);

    // A middle-button drag moves the drawing with the mouse.
    const QPointF worldAtStart = view.pixelToWorld(QPointF(300, 200));
    QTest::mousePress(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(300, 200));
    QTest::mouseMove(&view, QPoint(340, 170));
    QTest::mouseRelease(&view, Qt::MiddleButton, Qt::NoModifier, QPoint(340, 170));
    expectNear(view.worldToPixel(worldAtStart), QPointF(340, 170), 1e-6);

    QTest::keyClick(&view, Qt::Key_Left);
    expectNear(view.worldToPixel(worldAtStart), QPointF(340 + 50, 170), 1e-6);
    QTest::keyClick(&view, Qt::Key_Home);
    EXPECT_TRUE(QRectF(view.rect()).contains(view.worldToPixel(box.center())));

    if (const QByteArray shots = qgetenv("LUMORA_SHOTS"); !shots.isEmpty())
        view.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("cad-view.png")));
}

} // namespace

namespace {

// A pan or wheel step shows the kept picture moved and scaled at once, the sharp picture soon
// after: the line stays under the same world point in both.
TEST(CadView, StepsShowTheKeptPictureAtOnceAndTheSharpOneAfterAPause)
{
    cad::CadDrawing drawing;
    cad::CadEntity line;
    line.kind = cad::CadKind::Line;
    line.points = {{500000, 3000000, 0}, {500100, 3000000, 0}};
    line.lineweight = 200;  // 2 mm: several pixels wide
    drawing.entitiesRef() = {line};
    ui::CadView view;
    view.resize(400, 300);
    view.setDrawing(&drawing);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.grab();
    EXPECT_TRUE(view.pictureIsSharp());

    view.zoomAt(QPointF(150, 120), 1.25);
    view.panPixels(QPointF(10, -7));
    EXPECT_FALSE(view.pictureIsSharp());
    const QPoint on = view.worldToPixel(QPointF(500040, 3000000)).toPoint();
    const QImage quick = view.grab().toImage();
    EXPECT_LT(qGray(quick.pixel(on)), 128);
    EXPECT_GT(qGray(quick.pixel(on + QPoint(0, 40))), 200);
    QTest::qWait(ui::CadView::kSharpDelayMs * 3);
    const QImage sharp = view.grab().toImage();
    EXPECT_TRUE(view.pictureIsSharp());
    EXPECT_LT(qGray(sharp.pixel(on)), 128);
}

} // namespace
