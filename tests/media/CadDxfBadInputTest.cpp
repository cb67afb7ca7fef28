// Files that are no DXF, or DXF files with hostile content: refused with the file's name and the
// reason (the drawing shown stays), or read with what was bounded, skipped or replaced counted.
#include "media/cad/CadDrawing.h"
#include "media/cad/CadRenderer.h"
#include "media/cad/DxfReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using namespace lumora::media::cad;

namespace {

// Wraps an entity body in a minimal file: a header with AC1015 and the ANSI_936 code page, a
// BLOCKS section only when blocks is non-empty, then ENTITIES and the EOF marker. Each case thus
// varies only the part it is about.
QByteArray entities(const QByteArray &body, const QByteArray &blocks = {})
{
    QByteArray out = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_936\n0\nENDSEC\n";
    if (!blocks.isEmpty())
        out += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    return out + "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
}

// Writes one HATCH with a single boundary path of n straight edges, each from (i, 0) to (i + 1,
// 0). Code 93 announces n, and n edges actually follow.
QByteArray manyHatchEdges(int n)
{
    QByteArray h = "0\nHATCH\n8\n0\n2\nSOLID\n70\n1\n91\n1\n92\n1\n93\n" + QByteArray::number(n) + "\n";
    // About 40 bytes are reserved per edge up front, since n goes past the reader's edge limit.
    h.reserve(n * 40);
    for (int i = 0; i < n; ++i)
        h += "72\n1\n10\n" + QByteArray::number(i) + "\n20\n0\n11\n" + QByteArray::number(i + 1) + "\n21\n0\n";
    return h + "97\n0\n";
}

struct BadCase
{
    const char *name;
    QByteArray bytes;
    const char *refusal;   // part of the message when the file is refused; null when it reads
    const char *repaired;  // the reason counted when it reads (may be null)
};

class DxfBadInput : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(DxfBadInput, RefusesOrBounds)
{
    const BadCase c = GetParam();
    CadDrawing d;
    // The drawing starts with one line, so a refused file can be shown to leave it untouched.
    CadEntity keep;
    keep.kind = CadKind::Line;
    keep.points = {{0, 0, 0}, {1, 1, 0}};
    d.entitiesRef().append(keep);

    DxfReadReport report;
    QString error;
    // The name passed here is what a refusal message has to quote, since no file on disk is
    // involved.
    const bool ok = DxfReader::readBytes(c.bytes, QStringLiteral("坏图.dxf"), d, report, &error);
    if (c.refusal) {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QStringLiteral("坏图.dxf"))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
        ASSERT_EQ(d.entities().size(), 1);  // the drawing shown stays
        EXPECT_EQ(d.entities()[0], keep);
        return;
    }
    ASSERT_TRUE(ok) << error.toStdString();
    // report.repaired is keyed by the reason text, so value() gives 0 when that reason was never
    // counted.
    if (c.repaired)
        EXPECT_GT(report.repaired.value(QString::fromUtf8(c.repaired)), 0) << report.summary().toStdString();
    // Whatever was read draws in bounded time.
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter p(&image);
    QRectF world = d.extents();
    // A drawing with nothing read, or with a single point, has null or flat extents. The renderer
    // then gets a 20 × 20 window around the origin instead of a zero-size one.
    if (world.isNull() || world.width() <= 0 || world.height() <= 0)
        world = QRectF(-10, -10, 20, 20);
    // Rendering into a 320 × 200 image has to finish for every case that reads, whatever was kept.
    CadRenderer(d).render(p, world, QRectF(0, 0, 320, 200));
}

// The header alone is 65 bytes long, so cutting at 60 stops inside ANSI_936, right after "ANSI".
// The file ends before any section closes.
const QByteArray kTruncated = entities("0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n").left(60);

// Each case name becomes its test name, so names must be unique. HugeArrayInsert asks for 30000 ×
// 30000 = 900,000,000 copies of one line. BlockInsertsItself has SELF insert itself twice, once as
// a 3 × 3 array, and the top-level entities insert SELF again.
INSTANTIATE_TEST_SUITE_P(
    Cases, DxfBadInput,
    ::testing::Values(
        BadCase{"Empty", QByteArray(), "文件是空的", nullptr},
        BadCase{"Blank", QByteArray("\r\n  \n"), "文件是空的", nullptr},
        BadCase{"BinaryDxf", QByteArray("AutoCAD Binary DXF\r\n\x1a\0", 22) + QByteArray(100, '\1'), "二进制", nullptr},
        BadCase{"RenamedDwg", QByteArray("AC1015\0\0\0\0\0\0\x1f\x02", 14) + QByteArray(200, '\0'), "DWG", nullptr},
        BadCase{"NotDxf", QByteArray("<html><body>hello</body></html>\n"), "不是DXF文件", nullptr},
        BadCase{"Truncated", kTruncated, "不完整", nullptr},
        BadCase{"NoEof", entities("0\nLINE\n8\n0\n").replace("0\nEOF\n", ""), "缺少文件结束标记", nullptr},
        BadCase{"BadGroupCode", entities("0\nLINE\nabc\n0\n"), "组码无效", nullptr},
        BadCase{"NanCoordinates",
                entities("0\nLINE\n8\n0\n10\nnan\n20\ninf\n11\n1e300\n21\n-1e308\n"), nullptr, "无效数值"},
        BadCase{"HugeVertexCount",
                entities("0\nLWPOLYLINE\n8\n0\n90\n2000000000\n70\n1\n10\n0\n20\n0\n10\n5\n20\n5\n"), nullptr, "数量不符"},
        BadCase{"NegativeVertexCount",
                entities("0\nLWPOLYLINE\n8\n0\n90\n-7\n10\n0\n20\n0\n10\n5\n20\n5\n"), nullptr, "数量不符"},
        BadCase{"HugeSplineCounts",
                entities("0\nSPLINE\n8\n0\n71\n3\n72\n99999999\n73\n-5\n74\n2147483647\n40\n0\n10\n0\n20\n0\n"), nullptr, "数量不符"},
        BadCase{"AbsurdTextHeight", entities("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1e30\n1\nA\n"), nullptr, "文字高度异常"},
        BadCase{"NegativeTextHeight", entities("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n-5\n1\nA\n"), nullptr, "文字高度异常"},
        BadCase{"HugeArrayInsert",
                entities("0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n70\n30000\n71\n30000\n44\n1\n45\n1\n",
                         "0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n"),
                nullptr, "阵列插入过多"},
        BadCase{"BlockInsertsItself",
                entities("0\nINSERT\n8\n0\n2\nSELF\n10\n0\n20\n0\n",
                         "0\nBLOCK\n2\nSELF\n70\n0\n10\n0\n20\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n"
                         "0\nINSERT\n8\n0\n2\nSELF\n10\n1\n20\n0\n70\n3\n71\n3\n44\n1\n45\n1\n"
                         "0\nINSERT\n8\n0\n2\nSELF\n10\n0\n20\n1\n0\nENDBLK\n"),
                nullptr, "块自引用"},
        BadCase{"LongText", entities("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n" + QByteArray(5000, 'x') + "\n"), nullptr, "文字过长"},
        BadCase{"InvalidGbkBytes", entities("0\nTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n1\n\xff\xfe\x81\n"), nullptr, "无效字节"},
        BadCase{"HatchOverLimit", entities(manyHatchEdges(DxfReader::kMaxHatchEdges + 1)), nullptr, "填充边界过多"}),
    [](const auto &info) { return std::string(info.param.name); });

// A file over 256 MB is refused by its size, unread.
TEST(DxfBadInputFile, RefusesOversizedAndMissingFiles)
{
    // The temporary directory and everything written into it are removed when dir goes out of
    // scope.
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("大.dxf"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // resize grows the file past the limit without writing any content. The message must name the
    // file and carry the 256 of the limit.
    ASSERT_TRUE(f.resize(DxfReader::kMaxFileSize + 1));
    f.close();
    CadDrawing d;
    DxfReadReport report;
    QString error;
    EXPECT_FALSE(DxfReader::readFile(big, d, report, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("大.dxf")) && error.contains(QStringLiteral("256"))) << error.toStdString();
    // A name that does not exist in the directory is refused next, and then the directory path
    // itself; only the missing file's message is checked for its name.
    EXPECT_FALSE(DxfReader::readFile(dir.filePath(QStringLiteral("无.dxf")), d, report, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("无.dxf")));
    EXPECT_FALSE(DxfReader::readFile(dir.path(), d, report, &error));
}

// Counted in the report, by kind: what was read and what was left out.
TEST(DxfReadReport, CountsReadAndSkippedByKind)
{
    CadDrawing d;
    DxfReadReport report;
    // Each LINE has only a layer code yet counts as read. MLINE and 3DSOLID sit between the two
    // lines.
    ASSERT_TRUE(DxfReader::readBytes(entities("0\nLINE\n8\n0\n0\nMLINE\n8\n0\n0\n3DSOLID\n8\n0\n0\nLINE\n8\n0\n"),
                                     QStringLiteral("a.dxf"), d, report, nullptr));
    EXPECT_EQ(report.read.value(QStringLiteral("LINE")), 2);
    EXPECT_EQ(report.skipped.value(QStringLiteral("MLINE")), 1);
    EXPECT_EQ(report.skipped.value(QStringLiteral("3DSOLID")), 1);
    EXPECT_TRUE(report.lostSomething());
    // The skipped kinds are listed 3DSOLID before MLINE, although MLINE comes first in the file.
    EXPECT_EQ(report.summary(), QStringLiteral("读入 LINE 2; 跳过 3DSOLID 1, MLINE 1"));
}

} // namespace
