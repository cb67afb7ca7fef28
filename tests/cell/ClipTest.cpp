// Clips: copy with formats, paste, the format painter and the clipboard format.
#include "ClipSeeds.h"

#include "cell/TCell.h"

#include <gtest/gtest.h>

#include <QCborStreamWriter>

using namespace lumora::cell;

namespace {

// A 3 × 2 source with text, number, formula, looks, a merge, a note, a tip and a read-only cell.
void fillSource(TCell &c)
{
    c.SetCellString(1, 1, 0, QStringLiteral("名称"));
    c.SetCellFont(1, 1, 0, c.FindFontIndex(QStringLiteral("黑体"), 1));
    c.SetCellFontSize(1, 1, 0, 14);
    c.SetCellFontStyle(1, 1, 0, FontBold | FontItalic);
    c.SetCellTextColor(1, 1, 0, c.FindColorIndex(0x0000FF, 1));
    c.SetCellBorder(1, 1, 0, BorderBottom, 4, c.FindColorIndex(0x00FF00, 1));
    c.SetCellDouble(2, 1, 0, 12.5);
    c.SetCellDigital(2, 1, 0, 2);
    c.SetFormula(3, 1, 0, QStringLiteral("B1*2+$B$1"));
    c.MergeCells(1, 2, 2, 2, 0);
    c.SetCellString(1, 2, 0, QStringLiteral("合并"));
    c.SetCellNote(3, 2, 0, QStringLiteral("定义"));
    c.SetCellTip(3, 2, 0, QStringLiteral("提示"));
    c.SetCellInput(3, 2, 0, 3);
    c.SetCellHyperlink(2, 1, 0, QStringLiteral("http://example.invalid/"));
}

} // namespace

TEST(CellClip, CopyAndPasteKeepValuesLooksMergesButNotDefinitions)
{
    TCell src;
    fillSource(src);
    const CellClip clip = src.CopyRange(1, 1, 3, 2, 0);
    ASSERT_EQ(clip.cols, 3);
    ASSERT_EQ(clip.rows, 2);
    ASSERT_EQ(clip.merges.size(), 1);

    // Through the clipboard format into another document with other tables.
    const std::optional<CellClip> read = CellClip::fromMimeData(clip.toMimeData());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->cells, clip.cells);
    EXPECT_EQ(read->merges, clip.merges);
    EXPECT_EQ(read->colWidths, clip.colWidths);
    EXPECT_EQ(read->originCol, 1);

    TCell dst;
    dst.FindFontIndex(QStringLiteral("楷体"), 1);
    dst.FindColorIndex(0x123456, 1);
    dst.MergeCells(3, 5, 4, 6, 0);  // overlaps the pasted merge at (3,6)-(4,6)
    dst.SetCellString(4, 5, 0, QStringLiteral("只读"));
    dst.SetCellInput(4, 5, 0, InputReadOnly);
    dst.DiscardUndo();
    const Book before = dst.book();
    QString error;
    ASSERT_EQ(dst.PasteClip(*read, 3, 5, 0, TCell::PasteAll, &error), 1) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(dst.GetCellString(3, 5, 0), QStringLiteral("名称"));
    EXPECT_EQ(dst.GetFontName(dst.GetCellFont(3, 5, 0)), QStringLiteral("黑体"));
    EXPECT_EQ(dst.GetCellFontSize(3, 5, 0), 14);
    EXPECT_EQ(dst.GetCellFontStyle(3, 5, 0), FontBold | FontItalic);
    EXPECT_EQ(dst.GetColor(dst.GetCellTextColor(3, 5, 0)), 0x0000FF);
    EXPECT_EQ(dst.GetCellBorder(3, 5, 0, BorderBottom), 4);
    EXPECT_EQ(dst.GetColor(dst.GetCellBorderColor(3, 5, 0, BorderBottom)), 0x00FF00);
    // The read-only target keeps its own.
    EXPECT_EQ(dst.GetCellString(4, 5, 0), QStringLiteral("只读"));
    // The formula moved by the distance pasted, its "$" part stayed; computed from the cell.
    EXPECT_EQ(dst.GetFormula(5, 5, 0), QStringLiteral("D5*2+$B$1"));
    // Merges: the old overlapping one went, the clip's came, none overlap.
    int a, b, d, e;
    ASSERT_EQ(dst.GetMergeRange(3, 6, 0, a, b, d, e), 1);
    EXPECT_EQ(QList<int>({a, b, d, e}), QList<int>({3, 6, 4, 6}));
    EXPECT_EQ(dst.GetMergeRange(3, 5, 0, a, b, d, e), 0);
    // Definitions only for those allowed.
    EXPECT_EQ(dst.GetCellNote(5, 6, 0), QString());
    EXPECT_EQ(dst.GetCellTip(5, 6, 0), QString());
    EXPECT_EQ(dst.GetCellInput(5, 6, 0), 0);
    ASSERT_EQ(dst.PasteClip(*read, 3, 5, 0, TCell::PasteDefinitions), 1);
    EXPECT_EQ(dst.GetCellNote(5, 6, 0), QStringLiteral("定义"));
    EXPECT_EQ(dst.GetCellInput(5, 6, 0), 3);
    // Each paste is one step.
    dst.Undo();
    dst.Undo();
    EXPECT_TRUE(dst.book() == before);
}

TEST(CellClip, PasteParts)
{
    TCell src;
    fillSource(src);
    const CellClip clip = src.CopyRange(1, 1, 3, 1, 0);
    TCell dst;
    dst.SetCellString(1, 1, 0, QStringLiteral("old"));
    dst.SetCellFontSize(1, 1, 0, 30);
    dst.SetFormula(2, 1, 0, QStringLiteral("1+1"));
    ASSERT_EQ(dst.PasteClip(clip, 1, 1, 0, TCell::PasteValues), 1);
    EXPECT_EQ(dst.GetCellString(1, 1, 0), QStringLiteral("名称"));
    EXPECT_EQ(dst.GetCellFontSize(1, 1, 0), 30);
    EXPECT_EQ(dst.GetFormula(2, 1, 0), QString());  // the value replaced the formula
    EXPECT_EQ(dst.GetFormula(3, 1, 0), QString());
    TCell looks;
    looks.SetCellString(1, 1, 0, QStringLiteral("old"));
    ASSERT_EQ(looks.PasteClip(clip, 1, 1, 0, TCell::PasteFormats), 1);
    EXPECT_EQ(looks.GetCellString(1, 1, 0), QStringLiteral("old"));
    EXPECT_EQ(looks.GetCellFontSize(1, 1, 0), 14);
    EXPECT_EQ(looks.GetCellDigital(2, 1, 0), 2);
}

TEST(CellClip, PastePastTheLimitsIsRefusedWhole)
{
    TCell src;
    fillSource(src);
    const CellClip clip = src.CopyRange(1, 1, 3, 2, 0);
    TCell dst;
    dst.DiscardUndo();
    const Book before = dst.book();
    QString error;
    EXPECT_EQ(dst.PasteClip(clip, 4094, 1, 0, TCell::PasteAll, &error), 0);
    EXPECT_TRUE(error.startsWith(QStringLiteral("粘贴区域超出表格的最大范围"))) << error.toStdString();
    EXPECT_EQ(dst.PasteClip(clip, 1, 65535, 0, TCell::PasteAll, &error), 0);
    EXPECT_TRUE(dst.book() == before);
    EXPECT_FALSE(dst.CanUndo());
    // Inside the limits the sheet grows to take the clip.
    ASSERT_EQ(dst.PasteClip(clip, 20, 30, 0, TCell::PasteAll, &error), 1);
    EXPECT_EQ(dst.GetCols(0), 23);
    EXPECT_EQ(dst.GetRows(0), 32);
    EXPECT_EQ(dst.GetCellString(20, 30, 0), QStringLiteral("名称"));
    // A protected sheet refuses.
    dst.ProtectSheet(0, QStringLiteral("x"));
    EXPECT_EQ(dst.PasteClip(clip, 1, 1, 0, TCell::PasteAll, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    // A clip whose cells do not match its size is refused.
    CellClip bad = clip;
    bad.cells.removeLast();
    EXPECT_EQ(dst.PasteClip(bad, 1, 1, 1, TCell::PasteAll), 0);
    // So is a number no cell may hold, and the clipboard reader refuses it too.
    CellClip nan = clip;
    nan.cells[1].number = std::numeric_limits<double>::quiet_NaN();
    dst.UnProtectSheet(0, QStringLiteral("x"));
    EXPECT_EQ(dst.PasteClip(nan, 1, 1, 0, TCell::PasteAll), 0);
    EXPECT_FALSE(CellClip::fromMimeData(nan.toMimeData()).has_value());
}

TEST(CellClip, FormatPainterTilesLooksAndSkipsReadOnly)
{
    TCell c;
    c.SetCellFontStyle(1, 1, 0, FontBold);
    c.SetCellFontSize(2, 1, 0, 20);
    c.SetCellString(3, 3, 0, QStringLiteral("值"));
    c.SetCellInput(4, 4, 0, InputReadOnly);
    const CellClip clip = c.CopyRange(1, 1, 2, 1, 0);
    c.DiscardUndo();
    ASSERT_EQ(c.ApplyFormats(clip, 3, 3, 7, 4, 0), 1);
    for (int r = 3; r <= 4; ++r)
        for (int col = 3; col <= 7; ++col) {
            SCOPED_TRACE(testing::Message() << col << "," << r);
            if (col == 4 && r == 4) {
                EXPECT_EQ(c.GetCellFontSize(col, r, 0), 10);
                continue;
            }
            const bool first = (col - 3) % 2 == 0;
            EXPECT_EQ(c.GetCellFontStyle(col, r, 0), first ? FontBold : 0);
            EXPECT_EQ(c.GetCellFontSize(col, r, 0), first ? 10 : 20);
        }
    EXPECT_EQ(c.GetCellString(3, 3, 0), QStringLiteral("值"));
    c.Undo();
    EXPECT_EQ(c.GetCellFontStyle(3, 3, 0), 0);
    EXPECT_FALSE(c.CanUndo());
}

// Anything may be on a clipboard: foreign, damaged, truncated or oversized data gives nothing
// and a message, never a crash.
TEST(CellClip, ReaderRefusesForeignAndDamagedData)
{
    TCell src;
    fillSource(src);
    const QByteArray good = src.CopyRange(1, 1, 3, 2, 0).toMimeData();
    QString error;
    for (const QByteArray &foreign : {QByteArray(), QByteArray("名称\t12.5\n"), QByteArray("\xa0"),
                                      QByteArray("\x83\x61\x61\x01\xa0")}) {
        EXPECT_FALSE(CellClip::fromMimeData(foreign, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
    }
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_FALSE(CellClip::fromMimeData(good.left(n), &error).has_value()) << n;
    EXPECT_FALSE(CellClip::fromMimeData(good + '\0', &error).has_value());
    // Every single byte changed: refused or read into a consistent clip.
    for (qsizetype i = 0; i < good.size(); ++i)
        for (char x : {'\x00', '\xff', '\x1b', '\x7f'}) {
            QByteArray bad = good;
            bad[i] = x;
            const auto clip = CellClip::fromMimeData(bad);
            if (clip) {
                EXPECT_EQ(clip->cells.size(), qsizetype(clip->cols) * clip->rows);
                EXPECT_EQ(clip->colWidths.size(), clip->cols);
            }
        }
    // Oversized and newer clips.
    auto make = [](int version, int cols, int rows) {
        QByteArray out;
        QCborStreamWriter w(&out);
        w.startArray(3);
        w.append(QLatin1StringView("LumoraClip"));
        w.append(qint64(version));
        w.startMap(1);
        w.append(QLatin1StringView("size"));
        w.startArray(2);
        w.append(qint64(cols));
        w.append(qint64(rows));
        w.endArray();
        w.endMap();
        w.endArray();
        return out;
    };
    EXPECT_FALSE(CellClip::fromMimeData(make(2, 1, 1), &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("较新"))) << error.toStdString();
    EXPECT_FALSE(CellClip::fromMimeData(make(1, 4095, 65535), &error).has_value());
    EXPECT_FALSE(CellClip::fromMimeData(make(1, 1, 1), &error).has_value());  // no cells
}

// The fuzzer's seed clips, made by the copy code, must stay readable as the format evolves.
TEST(CellClip, FuzzSeedsRead)
{
    const auto seeds = lumora::fuzzseeds::clipSeeds();
    ASSERT_EQ(seeds.size(), 3);
    for (const auto &[name, data] : seeds) {
        QString error;
        const auto clip = CellClip::fromMimeData(data, &error);
        ASSERT_TRUE(clip.has_value()) << name.toStdString() << ": " << error.toStdString();
        EXPECT_LT(data.size(), 4096) << name.toStdString();
        TCell c;
        EXPECT_EQ(c.PasteClip(*clip, 1, 1, 0, TCell::PasteAll | TCell::PasteDefinitions), 1);
    }
}
