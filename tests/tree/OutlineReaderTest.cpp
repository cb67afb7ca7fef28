/*
 * Tests OutlineReader::read, which turns indented text bytes into lines, each with the index of
 * its parent line. shape renders these as text(parent), where -1 means top level. Indents by
 * spaces, tabs or one space, CRLF, blank lines, an indented first line, a byte order mark and
 * GB18030 text are accepted. A jump of two levels, binary data, an empty outline, and inputs over
 * the byte or line limit are refused, with a reason in the error.
 */
#include "tree/OutlineReader.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

namespace lumora {
namespace {

// text(parent index) per line.
QString shape(const QList<OutlineLine> &lines)
{
    QStringList parts;
    for (const OutlineLine &l : lines)
        parts << QStringLiteral("%1(%2)").arg(l.text).arg(l.parent);
    return parts.join(QLatin1Char(' '));
}

TEST(OutlineReader, ReadsIndentedOutlines)
{
    const struct {
        const char *what;
        // A QByteArray built with an explicit size keeps the binary case's zero byte: 3 + 1 + 1 +
        // 1 + 3 = 9 bytes.
        QByteArray bytes;
        // An empty expected string marks a case that must be refused, and reason must then appear
        // in the error.
        const char *expected; // empty: refused
        const char *reason;
    } cases[] = {
        {"two spaces", "甲\n  乙\n    丙\n  丁\n戊\n", "甲(-1) 乙(0) 丙(1) 丁(0) 戊(-1)", ""},
        {"tabs, CRLF, blank lines", "甲\r\n\t乙\r\n\r\n\t\t丙\r\n", "甲(-1) 乙(0) 丙(1)", ""},
        {"one space", "甲\n 乙\n  丙\n", "甲(-1) 乙(0) 丙(1)", ""},
        {"first line indented", "  甲\n    乙\n戊\n", "甲(-1) 乙(0) 戊(-1)", ""},
        {"byte order mark", "\xEF\xBB\xBF甲\n", "甲(-1)", ""},
        {"two levels deeper", "甲\n  乙\n      丙\n", "", "第3行"},
        {"binary", QByteArray("甲\n\0\x01乙", 9), "", "不是文本文件"},
        {"empty", "\n  \n", "", "没有目录"},
    };
    for (const auto &c : cases) {
        QList<OutlineLine> lines;
        QString error;
        const bool ok = OutlineReader::read(c.bytes, &lines, &error);
        if (*c.expected) {
            EXPECT_TRUE(ok) << c.what << ": " << error.toStdString();
            EXPECT_EQ(shape(lines), QString::fromUtf8(c.expected)) << c.what;
        } else {
            EXPECT_FALSE(ok) << c.what;
            // A refused read leaves no partial lines behind.
            EXPECT_TRUE(lines.isEmpty()) << c.what;
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << error.toStdString();
        }
    }
}

TEST(OutlineReader, ReadsGb18030AndRefusesLargeFiles)
{
    QStringEncoder gb("GB18030");
    const QByteArray bytes = gb.encode(QStringLiteral("第一章\n  第一节\n"));
    QList<OutlineLine> lines;
    QString error;
    ASSERT_TRUE(OutlineReader::read(bytes, &lines, &error)) << error.toStdString();
    EXPECT_EQ(shape(lines), QStringLiteral("第一章(-1) 第一节(0)"));

    EXPECT_FALSE(OutlineReader::read(QByteArray(OutlineReader::kMaxBytes + 1, 'a'), &lines, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("1MB")));
    QByteArray many;
    // i runs to kMaxLines inclusive, giving kMaxLines + 1 lines, one over the limit.
    for (int i = 0; i <= OutlineReader::kMaxLines; ++i)
        many += "a\n";
    EXPECT_FALSE(OutlineReader::read(many, &lines, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("10000")));
}

} // namespace
} // namespace lumora
