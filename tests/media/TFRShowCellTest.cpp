// The clean-up window "清理文件" offscreen: "开始" runs once and is disabled meanwhile, "关闭" or
// closing the window during a run only asks the run to stop and the window closes after it,
// and the report lands in the control.
#include "cell/TCell.h"
#include "media/ui/TFRShowCell.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

using lumora::media::ui::TFRShowCell;

namespace {

// Runs the same run twice, stopping it once through the close button and once by closing the
// window itself, each time while runCleanup is still inside its loop.
TEST(TFRShowCell, CloseDuringARunStopsItAfterTheCurrentTable)
{
    for (const bool byButton : {true, false}) {
        TFRShowCell window;
        window.show();
        EXPECT_EQ(window.windowTitle(), QStringLiteral("清理文件"));
        EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
        int runs = 0, tables = 0;
        bool startDisabled = true, stillShown = true;
        // start() calls this hook, and runs reaching only 1 shows that the extra start click made
        // inside it never enters it a second time.
        window.runCleanup = [&] {
            ++runs;
            lumora::cell::TCell table;
            table.SetCellString(1, 1, 0, QStringLiteral("表"));
            for (int i = 1; i <= 100; ++i) {
                window.showTable(table, i, 100, QStringLiteral("表%1").arg(i));
                // The close request comes after tables has reached 3, so progress for table 4
                // returns false and the loop leaves before counting that table.
                if (!window.progress(i, 100, QStringLiteral("表%1").arg(i)))
                    break;
                ++tables;
                startDisabled = startDisabled && !window.startButton()->isEnabled();
                window.startButton()->click();  // a second start is refused
                if (i == 3) {
                    if (byButton)
                        window.closeButton()->click();
                    else
                        window.close();
                    stillShown = stillShown && window.isVisible();
                }
            }
        };
        // start() returns only after the hook has finished, so every check below sees the finished
        // run.
        window.start();
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(tables, 3) << "stopped at the next table after the request";
        EXPECT_TRUE(startDisabled);
        EXPECT_TRUE(stillShown) << "the window stays while its run owns the control";
        EXPECT_FALSE(window.isVisible()) << "and closes when the run has ended";
        EXPECT_FALSE(window.running());
    }
}

TEST(TFRShowCell, TheReportFillsTheControl)
{
    TFRShowCell window;
    // The headers land in row 1 and each following row in the next row, one column per value: the
    // "3" of the first row is column 2, row 2.
    window.showReport({QStringLiteral("表格"), QStringLiteral("删除图片")},
                      {{QStringLiteral("表1"), QStringLiteral("3")}, {QStringLiteral("合计"), QStringLiteral("3")}});
    const lumora::cell::TCell &c = window.control();
    EXPECT_EQ(c.GetCellString(1, 1, 0), QStringLiteral("表格"));
    EXPECT_EQ(c.GetCellString(2, 2, 0), QStringLiteral("3"));
    EXPECT_EQ(c.GetCellString(1, 3, 0), QStringLiteral("合计"));
    EXPECT_FALSE(c.IsModified());
}

} // namespace
