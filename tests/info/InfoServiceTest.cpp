// The information service: lookups, the participant default, GetVar/SetVar, learning, the ID
// allocator and changes by row identity.
#include "InfoFixture.h"

#include "platform/db/DatabaseHelpers.h"
#include "platform/db/Transaction.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"

#include <QDir>
#include <QFile>

#include <limits>

namespace lumora::test {
namespace {

class InfoServiceTest : public InfoFixture
{
protected:
    // Runs the fixture's own setup first, then adds the rows each test here starts from; addItem
    // takes the ID, the parent's ID (-1 for a top-level row), the PJID, the name, the value and
    // the sort number.
    void SetUp() override
    {
        InfoFixture::SetUp();
        addItem(1, -1, 0, QStringLiteral("工程信息"), QString(), 0);
        addItem(2, 1, 0, QStringLiteral("工程信息工程名称"), QStringLiteral("默认工程"), 0);
        // QVariant() stores a NULL PJID; lookups count such a row in the default set, so item 0
        // finds it and item 1001 does not.
        addItem(3, -1, QVariant(), QStringLiteral("建设单位名称"), QStringLiteral("空PJID单位"), 1);
        addItem(1001, -1, 1001, QStringLiteral("工程信息"), QString(), 0);
        // Mixed "\n" and "\r\n" endings: ProjectItemValue returns only the first line, while
        // FindInfoValue and GetVar see all three.
        addItem(1002, 1001, 1001, QStringLiteral("工程信息工程名称"), QStringLiteral("一号楼\n二号楼\r\n三号楼"), 0);
        addItem(1003, -1, 1001, QStringLiteral("Abc名称"), QStringLiteral("ascii"), 1);
        // The row exists but its value is empty, so lookups report not found.
        addItem(1004, -1, 1001, QStringLiteral("空值"), QString(), 2);
        // The first line holds only spaces: ProjectItemValue reports not found, FindInfoValue
        // offers the two lines after it, and learnValue may fill it.
        addItem(1005, -1, 1001, QStringLiteral("空首行"), QStringLiteral("  \n备选一\n备选二"), 3);
        // Two rows share this name; the lookup takes ID 1006, the one stored first.
        addItem(1006, -1, 1001, QStringLiteral("重复"), QStringLiteral("第一"), 4);
        addItem(1007, -1, 1001, QStringLiteral("重复"), QStringLiteral("第二"), 5);
        // Quote, apostrophe, "%" and "_" in the name and value check that the lookup binds them as
        // data and does not read them as patterns.
        addItem(1008, -1, 1001, QStringLiteral("引号\"单位%'"), QStringLiteral("值\"'%_"), 6);
        addItem(1009, -1, 1001, QStringLiteral("\U00020000名称"), QStringLiteral("\U00020001值"), 7);
        // The name ends in a space; only the exact name, space included, matches it.
        addItem(1010, -1, 1001, QStringLiteral("尾空格 "), QStringLiteral("有空格"), 8);
        // The only row of item 2001; the lookups for 1001 and 0 must not fall back to it.
        addItem(2001, -1, 2001, QStringLiteral("只在二号"), QStringLiteral("二号的值"), 0);
    }
};

// One expected lookup: the item, the name, whether it is found and, if so, its value; the
// subcontractor test reuses it.
struct LookupCase {
    int pjid;
    QString name;
    bool found;
    QString value;
};

TEST_F(InfoServiceTest, ProjectItemValueFollowsTheLookupRules)
{
    const QList<LookupCase> cases{
        {0, QStringLiteral("工程信息工程名称"), true, QStringLiteral("默认工程")},
        {1001, QStringLiteral("工程信息工程名称"), true, QStringLiteral("一号楼")},
        // A NULL PJID belongs to the default set.
        {0, QStringLiteral("建设单位名称"), true, QStringLiteral("空PJID单位")},
        {1001, QStringLiteral("建设单位名称"), false, {}},
        // No fallback to another item, nor to the default set.
        {1001, QStringLiteral("只在二号"), false, {}},
        {0, QStringLiteral("只在二号"), false, {}},
        {2001, QStringLiteral("工程信息工程名称"), false, {}},
        // ASCII case ignored, nothing else: full-width letters are other characters.
        {1001, QStringLiteral("ABC名称"), true, QStringLiteral("ascii")},
        {1001, QStringLiteral("abc名称"), true, QStringLiteral("ascii")},
        {1001, QStringLiteral("Ａbc名称"), false, {}},
        // Names compared whole: no prefix, no pattern, no trimming.
        {1001, QStringLiteral("工程信息工程"), false, {}},
        {1001, QStringLiteral("工程信息工程名%"), false, {}},
        {1001, QStringLiteral("尾空格"), false, {}},
        {1001, QStringLiteral("尾空格 "), true, QStringLiteral("有空格")},
        // Blank is "not found", although the row exists.
        {1001, QStringLiteral("空值"), false, {}},
        {1001, QStringLiteral("空首行"), false, {}},
        {1001, QStringLiteral("工程信息"), false, {}},
        // The first row in stored order.
        {1001, QStringLiteral("重复"), true, QStringLiteral("第一")},
        // Quotes and "%" are data, characters beyond the BMP are kept.
        {1001, QStringLiteral("引号\"单位%'"), true, QStringLiteral("值\"'%_")},
        {1001, QStringLiteral("\U00020000名称"), true, QStringLiteral("\U00020001值")},
        {1001, QString(), false, {}},
    };
    for (const LookupCase &c : cases) {
        // A sentinel value shows that a failed lookup leaves the caller's string as it was.
        QString value = QStringLiteral("untouched");
        const bool found = mInfo->ProjectItemValue(c.name, c.pjid, &value);
        EXPECT_EQ(found, c.found) << c.pjid << " " << c.name.toStdString();
        if (c.found)
            EXPECT_EQ(value, c.value) << c.name.toStdString();
        else
            EXPECT_EQ(value, QStringLiteral("untouched")) << c.name.toStdString();
    }
}

TEST_F(InfoServiceTest, WithoutAProjectEverythingIsNotFoundAndChangesFail)
{
    // Marks the fixture as having no project open; every read must report not found and every
    // change must fail.
    mProjectOpen = false;
    QString value;
    EXPECT_FALSE(mInfo->ProjectItemValue(QStringLiteral("工程信息工程名称"), 0, &value));
    QStringList lines;
    EXPECT_FALSE(mInfo->FindInfoValue(QStringLiteral("0"), QStringLiteral("工程信息工程名称"), 0, &lines));
    EXPECT_FALSE(mInfo->DefaultSubcontractorValue(QStringLiteral("不同专业信息设置电气分包单位"), 0, &value));
    EXPECT_FALSE(mInfo->GetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), 0).has_value());
    QString error;
    // The write fails and fills the error, while learnValue below gives Nothing rather than
    // Failed.
    EXPECT_FALSE(mInfo->SetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), QStringLiteral("x"), 0, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(mInfo->learnValue(QStringLiteral("新项"), QStringLiteral("值"), 0, &error), TInfoServer::Learned::Nothing);
    EXPECT_FALSE(mInfo->newItemIds(1001, 1, &error).has_value());
}

TEST_F(InfoServiceTest, AFailingQueryReadsNotFound)
{
    // With the table gone, every query fails; the reads turn that into not found instead of
    // raising an error.
    ASSERT_TRUE(mProject.exec(QStringLiteral("DROP TABLE D_ItemInfo")));
    QString value;
    EXPECT_FALSE(mInfo->ProjectItemValue(QStringLiteral("工程信息工程名称"), 0, &value));
    // Starts non-empty so the test shows FindInfoValue clears the list on failure.
    QStringList lines{QStringLiteral("stale")};
    EXPECT_FALSE(mInfo->FindInfoValue(QStringLiteral("0"), QStringLiteral("工程信息工程名称"), 0, &lines));
    EXPECT_TRUE(lines.isEmpty());
}

// Adds a shared database under "support" holding one term and three clauses: one with a compressed
// stored table, one whose stored bytes cannot be read back, and one with no stored table.
class SharedDatabaseTest : public InfoServiceTest
{
protected:
    void SetUp() override
    {
        InfoServiceTest::SetUp();
        // Creates the folder the shared file goes into.
        QDir().mkpath(mDir.file(QStringLiteral("support")));
        const QString path = mDir.file(QStringLiteral("support/public.mdb"));
        QString error;
        ASSERT_TRUE(store::ProjectSchema::createFile(path, store::ProjectSchema::Kind::PublicDatabase, &error))
            << error.toStdString();
        db::Connection c;
        ASSERT_TRUE(c.open(path, db::kDatabasePassword));
        // The explicit size keeps the embedded zero byte in the array.
        mTable = QByteArray("a table document \x00\x01 with bytes", 31);
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_EXPERTREMARK (Id, Uid, NodeName, Value, SortNo, NodeType) "
                                          "VALUES (1, -1, :n, :v, 0, 2)"),
                           {{"n", QStringLiteral("检查结论")}, {"v", QStringLiteral("符合要求\n\n不符合要求")}}));
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_ARTICLE (NodeName, Value, OLE) VALUES (:n, :v, :o)"),
                           {{"n", QStringLiteral("条文一")}, {"v", QStringLiteral("第一行\n第二行")},
                            {"o", TStreamZip::CompressStream(mTable)}}));
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_ARTICLE (NodeName, Value, OLE) VALUES (:n, :v, :o)"),
                           {{"n", QStringLiteral("坏条文")}, {"v", QStringLiteral("文字")},
                            {"o", QByteArray("XUZ\x16\xff\xff\x00\x00garbage", 15)}}));
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_ARTICLE (NodeName, Value, OLE) VALUES (:n, :v, NULL)"),
                           {{"n", QStringLiteral("只有文字")}, {"v", QStringLiteral("条文内容")}}));
    }
    // The uncompressed table document, compared with what FindInfoValue returns for the first
    // clause.
    QByteArray mTable;
};

TEST_F(SharedDatabaseTest, FindInfoValueOffersTheLinesOfEachKind)
{
    // kind picks the source: "0" project items, "2" terms, "3" clauses, while "1" finds nothing in
    // this data; document tells whether the clause's stored table comes back.
    struct Case {
        QString kind;
        int pjid;
        QString name;
        bool found;
        QStringList lines;
        bool document;
    };
    const QList<Case> cases{
        {QStringLiteral("0"), 1001, QStringLiteral("工程信息工程名称"), true,
         {QStringLiteral("一号楼"), QStringLiteral("二号楼"), QStringLiteral("三号楼")}, false},
        // The first line is blank: the cell gets nothing, the chooser offers the alternatives.
        {QStringLiteral("0"), 1001, QStringLiteral("空首行"), true,
         {QStringLiteral("备选一"), QStringLiteral("备选二")}, false},
        {QStringLiteral("0"), 1001, QStringLiteral("空值"), false, {}, false},
        {QStringLiteral("0"), 2001, QStringLiteral("工程信息工程名称"), false, {}, false},
        {QStringLiteral("2"), 1001, QStringLiteral("检查结论"), true,
         {QStringLiteral("符合要求"), QStringLiteral("不符合要求")}, false},
        // Terms and clauses belong to no project item.
        {QStringLiteral("2"), 0, QStringLiteral("检查结论"), true,
         {QStringLiteral("符合要求"), QStringLiteral("不符合要求")}, false},
        {QStringLiteral("3"), 0, QStringLiteral("条文一"), true,
         {QStringLiteral("第一行"), QStringLiteral("第二行")}, true},
        // A damaged stored table is left out; the text still counts.
        {QStringLiteral("3"), 0, QStringLiteral("坏条文"), true, {QStringLiteral("文字")}, false},
        {QStringLiteral("3"), 0, QStringLiteral("只有文字"), true, {QStringLiteral("条文内容")}, false},
        {QStringLiteral("3"), 0, QStringLiteral("检查结论"), false, {}, false},
        {QStringLiteral("1"), 1001, QStringLiteral("工程信息工程名称"), false, {}, false},
    };
    for (const Case &c : cases) {
        // Both outputs start as "stale" so each case shows they are replaced, or cleared when
        // nothing is found.
        QStringList lines{QStringLiteral("stale")};
        QByteArray document("stale");
        EXPECT_EQ(mInfo->FindInfoValue(c.kind, c.name, c.pjid, &lines, &document), c.found)
            << c.kind.toStdString() << " " << c.name.toStdString();
        EXPECT_EQ(lines, c.lines) << c.name.toStdString();
        EXPECT_EQ(document, c.document ? mTable : QByteArray()) << c.name.toStdString();
    }
}

TEST_F(SharedDatabaseTest, WritingTermsGoesToTheUsersCopyOfTheInstalledFile)
{
    // The installed file from SetUp and the copy a writer gets instead.
    const QString installed = mDir.file(QStringLiteral("support/public.mdb"));
    const QString userCopy = mDir.file(QStringLiteral("user/public.mdb"));
    // The installed file's bytes, compared after the write.
    const QByteArray before = readAll(installed);
    QString error;
    // Asking to write yields a connection to the user's copy, not to the installed file.
    db::Connection *shared = mConnections.publicFileConnForWriting(&error);
    ASSERT_NE(shared, nullptr) << error.toStdString();
    EXPECT_EQ(shared->path(), userCopy);
    ASSERT_TRUE(shared->exec(QStringLiteral("UPDATE D_EXPERTREMARK SET Value = :v WHERE Id = 1"),
                             {{"v", QStringLiteral("已改")}}));
    // Closing the shared connection makes the next read open the file again, which must now be the
    // user's copy.
    mConnections.closePublic();
    // From then on the user's copy is read; the installed file is as it was.
    QStringList lines;
    EXPECT_TRUE(mInfo->FindInfoValue(QStringLiteral("2"), QStringLiteral("检查结论"), 0, &lines));
    EXPECT_EQ(lines, QStringList{QStringLiteral("已改")});
    EXPECT_EQ(readAll(installed), before);
}

// addSubcontractor takes the ID, the discipline, the PJID, the company, the manager, the unit
// head, the technical head and the tick; among the rows of the discipline and item whose tick
// reads yes, the one with the greatest ID wins.
TEST_F(InfoServiceTest, DefaultSubcontractorValueTakesTheLastTickedRowOfTheDiscipline)
{
    // ID 5 is added before ID 3 yet wins over it, so the choice goes by ID and not by insertion
    // order.
    addSubcontractor(5, QStringLiteral("电气"), 1001, QStringLiteral("甲公司"), QStringLiteral("甲经理"),
                     QStringLiteral("甲负责人"), QStringLiteral("甲技术"), QStringLiteral("yes"));
    addSubcontractor(3, QStringLiteral("电气"), 1001, QStringLiteral("乙公司"), QStringLiteral("乙经理"),
                     QStringLiteral("乙负责人"), QStringLiteral("乙技术"), QStringLiteral("YES"));
    // ID 7 is greater still, but its tick is "no", so it is passed over.
    addSubcontractor(7, QStringLiteral("电气"), 1001, QStringLiteral("丙公司"), {}, {}, {}, QStringLiteral("no"));
    addSubcontractor(8, QStringLiteral("给排水"), 1001, QStringLiteral("丁公司"), {}, {}, {}, QStringLiteral("yes"));
    // The same discipline under item 2001, found only when the lookup asks for 2001.
    addSubcontractor(9, QStringLiteral("电气"), 2001, QStringLiteral("戊公司"), {}, {}, {}, QStringLiteral("yes"));
    // Ticked, but every field is blank.
    addSubcontractor(10, QStringLiteral("暖通"), 1001, {}, {}, {}, {}, QStringLiteral("yes"));
    // The quote and "%" in the discipline must match as plain characters.
    addSubcontractor(11, QStringLiteral("弱\"电%"), 1001, QStringLiteral("己公司"), {}, {}, {}, QStringLiteral("yes"));
    addSubcontractor(12, QStringLiteral("消防"), 1001, QStringLiteral("庚公司"), {}, {}, {}, QStringLiteral("yes and more"));
    // Keys are this prefix, the discipline and one of four labels, or the discipline put before
    // the prefix; the labels pick the company, manager, unit-head or technical-head field.
    const QString m = QStringLiteral("不同专业信息设置");
    const QList<LookupCase> cases{
        {1001, m + QStringLiteral("电气分包单位"), true, QStringLiteral("甲公司")},
        {1001, m + QStringLiteral("电气分包项目经理"), true, QStringLiteral("甲经理")},
        {1001, m + QStringLiteral("电气分包单位负责人"), true, QStringLiteral("甲负责人")},
        {1001, m + QStringLiteral("电气分包技术负责人"), true, QStringLiteral("甲技术")},
        {1001, QStringLiteral("电气") + m + QStringLiteral("分包单位"), true, QStringLiteral("甲公司")},
        {2001, m + QStringLiteral("电气分包单位"), true, QStringLiteral("戊公司")},
        {1001, m + QStringLiteral("给排水分包单位"), true, QStringLiteral("丁公司")},
        {1001, m + QStringLiteral("弱\"电%分包单位"), true, QStringLiteral("己公司")},
        // A bare yes, not a text that starts with it.
        {1001, m + QStringLiteral("消防分包单位"), false, {}},
        // A ticked row with blank fields gives nothing, so the next lookup runs.
        {1001, m + QStringLiteral("暖通分包单位"), false, {}},
        {1001, m + QStringLiteral("土建分包单位"), false, {}},
        {0, m + QStringLiteral("电气分包单位"), false, {}},
        // Only the four labels; a key starting with "分包" is an ordinary item.
        {1001, m + QStringLiteral("电气分包其他"), false, {}},
        {1001, QStringLiteral("分包单位"), false, {}},
        {1001, m + QStringLiteral("电气施工班组长"), false, {}},
    };
    for (const LookupCase &c : cases) {
        QString value;
        EXPECT_EQ(mInfo->DefaultSubcontractorValue(c.name, c.pjid, &value), c.found) << c.name.toStdString();
        if (c.found)
            EXPECT_EQ(value, c.value) << c.name.toStdString();
    }
}

// GetVar reads the named column of the item's row as text (the ID comes back as "1002"); SetVar
// changes only that row.
TEST_F(InfoServiceTest, GetVarAndSetVarWorkOnTheNamedItemOnly)
{
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), 0), QStringLiteral("默认工程"));
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), 1001),
              QStringLiteral("一号楼\n二号楼\r\n三号楼"));
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("ID"), 1001), QStringLiteral("1002"));
    EXPECT_FALSE(mInfo->GetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), 2001).has_value());
    // Column names go into the statement, so only the table's own are taken.
    EXPECT_FALSE(mInfo->GetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value FROM x; --"), 0).has_value());

    QString error;
    ASSERT_TRUE(mInfo->SetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), QStringLiteral("新名\"%"), 1001, &error));
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), 1001), QStringLiteral("新名\"%"));
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), 0), QStringLiteral("默认工程"));
    // A missing item is not created.
    const QStringList before = dump();
    // SetVar on a name the item lacks returns false but leaves the error empty, which tells a
    // missing item apart from a failed write.
    EXPECT_FALSE(mInfo->SetVar(QStringLiteral("工程信息层数"), QStringLiteral("Value"), QStringLiteral("5"), 1001, &error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(dump(), before);
}

TEST_F(InfoServiceTest, SetVarsWritesAllOrNothing)
{
    // Gives item 1001 a row for this name, so only the structure-type name below is missing.
    addItem(1011, -1, 1001, QStringLiteral("工程信息层数"), QString(), 9);
    QString error;
    QStringList missing;
    // Missing names are reported through the last argument without failing the call; the other
    // pairs are written.
    ASSERT_TRUE(mInfo->SetVars(1001,
                               {{QStringLiteral("工程信息工程名称"), QStringLiteral("甲楼")},
                                {QStringLiteral("工程信息结构类型"), QStringLiteral("框排架结构 ")},
                                {QStringLiteral("工程信息层数"), QStringLiteral("18")}},
                               &error, &missing));
    EXPECT_EQ(missing, QStringList{QStringLiteral("工程信息结构类型")});
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息层数"), QStringLiteral("Value"), 1001), QStringLiteral("18"));

    // A write that fails half-way leaves every field as it was.
    const QStringList before = dump();
    // Make the table refuse one value: a view cannot stand in, so rename the table and put a
    // checked copy in its place.
    ASSERT_TRUE(mProject.exec(QStringLiteral("ALTER TABLE D_ItemInfo RENAME TO old_info")));
    ASSERT_TRUE(mProject.exec(QStringLiteral(
        "CREATE TABLE D_ItemInfo (ID INTEGER, UID INTEGER, NodeType INTEGER, NodeName TEXT, "
        "Value TEXT CHECK (Value <> '坏值'), F_FILTER TEXT, SortNo INTEGER, PJID INTEGER DEFAULT 0)")));
    // ORDER BY rowid keeps the stored order, so the first-row-wins lookups give the same answers
    // on the copy.
    ASSERT_TRUE(mProject.exec(QStringLiteral("INSERT INTO D_ItemInfo SELECT ID, UID, NodeType, NodeName, Value, "
                                             "F_FILTER, SortNo, PJID FROM old_info ORDER BY rowid")));
    const QStringList copied = dump();
    // The first pair would be written, the second hits the CHECK; the whole call must roll back,
    // so the project name stays as the first SetVars left it.
    EXPECT_FALSE(mInfo->SetVars(1001,
                                {{QStringLiteral("工程信息工程名称"), QStringLiteral("乙楼")},
                                 {QStringLiteral("工程信息层数"), QStringLiteral("坏值")}},
                                &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error in SetVar"))) << error.toStdString();
    EXPECT_EQ(dump(), copied);
    EXPECT_EQ(copied.size(), before.size());
}

// learnValue adds a top-level row for a name the item lacks, fills a blank first line of an
// existing row, and otherwise changes nothing.
TEST_F(InfoServiceTest, LearningAddsATopLevelRowOrFillsABlankFirstLine)
{
    QString error;
    using L = TInfoServer::Learned;
    EXPECT_EQ(mInfo->learnValue(QStringLiteral("监理单位名称"), QStringLiteral("某监理公司"), 1001, &error), L::NewRow);
    const QList<InfoRow> rows = rowsOf(1001);
    const InfoRow &learned = rows.last();
    EXPECT_EQ(learned.NodeName, QStringLiteral("监理单位名称"));
    EXPECT_EQ(learned.Value, QStringLiteral("某监理公司"));
    EXPECT_EQ(learned.UID, -1);
    EXPECT_EQ(learned.NodeType, 1);
    EXPECT_EQ(learned.F_FILTER, QStringLiteral("Project"));
    EXPECT_EQ(learned.PJID, 1001);
    // The greatest ID in the table is 2001, from item 2001's row, so the new row gets 2001 + 1 =
    // 2002, counted over every item.
    EXPECT_EQ(learned.ID, 2002); // greatest + 1
    // The top-level rows of item 1001 have sort numbers up to 8 (ID 1010), so the learned row gets
    // 8 + 1 = 9.
    EXPECT_EQ(learned.SortNo, 9); // after the last top-level row
    QString value;
    EXPECT_TRUE(mInfo->ProjectItemValue(QStringLiteral("监理单位名称"), 1001, &value));
    // The learned row belongs to item 1001 only; the default set does not see it.
    EXPECT_FALSE(mInfo->ProjectItemValue(QStringLiteral("监理单位名称"), 0, &value));

    // A blank first line takes the typed text and keeps the alternatives.
    EXPECT_EQ(mInfo->learnValue(QStringLiteral("空首行"), QStringLiteral("填入"), 1001, &error), L::FilledBlank);
    // The typed text takes the blank first line; the two alternatives stay below it.
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("空首行"), QStringLiteral("Value"), 1001), QStringLiteral("填入\n备选一\n备选二"));
    // A row whose value is wholly empty counts as having a blank first line.
    EXPECT_EQ(mInfo->learnValue(QStringLiteral("空值"), QStringLiteral("新值"), 1001, &error), L::FilledBlank);
    // A value already there stays; blanks teach nothing.
    const QStringList before = dump();
    // A non-blank first line is kept, so learning gives Nothing and changes no row.
    EXPECT_EQ(mInfo->learnValue(QStringLiteral("工程信息工程名称"), QStringLiteral("别的"), 1001, &error), L::Nothing);
    EXPECT_EQ(mInfo->learnValue(QStringLiteral("  "), QStringLiteral("值"), 1001, &error), L::Nothing);
    EXPECT_EQ(mInfo->learnValue(QStringLiteral("新名"), QStringLiteral(" \t"), 1001, &error), L::Nothing);
    EXPECT_EQ(dump(), before);
}

TEST_F(InfoServiceTest, RowsLearnedByOlderVersionsStayReadable)
{
    // Older versions learned without an item and without a parent key.
    ASSERT_TRUE(mProject.exec(QStringLiteral("INSERT INTO D_ItemInfo (ID, UID, NodeType, NodeName, Value) "
                                             "VALUES (42, 0, 1, :n, :v)"),
                              {{"n", QStringLiteral("旧学习项")}, {"v", QStringLiteral("旧值")}}));
    QString value;
    EXPECT_TRUE(mInfo->ProjectItemValue(QStringLiteral("旧学习项"), 0, &value));
    EXPECT_EQ(value, QStringLiteral("旧值"));
    const QList<InfoRow> rows = rowsOf(0);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.last().NodeName, QStringLiteral("旧学习项"));
    // rowsOf(0) lists it with PJID 0.
    EXPECT_EQ(rows.last().PJID, 0);
}

TEST_F(InfoServiceTest, NewIdsAreTheGreatestPlusOneAndAbove1000ForProjectItems)
{
    // The cases run in order and each setup statement changes the table for the cases after it.
    struct Case {
        QString setup; // statement run before
        int pjid;
        int count;
        // The first of the new IDs, or nullopt when the block would pass the int range.
        std::optional<int> first;
    };
    // Traced: an empty table gives 1 for item 0 but 1001 for another item; after 41 the default
    // set gets 42 while item 7 still gets 1001; after 2000 both get 2001; after 2147483646 one ID
    // fits, two would overflow; after 2147483647 none fits.
    const QList<Case> cases{
        {QStringLiteral("DELETE FROM D_ItemInfo"), 0, 1, 1},
        {QString(), 1001, 1, 1001},
        {QStringLiteral("INSERT INTO D_ItemInfo (ID) VALUES (41)"), 0, 1, 42},
        {QString(), 7, 3, 1001},
        {QStringLiteral("INSERT INTO D_ItemInfo (ID) VALUES (2000)"), 7, 1, 2001},
        {QString(), 0, 1, 2001},
        {QStringLiteral("INSERT INTO D_ItemInfo (ID) VALUES (2147483646)"), 7, 1, 2147483647},
        {QString(), 7, 2, std::nullopt},
        {QStringLiteral("INSERT INTO D_ItemInfo (ID) VALUES (2147483647)"), 7, 1, std::nullopt},
    };
    for (const Case &c : cases) {
        if (!c.setup.isEmpty())
            ASSERT_TRUE(mProject.exec(c.setup)) << mProject.lastError().toStdString();
        QString error;
        EXPECT_EQ(mInfo->newItemIds(c.pjid, c.count, &error), c.first) << c.setup.toStdString() << " " << c.pjid;
        // An overflow fails with the same message prefix as a failed greatest-ID query.
        if (!c.first)
            EXPECT_TRUE(error.startsWith(QStringLiteral("Error in PJmessageUnit getMaxid")));
    }
}

TEST_F(InfoServiceTest, AFailedGreatestIdQueryStopsTheAdd)
{
    // A table without its ID column: the greatest-ID query fails, and nothing is added.
    ASSERT_TRUE(mProject.exec(QStringLiteral("DROP TABLE D_ItemInfo")));
    // The same table without its ID column, so the greatest-ID query fails.
    ASSERT_TRUE(mProject.exec(QStringLiteral("CREATE TABLE D_ItemInfo (UID INTEGER, NodeType INTEGER, "
                                             "NodeName TEXT, Value TEXT, F_FILTER TEXT, SortNo INTEGER, PJID INTEGER)")));
    QString error;
    EXPECT_FALSE(mInfo->newItemIds(1001, 1, &error).has_value());
    EXPECT_TRUE(error.startsWith(QStringLiteral("Error in PJmessageUnit getMaxid"))) << error.toStdString();
    error.clear();
    // addRow needs a new ID, so it fails as well and reports an error.
    EXPECT_FALSE(mInfo->addRow(1001, -1, QStringLiteral("新建"), QStringLiteral("       "), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // learnValue reports Failed here, unlike the Nothing it gives when it has nothing to learn.
    EXPECT_EQ(mInfo->learnValue(QStringLiteral("新项"), QStringLiteral("值"), 1001, &error),
              TInfoServer::Learned::Failed);
    EXPECT_EQ(mProject.queryInt(QStringLiteral("SELECT COUNT(*) FROM D_ItemInfo")), 0);
}

TEST_F(InfoServiceTest, RowsAreChangedByTheirOwnIdentity)
{
    // An old file holding one ID twice.
    const qint64 first = addItem(3000, -1, 1001, QStringLiteral("甲组"), QStringLiteral("甲"), 20);
    const qint64 second = addItem(3000, -1, 1001, QStringLiteral("乙组"), QStringLiteral("乙"), 21);
    addItem(3001, 3000, 1001, QStringLiteral("甲组子项"), QStringLiteral("子"), 0);
    QString error;
    // SetVar by name changes only the second row, though both carry ID 3000.
    ASSERT_TRUE(mInfo->SetVar(QStringLiteral("乙组"), QStringLiteral("Value"), QStringLiteral("乙改"), 1001, &error));
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("甲组"), QStringLiteral("Value"), 1001), QStringLiteral("甲"));
    // setRowValue addresses the row by identity and leaves the other one with the same ID as it
    // was.
    ASSERT_TRUE(mInfo->setRowValue(first, QStringLiteral("甲改"), &error));
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("乙组"), QStringLiteral("Value"), 1001), QStringLiteral("乙改"));

    // The child hangs under the first row with its parent's ID; deleting the other one leaves it.
    ASSERT_TRUE(mInfo->deleteRow(1001, second, &error));
    EXPECT_TRUE(mInfo->GetVar(QStringLiteral("甲组子项"), QStringLiteral("Value"), 1001).has_value());
    // Deleting a row takes its subtree: nothing unseen keeps answering lookups.
    ASSERT_TRUE(mInfo->deleteRow(1001, first, &error));
    EXPECT_FALSE(mInfo->GetVar(QStringLiteral("甲组"), QStringLiteral("Value"), 1001).has_value());
    EXPECT_FALSE(mInfo->GetVar(QStringLiteral("甲组子项"), QStringLiteral("Value"), 1001).has_value());
}

TEST_F(InfoServiceTest, AddedRowsGoAfterTheirLastSibling)
{
    QString error;
    // addRow takes the item, the parent's ID, a short name and a value; the stored name is the
    // parent's name followed by the short name.
    const auto row = mInfo->addRow(1001, 1001, QStringLiteral("建设地点"), QStringLiteral("       "), &error);
    ASSERT_TRUE(row.has_value()) << error.toStdString();
    EXPECT_EQ(row->NodeName, QStringLiteral("工程信息建设地点"));
    EXPECT_EQ(row->UID, 1001);
    // The only other child of row 1001 (ID 1002) has sort number 0, so the new row gets 1.
    EXPECT_EQ(row->SortNo, 1);
    // Greatest ID 2001 + 1.
    EXPECT_EQ(row->ID, 2002);
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息建设地点"), QStringLiteral("PJID"), 1001), QStringLiteral("1001"));
    // A parent ID that exists nowhere in the table yields no row.
    EXPECT_FALSE(mInfo->addRow(1001, 424242, QStringLiteral("孤儿"), QString(), &error).has_value());
}

TEST_F(InfoServiceTest, LookupsSeeEveryChangeWhoeverMadeIt)
{
    // Returns the value, or "-" when nothing is found, so each step shows what the service reads
    // at that moment.
    const auto lookup = [this](int pjid) {
        QString v;
        return mInfo->ProjectItemValue(QStringLiteral("工程信息工程名称"), pjid, &v) ? v : QStringLiteral("-");
    };
    EXPECT_EQ(lookup(1001), QStringLiteral("一号楼"));
    // A change through the same connection, not through the service.
    ASSERT_TRUE(mProject.exec(QStringLiteral("UPDATE D_ItemInfo SET Value = '甲' WHERE ID = 1002")));
    EXPECT_EQ(lookup(1001), QStringLiteral("甲"));
    // A change committed through another connection to the file.
    {
        db::Connection other;
        // Opens the project file with no password, as the fixture's own connection does.
        ASSERT_TRUE(other.open(mProject.path(), QString()));
        ASSERT_TRUE(other.exec(QStringLiteral("UPDATE D_ItemInfo SET Value = '乙' WHERE ID = 1002")));
    }
    EXPECT_EQ(lookup(1001), QStringLiteral("乙"));
    // A change rolled back.
    {
        // The transaction leaves scope uncommitted; the check after the block expects the old
        // value back.
        db::Transaction t(mProject);
        ASSERT_TRUE(mProject.exec(QStringLiteral("UPDATE D_ItemInfo SET Value = '丙' WHERE ID = 1002")));
        EXPECT_EQ(lookup(1001), QStringLiteral("丙"));
    }
    EXPECT_EQ(lookup(1001), QStringLiteral("乙"));
    // A row that now comes first in stored order under another spelling of the name.
    ASSERT_TRUE(mProject.exec(QStringLiteral("DELETE FROM D_ItemInfo WHERE ID = 1002")));
    // The earlier row with this name is gone, so the new one is the first in stored order.
    addItem(1020, -1, 1001, QStringLiteral("工程信息工程名称"), QStringLiteral("丁"));
    EXPECT_EQ(lookup(1001), QStringLiteral("丁"));
    // The same connection object opened on another project.
    mProject.close();
    // Reopens the same connection object on a new empty project, where the lookup must find
    // nothing.
    ASSERT_TRUE(mProject.open(mDir.file(QStringLiteral("second.db")), QString(), db::Connection::OpenMode::Create));
    ASSERT_TRUE(store::ProjectSchema::create(mProject, store::ProjectSchema::Kind::Project));
    EXPECT_EQ(lookup(1001), QStringLiteral("-"));
    addItem(5, -1, 1001, QStringLiteral("工程信息工程名称"), QStringLiteral("戊"));
    EXPECT_EQ(lookup(1001), QStringLiteral("戊"));
}

} // namespace
} // namespace lumora::test
