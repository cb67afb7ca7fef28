// lumora --evaluate: a table file and the sample project, read where they lie and left unchanged.
#include "LotFixtures.h"

#include "lots/LotEvaluateCommand.h"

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
