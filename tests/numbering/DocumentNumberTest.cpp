/*
 * Tests two numbering helpers against tables of expected strings. NumberToChinese spells an
 * integer in Chinese numerals, in the lowercase or the uppercase set. composeDocumentNumber joins
 * work part, sub-part, kind, sequence and suffix into one document number. Each failing row
 * reports its input or its expected number.
 */
#include "numbering/DocumentNumber.h"

#include <gtest/gtest.h>

namespace lumora {
namespace {

// One lowercase case: the number and its UTF-8 spelling, which is turned into a QString only when
// compared.
struct ChineseCase {
    qint64 n;
    const char *lower;
};

// Zeros take no unit, inner zeros read as one 零, trailing zeros are dropped, 10–19 keep 一.
TEST(NumberToChinese, ReadsNumbersAsWords)
{
    // The expectations group digits by 万 and 亿. For example, 10010000 is 1001 in the 万 group, so
    // it reads 一千零一万. In 100010000 the 万 group's leading zeros give a single 零, so it reads 一亿零一万.
    const ChineseCase cases[] = {
        {0, "零"},         {1, "一"},             {9, "九"},             {10, "一十"},
        {11, "一十一"},    {16, "一十六"},        {20, "二十"},          {99, "九十九"},
        {100, "一百"},     {101, "一百零一"},     {105, "一百零五"},     {110, "一百一十"},
        {1000, "一千"},    {1001, "一千零一"},    {1010, "一千零一十"},  {1100, "一千一百"},
        {10000, "一万"},   {10001, "一万零一"},   {20010, "二万零一十"}, {100000, "一十万"},
        {101000, "一十万一千"}, {1000000, "一百万"}, {10010000, "一千零一万"},
        {100000000, "一亿"}, {100010000, "一亿零一万"}, {-3, "负三"},
    };
    for (const ChineseCase &c : cases)
        EXPECT_EQ(NumberToChinese(c.n, false), QString::fromUtf8(c.lower)) << c.n;
    // The true flag switches both the digits and the units to the uppercase set, as 105 becomes
    // 壹佰零伍.
    EXPECT_EQ(NumberToChinese(105, true), QStringLiteral("壹佰零伍"));
    EXPECT_EQ(NumberToChinese(16, true), QStringLiteral("壹拾陆"));
    // The extremes stay readable.
    EXPECT_FALSE(NumberToChinese(std::numeric_limits<qint64>::max(), false).isEmpty());
    // The magnitude of qint64's minimum exceeds its maximum, so only the sign word is checked.
    EXPECT_TRUE(NumberToChinese(std::numeric_limits<qint64>::min(), false).startsWith(QStringLiteral("负")));
}

struct NumberCase {
    const char *work, *sub, *kind, *sequence, *suffix, *expected;
};

TEST(ComposeDocumentNumber, JoinsTheParts)
{
    // By these rows, work and sub-part give only their leading number, and a digit sequence is
    // zero-padded to three places but never cut, as 1234 shows. The suffix goes directly after the
    // sequence.
    const NumberCase cases[] = {
        {"01地基与基础", "02基坑支护", "C2", "5", "", "01-02-C2-005"},
        {"01地基与基础", "02基坑支护", "C1", "005", "", "01-02-C1-005"},
        {"01", "02", "C1", "  1", "", "01-02-C1-001"},     // the masked field's blanks
        {"01", "  一般子分部", "C1", "5", "", "01-C1-005"}, // blank sub-part: no second part
        {"01", "", "C1", "999", "", "01-C1-999"},
        {"01", "02", "C1", "0", "", "01-02-C1-000"},
        {"01", "02", "C1", "1234", "", "01-02-C1-1234"},
        {"01", "02", "C1", "12a", "", "01-02-C1-12a"},     // not digits: kept as typed
        {"01", "02", "C1", "7", "甲", "01-02-C1-007甲"},
    };
    // Each row's failure message shows the number it expected.
    for (const NumberCase &c : cases)
        EXPECT_EQ(composeDocumentNumber(QString::fromUtf8(c.work), QString::fromUtf8(c.sub),
                                        QString::fromUtf8(c.kind), QString::fromUtf8(c.sequence),
                                        QString::fromUtf8(c.suffix)),
                  QString::fromUtf8(c.expected))
            << c.expected;
}

} // namespace
} // namespace lumora
