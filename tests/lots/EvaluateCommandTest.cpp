// lumora --evaluate: a table file and the sample project, read where they lie and left unchanged.
#include "LotFixtures.h"

#include "lots/DefinitionLookup.h"
#include "lots/LotEvaluateCommand.h"
#include "lots/LotEvaluation.h"
#include "lots/LotMarks.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace lumora;

namespace {

QByteArray digest(const QString &file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

TEST(EvaluateCommand, ATableFileIsEvaluatedAndLeftAsItWas)
{
    test::TempDir tmp;
    cell::TCell c;
    c.SetCols(16, 0);
    c.SetRows(8, 0);
    c.SetCellNote(2, 3, 0, test::definitionNote(QStringLiteral("(VC>=0*GBScale) and (VC<=8*GBScale)"), QStringLiteral("0.80"),
                                                QStringLiteral("1.50"), 3, 3, 12));
    const QStringList values = QString::fromUtf8("3 4 5 6 2 7 3 13").split(u' ');
    for (int i = 0; i < values.size(); ++i)
        c.SetCellString(3 + i, 3, 0, values.at(i));
    c.SetCellNote(2, 6, 0, QStringLiteral("检验批质量验收记录施工单位检查评定结果"));
    const QString file = tmp.file(QStringLiteral("批.CLL"));
    ASSERT_GT(c.SaveFile(file), 0);
    const QByteArray before = digest(file);
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(lots::evaluateFile(file, lots::kEvaluateAllNodes, true, o, e), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("  评定: 这一页评定: 不合格\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("  项目 B3\t测值 8\t合格 7\t不合格\t超过最大偏差\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("  B6\t检验批质量验收记录施工单位检查评定结果\t不合格\n"))) << qPrintable(out);
    EXPECT_EQ(digest(file), before);
    // --node is for projects only; a missing file is reported.
    EXPECT_EQ(lots::evaluateFile(file, -5, true, o, e), 2);
    EXPECT_EQ(lots::evaluateFile(tmp.file(QStringLiteral("无.CLL")), lots::kEvaluateAllNodes, true, o, e), 1);
}

TEST(EvaluateCommand, TheSampleProjectIsEvaluatedWhereItLies)
{
    const QString project = QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST");
    const QByteArray before = digest(project);
    QString out, err;
    QTextStream o(&out), e(&err);
    EXPECT_EQ(lots::evaluateFile(project, lots::kEvaluateAllNodes, true, o, e), 0) << qPrintable(err);
    EXPECT_TRUE(out.contains(QStringLiteral("模板安装检验批\n  评定: 这一页评定: 合格\n"))) << qPrintable(out.left(2000));
    EXPECT_EQ(digest(project), before);
    EXPECT_EQ(lots::evaluateFile(project, 123456, true, o, e), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("工程中没有找到节点 123456。")));
}

namespace {

// The 砖砌体 lot form as the library holds it: 轴线位移 in row 16 (0 … 10, rate 0.80, cap 1.5 ×
// 10 = 15), measured N16:W16, its 检查结果 X16; 表面平整度 in row 23 with the classes 清水 (H23,
// ≤ 5) and 混水 (J23, ≤ 8) chosen in H22 / J22, measured N23:W23, its 检查结果 X23.
constexpr int kFirst = 14, kResult = 24, kAxisRow = 16, kLevelRow = 17, kFlatRow = 23;

void brickLot(cell::TCell &c)
{
    ASSERT_TRUE(test::loadForm(test::installedForm(QStringLiteral("砖砌体检验批质量验收记录")), c));
    ASSERT_EQ(lots::DefinitionLookup::definitionAt(c, 0, 8, kAxisRow)->resultCell(), QPoint(kResult, kAxisRow));
}

void setRow(cell::TCell &c, int row, const QStringList &texts)
{
    for (int i = 0; i < texts.size(); ++i)
        c.SetCellString(kFirst + i, row, 0, texts.at(i));
}

// lumora --evaluate on the table saved as a file.
QString evaluated(const cell::TCell &c, const test::TempDir &tmp)
{
    const QString file = tmp.file(QStringLiteral("批.CLL"));
    cell::TCell copy;
    copy.ReadFromBuffer(const_cast<cell::TCell &>(c).SaveToBuffer());
    if (copy.SaveFile(file) <= 0)
        return QStringLiteral("not saved");
    QString out, err;
    QTextStream o(&out), e(&err);
    lots::evaluateFile(file, lots::kEvaluateAllNodes, true, o, e);
    return out + err;
}

QStringList split(const char *values)
{
    return QString::fromUtf8(values).split(u' ', Qt::SkipEmptyParts);
}

} // namespace

TEST(EvaluateCommand, EachMeasuredItemGetsItsVerdictInItsResultCell)
{
    struct Case {
        const char *name;
        const char *values;
        const char *result; // 检查结果 after the evaluation; the fill's "合格" stays without values
        const char *item;   // the item's line of --evaluate, empty when it has none
    } cases[] = {
        {"fails on the rate", "3 5 11 6 2 12 4 9", "不合格", "  项目 H16\t测值 8\t合格 6\t不合格\n"},
        {"fails on the cap", "3 4 5 6 2 7 3 16", "不合格", "  项目 H16\t测值 8\t合格 7\t不合格\t超过最大偏差\n"},
        {"passes", "3 4 5 6 2 7 3 12", "合格", "  项目 H16\t测值 8\t合格 7\t合格\n"},
        {"empty", "", "合格", ""},
    };
    test::TempDir tmp;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        const QString result = QString::fromUtf8(k.result);
        cell::TCell c;
        brickLot(c);
        c.SetCellString(kResult, kAxisRow, 0, QStringLiteral("合格")); // as the random fill leaves it
        setRow(c, kAxisRow, split(k.values));
        // --evaluate prints the item and the cell it wrote.
        const QString out = evaluated(c, tmp);
        EXPECT_TRUE(out.contains(QString::fromUtf8(k.item))) << qPrintable(out);
        EXPECT_EQ(out.contains(QStringLiteral("  X16\t检查结果\t") + result + u'\n'), *k.item != 0) << qPrintable(out);
        // F12 in the editor: the same routine on the table itself; one undo takes it back.
        const lots::PageEvaluation e = lots::LotEvaluation::PianchaPingDingExecute(c, true);
        EXPECT_EQ(c.GetCellString(kResult, kAxisRow, 0), result);
        if (result == QStringLiteral("不合格")) {
            EXPECT_EQ(e.message, QStringLiteral("这一页评定: 不合格"));
            c.Undo();
            EXPECT_EQ(c.GetCellString(kResult, kAxisRow, 0), QStringLiteral("合格"));
        }
        // A single edit: the last value typed evaluates the whole item into its result cell.
        cell::TCell d;
        brickLot(d);
        d.SetCellString(kResult, kAxisRow, 0, QStringLiteral("合格"));
        const QStringList values = split(k.values);
        setRow(d, kAxisRow, values);
        const int last = kFirst + std::max<int>(0, int(values.size()) - 1);
        lots::LotEvaluation::evaluateValue(d, 0, last, kAxisRow, true);
        EXPECT_EQ(d.GetCellString(kResult, kAxisRow, 0), result);
    }
    // The verdict follows the values both ways: a failing item corrected passes again.
    cell::TCell c;
    brickLot(c);
    setRow(c, kAxisRow, split("3 4 5 6 2 7 3 16"));
    lots::LotEvaluation::evaluateValue(c, 0, kFirst + 7, kAxisRow, true);
    EXPECT_EQ(c.GetCellString(kResult, kAxisRow, 0), QStringLiteral("不合格"));
    c.SetCellString(kFirst + 7, kAxisRow, 0, QStringLiteral("9"));
    lots::LotEvaluation::evaluateValue(c, 0, kFirst + 7, kAxisRow, true);
    EXPECT_EQ(c.GetCellString(kResult, kAxisRow, 0), QStringLiteral("合格"));
}

TEST(EvaluateCommand, AnUntickedClassWithValuesCannotBeComputedAndFailsThePage)
{
    test::TempDir tmp;
    cell::TCell c;
    brickLot(c);
    c.SetCellString(8, 22, 0, QString()); // neither 清水 nor 混水 ticked
    c.SetCellString(10, 22, 0, QString());
    setRow(c, kAxisRow, split("3 4 5"));
    // Without values the row stays out of the page, as before.
    QString out = evaluated(c, tmp);
    EXPECT_TRUE(out.contains(QStringLiteral("  评定: 这一页评定: 合格\n"))) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("H23"))) << qPrintable(out);
    // 13 mm is beyond the cap of either class: named, and the page is not 合格.
    setRow(c, kFlatRow, split("13"));
    out = evaluated(c, tmp);
    EXPECT_TRUE(out.contains(QStringLiteral("  评定: 这一页评定: 不合格; 无法计算的评定条件: H23 未选择适用类别\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("  项目 H23\t测值 1\t合格 0\t不合格\t未选择适用类别\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("  X23\t检查结果\t不合格\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("\t检验批质量验收记录施工单位检查评定结果\t不合格\n"))) << qPrintable(out);
    // The single edit judges it the same way.
    lots::LotEvaluation::evaluateValue(c, 0, kFirst, kFlatRow, true);
    EXPECT_EQ(c.GetCellString(kResult, kFlatRow, 0), QStringLiteral("不合格"));
    EXPECT_EQ(lots::LotMarks::markOf(c, kFirst, kFlatRow, 0), 1);
    // 混水 ticked: 13 ≤ 1.5 × 8 = 12 fails on the cap, and the item is judged by its limit.
    c.SetCellString(10, 22, 0, QStringLiteral("√"));
    setRow(c, kFlatRow, split("3 4 5 6 2 7 3 13"));
    out = evaluated(c, tmp);
    EXPECT_TRUE(out.contains(QStringLiteral("  项目 J23\t测值 8\t合格 7\t不合格\t超过最大偏差\n"))) << qPrintable(out);
    EXPECT_FALSE(out.contains(QStringLiteral("未选择适用类别"))) << qPrintable(out);
}

TEST(EvaluateCommand, TextsThatAreNotValuesAreListedAndNeverCounted)
{
    test::TempDir tmp;
    // Deviations (基础、墙、柱顶面标高, ±15): four values, three texts listed, "/" silent.
    cell::TCell c;
    brickLot(c);
    setRow(c, kLevelRow, {QStringLiteral("35.5MPa"), QStringLiteral("35.5 MPa"), QStringLiteral("３５．５"), QStringLiteral("-3mm"),
                          QStringLiteral("1e5"), QStringLiteral("10点9"), QStringLiteral("/"), QStringLiteral("合格")});
    QString out = evaluated(c, tmp);
    EXPECT_TRUE(out.contains(QStringLiteral("  项目 H17\t测值 4\t合格 1\t不合格\t超过最大偏差\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("; 未计入的单元格: R17 '1e5', S17 '10点9', U17 '合格'\n"))) << qPrintable(out);
    const lots::PageEvaluation e = lots::LotEvaluation::PianchaPingDingExecute(c, true);
    EXPECT_EQ(e.message, QStringLiteral("这一页评定: 不合格\n未计入的单元格: R17 '1e5', S17 '10点9', U17 '合格'"));
    EXPECT_EQ(e.skipped.count(), 3);

    // Concrete strength: the three ways of writing 35.5 count, so ten values take the
    // statistical method; the texts are listed.
    cell::TCell k;
    ASSERT_TRUE(test::loadForm(test::installedForm(QStringLiteral("混凝土试块强度统计、评定记录")), k));
    QList<QPoint> strengths;
    for (int r = 1; r < k.GetRows(0); ++r)
        for (int col = 1; col < k.GetCols(0); ++col)
            if (lots::DefinitionLookup::noteKey(k.GetCellNote(col, r, 0)) == QStringLiteral("混凝土强度评定强度值"))
                strengths << QPoint(col, r);
    ASSERT_GE(strengths.size(), 14);
    for (int col = 1; col < k.GetCols(0); ++col)
        for (int r = 1; r < k.GetRows(0); ++r)
            if (lots::DefinitionLookup::noteKey(k.GetCellNote(col, r, 0)) == QStringLiteral("混凝土强度评定强度等级"))
                k.SetCellString(col, r, 0, QStringLiteral("C30"));
    const QStringList texts{QStringLiteral("35.5MPa"), QStringLiteral("35.5 MPa"), QStringLiteral("３５．５"), QStringLiteral("36"),
                            QStringLiteral("34.8"), QStringLiteral("37.2"), QStringLiteral("35"), QStringLiteral("36.4"),
                            QStringLiteral("35.9"), QStringLiteral("34.6"), QStringLiteral("1e5"), QStringLiteral("10点9"),
                            QStringLiteral("/"), QStringLiteral("合格")};
    for (int i = 0; i < texts.size(); ++i)
        k.SetCellString(strengths.at(i).x(), strengths.at(i).y(), 0, texts.at(i));
    out = evaluated(k, tmp);
    EXPECT_TRUE(out.contains(QStringLiteral("\t混凝土强度评定组数\t10\n"))) << qPrintable(out);
    EXPECT_TRUE(out.contains(QStringLiteral("\t混凝土强度评定λ1\t1.15\n"))) << qPrintable(out);
    const QString listed = QStringLiteral("  混凝土强度: 未计入的单元格: %1 '1e5', %2 '10点9', %3 '合格'\n")
                               .arg(lots::AssessDefinition::cellName(strengths.at(10).x(), strengths.at(10).y()),
                                    lots::AssessDefinition::cellName(strengths.at(11).x(), strengths.at(11).y()),
                                    lots::AssessDefinition::cellName(strengths.at(13).x(), strengths.at(13).y()));
    EXPECT_TRUE(out.contains(listed)) << qPrintable(out);
}
