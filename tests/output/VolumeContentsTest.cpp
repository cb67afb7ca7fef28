// The volume table of contents filled from the installed form: pages of K rows, running
// numbers, the page-number text, remarks and 页次; a form lacking a definition is refused
// before anything is written.
#include "cell/TCell.h"
#include "output/VolumeContents.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <utility>

using namespace lumora;

namespace {

// The installed form's cells: 序号 A3, 文件题名 D3, 页次 F3, 备注 G3, 结尾 A22, 页码 E23.
constexpr int kNumberCol = 1, kTitleCol = 4, kStartCol = 6, kRemarkCol = 7;
constexpr int kFirstRow = 3, kLastRow = 22, kPageCol = 5, kPageRow = 23;

// Loads the installed form into `form`.
void loadInstalledForm(cell::TCell &form)
{
    EXPECT_GT(form.OpenFile(QStringLiteral(LUMORA_STAGE_DIR "/Volume/组卷目录表.cll")), 0);
}

QList<VolumeContents::Entry> titles(int n)
{
    QList<VolumeContents::Entry> entries;
    for (int i = 1; i <= n; ++i)
        entries.append({QStringLiteral("文件%1").arg(i), i % 10 == 0 ? 7 : 5, i % 10 == 0 ? 0 : 2 * i - 1,
                        i == 5 ? QStringLiteral("附件") : QString()});
    return entries;
}

} // namespace

TEST(VolumeContents, FortyOneTitlesFillThreePagesOfTwenty)
{
    cell::TCell form;
    loadInstalledForm(form);
    QString error;
    ASSERT_TRUE(VolumeContents::checkForm(form, &error)) << error.toStdString();
    ASSERT_TRUE(VolumeContents::fill(form, titles(41), &error)) << error.toStdString();

    ASSERT_EQ(form.GetTotalSheets(), 3);
    EXPECT_EQ(form.GetCurSheet(), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(form.GetSheetLabel(k), QString::number(k + 1));
        EXPECT_EQ(form.GetCellString(kPageCol, kPageRow, k), QStringLiteral("共3页 第%1页").arg(k + 1));
        // The form's own headings stay on every page.
        EXPECT_EQ(form.GetCellString(4, 2, k).remove(u' '), QStringLiteral("文件题名"));
    }
    for (int i = 1; i <= 41; ++i) {
        const int sheet = (i - 1) / 20;
        const int row = kFirstRow + (i - 1) % 20;
        SCOPED_TRACE(i);
        EXPECT_EQ(form.GetCellString(kNumberCol, row, sheet), QString::number(i));
        EXPECT_EQ(form.GetCellString(kTitleCol, row, sheet), QStringLiteral("文件%1").arg(i));
        const bool folder = i % 10 == 0;
        EXPECT_EQ(form.GetCellString(kStartCol, row, sheet), folder ? QString() : QString::number(2 * i - 1));
        EXPECT_EQ(form.GetCellString(kRemarkCol, row, sheet),
                  folder ? QStringLiteral("目录") : i == 5 ? QStringLiteral("附件") : QString());
    }
    // The last page holds one title; its other rows stay blank.
    for (int row = kFirstRow + 1; row <= kLastRow; ++row) {
        EXPECT_TRUE(form.GetCellString(kNumberCol, row, 2).isEmpty()) << row;
        EXPECT_TRUE(form.GetCellString(kTitleCol, row, 2).isEmpty()) << row;
    }

    // The whole fill is one step of the editor's undo.
    form.Undo();
    EXPECT_EQ(form.GetTotalSheets(), 1);
    EXPECT_TRUE(form.GetCellString(kTitleCol, kFirstRow, 0).isEmpty());
}

TEST(VolumeContents, ExactMultiplesAndOneTitle)
{
    for (const auto &[n, sheets] :
         std::initializer_list<std::pair<int, int>>{{1, 1}, {20, 1}, {21, 2}, {40, 2}, {1000, 50}}) {
        cell::TCell form;
        loadInstalledForm(form);
        QString error;
        ASSERT_TRUE(VolumeContents::fill(form, titles(n), &error)) << error.toStdString();
        EXPECT_EQ(form.GetTotalSheets(), sheets) << n;
        EXPECT_EQ(form.GetCellString(kPageCol, kPageRow, sheets - 1),
                  QStringLiteral("共%1页 第%1页").arg(sheets))
            << n;
        EXPECT_EQ(form.GetCellString(kNumberCol, kFirstRow + (n - 1) % 20, sheets - 1), QString::number(n));
    }
}

// A form lacking a required definition (or whose 结尾 lies above 序号, leaving no row) is refused
// with the missing names and left as it was; the optional ones may be missing.
TEST(VolumeContents, FormWithoutARequiredDefinitionIsRefused)
{
    struct Case {
        const char *what;
        QList<std::tuple<int, int, QString>> notes;   // col, row, new note
        QString missing;                              // empty: accepted
    };
    const QList<Case> cases{
        {"no 结尾", {{1, 22, QString()}}, QStringLiteral("结尾")},
        {"no 序号", {{1, 3, QString()}}, QStringLiteral("序号")},
        {"no 文件题名", {{4, 3, QString()}}, QStringLiteral("文件题名")},
        {"none", {{1, 3, QString()}, {4, 3, QString()}, {1, 22, QString()}}, QStringLiteral("序号,文件题名,结尾")},
        {"结尾 above 序号", {{1, 22, QString()}, {1, 2, QStringLiteral("结尾")}}, QStringLiteral("结尾")},
        {"no optional notes", {{5, 23, QString()}, {7, 3, QString()}, {6, 3, QString()}}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        cell::TCell form;
        loadInstalledForm(form);
        for (const auto &[col, row, note] : c.notes)
            form.SetCellNote(col, row, 0, note);
        const QByteArray before = form.SaveToBuffer();
        QString error;
        const bool checked = VolumeContents::checkForm(form, &error);
        const bool filled = VolumeContents::fill(form, titles(41), &error);
        if (c.missing.isEmpty()) {
            EXPECT_TRUE(checked && filled) << error.toStdString();
            EXPECT_EQ(form.GetTotalSheets(), 3);
            EXPECT_EQ(form.GetCellString(kTitleCol, kFirstRow, 2), QStringLiteral("文件41"));
            continue;
        }
        EXPECT_FALSE(checked);
        EXPECT_FALSE(filled);
        EXPECT_EQ(error, QStringLiteral("目录表格式不正确,缺少单元格定义:") + c.missing);
        EXPECT_EQ(form.SaveToBuffer(), before);
    }
}
