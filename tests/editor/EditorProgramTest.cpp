// The table editor inside the program as the clerk uses it: a new table from the installed lot
// form arrives filled, typed axis numbers are stored as glyphs, double clicks open the right
// window, a learned item fills the next table, a choice clears its alternatives, and pictures
// and seals go into cells.
#include "../app/ProgramFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/CellDefinitions.h"
#include "editor/EditPipeline.h"
#include "editor/SymbolFont.h"
#include "editor/ui/EditorHooks.h"
#include "editor/ui/TDateInputForm.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "editor/ui/TPictureInsertForm.h"
#include "editor/ui/TValueChooser.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "numbering/TAxisServer.h"
#include "tree/ui/TTreeView1Form.h"
#include "shell/ui/TMainForm.h"
#include "app/assembly/ProgramWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace lumora::test {
namespace {

// Adds to the program fixture the staged public database, the symbol fonts, and editor hooks reset
// around each test, so that hooks one test sets (the subcontractor chooser, the clause viewer)
// never reach the next one.
class EditorProgram : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        // The public database is put into the folder that dirs reports as the program path, before
        // any test opens a table.
        QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/support/public.mdb"), dirs->AppPath() + QStringLiteral("/public.mdb"));
        SymbolFont::install(QStringLiteral(LUMORA_STAGE_DIR "/Fonts"));
        // Reset here and again in TearDown, before the base fixture tears down, so a hook whose
        // lambda captures a finished test's locals (such as `opened`) is never called afterwards.
        editorHooks() = EditorHooks{};
    }
    void TearDown() override
    {
        editorHooks() = EditorHooks{};
        ProgramFixture::TearDown();
    }
    TGridForm *form() { return grid().gridForm(); }
    // The lot form with room below it for the cells the tests define.
    void newLot()
    {
        newProjectWithFormworkLot();
        // The tests write rows 40 to 45; sixty rows keep all of them inside the table.
        table()->SetRows(60, 0);
    }
    cell::TCell *table() { return grid().GetCell(); }
    // Scrolls the cell into view and processes events so its rectangle is current, clicks and then
    // double-clicks at its centre, and cancels any in-place editor the double click opened, so the
    // next step starts from the grid and not from an open editor.
    void doubleClick(int col, int row)
    {
        QWidget *vp = view()->viewport();
        view()->ensureVisible(col, row);
        QApplication::processEvents();
        // The first press of a double click makes the cell current.
        const QPoint at = view()->cellRectInViewport(col, row).center();
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        // Without this an open editor would take the next keys or clicks meant for the grid.
        view()->cancelEdit();
    }
    // False both when the chooser was never created and when it exists but is hidden.
    bool chooserShown() { return form()->existingValueChooser() && form()->existingValueChooser()->isVisible(); }
    bool dateShown() { return form()->existingDateDialog() && form()->existingDateDialog()->isVisible(); }
    // Hides without destroying, so existingValueChooser() still returns the same window and
    // chooserShown() then reports false.
    void hideHelpers()
    {
        if (form()->existingValueChooser())
            form()->existingValueChooser()->hide();
        if (form()->existingDateDialog())
            form()->existingDateDialog()->hide();
    }
};

TEST_F(EditorProgram, ANewLotTableHoldsTheProjectsValuesAndRefreshAsksFirst)
{
    program->mainForm().File_NewProject();
    TInfoServer info(TConfigConn::instance());
    // The id of the project just created; SetVars writes its values under the info keys the lot
    // form reads.
    const int pjid = TInfoServer::currentItem();
    QString error;
    ASSERT_TRUE(info.SetVars(pjid, {{QStringLiteral("工程信息工程名称"), QStringLiteral("示例大厦")},
                                    {QStringLiteral("施工单位名称"), QStringLiteral("示例建筑公司")}},
                             &error))
        << error.toStdString();
    QTreeWidgetItem *formwork = findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
    ASSERT_NE(formwork, nullptr);
    tree().TV1->setCurrentItem(formwork);
    nextName = QStringLiteral("3层顶板模板安装");
    // Creates the table from the selected template node, under the name nextName gives.
    tree().Tree_addFileByTemplateNode();
    QApplication::processEvents();
    ASSERT_FALSE(grid().SheetReadOnly());
    // D2 工程名称, D3 施工单位名称, S35 and S37 the dates.
    EXPECT_EQ(table()->GetCellString(4, 2, 0), QStringLiteral("示例大厦"));
    EXPECT_EQ(table()->GetCellString(4, 3, 0), QStringLiteral("示例建筑公司"));
    // The date cell holds the operation date as CellDefinitions::dateText formats it, so the
    // comparison does not depend on the current day's text.
    EXPECT_EQ(table()->GetCellString(19, 35, 0), CellDefinitions::dateText(TGridForm::operationDate()));
    // The fill is stored with the new table before the command ends.
    EXPECT_FALSE(grid().Modified());

    // The project's name changes; a refresh asks, and only an OK refills.
    ASSERT_TRUE(info.SetVars(pjid, {{QStringLiteral("工程信息工程名称"), QStringLiteral("示例大厦二期")}}, &error));
    // The answer is queued before the call: Cancel makes the refresh return -1 and leave D2
    // unchanged, while the Ok below makes it return 1 and write the new name.
    rec.answer(MsgButton::Cancel);
    EXPECT_EQ(form()->UpdataPJInfoExecute(), -1);
    EXPECT_EQ(table()->GetCellString(4, 2, 0), QStringLiteral("示例大厦"));
    ASSERT_FALSE(rec.messages().isEmpty());
    EXPECT_EQ(rec.last().text, QStringLiteral("是否要刷新表格中工程基本信息?点击<确认>开始. "));
    rec.answer(MsgButton::Ok);
    EXPECT_EQ(form()->UpdataPJInfoExecute(), 1);
    EXPECT_EQ(table()->GetCellString(4, 2, 0), QStringLiteral("示例大厦二期"));
}

TEST_F(EditorProgram, TypedAxisNumbersAreStoredAsGlyphs)
{
    newLot();
    const TAxisServer &axis = TAxisServer::instance();
    // Bracketed numbers become glyphs: "[3]" turns into ③ inside the surrounding text, "[2/A]"
    // into entry 26 of the Axis1Letter24 table, "[51]" into the single character U+E600.
    typeInto(2, 40, QStringLiteral("1-2[3]轴"));
    typeInto(3, 40, QStringLiteral("[2/A]"));
    typeInto(4, 40, QStringLiteral("[51]"));
    EXPECT_EQ(table()->GetCellString(2, 40, 0), QStringLiteral("1-2③轴"));
    EXPECT_EQ(table()->GetCellString(3, 40, 0), axis.table(TAxisServer::Axis1Letter24).at(26));
    EXPECT_EQ(table()->GetCellString(4, 40, 0), QString(QChar(0xE600)));
    // The typing is one step each.
    table()->Undo();
    EXPECT_EQ(table()->GetCellString(4, 40, 0), QString());
    EXPECT_EQ(table()->GetCellString(3, 40, 0), axis.table(TAxisServer::Axis1Letter24).at(26));
}

TEST_F(EditorProgram, DoubleClicksOpenTheRightWindow)
{
    newLot();
    QStringList opened;
    // Both hooks record a tag plus the key they were given instead of opening a window.
    editorHooks().openSubcontractorChooser = [&](const QString &key, TGridForm *) {
        opened << QStringLiteral("分包:") + key;
        return true;
    };
    editorHooks().showClause = [&](const QString &key, QWidget *) { opened << QStringLiteral("条文:") + key; };
    cell::TCell &t = *table();
    // S35: 日期.
    doubleClick(19, 35);
    EXPECT_TRUE(dateShown());
    hideHelpers();
    // E34: the common terms of the lot's result.
    doubleClick(5, 34);
    ASSERT_TRUE(chooserShown());
    // The chooser offers three lines for this cell.
    EXPECT_EQ(form()->existingValueChooser()->lines().size(), 3);
    // Choosing writes the whole text of the cell.
    QListWidget *list = form()->existingValueChooser()->list();
    list->setCurrentRow(1);
    form()->existingValueChooser()->chooseButton()->click();
    EXPECT_EQ(t.GetCellString(5, 34, 0), QStringLiteral("主控项目全部合格，一般项目合格点率达到规范要求，评定合格。"));
    hideHelpers();

    // Notes are read by line index from 0: a note short of the needed index opens nothing, and
    // here the clause sits at index 80 and the terms key at index 90.
    QStringList lines;
    for (int i = 0; i < 79; ++i)
        lines << QStringLiteral("检验批质量验收记录施工单位检查评定结果");
    t.SetCellNote(2, 42, 0, lines.join(u'\n'));          // 79 lines: nothing
    lines << QStringLiteral("说明");
    t.SetCellNote(6, 42, 0, lines.join(u'\n'));          // 80 lines: no line 80, nothing
    lines << QStringLiteral("GB50204-5.1.1");
    t.SetCellNote(3, 42, 0, lines.join(u'\n'));          // 81 lines: the clause of line 80
    // Padding with empty lines up to 90 entries puts the appended key at index 90, in a note of 91
    // lines.
    while (lines.size() < 90)
        lines << QString();
    lines << QStringLiteral("检验批质量验收记录监理（建设）单位验收结论");
    t.SetCellNote(4, 42, 0, lines.join(u'\n'));          // 91 lines: the terms of line 90
    // A note that names a subcontractor setting is passed whole, as the key, to the subcontractor
    // hook.
    t.SetCellNote(5, 42, 0, QStringLiteral("不同专业信息设置电气分包单位"));
    doubleClick(2, 42);
    doubleClick(6, 42);
    EXPECT_FALSE(chooserShown());
    EXPECT_FALSE(dateShown());
    EXPECT_TRUE(opened.isEmpty());
    doubleClick(3, 42);
    doubleClick(5, 42);
    // The entries follow the order of the double clicks: D42 first, then F42.
    EXPECT_EQ(opened, (QStringList{QStringLiteral("条文:GB50204-5.1.1"), QStringLiteral("分包:不同专业信息设置电气分包单位")}));
    doubleClick(4, 42);
    ASSERT_TRUE(chooserShown());
    EXPECT_EQ(form()->existingValueChooser()->key(), QStringLiteral("检验批质量验收记录监理（建设）单位验收结论"));
    // A selection change hides the choosers.
    view()->moveTo(6, 6);
    QApplication::processEvents();
    EXPECT_FALSE(chooserShown());
}

TEST_F(EditorProgram, ALearnedItemFillsTheNextTableAndAChoiceClearsItsNeighbours)
{
    newLot();
    cell::TCell &t = *table();
    // The blue background together with a note naming a project item makes the cell a learned one,
    // so typing into it also stores the value under that item for the project.
    const int blue = t.FindColorIndex(EditPipeline::kAutoFillBlue, 1);
    t.SetCellBackColor(2, 44, 0, blue);
    t.SetCellNote(2, 44, 0, QStringLiteral("监理单位名称"));
    typeInto(2, 44, QStringLiteral("示例监理公司"));
    QString value;
    TInfoServer info(TConfigConn::instance());
    ASSERT_TRUE(info.ProjectItemValue(QStringLiteral("监理单位名称"), TInfoServer::currentItem(), &value));
    EXPECT_EQ(value, QStringLiteral("示例监理公司"));

    // Multigroup: ticking one clears the others of the row.
    for (int col : {2, 3, 4}) {
        t.SetCellNote(col, 45, 0, QStringLiteral("Multigroup"));
        t.SetCheckCell(col, 45, 0, true);
        t.SetCheckCellValue(col, 45, 0, true);
    }
    t.SetCheckCellValue(3, 45, 0, false);
    view()->moveTo(3, 45);
    // Space on the current check cell toggles it; ticking one Multigroup cell clears the others in
    // its row.
    QTest::keyClick(view(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_TRUE(t.GetCheckCellValue(3, 45, 0));
    EXPECT_FALSE(t.GetCheckCellValue(2, 45, 0));
    EXPECT_FALSE(t.GetCheckCellValue(4, 45, 0));
}

TEST_F(EditorProgram, ReadOnlyTablesAndProtectedSheetsRefuseEveryChange)
{
    newLot();
    cell::TCell &t = *table();
    // ProtectSheet returns 1 when sheet 0 becomes protected; the engineering-info update is then
    // refused with -1 and a message.
    ASSERT_EQ(t.ProtectSheet(0, QString()), 1);
    EXPECT_EQ(form()->UpdataEngineeringInfoExecute(), -1);
    EXPECT_EQ(rec.last().text, QStringLiteral("表页已保护，不能修改!"));
    t.UnProtectSheet(0, QString());
    grid().setReadOnly(true);
    EXPECT_EQ(form()->UpdataEngineeringInfoExecute(), -1);
    EXPECT_EQ(rec.last().text, QStringLiteral("不能修改只读表格!"));
    // Outside template administrator mode the cell menu offers only a new table.
    QMenu *menu = form()->cellMenu();
    EXPECT_EQ(visibleCaptions(*menu), QStringList{QStringLiteral("新建表单")});
    // The menu belongs to the caller, so it is deleted after its captions are read.
    delete menu;
    grid().setReadOnly(false);
    QMenu *full = form()->cellMenu();
    const QStringList captions = visibleCaptions(*full);
    EXPECT_FALSE(captions.contains(QStringLiteral("表格管理员")));
    EXPECT_TRUE(captions.contains(QStringLiteral("插入特殊符号(&Y)...")));
    EXPECT_TRUE(captions.contains(QStringLiteral("填写日期:--年--月--日")));
}

TEST_F(EditorProgram, PicturesSealsAndTheSizeLimit)
{
    newLot();
    cell::TCell &t = *table();
    const QString png = tmp.file(QStringLiteral("photo.png"));
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(png));
    // A new picture gets the next image index, which equals the count before it was added.
    const int before = t.GetImageCount();

    TPictureInsertForm inCell(form());
    inCell.setFileName(png);
    QString error;
    // The rectangle gives column 2, row 40, one cell wide and high; without other settings the
    // picture is placed in the cell with style 3.
    ASSERT_TRUE(inCell.insertInto(t, 0, QRect(2, 40, 1, 1), &error)) << error.toStdString();
    int index = -1, style = 0, halign = 0, valign = 0;
    t.GetCellImage(2, 40, 0, index, style, halign, valign);
    EXPECT_EQ(index, before);
    EXPECT_EQ(style, 3);
    // "原图尺寸" with 靠上 and 右对齐: vertical 1, horizontal 3.
    inCell.setSizing(TPictureInsertForm::Natural);
    inCell.setPositions(0, 2);
    ASSERT_TRUE(inCell.insertInto(t, 0, QRect(3, 40, 1, 1), &error));
    t.GetCellImage(3, 40, 0, index, style, halign, valign);
    EXPECT_EQ(QList<int>({style, halign, valign}), QList<int>({4, 3, 1}));

    // Floating, given only a width: the height follows the picture's proportions.
    TPictureInsertForm floating(form());
    floating.setFileName(png);
    floating.setPlacement(TPictureInsertForm::Floating);
    // Height 0 follows the picture: 120 × 60 scaled to width 60 gives 60 × 30.
    floating.setFloatSize(60, 0);
    ASSERT_TRUE(floating.insertInto(t, 0, QRect(4, 41, 1, 1), &error));
    // Inserted twice into the same cell; the last part of a floating picture's name counts them
    // across the sheet: 0, 1, and 2 for the seal in F42.
    ASSERT_TRUE(floating.insertInto(t, 0, QRect(4, 41, 1, 1), &error));
    int x, y, w, h;
    ASSERT_GT(t.GetFloatImagePos(0, QStringLiteral("Folat-4-41-0-0"), x, y, w, h), 0);
    EXPECT_EQ(QSize(w, h), QSize(60, 30));
    EXPECT_GT(t.GetFloatImagePos(0, QStringLiteral("Folat-4-41-0-1"), x, y, w, h), 0);

    // The seal: floating at 94 × 94 from the seal folder.
    TPictureInsertForm seal(form(), QStringLiteral(LUMORA_STAGE_DIR "/Seal"));
    ASSERT_GE(seal.sealList()->count(), 1);
    ASSERT_TRUE(seal.insertInto(t, 0, QRect(5, 42, 1, 1), &error)) << error.toStdString();
    ASSERT_GT(t.GetFloatImagePos(0, QStringLiteral("Folat-5-42-0-2"), x, y, w, h), 0);
    EXPECT_EQ(QSize(w, h), QSize(94, 94));

    // 5,120,000 bytes are accepted (the check), one more is refused with the size.
    QByteArray bytes = readAll(png);
    // Padding fills the file to exactly kMaxFileBytes.
    bytes.append(QByteArray(TPictureInsertForm::kMaxFileBytes - bytes.size(), '\0'));
    const QString limit = tmp.write(QStringLiteral("limit.png"), bytes);
    EXPECT_EQ(TPictureInsertForm::checkFile(limit), QString());
    // One byte more than the limit: 5,120,001 bytes divided by 1,048,576 gives 4.88, the size
    // shown in the message.
    const QString over = tmp.write(QStringLiteral("over.png"), bytes + "x");
    EXPECT_EQ(TPictureInsertForm::checkFile(over),
              QStringLiteral("图形过大限制为5MB,请把缩小图形后再试,所选图形:4.88M"));
    const int count = t.GetImageCount();
    TPictureInsertForm refused(form());
    refused.setFileName(over);
    EXPECT_FALSE(refused.insertInto(t, 0, QRect(2, 2, 1, 1), &error));
    // A file that does not exist is refused with a request to choose a file first.
    refused.setFileName(tmp.file(QStringLiteral("missing.png")));
    EXPECT_FALSE(refused.insertInto(t, 0, QRect(2, 2, 1, 1), &error));
    EXPECT_EQ(error, QStringLiteral("请先选择文件"));
    // A .wmf file is refused with a message that names the format.
    refused.setFileName(tmp.write(QStringLiteral("drawing.wmf"), QByteArray("\xD7\xCD\xC6\x9A", 4)));
    EXPECT_FALSE(refused.insertInto(t, 0, QRect(2, 2, 1, 1), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("WMF")));
    refused.setFileName(tmp.write(QStringLiteral("text.png"), QByteArray("no picture")));
    EXPECT_FALSE(refused.insertInto(t, 0, QRect(2, 2, 1, 1), &error));
    // None of the refused inserts added an image to the table.
    EXPECT_EQ(t.GetImageCount(), count);
}

} // namespace
} // namespace lumora::test
