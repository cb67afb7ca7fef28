// Concrete strength by GB/T 50107-2010, the expected figures worked out by hand from the
// standard's formulas; room dimensions row by row.
#include "LotFixtures.h"

#include "lots/ConcreteStrength.h"
#include "lots/LotHooks.h"
#include "lots/RoomDimensions.h"

#include <QHash>
#include <QPoint>

#include <gtest/gtest.h>

using namespace lumora;
using namespace lumora::lots;

namespace {

// Each text is parsed and dereferenced, so every text passed in must be a readable decimal.
QList<Decimal> decimals(const QList<const char *> &texts)
{
    QList<Decimal> out;
    for (const char *t : texts)
        out << *Decimal::parse(QString::fromUtf8(t));
    return out;
}

QList<Decimal> repeated(const char *v, int n)
{
    QList<const char *> t;
    for (int i = 0; i < n; ++i)
        t << v;
    return decimals(t);
}

} // namespace

// mean10 and min10 are in tenths and sd100 in hundredths. Per the cases, for n ≥ 10 the factors
// fill lambda[0] and lambda[1] and the checks fill critText[2] and [3]. Below 10, lambda[2] and
// [3] and critText[0] and [1] are used instead. "/" marks an unused factor. Limits are printed
// rounded half to even, so 32.875 prints as 32.88 and 32.625 as 32.62.
TEST(Concrete, WorkedCasesOfTheStandard)
{
    struct Case {
        const char *name;
        QList<Decimal> values;
        const char *grade;
        qint64 mean10, min10, sd100;
        const char *l1, *l2, *l3, *l4;
        const char *crit[4];
        const char *result;
    };
    // A: C30, n 12. Σ 418.5, m 34.875 → 34.9 (0.1); Σv² 14634.41, (Σv² − n·m²)/11 = 3.5656818,
    // S = 1.888… → 1.89; 2.5 used: 30 + 1.15 × 2.5 = 32.875; min 31.8 ≥ 0.90 × 30 = 27.
    const QList<Decimal> a = decimals({"34.2", "36.5", "33.1", "38.0", "35.4", "31.8", "37.2", "34.9", "36.1", "33.7", "35.0", "32.6"});
    // B: C30, n 6: m 33.4333 → 33.4 < 1.15 × 30 = 34.5; min 28.1 < 0.95 × 30 = 28.5.
    const QList<Decimal> b = decimals({"35.8", "33.6", "36.2", "34.0", "28.1", "32.9"});
    // B′: C25 n 6: m 29.6 ≥ 28.75, min 27.2 ≥ 23.75.
    const QList<Decimal> b2 = decimals({"30.1", "28.6", "31.4", "29.8", "27.2", "30.5"});
    // C50, n 10, values 53.0 and 57.0 alternating: m 55.0, S = √(10·4/9)... Σ(v−m)² = 10 × 4 = 40,
    // /9 = 4.444, S = 2.108 → 2.11 → 2.5 used: 50 + 1.15 × 2.5 = 52.875 ≤ 55 → 合格; the old
    // 0.06·fcu,k floor (3.0) would ask 50 + 1.15 × 3.0 = 53.45: still met. Tighter: m 53.0.
    QList<Decimal> c50;
    // Five pairs of 51.0 and 55.0 give n 10, m 53.0, and deviations of ±2 each.
    for (int i = 0; i < 5; ++i)
        c50 << *Decimal::parse(QStringLiteral("51.0")) << *Decimal::parse(QStringLiteral("55.0"));
    // m 53.0, S = √(10 × 4 / 9) = 2.11; 2.5 used: 52.875 ≤ 53.0 → 合格. The old floor 3.0 gives
    // 53.45 > 53.0: rejected.
    // Mean at a tie: n 2, 30.25 and 30.20 → 30.225 → not a tie at 0.1 (30.2); 30.25 alone → 30.2
    // (tie to even), 30.35 → 30.4.
    const QList<Decimal> tie = decimals({"30.25"});
    // A single value makes the mean equal to it, so only the rounding to tenths is tried: 30.25
    // gives 302 and 30.35 gives 304.
    const QList<Decimal> tie2 = decimals({"30.35"});
    const Case cases[] = {
        {"A", a, "C30", 349, 318, 189, "1.15", "0.90", "/", "/", {"", "", "34.90≥32.88", "31.80≥27.00"}, "合格"},
        {"B", b, "C30", 334, 281, 0, "/", "/", "1.15", "0.95", {"33.40<34.50", "28.10<28.50", "", ""}, "不合格"},
        {"B2", b2, "C25", 296, 272, 0, "/", "/", "1.15", "0.95", {"29.60≥28.75", "27.20≥23.75", "", ""}, "合格"},
        {"C50 old floor", c50, "C50", 530, 510, 211, "1.15", "0.90", "/", "/", {"", "", "53.00≥52.88", "51.00≥45.00"}, "合格"},
        {"n 9", repeated("40.0", 9), "C30", 400, 400, 0, "/", "/", "1.15", "0.95", {"40.00≥34.50", "40.00≥28.50", "", ""}, "合格"},
        {"n 10", repeated("40.0", 10), "C30", 400, 400, 0, "1.15", "0.90", "/", "/", {"", "", "40.00≥32.88", "40.00≥27.00"}, "合格"},
        {"n 14", repeated("40.0", 14), "C30", 400, 400, 0, "1.15", "0.90", "/", "/", {"", "", "40.00≥32.88", "40.00≥27.00"}, "合格"},
        {"n 15", repeated("40.0", 15), "C30", 400, 400, 0, "1.05", "0.85", "/", "/", {"", "", "40.00≥32.62", "40.00≥25.50"}, "合格"},
        {"n 19", repeated("40.0", 19), "C30", 400, 400, 0, "1.05", "0.85", "/", "/", {"", "", "40.00≥32.62", "40.00≥25.50"}, "合格"},
        {"n 20", repeated("40.0", 20), "C30", 400, 400, 0, "0.95", "0.85", "/", "/", {"", "", "40.00≥32.38", "40.00≥25.50"}, "合格"},
        {"n 25", repeated("40.0", 25), "C30", 400, 400, 0, "0.95", "0.85", "/", "/", {"", "", "40.00≥32.38", "40.00≥25.50"}, "合格"},
        // C55: λ3 1.15 → 63.25; C60: λ3 1.1 → 66.0. 66.0 exactly holds (equal passes).
        {"C55", repeated("66.0", 3), "C55", 660, 660, 0, "/", "/", "1.15", "0.95", {"66.00≥63.25", "66.00≥52.25", "", ""}, "合格"},
        {"C60 at", repeated("66.0", 3), "C60", 660, 660, 0, "/", "/", "1.1", "0.95", {"66.00≥66.00", "66.00≥57.00", "", ""}, "合格"},
        {"C60 below", repeated("65.9", 3), "C60", 659, 659, 0, "/", "/", "1.1", "0.95", {"65.90<66.00", "65.90≥57.00", "", ""}, "不合格"},
        {"tie even", tie, "C25", 302, 302, 0, "/", "/", "1.15", "0.95", {"30.20≥28.75", "30.20≥23.75", "", ""}, "合格"},
        {"tie odd", tie2, "C25", 304, 304, 0, "/", "/", "1.15", "0.95", {"30.40≥28.75", "30.40≥23.75", "", ""}, "合格"},
    };
    // sd100 is compared only for n ≥ 10. The smaller cases carry 0 there, and it is never checked.
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const ConcreteResult r = ConcreteStrength::assess(k.values, ConcreteStrength::parseGrade(QString::fromUtf8(k.grade)));
        EXPECT_EQ(r.n, k.values.size());
        EXPECT_EQ(r.mean10, k.mean10);
        EXPECT_EQ(r.min10, k.min10);
        // The n 9/10, 14/15 and 19/20 pairs mark where the factors change: 1.15 and 0.90, then
        // 1.05 and 0.85, then 0.95 and 0.85.
        if (r.n >= 10)
            EXPECT_EQ(r.sd100, k.sd100);
        EXPECT_EQ(r.lambda[0], QString::fromUtf8(k.l1));
        EXPECT_EQ(r.lambda[1], QString::fromUtf8(k.l2));
        EXPECT_EQ(r.lambda[2], QString::fromUtf8(k.l3));
        EXPECT_EQ(r.lambda[3], QString::fromUtf8(k.l4));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.critText[i], QString::fromUtf8(k.crit[i])) << i;
        EXPECT_EQ(r.result, QString::fromUtf8(k.result));
    }
    // Sfcu of a spread batch: 20, 30, 40 repeated to n 12 → exact, above 2.5, used as it is.
    QList<Decimal> spread;
    // Four rounds of 20, 30 and 40 give n 12 and m 30.
    for (int i = 0; i < 4; ++i)
        spread << *Decimal::parse(QStringLiteral("20")) << *Decimal::parse(QStringLiteral("30")) << *Decimal::parse(QStringLiteral("40"));
    // Σ(v − 30)² = 4 × 200 = 800; /11 = 72.727; S = 8.528 → 8.53; 25 + 1.15 × 8.53 = 34.8095.
    const ConcreteResult s = ConcreteStrength::assess(spread, ConcreteStrength::parseGrade(QStringLiteral("C25")));
    EXPECT_EQ(s.sd100, 853);
    EXPECT_EQ(s.critText[2], QStringLiteral("30.00<34.81"));
    EXPECT_EQ(s.result, QStringLiteral("不合格"));
    // n = 0 and an unreadable grade: no result.
    EXPECT_TRUE(ConcreteStrength::assess({}, ConcreteStrength::parseGrade(QStringLiteral("C30"))).result.isEmpty());
    EXPECT_FALSE(ConcreteStrength::parseGrade(QStringLiteral("强度")).has_value());
    EXPECT_FALSE(ConcreteStrength::parseGrade(QStringLiteral("C")).has_value());
    // A lower-case c and a trailing P8 are accepted. C30 gives 300000 units, which is 10000 units
    // per MPa.
    EXPECT_EQ(ConcreteStrength::parseGrade(QStringLiteral("c30P8"))->units, 300000);
    EXPECT_TRUE(ConcreteStrength::assess(a, std::nullopt).result.isEmpty());
    // Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and −2.5 gives −2, symmetric
    // about zero.
    EXPECT_EQ(ConcreteStrength::divRoundEven(25, 10), 2);
    EXPECT_EQ(ConcreteStrength::divRoundEven(35, 10), 4);
    EXPECT_EQ(ConcreteStrength::divRoundEven(-25, 10), -2);
}

TEST(Concrete, TheInstalledFormIsAssessedAfterAnEdit)
{
    const test::InstalledForm form = test::installedForm(QStringLiteral("混凝土试块强度统计、评定记录"));
    cell::TCell c;
    ASSERT_TRUE(test::loadForm(form, c));
    QList<QPoint> valueCells;
    QHash<QString, QPoint> out;
    // Sheet 0 is scanned row by row. Cells keyed as strength values are collected in that order,
    // and every other keyed cell is mapped from key to position.
    for (int r = 0; r < c.GetRows(0); ++r)
        for (int col = 0; col < c.GetCols(0); ++col) {
            const QString key = c.GetCellNote(col, r, 0).trimmed();
            if (key == QStringLiteral("混凝土强度评定强度值"))
                valueCells << QPoint(col, r);
            else if (!key.isEmpty())
                out.insert(key, QPoint(col, r));
        }
    ASSERT_GE(valueCells.size(), 20);
    ASSERT_TRUE(out.contains(QStringLiteral("混凝土强度评定结果")));
    const QStringList a = QString::fromUtf8("34.2 36.5 33.1 38.0 35.4 31.8 37.2 34.9 36.1 33.7 35.0 32.6").split(u' ');
    const QPoint g = out.value(QStringLiteral("混凝土强度评定强度等级"));
    c.SetCellString(g.x(), g.y(), 0, QStringLiteral("C30"));
    for (int i = 0; i < a.size(); ++i)
        c.SetCellString(valueCells.at(i).x(), valueCells.at(i).y(), 0, a.at(i));
    // A thirteenth cell holds text that is not a number. It is skipped, so n stays 12 and batch
    // A's figures are reproduced.
    c.SetCellString(valueCells.at(12).x(), valueCells.at(12).y(), 0, QStringLiteral("试块丢失")); // left out
    // The call names the first value cell as the edited one. The outputs then show batch A with
    // two decimals, matching the worked case.
    lotsAfterEdit(c, 0, valueCells.first().x(), valueCells.first().y());
    const auto text = [&](const char *key) {
        const QPoint p = out.value(QString::fromUtf8(key));
        return c.GetCellString(p.x(), p.y(), 0);
    };
    EXPECT_EQ(text("混凝土强度评定组数"), QStringLiteral("12"));
    EXPECT_EQ(text("混凝土强度评定平均值"), QStringLiteral("34.90"));
    EXPECT_EQ(text("混凝土强度评定标准差"), QStringLiteral("1.89"));
    EXPECT_EQ(text("混凝土强度评定最小值"), QStringLiteral("31.80"));
    EXPECT_EQ(text("混凝土强度评定结果"), QStringLiteral("合格"));
    // An unreadable grade empties every output.
    c.SetCellString(g.x(), g.y(), 0, QStringLiteral("待定"));
    lotsAfterEdit(c, 0, g.x(), g.y());
    EXPECT_TRUE(text("混凝土强度评定组数").isEmpty());
    EXPECT_TRUE(text("混凝土强度评定结果").isEmpty());
}

TEST(Room, RowsFullIncompleteTiedAndBothInputSets)
{
    using In = RoomDimensions::Inputs;
    struct Case {
        const char *name;
        In in;
        QHash<QString, qint64> out;
    };
    const QString hd = QStringLiteral("空间尺寸净高最大偏差"), hr = QStringLiteral("空间尺寸净高极差"),
                  bd = QStringLiteral("净进深、开间最大偏差"), br = QStringLiteral("净进深、开间极差"),
                  nb = QStringLiteral("空间尺寸净开间极差");
    // Builds an Inputs map from short input names to integer values.
    const auto in = [](std::initializer_list<std::pair<const char *, qint64>> l) {
        In m;
        for (const auto &[k, v] : l)
            m.insert(QString::fromLatin1(k), v);
        return m;
    };
    // In the worked example, deviations from H are −14, −5, −18, +1 and −10. The largest by size
    // is −18, and the range is 2801 − 2782 = 19. In the tie case, +10 and −10 have equal size and
    // −10 is kept. In the design-and-measured case, −12 ties with +12, and 22 is 3612 − 3590.
    const Case cases[] = {
        {"worked example", in({{"H", 2800}, {"H1", 2786}, {"H2", 2795}, {"H3", 2782}, {"H4", 2801}, {"H5", 2790}}), {{hd, -18}, {hr, 19}}},
        {"tie: negative wins", in({{"H", 2800}, {"H1", 2810}, {"H2", 2790}, {"H3", 2800}, {"H4", 2800}, {"H5", 2800}}), {{hd, -10}, {hr, 20}}},
        {"four of five heights", in({{"H", 2800}, {"H1", 2786}, {"H2", 2795}, {"H3", 2782}, {"H4", 2801}}), {}},
        {"plain bays", in({{"L1", 3600}, {"L2", 3590}, {"L3", 4200}, {"L4", 4215}}), {{nb, 15}, {bd, 4215}}},
        {"bays with L", in({{"L", 1}, {"L1", 3600}, {"L2", 3590}, {"L3", 4200}, {"L4", 4215}}), {}},
        {"design and measured", in({{"L1", 3600}, {"L2", 4200}, {"L1_1", 3590}, {"L1_2", 3612}, {"L2_1", 4188}, {"L2_2", 4200}}),
         {{bd, -12}, {br, 22}}},
        {"design, measured and L3", in({{"L1", 3600}, {"L2", 4200}, {"L3", 1}, {"L1_1", 3590}, {"L1_2", 3612}, {"L2_1", 4188}, {"L2_2", 4200}}),
         {{bd, -12}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(RoomDimensions::results(k.in), k.out);
    }
    // Halves round away from zero: 2786.5 gives 2787 and −2.5 gives −3.
    EXPECT_EQ(RoomDimensions::readNumber(QStringLiteral("2786.5")), 2787);
    EXPECT_EQ(RoomDimensions::readNumber(QStringLiteral("-2.5")), -3);
    EXPECT_FALSE(RoomDimensions::readNumber(QStringLiteral("—")).has_value());
    // The common reader: a unit is taken, letters inside a number are not dropped.
    EXPECT_EQ(RoomDimensions::readNumber(QStringLiteral("2786 mm")), 2786);
    // Full-width digits read as ordinary digits. A unit after a space is dropped, but a letter or
    // word inside a number refuses it.
    EXPECT_EQ(RoomDimensions::readNumber(QStringLiteral("２７８６")), 2786);
    EXPECT_FALSE(RoomDimensions::readNumber(QStringLiteral("27点86")).has_value());
    EXPECT_FALSE(RoomDimensions::readNumber(QStringLiteral("2e3")).has_value());
}

TEST(Room, TheInstalledFormKeepsRowsWithoutInputAndEmptiesStaleResults)
{
    const test::InstalledForm form = test::installedForm(QStringLiteral("室内空间尺寸检查记录"));
    cell::TCell c;
    ASSERT_TRUE(test::loadForm(form, c));
    // Row 7: B H, C…G H1…H5, H…K L1…L4, L…N results.
    const QStringList full = QString::fromUtf8("2800 2786 2795 2782 2801 2790.4 3600 3590 4200 4215").split(u' ');
    for (int i = 0; i < full.size(); ++i)
        c.SetCellString(2 + i, 7, 0, full.at(i));
    // Row 8 has no input, so its old result text must survive the update.
    c.SetCellString(12, 8, 0, QStringLiteral("old")); // a row without input is left alone
    lotsAfterEdit(c, 0, 2, 7);
    EXPECT_EQ(c.GetCellString(12, 7, 0), QStringLiteral("-18"));
    EXPECT_EQ(c.GetCellString(13, 7, 0), QStringLiteral("19"));
    EXPECT_EQ(c.GetCellString(14, 7, 0), QStringLiteral("15"));
    EXPECT_EQ(c.GetCellString(12, 8, 0), QStringLiteral("old"));
    // One height removed: the height results are emptied, the bay result stays.
    c.SetCellString(6, 7, 0, QString());
    lotsAfterEdit(c, 0, 6, 7);
    EXPECT_TRUE(c.GetCellString(12, 7, 0).isEmpty());
    EXPECT_TRUE(c.GetCellString(13, 7, 0).isEmpty());
    EXPECT_EQ(c.GetCellString(14, 7, 0), QStringLiteral("15"));
}
