// Lot numbers and summaries through the whole program: lots made with 新建表单 in a new project
// continue the numbers of their 分项 (020101 01 001 …), copies made by position (快速增加, F2)
// are numbered on in the order made, a number the clerk typed is continued, and a template
// without a 分项 code gives no number and says so. F10 over a folder of six lots in two 分项
// fills every name, count, number and result of the summaries it makes; their pages are
// exported to PDF (kept in $LUMORA_SHOTS when set, to be looked at). Real windows on the
// offscreen platform; the message recorder and timers answer the dialogs.
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "editor/ui/TGrid.h"
#include "lots/LotNumbering.h"
#include "numbering/ui/TFRSerialNumber.h"
#include "platform/db/Connection.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/ui/TTreeNode.h"
#include "tree/ProjectPdfExport.h"
#include "tree/ui/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace lumora::test {
namespace {

const QString kFormwork = QStringLiteral("模板安装检验批质量验收记录");
const QString kRebar = QStringLiteral("钢筋安装检验批质量验收记录");
// The lot forms' number cell (V1) and position cell (T4).
constexpr int kNumberCol = 22, kNumberRow = 1, kPositionCol = 20, kPositionRow = 4;

class LotNumbersEndToEnd : public ProgramFixture
{
protected:
    cell::TCell &table() { return *grid().GetCell(); }
    QString text(int col, int row) { return table().GetCellString(col, row, 0); }

    // A lot of template `form` named `name` through 新建表单, shown; its tree item.
    QTreeWidgetItem *newLot(const QString &form, const QString &name)
    {
        QTreeWidgetItem *formItem = findItem(tree().TV1, form);
        if (!formItem)
            return nullptr;
        tree().setCurTV(tree().TV1);
        tree().TV1->setCurrentItem(formItem);
        nextName = name;
        tree().Tree_addFileByTemplateNode();
        QTreeWidgetItem *made = findItem(tree().TV3, name);
        if (made) {
            tree().TV3->setCurrentItem(made);
            QApplication::processEvents();
        }
        return made;
    }
    QString numberOf(QTreeWidgetItem *item)
    {
        tree().TV3->setCurrentItem(item);
        QApplication::processEvents();
        return text(kNumberCol, kNumberRow);
    }
    void select(QTreeWidgetItem *item)
    {
        tree().setCurTV(tree().TV3);
        tree().TV3->setCurrentItem(item);
        tree().TV3->clearSelection();
        item->setSelected(true);
        QApplication::processEvents();
    }
    // The first cell of the shown table's first sheet noted `key`.
    QPoint noted(const QString &key)
    {
        for (int r = 0; r < table().GetRows(0); ++r)
            for (int c = 0; c < table().GetCols(0); ++c)
                if (table().GetCellNote(c, r, 0).trimmed() == key)
                    return QPoint(c, r);
        return QPoint(-1, -1);
    }
    QString at(const QString &key, int down = 0)
    {
        const QPoint p = noted(key);
        return p.x() < 0 ? QStringLiteral("<no %1>").arg(key) : text(p.x(), p.y() + down);
    }
    QTreeWidgetItem *childOfType(QTreeWidgetItem *parent, int type, const QString &name)
    {
        for (int i = 0; parent && i < parent->childCount(); ++i) {
            const TNodeData *d = TTreeNode::dataOf(parent->child(i));
            if (d && d->NodeType == type && d->Caption[0] == name)
                return parent->child(i);
        }
        return nullptr;
    }
    void expectNoErrors()
    {
        for (const MsgRequest &m : rec.messages())
            EXPECT_NE(m.icon, MsgIcon::Error) << qPrintable(m.text);
    }
};

TEST_F(LotNumbersEndToEnd, NewLotsAndTheirCopiesContinueTheSubItemsNumbers)
{
    program->mainForm().File_NewProject();
    QTreeWidgetItem *first = newLot(kFormwork, QStringLiteral("1层模板"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(text(kNumberCol, kNumberRow), QStringLiteral("02010101001"));
    QTreeWidgetItem *second = newLot(kFormwork, QStringLiteral("2层模板"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(text(kNumberCol, kNumberRow), QStringLiteral("02010101002"));
    // Another 分项 starts its own sequence.
    ASSERT_NE(newLot(kRebar, QStringLiteral("1层钢筋")), nullptr);
    EXPECT_EQ(text(kNumberCol, kNumberRow), QStringLiteral("02010201001"));

    // The clerk's own number is continued.
    second = findItem(tree().TV3, QStringLiteral("2层模板"));
    tree().TV3->setCurrentItem(second);
    QApplication::processEvents();
    typeInto(kNumberCol, kNumberRow, QStringLiteral("02010101020"));
    EXPECT_EQ(text(kNumberCol, kNumberRow), QStringLiteral("02010101020"));
    ASSERT_NE(newLot(kFormwork, QStringLiteral("3层模板")), nullptr);
    EXPECT_EQ(text(kNumberCol, kNumberRow), QStringLiteral("02010101021"));

    // F2 on the first lot with three positions: the copies follow it, numbered on in order.
    select(first);
    QTimer::singleShot(50, [] {
        auto *dialog = qobject_cast<TFRSerialNumber *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr) << "the position dialog did not show";
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(dialog->GenerateButton, Qt::LeftButton);
        QTest::mouseClick(dialog->OkButton, Qt::LeftButton);
    });
    QAction *f2 = tree().action(QStringLiteral("Tree_FastAddFileNodeByFile"));
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2->shortcut(), QKeySequence(Qt::Key_F2));
    f2->trigger();
    QApplication::processEvents();
    QTreeWidgetItem *parent = first->parent();
    ASSERT_NE(parent, nullptr);
    const int at = parent->indexOfChild(first);
    QStringList copies;
    for (int i = at + 1; i < parent->childCount() && parent->child(i) != second
                         && parent->child(i)->text(0) != QStringLiteral("3层模板");
         ++i) {
        QTreeWidgetItem *item = parent->child(i);
        while (item->childCount() > 0) // a position group: its first table
            item = item->child(0);
        copies << numberOf(item);
    }
    EXPECT_EQ(copies, (QStringList{QStringLiteral("02010101022"), QStringLiteral("02010101023"),
                                   QStringLiteral("02010101024")}));
    expectNoErrors();

    // A lot template whose folder has lost its code: no number, and the clerk is told.
    TNodeServer &server = program->files();
    ASSERT_TRUE(server.TemplateFileConn.exec(
        QStringLiteral("update D_TreeStandard set NodeName = :n where NodeName = :o"),
        {{"n", QStringLiteral("模板")}, {"o", QStringLiteral("020101模板")}}));
    ASSERT_NE(newLot(kFormwork, QStringLiteral("无编码模板")), nullptr);
    EXPECT_TRUE(text(kNumberCol, kNumberRow).isEmpty());
    bool told = false;
    for (const MsgRequest &m : rec.messages())
        told = told || m.text == lots::LotNumbering::kNoCode;
    EXPECT_TRUE(told) << "the missing code was not said";
}

TEST_F(LotNumbersEndToEnd, F10FillsEveryNameCountAndNumberOfTheSummaries)
{
    program->mainForm().File_NewProject();
    // Each lot with measured values in the first row of its allowed deviations (formwork: row 25
    // within 5; rebar: row 10 within 10): the third formwork lot has one of two beyond it.
    struct Lot {
        const char *form, *name, *position;
        int row;
        const char *values[2];
    } lots[] = {{"模板安装检验批质量验收记录", "1层柱模板", "1层柱", 25, {"3", "4"}},
                {"模板安装检验批质量验收记录", "2层柱模板", "2层柱", 25, {"2", "1"}},
                {"模板安装检验批质量验收记录", "3层柱模板", "3层柱", 25, {"3", "7"}},
                {"钢筋安装检验批质量验收记录", "1层柱钢筋", "1层柱", 10, {"5", "-4"}},
                {"钢筋安装检验批质量验收记录", "2层柱钢筋", "2层柱", 10, {"8", "2"}},
                {"钢筋安装检验批质量验收记录", "3层柱钢筋", "3层柱", 10, {"1", "3"}}};
    QTreeWidgetItem *last = nullptr;
    for (const Lot &l : lots) {
        last = newLot(QString::fromUtf8(l.form), QString::fromUtf8(l.name));
        ASSERT_NE(last, nullptr) << l.name;
        typeInto(kPositionCol, kPositionRow, QString::fromUtf8(l.position));
        for (int i = 0; i < 2; ++i)
            typeInto(13 + i, l.row, QString::fromUtf8(l.values[i]));
        // The page evaluation gives each lot its verdict.
        QAction *f12 = program->mainForm().findChild<QAction *>(QStringLiteral("PianchaPingDing"));
        ASSERT_NE(f12, nullptr);
        f12->trigger();
        QApplication::processEvents();
    }
    // The folder mirroring the library's 子分部 holds both 分项 folders and so all six lots.
    QTreeWidgetItem *folder = findItem(tree().TV3, QStringLiteral("0201混凝土结构"));
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(last->parent(), nullptr);
    ASSERT_EQ(last->parent()->parent()->parent(), folder);
    select(folder);
    rec.answer(MsgButton::Yes);
    tree().action(QStringLiteral("Tree_AddFengXiangJianYanPeiFile"))->trigger();
    QApplication::processEvents();

    QTreeWidgetItem *division = childOfType(folder, 109, QStringLiteral("主体结构分部工程质量验收记录"));
    ASSERT_NE(division, nullptr) << "no 分部 summary";
    QTreeWidgetItem *child = childOfType(division, 108, QStringLiteral("混凝土结构子分部工程质量验收记录"));
    ASSERT_NE(child, nullptr) << "no 子分部 summary";
    QTreeWidgetItem *formwork = childOfType(child, 107, QStringLiteral("模板分项工程质量验收记录"));
    QTreeWidgetItem *rebar = childOfType(child, 107, QStringLiteral("钢筋分项工程质量验收记录"));
    ASSERT_NE(formwork, nullptr);
    ASSERT_NE(rebar, nullptr);

    // The 分部: its one 子分部 with two 分项, the totals, its code.
    tree().TV3->setCurrentItem(division);
    QApplication::processEvents();
    EXPECT_EQ(at(QStringLiteral("部位")), QStringLiteral("混凝土结构"));
    EXPECT_EQ(at(QStringLiteral("数量")), QStringLiteral("2"));
    EXPECT_EQ(at(QStringLiteral("子分部数量")), QStringLiteral("1"));
    EXPECT_EQ(at(QStringLiteral("分项数量")), QStringLiteral("2"));
    EXPECT_EQ(at(QStringLiteral("顺序码")), QStringLiteral("02"));
    EXPECT_EQ(at(QStringLiteral("表头")), QStringLiteral("主体结构"));
    const QString divisionResult = at(QStringLiteral("结果"));

    // The 子分部: a row a 分项 with three lots each.
    tree().TV3->setCurrentItem(child);
    QApplication::processEvents();
    EXPECT_EQ(at(QStringLiteral("部位")), QStringLiteral("模板"));
    EXPECT_EQ(at(QStringLiteral("部位"), 1), QStringLiteral("钢筋"));
    EXPECT_EQ(at(QStringLiteral("数量")), QStringLiteral("3"));
    EXPECT_EQ(at(QStringLiteral("数量"), 1), QStringLiteral("3"));
    EXPECT_EQ(at(QStringLiteral("分部名称")), QStringLiteral("主体结构"));
    EXPECT_EQ(at(QStringLiteral("分项数量")), QStringLiteral("2"));
    EXPECT_EQ(at(QStringLiteral("顺序码")), QStringLiteral("0201"));
    EXPECT_EQ(at(QStringLiteral("表头")), QStringLiteral("混凝土结构"));
    const QStringList subResults{at(QStringLiteral("结果")), at(QStringLiteral("结果"), 1)};

    // Each 分项 list: the lots' names, numbers, positions and results in tree order.
    for (const auto &[item, name, code, offset] :
         {std::tuple{formwork, QStringLiteral("模板"), QStringLiteral("020101"), 0},
          std::tuple{rebar, QStringLiteral("钢筋"), QStringLiteral("020102"), 3}}) {
        tree().TV3->setCurrentItem(item);
        QApplication::processEvents();
        EXPECT_EQ(at(QStringLiteral("表头")), name);
        EXPECT_EQ(at(QStringLiteral("分部名称")), QStringLiteral("主体结构/混凝土结构"));
        EXPECT_EQ(at(QStringLiteral("数量")), QStringLiteral("3"));
        EXPECT_EQ(at(QStringLiteral("顺序码")), code);
        QStringList results;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(at(QStringLiteral("检验批名称"), i), QString::fromUtf8(lots[offset + i].name));
            EXPECT_EQ(at(QStringLiteral("检验批编号"), i), code + QStringLiteral("01%1").arg(i + 1, 3, 10, QLatin1Char('0')));
            EXPECT_EQ(at(QStringLiteral("部位"), i), QString::fromUtf8(lots[offset + i].position));
            results << at(QStringLiteral("结果"), i);
            EXPECT_FALSE(results.last().isEmpty()) << lots[offset + i].name;
            // The supervisor's 验收结论 (K of the data rows) is left for the supervisor.
            EXPECT_TRUE(text(11, noted(QStringLiteral("部位")).y() + i).isEmpty());
        }
        // The 子分部 row of this 分项 says what its lots say.
        const QString expected = results.contains(QStringLiteral("不合格")) ? QStringLiteral("不合格")
                                 : results.count(QStringLiteral("合格")) == 3 ? QStringLiteral("合格")
                                                                               : QString();
        EXPECT_EQ(subResults.at(offset / 3), expected) << qPrintable(name);
    }
    EXPECT_EQ(subResults, (QStringList{QStringLiteral("不合格"), QStringLiteral("合格")}));
    const QString shots = qEnvironmentVariable("LUMORA_SHOTS");
    if (!shots.isEmpty()) {
        tree().TV3->setCurrentItem(formwork);
        QApplication::processEvents();
        program->mainForm().grab().save(QDir(shots).filePath(QStringLiteral("f10-sub-item-list.png")));
    }
    EXPECT_EQ(divisionResult, subResults.contains(QStringLiteral("不合格")) ? QStringLiteral("不合格")
                              : subResults.count(QStringLiteral("合格")) == 2 ? QStringLiteral("合格")
                                                                               : QString());

    // The summaries' pages as printed: one PDF of the 分部 summary's subtree.
    const QString project = tmp.file(QStringLiteral("User/汇总.PST"));
    rec.answerFile(project);
    program->mainForm().File_SaveASProject();
    const QString pdf = tmp.file(QStringLiteral("summaries.pdf"));
    QStringList warnings;
    QString error;
    ASSERT_TRUE(exportProjectToPdf(project, pdf, TTreeNode::dataOf(division)->id, &warnings, &error))
        << qPrintable(error);
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join(u'\n'));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    if (!shots.isEmpty()) {
        const QString kept = QDir(shots).filePath(QStringLiteral("summaries.pdf"));
        QFile::remove(kept);
        QFile::copy(pdf, kept);
    }
    expectNoErrors();
}

} // namespace
} // namespace lumora::test
