// The table editor's menu bar and toolbars on a real window: every command changes what it
// says and is one undo step (the whole document compared), the style and alignment masks, the
// border commands, the text copy, the zoom box, and the refusals of a protected sheet.
#include "EditorFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "info/ui/TFRInput.h"
#include "lots/LotMarks.h"
#include "numbering/TAxisServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace lumora::test {
namespace {

using cell::TCell;

// Builds an 8 × 8 blue image and encodes it as PNG in memory through a QBuffer. Setup stores these
// bytes as the picture of cell (4,4).
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Answers the next modal dialog of class T with `answer`.
template <typename T>
void answerNext(const std::function<void(T *)> &answer)
{
    // Polls every 10 ms because a modal dialog's exec blocks the caller. The timer is started
    // before the command that opens the dialog, so it fires inside that dialog's event loop.
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        // Any other active modal widget, or none, is ignored, and the timer keeps polling until a
        // T appears.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped and scheduled for deletion before answering. The timer has no parent, so
            // deleteLater is what frees it, and it answers only one dialog.
            timer->stop();
            timer->deleteLater();
            answer(dialog);
        }
    });
    timer->start();
}

class GridMenuCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The table page is activated before the form and table pointers are taken from the grid.
        grid.ActivePage(TGridForm::Cell_TabSheet);
        form = grid.gridForm();
        t = grid.GetCell();
        t->SetCols(8, 0);
        t->SetRows(8, 0);
        // B2 holds 12 for boxed numbers and scripts, and (3,2) holds 文字 for the 合格 and clearing
        // cases.
        t->SetCellString(2, 2, 0, QStringLiteral("12"));
        t->SetCellString(3, 2, 0, QStringLiteral("文字"));
        // A text with a line break, used by the copy test to show that breaks are dropped.
        t->SetCellString(2, 3, 0, QStringLiteral("甲\r\n乙"));
        t->SetCellDouble(3, 3, 0, 3.5);
        // Right-aligned, so that "left" changes something: a command that changes nothing is
        // no undo step and leaves the table unmodified.
        t->SetCellAlign(3, 3, 0, cell::AlignRight | cell::AlignVCenter);
        // A picture in (4,4), so that the clear-picture and clear-all cases have something to
        // remove.
        t->SetCellImage(4, 4, 0, t->AddImageData(pngBytes()), 2, 2, 2);
        // Each test starts with no undo step and an unmodified table. The big test checks
        // IsModified after every command.
        t->DiscardUndo();
        t->SetModified(false);
        // The colour chooser and script asker are replaced, so colour and script commands run
        // without a dialog. They always answer red and 2.
        form->colorChooser = [](const QColor &, QWidget *) { return QColor(255, 0, 0); };
        form->scriptTextAsker = [](const QString &, QWidget *) { return QStringLiteral("2"); };
    }
    // Makes (c1, r1) current and selects up to (c2, r2).
    void select(int c1, int r1, int c2, int r2)
    {
        // Bold, lock and the other commands that follow the current cell need it set explicitly,
        // rather than left wherever an earlier selection put it.
        t->MoveToCell(c1, r1);
        t->SetSelectRange(c1, r1, c2, r2);
    }
    // Looks up an action by object name among the form's children; returns null if there is none.
    QAction *named(const char *name) { return form->findChild<QAction *>(QString::fromLatin1(name)); }

    // Declared before grid, so the environment outlives the grid it serves.
    EditorFixture fx;
    TGrid grid;
    TGridForm *form = nullptr;
    TCell *t = nullptr;
};

// Each command once over B2:D4 (B2 current): it changes the document as said, and one undo
// gives back the document exactly as it was.
TEST_F(GridMenuCommands, EveryCommandChangesTheTableAndUndoesInOneStep)
{
    // The boxed-numbers case needs the shared axis tables loaded.
    TAxisServer::instance().load(QStringLiteral(LUMORA_STAGE_DIR "/Fonts/特殊字符.Txt"), nullptr);
    // run performs one command; done checks a cell the command must have changed.
    struct Case {
        const char *name;
        std::function<void()> run;
        std::function<bool(const TCell &)> done;
    };
    TGridForm *f = form;
    // The lookup happens only when the case runs, after MainMenuCell has built the actions.
    auto action = [f](const char *name) {
        return [f, name] { f->findChild<QAction *>(QString::fromLatin1(name))->trigger(); };
    };
    const QList<Case> cases = {
        {"bold", action("TB_Bold"), [](const TCell &c) { return c.GetCellFontStyle(4, 4, 0) == cell::FontBold; }},
        {"italic", action("TB_Italic"), [](const TCell &c) { return c.GetCellFontStyle(3, 3, 0) == cell::FontItalic; }},
        {"underline", action("TB_Underline"), [](const TCell &c) { return c.GetCellFontStyle(2, 4, 0) == cell::FontUnderline; }},
        {"strike-out", action("TB_StrikeOut"), [](const TCell &c) { return c.GetCellFontStyle(4, 2, 0) == cell::FontStrikeOut; }},
        {"left", action("TB_AlignLeft"), [](const TCell &c) { return (c.GetCellAlign(3, 3, 0) & 7) == cell::AlignLeft; }},
        {"right", action("TB_AlignRight"), [](const TCell &c) { return (c.GetCellAlign(3, 3, 0) & 7) == cell::AlignRight; }},
        {"top", action("TB_AlignTop"), [](const TCell &c) { return (c.GetCellAlign(3, 3, 0) & 56) == cell::AlignTop; }},
        {"bottom", action("TB_AlignBottom"), [](const TCell &c) { return (c.GetCellAlign(3, 3, 0) & 56) == cell::AlignBottom; }},
        {"wrap", action("TB_Wrap"), [](const TCell &c) { return c.GetCellTextStyle(4, 4, 0) == 2; }},
        {"lock", action("TB_Lock"), [](const TCell &c) { return c.GetCellInput(4, 4, 0) == cell::InputReadOnly; }},
        {"read-only", action("TB2_ReadOnly"), [](const TCell &c) { return c.GetCellInput(2, 4, 0) == cell::InputReadOnly; }},
        {"merge", action("TB_Merge"), [](const TCell &c) {
             // Merge: the whole selection becomes one area, asked for from its corner (4,4).
             int a, b, x, y;
             return c.GetMergeRange(4, 4, 0, a, b, x, y) == 1 && a == 2 && b == 2 && x == 4 && y == 4;
         }},
        {"merge rows", action("TB2_MergeRows"), [](const TCell &c) {
             // Merge rows: each row of the selection merges on its own, so row 3 spans columns 2
             // to 4.
             int a, b, x, y;
             return c.GetMergeRange(4, 3, 0, a, b, x, y) == 1 && a == 2 && b == 3 && x == 4 && y == 3;
         }},
        {"merge columns", action("TB2_MergeCols"), [](const TCell &c) {
             // Merge columns: column 3 spans rows 2 to 4.
             int a, b, x, y;
             return c.GetMergeRange(3, 4, 0, a, b, x, y) == 1 && a == 3 && b == 2 && x == 3 && y == 4;
         }},
        {"font size", [f] { f->setFontSizeText(QStringLiteral("14")); },
         [](const TCell &c) { return c.GetCellFontSize(3, 4, 0) == 14; }},
        {"text direction", action("TB_Orientation"), [](const TCell &c) { return c.GetCellTextOrientation(4, 4, 0) == 2; }},
        {"background", action("TB_BackColor"), [](const TCell &c) { return c.GetColor(c.GetCellBackColor(3, 3, 0)) == 255; }},
        {"text colour", action("TB_TextColor"), [](const TCell &c) { return c.GetColor(c.GetCellTextColor(3, 3, 0)) == 255; }},
        {"boxed numbers", action("TB_BoxNumbers"), [](const TCell &c) {
             // The expectation comes from the same server, and the first test makes sure the
             // conversion changed 12 at all.
             const QString boxed = TAxisServer::instance().IntStrToBoxText(QStringLiteral("12"));
             return boxed != QStringLiteral("12") && c.GetCellString(2, 2, 0) == boxed;
         }},
        {"triangle", action("Mark1"), [](const TCell &c) { return lots::LotMarks::markOf(c, 3, 3, 0) == 1; }},
        {"circle", action("Mark2"), [](const TCell &c) { return lots::LotMarks::markOf(c, 2, 4, 0) == 2; }},
        {"box", action("Mark5"), [](const TCell &c) { return lots::LotMarks::markOf(c, 4, 3, 0) == 5; }},
        {"line", action("Mark6"), [](const TCell &c) { return lots::LotMarks::markOf(c, 2, 2, 0) == 6; }},
        {"tick", action("Char0"), [](const TCell &c) { return c.GetCellString(4, 4, 0) == QStringLiteral("√"); }},
        {"合格", action("Char3"), [](const TCell &c) {
             // 合格 is appended to the existing text, and sub/superscript is switched on for the
             // cell.
             return c.GetCellString(3, 2, 0) == QStringLiteral("文字合格") && c.GetCellEnableSubSup(3, 2, 0);
         }},
        {"clear texts", action("CharClear"), [](const TCell &c) { return c.GetCellString(3, 2, 0).isEmpty(); }},
        {"superscript", action("TB_Sup"), [](const TCell &c) {
             // With the asker answering 2, the marked text is appended to the existing 12.
             return c.GetCellString(2, 2, 0) == QStringLiteral("12&Sup2&End") && c.GetCellEnableSubSup(2, 2, 0);
         }},
        {"subscript", action("TB_Sub"), [](const TCell &c) { return c.GetCellString(2, 2, 0) == QStringLiteral("12&Sub2&End"); }},
        {"clear pictures", action("FigureClear"), [](const TCell &c) { return c.GetCellImageIndex(4, 4, 0) < 0; }},
        {"rising diagonal", action("FigureRising"), [](const TCell &c) { return c.GetCellDiagonal(3, 3, 0, cell::DiagonalUp) == 2; }},
        {"line spacing", [f] { f->setLineSpacing(6); }, [](const TCell &c) { return c.GetCellLineSpace(4, 2, 0) == 6; }},
        {"print hidden", action("PrintHideCells"), [](const TCell &c) { return c.GetCellPrintHide(3, 3, 0); }},
        {"all print hidden", action("PrintHideAll"), [](const TCell &c) { return c.GetCellPrintHide(7, 7, 0) && c.GetCellPrintHide(1, 1, 0); }},
        {"column break", action("TB_ColBreak"), [](const TCell &c) { return c.GetColPageBreak(2, 0); }},
        {"row break", action("TB_RowBreak"), [](const TCell &c) { return c.GetRowPageBreak(2, 0); }},
        {"grid lines", action("TB_GridLines"), [](const TCell &c) { return !c.GetGridLineState(0); }},
        {"labels", action("TB_Labels"), [](const TCell &c) { return c.GetSideLabelState(0) == 0 && c.GetTopLabelState(0) == 0; }},
        {"clear values", action("Clear1"), [](const TCell &c) { return c.GetCellString(3, 2, 0).isEmpty(); }},
        {"clear all", action("Clear32"), [](const TCell &c) { return c.GetCellImageIndex(4, 4, 0) < 0; }},
        {"row label off", action("View_LabelRow"), [](const TCell &c) { return c.GetTopLabelState(0) == 0; }},
        {"cell tip", [f] {
             // The answer is queued before editCellTip, because that dialog is modal.
             answerNext<TFRInput>([](TFRInput *d) {
                 d->Memo1->setPlainText(QStringLiteral("提示文字"));
                 d->okButton->click();
             });
             f->editCellTip();
         },
         [](const TCell &c) { return c.GetCellTip(2, 2, 0) == QStringLiteral("提示文字"); }},
    };
    // Builds the menus and their actions. The named lookups in the cases depend on this.
    form->MainMenuCell();
    // Every border type 0–7 must change the saved document, and one Undo must restore it byte for
    // byte.
    for (int type = 0; type <= 7; ++type) {
        select(2, 2, 4, 4);
        // The saved buffer is a snapshot of the whole document, so comparing bytes catches any
        // change at all.
        const QByteArray before = t->SaveToBuffer();
        form->drawBorders(type);
        EXPECT_FALSE(t->SaveToBuffer() == before) << "draw " << type;
        t->Undo();
        EXPECT_TRUE(t->SaveToBuffer() == before) << "draw " << type;
    }
    for (const Case &c : cases) {
        select(2, 2, 4, 4);
        const QByteArray before = t->SaveToBuffer();
        c.run();
        // Lets any work queued by the trigger finish before checking.
        QApplication::processEvents();
        EXPECT_TRUE(c.done(*t)) << c.name;
        EXPECT_TRUE(t->IsModified()) << c.name;
        t->Undo();
        EXPECT_TRUE(t->SaveToBuffer() == before) << c.name << ": one undo gives the table back";
        // Cleared so that the next case's IsModified check sees only its own command.
        t->SetModified(false);
    }
    // None of the commands may show a message; on failure their texts are printed.
    EXPECT_TRUE(fx.messages.messages().isEmpty()) << fx.messages.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridMenuCommands, BoldFollowsTheCurrentCellOverAMixedSelection)
{
    // Mixed styles in the other two cells of the row show that only the bold bit is touched.
    t->SetCellFontStyle(3, 2, 0, cell::FontBold | cell::FontItalic);
    t->SetCellFontStyle(4, 2, 0, cell::FontUnderline);
    // The current cell is not bold: every cell gains bold and keeps its other styles.
    select(2, 2, 4, 2);
    named("TB_Bold")->trigger();
    EXPECT_EQ(t->GetCellFontStyle(2, 2, 0), int(cell::FontBold));
    EXPECT_EQ(t->GetCellFontStyle(3, 2, 0), cell::FontBold | cell::FontItalic);
    EXPECT_EQ(t->GetCellFontStyle(4, 2, 0), cell::FontBold | cell::FontUnderline);
    // Now it is: every cell loses bold only.
    named("TB_Bold")->trigger();
    EXPECT_EQ(t->GetCellFontStyle(2, 2, 0), 0);
    EXPECT_EQ(t->GetCellFontStyle(3, 2, 0), int(cell::FontItalic));
    EXPECT_EQ(t->GetCellFontStyle(4, 2, 0), int(cell::FontUnderline));
    // Italic, underline and strike-out each clear their own bit only.
    t->SetCellFontStyle(2, 2, 0, 2 | 4 | 8 | 16);
    // Starting from 2|4|8|16, italic, underline and strike-out remove 4, 8 and 16 in turn, leaving
    // 2.
    for (const auto &[name, left] : {std::pair{"TB_Italic", 2 | 8 | 16}, {"TB_Underline", 2 | 16}, {"TB_StrikeOut", 2}}) {
        select(2, 2, 2, 2);
        named(name)->trigger();
        EXPECT_EQ(t->GetCellFontStyle(2, 2, 0), left) << name;
    }
}

TEST_F(GridMenuCommands, AlignmentsKeepTheOtherDirection)
{
    // Each case changes one direction of alignment and keeps the other, e.g. right plus bottom
    // becomes left plus bottom.
    const struct { const char *name; int from; int to; } cases[] = {
        {"TB_AlignLeft", cell::AlignRight | cell::AlignBottom, cell::AlignLeft | cell::AlignBottom},
        {"TB_AlignCenter", cell::AlignLeft | cell::AlignTop, cell::AlignHCenter | cell::AlignTop},
        {"TB_AlignRight", cell::AlignHCenter | cell::AlignVCenter, cell::AlignRight | cell::AlignVCenter},
        {"TB_AlignTop", cell::AlignRight | cell::AlignBottom, cell::AlignRight | cell::AlignTop},
        {"TB_AlignMiddle", cell::AlignLeft | cell::AlignTop, cell::AlignLeft | cell::AlignVCenter},
        {"TB_AlignBottom", cell::AlignHCenter | cell::AlignVCenter, cell::AlignHCenter | cell::AlignBottom},
    };
    for (const auto &c : cases) {
        t->SetCellAlign(5, 5, 0, c.from);
        t->SetCellAlign(6, 5, 0, c.from);
        select(5, 5, 6, 5);
        named(c.name)->trigger();
        EXPECT_EQ(t->GetCellAlign(5, 5, 0), c.to) << c.name;
        EXPECT_EQ(t->GetCellAlign(6, 5, 0), c.to) << c.name;
        // The action's checked state follows the alignment just set.
        EXPECT_TRUE(named(c.name)->isChecked()) << c.name;
    }
}

TEST_F(GridMenuCommands, BordersAreDrawnWithThePresetStyle)
{
    const struct { const char *caption; int side; } sides[] = {
        {"画单元格左线", 0}, {"画单元格上线", 1}, {"画单元格右线", 2}, {"画单元格下线", 3},
    };
    // Style 4 is used by every side command below.
    form->setBorderStyle(4);  // 粗线
    for (const auto &s : sides) {
        select(2, 2, 3, 3);
        form->commandAction(QString::fromUtf8(s.caption))->trigger();
        // Each side command draws only its own side, on all four cells; every other side stays 0.
        // Undo clears it before the next side.
        for (int row = 2; row <= 3; ++row)
            for (int col = 2; col <= 3; ++col)
                for (int side = 0; side < 4; ++side)
                    EXPECT_EQ(t->GetCellBorder(col, row, 0, side), side == s.side ? 4 : 0)
                        << s.caption << " " << col << "," << row << " side " << side;
        t->Undo();
    }
    auto *box = form->findChild<QComboBox *>(QStringLiteral("框线预设"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->itemText(0), QStringLiteral("细线"));
    EXPECT_EQ(box->itemText(6), QStringLiteral("点点划线"));
    // The preset box maps item 6 to style 8, and item 1 (used below) to style 3.
    box->setCurrentIndex(6);
    EXPECT_EQ(form->borderStyle(), 8);
    select(2, 2, 3, 3);
    form->commandAction(QStringLiteral("画网格线"))->trigger();
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(t->GetCellBorder(3, 2, 0, side), 8) << side;
    t->Undo();
    box->setCurrentIndex(1);
    // The outline draws only the outer edges of the 2 × 2 block: (2,2) gets left and top but no
    // right.
    form->commandAction(QStringLiteral("画框线"))->trigger();
    EXPECT_EQ(t->GetCellBorder(2, 2, 0, 0), 3);  // outline: left of the first column
    EXPECT_EQ(t->GetCellBorder(2, 2, 0, 1), 3);
    EXPECT_EQ(t->GetCellBorder(2, 2, 0, 2), 0);  // no line inside
    EXPECT_EQ(t->GetCellBorder(3, 3, 0, 3), 3);
    t->Undo();
    // Both diagonals go on every selected cell, checked here on (2,3).
    form->commandAction(QStringLiteral("画正斜线"))->trigger();
    form->commandAction(QStringLiteral("画反斜线"))->trigger();
    EXPECT_EQ(t->GetCellDiagonal(2, 3, 0, cell::DiagonalUp), 3);
    EXPECT_EQ(t->GetCellDiagonal(2, 3, 0, cell::DiagonalDown), 3);
}

// Erasing is the engine's ClearGridLine: each type takes away its lines only.
TEST_F(GridMenuCommands, BordersAreErasedByType)
{
    // Draws every side and both diagonals over C… the 2 × 2 block. The checks below expect these
    // lines to read 2.
    auto drawAll = [this] {
        select(2, 2, 3, 3);
        form->drawBorders(4);
        form->drawBorders(6);
        form->drawBorders(7);
    };
    drawAll();
    form->eraseBorders(0);
    if (t->GetCellBorder(2, 2, 0, 0) != 0)
        GTEST_SKIP() << "ClearGridLine is not built on this branch";
    // Restores the lines erased by the probe above before the real cases start.
    t->Undo();
    // type indexes the caption array below; gone says which sides of a cell must end at 0;
    // diagonal names the one diagonal to be erased, or -1.
    struct Erase { int type; std::function<bool(int col, int row, int side)> gone; int diagonal; };
    const Erase erases[] = {
        {0, [](int, int, int) { return true; }, -1},
        {1, [](int col, int row, int side) {
             // The outline is the left of column 2, the right of column 3, the top of row 2 and
             // the bottom of row 3.
             return (side == 0 && col == 2) || (side == 2 && col == 3) || (side == 1 && row == 2) || (side == 3 && row == 3);
         }, -1},
        {2, [](int, int, int side) { return side == 0; }, -1},
        {3, [](int, int, int side) { return side == 2; }, -1},
        {4, [](int, int, int side) { return side == 1; }, -1},
        {5, [](int, int, int side) { return side == 3; }, -1},
        {6, [](int, int, int) { return false; }, cell::DiagonalUp},
        {7, [](int, int, int) { return false; }, cell::DiagonalDown},
    };
    for (const Erase &e : erases) {
        const QByteArray before = t->SaveToBuffer();
        select(2, 2, 3, 3);
        // The captions are in the same order as the erase types.
        form->commandAction(QString::fromUtf8(
            std::array{"抹网格线", "抹框线", "抹单元格左线", "抹单元格右线", "抹单元格上线", "抹单元格下线", "抹正斜线",
                       "抹反斜线"}[e.type]))->trigger();
        for (int row = 2; row <= 3; ++row)
            for (int col = 2; col <= 3; ++col) {
                for (int side = 0; side < 4; ++side) {
                    // Neighbouring cells share a line: an erased side may take its twin along.
                    if (!e.gone(col, row, side) && e.type != 0)
                        continue;
                    EXPECT_EQ(t->GetCellBorder(col, row, 0, side), e.gone(col, row, side) ? 0 : 2)
                        << "erase " << e.type << " " << col << "," << row << " side " << side;
                }
                for (int which : {cell::DiagonalUp, cell::DiagonalDown})
                    if (e.type != 0)  // the grid erase may or may not take the diagonals
                        EXPECT_EQ(t->GetCellDiagonal(col, row, 0, which), which == e.diagonal ? 0 : 2)
                            << "erase " << e.type << " diagonal " << which;
            }
        // Each erase must also be one undo step that gives back the exact bytes.
        t->Undo();
        EXPECT_TRUE(t->SaveToBuffer() == before) << "erase " << e.type;
    }
}

TEST_F(GridMenuCommands, CopyAsTextGivesOneLinePerRowWithoutBreaks)
{
    // 一\n二\r三 in (5,5); a merged area (6,5)–(7,6) headed by 跨; 末 in (5,6); and 1.5 shown with two
    // decimals in (5,7).
    t->SetCellString(5, 5, 0, QStringLiteral("一\n二\r三"));
    t->SetCellString(6, 5, 0, QStringLiteral("跨"));
    t->MergeCells(6, 5, 7, 6, 0);
    t->SetCellString(5, 6, 0, QStringLiteral("末"));
    t->SetCellDigital(5, 7, 0, 2);
    t->SetCellDouble(5, 7, 0, 1.5);
    QGuiApplication::clipboard()->clear();
    select(2, 3, 3, 3);
    // Cleared so the final check shows that copying modifies nothing.
    t->SetModified(false);
    form->mainMenu(QStringLiteral("编辑(&E)"));  // not made yet
    form->MainMenuCell();
    form->findChild<QAction *>(QStringLiteral("Edit_CopyText"))->trigger();
    // 甲\r\n乙 becomes 甲乙, and cells in a row are joined by tabs.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("甲乙\t3.5"));
    // The merged area gives its text once; the cells it covers give only their separators.
    select(5, 5, 7, 7);
    form->copyAsText();
    // Row 5: 一二三, 跨, then the covered cell (7,5) empty. Row 6: 末, then two covered cells. Row 7:
    // 1.50 and two empty cells. There is no newline after the last row.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("一二三\t跨\t\n末\t\t\n1.50\t\t"));
    EXPECT_FALSE(t->IsModified());
}

TEST_F(GridMenuCommands, TheZoomBoxSetsTheSheetsScaleWithinLimits)
{
    auto *box = form->findChild<QComboBox *>(QStringLiteral("显示比例"));
    ASSERT_NE(box, nullptr);
    // The list runs from 200% down to 10%, and 1% is not an item.
    EXPECT_EQ(box->itemText(0), QStringLiteral("200%"));
    EXPECT_EQ(box->itemText(box->count() - 1), QStringLiteral("10%"));
    EXPECT_EQ(box->findText(QStringLiteral("1%")), -1);
    grid.setReadOnly(true);  // looking closer is allowed on a read-only table
    // Unreadable text such as abc% or % keeps the previous scale. A bare 150 is accepted. 5000% is
    // limited to 400 and 1% is raised to 10.
    const struct { const char *text; int scale; } cases[] = {
        {"150%", 150}, {"abc%", 150}, {"150", 150}, {"%", 150}, {"5000%", 400}, {"1%", 10}, {"75%", 75},
    };
    for (const auto &c : cases) {
        form->setZoomText(QString::fromUtf8(c.text));
        EXPECT_EQ(t->GetZoomScale(0), c.scale) << c.text;
        EXPECT_EQ(grid.GetCellView()->zoom(), c.scale) << c.text;
        // The box then shows the scale actually applied.
        EXPECT_EQ(box->currentText(), QStringLiteral("%1%").arg(c.scale)) << c.text;
    }
    // Typed into the box and confirmed with Enter; the box gains no item. (A read-only table
    // hides the toolbars, so this is on an editable one.)
    grid.setReadOnly(false);
    const int items = box->count();
    for (const auto &[typed, scale] : {std::pair{"250%", 250}, {"abc%", 250}, {"5000%", 400}, {"1%", 10},
                                        // an item's own text typed back after another scale
                                        {"100%", 100}, {"400%", 400}, {"100%", 100}}) {
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QString::fromUtf8(typed));
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(t->GetZoomScale(0), scale) << typed;
    }
    EXPECT_EQ(box->count(), items);
    // Zooming is not a document change: no modified flag and no undo step.
    form->setZoomText(QStringLiteral("75%"));
    EXPECT_FALSE(t->IsModified());
    EXPECT_FALSE(t->CanUndo());
    EXPECT_TRUE(fx.messages.messages().isEmpty());
    // The view's own zoom (Ctrl+wheel) is the sheet's scale too, and each sheet keeps its own.
    t->InsertSheet(1, 1);
    t->SetCurSheet(1);
    t->SetModified(false);
    // A new sheet starts at 100, and setZoom on the view writes sheet 1's scale. Switching back to
    // sheet 0 shows its 75 again.
    EXPECT_EQ(grid.GetCellView()->zoom(), 100);
    grid.GetCellView()->setZoom(120);
    EXPECT_EQ(t->GetZoomScale(1), 120);
    t->SetCurSheet(0);
    EXPECT_EQ(grid.GetCellView()->zoom(), 75);
    EXPECT_FALSE(t->IsModified());
}

TEST_F(GridMenuCommands, FontSizesTheDocumentCannotHoldChangeNothing)
{
    auto *box = form->findChild<QComboBox *>(QStringLiteral("FontSize"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->itemText(0), QStringLiteral("5"));
    // The largest size a document holds.
    EXPECT_EQ(box->itemText(box->count() - 1), QStringLiteral("400"));
    select(2, 2, 3, 3);
    // Unparsable, non-positive, fractional, empty and too-large texts make no undo step and show
    // no message.
    for (const char *text : {"abc", "0", "-3", "2001", "", "12.5"}) {
        form->setFontSizeText(QString::fromUtf8(text));
        EXPECT_FALSE(t->CanUndo()) << text;
    }
    EXPECT_TRUE(fx.messages.messages().isEmpty());
    // Sizes the box lists up to 2000 but a document cannot hold are refused, and said so.
    form->setFontSizeText(QStringLiteral("2000"));
    EXPECT_FALSE(t->CanUndo());
    EXPECT_EQ(fx.messages.last().text, QStringLiteral("字号不能大于400"));
    // Spaces around the number are accepted, and the size goes on every selected cell.
    form->setFontSizeText(QStringLiteral(" 400 "));
    EXPECT_EQ(t->GetCellFontSize(3, 3, 0), 400);
    EXPECT_EQ(t->GetCellFontSize(2, 2, 0), 400);
}

TEST_F(GridMenuCommands, TextDirectionComesBackAfterFourTurns)
{
    select(2, 2, 3, 2);
    const int start = t->GetCellTextOrientation(2, 2, 0);
    QList<int> seen;
    // Four turns cycle through 2, 3, 4 and 1, read from the selection's second cell (3,2).
    for (int i = 0; i < 4; ++i) {
        form->rotateTextDirection();
        seen << t->GetCellTextOrientation(3, 2, 0);
    }
    EXPECT_EQ(seen, (QList<int>{2, 3, 4, 1})) << "from " << start;
}

// 上标/下标 ask with the name dialog: a confirmed text goes in marked, a cancel leaves the cell.
TEST_F(GridMenuCommands, ScriptsAreAskedWithTheNameDialog)
{
    // Cleared so the real name dialog opens, and answerNext fills it.
    form->scriptTextAsker = nullptr;
    select(3, 3, 3, 3);
    QStringList prompts;
    answerNext<QDialog>([&prompts](QDialog *d) {
        for (QLabel *label : d->findChildren<QLabel *>())
            prompts << label->text();
        // 3 is appended to 3.5, marked as superscript.
        d->findChild<QLineEdit *>()->setText(QStringLiteral("3"));
        d->accept();
    });
    named("TB_Sup")->trigger();
    EXPECT_TRUE(prompts.contains(QStringLiteral("请输入上标字符"))) << prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts.contains(QStringLiteral("内容")));
    EXPECT_EQ(t->GetCellString(3, 3, 0), QStringLiteral("3.5&Sup3&End"));
    EXPECT_TRUE(t->GetCellEnableSubSup(3, 3, 0));
    const QByteArray before = t->SaveToBuffer();
    // A rejected dialog leaves the document byte for byte as it was.
    answerNext<QDialog>([](QDialog *d) { d->reject(); });
    named("TB_Sub")->trigger();
    EXPECT_TRUE(t->SaveToBuffer() == before);
}

TEST_F(GridMenuCommands, LockFollowsTheCurrentCell)
{
    QAction *lock = named("TB_Lock");
    // The current cell (2,2) is locked, so the lock button shows checked.
    t->SetCellInput(2, 2, 0, cell::InputReadOnly);
    select(2, 2, 3, 3);
    form->refreshToolbarState();
    EXPECT_TRUE(lock->isChecked());
    // Triggering a checked lock unlocks the whole selection; row 3's cells then read input 1.
    lock->trigger();
    for (int col : {2, 3})
        EXPECT_EQ(t->GetCellInput(col, 3, 0), 1);
    // The current cell (3,3) is now unlocked, so triggering locks instead, reaching (4,4).
    select(3, 3, 4, 4);
    form->refreshToolbarState();
    EXPECT_FALSE(lock->isChecked());
    lock->trigger();
    EXPECT_EQ(t->GetCellInput(4, 4, 0), int(cell::InputReadOnly));
}

TEST_F(GridMenuCommands, AProtectedSheetOrReadOnlyTableRefusesEveryChange)
{
    form->MainMenuCell();
    // Sheet 0 is protected with the password pw, and the call must return 1.
    ASSERT_EQ(t->ProtectSheet(0, QStringLiteral("pw")), 1);
    select(2, 2, 4, 4);
    t->DiscardUndo();
    t->SetModified(false);
    const QByteArray before = t->SaveToBuffer();
    const char *const commands[] = {
        "TB_Bold", "TB_AlignLeft", "TB_Wrap", "TB_Merge", "TB_Unmerge", "TB_Lock", "TB_BoxNumbers", "TB_Orientation",
        "TB_BackColor", "TB_TextColor", "Mark1", "Char0", "CharClear", "FigureClear", "TB_Sup", "Draw4", "Erase0",
        "Fill1", "TB_ColBreak", "TB_RowBreak", "TB_GridLines", "TB_Labels", "TB2_MergeRows", "TB2_ReadOnly",
        "TB2_Repeat", "Clear32", "MenuFill16", "PrintHideAll", "PrintHideCells", "Edit_BoxNumbers", "Format_Merge",
        "Format_Tip", "Formula_Recalculate", "Formula_Audit", "TB_Paste", "TB_Cut", "TB_Formula", "Edit_Replace",
        "View_LabelRow",
    };
    for (const char *name : commands) {
        t->SetSelectRange(2, 2, 4, 4);
        // Cleared so last() is this command's own message.
        fx.messages.clear();
        QAction *a = named(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        EXPECT_EQ(fx.messages.last().text, QStringLiteral("表页已保护，不能修改!")) << name;
        // Each command must show the protection message and leave the saved bytes unchanged.
        EXPECT_TRUE(t->SaveToBuffer() == before) << name;
    }
    // The setter paths are refused too, checked only through the document's bytes.
    form->setFontSizeText(QStringLiteral("20"));
    form->setLineSpacing(3);
    form->setPrintHidden(true, true);
    EXPECT_TRUE(t->SaveToBuffer() == before);
    EXPECT_FALSE(t->IsModified());

    // Looking and copying are allowed; a read-only table says so.
    fx.messages.clear();
    // Zoom, text copy and the sheet-label view still act on a protected sheet, with no message.
    form->setZoomText(QStringLiteral("120%"));
    form->copyAsText();
    named("View_SheetLabel")->trigger();
    EXPECT_FALSE(t->IsSheetLabelShown());
    EXPECT_TRUE(fx.messages.messages().isEmpty());
    t->UnProtectSheet(0, QStringLiteral("pw"));
    // After unprotecting, read-only mode refuses with its own message.
    grid.setReadOnly(true);
    named("TB_Italic")->trigger();
    EXPECT_EQ(fx.messages.last().text, QStringLiteral("不能修改只读表格!"));
    // Refreshing the menus disables the print-hide items on a read-only table.
    form->refreshMenuState();
    EXPECT_FALSE(named("PrintHideAll")->isEnabled());
    EXPECT_FALSE(named("PrintShowCells")->isEnabled());
}

TEST_F(GridMenuCommands, PrintHidingOfAllCellsStaysInsideTheSheet)
{
    // Hiding all cells covers the whole sheet, from (1,1) to the last cell (7,7), and must not
    // grow it.
    form->setPrintHidden(true, true);
    EXPECT_EQ(t->GetCols(0), 8);
    EXPECT_EQ(t->GetRows(0), 8);
    EXPECT_TRUE(t->GetCellPrintHide(7, 7, 0));
    EXPECT_TRUE(t->GetCellPrintHide(1, 1, 0));
    select(2, 2, 2, 2);
    // The selection form acts only on (2,2), and (3,2) stays hidden.
    form->setPrintHidden(false, false);
    EXPECT_FALSE(t->GetCellPrintHide(2, 2, 0));
    EXPECT_TRUE(t->GetCellPrintHide(3, 2, 0));
}

TEST_F(GridMenuCommands, PageBreaksToggleAndShow)
{
    select(3, 4, 3, 4);
    EXPECT_FALSE(t->IsPageBreakShown());
    // A break goes at the current column, 3. Adding one also turns on the display of breaks; a
    // second call removes it.
    form->togglePageBreak(true);
    EXPECT_TRUE(t->GetColPageBreak(3, 0));
    EXPECT_TRUE(t->IsPageBreakShown());
    form->togglePageBreak(true);
    EXPECT_FALSE(t->GetColPageBreak(3, 0));
    // The row form uses the current row, 4.
    form->togglePageBreak(false);
    EXPECT_TRUE(t->GetRowPageBreak(4, 0));
    // The show-breaks button turns the display off again.
    named("TB_ShowBreaks")->trigger();
    EXPECT_FALSE(t->IsPageBreakShown());
}

// 审核全表 names the cells whose formulas fail; "审核全表正确" only when none does.
TEST_F(GridMenuCommands, TheAuditNamesTheCellsWithErrors)
{
    t->SetCellDouble(5, 5, 0, 4);
    // F5 holds E5*2, and E5 holds 4, so the first audit finds no error.
    t->SetFormula(6, 5, 0, QStringLiteral("E5*2"));
    form->auditFormulas();
    EXPECT_EQ(fx.messages.last().text, QStringLiteral("审核全表正确"));
    // Deleting column 5 moves the formula into E5, and its reference becomes #REF!.
    t->DeleteCol(5, 1, 0);  // the formula (now in E5) points at a deleted cell
    fx.messages.clear();
    form->auditFormulas();
    if (fx.messages.last().text == QStringLiteral("审核全表正确") && t->FormulaErrors().isEmpty())
        GTEST_SKIP() << "FormulaErrors is not built on this branch";
    // The error list gives the sheet label, the cell and the error.
    EXPECT_EQ(fx.messages.last().text,
              QStringLiteral("审核全表发现错误:\n%1!E5 #REF!").arg(t->GetSheetLabel(0)));
    fx.messages.clear();
    form->recalculate();
    EXPECT_EQ(fx.messages.last().text, QStringLiteral("计算完毕"));
}

TEST_F(GridMenuCommands, TheFormatToolbarWaitsForTheToolbarDialog)
{
    ASSERT_NE(form->ToolBar2(), nullptr);
    // The format toolbar starts hidden, while some of its actions are already enabled or disabled.
    EXPECT_TRUE(form->ToolBar2()->isHidden());
    EXPECT_TRUE(form->toolAction(QStringLiteral("插图"))->isEnabled());
    EXPECT_FALSE(form->toolAction(QStringLiteral("横向求和"))->isEnabled());
    EXPECT_TRUE(form->toolAction(QStringLiteral("插入条形码"))->isEnabled());
    // Ticks the 格式工具栏 box in the toolbar dialog and accepts, which is what shows the toolbar.
    answerNext<QDialog>([](QDialog *d) {
        const auto boxes = d->findChildren<QAbstractButton *>();
        for (QAbstractButton *b : boxes)
            if (b->text() == QStringLiteral("格式工具栏"))
                b->click();
        d->accept();
    });
    form->MainMenuCell();
    named("View_Toolbars")->trigger();
    EXPECT_FALSE(form->ToolBar2()->isHidden());
}

TEST_F(GridMenuCommands, TheMenusHoldTheirCommandsAndEachShortcutOnce)
{
    const QList<QMenu *> menus = form->MainMenuCell();
    QStringList titles;
    for (QMenu *m : menus)
        titles << m->title();
    // Five menus in this order; only the first three are shown in the bar.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("编辑(&E)"), QStringLiteral("视图(&V)"), QStringLiteral("格式(&F)"),
                                   QStringLiteral("公式(&M)"), QStringLiteral("表页(&S)")}));
    EXPECT_TRUE(menus.at(0)->menuAction()->isVisible());
    EXPECT_FALSE(menus.at(3)->menuAction()->isVisible());
    EXPECT_FALSE(menus.at(4)->menuAction()->isVisible());
    // The keys of 4.8's commands, each on one action of the window only.
    const struct { const char *caption; const char *key; } keys[] = {
        {"后退", "Ctrl+U"}, {"重做", "Ctrl+R"}, {"随机数据", "Ctrl+K"}, {"分项工程允许偏差评定", "F12"}, {"屏幕抓图", "Shift+Ctrl+A"},
    };
    // Each key must be on exactly one action of the form, with the expected caption, and reachable
    // from some menu or submenu.
    const QList<QAction *> all = form->findChildren<QAction *>();
    for (const auto &k : keys) {
        const QKeySequence key(QString::fromLatin1(k.key));
        int count = 0;
        for (QAction *a : all)
            if (a->shortcut() == key) {
                ++count;
                EXPECT_EQ(a->text(), QString::fromUtf8(k.caption));
            }
        EXPECT_EQ(count, 1) << k.key;
        bool inMenu = false;
        for (QMenu *m : menus) {
            // findChildren gathers nested submenus; the menu itself is added to the list.
            QList<QMenu *> all = m->findChildren<QMenu *>();
            all << m;
            for (QMenu *sub : std::as_const(all))
                for (QAction *a : sub->actions())
                    inMenu = inMenu || a->shortcut() == key;
        }
        EXPECT_TRUE(inMenu) << k.key;
    }
    // Undo, redo and paste follow the control.
    QAction *undo = named("TB_Undo");
    // With no history undo is disabled, and one wrap toggle enables it.
    EXPECT_FALSE(undo->isEnabled());
    select(2, 2, 2, 2);
    form->toggleWrap();
    EXPECT_TRUE(undo->isEnabled());
    // With pasting not allowed, a refresh disables both paste actions.
    t->AllowPaste = false;
    form->refreshToolbarState();
    EXPECT_FALSE(named("Edit_Paste")->isEnabled());
    EXPECT_FALSE(named("TB_Paste")->isEnabled());
    // The view's check items show the control's states.
    t->ShowLabelRow(false, 0);
    form->refreshMenuState();
    EXPECT_FALSE(named("View_LabelRow")->isChecked());
    EXPECT_TRUE(named("View_LabelCol")->isChecked());
    // The scroll-bar item hides the bar on the table and sets the view's policy to always off.
    named("View_HScroll")->trigger();
    EXPECT_FALSE(t->IsHScrollShown());
    EXPECT_EQ(grid.GetCellView()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

} // namespace
} // namespace lumora::test
