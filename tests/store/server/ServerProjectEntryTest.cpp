/*
 * Tests the one-line text form of a server project entry. An entry whose fields hold spaces,
 * ampersands, equals signs, quotes and non-ASCII text, plus a password, is written to a line with
 * no password in it. That line must parse back to the same address, sslmode, id and name. Lines
 * with a renamed key, a bad id or port, too much length, a file path or nothing at all are
 * refused, and a file path's caption is the path itself.
 */
#include "store/server/ServerProjectEntry.h"

#include <gtest/gtest.h>

using namespace lumora;
using store::server::ServerProjectEntry;

namespace {

// The host holds an ampersand and an equals sign, and the name holds quotes and an ampersand. A
// writer that did not escape them would split them into extra keys.
ServerProjectEntry sampleEntry()
{
    ServerProjectEntry e;
    e.address.host = QStringLiteral("/tmp/pg sock&x=1");
    e.address.port = 5433;
    e.address.database = QStringLiteral("公司 资料");
    e.address.user = QStringLiteral("o'brien");
    e.address.password = QStringLiteral("secret");
    e.address.sslmode = QStringLiteral("require");
    e.projectId = QStringLiteral("a1b2-c3_d4");
    e.name = QStringLiteral("一号楼 & \"主体\"");
    return e;
}

} // namespace

// An entry reads back as it was written, whatever its texts hold, and never carries the
// password.
TEST(ServerProjectEntryTest, RoundTripWithoutPassword)
{
    const ServerProjectEntry e = sampleEntry();
    const QString text = e.toText();
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    ServerProjectEntry back;
    ASSERT_TRUE(ServerProjectEntry::fromText(text, &back));
    EXPECT_EQ(back.address, e.address);
    // sslmode is compared on its own so the non-default "require" is shown to survive the line.
    EXPECT_EQ(back.address.sslmode, e.address.sslmode);
    // The password is dropped on writing, yet the address compares equal above.
    EXPECT_TRUE(back.address.password.isEmpty());
    EXPECT_EQ(back.projectId, e.projectId);
    EXPECT_EQ(back.name, e.name);
    EXPECT_EQ(ServerProjectEntry::captionOf(text),
              QStringLiteral("服务器: 一号楼 & \"主体\" (/tmp/pg sock&x=1/公司 资料)"));
}

// Files and damaged or hostile lines are no server entries; a file's caption is its path.
TEST(ServerProjectEntryTest, OtherLinesAreRefused)
{
    const QString good = sampleEntry().toText();
    const QString noHost = QString(good).replace(QStringLiteral("host="), QStringLiteral("hast="));
    // The id arrives percent-escaped and holds characters outside the id rule.
    const QString badId = QStringLiteral("lumora-server:host=h&port=5432&dbname=d&project=x%3B%20drop");
    const QString badPort = QStringLiteral("lumora-server:host=h&port=99999&dbname=d&project=p");
    // A valid line made too long by appending 5000 characters is refused as a whole.
    const QString longLine = good + QString(5000, QLatin1Char('a'));
    const QString file = QStringLiteral("/home/clerk/工程/一号楼.PST");
    for (const QString &text : {noHost, badId, badPort, longLine, file, QString()}) {
        SCOPED_TRACE(text.left(80).toStdString());
        // A null out pointer is passed for every refused line.
        EXPECT_FALSE(ServerProjectEntry::fromText(text, nullptr));
    }
    EXPECT_EQ(ServerProjectEntry::captionOf(file), file);
    // Letters, digits, dash and underscore pass. 65 characters or non-ASCII letters do not.
    EXPECT_TRUE(ServerProjectEntry::isProjectId(QStringLiteral("Abc-123_x")));
    EXPECT_FALSE(ServerProjectEntry::isProjectId(QString(65, QLatin1Char('a'))));
    EXPECT_FALSE(ServerProjectEntry::isProjectId(QStringLiteral("项目")));
}
