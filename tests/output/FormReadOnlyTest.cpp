// The installed forms mark their own texts read-only, so that "套打印用户填写内容" prints what the
// clerk filled in and leaves the pre-printed labels out.
#include "../../tools/mkdata/FormSource.h"

#include "cell/TCell.h"

#include <gtest/gtest.h>

using namespace lumora;

TEST(FormReadOnly, FixedTextsAreReadOnlyAndFilledCellsStayEditable)
{
    const QString source = QStringLiteral(
        "form \"样表\"\nfolder 验收记录\ngrid 6 4\ncols 6*20\nrows 4*8\n"
        "cell A1:F1 \"模板安装检验批质量验收记录\" bold\n"   // heading
        "cell A2 \"验收部位\"\n"                              // label
        "cell B2:F2 note=\"部位\"\n"                          // filled by the program
        "cell A3 \"施工日期\"\n"
        "cell B3 \"年 月 日\" note=\"日期\"\n"                // text, but the program fills it
        "cell C3 \"√\" list=\"√|×\"\n"                       // a drop-down keeps its input
        "cell D3 \"说明\" input=normal\n"                        // the form asks for an editable cell
        "cell A4 \"\"\n");
    mkdata::FormSource form;
    QString error;
    ASSERT_TRUE(mkdata::parseFormText(QStringLiteral("x.form"), source, &form, &error))
        << qPrintable(error);
    cell::TCell c;
    ASSERT_TRUE(mkdata::buildForm(form, c, &error)) << qPrintable(error);
    const struct {
        int col, row, input;
    } cases[] = {
        {1, 1, 5}, {1, 2, 5}, {2, 2, 0}, {1, 3, 5}, {2, 3, 0}, {3, 3, 3}, {4, 3, 0}, {1, 4, 0},
    };
    for (const auto &k : cases)
        EXPECT_EQ(c.GetCellInput(k.col, k.row, 0), k.input) << k.col << ',' << k.row;
}
