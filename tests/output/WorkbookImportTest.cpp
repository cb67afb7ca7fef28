// Workbook import on packages the tests write themselves: texts the spreadsheet library drops,
// the page a worksheet describes, refusals that say what is too large, parts the import does not
// use, and comma-separated files in either encoding.
#include "ZipBytes.h"

#include "cell/TCell.h"
#include "cell/model/Book.h"
#include "cell/render/CellExport.h"
#include "cell/render/PagePlan.h"
#include "output/SheetXlsxExport.h"
#include "output/WorkbookReader.h"
#include "output/XlsxSheetScan.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringEncoder>

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zlib.h>

using namespace lumora;
using lumora::test::TempDir;

namespace {

// Converts to std::string so gtest prints the text itself in its failure messages.
std::string s(const QString &t) { return t.toStdString(); }

// A zip package of stored members.
QByteArray zipOf(const QList<QPair<QByteArray, QByteArray>> &members)
{
    using test::le16;
    using test::le32;
    // zip collects each local header followed by its data, and dir collects the matching central
    // directory entries in the same loop. Every member is stored without compression, so its
    // compressed and uncompressed sizes are equal.
    QByteArray zip, dir;
    for (const auto &[name, data] : members) {
        // The zlib CRC-32 of the member's bytes goes into both the local header and the central
        // directory entry.
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()),
                                          uInt(data.size())));
        // The offset of this local header is recorded so that the central entry can point back to
        // it.
        const quint32 at = quint32(zip.size());
        // Local header fields in order: signature, version needed 20, flags 0, method 0 (stored),
        // time 0, date 0, CRC, both sizes, name length, extra length 0.
        le32(zip, 0x04034b50); le16(zip, 20); le16(zip, 0); le16(zip, 0); le16(zip, 0);
        le16(zip, 0); le32(zip, crc); le32(zip, quint32(data.size()));
        le32(zip, quint32(data.size())); le16(zip, quint16(name.size())); le16(zip, 0);
        zip += name + data;
        // Central entry fields: signature, version made by and version needed, flags, method, time
        // and date all 0, CRC, both sizes, name length, then zero extra, comment, disk, internal
        // and external attributes, and finally the local header offset.
        le32(dir, 0x02014b50); le16(dir, 20); le16(dir, 20); le16(dir, 0); le16(dir, 0);
        le16(dir, 0); le16(dir, 0); le32(dir, crc); le32(dir, quint32(data.size()));
        le32(dir, quint32(data.size())); le16(dir, quint16(name.size())); le16(dir, 0);
        le16(dir, 0); le16(dir, 0); le16(dir, 0); le32(dir, 0); le32(dir, at);
        dir += name;
    }
    const quint32 dirAt = quint32(zip.size());
    zip += dir;
    // End-of-central-directory record: disk numbers 0, the entry count twice, the directory's size
    // and offset, and comment length 0. Counts are 16-bit and offsets 32-bit, which is ample for
    // these small packages.
    le32(zip, 0x06054b50); le16(zip, 0); le16(zip, 0); le16(zip, quint16(members.size()));
    le16(zip, quint16(members.size())); le32(zip, quint32(dir.size())); le32(zip, dirAt);
    le16(zip, 0);
    return zip;
}

// A one-sheet workbook: `sheet` is the worksheet's content, `names` the workbook's definedNames.
QByteArray workbook(const QByteArray &sheet, const QByteArray &names = {})
{
    // Content types: defaults for .rels and .xml, and overrides that mark the workbook and the one
    // worksheet part.
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
    const QByteArray rels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
    // One sheet named 表1 that refers to rId1. names is inserted right after sheets, so a caller
    // passes a complete definedNames element.
    const QByteArray book =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"表1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>" + names + "</workbook>";
    // Resolves the workbook's rId1 to worksheets/sheet1.xml.
    const QByteArray bookRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    // The caller's content goes straight inside worksheet, so it must already be in the order the
    // schema requires (sheetPr, cols, sheetData, pageMargins, pageSetup and so on).
    const QByteArray ws =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        + sheet + "</worksheet>";
    return zipOf({{"[Content_Types].xml", types}, {"_rels/.rels", rels}, {"xl/workbook.xml", book},
                  {"xl/_rels/workbook.xml.rels", bookRels}, {"xl/worksheets/sheet1.xml", ws}});
}

// Writes the bytes under that name in dir and imports the file. The name matters:
// TooLargeWorkbooksSayWhatIsTooLarge expects it inside the error.
bool readBytes(const TempDir &dir, const QString &name, const QByteArray &bytes, cell::TCell &c,
               QString *error)
{
    return WorkbookReader::read(dir.write(name, bytes), c, error);
}

} // namespace

TEST(WorkbookImport, InlineAndFormulaLessStrTextsAreRead)
{
    TempDir dir;
    // A1 is an inline string, and B1 is a str cell with no formula. C1 is a plain number. A2 has
    // two rich-text runs and a phonetic guide, the second A2-row cell has no r attribute, and C3
    // escapes a CR LF pair.
    const QByteArray sheet =
        "<sheetData><row r=\"1\">"
        "<c r=\"A1\" t=\"inlineStr\"><is><t>甲乙</t></is></c>"
        "<c r=\"B1\" t=\"str\"><v>丙</v></c>"
        "<c r=\"C1\"><v>3</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>富</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">文 本</t></r>"
        "<rPh sb=\"0\" eb=\"1\"><t>フ</t></rPh></is></c>"
        "<c t=\"inlineStr\"><is><t>无地址</t></is></c></row>"
        "<row r=\"3\"><c r=\"C3\" t=\"inlineStr\"><is><t>a_x000D__x000A_b</t></is></c></row>"
        "</sheetData>";
    cell::TCell c;
    QString error;
    ASSERT_TRUE(readBytes(dir, QStringLiteral("inline.xlsx"), workbook(sheet), c, &error)) << s(error);
    // Positions are column then row, counted from 1 (column 1 is A). Sheet index 0 is passed to
    // GetCellString.
    const struct {
        int col, row;
        QString text;
    } cases[] = {
        {1, 1, QStringLiteral("甲乙")},     {2, 1, QStringLiteral("丙")},
        {1, 2, QStringLiteral("富文 本")},   // runs joined, the phonetic guide left out
        {2, 2, QStringLiteral("无地址")},   // a cell without a reference follows the one before
        {3, 3, QStringLiteral("a\nb")},
    };
    for (const auto &k : cases)
        EXPECT_EQ(s(c.GetCellString(k.col, k.row, 0)), s(k.text)) << k.col << ',' << k.row;
    // A number cell with no type is read as a double.
    EXPECT_EQ(c.GetCellDouble(3, 1, 0), 3.0);
}

// Well-formed workbooks larger than a table say which bound they pass, with nothing of the
// library's words on the first line.
TEST(WorkbookImport, TooLargeWorkbooksSayWhatIsTooLarge)
{
    // Each case passes one bound. ZZZ is column 18278 and EQXD is column 100000, both past 4095.
    // CV is column 100, so CV65000 spans 100 × 65000 = 6,500,000 cells, past 4194304, while its
    // row and column stay in range.
    TempDir dir;
    const struct {
        const char *name;
        QByteArray sheet;
        QString says;
    } cases[] = {
        {"rows.xlsx", "<sheetData><row r=\"70000\"><c r=\"A70000\"><v>1</v></c></row></sheetData>",
         QStringLiteral("表格太大: 行数超过 65535")},
        {"rows17m.xlsx", "<sheetData><row r=\"17000000\"><c r=\"A17000000\"><v>1</v></c></row></sheetData>",
         QStringLiteral("表格太大: 行数超过 65535")},
        {"cols.xlsx", "<sheetData><row r=\"1\"><c r=\"ZZZ1\"><v>1</v></c></row></sheetData>",
         QStringLiteral("表格太大: 列数超过 4095")},
        {"cols100k.xlsx", "<sheetData><row r=\"1\"><c r=\"EQXD1\"><v>1</v></c></row></sheetData>",
         QStringLiteral("表格太大: 列数超过 4095")},
        {"cells.xlsx",
         "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
         "<row r=\"65000\"><c r=\"CV65000\"><v>1</v></c></row></sheetData>",
         QStringLiteral("表格太大: 单元格数超过 4194304")},
    };
    for (const auto &k : cases) {
        cell::TCell c;
        QString error;
        EXPECT_FALSE(readBytes(dir, QString::fromLatin1(k.name), workbook(k.sheet), c, &error)) << k.name;
        // Only the first line of the error is compared, so any text from the library has to come
        // on later lines.
        EXPECT_EQ(s(error.section(u'\n', 0, 0)), s(k.says)) << k.name;
        EXPECT_TRUE(error.contains(QString::fromLatin1(k.name))) << s(error);
    }
}

// A directory stating a member larger than the whole file is damage, said before the library
// would try to allocate that much.
TEST(WorkbookImport, AMemberStatedLargerThanTheFileIsDamage)
{
    TempDir dir;
    QByteArray bytes = workbook("<sheetData/>");
    // Finds the first central directory entry, the one for [Content_Types].xml.
    const qsizetype central = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    ASSERT_GT(central, 0);
    // Offset 20 of a central entry holds the 4-byte compressed size; it is overwritten with a
    // value far larger than the whole package.
    bytes.replace(central + 20, 4, QByteArray("\x1C\xFF\xFE\xFF", 4));
    cell::TCell c;
    QString error;
    EXPECT_FALSE(readBytes(dir, QStringLiteral("lying.xlsx"), bytes, c, &error));
    EXPECT_EQ(s(error.section(u'\n', 0, 0)), "表格文件已损坏或不是本系统的表格。");
}

// Defined names the import has no use for, whatever they hold, never refuse a workbook; a print
// area among them is read.
TEST(WorkbookImport, OddDefinedNamesAreIgnoredAndThePrintAreaIsRead)
{
    TempDir dir;
    const QByteArray sheet = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                             "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>乙</t></is></c></row></sheetData>";
    // The names include a bare backslash and a malformed sheet reference, next to a valid print
    // area and valid title rows.
    const QByteArray names =
        "<definedNames><definedName name=\"odd\">\\</definedName>"
        "<definedName name=\"odd2\" localSheetId=\"0\">'表1'!\\\\A:</definedName>"
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'表1'!$A$1:$B$2</definedName>"
        "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'表1'!$1:$1</definedName>"
        "</definedNames>";
    cell::TCell c;
    QString error;
    ASSERT_TRUE(readBytes(dir, QStringLiteral("names.xlsx"), workbook(sheet, names), c, &error)) << s(error);
    EXPECT_EQ(s(c.GetCellString(2, 2, 0)), "乙");

    // applyDefinedName counts from 0: $B$3:$H$40 gives columns 1–7 and rows 2–39, and for print
    // titles only the row part $2:$4 is kept, as 1–3. A backslash, a reversed range and an unknown
    // name all leave -1. PrintSetup, by contrast, holds 1 and 2 for '$1:$2' (see
    // TitleRowsAndHeaderFooterDistancesAreKept).
    const struct {
        QString name, text;
        int c1, r1, c2, r2, t1, t2;
    } cases[] = {
        {QStringLiteral("_xlnm.Print_Area"), QStringLiteral("'a b'!$B$3:$H$40"), 1, 2, 7, 39, -1, -1},
        {QStringLiteral("_xlnm.Print_Area"), QStringLiteral("S!A1:AA10"), 0, 0, 26, 9, -1, -1},
        {QStringLiteral("_xlnm.Print_Titles"), QStringLiteral("S!$A:$B,S!$2:$4"), -1, -1, -1, -1, 1, 3},
        {QStringLiteral("_xlnm.Print_Area"), QStringLiteral("\\"), -1, -1, -1, -1, -1, -1},
        {QStringLiteral("_xlnm.Print_Area"), QStringLiteral("S!$H$9:$A$1"), -1, -1, -1, -1, -1, -1},
        {QStringLiteral("other"), QStringLiteral("S!$A$1:$B$2"), -1, -1, -1, -1, -1, -1},
    };
    for (const auto &k : cases) {
        XlsxSheetScan::Sheet x;
        XlsxSheetScan::applyDefinedName(k.name, k.text, &x);
        EXPECT_EQ((std::array<int, 6>{x.areaCol1, x.areaRow1, x.areaCol2, x.areaRow2, x.titleRow1,
                                      x.titleRow2}),
                  (std::array<int, 6>{k.c1, k.r1, k.c2, k.r2, k.t1, k.t2}))
            << s(k.text);
    }
}

// Rows without a height of their own: the sheet's default, else the format's 15 points; never
// the library's "unset" value.
TEST(WorkbookImport, RowsWithoutAHeightTakeTheDefault)
{
    TempDir dir;
    // Row 2 has its own 30-point height, and rows 3 to 5 are absent. Rows 1 and 6 exist without a
    // height.
    const QByteArray rows = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                            "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\"><v>2</v></c></row>"
                            "<row r=\"6\"><c r=\"A6\"><v>6</v></c></row></sheetData>";
    const struct {
        const char *name;
        QByteArray format;
        int plain;   // 1/100 mm
    } cases[] = {
        {"none.xlsx", "", 529},
        {"twenty.xlsx", "<sheetFormatPr defaultRowHeight=\"20\"/>", 706},
        {"absurd.xlsx", "<sheetFormatPr defaultRowHeight=\"1e300\"/>", 529},
    };
    for (const auto &k : cases) {
        cell::TCell c;
        QString error;
        ASSERT_TRUE(readBytes(dir, QString::fromLatin1(k.name), workbook(k.format + rows), c, &error))
            << s(error);
        const cell::Sheet &sheet = *c.book().sheet(0);
        // Absent rows 3–5 take the default just as the height-less rows 1 and 6 do.
        for (int r : {1, 3, 4, 5, 6})
            EXPECT_EQ(sheet.rowInfo(r).size, k.plain) << k.name << " row " << r;
        // 30 pt × 25.4 / 72 = 10.58 mm, which gives 1058.
        EXPECT_EQ(sheet.rowInfo(2).size, 1058) << k.name;
        // Six short rows fit on a single page.
        EXPECT_EQ(cell::PagePlan::build(c.book(), 0).pageCount(), 1) << k.name;
    }
}

// The page a worksheet describes: paper, orientation, margins and fit to pages.
TEST(WorkbookImport, ThePageOfTheWorksheetIsKept)
{
    TempDir dir;
    // Twelve columns of 40 characters: about 3.4 m wide at 100%.
    QByteArray cols = "<cols><col min=\"1\" max=\"12\" width=\"40\" customWidth=\"1\"/></cols>";
    QByteArray data = "<sheetData>";
    // Sixty rows, each with a value in column L, make the used range span all twelve wide columns.
    for (int r = 1; r <= 60; ++r)
        data += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"L" + QByteArray::number(r)
            + "\"><v>" + QByteArray::number(r) + "</v></c></row>";
    data += "</sheetData>";
    const QByteArray margins =
        "<pageMargins left=\"1\" right=\"0.5\" top=\"0.8\" bottom=\"0.6\" header=\"0.3\" footer=\"0.3\"/>";
    const struct {
        const char *name;
        QByteArray pr, setup;
        // Paper sizes are in tenths of a millimetre and always portrait: A3 in landscape is still
        // 2970 × 4200, with orientation 1. fitone has fitToPage but no counts, which comes out as
        // one page each way. The custom size 11in is 2794.
        int paper, width, height, orientation, wide, tall;
    } cases[] = {
        {"a3.xlsx", "", "<pageSetup paperSize=\"8\" orientation=\"landscape\" scale=\"50\"/>",
         8, 2970, 4200, 1, -1, -1},
        {"fitwide.xlsx", "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>",
         "<pageSetup paperSize=\"9\" fitToWidth=\"1\" fitToHeight=\"0\"/>", 9, 2100, 2970, 0, 1, -1},
        {"fitone.xlsx", "<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>",
         "<pageSetup paperSize=\"13\" orientation=\"landscape\"/>", 13, 1820, 2570, 1, 1, 1},
        {"custom.xlsx", "", "<pageSetup paperWidth=\"200mm\" paperHeight=\"11in\"/>",
         256, 2000, 2794, 0, -1, -1},
    };
    for (const auto &k : cases) {
        cell::TCell c;
        QString error;
        ASSERT_TRUE(readBytes(dir, QString::fromLatin1(k.name),
                              workbook(k.pr + cols + data + margins + k.setup), c, &error))
            << s(error);
        const cell::PrintSetup &p = c.book().sheet(0)->print();
        EXPECT_EQ((std::array<int, 4>{p.paper, p.paperWidth, p.paperHeight, p.orientation}),
                  (std::array<int, 4>{k.paper, k.width, k.height, k.orientation}))
            << k.name;
        // Order is left, top, right, bottom in tenths of a millimetre: 1 in = 254, 0.8 in = 203,
        // 0.5 in = 127, 0.6 in = 152.
        EXPECT_EQ(p.margins, (std::array<int, 4>{254, 203, 127, 152})) << k.name;
        const cell::PagePlan plan = cell::PagePlan::build(c.book(), 0);
        // Pages across are counted as the distinct first columns of the pages, and pages down as
        // the distinct first rows.
        QSet<int> across, down;
        for (const cell::CellRange &page : plan.pages)
            across.insert(page.col1), down.insert(page.row1);
        if (k.wide > 0)
            EXPECT_EQ(across.size(), k.wide) << k.name << " scale " << p.scale;
        if (k.tall > 0)
            EXPECT_EQ(down.size(), k.tall) << k.name << " scale " << p.scale;
        // Without fit-to-width the scale is kept as given: 50 for a3.xlsx, 100 where none was
        // given.
        if (k.wide < 0)
            EXPECT_EQ(p.scale, QByteArray(k.name) == "a3.xlsx" ? 50 : 100) << k.name;
    }
}

// Header and footer texts of other programs: sections, page codes and ampersands kept, font,
// size and colour codes dropped.
TEST(WorkbookImport, HeaderAndFooterTextsAreSplitIntoTheirThreeParts)
{
    const struct {
        const char *text, *left, *middle, *right;
    } cases[] = {
        {"&L左&C中&R右", "左", "中", "右"},
        {"无节码", "", "无节码", ""},
        {"&C第 &P 页 共 &N 页", "", "第 &P 页 共 &N 页", ""},
        {"&L&\"宋体,Bold\"&12A && B&K00FF00绿", "A & B绿", "", ""},
        {"&R&B粗&I斜&D", "", "", "粗斜"},
        {"&", "", "&", ""},
        {"&\"未结束", "", "", ""},
    };
    for (const auto &k : cases) {
        const std::array<QString, 3> band = XlsxSheetScan::splitBand(QString::fromUtf8(k.text));
        EXPECT_EQ(s(band[0]), k.left) << k.text;
        EXPECT_EQ(s(band[1]), k.middle) << k.text;
        EXPECT_EQ(s(band[2]), k.right) << k.text;
    }
}

// Repeated title rows and the header and footer distances come in from the workbook, print on
// every later page, and go out again with an export.
TEST(WorkbookImport, TitleRowsAndHeaderFooterDistancesAreKept)
{
    TempDir dir;
    QByteArray data = "<sheetData>";
    for (int r = 1; r <= 80; ++r) {
        // Every row is 30 points; the first two hold the title texts 标题行1 and 标题行2, and later rows
        // hold 行 and their number.
        const QByteArray text = r <= 2 ? "标题行" + QByteArray::number(r) : "行" + QByteArray::number(r);
        data += "<row r=\"" + QByteArray::number(r) + "\" ht=\"30\" customHeight=\"1\"><c r=\"A"
            + QByteArray::number(r) + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
    }
    data += "</sheetData>";
    // Header 0.5 in and footer 0.4 in. The header text's & is escaped as &amp; in the XML.
    const QByteArray margins =
        "<pageMargins left=\"1\" right=\"0.5\" top=\"0.8\" bottom=\"0.6\" header=\"0.5\" footer=\"0.4\"/>"
        "<headerFooter><oddHeader>&amp;C页眉文字</oddHeader></headerFooter>";
    const QByteArray names =
        "<definedNames><definedName name=\"_xlnm.Print_Titles\" localSheetId=\"0\">'表1'!$1:$2"
        "</definedName></definedNames>";
    cell::TCell c;
    QString error;
    ASSERT_TRUE(readBytes(dir, QStringLiteral("titles.xlsx"), workbook(data + margins, names), c, &error))
        << s(error);
    const cell::PrintSetup &p = c.book().sheet(0)->print();
    // 0.5 in = 127 and 0.4 in = 101.6, rounded to 102 tenths of a millimetre; '$1:$2' gives title
    // rows 1 and 2.
    EXPECT_EQ((std::array<int, 4>{p.headerMargin, p.footerMargin, p.titleRow1, p.titleRow2}),
              (std::array<int, 4>{127, 102, 1, 2}));

    // Every page after the first starts with the two title rows and holds fewer rows of its own.
    const cell::PagePlan plan = cell::PagePlan::build(c.book(), 0);
    ASSERT_GE(plan.pageCount(), 3);
    // The first page holds the title rows as its own rows, so it does not repeat them.
    EXPECT_FALSE(plan.repeatsTitles(0));
    // The height between the top and bottom margins, in the millimetres the row height is
    // converted to below.
    const double room = plan.paper.height() - plan.margins.top() - plan.margins.bottom();
    for (int i = 1; i < plan.pageCount(); ++i) {
        EXPECT_TRUE(plan.repeatsTitles(i)) << i;
        const cell::CellRange &page = plan.pages.at(i);
        // A 30-point row is 10.58 mm. The page's own rows plus the repeated titles must fit in the
        // room, within 0.5 mm.
        EXPECT_LE((page.row2 - page.row1 + 1) * 30 * 25.4 / 72 + plan.titleHeight, room + 0.5) << i;
    }
    EXPECT_NEAR(plan.titleHeight, 2 * 30 * 25.4 / 72, 0.5);

    // Printed: page 2 starts with the title rows; the header stands its distance from the top.
    const QString pdf = dir.file(QStringLiteral("titles.pdf"));
    ASSERT_TRUE(cell::exportBookToPdf(c.book(), pdf, 0, &error)) << s(error);
    // The PDF check runs only where pdftotext is installed; otherwise it is skipped without
    // failing.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QProcess t;
        // Only page 2 is extracted, and -bbox writes each word with its box to standard output.
        t.start(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
                                             QStringLiteral("2"), QStringLiteral("-bbox"), pdf,
                                             QStringLiteral("-")});
        ASSERT_TRUE(t.waitForFinished(60000));
        const QString page2 = QString::fromUtf8(t.readAllStandardOutput());
        const qsizetype title = page2.indexOf(QStringLiteral("标题行1"));
        ASSERT_GE(title, 0) << s(page2.left(2000));
        // ">行" matches only a word that starts with 行, not the 行 inside 标题行, so this finds the
        // first body row.
        EXPECT_LT(title, page2.indexOf(QStringLiteral(">行"))) << "the title rows come first";
        static const QRegularExpression header(
            QStringLiteral("yMin=\"([0-9.]+)\"[^>]*>页眉文字<"));
        const QRegularExpressionMatch m = header.match(page2);
        ASSERT_TRUE(m.hasMatch()) << s(page2.left(2000));
        // pdftotext gives yMin in points from the top of the page; 12.7 mm is the 0.5 in header
        // distance.
        EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, 12.7, 1.5) << "header 0.5 in from the top";
    }

    // Stored and read back, and exported and imported again: the same set-up.
    cell::TCell stored;
    // A positive return means the buffer was read; the whole print set-up must then compare equal.
    ASSERT_GT(stored.ReadFromBuffer(c.SaveToBuffer()), 0);
    EXPECT_EQ(stored.book().sheet(0)->print(), p);
    const QString xlsx = dir.file(QStringLiteral("again.xlsx"));
    ASSERT_TRUE(SheetXlsxExport::write(c.book(), xlsx, &error)) << s(error);
    cell::TCell back;
    ASSERT_TRUE(WorkbookReader::read(xlsx, back, &error)) << s(error);
    const cell::PrintSetup &q = back.book().sheet(0)->print();
    EXPECT_EQ((std::array<int, 2>{q.titleRow1, q.titleRow2}), (std::array<int, 2>{1, 2}));
    // A tolerance of one unit allows for rounding through inches in the exported workbook.
    EXPECT_NEAR(q.headerMargin, 127, 1);
    EXPECT_NEAR(q.footerMargin, 102, 1);
}

// A comma-separated file: UTF-8 when valid (with or without a byte-order mark), else GB18030;
// neither is refused instead of coming in as replacement characters.
TEST(WorkbookImport, CsvIsUtf8OrGb18030OrRefused)
{
    TempDir dir;
    const QString text = QStringLiteral("名称,数量\n钢筋,12\n");
    // The test needs a Qt that has a GB18030 codec.
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    const QByteArray gbBytes = gb.encode(text);
    // The GB18030 bytes must differ from the UTF-8 ones, or the gb.csv case would not test the
    // fallback.
    ASSERT_NE(gbBytes, text.toUtf8());
    const struct {
        const char *name;
        QByteArray bytes;
        bool ok;
    } cases[] = {
        {"utf8.csv", text.toUtf8(), true},
        {"bom.csv", "\xEF\xBB\xBF" + text.toUtf8(), true},
        {"gb.csv", gbBytes, true},
        {"neither.csv", QByteArray("\xFF\xFE\xFF,\x80\x80\n", 7), false},
    };
    for (const auto &k : cases) {
        cell::TCell c;
        QString error;
        const bool ok = readBytes(dir, QString::fromLatin1(k.name), k.bytes, c, &error);
        // ASSERT_EQ stops the loop at the first case whose outcome is wrong.
        ASSERT_EQ(ok, k.ok) << k.name << ": " << s(error);
        if (ok) {
            EXPECT_EQ(s(c.GetCellString(1, 1, 0)), "名称") << k.name;
            EXPECT_EQ(s(c.GetCellString(1, 2, 0)), "钢筋") << k.name;
            EXPECT_EQ(c.GetCellDouble(2, 2, 0), 12.0) << k.name;
        } else {
            EXPECT_EQ(s(error.section(u'\n', 0, 0)), "文件编码无法识别") << k.name;
        }
    }
}

namespace {

// The system's Python, where Debian's python3-openpyxl lives (a Python of the user's own may come
// first on the path).
QString python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                            : QStringLiteral("python3");
}

// The text cells another reader (python3-openpyxl) sees: "sheet,row,col" to text.
QMap<QString, QString> peerTexts(const QString &xlsx, bool *ran)
{
    // data_only=True makes a formula cell give its cached value. Keys are the sheet index from 0
    // with openpyxl's row and column from 1, and only non-empty strings are kept.
    const char *script =
        "import json, sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1], data_only=True)\n"
        "out = {}\n"
        "for i, ws in enumerate(wb.worksheets):\n"
        "    for row in ws.iter_rows():\n"
        "        for c in row:\n"
        "            if isinstance(c.value, str) and c.value != '':\n"
        "                out['%d,%d,%d' % (i, c.row, c.column)] = c.value\n"
        "sys.stdout.write(json.dumps(out))\n";
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromLatin1(script), xlsx});
    *ran = p.waitForFinished(120000) && p.exitCode() == 0;
    QMap<QString, QString> texts;
    // Output that is not a JSON object leaves texts empty.
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

// Builds the same "sheet,row,col" keys from the imported book, with rows and columns starting at 1
// and only non-empty text cells.
QMap<QString, QString> ourTexts(const cell::Book &book)
{
    QMap<QString, QString> texts;
    for (int i = 0; i < book.sheetCount(); ++i) {
        const cell::Sheet &sheet = *book.sheet(i);
        for (int r = 1; r < sheet.rows(); ++r)
            for (int c = 1; c < sheet.cols(); ++c)
                if (sheet.cell(c, r).kind() == cell::ValueKind::Text && !sheet.cell(c, r).text().isEmpty())
                    texts.insert(QStringLiteral("%1,%2,%3").arg(i).arg(r).arg(c), sheet.cell(c, r).text());
    }
    return texts;
}

// Workbooks written by the workbook library on its own: `inlineTexts` makes it write every text
// inline, as its low-memory mode does.
void writeLibraryWorkbook(const QString &file, bool inlineTexts)
{
    // constant_memory is the library's low-memory mode, in which it writes texts inline.
    lxw_workbook_options options{};
    options.constant_memory = inlineTexts ? LXW_TRUE : LXW_FALSE;
    // encodeName gives the path in the local file-name encoding that the C library expects.
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(file).constData(), &options);
    ASSERT_NE(wb, nullptr);
    // The texts cover spaces at both ends, a line break, XML special characters and uncommon
    // symbols.
    const char *texts[] = {"检验批质量验收记录", "主控项目", " 前后有空格 ", "两行\n文字",
                           "a&b<c>\"d\"", "Ⅰ级钢筋Φ12", "①②③", "﹢﹣×÷"};
    for (int s = 0; s < 2; ++s) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, s == 0 ? "记录" : "附表");
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 6; ++c) {
                // For each row, two of the six columns hold numbers, so each sheet has 80 numbers
                // and 160 texts. With one formula result per sheet that makes 322 texts, well
                // above the check for 100.
                if ((r + c) % 3 == 0)
                    worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), r * 10 + c, nullptr);
                else
                    worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                           texts[(r * 7 + c + s) % std::size(texts)], nullptr);
            }
        // Row 41 counting from 0 is the sheet's row 42. The cached result 计算结果 is what openpyxl
        // reports with data_only.
        worksheet_write_formula_str(ws, 41, 0, "=\"计算\"&\"结果\"", nullptr, "计算结果");
    }
    // The file is written only when the workbook is closed.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

} // namespace

// Workbooks written by other programs (the workbook library alone, LibreOffice's own
// conversions of them): every text cell reads as another reader reads it.
TEST(WorkbookImportPeer, TextCellsAreWhatAnotherReaderSees)
{
    QProcess probe;
    probe.start(python(), {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    // Without openpyxl there is no second reader to compare with, so the test is skipped.
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit
        || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    TempDir dir;
    QStringList corpus;
    for (const bool inlineTexts : {true, false}) {
        const QString file = dir.file(inlineTexts ? QStringLiteral("inline.xlsx")
                                                  : QStringLiteral("shared.xlsx"));
        writeLibraryWorkbook(file, inlineTexts);
        corpus << file;
    }
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty()) {
        // LibreOffice's own workbooks: its conversion of the two.
        QDir().mkpath(dir.file(QStringLiteral("lo")));
        QProcess p;
        // A separate user profile in the temporary directory keeps the conversion off the user's
        // own profile.
        p.start(soffice, QStringList{QStringLiteral("-env:UserInstallation=file://") + dir.file(QStringLiteral("profile")),
                                     QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                                     QStringLiteral("xlsx"), QStringLiteral("--outdir"),
                                     dir.file(QStringLiteral("lo"))} + corpus);
        ASSERT_TRUE(p.waitForFinished(300000));
        // The converted files land in lo/ under the same names.
        for (const QString &name : {QStringLiteral("inline.xlsx"), QStringLiteral("shared.xlsx")})
            corpus << dir.file(QStringLiteral("lo/") + name);
    }
    for (const QString &file : std::as_const(corpus)) {
        bool ran = false;
        const QMap<QString, QString> theirs = peerTexts(file, &ran);
        ASSERT_TRUE(ran) << s(file);
        // More than 100 texts guards against a peer that read nothing at all.
        ASSERT_GT(theirs.size(), 100) << s(file);
        cell::TCell c;
        QString error;
        ASSERT_TRUE(WorkbookReader::read(file, c, &error)) << s(file) << s(error);
        const QMap<QString, QString> ours = ourTexts(c.book());
        for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
            // Our positions count from 1 as theirs do; the sheet index is the same.
            EXPECT_EQ(s(ours.value(it.key(), QStringLiteral("<missing>"))), s(it.value()))
                << s(QFileInfo(file).fileName()) << " " << s(it.key());
        }
        // Equal counts mean we read no text cells that the peer does not see.
        EXPECT_EQ(ours.size(), theirs.size()) << s(file);
    }
}
