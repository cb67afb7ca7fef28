// Drawings of Chinese CAD programs read with exact Chinese: a file written the way those programs
// write it (AC1015, code page ANSI_936, GBK bytes in layer, block and style names, TEXT, MTEXT,
// a dimension's text override, a style with a big font), the same with \U+ and \M+ escapes, as
// UTF-8 AC1021, and without any code page.
#include "media/cad/CadDrawing.h"
#include "media/cad/DxfReader.h"
#include "media/cad/DxfTextCodec.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

using namespace lumora::media::cad;

namespace {

enum class Encoding { Gbk, Utf8 };

// GB18030 encodes every character that GBK has with the same bytes, so the Gbk variant writes GBK
// bytes for the Chinese used here.
QByteArray encode(const QString &s, Encoding e)
{
    if (e == Encoding::Utf8)
        return s.toUtf8();
    QStringEncoder gbk("GB18030");
    return gbk.encode(s);
}

// The file, line by line with CR LF as those programs end lines. `version` and `codePage` go into
// the header (an empty code page is left out).
QByteArray chineseFile(const char *version, const char *codePage, Encoding enc, const QString &textLine)
{
    QList<QPair<int, QString>> g = {
        {0, QStringLiteral("SECTION")}, {2, QStringLiteral("HEADER")},
        {9, QStringLiteral("$ACADVER")}, {1, QString::fromLatin1(version)},
    };
    if (*codePage)
        g += {{9, QStringLiteral("$DWGCODEPAGE")}, {3, QString::fromLatin1(codePage)}};
    // The tables, blocks and entities follow in that order. The LINE belongs to the block, so only
    // TEXT, MTEXT, DIMENSION and INSERT reach the drawing's top level.
    g += {
        {0, QStringLiteral("ENDSEC")},
        {0, QStringLiteral("SECTION")}, {2, QStringLiteral("TABLES")},
        {0, QStringLiteral("TABLE")}, {2, QStringLiteral("LAYER")}, {70, QStringLiteral("1")},
        {0, QStringLiteral("LAYER")}, {2, QStringLiteral("墙体")}, {70, QStringLiteral("0")},
        {62, QStringLiteral("1")}, {6, QStringLiteral("CONTINUOUS")},
        {0, QStringLiteral("ENDTAB")},
        {0, QStringLiteral("TABLE")}, {2, QStringLiteral("STYLE")}, {70, QStringLiteral("1")},
        {0, QStringLiteral("STYLE")}, {2, QStringLiteral("汉字")}, {70, QStringLiteral("0")},
        {40, QStringLiteral("0.0")}, {41, QStringLiteral("0.7")}, {50, QStringLiteral("0.0")},
        {71, QStringLiteral("0")}, {42, QStringLiteral("2.5")}, {3, QStringLiteral("tssdeng.shx")},
        {4, QStringLiteral("hztxt.shx")},
        {0, QStringLiteral("ENDTAB")},
        {0, QStringLiteral("ENDSEC")},
        {0, QStringLiteral("SECTION")}, {2, QStringLiteral("BLOCKS")},
        {0, QStringLiteral("BLOCK")}, {8, QStringLiteral("0")}, {2, QStringLiteral("门窗")},
        {70, QStringLiteral("0")}, {10, QStringLiteral("0.0")}, {20, QStringLiteral("0.0")},
        {0, QStringLiteral("LINE")}, {8, QStringLiteral("墙体")}, {10, QStringLiteral("0")},
        {20, QStringLiteral("0")}, {11, QStringLiteral("900")}, {21, QStringLiteral("2100")},
        {0, QStringLiteral("ENDBLK")}, {8, QStringLiteral("0")},
        {0, QStringLiteral("ENDSEC")},
        {0, QStringLiteral("SECTION")}, {2, QStringLiteral("ENTITIES")},
        {0, QStringLiteral("TEXT")}, {8, QStringLiteral("墙体")}, {10, QStringLiteral("1.5")},
        {20, QStringLiteral("2.5")}, {40, QStringLiteral("3.5")}, {1, textLine},
        {7, QStringLiteral("汉字")},
        {0, QStringLiteral("MTEXT")}, {8, QStringLiteral("墙体")}, {10, QStringLiteral("0")},
        {20, QStringLiteral("0")}, {40, QStringLiteral("2.5")}, {41, QStringLiteral("100")},
        {71, QStringLiteral("1")}, {1, QStringLiteral("{\\f宋体|b0|i0|c134;说明：}\\P第二行\\~结束")},
        {7, QStringLiteral("汉字")},
        {0, QStringLiteral("DIMENSION")}, {8, QStringLiteral("墙体")}, {2, QStringLiteral("*D1")},
        {10, QStringLiteral("0")}, {20, QStringLiteral("10")}, {11, QStringLiteral("50")},
        {21, QStringLiteral("12")}, {70, QStringLiteral("32")}, {1, QStringLiteral("<> 毫米")},
        {3, QStringLiteral("Standard")}, {13, QStringLiteral("0")}, {23, QStringLiteral("0")},
        {14, QStringLiteral("100")}, {24, QStringLiteral("0")},
        {0, QStringLiteral("INSERT")}, {8, QStringLiteral("墙体")}, {2, QStringLiteral("门窗")},
        {10, QStringLiteral("5")}, {20, QStringLiteral("5")},
        {0, QStringLiteral("ENDSEC")}, {0, QStringLiteral("EOF")},
    };
    QByteArray out;
    for (const auto &[code, value] : g)
        out += QByteArray::number(code).rightJustified(3, ' ') + "\r\n" + encode(value, enc) + "\r\n";
    return out;
}

// One file variant: the header's version and code page, the byte encoding of every value, and the
// TEXT value before and after reading.
struct ChineseCase
{
    const char *name;
    const char *version;
    const char *codePage;
    Encoding encoding;
    const char *textInFile;  // UTF-8 source of the TEXT value as written in the file
    const char *textRead;    // what it must read as
};

class DxfChinese : public ::testing::TestWithParam<ChineseCase>
{
};

TEST_P(DxfChinese, ReadsExactChinese)
{
    const ChineseCase c = GetParam();
    const QByteArray bytes = chineseFile(c.version, c.codePage, c.encoding, QString::fromUtf8(c.textInFile));
    CadDrawing d;
    DxfReadReport report;
    QString error;
    ASSERT_TRUE(DxfReader::readBytes(bytes, QStringLiteral("图.dxf"), d, report, &error)) << error.toStdString();
    // An empty repaired map means no name or text had to be replaced or cut while decoding.
    EXPECT_TRUE(report.repaired.isEmpty()) << report.summary().toStdString();

    // The layer, block and style are found by their Chinese names, so the table entries decoded
    // exactly too.
    ASSERT_TRUE(d.layer(QStringLiteral("墙体")));
    EXPECT_EQ(d.layer(QStringLiteral("墙体"))->color, 1);
    ASSERT_TRUE(d.block(QStringLiteral("门窗")));
    // The block keeps its one LINE, and that line is not among the drawing's top-level entities.
    EXPECT_EQ(d.block(QStringLiteral("门窗"))->entities.size(), 1);
    const CadTextStyle *style = d.textStyle(QStringLiteral("汉字"));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->font, QStringLiteral("tssdeng.shx"));
    EXPECT_EQ(style->bigFont, QStringLiteral("hztxt.shx"));

    ASSERT_EQ(d.entities().size(), 4);
    EXPECT_EQ(d.entities()[0].text, QString::fromUtf8(c.textRead));
    EXPECT_EQ(d.entities()[0].style, QStringLiteral("汉字"));
    EXPECT_EQ(d.entities()[0].layer, QStringLiteral("墙体"));
    // The MTEXT reads with its {\f…;…} font group stripped, \P as a line break and \~ as a plain
    // space.
    EXPECT_EQ(d.entities()[1].text, QStringLiteral("说明：\n第二行 结束"));
    EXPECT_EQ(d.entities()[2].kind, CadKind::Dimension);
    // The dimension's text override comes back unchanged, <> included.
    EXPECT_EQ(d.entities()[2].text, QStringLiteral("<> 毫米"));
    EXPECT_EQ(d.entities()[3].name, QStringLiteral("门窗"));
}

// In Escapes, \U+0E01 must read as that code point, and \M+5D6D0 as the same character that
// \U+4E2D gives in the codec test. Utf8Ac1021 names ANSI_936 yet holds UTF-8, so the version has
// to decide. The two NoCodePage cases give no hint at all, with GBK and UTF-8 bytes alike.
INSTANTIATE_TEST_SUITE_P(
    Files, DxfChinese,
    ::testing::Values(
        ChineseCase{"Gbk", "AC1015", "ANSI_936", Encoding::Gbk, "钢筋隐蔽工程验收记录", "钢筋隐蔽工程验收记录"},
        ChineseCase{"Escapes", "AC1015", "ANSI_936", Encoding::Gbk, "钢筋\\U+0E01\\M+5D6D0文", "钢筋\u0E01中文"},
        ChineseCase{"Utf8Ac1021", "AC1021", "ANSI_936", Encoding::Utf8, "钢筋隐蔽工程验收记录", "钢筋隐蔽工程验收记录"},
        ChineseCase{"NoCodePageGbk", "AC1015", "", Encoding::Gbk, "板厚120", "板厚120"},
        ChineseCase{"NoCodePageUtf8", "AC1015", "", Encoding::Utf8, "板厚120", "板厚120"}),
    [](const auto &info) { return std::string(info.param.name); });

// A long MTEXT cut into chunks inside a two-byte character still reads exactly.
TEST(DxfChineseMText, ChunksCutInsideACharacter)
{
    QStringEncoder gbk("GB18030");
    // 360 Chinese characters of two GBK bytes each make 720 bytes.
    const QString content = QStringLiteral("混凝土浇筑前钢筋隐蔽验收").repeated(30);
    const QByteArray bytes = gbk.encode(content);
    QByteArray chunks;
    qsizetype pos = 0;
    // With 720 bytes the loop writes chunks starting at 0 and at 249, which leaves 222 bytes for
    // the closing code 1 value. The cut at byte 249 splits the 125th character between its two
    // bytes.
    for (; bytes.size() - pos > 249; pos += 249)  // odd: every cut falls inside a character
        chunks += "3\r\n" + bytes.mid(pos, 249) + "\r\n";
    // The code 3 chunks come before the code 1 tail. Reading the split character exactly needs the
    // raw bytes joined before decoding, because a lone half byte is not valid GBK.
    const QByteArray file = "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1015\r\n9\r\n$DWGCODEPAGE\r\n3\r\n"
                            "ANSI_936\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nMTEXT\r\n8\r\n0\r\n10\r\n0\r\n"
                            "20\r\n0\r\n40\r\n2.5\r\n"
                            + chunks + "1\r\n" + bytes.mid(pos) + "\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";
    CadDrawing d;
    DxfReadReport report;
    ASSERT_TRUE(DxfReader::readBytes(file, QStringLiteral("长说明.dxf"), d, report, nullptr));
    ASSERT_EQ(d.entities().size(), 1);
    EXPECT_EQ(d.entities()[0].text, content);
    EXPECT_TRUE(report.repaired.isEmpty()) << report.summary().toStdString();
}

// Writing: GBK bytes, every character GBK lacks as \U+XXXX.
TEST(DxfTextCodec, EncodesGbkAndEscapesTheRest)
{
    QStringEncoder gbk("GB18030");
    // For text that GBK covers, encodeGbk gives exactly the encoder's bytes, spaces and ASCII
    // included.
    EXPECT_EQ(DxfTextCodec::encodeGbk(QStringLiteral("钢筋 A1")), QByteArray(gbk.encode(QStringLiteral("钢筋 A1"))));
    // U+0E01 is not in GBK, so it follows the encoded character as the six ASCII characters
    // \U+0E01.
    EXPECT_EQ(DxfTextCodec::encodeGbk(QStringLiteral("柱\u0E01")), QByteArray(gbk.encode(QStringLiteral("柱"))) + "\\U+0E01");
    // Both escape forms resolve in place, and the plain letters between them stay as they are.
    EXPECT_EQ(DxfTextCodec::resolveEscapes(QStringLiteral("a\\U+4E2Db\\M+5D6D0")), QStringLiteral("a中b中"));
    // Escapes that are not complete stay as they are.
    EXPECT_EQ(DxfTextCodec::resolveEscapes(QStringLiteral("\\U+4E\\M+9ABCD")), QStringLiteral("\\U+4E\\M+9ABCD"));
}

} // namespace
