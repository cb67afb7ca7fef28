// Drawing in the view by command numbers: typed points, the mouse with object snaps, ortho and
// grid snap, the keyboard going to the command line, one undo step per command.
#include "media/cad/CadDrawing.h"
#include "media/cad/CadShapes.h"
#include "media/ui/CadInteraction.h"
#include "media/ui/CadView.h"
#include "CadInteractionBench.h"
#include "platform/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

using namespace lumora;
using namespace lumora::media;
using cad::CadEntity;
using cad::CadKind;
using cad::CadVertex;

namespace {

// command is the number passed to startCommand, input the lines submitted one by one, and check
// sees only the entities this case added.
struct TypedCase
{
    const char *name;
    int command;
    std::vector<const char *> input;
    std::function<void(const QVector<CadEntity> &)> check;
};

// Every case runs on the same bench and is undone at its end, so each one starts from the same
// drawing.
TEST(CadInteraction, DrawsEveryCommandFromTypedInputAsOneUndoStep)
{
    const std::vector<TypedCase> cases = {
        {"point", 201, {"3,4"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             EXPECT_EQ(es[0].kind, CadKind::Point);
             expectVertex(es[0].points[0], 3, 4);
         }},
        {"line, relative and polar", 205, {"0,0", "100,0", "@0,50", "@10<180", ""}, [](const auto &es) {
             ASSERT_EQ(es.size(), 3);
             expectVertex(es[0].points[0], 0, 0);
             // "@0,50" is taken from the last point (100,0), so the second segment ends at
             // (100,50).
             expectVertex(es[1].points[1], 100, 50);
             // "@10<180" is a distance of 10 at 180 degrees from (100,50), giving (90,50);
             // compared exactly, with no tolerance.
             EXPECT_EQ(es[2].points[1], (CadVertex{90, 50, 0}));
         }},
        {"line closed", 205, {"0,0", "10,0", "10,10", "c"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 3);
             // "c" closes the line back to its first point, so the third segment ends at (0,0).
             expectVertex(es[2].points[1], 0, 0);
         }},
        {"line with a step taken back", 205, {"0,0", "10,0", "20,20", "U", "10,10", ""}, [](const auto &es) {
             // "U" takes back the segment to (20,20), so the next point continues from (10,0) and
             // only two segments remain.
             ASSERT_EQ(es.size(), 2);
             expectVertex(es[1].points[1], 10, 10);
         }},
        {"polyline with width, closed", 209, {"0,0", "W", "0.5", "@10,0", "@0,10", "C"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             EXPECT_EQ(es[0].kind, CadKind::Polyline);
             // Closing sets bit 1 of flags instead of repeating the first vertex, so only three
             // vertices are stored.
             EXPECT_EQ(es[0].flags & 1, 1);
             EXPECT_EQ(es[0].width, 0.5);
             EXPECT_EQ(es[0].points, (QVector<CadVertex>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
         }},
        {"polyline with tangent arcs", 209, {"0,0", "10,0", "A", "20,10", "10,20", "L", "0,20", ""},
         [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             const double quarter = std::tan(std::numbers::pi / 8);  // a quarter circle's bulge
             const QVector<CadVertex> &v = es[0].points;
             ASSERT_EQ(v.size(), 5);
             EXPECT_EQ(v[0].bulge, 0);
             // A vertex's bulge shapes the segment from it to the next vertex, tan of a quarter of
             // the included angle. (10,0)→(20,10) and (20,10)→(10,20) are quarter circles; the
             // segments before and after them are straight.
             EXPECT_NEAR(v[1].bulge, quarter, 1e-12);
             EXPECT_NEAR(v[2].bulge, quarter, 1e-12);
             EXPECT_EQ(v[3].bulge, 0);
             EXPECT_EQ(v[4], (CadVertex{0, 20, 0}));
         }},
        {"polygon", 210, {"6", "0,0", "I", "10"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             ASSERT_EQ(es[0].points.size(), 6);
             // The check only shows that vertex 3 lies at distance 10 from the centre (0,0).
             EXPECT_NEAR(std::hypot(es[0].points[3].x, es[0].points[3].y), 10, 1e-9);
         }},
        {"rectangle", 212, {"0,0", "@30,20"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             // The corners (0,0) and (0,0)+(30,20) give four vertices in this order, starting from
             // the first corner.
             EXPECT_EQ(es[0].points, (QVector<CadVertex>{{0, 0, 0}, {30, 0, 0}, {30, 20, 0}, {0, 20, 0}}));
         }},
        {"arc through three points", 229, {"10,0", "0,10", "-10,0"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             EXPECT_EQ(es[0].kind, CadKind::Arc);
             // (10,0), (0,10) and (-10,0) lie on the circle of radius 10 about the origin, so the
             // arc runs from 0 to 180 degrees through (0,10).
             expectVertex(es[0].points[0], 0, 0);
             EXPECT_NEAR(es[0].radius, 10, 1e-12);
             EXPECT_NEAR(es[0].angle1, 0, 1e-9);
             EXPECT_NEAR(es[0].angle2, 180, 1e-9);
         }},
        {"circle centre radius", 221, {"5,5", "3"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             EXPECT_EQ(es[0].radius, 3);
         }},
        {"circle centre, diameter option", 221, {"5,5", "D", "8"}, [](const auto &es) { EXPECT_EQ(es.value(0).radius, 4); }},
        {"circle centre diameter", 222, {"0,0", "10"}, [](const auto &es) { EXPECT_EQ(es.value(0).radius, 5); }},
        {"circle radius by a point", 221, {"1,1", "@3,4"}, [](const auto &es) { EXPECT_EQ(es.value(0).radius, 5); }},
        {"circle two points", 223, {"0,0", "10,0"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             // The two points are a diameter: the centre is their midpoint (5,0) and the radius
             // half of their distance 10.
             expectVertex(es[0].points[0], 5, 0);
             EXPECT_EQ(es[0].radius, 5);
         }},
        {"circle three points", 224, {"10,0", "0,10", "-10,0"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             EXPECT_NEAR(es[0].radius, 10, 1e-12);
         }},
        {"Chinese text", 245, {"1,2", "3.5", "30", "钢筋隐蔽验收 Φ12@150"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             EXPECT_EQ(es[0].kind, CadKind::Text);
             EXPECT_EQ(es[0].text, QStringLiteral("钢筋隐蔽验收 Φ12@150"));
             // The inputs are taken in order as insertion point, height, rotation and then the
             // text itself.
             EXPECT_EQ(es[0].height, 3.5);
             EXPECT_EQ(es[0].rotation, 30);
             expectVertex(es[0].points[0], 1, 2);
         }},
        {"linear dimension", 320, {"0,0", "100,20", "50,40"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             EXPECT_EQ(es[0].kind, CadKind::Dimension);
             EXPECT_EQ(es[0].flags, 0);
             // The stored order is the dimension line's point (100,40), the picked location
             // (50,40), then the two measured points; the first takes the second measured point's
             // x and the picked y.
             EXPECT_EQ(es[0].points, (QVector<CadVertex>{{100, 40, 0}, {50, 40, 0}, {0, 0, 0}, {100, 20, 0}}));
         }},
        {"aligned dimension", 321, {"0,0", "30,40", "-8,6"}, [](const auto &es) {
             ASSERT_EQ(es.size(), 1);
             EXPECT_EQ(es[0].flags, 1);
             // Measured (0,0)-(30,40) is 50 long with normal (-0.8,0.6); (-8,6) lies 6.4+3.6=10
             // along it, so the line moves to (30,40)+10·(-0.8,0.6) = (22,46).
             expectVertex(es[0].points[0], 22, 46);
         }},
        {"survey coordinates stay exact", 205, {"500000.5,3000000.25", "@100<0", "@0.25,-0.25", ""},
         [](const auto &es) {
             ASSERT_EQ(es.size(), 2);
             // 500000.5+100 and the quarters below are exact in binary and the polar angle is 0,
             // so exact equality holds even at survey-sized coordinates.
             EXPECT_EQ(es[0].points[1], (CadVertex{500100.5, 3000000.25, 0}));
             EXPECT_EQ(es[1].points[1], (CadVertex{500100.75, 3000000, 0}));
         }},
    };
    // One line is there from the start, so each case's entities are those past the count recorded
    // before it.
    Bench b({cad::CadShapes::line(QPointF(-5, -5), QPointF(-4, -4))});
    // The layer is set once; every entity any case adds must carry it.
    b.draw->setCurrentLayer(QStringLiteral("标注"));
    for (const TypedCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QVector<CadEntity> before = b.drawing.entities();
        const int steps = b.drawing.undoStack().index();
        ASSERT_TRUE(b.draw->startCommand(c.command));
        b.type(c.input);
        // 0 means the command ended with its input; the history is printed when it did not.
        EXPECT_EQ(b.draw->runningCommand(), 0) << b.history().toStdString();
        ASSERT_GE(b.drawing.entities().size(), before.size());
        // Added entities are taken from the end, so this relies on commands appending.
        const QVector<CadEntity> added = b.drawing.entities().mid(before.size());
        for (const CadEntity &e : added)
            EXPECT_EQ(e.layer, QStringLiteral("标注"));
        c.check(added);
        // However many entities a command adds, it makes exactly one undo step.
        EXPECT_EQ(b.drawing.undoStack().index(), steps + 1);
        b.drawing.undoStack().undo();
        // Undoing that step must give back the drawing exactly, which the next case relies on.
        EXPECT_EQ(b.drawing.entities(), before);
    }
}

TEST(CadInteraction, RefusesBadInputAndKeepsAskingWithAPrompt)
{
    Bench b;
    // 212 is the rectangle command of the typed cases above.
    ASSERT_TRUE(b.draw->startCommand(212));
    const QString first = b.draw->prompt();
    // "nan,1" is reported as an invalid value, "1e300,5" as out of range, and "zz" is refused too;
    // the unchanged prompt shows the command is still at its first step.
    b.type({"nan,1", "1e300,5", "zz"});
    EXPECT_EQ(b.draw->runningCommand(), 212);
    EXPECT_EQ(b.draw->prompt(), first);
    EXPECT_TRUE(b.history().contains(QStringLiteral("无效的数值")));
    EXPECT_TRUE(b.history().contains(QStringLiteral("数值超出范围")));
    b.type({"0,0", "0,10"});  // no width: refused
    EXPECT_EQ(b.draw->runningCommand(), 212);
    // (5,10) gives a 5 by 10 rectangle, the only entity so far.
    b.type({"5,10"});
    EXPECT_EQ(b.drawing.entities().size(), 1);

    // A circle needs a positive radius, a polygon a whole number of sides; three points on one
    // line make no arc.
    b.draw->startCommand(221);
    // Both -2 and 0 are refused, so the circle command is still waiting after them.
    b.type({"0,0", "-2", "0"});
    EXPECT_EQ(b.draw->runningCommand(), 221);
    b.draw->startCommand(210);  // starting another command ends the first
    b.type({"2.5", "2"});
    EXPECT_EQ(b.draw->runningCommand(), 210);
    b.draw->startCommand(229);
    // (0,0), (1,1) and (2,2) lie on one line, so the command stays running.
    b.type({"0,0", "1,1", "2,2"});
    EXPECT_EQ(b.draw->runningCommand(), 229);
    b.draw->cancel();
    EXPECT_EQ(b.draw->runningCommand(), 0);
    // Cancelling keeps nothing from the unfinished commands; only the rectangle remains.
    EXPECT_EQ(b.drawing.entities().size(), 1);

    // Idle: short names start commands; the window's own commands are handed back to it.
    QSignalSpy requested(b.draw.get(), &ui::CadInteraction::commandRequested);
    b.type({"LA"});
    ASSERT_EQ(requested.size(), 1);
    // "LA" is not run here but handed back as a request for 801, and startCommand(801) below
    // refuses it.
    EXPECT_EQ(requested[0][0].toInt(), 801);
    b.type({"rec"});
    EXPECT_EQ(b.draw->runningCommand(), 212);
    b.draw->cancel();
    // The last command started was 212, through "rec".
    b.type({""});  // Enter alone repeats the last command
    EXPECT_EQ(b.draw->runningCommand(), 212);
    b.draw->cancel();
    b.type({"什么"});
    EXPECT_TRUE(b.history().contains(QStringLiteral("未知命令")));
    EXPECT_FALSE(b.draw->startCommand(801));
}

TEST(CadInteraction, HatchesBlocksAndPictures)
{
    CadEntity frame = cad::CadShapes::rectangle(QPointF(0, 0), QPointF(40, 30));
    // The rectangle spans (0,0)-(40,30), the circle lies at (80,20) with radius 10, and the line
    // lies inside the rectangle.
    Bench b({frame, cad::CadShapes::circle(QPointF(80, 20), 10), cad::CadShapes::line(QPointF(2, 2), QPointF(8, 8))});

    // Picked on its edge: a line-family pattern with scale and angle.
    b.draw->startCommand(246);
    b.type({"500,500"});  // nothing there
    EXPECT_EQ(b.draw->runningCommand(), 246);
    // (20,0) lies on the rectangle's bottom edge; the pattern name is stored upper-cased and the
    // boundary loop takes the rectangle's four sides.
    b.type({"20,0", "ansi31", "2", "45"});
    ASSERT_EQ(b.drawing.entities().size(), 4);
    const CadEntity hatch = b.drawing.entities().last();
    EXPECT_EQ(hatch.kind, CadKind::Hatch);
    EXPECT_EQ(hatch.name, QStringLiteral("ANSI31"));
    EXPECT_EQ(hatch.patternScale, 2);
    EXPECT_EQ(hatch.patternAngle, 45);
    EXPECT_EQ(hatch.loops.value(0).edges.size(), 4);
    // Picked inside the circle: solid.
    b.draw->startCommand(246);
    b.type({"82,21", "SOLID"});
    ASSERT_EQ(b.drawing.entities().size(), 5);
    EXPECT_TRUE(b.drawing.entities().last().solidFill);
    // The boundary edge takes the circle's radius of 10.
    EXPECT_EQ(b.drawing.entities().last().loops.value(0).edges.value(0).radius, 10);

    // Make a block of what lies inside a window: the entities become one insert, one undo step.
    const int steps = b.drawing.undoStack().index();
    b.draw->startCommand(257);
    // The window (-1,-1)-(41,31) takes the rectangle, the line and the first hatch, but not the
    // circle at (80,20) or its solid hatch, so the entities go from 5 to 5-3+1 = 3.
    b.type({"", "柱/1", "基础", "1,1", "-1,-1", "41,31"});
    EXPECT_EQ(b.draw->runningCommand(), 0) << b.history().toStdString();
    const cad::CadBlock *block = b.drawing.block(QStringLiteral("基础"));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->entities.size(), 3);  // rectangle, line and the rectangle's hatch
    EXPECT_EQ(b.drawing.entities().size(), 3);
    EXPECT_EQ(b.drawing.entities().last().kind, CadKind::Insert);
    EXPECT_EQ(b.drawing.undoStack().index(), steps + 1);
    b.drawing.undoStack().undo();
    EXPECT_FALSE(b.drawing.block(QStringLiteral("基础")));
    EXPECT_EQ(b.drawing.entities().size(), 5);
    // Redo puts the block back for the insert below.
    b.drawing.undoStack().redo();

    // Insert it again: name by default, point, scale, rotation.
    b.draw->startCommand(252);
    // The empty line after the unknown name takes the default, here the block just made; then come
    // point, scale 2 and rotation 90.
    b.type({"无此块", "", "100,100", "2", "90"});
    const CadEntity in = b.drawing.entities().last();
    EXPECT_EQ(in.kind, CadKind::Insert);
    EXPECT_EQ(in.name, QStringLiteral("基础"));
    EXPECT_EQ(in.scaleX, 2);
    EXPECT_EQ(in.rotation, 90);
    expectVertex(in.points[0], 100, 100);

    // A picture through the file dialog; formats without a decoder are refused by name.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("现场照片.png"));
    QImage image(32, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(png));
    QFile wmf(dir.filePath(QStringLiteral("标志.wmf")));
    ASSERT_TRUE(wmf.open(QIODevice::WriteOnly));
    wmf.write("not really");
    wmf.close();
    MessageRecorder recorder;
    // The recorder takes the place of the message service while scope lives, and answerFile sets
    // the file the dialog returns.
    ScopedMessageService scope(&recorder);
    const qsizetype count = b.drawing.entities().size();
    recorder.answerFile(wmf.fileName());
    b.draw->startCommand(253);
    // The WMF file is refused before the command starts, with a message naming the format.
    EXPECT_EQ(b.draw->runningCommand(), 0);
    ASSERT_EQ(recorder.messages().size(), 1);
    EXPECT_TRUE(recorder.last().text.contains(QStringLiteral("WMF")));
    // A missing file gives a second message and starts nothing.
    recorder.answerFile(dir.filePath(QStringLiteral("不存在.png")));
    b.draw->startCommand(253);
    EXPECT_EQ(recorder.messages().size(), 2);
    recorder.answerFile(png);
    b.draw->startCommand(253);
    b.type({"10,10", "0.5"});
    ASSERT_EQ(b.drawing.entities().size(), count + 1);
    const CadEntity pic = b.drawing.entities().last();
    EXPECT_EQ(pic.kind, CadKind::Image);
    EXPECT_EQ(pic.name, png);
    // width and height hold the picture's pixel size, 32 by 16.
    EXPECT_EQ(pic.width, 32);
    EXPECT_EQ(pic.height, 16);
    EXPECT_EQ(pic.points[1], (CadVertex{0.5, 0, 0}));
}

TEST(CadInteraction, MouseTakesSnappedOrthoAndGridPoints)
{
    Bench b({cad::CadShapes::line(QPointF(0, 0), QPointF(100, 0)),
             cad::CadShapes::circle(QPointF(50, 40), 10)});
    // Starting a command must emit stateChanged at least once.
    QSignalSpy changed(b.draw.get(), &ui::CadInteraction::stateChanged);
    ASSERT_TRUE(b.draw->startCommand(205));
    EXPECT_GE(changed.size(), 1);
    // Near the line's end: the end exactly.
    QTest::mouseMove(&b.view, b.pixel(100, 0) + QPoint(4, -3));
    // The cursor is a few pixels off the line's end, and the point taken is the end itself, as the
    // check of es[2] below shows.
    QTest::mouseClick(&b.view, Qt::LeftButton, Qt::NoModifier, b.pixel(100, 0) + QPoint(4, -3));
    // Over the circle's outline: its centre.
    QTest::mouseMove(&b.view, b.pixel(60, 40) + QPoint(1, 2));
    // The point taken here is checked as (50,40) in es[2] below.
    QTest::mouseClick(&b.view, Qt::LeftButton, Qt::NoModifier, b.pixel(60, 40) + QPoint(1, 2));
    // Ortho on: the next point level with the last.
    EXPECT_TRUE(b.draw->isToggle(295));
    EXPECT_FALSE(b.draw->isChecked(295));
    b.draw->startCommand(295);
    EXPECT_TRUE(b.draw->isChecked(295));
    EXPECT_EQ(b.draw->runningCommand(), 205);  // a toggle does not end the command
    QTest::mouseMove(&b.view, b.pixel(20, 47));
    // With ortho on from (50,40), the click near (20,47) keeps y at 40.
    QTest::mouseClick(&b.view, Qt::LeftButton, Qt::NoModifier, b.pixel(20, 47));
    // A distance typed goes towards the cursor: 15 to the left, ortho kept.
    QTest::mouseMove(&b.view, b.pixel(0, 43));
    // The cursor at (0,43) lies to the left of the last point, so the typed 15 goes left along the
    // ortho direction.
    b.type({"15"});
    // The right button ends the line.
    QTest::mouseClick(&b.view, Qt::RightButton, Qt::NoModifier, b.pixel(0, 43));
    EXPECT_EQ(b.draw->runningCommand(), 0);
    const QVector<CadEntity> &es = b.drawing.entities();
    // Two entities were there before, plus three line segments.
    ASSERT_EQ(es.size(), 5);
    EXPECT_EQ(es[2].points[0], (CadVertex{100, 0, 0}));
    EXPECT_EQ(es[2].points[1], (CadVertex{50, 40, 0}));
    EXPECT_EQ(es[3].points[1].y, 40);
    // x comes from a pixel position, so it is only near 20.
    EXPECT_NEAR(es[3].points[1].x, 20, 0.5);
    EXPECT_EQ(es[4].points[1], (CadVertex{es[3].points[1].x - 15, 40, 0}));

    // Object snaps off, grid snap on: whole multiples of the grid; Escape keeps what was drawn.
    b.draw->startCommand(295);
    b.draw->startCommand(963);
    // 295 is toggled off again, 963 off and 953 on, as the checks below confirm.
    b.draw->startCommand(953);
    b.draw->setGridSpacing(5);
    EXPECT_FALSE(b.draw->isChecked(963));
    EXPECT_TRUE(b.draw->isChecked(953));
    b.draw->startCommand(205);
    QTest::mouseClick(&b.view, Qt::LeftButton, Qt::NoModifier, b.pixel(11.1, 21.6));
    // With spacing 5, (11.1,21.6) goes to (10,20) and (34.2,8.9) to (35,10).
    QTest::mouseClick(&b.view, Qt::LeftButton, Qt::NoModifier, b.pixel(34.2, 8.9));
    QTest::keyClick(&b.view, Qt::Key_Escape);
    EXPECT_EQ(b.draw->runningCommand(), 0);
    ASSERT_EQ(es.size(), 6);
    EXPECT_EQ(es[5].points, (QVector<CadVertex>{{10, 20, 0}, {35, 10, 0}}));

    // The function keys toggle the aids.
    QTest::keyClick(&b.view, Qt::Key_F8);
    EXPECT_TRUE(b.draw->isChecked(295));
    QTest::keyClick(&b.view, Qt::Key_F8);
    EXPECT_FALSE(b.draw->isChecked(295));

    // Typing in the view goes to the command line.
    QTest::keyClicks(&b.view, QStringLiteral("c"));
    QTest::keyClick(&b.view, Qt::Key_Return);
    // "c" with Return in the view starts 221, the circle command of the typed cases.
    EXPECT_EQ(b.draw->runningCommand(), 221);
    QTest::keyClicks(&b.view, QStringLiteral("-20,-5"));
    QTest::keyClick(&b.view, Qt::Key_Return);
    QTest::keyClicks(&b.view, QStringLiteral("2.5"));
    // Enter on the keypad submits as Return does; the centre (-20,-5) and radius 2.5 make the
    // circle.
    QTest::keyClick(&b.view, Qt::Key_Enter);
    ASSERT_EQ(es.size(), 7);
    EXPECT_EQ(es[6].radius, 2.5);
    // After the command ends, the prompt label shows the idle prompt again.
    EXPECT_EQ(b.draw->commandLine()->findChild<QLabel *>(QStringLiteral("cadPrompt"))->text(), QStringLiteral("命令:"));

    // A text step hands the focus to the command line, where the input method composes.
    b.draw->commandLine()->show();
    b.draw->startCommand(245);
    // The two empty answers take the defaults, which give the height of 2.5 checked below.
    b.type({"0,0", "", ""});
    EXPECT_EQ(b.draw->commandLine()->focusWidget(), b.draw->commandLine()->findChild<QLineEdit *>(QStringLiteral("cadInput")));
    b.type({"说明: 板底筋"});
    EXPECT_EQ(es.last().text, QStringLiteral("说明: 板底筋"));
    EXPECT_EQ(es.last().height, 2.5);

    if (const QByteArray shots = qgetenv("LUMORA_SHOTS"); !shots.isEmpty()) {
        b.draw->startCommand(952);
        // 963 is toggled back on, and a rectangle is begun at (-5,-5), so the picture shows a
        // command in progress.
        b.draw->startCommand(963);
        b.draw->startCommand(212);
        b.type({"-5,-5"});
        QTest::mouseMove(&b.view, b.pixel(60, 40) + QPoint(1, 2));
        b.view.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("cad-draw.png")));
    }
}

// A clerk's sketch typed on the command line: a slab section with its hatch, the bottom bars,
// two dimensions and a Chinese note. With LUMORA_SHOTS set the view and its command line are
// left there as a picture.
TEST(CadInteraction, SketchesASlabSectionFromTheCommandLine)
{
    cad::CadDrawing drawing;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    // The view and the command line share one column, with the command line held at 35 pixels.
    auto *view = new ui::CadView;
    view->setDrawing(&drawing);
    ui::CadInteraction draw(view);
    column->addWidget(view, 1);
    draw.commandLine()->setFixedHeight(35);
    column->addWidget(draw.commandLine());
    window.resize(800, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The slab is 3000 by 120; the hatch is picked at (1500,0) on its bottom edge; the bars are a
    // polyline of width 8 from (100,25), 2800 long; the second dimension measures the vertical
    // right edge.
    const char *script[] = {
        "REC", "0,0", "@3000,120",
        "H", "1500,0", "ANSI31", "20", "0",
        "PL", "100,25", "W", "8", "@2800,0", "",
        "C", "150,95", "8",
        "DLI", "0,0", "3000,0", "1500,-300",
        "DLI", "3000,0", "3000,120", "3300,60",
        "T", "0,400", "100", "0", "3层顶板 板厚120, 底筋Φ10@150",
    };
    for (const char *line : script)
        draw.submit(QString::fromUtf8(line));
    EXPECT_EQ(draw.runningCommand(), 0);
    const QVector<CadEntity> &es = drawing.entities();
    ASSERT_EQ(es.size(), 7);
    const CadKind kinds[] = {CadKind::Polyline, CadKind::Hatch, CadKind::Polyline, CadKind::Circle,
                             CadKind::Dimension, CadKind::Dimension, CadKind::Text};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(es[i].kind, kinds[i]) << i;
    // The second dimension measures from (3000,0) to (3000,120), which gives it a rotation of 90.
    EXPECT_EQ(es[5].rotation, 90);
    // Seven commands run on a new drawing, so the undo stack holds seven steps.
    EXPECT_EQ(drawing.undoStack().index(), 7);
    view->zoomExtents();
    draw.startCommand(205);
    draw.submit(QStringLiteral("0,120"));
    // A line is begun at (0,120) and the cursor moved, so the picture shows it being drawn.
    QTest::mouseMove(view, view->worldToPixel(QPointF(1504, 118)).toPoint());
    // In the 35-pixel area the history is hidden; the last message stands before the prompt.
    draw.submit(QStringLiteral("k"));
    const QString label = draw.commandLine()->findChild<QLabel *>(QStringLiteral("cadPrompt"))->text();
    // "k" is no option of the line command; the message shows the input upper-cased.
    EXPECT_TRUE(label.startsWith(QStringLiteral("无效的选项: K"))) << label.toStdString();
    EXPECT_TRUE(label.endsWith(draw.prompt())) << label.toStdString();
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS"); !shots.isEmpty())
        window.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("cad-slab.png")));
    draw.cancel();
    EXPECT_EQ(es.size(), 7);  // a line of one point leaves nothing
}

} // namespace
