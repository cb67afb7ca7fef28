// The drawing editor tried as a new user would, on a real display, for a person to look at:
// the sample project's 隐蔽工程验收记录(3层顶板钢筋), "插图", open a drawing of a slab section
// (hatch, dimensions, a Chinese note), frame it, export it black on white into 隐检内容, save the
// drawing; pictures of the editor and of the table, and the table's page as PDF.
// xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb LUMORA_SHOTS=DIR
// editor_program_tests --gtest_also_run_disabled_tests --gtest_filter='*DrawingEditorTried*'
#include "../app/ProgramFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/DxfWriter.h"
#include "media/ui/CadView.h"
#include "media/ui/TFR_Vecad.h"
#include "media/ui/VecadCommandTable.h"
#include "shell/ui/TMainForm.h"
#include "store/ui/TTreeNode.h"
#include "tree/ProjectPdfExport.h"
#include "tree/ui/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace lumora::test {
namespace {

using namespace media;

// A section through a 120 mm slab with its bottom bars, hatched, dimensioned and noted.
void slabSection(cad::CadDrawing &d)
{
    d.clear();
    cad::CadLayer concrete{QStringLiteral("混凝土"), 8};
    cad::CadLayer bars{QStringLiteral("钢筋"), 1};
    cad::CadLayer notes{QStringLiteral("标注"), 3};
    d.layersRef() += {concrete, bars, notes};
    cad::CadEntity outline;
    outline.kind = cad::CadKind::Polyline;
    outline.layer = concrete.name;
    outline.flags = 1;
    outline.points = {{0, 0, 0}, {3000, 0, 0}, {3000, 120, 0}, {0, 120, 0}};
    cad::CadEntity hatch;
    hatch.kind = cad::CadKind::Hatch;
    hatch.layer = concrete.name;
    hatch.solidFill = false;
    hatch.name = QStringLiteral("ANSI31");
    hatch.patternScale = 20;
    cad::CadHatchLoop loop;
    const double xs[] = {0, 3000, 3000, 0}, ys[] = {0, 0, 120, 120};
    for (int i = 0; i < 4; ++i) {
        cad::CadHatchEdge e;
        e.x1 = xs[i], e.y1 = ys[i], e.x2 = xs[(i + 1) % 4], e.y2 = ys[(i + 1) % 4];
        loop.edges.append(e);
    }
    hatch.loops = {loop};
    d.entitiesRef() += {outline, hatch};
    for (double x = 75; x < 3000; x += 150) {
        cad::CadEntity bar;
        bar.kind = cad::CadKind::Circle;
        bar.layer = bars.name;
        bar.points = {{x, 25, 0}};
        bar.radius = 5;
        d.entitiesRef() += bar;
    }
    cad::CadEntity top;
    top.kind = cad::CadKind::Line;
    top.layer = bars.name;
    top.points = {{20, 95, 0}, {2980, 95, 0}};
    d.entitiesRef() += top;
    cad::CadEntity dim;
    dim.kind = cad::CadKind::Dimension;
    dim.layer = notes.name;
    dim.flags = 0;
    dim.points = {{3000, -300, 0}, {1500, -300, 0}, {0, 0, 0}, {3000, 0, 0}};
    cad::CadEntity thick = dim;
    thick.flags = 1;  // aligned, along the slab's edge
    thick.points = {{3300, 120, 0}, {3300, 60, 0}, {3000, 0, 0}, {3000, 120, 0}};
    d.entitiesRef() += {dim, thick};
    cad::CadEntity note;
    note.kind = cad::CadKind::Text;
    note.layer = notes.name;
    note.height = 60;
    note.points = {{0, 300, 0}, {0, 300, 0}};
    note.text = QStringLiteral("3层顶板 板厚120 底筋Φ10@150 上筋Φ8@200 保护层15");
    d.entitiesRef() += note;
}

class DrawingEditorTried : public ProgramFixture
{
};

TEST_F(DrawingEditorTried, DISABLED_SampleProjectHiddenWorkRecord)
{
    const QString shots = qEnvironmentVariable("LUMORA_SHOTS", QStringLiteral("."));
    const QString project = tmp.file(QStringLiteral("User/示例工程.PST"));
    QDir().mkpath(QFileInfo(project).absolutePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST"), project));
    QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
    TMainForm &window = program->mainForm();
    window.setGeometry(0, 0, 1280, 780);
    window.show();
    ASSERT_TRUE(window.OpenProject(project));
    QTreeWidgetItem *record = findItem(tree().TV3, QStringLiteral("隐蔽工程验收记录(3层顶板钢筋)"));
    ASSERT_NE(record, nullptr);
    tree().TV3->setCurrentItem(record);
    QApplication::processEvents();
    cell::TCell *t = grid().GetCell();
    // 隐检内容: A7:L7.
    t->MoveToCell(1, 7);
    t->SetSelectRange(1, 7, 1, 7);
    grid().GetCellView()->update();

    cad::CadDrawing slab;
    slabSection(slab);
    const QString dxf = tmp.file(QStringLiteral("3层顶板剖面.dxf"));
    ASSERT_TRUE(cad::DxfWriter::writeFile(dxf, slab));

    auto shoot = [&](const QString &name) {
        QTest::qWait(500);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(name));
    };
    bool ran = false;
    QTimer::singleShot(300, [&] {
        auto *w = ui::TFR_Vecad::existingInstance();
        if (!w)
            return;
        ran = true;
        w->setGeometry(60, 40, 1100, 720);
        rec.answerFile(dxf);
        w->runCommand(ui::VecadCommandTable::Open);
        shoot(QStringLiteral("vecad-opened.png"));
        // Frame the slab with 窗口缩放 by its two corners.
        w->runCommand(ui::VecadCommandTable::ZoomWindow);
        QWidget *v = w->view();
        const auto pixel = [w](double x, double y) { return w->view()->worldToPixel(QPointF(x, y)).toPoint(); };
        QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, pixel(-150, -450));
        QTest::mouseClick(v, Qt::LeftButton, Qt::NoModifier, pixel(3500, 450));
        shoot(QStringLiteral("vecad-framed.png"));
        rec.answer(MsgButton::Yes);
        EXPECT_TRUE(w->runCommand(ui::VecadCommandTable::Export));
        const QString saved = tmp.file(QStringLiteral("3层顶板剖面-存.dxf"));
        rec.answerFile(saved);
        rec.answer(MsgButton::Yes);
        w->runCommand(ui::VecadCommandTable::SaveAs);
        EXPECT_TRUE(QFile::exists(saved));
        // The saved file is a GBK-coded R2000 drawing, as Chinese CAD programs write them.
        EXPECT_TRUE(w->openDrawing(saved));
        shoot(QStringLiteral("vecad-reopened.png"));
        w->runCommand(ui::VecadCommandTable::Exit);
    });
    QAction *drawing = grid().gridForm()->toolAction(QStringLiteral("插图"));
    ASSERT_NE(drawing, nullptr);
    drawing->trigger();
    EXPECT_TRUE(ran);
    EXPECT_GE(t->GetCellImageIndex(1, 7, 0), 0);
    shoot(QStringLiteral("table-with-drawing.png"));

    // The table's page as printed.
    tree().TV3->setCurrentItem(tree().TV3->topLevelItem(0));
    QApplication::processEvents();
    window.File_SaveProject();
    const QString pdf = QDir(shots).filePath(QStringLiteral("hidden-work-record.pdf"));
    QStringList warnings;
    QString error;
    EXPECT_TRUE(exportProjectToPdf(project, pdf, TTreeNode::dataOf(record)->id, &warnings, &error))
        << qPrintable(error);
    for (const MsgRequest &m : rec.messages())
        EXPECT_NE(m.icon, MsgIcon::Error) << qPrintable(m.text);
    window.hide();
}

} // namespace
} // namespace lumora::test
