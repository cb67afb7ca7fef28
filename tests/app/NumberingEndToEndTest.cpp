// Positions, numbered tables, tables by position, the construction log and outline import
// through the whole program: real dialogs on the offscreen platform, answered by timers that
// act on the modal dialog as a user would; the message recorder answers the message boxes.
#include "ProgramFixture.h"

#include "app/assembly/ProgramWindow.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "cell/TCell.h"
#include "editor/CellDefinitions.h"
#include "editor/ui/TGrid.h"
#include "editor/ui/TGridForm.h"
#include "info/TConfigConn.h"
#include "info/TInfoServer.h"
#include "numbering/ui/PositionTreeCommands.h"
#include "numbering/ui/TFRBuWei.h"
#include "numbering/ui/TFROnlyFileGetSerialNumber.h"
#include "numbering/ui/TFRSerialNumber.h"
#include "numbering/ui/TFR_SeleceDateFrom.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/ui/TTreeNode.h"
#include "support/TestSupport.h"
#include "tree/ui/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>

using namespace lumora;

namespace {

using test::findItem;
using C = PositionTreeCommands;

// Runs `act` on the modal dialog of type D as soon as it shows (the modal loop is running).
template <class D>
void whenShown(std::function<void(D &)> act, int tries = 200)
{
    // The timer is armed before the call that opens the dialog and fires inside that dialog's
    // modal loop. It checks every 5 ms; after the default 200 retries (201 checks) it records a
    // test failure rather than waiting forever.
    QTimer::singleShot(5, [act, tries] {
        // qobject_cast gives null both when no modal widget is up yet and when a modal of another
        // type is on top, so both cases retry.
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (tries > 0)
                whenShown<D>(act, tries - 1);
            else
                ADD_FAILURE() << "the dialog did not show";
            return;
        }
        // Every action here ends by clicking a button that closes the dialog, which lets the call
        // that opened it go on.
        act(*dialog);
    });
}

// Column 0 texts of the direct children only, in tree order; an item with no children gives an
// empty list.
QStringList childNames(QTreeWidgetItem *item)
{
    QStringList names;
    for (int i = 0; i < item->childCount(); ++i)
        names << item->child(i)->text(0);
    return names;
}

// The texts of the cells whose note names `key` (or contains it, with `contains`), every sheet.
QStringList cellsNoted(cell::TCell &table, const QString &key, bool contains)
{
    QStringList out;
    // Row and column 0 are never read, since both loops start at 1. Matches come out sheet by
    // sheet, then row by row, then column by column.
    for (int s = 0; s < table.GetTotalSheets(); ++s)
        for (int r = 1; r < table.GetRows(s); ++r)
            for (int c = 1; c < table.GetCols(s); ++c) {
                // Notes are trimmed before they are compared, so padding around a note still
                // matches; an empty note never matches.
                const QString note = table.GetCellNote(c, r, s).trimmed();
                if (!note.isEmpty() && (contains ? note.contains(key) : note == key))
                    out << table.GetCellString(c, r, s);
            }
    return out;
}

// Each test starts from a new, empty project saved as projectFile. Real dialogs are answered by
// whenShown, and message boxes and file pickers by rec.
class NumberingEndToEnd : public test::ProgramFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp has already built a program. The files below must exist before the
        // program is built again, so it finds them.
        ProgramFixture::SetUp();
        // The construction-log library and the program folder's files, then the program again
        // so that it finds them.
        QDir root(tmp.path());
        // QFile::copy does not create missing folders, so the nested template folder is made
        // first.
        root.mkpath(QStringLiteral("Template/施工日志"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Template/施工日志/core1.mdb"),
                                root.filePath(QStringLiteral("Template/施工日志/core1.mdb"))));
        for (const char *file : {"施工日记模板.CLT", "Empty.CLL"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/support/") + QString::fromUtf8(file),
                                    root.filePath(QStringLiteral("support/") + QString::fromUtf8(file))));
        // The first window is destroyed before the second is made, so the two never exist at the
        // same time.
        program.reset();
        program = std::make_unique<ProgramWindow>(
            *dirs, std::make_unique<TAppIni>(tmp.file(QStringLiteral("lumora.ini")), 1280, dirs->SysPath()), nullptr);
        program->mainForm().resize(1200, 800);
        program->mainForm().show();
        // The real dialogs answer here, not the name hook; the engineering information of a new
        // project is not asked (the information tests walk that dialog).
        tree().askNewTable = nullptr;
        window().askEngineeringInformation = nullptr;
        window().File_NewProject();
        // The new project has to show at least one node in the project tree before it is saved.
        ASSERT_NE(tree().TV3->topLevelItemCount(), 0);
        projectFile = tmp.file(QStringLiteral("User/编号工程.PST"));
        // Queued before Save As, so its file prompt receives projectFile.
        rec.answerFile(projectFile);
        window().File_SaveASProject();
        ASSERT_TRUE(QFile::exists(projectFile));
    }
    TMainForm &window() { return program->mainForm(); }
    TNodeServer &server() { return program->files(); }
    // Saving, closing and opening again makes later checks read what was stored. Tests look up
    // tree items again after this.
    void reopen()
    {
        window().File_SaveProject();
        window().File_CloseProject();
        ASSERT_TRUE(window().OpenProject(projectFile));
    }
    // Position names in ID order, which is the order the positions were written.
    QStringList storedPositions()
    {
        QStringList out;
        db::Statement q = server().PJFileConn.prepare(QStringLiteral("select NodeName from D_BuWeiInfo order by ID"));
        while (q.next())
            out << q.text(0);
        return out;
    }
    // Only messages with an Error icon fail the test, each printed with its text; warnings and
    // information pass.
    void noErrors()
    {
        for (const MsgRequest &m : rec.messages())
            EXPECT_NE(m.icon, MsgIcon::Error) << qPrintable(m.text);
    }
    QString projectFile;
};

TEST_F(NumberingEndToEnd, PositionsAreStoredOnConfirmOnly)
{
    QAction *button = window().action(QStringLiteral("ToolButton10"));
    ASSERT_TRUE(button->isEnabled());
    // The dialog is opened twice. The second time it loads the tree confirmed the first time and
    // clears it first, so only the 大写 tree stays.
    for (const char *digits : {"小写", "大写"}) {
        whenShown<TFRBuWei>([this, digits](TFRBuWei &d) {
            if (d.TV1->topLevelItemCount() > 0) {
                // The answer is queued before the click because the confirmation box appears
                // during it.
                rec.answer(MsgButton::Ok);
                QTest::mouseClick(d.ClearButton, Qt::LeftButton); // 清空
            }
            d.FloorDigits->setCurrentText(QString::fromUtf8(digits));
            QTest::mouseClick(d.FloorButton, Qt::LeftButton);
            QTreeWidgetItem *root = d.TV1->topLevelItem(0);
            d.TV1->clearSelection();
            // Under the root, child(3) is 第一层, after the three basement floors. The zone button
            // gives it 1区, 2区 and 3区.
            d.TV1->setCurrentItem(root->child(3));
            QTest::mouseClick(d.ZoneButton, Qt::LeftButton);
            d.TV1->clearSelection();
            // The first zone, 1区, receives the component 梁.
            d.TV1->setCurrentItem(root->child(3)->child(0));
            d.Component->setCurrentText(QStringLiteral("梁"));
            QTest::mouseClick(d.ComponentButton, Qt::LeftButton);
            QTest::mouseClick(d.OkButton, Qt::LeftButton);
        });
        button->trigger();
    }
    reopen();
    QStringList stored = storedPositions();
    // 24 = the root, 19 floors, 3 zones and 1 component; one tree's worth shows that the second
    // confirm replaced the first.
    ASSERT_EQ(stored.size(), 1 + 19 + 3 + 1);
    EXPECT_EQ(stored.mid(0, 5), (QStringList{QStringLiteral("部位设置"), QStringLiteral("地下三层"), QStringLiteral("地下二层"),
                                             QStringLiteral("地下一层"), QStringLiteral("第一层")}));
    // Rows are stored depth first, so 梁, as 1区's child, comes between 1区 and 2区.
    EXPECT_EQ(stored.mid(5, 4), (QStringList{QStringLiteral("1区"), QStringLiteral("梁"), QStringLiteral("2区"),
                                             QStringLiteral("3区")}));
    // The last of the 19 floors: 3 below ground and 16 above.
    EXPECT_EQ(stored.last(), QStringLiteral("第一十六层"));

    // Renames, a new node and 取消: the stored tree stays.
    whenShown<TFRBuWei>([](TFRBuWei &d) {
        QTreeWidgetItem *root = d.TV1->topLevelItem(0);
        EXPECT_EQ(root->childCount(), 19);
        EXPECT_EQ(childNames(root->child(3)), (QStringList{QStringLiteral("1区"), QStringLiteral("2区"), QStringLiteral("3区")}));
        root->child(0)->setText(0, QStringLiteral("改名"));
        d.TV1->clearSelection();
        root->child(1)->setSelected(true);
        d.addNode(false);
        root->child(2)->setText(0, QStringLiteral("新名"));
        // Every edit above happens only in the dialog; Cancel drops them all.
        QTest::mouseClick(d.CancelButton, Qt::LeftButton);
    });
    button->trigger();
    EXPECT_EQ(storedPositions(), stored);
    noErrors();
}

TEST_F(NumberingEndToEnd, ANumberedTableCarriesItsNumberAndInformation)
{
    {
        // The value is written to the information store before the table exists, and the new
        // table's cell takes it (checked below). The inner scope ends the info server before any
        // dialog opens.
        TInfoServer info(TConfigConn::instance());
        QString error;
        ASSERT_TRUE(info.SetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), QStringLiteral("滨江花园1号楼"),
                                TInfoServer::currentItem(), &error))
            << error.toStdString();
    }
    QTreeWidgetItem *form = findItem(tree().TV1, QStringLiteral("技术交底记录"));
    ASSERT_NE(form, nullptr);
    tree().TV1->setCurrentItem(form);
    // Lets the selection handlers run, so the command sees this template as the current one.
    QApplication::processEvents();
    // Checks the defaults offered for this template, then picks sub-part index 1 and sequence 5.
    whenShown<TFROnlyFileGetSerialNumber>([](TFROnlyFileGetSerialNumber &d) {
        EXPECT_TRUE(d.NumberGroup->isVisibleTo(&d));
        EXPECT_EQ(d.WorkBox->currentText().left(2), QStringLiteral("01"));
        EXPECT_EQ(d.CategoryBox->currentText(), QStringLiteral("C2"));
        d.SubPartBox->setCurrentIndex(1);
        EXPECT_EQ(d.SubPartBox->currentText().left(2), QStringLiteral("02"));
        d.SequenceBox->setValue(5);
        d.NameEdit->setText(QStringLiteral("基坑支护技术交底"));
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    tree().Tree_addFileByTemplateNode();
    reopen();
    QTreeWidgetItem *table = findItem(tree().TV3, QStringLiteral("基坑支护技术交底"));
    ASSERT_NE(table, nullptr);
    // In its folders: the template's mirrored folders, the sub-part's, the template's own.
    QTreeWidgetItem *own = table->parent();
    ASSERT_NE(own, nullptr);
    // Two folder levels sit above the table, told apart here only by NodeType: its own folder and
    // a named folder above it.
    EXPECT_EQ(TTreeNode::dataOf(own)->NodeType, 7);
    ASSERT_NE(own->parent(), nullptr);
    EXPECT_EQ(TTreeNode::dataOf(own->parent())->NodeType, 105);
    EXPECT_FALSE(own->parent()->text(0).isEmpty());
    tree().TV3->setCurrentItem(table);
    QApplication::processEvents();
    cell::TCell *cell = grid().GetCell();
    ASSERT_NE(cell, nullptr);
    // The number joins work 01, sub-part 02, category C2 and sequence 5, padded to three digits:
    // 01-02-C2-005.
    EXPECT_EQ(cellsNoted(*cell, QStringLiteral("顺序码"), false), QStringList{QStringLiteral("01-02-C2-005")});
    EXPECT_EQ(cellsNoted(*cell, QStringLiteral("工程信息工程名称"), false), QStringList{QStringLiteral("滨江花园1号楼")});
    // Only checks that a date was written, since its value depends on the day the test runs.
    const QStringList dates = cellsNoted(*cell, QStringLiteral("日期"), false);
    ASSERT_FALSE(dates.isEmpty());
    EXPECT_FALSE(dates.first().trimmed().isEmpty());

    // A second table of the template reuses the folders (the trees were loaded anew).
    form = findItem(tree().TV1, QStringLiteral("技术交底记录"));
    ASSERT_NE(form, nullptr);
    tree().TV1->setCurrentItem(form);
    whenShown<TFROnlyFileGetSerialNumber>([](TFROnlyFileGetSerialNumber &d) {
        d.SubPartBox->setCurrentIndex(1);
        d.NameEdit->setText(QStringLiteral("技术交底记录二"));
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    tree().Tree_addFileByTemplateNode();
    QTreeWidgetItem *second = findItem(tree().TV3, QStringLiteral("技术交底记录二"));
    ASSERT_NE(second, nullptr);
    // A shared parent shows that the second table reused the first one's folders instead of making
    // new ones.
    EXPECT_EQ(second->parent(), findItem(tree().TV3, QStringLiteral("基坑支护技术交底"))->parent());
    noErrors();
}

TEST_F(NumberingEndToEnd, ALotFromAnExampleKeepsNoExamplePositionAndNumbersOn)
{
    QTreeWidgetItem *lot = findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
    ASSERT_NE(lot, nullptr);
    // Two lots from the example: each takes the example's number with a sequence of its own.
    for (const char *name : {"从范例生成", "从范例生成二"}) {
        tree().TV1->setCurrentItem(lot);
        QApplication::processEvents();
        whenShown<TFROnlyFileGetSerialNumber>([name](TFROnlyFileGetSerialNumber &d) {
            // For this template the number group is hidden.
            EXPECT_FALSE(d.NumberGroup->isVisibleTo(&d));
            ASSERT_GE(d.ExampleBox->count(), 2) << "the installed lot has an example";
            // Index 1 chooses an example entry rather than the first entry.
            d.ExampleBox->setCurrentIndex(1);
            d.NameEdit->setText(QString::fromUtf8(name));
            QTest::mouseClick(d.OkButton, Qt::LeftButton);
        });
        tree().Tree_addFileByTemplateNode();
        ASSERT_NE(findItem(tree().TV3, QString::fromUtf8(name)), nullptr);
    }
    reopen();
    // The numbers differ only in the last three digits, 001 then 002, so the second lot goes on
    // from the first.
    for (const auto &[name, number] : {std::pair{"从范例生成", "02010101001"}, std::pair{"从范例生成二", "02010101002"}}) {
        QTreeWidgetItem *table = findItem(tree().TV3, QString::fromUtf8(name));
        ASSERT_NE(table, nullptr);
        tree().TV3->setCurrentItem(table);
        QApplication::processEvents();
        cell::TCell *cell = grid().GetCell();
        // Matching by containment catches every note that names a position, and each of those
        // cells must be empty.
        for (const QString &text : cellsNoted(*cell, QStringLiteral("部位"), true))
            EXPECT_TRUE(text.isEmpty()) << qPrintable(text);
        for (const QString &text : cellsNoted(*cell, QStringLiteral("顺序码"), false))
            EXPECT_EQ(text, QString::fromUtf8(number)) << name;
    }
    // The measured values of the example stay: it is still a filled example.
    noErrors();
}

TEST_F(NumberingEndToEnd, FastAddMakesOneTableAPositionAfterTheSource)
{
    // The source table and a sibling after it, which the new tables must go before.
    for (const char *name : {"模板安装源表", "模板安装后一张"}) {
        tree().TV1->setCurrentItem(findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录")));
        whenShown<TFROnlyFileGetSerialNumber>([name](TFROnlyFileGetSerialNumber &d) {
            d.NameEdit->setText(QString::fromUtf8(name));
            QTest::mouseClick(d.OkButton, Qt::LeftButton);
        });
        tree().Tree_addFileByTemplateNode();
    }
    QTreeWidgetItem *source = nullptr;
    source = findItem(tree().TV3, QStringLiteral("模板安装源表"));
    tree().TV3->clearSelection();
    tree().TV3->setCurrentItem(source);
    source->setSelected(true);
    // The project tree is made the current tree before the command runs.
    tree().setCurTV(tree().TV3);
    QApplication::processEvents();

    whenShown<TFRSerialNumber>([](TFRSerialNumber &d) {
        // Armed inside the numbering dialog before BatchButton is clicked, because that click
        // opens the position dialog modally on top of it.
        whenShown<TFRBuWei>([](TFRBuWei &p) {
            // 2 floors above ground and none below give 第1层 and 第2层.
            p.UpCount->setText(QStringLiteral("2"));
            p.DownCount->setText(QStringLiteral("0"));
            QTest::mouseClick(p.FloorButton, Qt::LeftButton);
            QTreeWidgetItem *root = p.TV1->topLevelItem(0);
            p.TV1->clearSelection();
            p.TV1->setCurrentItem(root->child(0));
            root->child(1)->setSelected(true);
            QTest::mouseClick(p.ZoneButton, Qt::LeftButton);
            // Checking the root confirms all of the positions, which the numbering dialog then
            // lists as two top-level entries, one per floor.
            root->setCheckState(0, Qt::Checked);
            QTest::mouseClick(p.OkButton, Qt::LeftButton);
        });
        QTest::mouseClick(d.BatchButton, Qt::LeftButton);
        EXPECT_EQ(d.TV1->topLevelItemCount(), 2);
        QTest::mouseClick(d.OkButton, Qt::LeftButton);
    });
    tree().Tree_FastAddFileNodeByFile();

    QTreeWidgetItem *parent = source->parent();
    const QStringList siblings = childNames(parent);
    const int at = int(siblings.indexOf(QStringLiteral("模板安装源表")));
    ASSERT_GE(at, 0);
    ASSERT_GE(siblings.size(), at + 4);
    // The new floors go right after the source and before the sibling that used to follow it.
    EXPECT_EQ(siblings.mid(at, 4), (QStringList{QStringLiteral("模板安装源表"), QStringLiteral("第1层"),
                                                QStringLiteral("第2层"), QStringLiteral("模板安装后一张")}));
    QTreeWidgetItem *floor = parent->child(at + 1);
    ASSERT_EQ(floor->childCount(), 3);
    EXPECT_TRUE(floor->child(0)->text(0).startsWith(QStringLiteral("第1层1区[")));
    // SortNo of the siblings 0 … n-1 in tree order, as stored.
    for (int i = 0; i < parent->childCount(); ++i) {
        const TNodeData *d = TTreeNode::dataOf(parent->child(i));
        EXPECT_EQ(server().PJFileConn.queryInt(QStringLiteral("select SortNo from D_TreeStandard where ID = :id"),
                                               {{"id", d->id}}, -1),
                  i);
    }
    // Each table shows its position; the first new one is focused.
    EXPECT_EQ(tree().TV3->currentItem(), floor->child(0));
    // The text is kept because the tree is rebuilt when the project is opened again.
    const QString third = floor->child(2)->text(0);
    reopen();
    QTreeWidgetItem *table = findItem(tree().TV3, third);
    ASSERT_NE(table, nullptr);
    tree().TV3->setCurrentItem(table);
    QApplication::processEvents();
    // The cell holds the position without the bracketed part of the tree label.
    EXPECT_EQ(cellsNoted(*grid().GetCell(), QStringLiteral("检验批部位"), false), QStringList{QStringLiteral("第1层3区")});
    noErrors();
}

TEST_F(NumberingEndToEnd, TheLogOpensTheChosenDayInItsOwnYear)
{
    QAction *log = tree().action(QStringLiteral("Tree_RiZHI"));
    ASSERT_NE(log, nullptr);
    // Arms the date dialog with `day`, then runs the log command that opens it.
    const auto write = [this](const QDate &day) {
        whenShown<TFR_SeleceDateFrom>([day](TFR_SeleceDateFrom &d) {
            d.Calendar->setSelectedDate(day);
            QTest::mouseClick(d.OkButton, Qt::LeftButton);
        });
        tree().Tree_RiZHI();
    };
    write(QDate(2025, 3, 5));
    write(QDate(2026, 3, 5));
    QTreeWidgetItem *logs = findItem(tree().TV3, QStringLiteral("施工日志"));
    ASSERT_NE(logs, nullptr);
    // Years are children of 施工日志, then months, then days; each year keeps its own month folder for
    // March.
    ASSERT_EQ(childNames(logs), (QStringList{QStringLiteral("2025年"), QStringLiteral("2026年")}));
    ASSERT_EQ(childNames(logs->child(1)), QStringList{QStringLiteral("03月")});
    // The day label carries the weekday of the chosen date: 2026-03-05 is a Thursday and
    // 2025-03-05 a Wednesday.
    EXPECT_EQ(childNames(logs->child(1)->child(0)), QStringList{QStringLiteral("05日 星期四")});
    EXPECT_EQ(childNames(logs->child(0)->child(0)), QStringList{QStringLiteral("05日 星期三")});
    // The day's 星期 is the chosen day's, stored with the table.
    QTreeWidgetItem *day2026 = logs->child(1)->child(0)->child(0);
    // The table just written is the focused one.
    EXPECT_EQ(tree().TV3->currentItem(), day2026);
    const QStringList weekdays = cellsNoted(*grid().GetCell(), QStringLiteral("星期"), false);
    ASSERT_FALSE(weekdays.isEmpty());
    EXPECT_TRUE(weekdays.first().contains(QStringLiteral("四"))) << qPrintable(weekdays.first());

    // Again for a day already written: it opens that day.
    const int before = logs->child(0)->child(0)->childCount();
    write(QDate(2025, 3, 5));
    EXPECT_EQ(logs->child(0)->child(0)->childCount(), before);
    EXPECT_EQ(tree().TV3->currentItem(), logs->child(0)->child(0)->child(0));
    noErrors();

    // Without the log's form the command names the missing file and makes nothing.
    const QString form = dirs->AppPath() + QStringLiteral("/施工日记模板.CLT");
    ASSERT_TRUE(QFile::remove(form));
    write(QDate(2027, 1, 4));
    // The message names the full path of the missing form, and no new year folder appears.
    EXPECT_EQ(rec.messages().last().text, QStringLiteral("没有找到文件:") + form);
    EXPECT_EQ(childNames(logs).size(), 2);
}

// The installed log form, written for the day the picker offers (today, the operation date at
// start): its 星期 and 日期 cells hold that day's weekday and date, as the editor writes them.
TEST_F(NumberingEndToEnd, TodaysLogHoldsTheOperationDatesWeekday)
{
    const QDate today = QDate::currentDate();
    // The picker offers the operation date, so setting it to today makes OK without a choice write
    // today's log.
    TGridForm::setOperationDate(today);
    whenShown<TFR_SeleceDateFrom>([](TFR_SeleceDateFrom &d) { QTest::mouseClick(d.OkButton, Qt::LeftButton); });
    tree().Tree_RiZHI();
    QTreeWidgetItem *logs = findItem(tree().TV3, QStringLiteral("施工日志"));
    ASSERT_NE(logs, nullptr);
    QTreeWidgetItem *day = tree().TV3->currentItem();
    ASSERT_NE(day, nullptr);
    // Only the last character of the weekday text is compared, since the label ends with it.
    EXPECT_TRUE(day->text(0).endsWith(CellDefinitions::weekdayText(TGridForm::operationDate()).right(1)))
        << qPrintable(day->text(0));
    cell::TCell *table = grid().GetCell();
    ASSERT_NE(table, nullptr);
    const QStringList weekdays = cellsNoted(*table, QStringLiteral("星期"), false);
    ASSERT_FALSE(weekdays.isEmpty());
    for (const QString &w : weekdays)
        EXPECT_EQ(w, CellDefinitions::weekdayText(TGridForm::operationDate()));
    const QStringList dates = cellsNoted(*table, QStringLiteral("日期"), false);
    ASSERT_FALSE(dates.isEmpty());
    EXPECT_EQ(dates.first(), CellDefinitions::dateText(today));
    noErrors();
}

TEST_F(NumberingEndToEnd, AnImportedOutlineShowsInTheTemplateTree)
{
    window().appIni().SuperMan = true;
    // Each level is indented two more spaces. The blank line is skipped, so 第二章 is still a child
    // of 导入目录.
    const QString good = tmp.write(QStringLiteral("outline.txt"), QStringLiteral("导入目录\n  第一章\n    第一节\n\n  第二章\n").toUtf8());
    const QString bad = tmp.write(QStringLiteral("bad.txt"), QStringLiteral("甲\n  乙\n      丙\n").toUtf8());
    const int before = tree().TV1->topLevelItemCount();
    rec.answerFile(bad);
    tree().insertTreeNodeFromTxtfile();
    EXPECT_TRUE(rec.messages().last().text.contains(QStringLiteral("第3行"))) << qPrintable(rec.messages().last().text);
    // A file that fails to parse inserts nothing.
    EXPECT_EQ(tree().TV1->topLevelItemCount(), before);
    rec.answerFile(good);
    tree().insertTreeNodeFromTxtfile();
    QTreeWidgetItem *top = findItem(tree().TV1, QStringLiteral("导入目录"));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->parent(), nullptr);
    EXPECT_EQ(childNames(top), (QStringList{QStringLiteral("第一章"), QStringLiteral("第二章")}));
    EXPECT_EQ(childNames(top->child(0)), QStringList{QStringLiteral("第一节")});
}

} // namespace
