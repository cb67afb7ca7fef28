// The axis service over the installed special-character file: the token conversions, boxing,
// the mapping back to plain text, and hostile files.
#include "numbering/TAxisServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>

namespace lumora::test {
namespace {

// Every fixture test reads this staged file, so the whole suite needs it to be installed; if it is
// missing, SetUp fails through its ASSERT.
const QString kInstalled = QStringLiteral(LUMORA_STAGE_DIR "/Fonts/特殊字符.Txt");

// Each test gets a fresh server loaded from the installed file, so brackets changed with
// setAxisBrackets in one test never reach another.
class AxisServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // The ASSERT in SetUp keeps the test body from running on a failed load, and the streamed
        // error text names the reason.
        ASSERT_TRUE(axis.load(kInstalled, &error)) << error.toStdString();
    }
    TAxisServer axis;
};

// Builds a one-character string from a code point, for the private-use characters that have no
// literal in the source.
QString u(char32_t cp)
{
    return QString::fromUcs4(&cp, 1);
}

TEST_F(AxisServerTest, TheInstalledFileHoldsTheEightTables)
{
    // Entry counts in the order of the Table enum; the loop pairs sizes[t] with Table(t), so both
    // must list the tables in the same order.
    const int sizes[] = {100, 26, 234, 200, 234, 190, 10, 26};
    for (int t = 0; t < TAxisServer::TableCount; ++t)
        EXPECT_EQ(axis.table(TAxisServer::Table(t)).size(), sizes[t]) << t;
    // The general categories come first, in the file's order.
    ASSERT_GE(axis.categories().size(), 14);
    // categories() yields name/characters pairs, and the first one is the first category in the
    // file.
    EXPECT_EQ(axis.categories().first().first, QStringLiteral("数学符号"));
    EXPECT_TRUE(axis.category(QStringLiteral("序号")).contains(QStringLiteral("⑳")));
}

TEST_F(AxisServerTest, TokensBecomeGlyphs)
{
    // Short aliases for the two tables whose indexes the cases below check.
    const TAxisServer::Table L1 = TAxisServer::Axis1Letter24, M = TAxisServer::Axis1100;
    struct Case { QString typed, stored; };
    // Letters are matched without regard to case, since [2/A] and [2/a] both give entry 26. [2/1]
    // gives entry 40, the one right after [1/40] at 39. [[3]] converts only the inner token, and
    // malformed tokens ([0], [101], [AA], [], an unclosed [3) pass through unchanged.
    const Case cases[] = {
        {QStringLiteral("1-2[3]轴"), QStringLiteral("1-2③轴")},
        {QStringLiteral("[b]与[B]"), QStringLiteral("Ⓑ与Ⓑ")},
        {QStringLiteral("[2/A]"), axis.table(L1).at(26)},
        {QStringLiteral("[2/a]"), axis.table(L1).at(26)},
        {QStringLiteral("[1/40]"), axis.table(M).at(39)},
        {QStringLiteral("[2/1]"), axis.table(M).at(40)},
        {QStringLiteral("[51]"), u(0xE600)},
        {QStringLiteral("[20][21][35][36][50][100]"),
         QStringLiteral("⑳㉑㉟㊱㊿") + u(0xE631)},
        {QStringLiteral("[1-0][9-20][1-21][9-Z]"),
         axis.table(TAxisServer::Axis1And1).at(0) + axis.table(TAxisServer::Axis1And1).last()
             + axis.table(TAxisServer::Axis1And1).at(21) + axis.table(TAxisServer::Axis1AndA).last()},
        {QStringLiteral("[[3]]"), QStringLiteral("[③]")},
        {QStringLiteral("[0][101][AA][][3"), QStringLiteral("[0][101][AA][][3")},
        {QStringLiteral("1/A 与 1-2"), QStringLiteral("1/A 与 1-2")},  // no bracket: unchanged
    };
    // The typed text goes into the failure message, so a failing case can be found among the
    // others.
    for (const Case &c : cases)
        EXPECT_EQ(axis.intoToTSTex(c.typed), c.stored) << c.typed.toStdString();
}

TEST_F(AxisServerTest, EveryTokenGoesThereAndBack)
{
    // The loop covers only the tables before BoxTex100 in the enum; boxed digits are checked
    // through IntStrToBoxText below.
    for (int t = 0; t < TAxisServer::BoxTex100; ++t) {
        const QStringList entries = axis.table(TAxisServer::Table(t));
        for (int i = 0; i < entries.size(); ++i) {
            // tokenText gives the inner text for entry i, wrapped here in the default square
            // brackets.
            const QString token = u'[' + TAxisServer::tokenText(TAxisServer::Table(t), i) + u']';
            // ASSERT stops at the first broken entry instead of reporting every later one.
            ASSERT_EQ(axis.intoToTSTex(token), entries.at(i)) << t << " " << i;
            // toPlainText must invert the conversion exactly, brackets included.
            ASSERT_EQ(axis.toPlainText(entries.at(i)), token) << t << " " << i;
        }
    }
    // Exports keep Unicode's own circled characters and spell out ours.
    EXPECT_EQ(axis.privateToPlainText(QStringLiteral("③") + u(0xE640) + axis.IntStrToBoxText(QStringLiteral("7B"))),
              QStringLiteral("③[1/A]7B"));
}

TEST_F(AxisServerTest, BracketsFromTheSettings)
{
    axis.setAxisBrackets(QStringLiteral("("), QStringLiteral(")"));
    // Once round brackets are set, a square-bracketed token is no longer a token.
    EXPECT_EQ(axis.intoToTSTex(QStringLiteral("(3)轴[4]")), QStringLiteral("③轴[4]"));
    // The reverse mapping spells tokens with the current brackets too.
    EXPECT_EQ(axis.toPlainText(QStringLiteral("③")), QStringLiteral("(3)"));
    axis.setAxisBrackets(QStringLiteral("《"), QStringLiteral("》"));
    EXPECT_EQ(axis.intoToTSTex(QStringLiteral("《12》")), QStringLiteral("⑫"));
    // An empty opening bracket (the format "1") converts nothing.
    axis.setAxisBrackets(QString(), QString());
    // With an empty opening bracket, text in either bracket style stays as typed.
    EXPECT_EQ(axis.intoToTSTex(QStringLiteral("1-2[3]轴 3")), QStringLiteral("1-2[3]轴 3"));
}

TEST_F(AxisServerTest, BoxesDigitsOneByOneAndCapitals)
{
    const QStringList box = axis.table(TAxisServer::BoxTex100);
    const QStringList letters = axis.table(TAxisServer::BoxTextA);
    // Each digit is boxed on its own: "12" becomes box 1 followed by box 2, not an entry for
    // twelve.
    EXPECT_EQ(axis.IntStrToBoxText(QStringLiteral("12")), box.at(1) + box.at(2));
    // Capitals come from BoxTextA (A is index 0); a lowercase letter is copied unchanged.
    EXPECT_EQ(axis.IntStrToBoxText(QStringLiteral("A0b")), letters.at(0) + box.at(0) + QStringLiteral("b"));
    EXPECT_EQ(axis.inttoCriInt(1), QStringLiteral("①"));
    EXPECT_EQ(axis.inttoCriInt(100), u(0xE631));
    // Circled numbers cover 1 to 100 only; 0 and 101 give an empty string.
    EXPECT_EQ(axis.inttoCriInt(0), QString());
    EXPECT_EQ(axis.inttoCriInt(101), QString());
    EXPECT_EQ(axis.IntToLetter(1), QStringLiteral("Ⓐ"));
    EXPECT_EQ(axis.IntToLetter(13), QStringLiteral("Ⓜ"));  // alphabetical: [M] is Ⓜ
    // Letters cover 1 to 26; 0 and 27 give an empty string.
    EXPECT_EQ(axis.IntToLetter(0), QString());
    EXPECT_EQ(axis.IntToLetter(27), QString());
}

TEST(AxisServerFile, HostileFilesLeaveTextsUnchanged)
{
    TempDir dir;
    // A server that was never loaded, so a failed load is checked from the bare state.
    TAxisServer axis;
    QString error;
    EXPECT_FALSE(axis.load(dir.file(QStringLiteral("missing.Txt")), &error));
    // The load error names the file that could not be read.
    EXPECT_TRUE(error.contains(QStringLiteral("missing.Txt")));
    // After a failed load, every conversion returns its input unchanged.
    EXPECT_EQ(axis.intoToTSTex(QStringLiteral("[3]")), QStringLiteral("[3]"));
    EXPECT_EQ(axis.IntStrToBoxText(QStringLiteral("12")), QStringLiteral("12"));
    EXPECT_EQ(axis.toPlainText(QStringLiteral("③")), QStringLiteral("③"));

    // Deterministic noise bytes, so the file holds no valid lines.
    QByteArray binary;
    for (int i = 0; i < 100000; ++i)
        binary.append(char((i * 7919) & 0xFF));
    // The result of this load is not checked; only the unchanged conversion after it is.
    axis.load(dir.write(QStringLiteral("binary.Txt"), binary), &error);
    EXPECT_EQ(axis.intoToTSTex(QStringLiteral("[3]")), QStringLiteral("[3]"));

    // A category of a million characters is cut; the tables take what their sequence holds.
    QByteArray huge = QStringLiteral("大;; \uE039\uE03A\uE03B\uE03C\n").toUtf8();
    // One million copies of the same circled character follow the first category line.
    huge += QString(1000000, QChar(0x2460)).toUtf8();
    huge += QStringLiteral("\n小;;\nabc\n").toUtf8();
    ASSERT_TRUE(axis.load(dir.write(QStringLiteral("huge.Txt"), huge), &error));
    // The oversized category is cut to kMaxCategoryChars rather than rejected.
    EXPECT_LE(axis.categories().first().second.size(), TAxisServer::kMaxCategoryChars);
    // The table still gets exactly its 100 entries.
    EXPECT_EQ(axis.table(TAxisServer::CriTex100).size(), 100);
    // A category line of "abc" is split into one entry per character.
    EXPECT_EQ(axis.category(QStringLiteral("小")), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    // GB18030 files are read as such.
    QStringEncoder gb("GB18030");
    // The check is skipped when the Qt build has no GB18030 codec.
    if (gb.isValid()) {
        // CRLF line endings must not end up in the category name or its characters.
        const QByteArray bytes = gb(QStringLiteral("数学符号;;\r\n±×÷\r\n"));
        ASSERT_TRUE(axis.load(dir.write(QStringLiteral("gb.Txt"), bytes), &error));
        EXPECT_EQ(axis.categories().first().first, QStringLiteral("数学符号"));
        EXPECT_EQ(axis.category(QStringLiteral("数学符号")).size(), 3);
    }
}

} // namespace
} // namespace lumora::test
