// The picture viewer: zoom steps and their availability, the frame's placement, fitting with
// proportions, keys, turning, stepping through a folder, the printed page, and pictures that
// cannot be shown.
#include "PictureFixtures.h"

#include "media/ui/PicViewArea.h"
#include "media/ui/TFRPicView.h"
#include "platform/MessageRecorder.h"
#include "platform/MessageService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

using namespace lumora;
using namespace lumora::media::ui;

namespace {

struct Viewer
{
    Viewer()
    {
        view.resize(500, 400);
        view.show();
        QCoreApplication::processEvents();
    }
    bool enabled(const char *caption) const
    {
        QAction *a = view.command(QString::fromUtf8(caption));
        return a && a->isEnabled();
    }
    void run(const char *caption) const { view.command(QString::fromUtf8(caption))->trigger(); }
    QRect frame() const { return view.area()->frameGeometry(); }
    QSize viewport() const { return view.area()->viewport()->size(); }

    test::TempDir dir;
    MessageRecorder messages;
    ScopedMessageService service{&messages};
    TFRPicView view;
};

} // namespace

TEST(PicView, ZoomStepsAndTheirAvailability)
{
    Viewer v;
    ASSERT_TRUE(v.view.ShowPic(v.dir.write(QStringLiteral("a.png"),
                                           test::encoded(test::quarters(100, 80), "PNG"))));
    EXPECT_EQ(v.view.ZoomI(), 9);
    EXPECT_TRUE(v.view.followsArea());

    v.run("原图尺寸");
    EXPECT_FALSE(v.view.followsArea());
    EXPECT_EQ(v.frame().size(), QSize(100, 80));
    for (int i = 0; i < 6; ++i)
        v.run("放大");
    EXPECT_EQ(v.view.ZoomI(), 15);
    EXPECT_FALSE(v.enabled("放大"));
    EXPECT_TRUE(v.enabled("缩小"));
    EXPECT_EQ(v.frame().size(), QSize(1000, 800));
    v.run("放大");  // not available: nothing happens
    EXPECT_EQ(v.view.ZoomI(), 15);

    v.run("原图尺寸");
    EXPECT_TRUE(v.enabled("放大"));
    EXPECT_TRUE(v.enabled("缩小"));
    for (int i = 0; i < 8; ++i)
        v.run("缩小");
    EXPECT_EQ(v.view.ZoomI(), 1);
    EXPECT_FALSE(v.enabled("缩小"));
    EXPECT_TRUE(v.enabled("放大"));
    EXPECT_EQ(v.frame().size(), QSize(5, 4));  // trunc(100 × 0.05), trunc(80 × 0.05)

    v.run("原图尺寸");
    EXPECT_EQ(v.view.ZoomI(), 9);
    EXPECT_TRUE(v.enabled("放大"));
    EXPECT_TRUE(v.enabled("缩小"));

    // The toolbar in its order, the separators as empty captions, with the zoom commands' hints.
    QStringList captions;
    QStringList hints;
    for (QAction *a : v.view.findChild<QToolBar *>()->actions()) {
        captions.append(a->isSeparator() ? QString() : a->text());
        hints.append(a->isSeparator() ? QString() : a->toolTip());
    }
    EXPECT_EQ(captions, (QStringList{QStringLiteral("放大"), QStringLiteral("缩小"),
                                     QStringLiteral("原图尺寸"), QStringLiteral("适应窗口"), QString(),
                                     QStringLiteral("打印"), QString(), QStringLiteral("旋转"),
                                     QStringLiteral("上一张"), QStringLiteral("下一张")}));
    EXPECT_EQ(hints.mid(0, 4), (QStringList{QStringLiteral("放大"), QStringLiteral("缩小"),
                                            QStringLiteral("原图尺寸"), QStringLiteral("适应窗口大小")}));

    // Every factor of the table, step by step from the smallest.
    const double factors[] = {0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0, 5.0, 7.0, 10.0};
    for (int step = 1; step <= 15; ++step)
        EXPECT_DOUBLE_EQ(TFRPicView::zoomFactor(step), factors[step - 1]);
}

TEST(PicView, FittingKeepsProportionsAndZoomedFramesArePlacedByTheRule)
{
    Viewer v;
    ASSERT_TRUE(v.view.ShowPic(v.dir.write(QStringLiteral("wide.png"),
                                           test::encoded(test::quarters(400, 100), "PNG"))));
    // Fitted: as wide as the area, a quarter as high, centred.
    const QSize area = v.viewport();
    QRect f = v.frame();
    EXPECT_EQ(f.width(), area.width());
    EXPECT_EQ(f.height(), area.width() / 4);
    EXPECT_EQ(f.top(), (area.height() - f.height()) / 2);
    EXPECT_EQ(f.left(), 0);
    // The window changes: the frame follows, proportions kept.
    v.view.resize(300, 500);
    QCoreApplication::processEvents();
    f = v.frame();
    EXPECT_EQ(f.width(), v.viewport().width());
    EXPECT_EQ(f.height(), v.viewport().width() / 4);

    // A frame higher than the area only: at the top, centred across.
    ASSERT_TRUE(v.view.ShowPic(v.dir.write(QStringLiteral("tall.png"),
                                           test::encoded(test::quarters(40, 300), "PNG"))));
    v.run("原图尺寸");
    v.run("放大");
    v.run("放大");  // 2.0: 80 × 600
    f = v.frame();
    ASSERT_EQ(f.size(), QSize(80, 600));
    EXPECT_GT(f.height(), v.viewport().height());
    EXPECT_EQ(f.top(), 0);
    EXPECT_EQ(f.left(), (v.viewport().width() - 80) / 2);
    EXPECT_GT(v.view.area()->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(v.view.area()->horizontalScrollBar()->maximum(), 0);

    // A new picture gets the current step applied to its own size, not the old frame's shape.
    ASSERT_TRUE(v.view.ShowPic(v.dir.write(QStringLiteral("small.png"),
                                           test::encoded(test::quarters(30, 20), "PNG"))));
    EXPECT_EQ(v.view.ZoomI(), 11);
    EXPECT_EQ(v.frame().size(), QSize(60, 40));
    EXPECT_EQ(v.frame().topLeft(),
              QPoint((v.viewport().width() - 60) / 2, (v.viewport().height() - 40) / 2));

    // "适应窗口" fits again and keeps the step.
    v.run("适应窗口");
    EXPECT_TRUE(v.view.followsArea());
    EXPECT_EQ(v.view.ZoomI(), 11);
    f = v.frame();
    EXPECT_EQ(f.width() * 2, f.height() * 3);
    EXPECT_TRUE(f.width() == v.viewport().width() || f.height() == v.viewport().height());
}

TEST(PicView, KeysZoomScrollAndSizeNaturally)
{
    Viewer v;
    ASSERT_TRUE(v.view.ShowPic(v.dir.write(QStringLiteral("a.png"),
                                           test::encoded(test::quarters(300, 200), "PNG"))));
    QWidget *area = v.view.area();
    // "/" while the frame follows the area: the step becomes 9, nothing visible changes.
    v.run("放大");
    v.run("适应窗口");
    const QRect fitted = v.frame();
    QTest::keyClick(area, Qt::Key_Slash);
    EXPECT_EQ(v.view.ZoomI(), 9);
    EXPECT_TRUE(v.view.followsArea());
    EXPECT_EQ(v.frame(), fitted);

    QTest::keyClick(area, Qt::Key_Equal);
    EXPECT_EQ(v.view.ZoomI(), 10);
    QTest::keyClick(area, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(v.view.ZoomI(), 11);
    EXPECT_EQ(v.frame().size(), QSize(600, 400));
    QTest::keyClick(area, Qt::Key_Minus);
    EXPECT_EQ(v.view.ZoomI(), 10);
    QTest::keyClick(area, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(v.view.ZoomI(), 9);
    // "/" on a zoomed frame shows the natural size.
    v.run("放大");
    QTest::keyClick(area, Qt::Key_Slash);
    EXPECT_EQ(v.view.ZoomI(), 9);
    EXPECT_EQ(v.frame().size(), QSize(300, 200));

    // Arrows scroll a line, Page Down a page.
    for (int i = 0; i < 4; ++i)
        v.run("放大");  // 5.0: 1500 × 1000
    QScrollBar *vertical = v.view.area()->verticalScrollBar();
    QScrollBar *horizontal = v.view.area()->horizontalScrollBar();
    vertical->setValue(0);
    horizontal->setValue(0);
    QTest::keyClick(area, Qt::Key_Down);
    EXPECT_EQ(vertical->value(), vertical->singleStep());
    QTest::keyClick(area, Qt::Key_Right);
    EXPECT_EQ(horizontal->value(), horizontal->singleStep());
    ASSERT_GT(vertical->maximum(), vertical->singleStep() + vertical->pageStep());
    QTest::keyClick(area, Qt::Key_PageDown);
    EXPECT_EQ(vertical->value(), vertical->singleStep() + vertical->pageStep());
    EXPECT_EQ(vertical->pageStep(), v.viewport().height());
    QTest::keyClick(area, Qt::Key_PageUp);
    EXPECT_EQ(vertical->value(), vertical->singleStep());

    // Fifteen steps never pass the table; the keys stop where the commands are unavailable.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(area, Qt::Key_Equal);
    EXPECT_EQ(v.view.ZoomI(), 15);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(area, Qt::Key_Minus);
    EXPECT_EQ(v.view.ZoomI(), 1);
}

TEST(PicView, DrawsTheVisiblePartOfALargeEnlargement)
{
    Viewer v;
    ASSERT_TRUE(v.view.ShowPic(v.dir.write(QStringLiteral("big.png"),
                                           test::encoded(test::quarters(2000, 1600), "PNG"))));
    // Fitted, the four quarters show in their places.
    QImage shot = v.view.area()->viewport()->grab().toImage();
    QRect f = v.view.area()->frameInView();
    EXPECT_EQ(shot.pixelColor(f.left() + 5, f.top() + 5), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(f.right() - 5, f.bottom() - 5), QColor(Qt::yellow));

    // Ten times: a frame of 20,000 × 16,000 pixels; what is drawn is the part in view.
    for (int i = 0; i < 6; ++i)
        v.run("放大");
    ASSERT_EQ(v.view.ZoomI(), 15);
    EXPECT_EQ(v.frame().size(), QSize(20000, 16000));
    QScrollBar *vertical = v.view.area()->verticalScrollBar();
    QScrollBar *horizontal = v.view.area()->horizontalScrollBar();
    // Zooming kept the centre where the four quarters meet.
    shot = v.view.area()->viewport()->grab().toImage();
    const QPoint centre(shot.width() / 2, shot.height() / 2);
    EXPECT_EQ(shot.pixelColor(centre - QPoint(30, 30)), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(centre + QPoint(30, 30)), QColor(Qt::yellow));
    horizontal->setValue(horizontal->maximum());
    vertical->setValue(0);
    shot = v.view.area()->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(shot.width() - 3, 3), QColor(Qt::green));
    horizontal->setValue(0);
    vertical->setValue(vertical->maximum());
    shot = v.view.area()->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(3, shot.height() - 3), QColor(Qt::blue));

    // Small frames are drawn from a halving no more than twice their size.
    const QImage &source = v.view.area()->sourceFor(QSize(200, 160));
    EXPECT_EQ(source.size(), QSize(250, 200));
    EXPECT_EQ(&v.view.area()->sourceFor(QSize(2000, 1600)), &v.view.area()->picture());
}

TEST(PicView, TurnsTheViewNotTheFile)
{
    Viewer v;
    const QByteArray bytes = test::encoded(test::halves(60, 30, Qt::red, Qt::blue), "PNG");
    const QString path = v.dir.write(QStringLiteral("turn.png"), bytes);
    ASSERT_TRUE(v.view.ShowPic(path));
    EXPECT_TRUE(v.enabled("旋转"));
    v.run("原图尺寸");
    v.run("旋转");
    EXPECT_EQ(v.view.rotation(), 1);
    EXPECT_EQ(v.view.picture().size(), QSize(30, 60));
    // A quarter turn clockwise brings the left side to the top.
    EXPECT_EQ(v.view.picture().pixelColor(15, 5), QColor(Qt::red));
    EXPECT_EQ(v.view.picture().pixelColor(15, 55), QColor(Qt::blue));
    EXPECT_EQ(v.frame().size(), QSize(30, 60));
    v.run("旋转");
    EXPECT_EQ(v.view.picture().pixelColor(5, 15), QColor(Qt::blue));
    v.run("旋转");
    v.run("旋转");
    EXPECT_EQ(v.view.rotation(), 0);
    EXPECT_EQ(v.view.picture().pixelColor(5, 15), QColor(Qt::red));
    EXPECT_EQ(test::readAll(path), bytes);

    // The page: the picture as shown, as large as fits, proportions kept, centred.
    v.run("旋转");
    QImage page(200, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    ASSERT_TRUE(v.view.paintPage(painter, QRectF(0, 0, 200, 200)));
    painter.end();
    EXPECT_EQ(page.pixelColor(20, 100), QColor(Qt::white));  // left of the 100 × 200 picture
    EXPECT_EQ(page.pixelColor(100, 20), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(100, 180), QColor(Qt::blue));
    EXPECT_EQ(page.pixelColor(180, 100), QColor(Qt::white));

    // A new picture starts upright.
    ASSERT_TRUE(v.view.ShowPic(path));
    EXPECT_EQ(v.view.rotation(), 0);
}

TEST(PicView, StepsThroughTheFolderOfAPictureKeptOutside)
{
    Viewer v;
    const QByteArray png = test::encoded(test::quarters(20, 20), "PNG");
    for (const char *name : {"p10.png", "p2.png", "p1.jpg", "readme.txt"})
        v.dir.write(QString::fromLatin1(name), png);
    const QString broken = v.dir.write(QStringLiteral("p3.png"), QByteArrayLiteral("broken"));

    // Without browsing (a working file of the project), no stepping.
    ASSERT_TRUE(v.view.ShowPic(v.dir.file(QStringLiteral("p1.jpg"))));
    EXPECT_FALSE(v.enabled("上一张"));
    EXPECT_FALSE(v.enabled("下一张"));

    v.view.setFolderBrowsing(true);
    EXPECT_FALSE(v.enabled("上一张"));
    EXPECT_TRUE(v.enabled("下一张"));
    const auto shown = [&v] { return QFileInfo(v.view.PicFileName).fileName(); };
    v.run("下一张");
    EXPECT_EQ(shown(), QStringLiteral("p2.png"));
    v.run("下一张");
    // The damaged one is named and the picture before stays; the next step goes past it.
    EXPECT_EQ(shown(), QStringLiteral("p3.png"));
    EXPECT_TRUE(v.messages.last().text.contains(broken));
    EXPECT_FALSE(v.view.picture().isNull());
    v.run("下一张");
    EXPECT_EQ(shown(), QStringLiteral("p10.png"));
    EXPECT_FALSE(v.enabled("下一张"));
    EXPECT_TRUE(v.enabled("上一张"));
    v.run("上一张");
    EXPECT_EQ(shown(), QStringLiteral("p3.png"));
}

TEST(PicView, AMissingOrDamagedFileKeepsThePictureShown)
{
    Viewer v;
    const QString good = v.dir.write(QStringLiteral("good.png"),
                                     test::encoded(test::quarters(64, 48), "PNG"));
    ASSERT_TRUE(v.view.ShowPic(good));
    v.run("原图尺寸");
    v.run("放大");
    const QRect frame = v.frame();

    const QString missing = v.dir.file(QStringLiteral("missing.jpg"));
    EXPECT_FALSE(v.view.ShowPic(missing));
    EXPECT_EQ(v.messages.last().text, QStringLiteral("没有找到文件:") + missing);
    EXPECT_EQ(v.messages.last().title, kTitleError);
    EXPECT_EQ(v.view.PicFileName, missing);

    const QString huge = v.dir.write(QStringLiteral("huge.bmp"), test::bmpHeader(12000, 11000));
    EXPECT_FALSE(v.view.ShowPic(huge));
    EXPECT_TRUE(v.messages.last().text.contains(huge));
    EXPECT_TRUE(v.messages.last().text.contains(QStringLiteral("图片太大")));

    EXPECT_EQ(v.view.picture().size(), QSize(64, 48));
    EXPECT_EQ(v.frame(), frame);
    EXPECT_EQ(v.view.ZoomI(), 10);
    // Printing needs the window's handler; without it the command is unavailable.
    EXPECT_FALSE(v.enabled("打印"));
    int printed = 0;
    v.view.setPrintHandler([&printed] { ++printed; });
    EXPECT_TRUE(v.enabled("打印"));
    v.run("打印");
    EXPECT_EQ(printed, 1);
}
