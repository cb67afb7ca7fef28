// The default template library as the build installs it, and the compiler's refusal of broken
// form sources.
#include "FormFit.h"
#include "FormSource.h"
#include "TemplateLibrary.h"

#include "InstalledDocument.h"
#include "cell/TCell.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/NodeTypes.h"
#include "store/ProjectListing.h"
#include "store/TStreamZip.h"
#include "store/TreeReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

QString stagedLibrary()
{
    return QStringLiteral(LUMORA_STAGE_DIR) + QStringLiteral("/Template/GB50300-2013/core1.mdb");
}

struct StoredForm {
    int id = 0;
    int uid = 0;
    int type = 0;
    QString name;
    QByteArray ole;
    QString fb, zfb, fx;
};

QList<StoredForm> readRows(db::Connection &c)
{
    QList<StoredForm> rows;
    db::Statement q = c.prepare(QStringLiteral(
        "SELECT ID, UID, NodeType, NodeName, OLE, F_SUBSECTIONCELLNAME, F_CHILDSUBSECTIONNAME, "
        "F_SUBENTRYNAME FROM D_TreeStandard ORDER BY ID"));
    while (q.next())
        rows << StoredForm{int(q.integer(0)), int(q.integer(1)), int(q.integer(2)), q.text(3),
                           q.blob(4),         q.text(5),         q.text(6),         q.text(7)};
    return rows;
}

bool loadDocument(const QByteArray &stored, cell::TCell &cell, QString *why)
{
    return test::loadInstalledDocument(stored, cell, why);
}

} // namespace

TEST(InstalledLibrary, DescribesItselfAndHoldsTheDivisionTree)
{
    const QString path = stagedLibrary();
    ASSERT_TRUE(QFileInfo::exists(path)) << qPrintable(path) << " was not built";
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".new")));
    db::Connection c;
    ASSERT_TRUE(c.open(path, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly))
        << qPrintable(c.lastError());
    ASSERT_TRUE(c.quickCheck()) << qPrintable(c.lastError());

    db::Statement info = c.prepare(QStringLiteral(
        "SELECT ModelName, RegionName, ModelYear, ModelSign FROM D_ModelInfo"));
    ASSERT_TRUE(info.next());
    EXPECT_EQ(info.text(0), mkdata::kLibraryName);
    EXPECT_EQ(info.text(1), QStringLiteral("全国"));
    EXPECT_EQ(info.text(2), QStringLiteral("2013"));
    EXPECT_EQ(info.text(3), QStringLiteral("GB50300-2013"));
    EXPECT_FALSE(info.next()) << "one description row";

    // The reader the tree window uses sees every row, parents first.
    QList<store::TreeRow> tree;
    QString error;
    ASSERT_TRUE(store::TreeReader::readTemplateTree(c, &tree, &error)) << qPrintable(error);
    QHash<int, store::TreeRow> byId;
    for (const store::TreeRow &row : std::as_const(tree)) {
        EXPECT_TRUE(row.UID == -1 || byId.contains(row.UID))
            << "node " << row.ID << " comes before its parent " << row.UID;
        byId.insert(row.ID, row);
    }
    auto pathOf = [&](int id) {
        QStringList names;
        for (int k = id; k != -1; k = byId.value(k).UID)
            names.prepend(byId.value(k).NodeName);
        return names.join(u'/');
    };
    QHash<QString, store::TreeRow> byPath;
    for (const store::TreeRow &row : std::as_const(tree))
        byPath.insert(pathOf(row.ID), row);
    for (const QString &folder : {QStringLiteral("01地基与基础/0101地基/010101素土、灰土地基"),
                                  QStringLiteral("02主体结构/0201混凝土结构/020101模板"),
                                  QStringLiteral("02主体结构/0202砌体结构/020201砖砌体"),
                                  QStringLiteral("03建筑装饰装修/0301建筑地面/030102整体面层铺设")}) {
        ASSERT_TRUE(byPath.contains(folder)) << qPrintable(folder);
        EXPECT_EQ(byPath.value(folder).NodeType, store::NodeType::TemplateFolder);
    }
    const QString lot = QStringLiteral("02主体结构/0201混凝土结构/020101模板/模板安装检验批质量验收记录");
    ASSERT_TRUE(byPath.contains(lot));
    EXPECT_EQ(byPath.value(lot).NodeType, store::NodeType::InspectionLotTemplate);
    EXPECT_EQ(byPath.value(QStringLiteral("通用表格/验收记录/分项工程质量验收记录")).NodeType,
              store::NodeType::SubItemTemplate);
    EXPECT_EQ(byPath.value(QStringLiteral("通用表格/验收记录/分部工程质量验收记录")).NodeType,
              store::NodeType::DivisionTemplate);
    EXPECT_EQ(byPath.value(QStringLiteral("通用表格/施工管理/隐蔽工程验收记录")).NodeType,
              store::NodeType::NumberedC1C7Template);

    // An inspection-lot form names the division, sub-division and sub-item it belongs to.
    for (const StoredForm &row : readRows(c))
        if (row.type == store::NodeType::InspectionLotTemplate && row.name.startsWith(QStringLiteral("模板安装"))) {
            EXPECT_EQ(row.fb, QStringLiteral("主体结构"));
            EXPECT_EQ(row.zfb, QStringLiteral("混凝土结构"));
            EXPECT_EQ(row.fx, QStringLiteral("模板"));
        }
}

TEST(InstalledLibrary, EveryFormIsAReadableDocumentThatFitsA4)
{
    db::Connection c;
    ASSERT_TRUE(c.open(stagedLibrary(), db::kDatabasePassword, db::Connection::OpenMode::ReadOnly))
        << qPrintable(c.lastError());
    int forms = 0;
    for (const StoredForm &row : readRows(c)) {
        const int storage = store::NodeTypeClass(row.type);
        if (storage == store::StorageClass::TemplateFolder) {
            EXPECT_TRUE(row.ole.isEmpty()) << qPrintable(row.name);
            continue;
        }
        ++forms;
        EXPECT_EQ(storage, store::StorageClass::TemplateDocument) << qPrintable(row.name);
        cell::TCell cell;
        QString why;
        ASSERT_TRUE(loadDocument(row.ole, cell, &why)) << qPrintable(row.name) << ": " << qPrintable(why);
        EXPECT_GT(cell.GetCols(0), 1) << qPrintable(row.name);
        // The printable area of an A4 page holds every column and every row.
        int width = 0, height = 0;
        for (int col = 1; col < cell.GetCols(0); ++col)
            width += cell.GetColWidth(0, col, 0);
        for (int r = 1; r < cell.GetRows(0); ++r)
            height += cell.GetRowHeight(0, r, 0);
        EXPECT_LE(width, 2100 - cell.PrintGetMargin(0) - cell.PrintGetMargin(2)) << qPrintable(row.name);
        EXPECT_LE(height, 2970 - cell.PrintGetMargin(1) - cell.PrintGetMargin(3)) << qPrintable(row.name);
        // The title shows the form's name.
        bool titled = false;
        for (int col = 1; col < cell.GetCols(0); ++col)
            titled = titled || cell.GetCellString(col, 1, 0).endsWith(row.name.right(6));
        EXPECT_TRUE(titled) << qPrintable(row.name);
    }
    EXPECT_GE(forms, 5);
}

TEST(InstalledLibrary, FormworkLotCarriesTheAllowedDeviationsOfTheStandard)
{
    db::Connection c;
    ASSERT_TRUE(c.open(stagedLibrary(), db::kDatabasePassword, db::Connection::OpenMode::ReadOnly))
        << qPrintable(c.lastError());
    QByteArray stored;
    for (const StoredForm &row : readRows(c))
        if (row.name == QStringLiteral("模板安装检验批质量验收记录"))
            stored = row.ole;
    ASSERT_FALSE(stored.isEmpty());
    cell::TCell cell;
    QString why;
    ASSERT_TRUE(loadDocument(stored, cell, &why)) << qPrintable(why);

    // GB 50204-2015 表4.2.9 and 表4.2.10 (mm), read from the definitions of the stored document.
    const QHash<QString, std::pair<int, int>> expected{
        {QStringLiteral("预埋板中心线位置"), {0, 3}},
        {QStringLiteral("预埋管、预留孔中心线位置"), {0, 3}},
        {QStringLiteral("插筋 中心线位置"), {0, 5}},
        {QStringLiteral("插筋 外露长度"), {0, 10}},
        {QStringLiteral("预埋螺栓 中心线位置"), {0, 2}},
        {QStringLiteral("预埋螺栓 外露长度"), {0, 10}},
        {QStringLiteral("预留洞 中心线位置"), {0, 10}},
        {QStringLiteral("预留洞 尺寸"), {0, 10}},
        {QStringLiteral("轴线位置"), {0, 5}},
        {QStringLiteral("底模上表面标高"), {-5, 5}},
        {QStringLiteral("模板内部尺寸 基础"), {-10, 10}},
        {QStringLiteral("模板内部尺寸 柱、墙、梁"), {-5, 5}},
        {QStringLiteral("楼梯相邻踏步高差"), {0, 5}},
        {QStringLiteral("柱、墙垂直度 层高≤6m"), {0, 8}},
        {QStringLiteral("柱、墙垂直度 层高>6m"), {0, 10}},
        {QStringLiteral("相邻模板表面高差"), {0, 2}},
        {QStringLiteral("表面平整度"), {0, 5}}};
    QHash<QString, std::pair<int, int>> found;
    for (int r = 1; r < cell.GetRows(0); ++r)
        for (int col = 1; col < cell.GetCols(0); ++col) {
            QString note = cell.GetCellNote(col, r, 0);
            while (!note.isEmpty() && note.back().isSpace())
                note.chop(1);
            const QStringList lines = note.split(u'\n');
            if (lines.size() <= 20 || lines.at(0).trimmed().compare(QStringLiteral("AssesCell"), Qt::CaseInsensitive) != 0)
                continue;
            // The item: the texts of the row's cells between the item column and the definition
            // (a heading merged over several rows counts for each of them).
            QStringList parts;
            for (int x = 3; x < col; ++x) {
                int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
                cell.GetMergeRange(x, r, 0, c1, r1, c2, r2);
                if (c1 == x && !cell.GetCellString(c1, r1, 0).isEmpty())
                    parts << cell.GetCellString(c1, r1, 0);
            }
            const QString item = parts.join(u' ');
            const int lo = lines.value(11).toInt(), hi = lines.value(12).toInt();
            SCOPED_TRACE(item.toStdString());
            EXPECT_EQ(lines.value(1), QStringLiteral("(VC>=%1*GBScale) and (VC<=%2*GBScale)").arg(lo).arg(hi));
            EXPECT_EQ(lines.value(4), QStringLiteral("(VC>=%1*QBScale) and (VC<=%2*QBScale)").arg(lo).arg(hi));
            EXPECT_EQ(lines.value(2), QStringLiteral("0.80"));
            // GB 50204-2015 caps the largest deviation of no 模板 item: no factor stored.
            EXPECT_EQ(lines.value(3), QStringLiteral("0.00"));
            EXPECT_EQ(lines.value(5), QStringLiteral("0.80"));
            EXPECT_EQ(lines.value(6), QStringLiteral("0.00"));
            EXPECT_EQ(lines.value(20), QStringLiteral("10"));
            ASSERT_EQ(lines.size(), 31);
            // Ten measured cells to the right of the definition, in its row.
            for (int k = 0; k < 10; ++k) {
                const QStringList f = lines.at(21 + k).split(u',');
                ASSERT_EQ(f.size(), 8);
                int mc = 0, mr = 0;
                ASSERT_TRUE(mkdata::parseCellName(f.at(0) + f.at(1), &mc, &mr));
                EXPECT_EQ(mr, r);
                EXPECT_GT(mc, col);
            }
            found.insert(item, {lo, hi});
        }
    EXPECT_EQ(found, expected);
}

TEST(InstalledLibrary, BrokenSourcesAreRefusedWithFileAndLine)
{
    const QString good = QStringLiteral("form \"样表\"\nfolder 验收记录\ngrid 2 2\ncols 20 20\nrows 8 8\n");
    const QString wide = QStringLiteral("form \"样表\"\nfolder 验收记录\ngrid 14 4\ncols 14*10\nrows 4*8\n");
    mkdata::FormSource form;
    QString error;
    ASSERT_TRUE(mkdata::parseFormText(QStringLiteral("x.form"), good, &form, &error)) << qPrintable(error);
    ASSERT_TRUE(mkdata::parseFormText(QStringLiteral("x.form"), wide, &form, &error)) << qPrintable(error);

    const QList<std::pair<QString, QString>> broken{
        {good + QStringLiteral("cell C1 \"x\"\n"), QStringLiteral("x.form:6: range C1 lies outside")},
        {good + QStringLiteral("cell A1 \"x\" colour=red\n"), QStringLiteral("x.form:6: unknown cell option")},
        {good + QStringLiteral("cell A1 \"unterminated\n"), QStringLiteral("x.form:6: unterminated")},
        {good + QStringLiteral("cell A1:B1\ncell B1:B2\n"), QStringLiteral("x.form:7: range B1:B2 overlaps")},
        {QStringLiteral("form \"a\"\ngrid 2 2\ncols 20\n"), QStringLiteral("x.form:3: 1 sizes given for 2 cols")},
        {good + QStringLiteral("deviation A1 lower=5 upper=1 cells=B1\n"), QStringLiteral("x.form:6: lower limit above")},
        {good + QStringLiteral("bogus\n"), QStringLiteral("x.form:6: unknown statement")},
        // Limits: numbers or expressions of the form's variables, at least one side.
        {wide + QStringLiteral("deviation A1 upper=V1+x cells=B1:K1\n"), QStringLiteral("x.form:6: upper needs a number or an expression")},
        {wide + QStringLiteral("variables \"H=\"\ndeviation A1 upper=(V1 cells=B1\n"), QStringLiteral("x.form:7: upper needs a number or an expression")},
        {wide + QStringLiteral("variables \"H=\"\ndeviation A1 upper=V1/ cells=B1:K1\n"), QStringLiteral("x.form:7: the limit does not compute")},
        {wide + QStringLiteral("variables \"H=\"\ndeviation A1 upper=V2 cells=B1:K1\n"), QStringLiteral("x.form:7: the limit names V2 but the form defines 1")},
        {wide + QStringLiteral("deviation A1 lower=0 upper=V1 cells=B1:K1\n"), QStringLiteral("x.form:6: the limit names V1 but the form defines 0")},
        {wide + QStringLiteral("deviation A1 cells=B1:K1\n"), QStringLiteral("x.form:6: deviation needs lower= or upper=")},
        {wide + QStringLiteral("deviation A1 upper=5 cells=B1:L1\n"), QStringLiteral("x.form:6: the measured cells must be at most ten")},
        {wide + QStringLiteral("deviation A1 upper=5 decimals=9 cells=B1\n"), QStringLiteral("x.form:6: decimals must be 0..6")},
        // The result cell: on the grid, and a drop-down that offers the verdicts.
        {wide + QStringLiteral("deviation A1 upper=5 cells=B1:K1 result=N1:O1\n"),
         QStringLiteral("x.form:6: result N1:O1 lies outside the 14x4 grid")},
        {wide + QStringLiteral("deviation A1 upper=5 cells=B1:K1 result=L1:N1\ncell L1:N1 list=\"好|坏\"\n"),
         QStringLiteral("x.form:6: the result cell L1 needs a drop-down with 合格 and 不合格")},
        {wide + QStringLiteral("cell A2 \"x\"\ndeviation A1 upper=5 cells=B1:K1 result=L1:N1\ncell L1:N1 \"合格\"\n"),
         QStringLiteral("x.form:7: the result cell L1 needs a drop-down with 合格 and 不合格")},
        {wide + QStringLiteral("deviation A1 upper=5 cells=B1:K1 result=L\n"), QStringLiteral("x.form:6: result needs the item's result cell")},
        // Variables: "description=value", kept in B2.
        {wide + QStringLiteral("variables \"H\"\n"), QStringLiteral("x.form:6: a variable is written")},
        {wide + QStringLiteral("variables \"H=abc\"\n"), QStringLiteral("x.form:6: a variable is written")},
        {wide + QStringLiteral("variables \"=1\"\n"), QStringLiteral("x.form:6: a variable is written")},
        {wide + QStringLiteral("variables \"H=1\"\nvariables \"B=1\"\n"), QStringLiteral("x.form:7: \"variables\" given twice")},
        {wide + QStringLiteral("variables \"H=1\"\ncell B2 note=\"x\"\n"), QStringLiteral("x.form:7: B2 holds the variables")},
        // Alternative groups: each definition of a row meets its own header above it.
        {wide + QStringLiteral("deviation A3 upper=1 cells=C3:L3\ndeviation B3 upper=2 cells=C3:L3\n"),
         QStringLiteral("x.form:6: in a row with several definitions each needs exactly one")},
        {wide + QStringLiteral("cell A2:B2 note=\"Multigroup\" list=\"√|×\"\ndeviation A3 upper=1 cells=C3:L3\n"
                               "deviation B3 upper=2 cells=C3:L3\n"),
         QStringLiteral("x.form:8: two definitions of the row share one")},
        {wide + QStringLiteral("cell A2 note=\"Multigroup\" list=\"√|×\"\ncell C2 note=\"Multigroup\" list=\"√|×\"\n"
                               "deviation A3 upper=1 cells=D3:M3\ndeviation C3 upper=2 cells=D3:M3\n"),
         QStringLiteral("x.form:9: the \"Multigroup\" cells of one row's definitions must stand side by side")},
        {wide + QStringLiteral("cell A2 note=\"Multigroup\" list=\"√|×\"\ncell A1 note=\"Multigroup\" list=\"√|×\"\n"
                               "cell B2 note=\"Multigroup\" list=\"√|×\"\n"
                               "deviation A3 upper=1 cells=C3:L3\ndeviation B3 upper=2 cells=C3:L3\n"),
         QStringLiteral("x.form:9: in a row with several definitions each needs exactly one \"Multigroup\" cell above "
                        "its first column (found 2)")},
        {wide + QStringLiteral("cell A2 note=\"Multigroup\" list=\"a|b\"\ncell B2 note=\"Multigroup\" list=\"√|×\"\n"
                               "deviation A3 upper=1 cells=C3:L3\ndeviation B3 upper=2 cells=C3:L3\n"),
         QStringLiteral("x.form:6: a \"Multigroup\" cell needs a list with \"√\"")},
        {wide + QStringLiteral("cell A2 note=\"Multigroup\" list=\"√|×\"\ncell B2 note=\"Multigroup\" list=\"√|×\"\n"
                               "deviation A3 upper=1 cells=C3:L3\ndeviation B3 upper=2 cells=B4:K4\n"),
         QStringLiteral("x.form:9: the measured cells must be at most ten")},
        {wide + QStringLiteral("cell A2 note=\"Multigroup\" list=\"√|×\"\ncell B2 note=\"Multigroup\" list=\"√|×\"\n"
                               "deviation A3 upper=1 cells=B3:K3\ndeviation B3 upper=2 cells=C3:L3\n"),
         QStringLiteral("x.form:8: the measured cells of a row with several definitions must lie right")},
        // Clause links: a standard without spaces, whole keys, and no other note on a linked cell.
        {good + QStringLiteral("clauses \"GB 50204-2015\"\n"), QStringLiteral("x.form:6: \"clauses\" takes the standard")},
        {good + QStringLiteral("clauses \"GB50204-2015\"\nclauses \"GB50203-2011\"\n"),
         QStringLiteral("x.form:7: \"clauses\" given twice")},
        {good + QStringLiteral("cell A1 \"第4.2.1条\" clause=\"第4.2.1条\"\n"),
         QStringLiteral("x.form:6: clause= takes a whole clause key")},
        {good + QStringLiteral("cell A1 clause=\"GB50204-2015第4条\"\n"), QStringLiteral("x.form:6: clause= takes a whole clause key")},
        {good + QStringLiteral("cell A1 \"第4.2.1条\" note=\"日期\" clause=\"GB50204-2015第4.2.1条\"\n"),
         QStringLiteral("x.form:6: a cell linked to a clause takes no other note (line 6 gives it one)")},
        {good + QStringLiteral("cell A1:B1 \"第4.2.1条\" clause=\"GB50204-2015第4.2.1条\"\ncell A1:B1 note=\"日期\"\n"),
         QStringLiteral("x.form:6: a cell linked to a clause takes no other note (line 7 gives it one)")},
        {wide + QStringLiteral("deviation A1 upper=5 cells=B1:K1\ncell A1 clause=\"GB50204-2015第4.2.10条\"\n"),
         QStringLiteral("x.form:7: a cell linked to a clause takes no other note (line 6 gives it one)")},
        {wide + QStringLiteral("variables \"H=\"\ncell B2 clause=\"GB50204-2015第8.3.2条\"\n"),
         QStringLiteral("x.form:7: a cell linked to a clause takes no other note (line 6 gives it one)")},
        {good + QStringLiteral("cell A1 clause=\"GB50204-2015第4.2.1条\"\ncell A1 clause=\"GB50203-2011第5.2.1条\"\n"),
         QStringLiteral("x.form:7: the cell is already linked to the clause \"GB50204-2015第4.2.1条\"")}};
    for (const auto &[text, message] : broken) {
        EXPECT_FALSE(mkdata::parseFormText(QStringLiteral("x.form"), text, &form, &error)) << qPrintable(text);
        EXPECT_TRUE(error.startsWith(message)) << qPrintable(error);
    }

    // The compiler stops at the broken file, names it with the line, and leaves no library.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("forms"));
    QFile divisions(dir.filePath(QStringLiteral("divisions.txt")));
    ASSERT_TRUE(divisions.open(QIODevice::WriteOnly));
    divisions.write("验收记录\n");
    divisions.close();
    QFile source(dir.filePath(QStringLiteral("forms/bad.form")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write((good + QStringLiteral("cell A1 size=99\n")).toUtf8());
    source.close();
    const QString target = dir.filePath(QStringLiteral("out/core1.mdb"));
    EXPECT_FALSE(mkdata::writeTemplateLibrary(dir.path(), target, &error));
    EXPECT_TRUE(error.startsWith(dir.filePath(QStringLiteral("forms/bad.form")) + QStringLiteral(":6: size must be")))
        << qPrintable(error);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".new")));

    // The same folder with a sound form compiles.
    ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
    source.write((good + QStringLiteral("cell A1:B1 \"样表\" bold\n")).toUtf8());
    source.close();
    EXPECT_TRUE(mkdata::writeTemplateLibrary(dir.path(), target, &error)) << qPrintable(error);
    EXPECT_TRUE(QFileInfo::exists(target));
}

TEST(InstalledLibrary, CappedLimitsAreExpressionsOfMinAndMaxOnly)
{
    // "h/1000 且 ≤10" is written MIN(V1/1000,10): the engine's MIN and MAX, nothing else.
    const QString wide = QStringLiteral("form \"样表\"\nfolder 验收记录\ngrid 14 4\ncols 14*10\nrows 4*8\n"
                                        "variables \"h(mm)=\"\n");
    mkdata::FormSource form;
    QString error;
    for (const char *limit : {"MIN(V1/1000,10)", "MAX(V1/2500+10,0)", "MIN(MAX(V1*0.1,1),2)"}) {
        SCOPED_TRACE(limit);
        const QString text = wide + QStringLiteral("deviation A1 lower=0 upper=%1 cells=B1:K1\n").arg(QString::fromUtf8(limit));
        ASSERT_TRUE(mkdata::parseFormText(QStringLiteral("x.form"), text, &form, &error)) << qPrintable(error);
        EXPECT_EQ(form.statements.last().upper, QString::fromUtf8(limit));
    }
    const struct {
        const char *limit, *message;
    } refused[] = {
        {"SUM(V1,10)", "x.form:7: upper needs a number or an expression"},
        {"MIN(V1/1000,10", "x.form:7: upper needs a number or an expression"},
        {"MINV1", "x.form:7: upper needs a number or an expression"},
        {"V1,10", "x.form:7: upper needs a number or an expression"},
        {"MIN(V2,10)", "x.form:7: the limit names V2 but the form defines 1"},
        {"MIN(V1/,10)", "x.form:7: the limit does not compute"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.limit);
        const QString text = wide + QStringLiteral("deviation A1 lower=0 upper=%1 cells=B1:K1\n").arg(QString::fromUtf8(r.limit));
        EXPECT_FALSE(mkdata::parseFormText(QStringLiteral("x.form"), text, &form, &error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(r.message))) << qPrintable(error);
    }
}

TEST(InstalledLibrary, LibraryRefusesUnsummarisedClausesAndMissingFoldersByLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("forms"));
    QDir(dir.path()).mkpath(QStringLiteral("public"));
    auto write = [&](const QString &name, const QString &text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    };
    write(QStringLiteral("divisions.txt"), QStringLiteral("01地基与基础\n  0105土方\n    010501土方开挖\n"));
    write(QStringLiteral("public/clauses.txt"), QStringLiteral("GB50202-2018第9.2.1条 = 施工前检查。\n"));
    const QString head = QStringLiteral("form \"样表\"\nfolder %1\nclauses \"GB50202-2018\"\ngrid 2 3\ncols 20 20\nrows 8 8 8\n"
                                        "cell A1 \"第9.2.1条\"\n");
    const QString target = dir.filePath(QStringLiteral("out/core1.mdb"));
    const QString file = dir.filePath(QStringLiteral("forms/x.form"));
    QString error;
    const struct {
        QString source, message;
    } cases[] = {
        {head.arg(QStringLiteral("010501")) + QStringLiteral("cell A2 \"第9.2.2条\"\n"),
         file + QStringLiteral(":8: clause \"GB50202-2018第9.2.2条\" has no summary")},
        {head.arg(QStringLiteral("010501")) + QStringLiteral("cell A3 clause=\"GB50208-2011第4.1.14条\"\n"),
         file + QStringLiteral(":8: clause \"GB50208-2011第4.1.14条\" has no summary")},
        {head.arg(QStringLiteral("010502")), file + QStringLiteral(":2: folder \"010502\" is not in divisions.txt")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        write(QStringLiteral("forms/x.form"), c.source);
        EXPECT_FALSE(mkdata::writeTemplateLibrary(dir.path(), target, &error));
        EXPECT_TRUE(error.startsWith(c.message)) << qPrintable(error);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
    write(QStringLiteral("forms/x.form"), head.arg(QStringLiteral("010501")));
    EXPECT_TRUE(mkdata::writeTemplateLibrary(dir.path(), target, &error)) << qPrintable(error);
}

TEST(InstalledLibrary, DeviationVariablesAndGroupsBecomeTheNotesTheEditorReads)
{
    const QString source = QStringLiteral(
        "form \"样表\"\nfolder 验收记录\ngrid 14 4\ncols 14*10\nrows 4*8\n"
        "variables \"全高H(mm)=\" \"厚度(mm)=20\"\n"
        "cell A2:C2 \"标题\"\n"                    // B2 lies inside a merged range
        "cell D2:F2 note=\"变量打印\"\n"
        "cell G2:H2 note=\"Multigroup\" list=\"√|×\"\n"
        "deviation A1 lower=-20 cells=B1:D1\n"       // one-sided, three measured cells
        "deviation A3 lower=0 upper=V1/30000+20 decimals=1 cells=C3:L3\n"
        "deviation A4 upper=8 cells=B4 result=M4:N4\n"
        "cell M4:N4 list=\"合格|不合格\"\n");
    mkdata::FormSource form;
    QString error;
    ASSERT_TRUE(mkdata::parseFormText(QStringLiteral("x.form"), source, &form, &error)) << qPrintable(error);
    cell::TCell built;
    ASSERT_TRUE(mkdata::buildForm(form, built, &error)) << qPrintable(error);
    // Read back from a saved copy, as the library stores it.
    cell::TCell c;
    ASSERT_GT(c.ReadFromBuffer(built.SaveToBuffer()), 0) << qPrintable(c.LastError());

    EXPECT_EQ(c.GetCellNote(2, 2, 0), QStringLiteral("VariableCell\n全高H(mm)=\n厚度(mm)=20"));
    EXPECT_EQ(c.GetCellNote(1, 2, 0), QString());
    EXPECT_EQ(c.GetCellString(4, 2, 0), QStringLiteral("全高H(mm)=;厚度(mm)=20;"));
    EXPECT_EQ(c.GetCellNote(7, 2, 0), QStringLiteral("Multigroup"));
    EXPECT_EQ(c.GetCellType(7, 2, 0), 3);
    EXPECT_EQ(c.GetDroplistItems(7, 2, 0), (QStringList{QStringLiteral("√"), QStringLiteral("×")}));

    struct Expected {
        int col, row;
        QString national, lower, upper;
        QStringList cellSlots;
    };
    const QList<Expected> cases{
        {1, 1, QStringLiteral("(VC>=-20*GBScale)"), QStringLiteral("-20"), QString(),
         {QStringLiteral("B,1,B,1,B,1,B,1"), QStringLiteral("C,1,C,1,C,1,C,1"), QStringLiteral("D,1,D,1,D,1,D,1")}},
        {1, 3, QStringLiteral("(VC>=0*GBScale) and (VC<=(V1/30000+20)*GBScale)"), QStringLiteral("0"),
         QStringLiteral("V1/30000+20"),
         {QStringLiteral("C,3,C,3,C,3,C,3"), QStringLiteral("D,3,D,3,D,3,D,3"), QStringLiteral("E,3,E,3,E,3,E,3"),
          QStringLiteral("F,3,F,3,F,3,F,3"), QStringLiteral("G,3,G,3,G,3,G,3"), QStringLiteral("H,3,H,3,H,3,H,3"),
          QStringLiteral("I,3,I,3,I,3,I,3"), QStringLiteral("J,3,J,3,J,3,J,3"), QStringLiteral("K,3,K,3,K,3,K,3"),
          QStringLiteral("L,3,L,3,L,3,L,3")}},
        {1, 4, QStringLiteral("(VC<=8*GBScale)"), QString(), QStringLiteral("8"), {QStringLiteral("B,4,B,4,B,4,B,4")}}};
    for (const Expected &e : cases) {
        SCOPED_TRACE(e.national.toStdString());
        const QStringList lines = c.GetCellNote(e.col, e.row, 0).split(u'\n');
        ASSERT_EQ(lines.size(), 31); // ten slots always, the unused ones empty
        EXPECT_EQ(lines.at(0), QStringLiteral("AssesCell"));
        EXPECT_EQ(lines.at(1), e.national);
        EXPECT_EQ(lines.at(4), QString(e.national).replace(QStringLiteral("GBScale"), QStringLiteral("QBScale")));
        EXPECT_EQ(lines.at(2), QStringLiteral("0.80"));
        EXPECT_EQ(lines.at(3), QStringLiteral("1.50"));
        EXPECT_EQ(lines.at(11), e.lower);
        EXPECT_EQ(lines.at(12), e.upper);
        EXPECT_EQ(lines.at(13), e.lower);
        EXPECT_EQ(lines.at(14), e.upper);
        EXPECT_EQ(lines.at(20), QStringLiteral("10"));
        // Line 7 names the result cell of an item that has one.
        EXPECT_EQ(lines.at(7), e.row == 4 ? QStringLiteral("Result=M4") : QString());
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(lines.at(21 + k), e.cellSlots.value(k)) << "slot " << k + 1;
    }
    EXPECT_EQ(c.GetCellDigital(3, 3, 0), 1);
    EXPECT_EQ(c.GetCellDigital(12, 3, 0), 1);
    EXPECT_EQ(c.GetCellDigital(2, 4, 0), 0);
}

TEST(InstalledLibrary, ClauseNumbersAreLinkedToTheClauseLibrary)
{
    const QString head = QStringLiteral("form \"样表\"\nfolder 验收记录\ngrid 14 4\ncols 14*10\nrows 4*8\n");
    const QString cells = QStringLiteral(
        "cell A1 \"第4.2.1条\"\n"                                     // linked under the prefix
        "cell B1:C1 \" 第10.3.11条 \"\n"                               // trimmed, merged
        "cell D1 \"第5.2.1条\" clause=\"GB50203-2011第5.2.1条\"\n"      // another standard
        "cell E1 clause=\"GB/T50107-2010第5.1.3条\"\n"                 // no text of its own
        "cell F1 \"第4.2.1条\" note=\"日期\"\n"                         // keeps its own note
        "cell G1 \"第4条\"\n"                                         // not a clause number
        "cell H1 \"见第4.2.1条\"\n"                                   // not the whole text
        "cell I1 \"第7.4.1条\"\ncell I1 \"合格\"\n"                     // its final text is no number
        "cell A3 \"第8.3.2条\"\ndeviation A3 upper=5 cells=B3:K3\n");  // keeps its definition
    auto build = [](const QString &source, cell::TCell &stored) {
        mkdata::FormSource form;
        QString error;
        ASSERT_TRUE(mkdata::parseFormText(QStringLiteral("x.form"), source, &form, &error)) << qPrintable(error);
        cell::TCell built;
        ASSERT_TRUE(mkdata::buildForm(form, built, &error)) << qPrintable(error);
        ASSERT_GT(stored.ReadFromBuffer(built.SaveToBuffer()), 0) << qPrintable(stored.LastError());
    };
    // The key as the editor reads it on a double click: line 80 of a note of 80 to 89 lines,
    // counted after trimming; the key also on line 0, the lines between empty.
    auto keyOf = [](const cell::TCell &c, int col, int row) {
        const QStringList lines = c.GetCellNote(col, row, 0).trimmed().split(u'\n');
        if (lines.size() < 80 || lines.size() > 89)
            return QString();
        for (int k = 1; k < 80; ++k)
            if (!lines.at(k).isEmpty())
                return QStringLiteral("(line %1 is not empty)").arg(k);
        if (lines.at(0) != lines.value(80))
            return QStringLiteral("(line 0 is not the key)");
        return lines.value(80);
    };

    cell::TCell c;
    build(head + QStringLiteral("clauses \"GB50204-2015\"\n") + cells, c);
    EXPECT_EQ(c.GetCellNote(1, 1, 0).split(u'\n').size(), 81);
    EXPECT_EQ(keyOf(c, 1, 1), QStringLiteral("GB50204-2015第4.2.1条"));
    EXPECT_EQ(keyOf(c, 2, 1), QStringLiteral("GB50204-2015第10.3.11条"));
    EXPECT_EQ(keyOf(c, 4, 1), QStringLiteral("GB50203-2011第5.2.1条"));
    EXPECT_EQ(keyOf(c, 5, 1), QStringLiteral("GB/T50107-2010第5.1.3条"));
    EXPECT_EQ(c.GetCellNote(6, 1, 0), QStringLiteral("日期"));
    for (int col : {7, 8, 9})
        EXPECT_TRUE(c.GetCellNote(col, 1, 0).isEmpty()) << "column " << col;
    EXPECT_TRUE(c.GetCellNote(1, 3, 0).startsWith(QStringLiteral("AssesCell\n")));
    // The link is invisible: the texts stay as written.
    EXPECT_EQ(c.GetCellString(1, 1, 0), QStringLiteral("第4.2.1条"));
    EXPECT_EQ(c.GetCellString(2, 1, 0), QStringLiteral(" 第10.3.11条 "));
    EXPECT_TRUE(c.GetCellString(5, 1, 0).isEmpty());

    // Without the prefix only the cells named by clause= are linked.
    cell::TCell plain;
    build(head + cells, plain);
    EXPECT_TRUE(plain.GetCellNote(1, 1, 0).isEmpty());
    EXPECT_TRUE(plain.GetCellNote(2, 1, 0).isEmpty());
    EXPECT_EQ(keyOf(plain, 4, 1), QStringLiteral("GB50203-2011第5.2.1条"));
    EXPECT_EQ(keyOf(plain, 5, 1), QStringLiteral("GB/T50107-2010第5.1.3条"));
}

TEST(InstalledLibrary, ListsItsTemplateTreeInDisplayOrder)
{
    const QString library = stagedLibrary();
    const QByteArray before = [&] {
        QFile f(library);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(before.isEmpty());
    QString text;
    QTextStream out(&text);
    QString error;
    ASSERT_TRUE(listProjectTree(library, out, &error)) << error.toStdString();
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // Each form follows its folder: the formwork lot comes right after 020101模板.
    int folder = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).endsWith(QStringLiteral("\t020101模板")))
            folder = i;
    }
    ASSERT_GE(folder, 0);
    ASSERT_LT(folder + 1, lines.size());
    EXPECT_TRUE(lines.at(folder + 1).endsWith(QStringLiteral("\t模板安装检验批质量验收记录")));
    QFile f(library);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before); // listing never changes the file
}

struct FitCase
{
    const char *name;
    const char *page;   // the form's page statement
    const char *cols;
    const char *rows;
    const char *expected;  // empty: it fits; else a part of the message
};

// The form compiler lays every form out for the margins a new table gets (20/13/6/15 mm) and
// fails the build, naming the form and how much too large it is, when one does not fit one page.
TEST(InstalledLibrary, TheFitCheckNamesAFormThatDoesNotFitOnePage)
{
    const FitCase cases[] = {
        // 297 - 13 - 15 = 269 mm of room for rows; 210 - 20 - 6 = 184 mm for columns.
        {"fits exactly", "A4 portrait", "2*92", "269", ""},
        {"a planted form too tall", "A4 portrait", "2*90", "140 130.5", "1.5 mm too tall"},
        {"a planted form too wide", "A4 portrait", "2*95", "20", "6.0 mm too wide"},
        {"landscape has the other room", "A4 landscape", "2*135", "2*91", ""},
        {"landscape too tall", "A4 landscape", "2*135", "2*92", "2.0 mm too tall"},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = QStringLiteral("form \"超大表\"\nfolder 验收记录\npage %1\nmargins 10 10 10 10\n"
                                            "grid 2 %2\ncols %3\nrows %4\ncell A1 \"超大表\"\ncell B%2 \"末\"\n")
                                 .arg(QString::fromUtf8(c.page))
                                 .arg(QString::fromUtf8(c.rows).contains(QLatin1Char('*'))
                                          ? 2
                                          : int(QString::fromUtf8(c.rows).split(QLatin1Char(' ')).size()))
                                 .arg(QString::fromUtf8(c.cols), QString::fromUtf8(c.rows));
        mkdata::FormSource form;
        QString error;
        ASSERT_TRUE(mkdata::parseFormText(QStringLiteral("超大表.form"), text, &form, &error)) << qPrintable(error);
        cell::TCell laidOut;
        ASSERT_TRUE(mkdata::buildForm(form, laidOut, &error)) << qPrintable(error);
        const bool fits = mkdata::checkFormFitsOnePage(form, laidOut.book(), &error);
        if (QString::fromUtf8(c.expected).isEmpty()) {
            EXPECT_TRUE(fits) << qPrintable(error);
        } else {
            EXPECT_FALSE(fits);
            EXPECT_TRUE(error.contains(QStringLiteral("超大表"))) << qPrintable(error);
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << qPrintable(error);
        }
    }
}

// Every form of the library and of the other installed documents passes it (the build would
// have stopped otherwise; this says so where the tests are read).
TEST(InstalledLibrary, EveryInstalledFormFitsOnePageWithTheDefaultMargins)
{
    const QDir data(QStringLiteral(LUMORA_TEST_DATA_DIR "/../../data"));
    QStringList files;
    for (const char *folder : {"forms", "logbook/forms", "support-forms"})
        for (const QString &name : QDir(data.filePath(QString::fromUtf8(folder))).entryList({QStringLiteral("*.form")}))
            files << data.filePath(QString::fromUtf8(folder) + QLatin1Char('/') + name);
    ASSERT_GE(files.size(), 20);
    for (const QString &file : std::as_const(files)) {
        mkdata::FormSource form;
        QString error;
        ASSERT_TRUE(mkdata::parseFormSource(file, &form, &error)) << qPrintable(error);
        cell::TCell laidOut;
        ASSERT_TRUE(mkdata::buildForm(form, laidOut, &error)) << qPrintable(error);
        EXPECT_TRUE(mkdata::checkFormFitsOnePage(form, laidOut.book(), &error)) << qPrintable(error);
    }
}
