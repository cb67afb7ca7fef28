// Numbers of new inspection lots: the 分项 code of the template's library folder, the prefix of a
// carried number, the next sequence among the project's lots of the same 分项 (other 分项, other
// prefixes, the new tables themselves and unreadable tables not counted), four digits past 999;
// and the summaries filled with each lot's name and number, the names and counts of the levels
// around them, their codes and the contractor's results, the supervisor's column left alone.
#include "LotFixtures.h"
#include "NodeStoreFixture.h"

#include "lots/LotNumbering.h"
#include "lots/StatisticsRun.h"
#include "lots/SummaryFill.h"

#include "store/TStreamZip.h"

#include <QPoint>

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::lots;

namespace {

// A lot table: its number in B1 (顺序码), its position in C2, its verdict in B6.
QByteArray lotDocument(const QString &number, const QString &position = QString(), const QString &verdict = QString())
{
    cell::TCell c;
    c.SetCols(8, 0);
    c.SetRows(8, 0);
    c.SetCellNote(2, 1, 0, QStringLiteral("顺序码"));
    c.SetCellString(2, 1, 0, number);
    c.SetCellNote(3, 2, 0, QStringLiteral("检验批部位"));
    c.SetCellString(3, 2, 0, position);
    c.SetCellNote(2, 6, 0, QStringLiteral("检验批质量验收记录施工单位检查评定结果"));
    c.SetCellString(2, 6, 0, verdict);
    return TStreamZip::CompressStream(c.SaveToBuffer());
}

std::unique_ptr<cell::TCell> decoded(const QByteArray &stored)
{
    auto c = std::make_unique<cell::TCell>();
    QByteArray doc;
    if (TStreamZip::storedDocument(stored, &doc))
        c->ReadFromBuffer(doc);
    return c;
}

QPoint noted(const cell::TCell &c, const QString &key)
{
    for (int r = 0; r < c.GetRows(0); ++r)
        for (int col = 0; col < c.GetCols(0); ++col)
            if (c.GetCellNote(col, r, 0).trimmed() == key)
                return QPoint(col, r);
    return QPoint(-1, -1);
}

QString textAt(const cell::TCell &c, const QPoint &p, int down = 0)
{
    return p.x() < 0 ? QStringLiteral("<no cell>") : c.GetCellString(p.x(), p.y() + down, 0);
}

// The library: 02主体结构 / 0201混凝土结构 / 020101模板 (two lot templates) and 020102钢筋, and a
// lot template in a folder without a code; the summary templates installed.
class LotLibrary : public test::NodeStoreFixture
{
protected:
    void SetUp() override
    {
        NodeStoreFixture::SetUp();
        const auto summary = [](const char *name) {
            return TStreamZip::CompressStream(test::installedForm(QString::fromUtf8(name)).document);
        };
        addTemplateRow(901, -1, 32, QStringLiteral("分部工程质量验收记录"), summary("分部工程质量验收记录"));
        addTemplateRow(902, -1, 33, QStringLiteral("子分部工程质量验收记录"), summary("子分部工程质量验收记录"));
        addTemplateRow(903, -1, 34, QStringLiteral("分项工程质量验收记录"), summary("分项工程质量验收记录"));
        addTemplateRow(600, -1, 1, QStringLiteral("02主体结构"));
        addTemplateRow(601, 600, 1, QStringLiteral("0201混凝土结构"));
        addTemplateRow(602, 601, 1, QStringLiteral("020101模板"));
        addTemplateRow(603, 601, 1, QStringLiteral("020102钢筋"));
        addTemplateRow(604, -1, 1, QStringLiteral("通用表格"));
        struct T {
            int id, folder;
            const char *child, *sub;
        } templates[] = {{501, 602, "混凝土结构", "模板"}, {502, 602, "混凝土结构", "模板"},
                         {503, 603, "混凝土结构", "钢筋"}, {504, 604, "", "其它"}};
        for (const T &t : templates) {
            addTemplateRow(t.id, t.folder, 31, QStringLiteral("检验批%1").arg(t.id));
            ASSERT_TRUE(server->TemplateFileConn.exec(
                QStringLiteral("update D_TreeStandard set F_SUBSECTIONCELLNAME = :d, F_SUBSECTIONCELLID = 901, "
                               "F_CHILDSUBSECTIONNAME = :c, F_CHILDSUBSECTIONCELLID = 902, F_SUBENTRYNAME = :s, "
                               "F_SUBENTRYCELLID = 903 where ID = :id"),
                {{"d", QStringLiteral("主体结构")}, {"c", QString::fromUtf8(t.child)}, {"s", QString::fromUtf8(t.sub)},
                 {"id", t.id}}));
        }
        addProjectRow(-1001, -1, 150, 1, QStringLiteral("工程1"), -1001);
    }

    int nextId = -2000;
    int addLot(int model, const QString &number, const QString &name = QString(), const QString &position = QString(),
               const QString &verdict = QString())
    {
        const int id = nextId--;
        addProjectRow(id, -1001, 156, -id, name.isEmpty() ? QStringLiteral("表%1").arg(-id) : name, -1001, model);
        addDocumentRow(id, lotDocument(number, position, verdict));
        return id;
    }
};

} // namespace

TEST(LotNumberingText, CodesPrefixesAndSequences)
{
    struct Code {
        const char *caption, *code;
    } codes[] = {{"020101模板", "020101"}, {" 020101 模板", "020101"}, {"020101", "020101"},
                 {"0201混凝土结构", ""},    {"0201011模板", ""},        {"通用表格", ""}, {"", ""}};
    for (const Code &c : codes)
        EXPECT_EQ(LotNumbering::codeOfCaption(QString::fromUtf8(c.caption)), QString::fromUtf8(c.code)) << c.caption;

    struct Prefix {
        const char *number, *preferred, *prefix;
    } prefixes[] = {{"02010101001", "", "02010101"},         {"02010101001", "02010101", "02010101"},
                    {"020101011000", "02010101", "02010101"}, {"020101011000", "", "020101011"},
                    {"01-02-C1-005", "", "01-02-C1-"},        {"01-02-C1-00a", "", ""},
                    {"001", "", ""},                          {"", "02010101", ""}};
    for (const Prefix &p : prefixes)
        EXPECT_EQ(LotNumbering::prefixOf(QString::fromUtf8(p.number), QString::fromUtf8(p.preferred)),
                  QString::fromUtf8(p.prefix))
            << p.number << " / " << p.preferred;

    struct Next {
        QStringList numbers;
        int next;
    } nexts[] = {{{}, 1},
                 {{QStringLiteral("02010101001"), QStringLiteral("02010101003")}, 4},
                 {{QStringLiteral("02010101999")}, 1000},
                 {{QStringLiteral("020101011000"), QStringLiteral("02010101999")}, 1001},
                 // Another prefix, a typed word, a slip of many digits: not continued.
                 {{QStringLiteral("02010201007"), QStringLiteral("02010101补"), QStringLiteral("020101011234567890123")}, 1},
                 {{QStringLiteral(" 02010101002 ")}, 3}};
    for (const Next &n : nexts)
        EXPECT_EQ(LotNumbering::nextSequence(QStringLiteral("02010101"), n.numbers), n.next) << qPrintable(n.numbers.join(u','));

    EXPECT_EQ(LotNumbering::compose(QStringLiteral("02010101"), 1), QStringLiteral("02010101001"));
    EXPECT_EQ(LotNumbering::compose(QStringLiteral("02010101"), 999), QStringLiteral("02010101999"));
    EXPECT_EQ(LotNumbering::compose(QStringLiteral("02010101"), 1000), QStringLiteral("020101011000"));
}

TEST_F(LotLibrary, ANewLotContinuesItsSubItemsNumbers)
{
    EXPECT_EQ(LotNumbering::subItemCode(server->TemplateFileConn, 501), QStringLiteral("020101"));
    EXPECT_EQ(LotNumbering::subItemCode(server->TemplateFileConn, 503), QStringLiteral("020102"));
    EXPECT_TRUE(LotNumbering::subItemCode(server->TemplateFileConn, 504).isEmpty());
    EXPECT_TRUE(LotNumbering::subItemCode(server->TemplateFileConn, 9999).isEmpty());

    // An empty project: the first lot of 020101 is 001.
    auto s = LotNumbering::start(*server, 501, QString(), {});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->number(), QStringLiteral("02010101001"));

    // Lots of both 模板 templates count; 钢筋's, a clerk's other prefix and a damaged table do not.
    addLot(501, QStringLiteral("02010101001"));
    const int newest = addLot(502, QStringLiteral("02010101004"));
    addLot(503, QStringLiteral("02010101009")); // another 分项's template
    addLot(501, QStringLiteral("A-7"));
    const int broken = nextId--;
    addProjectRow(broken, -1001, 156, 99, QStringLiteral("坏表"), -1001, 501);
    addDocumentRow(broken, QByteArray("garbage"));
    s = LotNumbering::start(*server, 501, QString(), {});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->number(), QStringLiteral("02010101005"));
    EXPECT_EQ(s->number(2), QStringLiteral("02010101007")) << "copies are numbered on";
    // The new table itself (made from an example holding 004) is not counted.
    s = LotNumbering::start(*server, 502, QStringLiteral("02010101004"), {newest});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->number(), QStringLiteral("02010101002"));

    // A carried number of another prefix is continued under that prefix.
    s = LotNumbering::start(*server, 501, QStringLiteral("A-1-003"), {});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->number(), QStringLiteral("A-1-001"));

    // Without a code, a carried number still numbers; without either there is no number.
    EXPECT_FALSE(LotNumbering::start(*server, 504, QString(), {}));
    s = LotNumbering::start(*server, 504, QStringLiteral("X-010"), {});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->number(), QStringLiteral("X-001"));

    // Past 999 the sequence takes four digits.
    addLot(501, QStringLiteral("02010101999"));
    s = LotNumbering::start(*server, 501, QString(), {});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->number(), QStringLiteral("020101011000"));
    addLot(501, s->number());
    EXPECT_EQ(LotNumbering::start(*server, 501, QString(), {})->number(), QStringLiteral("020101011001"));
}

TEST_F(LotLibrary, SummariesCarryNamesNumbersCountsCodesAndResults)
{
    // 模板: two lots, one failing; 钢筋: one passing, one not yet evaluated.
    addLot(501, QStringLiteral("02010101001"), QStringLiteral("3层顶板模板"), QStringLiteral("3层顶板"), QStringLiteral("合格"));
    addLot(502, QStringLiteral("02010101002"), QStringLiteral("4层顶板模板"), QStringLiteral("4层顶板"),
           QStringLiteral("不合格"));
    addLot(503, QStringLiteral("02010201001"), QStringLiteral("3层钢筋"), QStringLiteral("3层"), QStringLiteral("合格"));
    addLot(503, QStringLiteral("02010201002"), QStringLiteral("4层钢筋"), QStringLiteral("4层"));
    StatisticsRun run(*server);
    const StatisticsOutcome o = run.run(-1001, StatisticsRun::AllLevels);
    ASSERT_TRUE(o.ran);
    EXPECT_TRUE(o.messages.isEmpty()) << qPrintable(o.messages.join(u'\n'));
    QHash<QString, int> made;
    for (const CreatedTable &t : o.createdTables)
        made.insert(t.name, t.id);

    // The 分项 list: each lot's name, number, position and result; the supervisor's column empty.
    auto list = decoded(projectDocument(made.value(QStringLiteral("模板分项工程质量验收记录"))));
    const cell::TCell &l = *list;
    const QPoint pos = noted(l, QStringLiteral("部位"));
    struct Row {
        const char *name, *number, *position, *result;
    } rows[] = {{"3层顶板模板", "02010101001", "3层顶板", "合格"}, {"4层顶板模板", "02010101002", "4层顶板", "不合格"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(textAt(l, noted(l, QStringLiteral("检验批名称")), i), QString::fromUtf8(rows[i].name));
        EXPECT_EQ(textAt(l, noted(l, QStringLiteral("检验批编号")), i), QString::fromUtf8(rows[i].number));
        EXPECT_EQ(textAt(l, pos, i), QString::fromUtf8(rows[i].position));
        EXPECT_EQ(textAt(l, noted(l, QStringLiteral("结果")), i), QString::fromUtf8(rows[i].result));
        // 监理单位验收结论 (K:L of the data rows) stays for the supervisor.
        EXPECT_TRUE(l.GetCellString(11, pos.y() + i, 0).isEmpty());
    }
    EXPECT_EQ(textAt(l, noted(l, QStringLiteral("表头"))), QStringLiteral("模板"));
    EXPECT_EQ(textAt(l, noted(l, QStringLiteral("分部名称"))), QStringLiteral("主体结构/混凝土结构"));
    EXPECT_EQ(textAt(l, noted(l, QStringLiteral("数量"))), QStringLiteral("2"));
    EXPECT_EQ(textAt(l, noted(l, QStringLiteral("顺序码"))), QStringLiteral("020101"));

    // The 子分部 summary: a row per 分项 with its count and result (open while a lot is not
    // evaluated), the 分部 above, the number of 分项, its code.
    auto child = decoded(projectDocument(made.value(QStringLiteral("混凝土结构子分部工程质量验收记录"))));
    const cell::TCell &c = *child;
    const QPoint cp = noted(c, QStringLiteral("部位")), cn = noted(c, QStringLiteral("数量")),
                 cr = noted(c, QStringLiteral("结果"));
    EXPECT_EQ(textAt(c, cp), QStringLiteral("模板"));
    EXPECT_EQ(textAt(c, cn), QStringLiteral("2"));
    EXPECT_EQ(textAt(c, cr), QStringLiteral("不合格"));
    EXPECT_EQ(textAt(c, cp, 1), QStringLiteral("钢筋"));
    EXPECT_EQ(textAt(c, cr, 1), QString());
    EXPECT_EQ(textAt(c, noted(c, QStringLiteral("分部名称"))), QStringLiteral("主体结构"));
    EXPECT_EQ(textAt(c, noted(c, QStringLiteral("分项数量"))), QStringLiteral("2"));
    EXPECT_EQ(textAt(c, noted(c, QStringLiteral("顺序码"))), QStringLiteral("0201"));

    // The 分部 summary: its 子分部 with their counts, the totals and its code.
    auto division = decoded(projectDocument(made.value(QStringLiteral("主体结构分部工程质量验收记录"))));
    const cell::TCell &d = *division;
    EXPECT_EQ(textAt(d, noted(d, QStringLiteral("部位"))), QStringLiteral("混凝土结构"));
    EXPECT_EQ(textAt(d, noted(d, QStringLiteral("数量"))), QStringLiteral("2"));
    EXPECT_EQ(textAt(d, noted(d, QStringLiteral("结果"))), QStringLiteral("不合格"));
    EXPECT_EQ(textAt(d, noted(d, QStringLiteral("子分部数量"))), QStringLiteral("1"));
    EXPECT_EQ(textAt(d, noted(d, QStringLiteral("分项数量"))), QStringLiteral("2"));
    EXPECT_EQ(textAt(d, noted(d, QStringLiteral("顺序码"))), QStringLiteral("02"));
}

TEST(LotResults, AGroupPassesOnlyWhenEveryLotPasses)
{
    const auto lot = [](const char *verdict) { return StatLot{QString(), QString::fromUtf8(verdict)}; };
    struct Case {
        QList<StatLot> lots;
        const char *combined;
    } cases[] = {{{lot("合格"), lot("符合要求,合格")}, "合格"},
                 {{lot("合格"), lot("不合格")}, "不合格"},
                 {{lot("合格"), lot("")}, ""},
                 {{lot(""), lot("不合格")}, "不合格"},
                 {{}, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(StatLot::combined(c.lots), QString::fromUtf8(c.combined));
}
