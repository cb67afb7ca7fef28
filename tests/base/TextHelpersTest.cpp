/*
 * Tests the small text helpers. These cover A1-style cell addresses to and from zero-based column
 * and row, column letters, substring search from an offset with a 1-based result, and pulling
 * numeric bounds out of condition text. They also cover rounding half away from zero, replacing
 * text, stripping blanks and line breaks, and dropping letters.
 */
#include "base/TextHelpers.h"

#include <gtest/gtest.h>

using namespace lumora;

TEST(TextHelpers, CellAddressToColRow)
{
    struct Case {
        const char *text;
        int col; // expected column, starting from 99 when unchanged
        int row;
    } cases[] = {
        {"A1", 0, 0},       {"AB12", 27, 11},  {"ab12", 27, 11}, {"Z3", 25, 2},
        {"AA1", 26, 0},     {"ZZ10", 701, 9},  {"AAA1", 702, 0}, {"12", 99, 11},
        {"B", 99, -1},      {"Bx", 99, -1},    {"A0", 99, -1},   {"", 99, -1},
        {"C-5", 99, -6},    {"ZZZZZZZZZZZZ1", 99, 0},
    };
    // Starting both outputs at 99 shows which ones the call wrote. Text with no letters leaves the
    // column alone, a missing or zero row gives row -1, "C-5" gives row -6, and a very long letter
    // run leaves the column untouched while the row is still read.
    for (const Case &c : cases) {
        int col = 99, row = 99;
        CellAddressToColRow(QString::fromLatin1(c.text), col, row);
        EXPECT_EQ(col, c.col) << c.text;
        EXPECT_EQ(row, c.row) << c.text;
    }
}

TEST(TextHelpers, ColumnLettersAndAddresses)
{
    // Letters count in bijective base 26, so 25 is Z, 26 is AA, 701 is ZZ and 702 is AAA. A
    // negative column gives empty text.
    const std::pair<int, const char *> cases[] = {
        {0, "A"}, {25, "Z"}, {26, "AA"}, {27, "AB"}, {701, "ZZ"}, {702, "AAA"}, {-1, ""},
    };
    for (const auto &[col, letters] : cases)
        EXPECT_EQ(ColumnLetters(col), QString::fromLatin1(letters)) << col;
    // The row is written one-based, so column 27, row 11 becomes AB12.
    EXPECT_EQ(ColRowToCellAddress(27, 11), QStringLiteral("AB12"));
    // Reading back what was written gives the same cell.
    for (int col : {0, 25, 26, 701, 702, 16383}) {
        int c = -5, r = -5;
        CellAddressToColRow(ColRowToCellAddress(col, 41), c, r);
        EXPECT_EQ(c, col);
        EXPECT_EQ(r, 41);
    }
}

// `start` is a zero-based index where the search begins, and the result is the 1-based position,
// or 0 when nothing is found. For "abcabc", a start of 3 skips the first "bc" and gives 5. A start
// at or past the end gives 0, an empty pattern gives 0, and a negative start searches from the
// beginning.
TEST(TextHelpers, PosFrom)
{
    struct Case {
        const char *text;
        const char *sub;
        int start;
        int expected;
    } cases[] = {
        {"abcabc", "bc", 0, 2}, {"abcabc", "bc", 1, 2}, {"abcabc", "bc", 3, 5},
        {"abcabc", "bc", 6, 0}, {"abcabc", "bc", 99, 0}, {"abcabc", "x", 0, 0},
        {"", "a", 0, 0},        {"abc", "", 0, 0},       {"abc", "a", -3, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PosFrom(QString::fromLatin1(c.text), QString::fromLatin1(c.sub), c.start), c.expected)
            << c.text << " " << c.sub << " " << c.start;
    }
    // Counting in UTF-16 units, index 4 is the second "第…" group's middle character, and the next
    // "层" is at index 5, which gives 1-based 6.
    EXPECT_EQ(PosFrom(QStringLiteral("第一层第二层"), QStringLiteral("层"), 4), 6);
}

// A single bound is the number after the comparison operator, with its sign kept, up to "*" or
// ")". Text with no operator gives empty text.
TEST(TextHelpers, ExtractBound)
{
    const std::pair<const char *, const char *> single[] = {
        {"(VC>=-5*GBScale)", "-5"},
        {"(VC<=5*GBScale)", "5"},
        {"(CV<=8*GBScale)", "8"},
        {"VC>=+2.5", "+2.5"},
        {"(VC<>0)", "0"},
        {"", ""},
        {"(((", ""},
    };
    for (const auto &[text, bound] : single)
        EXPECT_EQ(ExtractBound(QString::fromLatin1(text)), QString::fromLatin1(bound)) << text;

    struct Pair {
        const char *condition;
        const char *lower;
        const char *upper;
    } pairs[] = {
        {"(VC>=-5*GBScale) and (VC<=5*GBScale)", "-5", "5"},
        {"(VC>=-10*GBScale) or (VC<=15.5*GBScale)", "-10", "15.5"},
        {"(VC>=-5*GBScale)", "", ""},
        {"(VC>=-5*GBScale) AND (VC<=5*GBScale)", "", ""},
    };
    for (const Pair &p : pairs) {
        // Both outputs start as "x" to show they are always overwritten. The two bounds are taken
        // only when two conditions are joined by lowercase "and" or "or"; a lone condition or an
        // uppercase "AND" clears both.
        QString lower = QStringLiteral("x"), upper = QStringLiteral("x");
        ExtractBounds(QString::fromLatin1(p.condition), lower, upper);
        EXPECT_EQ(lower, QString::fromLatin1(p.lower)) << p.condition;
        EXPECT_EQ(upper, QString::fromLatin1(p.upper)) << p.condition;
    }
}

TEST(TextHelpers, RoundToHalvesAwayFromZero)
{
    struct Case {
        int digits;
        double x;
        double expected;
    } cases[] = {
        {1, -1.26, -1.3}, {1, 1.26, 1.3},  {1, -1.24, -1.2}, {0, 2.5, 3.0},  {0, -2.5, -3.0},
        {0, -0.4, 0.0},   {2, 3.14159, 3.14}, {0, 0.0, 0.0}, {-1, 15.0, 20.0}, {-1, -15.0, -20.0},
    };
    // A negative digit count rounds to tens, so 15 becomes 20 and -15 becomes -20.
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RoundTo(c.digits, c.x), c.expected) << c.digits << " " << c.x;
    // -0.4 rounds to plus zero, not minus zero.
    EXPECT_FALSE(std::signbit(RoundTo(0, -0.4)));
}

TEST(TextHelpers, SmallTextOperations)
{
    // ReplaceAll is case-sensitive and replaces non-overlapping matches from the left, so "aaa"
    // with "aa" gives "ba". An empty pattern returns the text unchanged.
    EXPECT_EQ(ReplaceAll(QStringLiteral("aXbXc"), QStringLiteral("X"), QStringLiteral("--")),
              QStringLiteral("a--b--c"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")),
              QStringLiteral("ba"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("Abc"), QStringLiteral("a"), QStringLiteral("x")),
              QStringLiteral("Abc"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    EXPECT_EQ(StripLineBreaksAndBlanks(QStringLiteral(" 检 验\r\n批 \n")), QStringLiteral("检验批"));
    // Only letters are dropped: digits and "-" stay.
    EXPECT_EQ(NonLetterChars(QStringLiteral("AB12-3c")), QStringLiteral("12-3"));
}
