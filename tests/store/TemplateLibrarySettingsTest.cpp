/*
 * Tests how a template library's region footers and description row are read and written, and how
 * a footer text is placed into the application settings. A fixture creates a fresh template
 * library in a temporary directory with its description row. It can add three region rows and
 * reopen the file read-only. Each test then builds a RegionFooters or TemplateLibraryInfo on that
 * connection. The settings tests need no library: they fill a TAppIni in a temporary directory and
 * check that apply and positionOf agree.
 */
#include "base/TAppIni.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/RegionFooters.h"
#include "store/TemplateLibraryInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumora;
using store::ProjectSchema;

namespace {

// A template library with its description row and, when `regions`, three region rows (one
// holding a quote, which must reach the query as a value and nothing else).
class TemplateLibrarySettings : public testing::Test
{
protected:
    // Runs before each fixture test: creates the library file, opens it writable and writes the
    // description row whose sign SIGN-1 the info tests later check is kept.
    void SetUp() override
    {
        path = dir.file(QStringLiteral("core1.mdb"));
        ASSERT_TRUE(ProjectSchema::createFile(path, ProjectSchema::Kind::TemplateLibrary));
        ASSERT_TRUE(library.open(path, db::kDatabasePassword));
        ASSERT_TRUE(ProjectSchema::writeModelInfo(library, QStringLiteral("房建"), QStringLiteral("示例省"),
                                                  QStringLiteral("2024"), QStringLiteral("SIGN-1")));
    }

    void addRegions()
    {
        // Rows are inserted in ID order 1, 2, 3, the same order in which regions() is expected to
        // list them.
        const struct {
            int id;
            const char16_t *type, *l, *m, *r;
        } rows[] = {
            {1, u"全国通用", u"", u"质量监督机构监制", u""},
            {2, u"某地区", u"左边", u"", u"某地区质量监督站监制"},
            {3, u"他\"乡' or 1=1", u"他乡监制", u"", u""},
        };
        // Values go in as bound parameters, so the third region's quotes and "or 1=1" are stored
        // as plain text and the tests can look it up by that exact string.
        for (const auto &r : rows)
            ASSERT_TRUE(library.exec(QStringLiteral("INSERT INTO D_RGCharacteristic (ID, AreType, FootL, FootM, FootR) "
                                                    "VALUES (:id, :type, :l, :m, :r)"),
                                     {{"id", r.id},
                                      {"type", QString::fromUtf16(r.type)},
                                      {"l", QString::fromUtf16(r.l)},
                                      {"m", QString::fromUtf16(r.m)},
                                      {"r", QString::fromUtf16(r.r)}}));
    }

    // Reopens the library read-only, as an installed library that cannot be written.
    void reopenReadOnly()
    {
        // The same Connection object is reused on the same path, so it is closed before being
        // opened again in read-only mode.
        library.close();
        ASSERT_TRUE(library.open(path, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    }

    // Declared first, so it is destroyed last, after the connection that uses the file inside it.
    test::TempDir dir;
    QString path;
    db::Connection library;
};

TEST_F(TemplateLibrarySettings, RegionsAndTheirFooters)
{
    addRegions();
    // Built only after the region rows exist, so hasRows and regions see all three.
    RegionFooters footers(library);
    EXPECT_TRUE(footers.hasRows());
    QString error;
    EXPECT_EQ(footers.regions(&error),
              (QStringList{QStringLiteral("全国通用"), QStringLiteral("某地区"), QStringLiteral("他\"乡' or 1=1")}));
    EXPECT_TRUE(error.isEmpty());
    // The last non-empty of left, middle and right.
    EXPECT_EQ(footers.footerOf(QStringLiteral("全国通用")), QStringLiteral("质量监督机构监制"));
    EXPECT_EQ(footers.footerOf(QStringLiteral("某地区")), QStringLiteral("某地区质量监督站监制"));
    EXPECT_EQ(footers.footerOf(QStringLiteral("他\"乡' or 1=1")), QStringLiteral("他乡监制"));
    // A region with no row gives an empty footer rather than an error.
    EXPECT_EQ(footers.footerOf(QStringLiteral("无此地区")), QString());
}

TEST_F(TemplateLibrarySettings, ALibraryWithoutTheTableGetsItEmpty)
{
    // Leaves a library file without the region table, the case ensureTable must repair.
    ASSERT_TRUE(library.exec(QStringLiteral("DROP TABLE D_RGCharacteristic")));
    RegionFooters footers(library);
    EXPECT_FALSE(footers.hasTable());
    EXPECT_FALSE(footers.hasRows());
    EXPECT_TRUE(footers.regions().isEmpty());
    QString error;
    // Creates the table with the five columns checked below, in that order, and adds no rows.
    ASSERT_TRUE(footers.ensureTable(&error)) << error.toStdString();
    EXPECT_TRUE(footers.hasTable());
    EXPECT_FALSE(footers.hasRows());
    EXPECT_TRUE(footers.regions().isEmpty());
    EXPECT_EQ(library.columnNames(QStringLiteral("D_RGCharacteristic")),
              (QStringList{QStringLiteral("ID"), QStringLiteral("AreType"), QStringLiteral("FootL"),
                           QStringLiteral("FootM"), QStringLiteral("FootR")}));
    // A second opening finds it there.
    EXPECT_TRUE(footers.ensureTable());
}

TEST_F(TemplateLibrarySettings, AReadOnlyLibraryListsWhatItHoldsAndReportsTheMissingTable)
{
    addRegions();
    reopenReadOnly();
    RegionFooters footers(library);
    // With the table already present, ensureTable succeeds on a read-only file, since it has
    // nothing to write.
    EXPECT_TRUE(footers.ensureTable());
    EXPECT_EQ(footers.regions().size(), 3);

    library.close();
    // Reopened writable only to drop the table, then made read-only again, so ensureTable now has
    // to create the table and cannot.
    ASSERT_TRUE(library.open(path, db::kDatabasePassword));
    ASSERT_TRUE(library.exec(QStringLiteral("DROP TABLE D_RGCharacteristic")));
    reopenReadOnly();
    QString error;
    EXPECT_FALSE(footers.ensureTable(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(footers.regions().isEmpty());
    // The failed ensureTable must leave the file unchanged, still without the table.
    EXPECT_FALSE(library.tableExists(QStringLiteral("D_RGCharacteristic")));
}

TEST(RegionFootersSettings, ApplyPutsTheTextWithFourSpacesAtOnePosition)
{
    // Each case expects apply to clear all three old footers and put the region name plus four
    // spaces at the chosen position only.
    const struct {
        RegionFooters::Position position;
        const char16_t *l, *m, *r;
    } cases[] = {
        {RegionFooters::Middle, u"", u"某地区    ", u""},
        {RegionFooters::Left, u"某地区    ", u"", u""},
        {RegionFooters::Right, u"", u"", u"某地区    "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.position));
        test::TempDir dir;
        TAppIni ini(dir.file(QStringLiteral("lumora.ini")), 1280, QString());
        ini.FootL = QStringLiteral("旧左");
        ini.FootM = QStringLiteral("旧中");
        ini.FootR = QStringLiteral("旧右");
        RegionFooters::apply(ini, c.position, QStringLiteral("某地区"));
        EXPECT_EQ(ini.FootL, QString::fromUtf16(c.l));
        EXPECT_EQ(ini.FootM, QString::fromUtf16(c.m));
        EXPECT_EQ(ini.FootR, QString::fromUtf16(c.r));
        // positionOf must read back the position that apply just used.
        EXPECT_EQ(RegionFooters::positionOf(ini), c.position);
    }
}

TEST(RegionFootersSettings, PositionFollowsTheSetFooters)
{
    const struct {
        const char16_t *l, *m, *r;
        RegionFooters::Position position;
    } cases[] = {
        {u"", u"", u"", RegionFooters::Right},   {u"a", u"b", u"", RegionFooters::Middle},
        {u"a", u"", u"c", RegionFooters::Left},  {u"", u"", u"c", RegionFooters::Right},
    };
    // One ini is reused for all cases, so every case sets all three fields and nothing carries
    // over from the case before.
    test::TempDir dir;
    TAppIni ini(dir.file(QStringLiteral("lumora.ini")), 1280, QString());
    for (const auto &c : cases) {
        ini.FootL = QString::fromUtf16(c.l);
        ini.FootM = QString::fromUtf16(c.m);
        ini.FootR = QString::fromUtf16(c.r);
        EXPECT_EQ(RegionFooters::positionOf(ini), c.position);
    }
}

// write updates name, region and year in place: the sign survives and the row count stays 1, as
// the two queries check.
TEST_F(TemplateLibrarySettings, LibraryInfoEditsTheFirstRowAndKeepsItsSign)
{
    TemplateLibraryInfo info;
    ASSERT_TRUE(info.read(library));
    EXPECT_EQ(info.ModelName, QStringLiteral("房建"));
    EXPECT_EQ(info.RegionName, QStringLiteral("示例省"));
    EXPECT_EQ(info.ModelYear, QStringLiteral("2024"));
    // Quotes in the new name must survive the write and read-back as ordinary characters.
    info.ModelName = QStringLiteral("市政'\"工程");
    info.RegionName = QStringLiteral("某地区");
    info.ModelYear = QStringLiteral("2025");
    QString error;
    ASSERT_TRUE(info.write(library, &error)) << error.toStdString();
    TemplateLibraryInfo back;
    ASSERT_TRUE(back.read(library));
    EXPECT_EQ(back.ModelName, QStringLiteral("市政'\"工程"));
    EXPECT_EQ(back.RegionName, QStringLiteral("某地区"));
    EXPECT_EQ(back.ModelYear, QStringLiteral("2025"));
    EXPECT_EQ(library.queryInt(QStringLiteral("SELECT COUNT(*) FROM D_ModelInfo WHERE ModelSign = :sign"),
                               {{"sign", QStringLiteral("SIGN-1")}}), 1);
    EXPECT_EQ(library.queryInt(QStringLiteral("SELECT COUNT(*) FROM D_ModelInfo")), 1);
}

TEST_F(TemplateLibrarySettings, LibraryInfoWithoutARowOrWritableFileChangesNothing)
{
    {
        SCOPED_TRACE("no row");
        // With no description row, both read and write fail with the same noRowMessage, and write
        // inserts nothing.
        ASSERT_TRUE(library.exec(QStringLiteral("DELETE FROM D_ModelInfo")));
        TemplateLibraryInfo info;
        QString error;
        EXPECT_FALSE(info.read(library, &error));
        EXPECT_EQ(error, TemplateLibraryInfo::noRowMessage());
        info.ModelName = QStringLiteral("x");
        error.clear();
        EXPECT_FALSE(info.write(library, &error));
        EXPECT_EQ(error, TemplateLibraryInfo::noRowMessage());
        EXPECT_EQ(library.queryInt(QStringLiteral("SELECT COUNT(*) FROM D_ModelInfo")), 0);
    }
    {
        SCOPED_TRACE("read-only");
        // Puts back the row deleted by the block above, so the read-only block starts from a
        // readable row.
        ASSERT_TRUE(ProjectSchema::writeModelInfo(library, QStringLiteral("房建"), QStringLiteral("示例省"),
                                                  QStringLiteral("2024"), QStringLiteral("SIGN-1")));
        reopenReadOnly();
        TemplateLibraryInfo info;
        ASSERT_TRUE(info.read(library));
        info.ModelName = QStringLiteral("改名");
        QString error;
        EXPECT_FALSE(info.write(library, &error));
        EXPECT_FALSE(error.isEmpty());
        // The error differs from noRowMessage, which separates a file that cannot be written from
        // one that has no row.
        EXPECT_NE(error, TemplateLibraryInfo::noRowMessage());
        TemplateLibraryInfo back;
        ASSERT_TRUE(back.read(library));
        // The failed write left the stored name as it was.
        EXPECT_EQ(back.ModelName, QStringLiteral("房建"));
    }
}

} // namespace
