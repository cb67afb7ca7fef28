// PDF output read back by the PDF tools: its text is searchable Chinese, and its lines land
// where the sheet says, to the fifth of a millimetre.
#include "FormFixture.h"

#include "cell/render/CellExport.h"
#include "cell/render/SheetGeometry.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>

using namespace lumora::cell;
using lumora::test::buildQualityForm;

namespace {

bool run(const QString &program, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return false;
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// Centres (in pixels) of the dark runs along a line of pixels.
QList<double> darkRuns(const QImage &image, bool horizontal, int fixed, int from, int to)
{
    QList<double> centres;
    int start = -1;
    for (int i = from; i <= to; ++i) {
        const bool dark = i < to
            && qGray(horizontal ? image.pixel(i, fixed) : image.pixel(fixed, i)) < 128;
        if (dark && start < 0)
            start = i;
        if (!dark && start >= 0) {
            centres.append((start + i) / 2.0);  // pixels start … i-1, centre at (start+i)/2
            start = -1;
        }
    }
    return centres;
}

class PdfExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "poppler-utils are not installed";
        buildQualityForm(mCell);
        mPdf = mDir.file(QStringLiteral("form.pdf"));
        QString error;
        ASSERT_TRUE(exportBookToPdf(mCell.book(), mPdf, 0, &error)) << error.toStdString();
    }

    lumora::test::TempDir mDir;
    TCell mCell;
    QString mPdf;
};

} // namespace

TEST_F(PdfExport, ChineseTextComesBackExactly)
{
    QByteArray text;
    ASSERT_TRUE(run(QStringLiteral("pdftotext"), {mPdf, QStringLiteral("-")}, &text));
    QString plain = QString::fromUtf8(text);
    plain.remove(QRegularExpression(QStringLiteral("\\s")));
    for (const QString &expected : lumora::test::qualityFormTexts())
        EXPECT_TRUE(plain.contains(expected)) << expected.toStdString() << " not in: "
                                              << plain.toStdString();
    QByteArray info;
    ASSERT_TRUE(run(QStringLiteral("pdfinfo"), {mPdf}, &info));
    EXPECT_TRUE(info.contains("Pages:           1")) << info.constData();
    EXPECT_TRUE(info.contains("595 x 842") || info.contains("595.28 x 841.89"))
        << info.constData();
}

TEST_F(PdfExport, CellEdgesLandWithinAFifthOfAMillimetre)
{
    constexpr int dpi = 600;
    const QString prefix = mDir.file(QStringLiteral("page"));
    ASSERT_TRUE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                                 QStringLiteral("-gray"), QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile"), mPdf, prefix}));
    QImageReader::setAllocationLimit(512);
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    const double pxPerMm = dpi / 25.4;
    const SheetGeometry geo(*mCell.book().sheet(0));
    const double left = 20.0, top = 25.0;  // margins of the form

    auto nearest = [](const QList<double> &runs, double want) {
        double best = 1e9;
        for (double r : runs)
            if (qAbs(r - want) < qAbs(best - want))
                best = r;
        return best;
    };

    double worst = 0;
    // Vertical lines across the last (empty, bordered) row: every column edge.
    const double rowMid = top + (geo.rowPos(lumora::test::kLastFormRow)
                                 + geo.rowHeight(lumora::test::kLastFormRow) / 2.0) / 100.0;
    const QList<double> xs = darkRuns(page, true, int(rowMid * pxPerMm), 0, page.width());
    for (int c = 1; c <= 7; ++c) {
        const double want = left + geo.colPos(c) / 100.0;
        const double got = (nearest(xs, want * pxPerMm) + 0.5) / pxPerMm;
        EXPECT_NEAR(got, want, 0.2) << "edge before column " << c;
        worst = qMax(worst, qAbs(got - want));
    }

    // Horizontal lines down the empty remark column: every row edge from row 3 to the end.
    const double colMid = left + (geo.colPos(lumora::test::kRemarkCol)
                                  + geo.colWidth(lumora::test::kRemarkCol) / 2.0) / 100.0;
    const QList<double> ys = darkRuns(page, false, int(colMid * pxPerMm), 0, page.height());
    for (int r = lumora::test::kFirstEmptyRow; r <= lumora::test::kLastFormRow + 1; ++r) {
        if (r == 7)
            continue;  // row 7 is merged across: no edge inside it, its text is there
        const double want = top + geo.rowPos(r) / 100.0;
        const double got = (nearest(ys, want * pxPerMm) + 0.5) / pxPerMm;
        EXPECT_NEAR(got, want, 0.2) << "edge above row " << r;
        worst = qMax(worst, qAbs(got - want));
    }
    RecordProperty("worstDeviationMm", QByteArray::number(worst, 'f', 3).toStdString());
    std::printf("worst deviation of a cell edge: %.3f mm\n", worst);
}

TEST_F(PdfExport, AllSheetsAndManyPages)
{
    // A second sheet of 30 rows of 20 mm: three more pages, landscape is kept per sheet.
    mCell.InsertSheet(1, 1);
    mCell.SetCols(3, 1);
    mCell.SetRows(31, 1);
    for (int r = 1; r <= 30; ++r) {
        mCell.SetRowHeight(0, 200, r, 1);
        mCell.SetCellString(1, r, 1, QStringLiteral("第%1行").arg(r));
    }
    const QString all = mDir.file(QStringLiteral("all.pdf"));
    QString error;
    ASSERT_TRUE(exportBookToPdf(mCell.book(), all, -1, &error)) << error.toStdString();
    QByteArray info;
    ASSERT_TRUE(run(QStringLiteral("pdfinfo"), {all}, &info));
    EXPECT_TRUE(info.contains("Pages:           4")) << info.constData();
    QByteArray text;
    ASSERT_TRUE(run(QStringLiteral("pdftotext"), {all, QStringLiteral("-")}, &text));
    EXPECT_TRUE(QString::fromUtf8(text).contains(QStringLiteral("第30行")));
}

// Printing onto pre-printed paper: without the form's lines and backgrounds, and without the
// cells that are hidden from printing, while the typed values still land in place.
TEST_F(PdfExport, PreprintedPaperLeavesOutLinesAndHiddenCells)
{
    mCell.SetCurSheet(0);
    mCell.PrintPara(0, 1, 0, 0);
    mCell.SetCellPrintHide(1, 1, 0, true);  // the title is on the paper already
    const QString pdf = mDir.file(QStringLiteral("values.pdf"));
    QString error;
    ASSERT_TRUE(exportBookToPdf(mCell.book(), pdf, 0, &error)) << error.toStdString();
    QByteArray text;
    ASSERT_TRUE(run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text));
    const QString plain = QString::fromUtf8(text);
    EXPECT_FALSE(plain.contains(QStringLiteral("混凝土结构检验批质量验收记录")));
    EXPECT_TRUE(plain.contains(QStringLiteral("轴线位置")));

    const QString prefix = mDir.file(QStringLiteral("values"));
    ASSERT_TRUE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"),
                                                 QStringLiteral("-gray"), QStringLiteral("-png"),
                                                 QStringLiteral("-singlefile"), pdf, prefix}));
    const QImage page(prefix + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    // Across the empty last row no line is left: the row is blank paper.
    const SheetGeometry geo(*mCell.book().sheet(0));
    const double rowMid = 25.0 + (geo.rowPos(lumora::test::kLastFormRow)
                                  + geo.rowHeight(lumora::test::kLastFormRow) / 2.0) / 100.0;
    EXPECT_TRUE(darkRuns(page, true, int(rowMid * 100 / 25.4), 0, page.width()).isEmpty());
}
