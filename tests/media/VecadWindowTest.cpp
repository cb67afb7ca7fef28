// The drawing editor window: menus and toolbars built from the command table in their order,
// the disabled entries, shortcuts, the layout, combos that set the current style, zoom, pan and
// undo by number, the strings file and the recent list, the file commands with their questions,
// and the export into a table. With LUMORA_SHOTS set to a folder the test leaves a picture of the
// window there.
#include "CadDrawingSample.h"

#include "base/TDirServer.h"
#include "cell/TCell.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/DxfWriter.h"
#include "media/ui/CadInteraction.h"
#include "media/ui/CadPropertiesPanel.h"
#include "media/ui/CadView.h"
#include "media/ui/TFR_Vecad.h"
#include "media/ui/VecadCommandTable.h"
#include "media/ui/VecadNavigator.h"
#include "media/ui/VecadRecentList.h"
#include "media/ui/VecadStrings.h"
#include "platform/MessageRecorder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QTimer>
#include <QSplitter>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace lumora;
using namespace lumora::media;
using ui::TFR_Vecad;
using ui::VecadCommandTable;

namespace {

// Flattens a menu into one caption per entry, so a whole menu can be compared as one joined
// string: a separator becomes "|", a submenu gives its title and any other entry gives its text.
QStringList captions(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("|") : a->menu() ? a->menu()->title() : a->text());
    return out;
}

// Looks up a top-level menu by its exact title, accelerator ampersand included, and gives nullptr
// when no title matches.
QMenu *menuTitled(const QMenuBar *bar, const QString &title)
{
    for (QAction *a : bar->actions())
        if (a->menu() && a->menu()->title() == title)
            return a->menu();
    return nullptr;
}

// Builds a two-point line at z 0 between the given ends, with the given colour number.
cad::CadEntity lineOf(double x1, double y1, double x2, double y2, int color = 256)
{
    cad::CadEntity e;
    e.kind = cad::CadKind::Line;
    e.color = color;
    e.points = {{x1, y1, 0}, {x2, y2, 0}};
    return e;
}

// Each test gets a fresh temporary root, a strings file and a directory server under it, and a
// shown window parented to a plain widget. The window's questions and file dialogs go to the
// recorder, whose queued answers a test sets before the command that asks.
class VecadWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Written before the directory server and the window exist, so the window created below
        // finds the file under support.
        root.write(QStringLiteral("support/Vecad_Strings.txt"),
                   QStringLiteral("245 = \"文字\"\n245 = \"后面的不算\"\n246 = \"填充\n").toUtf8());
        dirs = std::make_unique<TDirServer>(root.file(QStringLiteral("support")));
        // The fixture owns the directory server, and TearDown uninstalls it only after the
        // window's parent is gone.
        TDirServer::setInstance(dirs.get());
        main = std::make_unique<QWidget>();
        w = TFR_Vecad::instance(main.get());
        w->resize(1100, 760);
        w->show();
        // Waits until the window is exposed, so toolbar positions and widget widths hold their
        // real values before any test reads them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    void TearDown() override
    {
        // Marks the drawing's undo stack clean before the parent widget is destroyed, so no
        // unsaved drawing is left behind; w is checked first because the window may already be
        // gone.
        if (w)
            w->drawing()->undoStack().setClean();
        main.reset();
        TDirServer::setInstance(nullptr);
        // Resets the process-wide current strings to none, so later tests start without the
        // fixture's texts.
        ui::VecadStrings::setCurrent({});
    }
    // Writes a DXF under the root: the shared sample drawing, or, when sample is false, just two
    // lines, a horizontal one in the default colour and a vertical one in colour 1. A failed write
    // is reported, but the path is still returned.
    QString writeDxf(const QString &name, bool sample = true)
    {
        cad::CadDrawing d;
        d.clear();
        if (sample)
            test::fillSampleDrawing(d);
        else
            d.entitiesRef() = {lineOf(0, 0, 100, 0), lineOf(0, 0, 0, 50, 1)};
        const QString path = root.file(name);
        EXPECT_TRUE(cad::DxfWriter::writeFile(path, d));
        return path;
    }

    test::TempDir root;
    // Declared before service, which holds its address, so the service is destroyed first and
    // never points at a destroyed recorder.
    MessageRecorder messages;
    ScopedMessageService service{&messages};
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<QWidget> main;
    // A QPointer, so TearDown can tell whether the window still exists before it touches the
    // drawing.
    QPointer<TFR_Vecad> w;
};

TEST_F(VecadWindow, MenusAndToolbarsComeFromTheCommandTableInTheirOrder)
{
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Lumora工程资料软件-CAD工具"));
    QStringList titles;
    for (QAction *a : w->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("文件(&F)"), QStringLiteral("编辑(&E)"), QStringLiteral("视图(&V)"),
                                   QStringLiteral("格式(&T)"), QStringLiteral("绘图(&D)")}));
    // Entries are joined with spaces and separators appear as "|", so one string fixes both the
    // captions and where the separators fall.
    EXPECT_EQ(captions(menuTitled(w->menuBar(), QStringLiteral("文件(&F)"))).join(u' '),
              QStringLiteral("新建 打开... 历史... 保存 另保存... | 打印设置... 打印预览... 打印... | 插入图形到表格 "
                             "插入为浮动图片 退出"));
    EXPECT_EQ(captions(menuTitled(w->menuBar(), QStringLiteral("编辑(&E)"))).join(u' '),
              QStringLiteral("后退 重做 | 剪切 复制 粘贴 | 属性... | 拷贝 移动 旋转 缩放 镜像 偏移 炸开 合并 | 删除"));
    EXPECT_EQ(captions(menuTitled(w->menuBar(), QStringLiteral("视图(&V)"))).join(u' '),
              QStringLiteral("实时缩放 前一屏 窗口缩放 全部 缩小 放大 缩放选择物体 | 平移 定点平移 | 页面..."));
    EXPECT_EQ(captions(menuTitled(w->menuBar(), QStringLiteral("格式(&T)"))).join(u' '),
              QStringLiteral("图层... 图层管理... 颜色... 线型... 线宽... | 文字类型... 点类型... 多重线类型... "
                             "参照管理... 图像管理... 页..."));
    // The strings file renamed 245 (the first of its two lines); its line without the closing
    // quote left 246 as built in.
    EXPECT_EQ(captions(menuTitled(w->menuBar(), QStringLiteral("绘图(&D)"))).join(u' '),
              QStringLiteral("线 射线 构造线 多重线 | 多义线 多边形... 正方形 | 圆弧 圆 曲线 椭圆 | 点 文字 填充... "
                             "线性标注 对齐标注 | 生成块... 插入块... 插入图像..."));

    // Left out of this editor: shown, never enabled, and not run by number.
    for (int n : {206, 207, 208, 809, 242, 211, 318, 808, 256, 255}) {
        ASSERT_NE(w->commandAction(n), nullptr) << n;
        EXPECT_FALSE(w->commandAction(n)->isEnabled()) << n;
        EXPECT_FALSE(w->runCommand(n)) << n;
    }
    // Shortcuts.
    const std::pair<int, const char *> keys[] = {{301, "Ctrl+Z"}, {302, "Ctrl+Y"}, {303, "Ctrl+X"},
                                                  {304, "Ctrl+C"}, {305, "Ctrl+V"}, {106, "Ctrl+W"},
                                                  {102, "Ctrl+E"}};
    for (const auto &[n, key] : keys)
        EXPECT_EQ(w->commandAction(n)->shortcut(), QKeySequence(QString::fromLatin1(key))) << n;

    // Toolbars: three across the top from top to bottom, two down the left.
    auto *frame = w->findChild<QMainWindow *>();
    ASSERT_NE(frame, nullptr);
    // Starting at -1 lets the first bar pass at y 0; each later bar must lie lower than the one
    // before, which fixes the top-to-bottom order.
    int lastY = -1;
    for (const char *name : {"ToolBar1", "ToolBar7", "ToolBar2"}) {
        QToolBar *bar = w->toolBar(QString::fromLatin1(name));
        ASSERT_NE(bar, nullptr) << name;
        EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea) << name;
        EXPECT_GT(bar->y(), lastY) << name;
        lastY = bar->y();
    }
    for (const char *name : {"ToolBar3", "ToolBar4"})
        EXPECT_EQ(frame->toolBarArea(w->toolBar(QString::fromLatin1(name))), Qt::LeftToolBarArea) << name;
    EXPECT_LT(w->toolBar(QStringLiteral("ToolBar3"))->x(), w->toolBar(QStringLiteral("ToolBar4"))->x());
    // Describes a toolbar as a string: "|" for a separator, the object name for a combo box, and
    // otherwise the action's data, which is its command number as text.
    auto numbers = [](QToolBar *bar) {
        QStringList out;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator())
                out << QStringLiteral("|");
            else if (auto *box = qobject_cast<QComboBox *>(bar->widgetForAction(a)))
                out << box->objectName();
            else
                out << a->data().toString();
        }
        return out.join(u' ');
    };
    EXPECT_EQ(numbers(w->toolBar(QStringLiteral("ToolBar1"))),
              QStringLiteral("1001 1002 1003 1004 1007 | 901 903 106 102 111 107 105 Combo102 807 Combo105"));
    EXPECT_EQ(numbers(w->toolBar(QStringLiteral("ToolBar7"))),
              QStringLiteral("303 304 305 301 302 290 291 292 293 294 295 952 953 963"));
    EXPECT_EQ(numbers(w->toolBar(QStringLiteral("ToolBar2"))), QStringLiteral("801 802 Combo101 804 Combo103 805 Combo104"));
    EXPECT_EQ(numbers(w->toolBar(QStringLiteral("ToolBar4"))), QStringLiteral("311 304 313 314 315 316 317 318 319 320"));
    // Combos 101 to 105 are layer, colour, linetype, lineweight and text style, as the combo test
    // uses them, and each is 200 pixels wide.
    for (int type = 101; type <= 105; ++type)
        EXPECT_EQ(w->combo(type)->width(), 200) << type;

    // Status bar 300 + 50; the command line sits in the area below the view.
    EXPECT_EQ(w->statusPanel(0)->width(), 300);
    EXPECT_EQ(w->statusPanel(1)->width(), 50);
    EXPECT_TRUE(w->interaction()->commandLine()->isVisible());
    // The command line's parent is the area named CommandLineArea, which is 35 pixels high.
    EXPECT_EQ(w->interaction()->commandLine()->parentWidget()->objectName(), QStringLiteral("CommandLineArea"));
    EXPECT_EQ(w->interaction()->commandLine()->parentWidget()->height(), 35);

    // Without a table the export is not offered.
    EXPECT_FALSE(w->commandAction(VecadCommandTable::Export)->isEnabled());
    // Export writes into the table in Cell1; with no table there, the action is disabled and
    // running it by number fails.
    EXPECT_FALSE(w->runCommand(VecadCommandTable::Export));

    if (const QByteArray shots = qgetenv("LUMORA_SHOTS"); !shots.isEmpty())
        w->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("vecad-window.png")));
}

TEST_F(VecadWindow, ZoomPanAndUndoRunByNumber)
{
    cad::CadDrawing *d = w->drawing();
    // Both lines are added as one step, so a single undo (301) removes them and a single redo
    // (302) brings them back.
    d->addEntities({lineOf(0, 0, 100, 0), lineOf(0, 0, 0, 100)});
    EXPECT_EQ(d->entities().size(), 2);
    EXPECT_TRUE(w->commandAction(301)->isEnabled());
    EXPECT_TRUE(w->runCommand(301));
    EXPECT_EQ(d->entities().size(), 0);
    EXPECT_TRUE(w->runCommand(302));
    EXPECT_EQ(d->entities().size(), 2);

    ui::CadView *v = w->view();
    // 102 frames the whole drawing, and the scale it sets is the reference for the zoom steps
    // below.
    ASSERT_TRUE(w->runCommand(102));
    const double whole = v->scale();
    const QRectF all = w->navigator()->visibleWorld();
    EXPECT_TRUE(all.contains(QRectF(0, 0, 100, 100)));
    ASSERT_TRUE(w->runCommand(104));
    EXPECT_DOUBLE_EQ(v->scale(), whole * 2);
    // 104 doubled the scale, and two runs of 103 halve it twice: whole × 2 / 2 / 2 = whole / 2.
    ASSERT_TRUE(w->runCommand(103));
    ASSERT_TRUE(w->runCommand(103));
    EXPECT_DOUBLE_EQ(v->scale(), whole / 2);
    // 前一屏 walks back through the views.
    ASSERT_TRUE(w->runCommand(105));
    // The views so far were whole, whole × 2, whole and whole / 2. Each 105 steps back one view:
    // first whole, then whole × 2, then the first view after 102, whose centre matches the framed
    // drawing.
    EXPECT_NEAR(v->scale(), whole, whole * 1e-9);
    ASSERT_TRUE(w->runCommand(105));
    EXPECT_NEAR(v->scale(), whole * 2, whole * 1e-9);
    ASSERT_TRUE(w->runCommand(105));
    EXPECT_NEAR(v->scale(), whole, whole * 1e-9);
    EXPECT_NEAR(w->navigator()->visibleWorld().center().x(), all.center().x(), 1e-6);

    // 窗口缩放 frames the two corners clicked.
    ASSERT_TRUE(w->runCommand(106));
    // World points (10, 10) and (30, 20) turned into the pixels to click, so the framed view must
    // centre on their midpoint (20, 15).
    const QPoint a = v->worldToPixel({10, 10}).toPoint(), b = v->worldToPixel({30, 20}).toPoint();
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, b);
    const QRectF framed = w->navigator()->visibleWorld();
    EXPECT_NEAR(framed.center().x(), 20, 0.5);
    EXPECT_NEAR(framed.center().y(), 15, 0.5);
    EXPECT_TRUE(framed.width() < 30 || framed.height() < 15) << "fits the frame tightly on one side";
    // The second click ends the command, and the navigator's mode returns to None.
    EXPECT_EQ(w->navigator()->mode(), ui::VecadNavigator::Mode::None);

    // 定点平移 moves the drawing by the two points.
    ASSERT_TRUE(w->runCommand(112));
    // Clicks at (100, 100) and then (140, 130) move the drawing by (40, 30) pixels, so world (0,
    // 0) lands that far from where it was.
    const QPointF before = v->worldToPixel({0, 0});
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, QPoint(140, 130));
    const QPointF after = v->worldToPixel({0, 0});
    EXPECT_NEAR(after.x() - before.x(), 40, 1e-6);
    EXPECT_NEAR(after.y() - before.y(), 30, 1e-6);

    // Moving the mouse shows the coordinates, 3 decimals in 10 characters each.
    const QPointF world = v->pixelToWorld(QPointF(200, 150));
    QTest::mouseMove(v, QPoint(200, 150));
    // Each coordinate is right-aligned in 10 characters with 3 decimals; for example 12.5 gives "
    // 12.500".
    EXPECT_EQ(w->statusPanel(0)->text(),
              QStringLiteral("%1, %2").arg(world.x(), 10, 'f', 3).arg(world.y(), 10, 'f', 3));

    // Commands the window does not run go to the drawing commands, which report when they have
    // none of that number.
    EXPECT_EQ(w->runCommand(205), w->interaction()->startCommand(205));
    EXPECT_FALSE(w->runCommand(99999));
}

// "特性" opens the properties panel in a dock beside the view; it follows the view's selection.
// The layer dialog is the window's own too, not a command the drawing commands lack.
TEST_F(VecadWindow, PropertiesPanelFollowsTheViewsSelection)
{
    cad::CadDrawing *d = w->drawing();
    d->addEntities({lineOf(0, 0, 100, 0), lineOf(0, 0, 0, 100)});
    // The panel does not exist until 807 runs.
    EXPECT_EQ(w->findChild<ui::CadPropertiesPanel *>(), nullptr);
    ASSERT_TRUE(w->runCommand(807));
    auto *panel = w->findChild<ui::CadPropertiesPanel *>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisibleTo(w));
    EXPECT_TRUE(panel->selection().isEmpty());
    // A selection set through the interaction reaches the panel with no further call.
    w->interaction()->setSelection({1});
    EXPECT_EQ(panel->selection(), QList<int>{1});
    w->interaction()->setSelection({0, 1});
    EXPECT_EQ(panel->selection(), (QList<int>{0, 1}));
    // 属性... shows the same panel again after it was closed.
    panel->parentWidget()->hide();
    ASSERT_TRUE(w->runCommand(306));
    EXPECT_EQ(w->findChildren<ui::CadPropertiesPanel *>().size(), 1);
    EXPECT_TRUE(panel->isVisibleTo(w));
}

TEST_F(VecadWindow, CombosShowTheDrawingsTablesAndSetTheCurrentStyle)
{
    const QString path = writeDxf(QStringLiteral("sample.dxf"));
    ASSERT_TRUE(w->openDrawing(path));
    cad::CadDrawing *d = w->drawing();
    QComboBox *layers = w->combo(101);
    ASSERT_EQ(layers->count(), d->layers().size());
    const int pick = layers->count() - 1;
    layers->setCurrentIndex(pick);
    // setCurrentIndex alone does not emit activated, which Qt emits only for a user's choice, so
    // the test emits it to run the window's handler.
    emit layers->activated(pick);
    EXPECT_EQ(d->current().layer, d->layers().at(pick).name);

    QComboBox *colors = w->combo(102);
    // Colour entries carry the colour number as item data, so findData(1) finds colour 1;
    // lineweight entries likewise carry their weight.
    const int red = colors->findData(1);
    ASSERT_GE(red, 0);
    colors->setCurrentIndex(red);
    emit colors->activated(red);
    EXPECT_EQ(d->current().color, 1);

    QComboBox *weights = w->combo(104);
    const int w50 = weights->findData(50);
    ASSERT_GE(w50, 0);
    weights->setCurrentIndex(w50);
    emit weights->activated(w50);
    EXPECT_EQ(d->current().lineweight, 50);

    QComboBox *styles = w->combo(105);
    ASSERT_EQ(styles->count(), d->textStyles().size());
    QComboBox *types = w->combo(103);
    ASSERT_EQ(types->count(), d->linetypes().size());
    const int lastType = types->count() - 1;
    types->setCurrentIndex(lastType);
    emit types->activated(lastType);
    EXPECT_EQ(d->current().linetype, d->linetypes().at(lastType).name);

    // 新建 empties the tables; a current layer that is gone falls back to "0".
    w->runCommand(VecadCommandTable::New);
    EXPECT_EQ(d->current().layer, QStringLiteral("0"));
    EXPECT_EQ(w->combo(101)->currentText(), QStringLiteral("0"));
}

TEST(VecadStrings, FirstLineOfANumberWinsAndUnquotedLinesAreSkipped)
{
    const QByteArray file =
        "\\ a comment line\n"
        "\n"
        "10 = \"第一\"\n"
        "10 = \"第二\"\n"
        " 11= \"有 = 号和\"引号\"\"  \r\n"
        "12 = 没有引号\n"
        "13 = \"没有结尾的引号\n"
        "14 = \"结尾之后还有字\" 字\n"
        "x15 = \"编号不是数\"\n"
        "16 = \"\"\n"
        "17 \"没有等号\"\n";
    const QMap<int, QString> texts = ui::VecadStrings::parse(file);
    EXPECT_EQ(texts.value(10), QStringLiteral("第一"));
    EXPECT_EQ(texts.value(11), QStringLiteral("有 = 号和\"引号\""));
    // An empty quoted text is kept as an entry, unlike a line that is left out: contains(16) is
    // true.
    EXPECT_EQ(texts.value(16), QString());
    EXPECT_TRUE(texts.contains(16));
    EXPECT_EQ(texts.keys(), (QList<int>{10, 11, 16}));
    // Missing or binary files give nothing.
    EXPECT_TRUE(ui::VecadStrings::readFile(QStringLiteral("/nonexistent/Vecad_Strings.txt")).isEmpty());
    EXPECT_TRUE(ui::VecadStrings::parse(QByteArray("\xff\xfe\x00\x01", 4)).isEmpty());
}

TEST(VecadRecentList, TenNewestFirstSavedOnEveryChangeAndGarbledGivesNothing)
{
    test::TempDir dir;
    const QString file = dir.file(QStringLiteral("User/recent.txt"));
    ui::VecadRecentList list(file);
    // The file does not exist yet, so load fails and the list stays empty.
    EXPECT_FALSE(list.load());
    EXPECT_TRUE(list.files().isEmpty());
    // Adding 0 to 11 keeps the newest ten, 11 down to 2. Adding 5 again moves it to the front
    // without a second copy, giving 5, 11, 10, 9, 8, 7, 6, 4, 3, 2.
    for (int i = 0; i < 12; ++i)
        list.add(QStringLiteral("/drawings/图%1.dxf").arg(i));
    list.add(QStringLiteral("/drawings/图5.dxf"));
    // A second list reading the same file sees all of this, so each add has already saved without
    // any explicit save call.
    ui::VecadRecentList again(file);
    ASSERT_TRUE(again.load());
    ASSERT_EQ(again.files().size(), 10);
    EXPECT_EQ(again.files().first(), QStringLiteral("/drawings/图5.dxf"));
    EXPECT_EQ(again.files().at(1), QStringLiteral("/drawings/图11.dxf"));
    EXPECT_FALSE(again.files().contains(QStringLiteral("/drawings/图1.dxf")));
    EXPECT_EQ(again.files().count(QStringLiteral("/drawings/图5.dxf")), 1);

    dir.write(QStringLiteral("User/recent.txt"), QByteArray("\xff\xfe\x00garbled\x00", 11));
    // A file that is not text makes load fail and empties the list it had loaded before.
    EXPECT_FALSE(again.load());
    EXPECT_TRUE(again.files().isEmpty());
    dir.write(QStringLiteral("User/recent.txt"), QByteArray("relative/name.dxf\n/abs/ok.dxf\n"));
    EXPECT_TRUE(again.load());
    // Only absolute paths are kept; the relative name is dropped.
    EXPECT_EQ(again.files(), QStringList{QStringLiteral("/abs/ok.dxf")});
}

TEST_F(VecadWindow, OpenReportsAndARefusedFileLeavesTheDrawing)
{
    const QString path = writeDxf(QStringLiteral("图一.dxf"), false);
    // The recorder answers the next file dialog with this path.
    messages.answerFile(path);
    ASSERT_TRUE(w->runCommand(VecadCommandTable::Open));
    EXPECT_EQ(w->fileName(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(w->drawing()->entities().size(), 2);
    EXPECT_EQ(w->recentList().files().value(0), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(messages.fileDialogs().value(0).directory, dirs->DwgSPath()) << "first open starts in DwgS";
    // A fresh list reading recent.txt in the user folder confirms that the open was written to
    // disk.
    ui::VecadRecentList stored(dirs->UserPath() + QStringLiteral("/recent.txt"));
    ASSERT_TRUE(stored.load());
    EXPECT_EQ(stored.files().value(0), QFileInfo(path).absoluteFilePath());
    // After a successful open, the first status panel holds a single space.
    EXPECT_EQ(w->statusPanel(0)->text(), QStringLiteral(" "));

    // Not a drawing: named with the reason; the drawing shown stays.
    const QString bad = root.write(QStringLiteral("坏.dxf"), QByteArray("this is not a drawing at all"));
    messages.clear();
    messages.answerFile(bad);
    w->runCommand(VecadCommandTable::Open);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("坏.dxf"))) << messages.last().text.toStdString();
    EXPECT_EQ(w->drawing()->entities().size(), 2);
    EXPECT_EQ(w->fileName(), QFileInfo(path).absoluteFilePath());

    // 历史... opens a drawing of the list.
    const QString other = writeDxf(QStringLiteral("图二.dxf"));
    ASSERT_TRUE(w->openDrawing(other));
    QStringList offered;
    // chooseRecent takes the place of the list dialog: it gets the recent files, newest first, and
    // returns the one to open. Index 1 is the first drawing, because the second was opened after
    // it.
    w->chooseRecent = [&](const QStringList &files) {
        offered = files;
        return files.value(1);
    };
    w->runCommand(VecadCommandTable::History);
    EXPECT_EQ(offered.size(), 2);
    EXPECT_EQ(w->fileName(), QFileInfo(path).absoluteFilePath());
}

TEST_F(VecadWindow, AModifiedDrawingIsOfferedForSavingBeforeItIsReplaced)
{
    cad::CadDrawing *d = w->drawing();
    d->addEntities({lineOf(0, 0, 10, 10)});
    // Cancel: nothing happens.
    messages.answer(MsgButton::Cancel);
    w->runCommand(VecadCommandTable::New);
    EXPECT_EQ(d->entities().size(), 1);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.last().defaultButton, MsgButton::Yes);
    // No: discarded.
    messages.answer(MsgButton::No);
    w->runCommand(VecadCommandTable::New);
    EXPECT_EQ(d->entities().size(), 0);

    // Yes: saved (a new drawing through save as: the name, then R2000 or R12).
    d->addEntities({lineOf(0, 0, 10, 10)});
    const QString target = root.file(QStringLiteral("保存的.dxf"));
    messages.clear();
    // Answers are queued in the order the window asks: Yes to saving, then the new name, then Yes
    // for R2000 in the format question, then the drawing to open.
    messages.answer(MsgButton::Yes);
    messages.answerFile(target);
    messages.answer(MsgButton::Yes);  // R2000
    const QString other = writeDxf(QStringLiteral("other.dxf"), false);
    messages.answerFile(other);
    w->runCommand(VecadCommandTable::Open);
    ASSERT_TRUE(QFile::exists(target));
    // AC1015 is the version marker DXF uses for R2000 files; AC1009 below marks R12.
    EXPECT_TRUE(test::readAll(target).contains("AC1015"));
    EXPECT_EQ(w->fileName(), QFileInfo(other).absoluteFilePath());

    // The program's end asks too; Cancel keeps it running.
    d->addEntities({lineOf(0, 0, 5, 5)});
    messages.clear();
    messages.answer(MsgButton::Cancel);
    main->show();
    // With the drawing modified, closing the main widget asks first: Cancel makes close return
    // false, and No lets it close.
    EXPECT_FALSE(main->close());
    EXPECT_EQ(messages.messages().size(), 1);
    messages.answer(MsgButton::No);
    EXPECT_TRUE(main->close());
}

TEST_F(VecadWindow, SavingOverAFileWhoseOpenSkippedContentAsksFirst)
{
    // An R12 save of the sample reports its conversions.
    cad::CadDrawing sample;
    sample.clear();
    test::fillSampleDrawing(sample);
    w->drawing()->entitiesRef() = sample.entities();
    w->drawing()->blocksRef() = sample.blocks();
    w->drawing()->addEntities({lineOf(0, 0, 1, 1)});
    const QString r12 = root.file(QStringLiteral("r12.dxf"));
    messages.answerFile(r12);
    // No picks R12 in the format question.
    messages.answer(MsgButton::No);  // R12
    ASSERT_TRUE(w->runCommand(VecadCommandTable::SaveAs));
    EXPECT_TRUE(test::readAll(r12).contains("AC1009"));
    EXPECT_TRUE(messages.last().text.contains(QStringLiteral("R12"))) << messages.last().text.toStdString();
    // Saving marks the undo stack clean.
    EXPECT_TRUE(w->drawing()->undoStack().isClean());
    // Opened again and saved, an R12 file stays R12.
    ASSERT_TRUE(w->openDrawing(r12, false));
    w->drawing()->addEntities({lineOf(0, 0, 2, 2)});
    messages.clear();
    ASSERT_TRUE(w->runCommand(VecadCommandTable::Save));
    EXPECT_TRUE(test::readAll(r12).contains("AC1009"));
    // No file dialog appears, because Save writes back to the opened name.
    EXPECT_TRUE(messages.fileDialogs().isEmpty());

    // A file with an entity the reader leaves out.
    QByteArray text = test::readAll(writeDxf(QStringLiteral("skip.dxf"), false));
    const qsizetype entities = text.indexOf("ENTITIES\n");
    ASSERT_GT(entities, 0);
    // An MLINE entity is inserted right after the "ENTITIES" line, 9 bytes past where that line
    // starts, so it becomes the first entity of the section.
    text.insert(entities + 9, QByteArrayLiteral("  0\nMLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n"));
    const QString skip = root.write(QStringLiteral("skip.dxf"), text);
    ASSERT_TRUE(w->openDrawing(skip, false));
    const QByteArray before = test::readAll(skip);
    messages.clear();
    messages.answer(MsgButton::Cancel);
    // Because the open skipped content, Save asks before overwriting; Cancel makes it return false
    // and leaves the file's bytes as they were.
    EXPECT_FALSE(w->runCommand(VecadCommandTable::Save));
    ASSERT_EQ(messages.messages().size(), 1) << "asked first";
    EXPECT_EQ(messages.last().defaultButton, MsgButton::Yes) << "default 另保存...";
    EXPECT_EQ(test::readAll(skip), before);
    // Yes goes to save as.
    messages.answer(MsgButton::Yes);
    // An empty file answer ends the save-as dialog without a name, so Save still fails and the
    // file is untouched.
    messages.answerFiles({});
    EXPECT_FALSE(w->runCommand(VecadCommandTable::Save));
    EXPECT_EQ(messages.fileDialogs().size(), 1);
    EXPECT_EQ(test::readAll(skip), before);
}

TEST_F(VecadWindow, ExportPutsTheViewIntoTheSelectionAndRefusesWhatItMust)
{
    cell::TCell t;
    t.SetCols(8, 0);
    t.SetRows(8, 0);
    t.SetSelectRange(2, 2, 2, 2);
    // Cell1 is the table the export writes into. LastImageId -1 means the window has no image in
    // it yet; after the first export it becomes 0, and the next export replaces that image.
    w->Cell1 = &t;
    w->LastImageId = -1;
    w->runCommand(VecadCommandTable::New);
    w->drawing()->addEntities({lineOf(0, 0, 100, 0, 1), lineOf(0, 0, 0, 50, 3)});
    // 102 frames both lines, so the view is not empty.
    w->runCommand(102);

    // An empty view: said, nothing inserted.
    w->navigator()->zoomToWorld(QRectF(5000, 5000, 10, 10));
    messages.answer(MsgButton::Yes);
    EXPECT_FALSE(w->exportToTable());
    EXPECT_EQ(t.GetImageCount(), 0);
    // Two messages appear: the question, then the report that the view holds no drawing.
    EXPECT_EQ(messages.messages().size(), 2);
    EXPECT_EQ(messages.messages().first().text.left(12), QStringLiteral("转换成白底黑线图请按\"是"));
    EXPECT_EQ(messages.messages().first().icon, MsgIcon::Question);

    // Cancel: nothing.
    w->runCommand(102);
    messages.clear();
    messages.answer(MsgButton::Cancel);
    EXPECT_FALSE(w->exportToTable());
    EXPECT_EQ(t.GetImageCount(), 0);

    // Yes, then No: one image, replaced; the picture file is the PNG in the temporary folder.
    messages.answer(MsgButton::Yes);
    ASSERT_TRUE(w->exportToTable());
    EXPECT_EQ(w->LastImageId, 0);
    // The rendered picture is kept as Vecadtemp.png in the temporary folder, where the test reads
    // it back.
    EXPECT_EQ(w->outpicFileName, dirs->TempPath() + QStringLiteral("/Vecadtemp.png"));
    QImage first(w->outpicFileName);
    ASSERT_FALSE(first.isNull());
    // No chooses colour: the same cell keeps index 0 and the image count stays 1.
    messages.answer(MsgButton::No);
    ASSERT_TRUE(w->exportToTable());
    EXPECT_EQ(t.GetImageCount(), 1);
    EXPECT_EQ(t.GetCellImageIndex(2, 2, 0), 0);
    QImage coloured(w->outpicFileName);
    bool red = false;
    for (int y = 0; y < coloured.height() && !red; ++y)
        for (int x = 0; x < coloured.width() && !red; ++x)
            red = coloured.pixelColor(x, y).red() > 200 && coloured.pixelColor(x, y).green() < 80;
    EXPECT_TRUE(red) << "按线条颜色输出";

    // 插入为浮动图片: one floating picture over the selection, showing the same image.
    t.SetSelectRange(3, 3, 5, 4);
    messages.answer(MsgButton::Yes);
    // The floating export reuses image 0: attribute 5 of the floating picture names that image,
    // and the count stays 1.
    ASSERT_TRUE(w->runCommand(VecadCommandTable::ExportFloating));
    const QString floating = t.GetFirstFloatImage(0);
    EXPECT_EQ(floating, QStringLiteral("Folat-3-3-0-0"));
    EXPECT_EQ(t.GetFloatImageAttribute(0, floating, 5), 0);
    EXPECT_EQ(t.GetImageCount(), 1);

    // Read-only: refused before asking, nothing changed.
    t.WorkbookReadonly = true;
    messages.clear();
    const QByteArray before = t.SaveToBuffer();
    EXPECT_FALSE(w->exportToTable());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("不能修改只读表格!")});
    EXPECT_EQ(t.SaveToBuffer(), before);
    // Cell1 is cleared because t lives only in this test, while the window lasts until TearDown.
    w->Cell1 = nullptr;
}

} // namespace

namespace {

TEST_F(VecadWindow, PrintWithoutAPrinterWritesTheViewToAPdfPage)
{
    w->drawing()->addEntities({lineOf(0, 0, 100, 0, 1), lineOf(0, 0, 0, 50, 3)});
    w->runCommand(102);
    const QString pdf = root.file(QStringLiteral("图形.pdf"));
    // pdfFileChooser supplies the PDF path instead of asking the user for one.
    w->pdfFileChooser = [&] { return pdf; };
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: the print dialog would be shown";
    ASSERT_TRUE(w->runCommand(VecadCommandTable::PrintCmd));
    const QByteArray bytes = test::readAll(pdf);
    EXPECT_TRUE(bytes.startsWith("%PDF")) << "the print went to the PDF file";
    // Either spacing of the page entry in the PDF is accepted.
    EXPECT_TRUE(bytes.contains("/Type /Page") || bytes.contains("/Type/Page"));
}

} // namespace

namespace {

TEST_F(VecadWindow, PreviewAndPageSetupOpenTheirDialogs)
{
    w->drawing()->addEntities({lineOf(0, 0, 100, 0, 1)});
    QStringList shown;
    // runCommand blocks while a modal dialog runs, so closeNext is armed before each command. It
    // starts a 20 ms timer that polls for the active modal dialog, records its title, rejects it,
    // and then stops and deletes itself.
    auto closeNext = [&shown] {
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, &shown] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown << d->windowTitle();
                timer->stop();
                timer->deleteLater();
                d->reject();
            }
        });
        timer->start();
    };
    closeNext();
    EXPECT_TRUE(w->runCommand(VecadCommandTable::PrintPreview));
    closeNext();
    EXPECT_TRUE(w->runCommand(VecadCommandTable::PageSetup));
    // The titles show that preview and page setup each opened their own dialog, in that order.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("打印预览"), QStringLiteral("打印设置")}));
}

} // namespace
