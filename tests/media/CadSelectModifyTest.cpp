// Selecting in the drawing view (click, window, crossing, Shift, Escape) and the modify commands
// run by number on the selection with typed or snapped points, each one undo step.
#include "CadInteractionBench.h"
#include "media/cad/CadLayer.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <functional>

using namespace lumora;
using namespace lumora::media;
using cad::CadEntity;
using cad::CadKind;
using cad::CadShapes;

namespace {

struct ModifyCase
{
    const char *name;
    QList<int> selection;  // chosen before the command; none: the command asks
    int command;
    std::vector<const char *> input;
    std::function<void(const QVector<CadEntity> &)> check;
};

void expectLine(const CadEntity &e, double x1, double y1, double x2, double y2)
{
    ASSERT_EQ(e.kind, CadKind::Line);
    ASSERT_EQ(e.points.size(), 2);
    expectVertex(e.points[0], x1, y1);
    expectVertex(e.points[1], x2, y2);
}

QVector<CadEntity> sample()
{
    CadEntity locked = CadShapes::line(QPointF(0, 20), QPointF(10, 20));
    locked.layer = QStringLiteral("锁定");
    return {CadShapes::line(QPointF(0, 0), QPointF(10, 0)), CadShapes::circle(QPointF(30, 0), 5), locked,
            CadShapes::rectangle(QPointF(50, 0), QPointF(60, 10))};
}

TEST(CadSelectModify, EveryModifyCommandByNumberGivesExactGeometryAndUndoes)
{
    const std::vector<ModifyCase> cases = {
        {"erase skips the locked layer", {0, 2}, 311, {}, [](const auto &es) {
             ASSERT_EQ(es.size(), 3);
             EXPECT_EQ(es[0].kind, CadKind::Circle);
             expectLine(es[1], 0, 20, 10, 20);
         }},
        {"copy", {0}, 312, {"0,0", "@3,4"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 5);
             expectLine(es[0], 0, 0, 10, 0);
             expectLine(es[4], 3, 4, 13, 4);
         }},
        {"move two", {0, 1}, 313, {"0,0", "5,5"}, [](const auto &es) {
             expectLine(es[0], 5, 5, 15, 5);
             expectVertex(es[1].points[0], 35, 5);
         }},
        {"rotate by a typed angle", {0}, 314, {"0,0", "90"}, [](const auto &es) { expectLine(es[0], 0, 0, 0, 10); }},
        {"rotate by a point", {0}, 314, {"10,0", "10,5"}, [](const auto &es) { expectLine(es[0], 10, -10, 10, 0); }},
        {"scale by a factor", {1}, 315, {"30,0", "2"}, [](const auto &es) {
             EXPECT_EQ(es[1].radius, 10);
             expectVertex(es[1].points[0], 30, 0);
         }},
        {"scale by a point", {1}, 315, {"20,0", "@0,0.5"}, [](const auto &es) {
             EXPECT_EQ(es[1].radius, 2.5);
             expectVertex(es[1].points[0], 25, 0);
         }},
        {"mirror keeps the source by default", {0}, 316, {"0,5", "10,5", ""}, [](const auto &es) {
             ASSERT_EQ(es.size(), 5);
             expectLine(es[0], 0, 0, 10, 0);
             expectLine(es[4], 0, 10, 10, 10);
         }},
        {"mirror erasing the source", {0}, 316, {"0,5", "10,5", "Y"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 4);
             expectLine(es[0], 0, 10, 10, 10);
         }},
        {"explode a rectangle", {3}, 317, {}, [](const auto &es) {
             ASSERT_EQ(es.size(), 7);
             expectLine(es[3], 50, 0, 60, 0);
             for (int i = 3; i < 7; ++i)
                 EXPECT_EQ(es[i].kind, CadKind::Line);
         }},
        {"offset: distance, entity, side", {}, 319, {"2", "5,0", "5,1", ""}, [](const auto &es) {
             ASSERT_EQ(es.size(), 5);
             expectLine(es[4], 0, 2, 10, 2);
         }},
        {"move asks for objects first", {}, 313, {"30,5", "", "30,0", "@0,-10"}, [](const auto &es) {
             expectVertex(es[1].points[0], 30, -10);
             expectLine(es[0], 0, 0, 10, 0);
         }},
    };
    Bench b(sample());
    cad::CadLayer locked;
    locked.name = QStringLiteral("锁定");
    locked.locked = true;
    b.drawing.layersRef().append(locked);
    for (const ModifyCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<CadEntity> before = b.drawing.entities();
        const int steps = b.drawing.undoStack().index();
        b.draw->setSelection(c.selection);
        ASSERT_EQ(b.draw->selection(), c.selection);
        ASSERT_TRUE(b.draw->startCommand(c.command));
        b.type(c.input);
        EXPECT_EQ(b.draw->runningCommand(), 0) << b.history().toStdString();
        c.check(b.drawing.entities());
        EXPECT_TRUE(b.draw->selection().isEmpty());
        EXPECT_EQ(b.drawing.undoStack().index(), steps + 1);
        b.drawing.undoStack().undo();
        EXPECT_EQ(b.drawing.entities(), before);
    }
    EXPECT_TRUE(b.history().contains(QStringLiteral("1 个对象在锁定的图层上, 未修改。")));

    // Short names run here; bad values are refused with the step kept; Escape ends with nothing.
    b.draw->setSelection({1});
    b.type({"SC", "30,0", "-1", "0"});
    EXPECT_EQ(b.draw->runningCommand(), 315);
    EXPECT_TRUE(b.history().contains(QStringLiteral("数值必须大于零")));
    b.draw->cancel();
    b.draw->setSelection({0});
    b.type({"MI", "1,1", "1,1"});
    EXPECT_TRUE(b.history().contains(QStringLiteral("两点不能重合")));
    b.type({"2,2", "Q"});
    EXPECT_EQ(b.draw->prompt(), QStringLiteral("是否删除源对象?[是(Y)/否(N)] <N>:"));
    b.draw->cancel();
    EXPECT_EQ(b.draw->selection(), QList<int>{0});  // a cancelled command keeps the selection
    b.draw->clearSelection();
    b.type({"E", ""});  // nothing selected: Enter at "选择对象:" ends
    EXPECT_EQ(b.draw->runningCommand(), 0);
    EXPECT_EQ(b.drawing.entities(), sample());
}

// Sends a left-button press, moves and a release, as a drag or a click.
void drag(ui::CadView &view, const QPoint &from, const QPoint &to, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mousePress(&view, Qt::LeftButton, modifiers, from);
    if (from != to) {
        QTest::mouseMove(&view, (from + to) / 2);
        QTest::mouseMove(&view, to);
    }
    QTest::mouseRelease(&view, Qt::LeftButton, modifiers, to);
}

bool blueNear(const QImage &image, const QPoint &at)
{
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const QColor c = image.pixelColor(at + QPoint(dx, dy));
            if (c.blue() > 180 && c.red() < 120)
                return true;
        }
    return false;
}

TEST(CadSelectModify, MouseSelectsByClickWindowAndCrossingAndModifiesWithSnappedPoints)
{
    Bench b({CadShapes::line(QPointF(0, 0), QPointF(10, 0)), CadShapes::line(QPointF(5, 30), QPointF(40, 30)),
             CadShapes::circle(QPointF(80, 40), 5)});
    QSignalSpy changed(b.draw.get(), &ui::CadInteraction::selectionChanged);

    // To the right a window: only what lies entirely inside.
    drag(b.view, b.pixel(-5, -5), b.pixel(20, 35));
    EXPECT_EQ(b.draw->selection(), QList<int>{0});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QList<int>>(), QList<int>{0});
    const QImage shown = b.view.grab().toImage();
    EXPECT_TRUE(blueNear(shown, b.pixel(5, 0)));
    EXPECT_FALSE(blueNear(shown, b.pixel(30, 30)));

    // A layer turned off afterwards takes the highlight with its entities.
    cad::CadLayer zero;
    zero.name = QStringLiteral("0");
    zero.off = true;
    b.drawing.setLayer(zero);
    EXPECT_FALSE(blueNear(b.view.grab().toImage(), b.pixel(5, 0)));
    b.drawing.undoStack().undo();
    EXPECT_TRUE(blueNear(b.view.grab().toImage(), b.pixel(5, 0)));

    QTest::keyClick(&b.view, Qt::Key_Escape);
    EXPECT_TRUE(b.draw->selection().isEmpty());
    EXPECT_EQ(changed.size(), 2);

    // To the left a crossing: what it crosses too.
    drag(b.view, b.pixel(20, 35), b.pixel(-5, -5));
    EXPECT_EQ(b.draw->selection(), (QList<int>{0, 1}));
    // Shift+click takes an entity out, a click adds one, a click on nothing changes nothing.
    drag(b.view, b.pixel(30, 30), b.pixel(30, 30), Qt::ShiftModifier);
    EXPECT_EQ(b.draw->selection(), QList<int>{0});
    drag(b.view, b.pixel(85, 40), b.pixel(85, 40));
    EXPECT_EQ(b.draw->selection(), (QList<int>{0, 2}));
    drag(b.view, b.pixel(60, 10), b.pixel(60, 10));
    EXPECT_EQ(b.draw->selection(), (QList<int>{0, 2}));
    drag(b.view, b.pixel(-5, -5), b.pixel(20, 35), Qt::ShiftModifier);  // a window with Shift takes out
    EXPECT_EQ(b.draw->selection(), QList<int>{2});

    // A change in place keeps the selection; entities added or removed empty it, since its
    // indices would name other entities.
    b.drawing.changeEntities({2}, {CadShapes::circle(QPointF(80, 40), 6)});
    EXPECT_EQ(b.draw->selection(), QList<int>{2});
    const qsizetype announced = changed.size();
    b.drawing.addEntities({CadShapes::point(QPointF(1, 1))});
    EXPECT_TRUE(b.draw->selection().isEmpty());
    EXPECT_EQ(changed.size(), announced + 1);
    b.drawing.undoStack().undo();
    b.drawing.undoStack().undo();

        // Move by the mouse on the grid: the points are exact grid points.
    b.draw->startCommand(963);  // object snaps off
    b.draw->startCommand(953);  // grid snap on
    b.draw->setSelection({1});
    ASSERT_TRUE(b.draw->startCommand(313));
    EXPECT_EQ(b.draw->prompt(), QStringLiteral("指定基点:"));
    QTest::mouseMove(&b.view, b.pixel(10.3, 29.6));
    QTest::mouseClick(&b.view, Qt::LeftButton, Qt::NoModifier, b.pixel(10.3, 29.6));
    QTest::mouseMove(&b.view, b.pixel(19.8, 50.2));
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS"); !shots.isEmpty())
        b.view.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("cad-move.png")));
    QTest::mouseClick(&b.view, Qt::LeftButton, Qt::NoModifier, b.pixel(19.8, 50.2));
    EXPECT_EQ(b.draw->runningCommand(), 0);
    expectLine(b.drawing.entities()[1], 15, 50, 50, 50);

    // A command without a selection asks for one; the view's drag and the right button answer.
    ASSERT_TRUE(b.draw->startCommand(311));
    EXPECT_EQ(b.draw->prompt(), QStringLiteral("选择对象:"));
    drag(b.view, b.pixel(90, 50), b.pixel(70, 35));  // crossing the circle only
    EXPECT_EQ(b.draw->selection(), QList<int>{2});
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS"); !shots.isEmpty()) {
        QTest::mousePress(&b.view, Qt::LeftButton, Qt::NoModifier, b.pixel(60, 60));
        QTest::mouseMove(&b.view, b.pixel(30, 20));
        b.view.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("cad-crossing.png")));
        QTest::mouseRelease(&b.view, Qt::LeftButton, Qt::NoModifier, b.pixel(60, 60));
    }
    QTest::mouseClick(&b.view, Qt::RightButton, Qt::NoModifier, b.pixel(50, 50));
    EXPECT_EQ(b.draw->runningCommand(), 0);
    ASSERT_EQ(b.drawing.entities().size(), 2);
    EXPECT_TRUE(b.draw->selection().isEmpty());
    b.drawing.undoStack().undo();
    EXPECT_EQ(b.drawing.entities().size(), 3);
}

} // namespace
