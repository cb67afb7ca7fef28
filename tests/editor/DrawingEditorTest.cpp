// The table editor's "插图" from end to end: the drawing editor opens with the table, draws by
// command number with typed points, exports the drawing into the selected cells twice (one
// image, added then replaced), shows again with a new image, fills a 2 × 2 selection whose
// first row is merged, refuses a read-only table, and takes its captions from a strings file
// with a duplicate number and a bad line. The message recorder answers every question.
#include "EditorFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "media/cad/CadDrawing.h"
#include "media/ui/CadInteraction.h"
#include "media/ui/TFR_Vecad.h"
#include "media/ui/VecadCommandTable.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTimer>

namespace lumora::test {
namespace {

using media::ui::TFR_Vecad;
using media::ui::VecadCommandTable;

media::cad::CadEntity lineOf(double x1, double y1, double x2, double y2, int color)
{
    media::cad::CadEntity e;
    e.kind = media::cad::CadKind::Line;
    e.color = color;
    e.points = {{x1, y1, 0}, {x2, y2, 0}};
    return e;
}

class DrawingEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx.root.write(QStringLiteral("support/Vecad_Strings.txt"),
                      QStringLiteral("\\ 文字\n245 = \"单行文字\"\n245 = \"多行文字\"\n246 = \"图案填充\n"
                                     "320 = \"线性\"\n")
                          .toUtf8());
        grid = std::make_unique<TGrid>(&host);
        grid->ActivePage(TGridForm::Cell_TabSheet);
        form = grid->gridForm();
        t = grid->GetCell();
        t->SetCols(8, 0);
        t->SetRows(8, 0);
        t->DiscardUndo();
        t->SetModified(false);
    }
    void TearDown() override
    {
        if (TFR_Vecad *w = TFR_Vecad::existingInstance())
            w->drawing()->undoStack().setClean();
        grid.reset();
    }
    // Presses "插图" and runs `steps` in the editor while it is shown; the editor is then closed
    // with "退出".
    void inEditor(const std::function<void(TFR_Vecad *)> &steps)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            TFR_Vecad *w = TFR_Vecad::existingInstance();
            if (w && w->isVisible()) {
                ran = true;
                steps(w);
                w->runCommand(VecadCommandTable::Exit);
            }
        });
        QAction *drawing = form->toolAction(QStringLiteral("插图"));
        ASSERT_TRUE(drawing && drawing->isEnabled());
        drawing->trigger();
        EXPECT_TRUE(ran);
    }

    EditorFixture fx;
    QWidget host;
    std::unique_ptr<TGrid> grid;
    TGridForm *form = nullptr;
    cell::TCell *t = nullptr;
};

TEST_F(DrawingEditor, ExportsFromTheTablesDrawingCommandIntoItsSelection)
{
    t->SetSelectRange(2, 2, 2, 2);
    inEditor([&](TFR_Vecad *w) {
        EXPECT_EQ(w->Cell1, t);
        EXPECT_EQ(w->LastImageId, -1);
        EXPECT_TRUE(w->commandAction(VecadCommandTable::Export)->isEnabled());
        // The first line of a number wins; a line without its closing quote is skipped.
        EXPECT_EQ(w->commandAction(245)->text(), QStringLiteral("单行文字"));
        EXPECT_EQ(w->commandAction(246)->text(), QStringLiteral("填充..."));
        EXPECT_EQ(w->commandAction(320)->text(), QStringLiteral("线性"));

        // Drawn as a user would: 线 by its number, the points typed on the command line, closed.
        ASSERT_TRUE(w->runCommand(205));
        for (const char *typed : {"0,0", "100,0", "@-100,60", "C"})
            w->interaction()->submit(QString::fromLatin1(typed));
        ASSERT_EQ(w->drawing()->entities().size(), 3);
        const auto &last = w->drawing()->entities().at(2);
        EXPECT_EQ(last.kind, media::cad::CadKind::Line);
        EXPECT_DOUBLE_EQ(last.points.at(0).x, 0);
        EXPECT_DOUBLE_EQ(last.points.at(0).y, 60);
        EXPECT_DOUBLE_EQ(last.points.at(1).x, 0);
        EXPECT_DOUBLE_EQ(last.points.at(1).y, 0);
        w->runCommand(VecadCommandTable::ZoomExtents);
        fx.messages.answer(MsgButton::Yes);
        EXPECT_TRUE(w->runCommand(VecadCommandTable::Export));
        EXPECT_EQ(w->LastImageId, 0);
        fx.messages.answer(MsgButton::No);
        EXPECT_TRUE(w->runCommand(VecadCommandTable::Export));
        EXPECT_EQ(w->LastImageId, 0);
    });
    EXPECT_EQ(t->GetImageCount(), 1);
    EXPECT_EQ(t->GetCellImageIndex(2, 2, 0), 0);
    EXPECT_TRUE(t->IsModified());
    EXPECT_EQ(TFR_Vecad::existingInstance()->Cell1, nullptr) << "the table is released";
    // Two exports, two undo steps of the table.
    t->Undo();
    EXPECT_EQ(t->GetImageCount(), 1);
    t->Undo();
    EXPECT_EQ(t->GetImageCount(), 0);
    t->Redo();
    t->Redo();

    // Shown again: the drawing is still there, and the first export adds a new image into the
    // merged first row and each cell below it.
    t->MergeCells(4, 4, 5, 4, 0);
    t->SetSelectRange(4, 4, 5, 5);
    inEditor([&](TFR_Vecad *w) {
        EXPECT_EQ(w->LastImageId, -1);
        EXPECT_EQ(w->drawing()->entities().size(), 3);
        fx.messages.answer(MsgButton::Yes);
        EXPECT_TRUE(w->runCommand(VecadCommandTable::Export));
        EXPECT_EQ(w->LastImageId, 1);
    });
    EXPECT_EQ(t->GetImageCount(), 2);
    EXPECT_EQ(t->GetCellImageIndex(4, 4, 0), 1);
    EXPECT_EQ(t->GetCellImageIndex(5, 4, 0), -1);
    EXPECT_EQ(t->GetCellImageIndex(4, 5, 0), 1);
    EXPECT_EQ(t->GetCellImageIndex(5, 5, 0), 1);
    EXPECT_EQ(t->GetCellImageIndex(2, 2, 0), 0);

    // A read-only table: refused, nothing changed; the drawing may still be edited.
    t->WorkbookReadonly = true;
    const QByteArray before = t->SaveToBuffer();
    fx.messages.clear();
    inEditor([&](TFR_Vecad *w) {
        EXPECT_FALSE(w->runCommand(VecadCommandTable::Export));
        w->drawing()->addEntities({lineOf(0, 0, 50, 50, 2)});
        EXPECT_EQ(w->drawing()->entities().size(), 4);
    });
    EXPECT_EQ(fx.messages.texts(), QStringList{QStringLiteral("不能修改只读表格!")});
    EXPECT_EQ(t->SaveToBuffer(), before);
    t->WorkbookReadonly = false;

    // One window for the program, kept between uses.
    TFR_Vecad *w = TFR_Vecad::existingInstance();
    EXPECT_EQ(TFR_Vecad::instance(&host), w);
    EXPECT_FALSE(w->isVisible());
}

} // namespace
} // namespace lumora::test
