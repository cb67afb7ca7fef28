// The summary forms are refused at build time, naming file and line, when a mark the statistics
// fill them by is missing or misplaced; the installed ones carry every mark.
#include "FormSource.h"
#include "SummaryMarks.h"

#include <gtest/gtest.h>

#include <QDir>

using namespace lumora;

TEST(SummaryMarks, ASummaryFormWithoutItsMarksIsRefused)
{
    // A 分项 list: 表头 in A1, 部位 in C2 (first data row), 结果 right of it, 结尾 left of 部位
    // on the last data row.
    const QString head = QStringLiteral("form \"汇总\"\ntype %1\nfolder 验收记录\ngrid 5 4\ncols 5*20\nrows 4*8\n");
    const QString title = QStringLiteral("cell A1 note=\"表头\"\n");
    const QString position = QStringLiteral("cell C2 note=\"部位\"\n");
    const QString end = QStringLiteral("cell B4 note=\"结尾\"\n");
    struct Case {
        int type;
        QString body;
        QString error; // empty: accepted
    } cases[] = {
        {34, title + position + end + QStringLiteral("cell D2 note=\"结果\"\n"), QString()},
        {33, title + position + end + QStringLiteral("cell D2 note=\"数量\"\n"), QString()},
        {2, QString(), QString()}, // not a summary
        {34, title + end + QStringLiteral("cell D2 note=\"结果\"\n"), QStringLiteral("x.form:1: a summary form needs a cell noted \"部位\"")},
        {34, position + end + QStringLiteral("cell D2 note=\"结果\"\n"), QStringLiteral("x.form:1: a summary form needs a cell noted \"表头\"")},
        {34, title + position + QStringLiteral("cell D2 note=\"结果\"\n"), QStringLiteral("x.form:8: a summary form needs \"结尾\"")},
        {34, title + position + QStringLiteral("cell A4 note=\"结尾\"\ncell D2 note=\"结果\"\n"), QStringLiteral("x.form:9: a summary form needs \"结尾\"")},
        {34, title + position + end + QStringLiteral("cell D3 note=\"结果\"\n"), QStringLiteral("x.form:10: \"结果\" belongs right of \"部位\"")},
        {32, title + position + end + QStringLiteral("cell D2 note=\"结果\"\n"), QStringLiteral("x.form:8: \"数量\" belongs right of \"部位\"")},
    };
    for (const Case &c : cases) {
        mkdata::FormSource form;
        QString error;
        ASSERT_TRUE(mkdata::parseFormText(QStringLiteral("x.form"), head.arg(c.type) + c.body, &form, &error)) << qPrintable(error);
        const bool ok = mkdata::checkSummaryMarks(form, &error);
        EXPECT_EQ(ok, c.error.isEmpty()) << qPrintable(c.body);
        if (!c.error.isEmpty())
            EXPECT_TRUE(error.startsWith(c.error)) << qPrintable(error);
    }
}

TEST(SummaryMarks, TheInstalledSummaryFormsCarryTheirMarks)
{
    const QDir forms(QStringLiteral(LUMORA_TEST_DATA_DIR "/../../data/forms"));
    int summaries = 0;
    for (const QString &name : forms.entryList({QStringLiteral("*.form")}, QDir::Files)) {
        mkdata::FormSource form;
        QString error;
        ASSERT_TRUE(mkdata::parseFormSource(forms.filePath(name), &form, &error)) << qPrintable(error);
        EXPECT_TRUE(mkdata::checkSummaryMarks(form, &error)) << qPrintable(error);
        summaries += form.nodeType >= 32 && form.nodeType <= 34 ? 1 : 0;
    }
    EXPECT_EQ(summaries, 3);
}
