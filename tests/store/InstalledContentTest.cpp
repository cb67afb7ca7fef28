// The installed content beside the template library: the project template, the shared
// information database, the library's own tables and filled examples, the construction-log
// library, the support files and the sample project, all as the normal build stages them; and
// the readers and the filling the generator is made of.
#include "IndentedList.h"
#include "SampleFill.h"
#include "TemplateLibrary.h"

#include "InstalledDocument.h"
#include "cell/TCell.h"
#include "lots/DefinitionLookup.h"
#include "lots/LotEvaluation.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Statement.h"
#include "store/NodeTypes.h"
#include "store/ProjectCheck.h"
#include "store/TStreamZip.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

QString staged(const char *relative)
{
    return QStringLiteral(LUMORA_STAGE_DIR "/") + QString::fromUtf8(relative);
}

// Opens a staged database read-only; the test fails when it is missing or damaged.
void openStaged(db::Connection &c, const char *relative)
{
    const QString path = staged(relative);
    ASSERT_TRUE(QFileInfo::exists(path)) << qPrintable(path) << " was not built";
    ASSERT_TRUE(c.open(path, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly)) << qPrintable(c.lastError());
    ASSERT_TRUE(c.quickCheck()) << qPrintable(c.lastError());
}

QStringList column(db::Connection &c, const QString &sql)
{
    QStringList values;
    db::Statement q = c.prepare(sql);
    while (q.next())
        values << q.text(0);
    return values;
}

int count(db::Connection &c, const QString &sql)
{
    db::Statement q = c.prepare(sql);
    return q.next() ? int(q.integer(0)) : -1;
}

bool load(const QByteArray &stored, cell::TCell &cell)
{
    QString why;
    return test::loadInstalledDocument(stored, cell, &why);
}

// A note of 80 to 89 lines links its cell to the clause library (the key is on line 80); the
// editor opens the clause viewer for it instead of reading its first line.
bool isClauseNote(const QString &note)
{
    const qsizetype lines = note.count(u'\n') + 1;
    return lines >= 80 && lines <= 89;
}

// Every first line of a cell note of the document, with the cell's text; clause notes are left
// to clauseKeysOf.
QList<QPair<QString, QString>> notesOf(const cell::TCell &cell)
{
    QList<QPair<QString, QString>> notes;
    for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet)
        for (int row = 1; row < cell.GetRows(sheet); ++row)
            for (int col = 1; col < cell.GetCols(sheet); ++col) {
                const QString raw = cell.GetCellNote(col, row, sheet);
                const QString note = raw.trimmed();
                if (!note.isEmpty() && !isClauseNote(raw))
                    notes.append({note.section(u'\n', 0, 0).trimmed(), cell.GetCellString(col, row, sheet)});
            }
    return notes;
}

// The clause key (line 80, trimmed; empty when the line is missing or blank) of every clause
// note of the document.
QStringList clauseKeysOf(const cell::TCell &cell)
{
    QStringList keys;
    for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet)
        for (int row = 1; row < cell.GetRows(sheet); ++row)
            for (int col = 1; col < cell.GetCols(sheet); ++col) {
                const QString note = cell.GetCellNote(col, row, sheet);
                if (isClauseNote(note))
                    keys << note.section(u'\n', 80, 80).trimmed();
            }
    return keys;
}

} // namespace

TEST(InstalledContent, ProjectTemplateHasTheDefaultTreeAndInformationItems)
{
    db::Connection c;
    openStaged(c, "support/projectmodule.psm");
    EXPECT_EQ(column(c, QStringLiteral("select VersionName from D_VerInfo")), QStringList{QStringLiteral("V4.06")});
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from T_User where ID = 0 and isUsePassword = 'F'")), 1);
    // One project folder, as the upgrade would make it, with the archive's groups below it.
    EXPECT_EQ(column(c, QStringLiteral("select NodeName from D_TreeStandard where UID = -1 and NodeType = 150 and ID = -1001")),
              QStringList{QStringLiteral("工程1")});
    EXPECT_GE(count(c, QStringLiteral("select count(*) from D_TreeStandard where UID = -1001 and NodeType = 4")), 5);
    // The items the engineering dialog and the forms name, all in the default set.
    const QStringList names = column(c, QStringLiteral("select NodeName from D_ItemInfo where ID < 1000 and PJID = 0 "
                                                       "and F_FILTER = 'Project'"));
    for (const char *name : {"工程信息工程名称", "施工单位名称", "施工单位项目经理", "施工单位技术部门负责人",
                             "施工单位项目技术负责人", "建设单位名称", "监理单位名称", "设计单位名称",
                             "勘察单位名称", "工程信息层数", "工程信息结构类型"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
    // A child's full name continues its group's.
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from D_ItemInfo i join D_ItemInfo g on i.UID = g.ID "
                                      "where substr(i.NodeName, 1, length(g.NodeName)) <> g.NodeName")),
              0);
    EXPECT_EQ(column(c, QStringLiteral("select Value from D_ItemInfo where NodeName = '工程信息结构类型'")).value(0)
                  .section(u'\n', 0, 0),
              QStringLiteral("框架结构"));
}

TEST(InstalledContent, EveryNoteOfTheLibraryNamesSomethingTheProgramKnows)
{
    db::Connection project, shared, library;
    openStaged(project, "support/projectmodule.psm");
    openStaged(shared, "support/public.mdb");
    openStaged(library, "Template/GB50300-2013/core1.mdb");
    QSet<QString> known;
    for (const QString &n : column(project, QStringLiteral("select NodeName from D_ItemInfo")))
        known.insert(n);
    for (const QString &n : column(shared, QStringLiteral("select NodeName from D_EXPERTREMARK where NodeType = 2")))
        known.insert(n);
    // A clause note is known only when its key opens a clause of the library.
    QSet<QString> clauses;
    for (const QString &n : column(shared, QStringLiteral("select NodeName from D_ARTICLE where trim(Value) <> ''")))
        clauses.insert(n);
    // Keys the editor and the statistics act on by themselves.
    for (const char *key : {"日期", "顺序码", "分类编码", "检验批部位", "AssesCell", "VariableCell", "Multigroup",
                            "变量打印", "序号", "部位", "结果", "结尾", "数量", "表头", "星期", "页码", "文件题名", "备注",
                            "分部", "分项工程", "子分部", "(子分部)", "(检验批)数",
                            "检验批名称", "检验批编号", "分部名称", "分项数量", "子分部数量",
                            // The concrete assessment's criterion cells and the room-dimension results.
                            "mfcu≥fcu,k+λ1Sfcu", "mfcu≥λ3fcu,k", "fcu,min≥λ2fcu,k", "fcu,min≥λ4fcu,k",
                            "净进深、开间最大偏差", "净进深、开间极差"})
        known.insert(QString::fromUtf8(key));
    db::Statement q = library.prepare(QStringLiteral("select NodeName, OLE from D_TreeStandard where NodeType <> 1"));
    int forms = 0, clauseNotes = 0;
    while (q.next()) {
        cell::TCell cell;
        ASSERT_TRUE(load(q.blob(1), cell)) << qPrintable(q.text(0));
        ++forms;
        for (const QString &key : clauseKeysOf(cell)) {
            ++clauseNotes;
            EXPECT_TRUE(clauses.contains(key)) << qPrintable(q.text(0)) << ": the clause \"" << qPrintable(key)
                                               << "\" is not in the clause library";
        }
        for (const auto &[note, text] : notesOf(cell)) {
            // The calculations of the editor key their cells by a common prefix.
            if (note.startsWith(QStringLiteral("混凝土强度评定")) || note.startsWith(QStringLiteral("空间尺寸"))
                || note.contains(QStringLiteral("不同专业信息设置")) || note.contains(QStringLiteral("部位")))
                continue;
            EXPECT_TRUE(known.contains(note)) << qPrintable(q.text(0)) << ": the note \"" << qPrintable(note)
                                              << "\" names nothing";
        }
    }
    EXPECT_GT(forms, 0);
    EXPECT_GE(clauseNotes, 100) << "the inspection-lot forms link their clause numbers";
}

TEST(InstalledContent, SharedDatabaseHoldsTermsAndClauses)
{
    db::Connection c;
    openStaged(c, "support/public.mdb");
    EXPECT_GE(count(c, QStringLiteral("select count(*) from D_EXPERTREMARK where NodeType = 1 and Uid = -1")), 4);
    // Every term hangs below a category and offers at least one phrase.
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from D_EXPERTREMARK t left join D_EXPERTREMARK g on t.Uid = g.Id "
                                      "where t.NodeType = 2 and (g.Id is null or g.NodeType <> 1 or t.Value = '')")),
              0);
    const QStringList phrases = column(c, QStringLiteral("select Value from D_EXPERTREMARK where NodeName = "
                                                         "'检验批质量验收记录施工单位检查评定结果'"));
    ASSERT_EQ(phrases.size(), 1);
    EXPECT_GE(phrases.first().split(u'\n').size(), 2);
    EXPECT_GE(count(c, QStringLiteral("select count(*) from D_ARTICLE where Value <> ''")), 10);
}

TEST(InstalledContent, LibraryTablesLinkFormsVolumesAndNumbers)
{
    db::Connection c;
    openStaged(c, "Template/GB50300-2013/core1.mdb");
    // Every inspection-lot form is summed up by summary templates of the right kinds and files
    // with a volume position.
    EXPECT_GT(count(c, QStringLiteral("select count(*) from D_TreeStandard where NodeType = 31")), 0);
    EXPECT_EQ(count(c, QStringLiteral(
                  "select count(*) from D_TreeStandard l "
                  "left join D_TreeStandard a on a.ID = l.F_SUBSECTIONCELLID and a.NodeType = 32 "
                  "left join D_TreeStandard b on b.ID = l.F_CHILDSUBSECTIONCELLID and b.NodeType = 33 "
                  "left join D_TreeStandard d on d.ID = l.F_SUBENTRYCELLID and d.NodeType = 34 "
                  "where l.NodeType = 31 and (a.ID is null or b.ID is null or d.ID is null "
                  "or l.F_SUBENTRYNAME = '' or l.F_SUBSECTIONCELLNAME = '')")),
              0);
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from D_TreeStandard l where l.NodeType = 31 and not exists "
                                      "(select 1 from T_FBFXVolume f join T_Volume v on v.ID = f.VolemuID "
                                      "where f.UID = l.ID and f.NodeType = 31)")),
              0);
    // Numbering: both roots list the 分部 (type 3) with their 子分部, carrying volume positions.
    // The program lists a group from its last row by ID to its first: the first code on top.
    for (const int root : {-300, -400}) {
        const QStringList works = column(c, QStringLiteral("select NodeName from T_BianHao where UID = %1 and NodeType = 3 "
                                                           "order by ID desc").arg(root));
        ASSERT_FALSE(works.isEmpty());
        EXPECT_EQ(works.first(), QStringLiteral("01地基与基础"));
    }
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from T_BianHao b left join T_Volume v on v.ID = b.VID "
                                      "where b.NodeType in (3, 4) and v.ID is null")),
              0);
    // Categories: the group letter alone, each category's short code in its first three characters.
    EXPECT_EQ(column(c, QStringLiteral("select NodeName from T_BianHao where UID = -337 order by ID desc")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                           QStringLiteral("E")}));
    const QStringList c1 = column(c, QStringLiteral("select b.NodeName from T_BianHao b join T_BianHao g on b.UID = g.ID "
                                                    "where g.UID = -337 and g.NodeName = 'C' and b.NodeName like 'C1%'"));
    ASSERT_EQ(c1.size(), 1);
    EXPECT_EQ(c1.first().left(3).trimmed(), QStringLiteral("C1"));

    // Volume marks on every node; the region footers; the examples of real templates.
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from D_TreeStandard where trim(shigong_zj) <> '●'")), 0);
    EXPECT_GE(count(c, QStringLiteral("select count(*) from D_RGCharacteristic")), 1);
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from T_Example e left join D_TreeStandard t on t.ID = e.ModelID "
                                      "where e.NodeType <> 202 or t.NodeType not in (31, 35, 36)")),
              0);
    EXPECT_EQ(count(c, QStringLiteral("select count(*) from D_TreeStandard t where t.NodeType = 31 and not exists "
                                      "(select 1 from T_Example e where e.ModelID = t.ID)")),
              0);
}

TEST(InstalledContent, ExamplesAreFilledWithinTheLimits)
{
    db::Connection c;
    openStaged(c, "Template/GB50300-2013/core1.mdb");
    db::Statement q = c.prepare(QStringLiteral("select e.NodeName, e.OLE from T_Example e join D_TreeStandard t "
                                               "on t.ID = e.ModelID where t.NodeType = 31"));
    static const QRegularExpression bound(QStringLiteral("VC(>=|<=)(-?[0-9.]+)\\*GBScale"));
    int examples = 0, measured = 0;
    while (q.next()) {
        ++examples;
        cell::TCell cell;
        ASSERT_TRUE(load(q.blob(1), cell)) << qPrintable(q.text(0));
        bool named = false;
        for (int row = 1; row < cell.GetRows(0); ++row)
            for (int col = 1; col < cell.GetCols(0); ++col) {
                const QStringList lines = cell.GetCellNote(col, row, 0).split(u'\n');
                named |= lines.first() == QStringLiteral("工程信息工程名称")
                         && cell.GetCellString(col, row, 0) == QStringLiteral("示例小区3号住宅楼");
                if (lines.first() != QLatin1String("AssesCell") || lines.size() <= 20
                    || !lots::DefinitionLookup::definitionApplies(cell, 0, col, row))
                    continue;
                double lower = -1e9, upper = 1e9;
                for (auto m = bound.globalMatch(lines.at(1)); m.hasNext();) {
                    const auto match = m.next();
                    (match.captured(1) == QLatin1String(">=") ? lower : upper) = match.captured(2).toDouble();
                }
                for (int k = 21; k < lines.size(); ++k) {
                    const QStringList f = lines.at(k).split(u',');
                    if (f.size() < 2 || f.at(0).isEmpty())
                        continue;
                    int mc = 0;
                    for (const QChar ch : f.at(0))
                        mc = mc * 26 + (ch.unicode() - u'A' + 1);
                    const QString text = cell.GetCellString(mc, f.at(1).toInt(), 0);
                    if (text.isEmpty())
                        continue;
                    ++measured;
                    EXPECT_GE(text.toDouble(), lower) << qPrintable(q.text(0)) << " row " << row;
                    EXPECT_LE(text.toDouble(), upper) << qPrintable(q.text(0)) << " row " << row;
                }
            }
        EXPECT_TRUE(named) << qPrintable(q.text(0)) << " does not show the project's name";
    }
    EXPECT_GT(examples, 0);
    EXPECT_GT(measured, examples);
}

TEST(InstalledContent, LogbookLibraryAndSupportFilesAreInstalled)
{
    db::Connection c;
    openStaged(c, "Template/施工日志/core1.mdb");
    db::Statement info = c.prepare(QStringLiteral("select ModelName, RegionName from D_ModelInfo"));
    ASSERT_TRUE(info.next());
    EXPECT_EQ(info.text(0) + QStringLiteral("[") + info.text(1) + QStringLiteral("]"), QStringLiteral("施工日志[全国]"));
    EXPECT_GE(count(c, QStringLiteral("select count(*) from D_TreeStandard where NodeType <> 1 and OLE is not null")), 1);

    for (const char *file : {"support/Empty.CLL", "Volume/组卷目录表.cll"}) {
        cell::TCell cell;
        EXPECT_GT(cell.OpenFile(staged(file), QString()), 0) << file;
    }
    cell::TCell contents;
    ASSERT_GT(contents.OpenFile(staged("Volume/组卷目录表.cll"), QString()), 0);
    QSet<QString> keys;
    for (const auto &note : notesOf(contents))
        keys.insert(note.first);
    for (const char *key : {"页码", "序号", "文件题名", "结尾", "备注", "页次"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key;
    for (const char *file : {"support/daytip.dll", "support/ReadMe.txt", "Fonts/特殊字符.Txt", "Pics/三角.svg",
                             "Pics/圆圈.svg", "Pics/方框.svg", "Pics/线条.svg"})
        EXPECT_GT(QFileInfo(staged(file)).size(), 0) << file;
}

TEST(InstalledContent, SampleProjectIsSoundAndFilled)
{
    const QString path = staged("User/示例工程.PST");
    ASSERT_TRUE(QFileInfo::exists(path));
    QString report;
    QTextStream out(&report);
    EXPECT_TRUE(checkProjectFile(path, out, [](int, int, const QByteArray &document, QString *why) {
        cell::TCell t;
        if (t.ReadFromBuffer(document) > 0)
            return true;
        *why = t.LastError();
        return false;
    })) << qPrintable(report);

    db::Connection c;
    openStaged(c, "User/示例工程.PST");
    EXPECT_EQ(column(c, QStringLiteral("select Value from D_ItemInfo where NodeName = '工程信息工程名称' and PJID = 0")),
              QStringList{QStringLiteral("示例小区3号住宅楼")});
    EXPECT_GE(count(c, QStringLiteral("select count(*) from D_TreeStandard where NodeType in (5, 107, 108, 109, 156)")), 4);
    // Lots carry measured values; every table shows the project's name.
    db::Statement q = c.prepare(QStringLiteral("select t.NodeName, t.NodeType, d.OLE from D_TreeStandard t "
                                               "join D_DataResources d on d.ID = t.ID"));
    int lotsWithValues = 0;
    QSet<QString> lotNumbers;
    while (q.next()) {
        cell::TCell cell;
        ASSERT_TRUE(load(q.blob(2), cell)) << qPrintable(q.text(0));
        bool named = false;
        int values = 0;
        for (const auto &[note, text] : notesOf(cell)) {
            named |= note == QStringLiteral("工程信息工程名称") && text == QStringLiteral("示例小区3号住宅楼");
            values += note == QLatin1String("AssesCell");
            // Two lots of one form are numbered apart, and each shows its own position (its
            // name starts with its floor).
            if (note == QStringLiteral("顺序码") && q.integer(1) == store::NodeType::InspectionLotTable) {
                EXPECT_FALSE(lotNumbers.contains(text)) << qPrintable(text);
                lotNumbers.insert(text);
            }
            if (note == QStringLiteral("检验批部位") && q.integer(1) == store::NodeType::InspectionLotTable)
                EXPECT_EQ(text.left(2), q.text(0).left(2)) << qPrintable(q.text(0));
        }
        EXPECT_TRUE(named) << qPrintable(q.text(0));
        if (q.integer(1) == store::NodeType::InspectionLotTable && values > 0) {
            ++lotsWithValues;
            // A filled lot passes as filled: one alternative of each group chosen, every value
            // drawn inside the limits of the alternative that governs it.
            EXPECT_EQ(lots::LotEvaluation::PianchaPingDingExecute(cell, true).failures, 0) << qPrintable(q.text(0));
        }
    }
    EXPECT_GE(lotsWithValues, 2);
}

TEST(InstalledContent, IndentedListsAreReadStrictly)
{
    struct Case {
        const char *text;
        const char *error; // empty: accepted
    } cases[] = {
        {"a\n  b\n    c\n  d\n# comment\n\ne\n", ""},
        {"a\n   b\n", "x.txt:2: indentation must be two spaces a level"},
        {"a\n\tb\n", "x.txt:2: indent with spaces only"},
        {"a\n    b\n", "x.txt:2: indented deeper than one level below its parent"},
    };
    for (const Case &c : cases) {
        QList<mkdata::IndentedLine> lines;
        QString error;
        const bool ok = mkdata::parseIndentedList(QStringLiteral("x.txt"), QString::fromUtf8(c.text), &lines, &error);
        EXPECT_EQ(ok, *c.error == 0) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
    }
    QList<mkdata::IndentedLine> lines;
    QString error;
    ASSERT_TRUE(mkdata::parseIndentedList(QStringLiteral("x.txt"), QStringLiteral("a\n  b\n    c\n  d\n"), &lines, &error));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(2).parent, 1);
    EXPECT_EQ(lines.at(3).parent, 0);
    EXPECT_EQ(lines.at(3).line, 4);
}

TEST(InstalledContent, SampleFillKeepsTextsAndRespectsOneSidedLimits)
{
    cell::TCell cell;
    cell.SetCols(8, 0);
    cell.SetRows(4, 0);
    cell.SetCellNote(1, 1, 0, QStringLiteral("工程信息工程名称"));
    cell.SetCellNote(2, 1, 0, QStringLiteral("施工单位名称"));
    cell.SetCellString(2, 1, 0, QStringLiteral("手填的单位"));
    cell.SetCellNote(3, 1, 0, QStringLiteral("日期"));
    cell.SetCellString(3, 1, 0, QStringLiteral("   年   月   日"));
    // One-sided lower limit −20 over three cells, and "≥ 80" over two.
    auto definition = [](const QString &condition, const QStringList &cells) {
        QStringList lines(31);
        lines[0] = QStringLiteral("AssesCell");
        lines[1] = condition;
        lines[20] = QStringLiteral("10");
        for (int k = 0; k < cells.size(); ++k)
            lines[21 + k] = cells.at(k);
        return lines.join(u'\n');
    };
    cell.SetCellNote(1, 2, 0, definition(QStringLiteral("(VC>=-20*GBScale)"),
                                         {QStringLiteral("B,2,B,2,B,2,B,2"), QStringLiteral("C,2,C,2,C,2,C,2"),
                                          QStringLiteral("D,2,D,2,D,2,D,2")}));
    cell.SetCellNote(1, 3, 0, definition(QStringLiteral("(VC>=80*GBScale)"),
                                         {QStringLiteral("B,3,B,3,B,3,B,3"), QStringLiteral("C,3,C,3,C,3,C,3")}));
    mkdata::SampleValues values;
    values.items.insert(QStringLiteral("工程信息工程名称"), QStringLiteral("某工程\n别名"));
    values.items.insert(QStringLiteral("施工单位名称"), QStringLiteral("不应写入"));
    values.date = QStringLiteral("2026年4月15日");
    EXPECT_EQ(mkdata::fillSample(cell, values), 5);
    EXPECT_EQ(cell.GetCellString(1, 1, 0), QStringLiteral("某工程"));
    EXPECT_EQ(cell.GetCellString(2, 1, 0), QStringLiteral("手填的单位"));
    EXPECT_EQ(cell.GetCellString(3, 1, 0), QStringLiteral("2026年4月15日"));
    for (int col = 2; col <= 4; ++col) {
        const double v = cell.GetCellString(col, 2, 0).toDouble();
        EXPECT_TRUE(v >= -20 && v <= 20) << v;
    }
    for (int col = 2; col <= 3; ++col) {
        const double v = cell.GetCellString(col, 3, 0).toDouble();
        EXPECT_TRUE(v >= 80 && v <= 96) << v;
    }
    EXPECT_TRUE(cell.GetCellString(5, 2, 0).isEmpty());
}
