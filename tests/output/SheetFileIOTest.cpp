// Sheet export and import: Excel workbooks both ways, the single-table file, the refusals, and
// the rule that a failed import leaves the table as it was.
#include "OverlayForm.h"
#include "ZipBytes.h"

#include "base/TAppIni.h"
#include "cell/TCell.h"
#include "cell/model/Book.h"
#include "numbering/TAxisServer.h"
#include "output/SheetFileIO.h"
#include "output/SheetXlsxExport.h"
#include "output/WorkbookReader.h"
#include "store/TStreamZip.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace lumora;
using lumora::test::TempDir;
using lumora::test::buildFilledLotForm;

namespace {

// Converts to std::string so gtest prints the Chinese texts readably.
std::string s(const QString &t) { return t.toStdString(); }

// The program that serves as the import's helper, when the build made it.
QString helperProgram()
{
    // LUMORA_STAGE_DIR is fixed at build time. An empty result makes the tests that need the
    // helper skip.
    const QString program = QStringLiteral(LUMORA_STAGE_DIR "/support/lumora");
    return QFile::exists(program) ? program : QString();
}

// Texts, merges, widths and heights of every sheet agree (sizes within 0.5 mm).
void expectSameLayout(const cell::Book &a, const cell::Book &b)
{
    // An ASSERT inside this void helper returns only from the helper; the calling test goes on.
    ASSERT_EQ(a.sheetCount(), b.sheetCount());
    for (int i = 0; i < a.sheetCount(); ++i) {
        const cell::Sheet &x = *a.sheet(i), &y = *b.sheet(i);
        EXPECT_EQ(s(x.label()), s(y.label()));
        EXPECT_EQ(x.merges().size(), y.merges().size());
        for (const cell::CellRange &m : x.merges())
            EXPECT_TRUE(y.merges().contains(m)) << m.col1 << ',' << m.row1;
        // Texts are compared only where the first book has one, starting at 1 to skip the label
        // row and column; extra texts in the second book go unnoticed.
        for (int r = 1; r < x.rows(); ++r)
            for (int c = 1; c < x.cols(); ++c)
                if (!x.cell(c, r).text().isEmpty())
                    EXPECT_EQ(s(x.cell(c, r).text()), s(y.cell(c, r).text())) << c << ',' << r;
        // The tolerance of 50 size units is the 0.5 mm the comment above states.
        for (int c = 1; c < x.cols(); ++c)
            EXPECT_NEAR(x.colInfo(c).size, y.colInfo(c).size, 50) << "column " << c;
        for (int r = 1; r < x.rows(); ++r)
            EXPECT_NEAR(x.rowInfo(r).size, y.rowInfo(r).size, 50) << "row " << r;
    }
}

// A zip package of one stored member whose directory states `stated` unpacked bytes.
QByteArray zipStating(quint32 stated)
{
    using test::le16;
    using test::le32;
    // The member is stored uncompressed. Its real data is 4 bytes, while both headers claim
    // `stated` unpacked bytes.
    const QByteArray name("xl/worksheets/sheet1.xml"), data("<x/>");
    QByteArray zip;
    // Standard ZIP local file header: version, flags, method 0 (stored), time, date, then CRC,
    // packed size, claimed unpacked size, name length and no extra field. The CRC is left zero, so
    // a reader that accepts the file must have judged it on the claimed size alone.
    le32(zip, 0x04034b50); le16(zip, 20); le16(zip, 0); le16(zip, 0); le16(zip, 0); le16(zip, 0);
    le32(zip, 0); le32(zip, quint32(data.size())); le32(zip, stated);
    le16(zip, quint16(name.size())); le16(zip, 0);
    zip += name + data;
    // The central directory's offset, which the end record has to point at.
    const quint32 dirAt = quint32(zip.size());
    // The central directory entry repeats the claimed size. Its local header offset is 0, since
    // the member starts the file.
    le32(zip, 0x02014b50); le16(zip, 20); le16(zip, 20); le16(zip, 0); le16(zip, 0); le16(zip, 0);
    le16(zip, 0); le32(zip, 0); le32(zip, quint32(data.size())); le32(zip, stated);
    le16(zip, quint16(name.size())); le16(zip, 0); le16(zip, 0); le16(zip, 0); le16(zip, 0);
    le32(zip, 0); le32(zip, 0);
    zip += name;
    const quint32 dirSize = quint32(zip.size()) - dirAt;
    // The end record lists one entry on this disk and one in total, plus the directory's size and
    // offset.
    le32(zip, 0x06054b50); le16(zip, 0); le16(zip, 0); le16(zip, 1); le16(zip, 1);
    le32(zip, dirSize); le32(zip, dirAt); le16(zip, 0);
    return zip;
}

} // namespace

TEST(SheetXlsx, AWorkbookStatingMoreThan512MBUnpackedIsRefusedUnread)
{
    TempDir dir;
    // 600 MiB claimed unpacked is above the 512 MB limit, though the file itself is tiny.
    const QString big = dir.write(QStringLiteral("bomb.xlsx"), zipStating(600u * 1024 * 1024));
    cell::TCell c;
    QString error;
    EXPECT_FALSE(WorkbookReader::read(big, c, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("工作簿太大,超过512MB(解压后)。"))) << s(error);
    EXPECT_TRUE(error.contains(QStringLiteral("bomb.xlsx")));
}

TEST(SheetXlsx, FormulasAreWrittenOnlyWhenOtherProgramsReadThemAlike)
{
    // A translatable formula comes back uppercased with a leading "="; everything else gives an
    // empty string.
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("SUM(A1:B2)"), QStringLiteral("=SUM(A1:B2)")},
        {QStringLiteral("-3^2"), QStringLiteral("=-3^2")},
        {QStringLiteral("2^3^2"), QStringLiteral("=2^3^2")},
        {QStringLiteral("round(A1*2,1)"), QStringLiteral("=ROUND(A1*2,1)")},
        {QStringLiteral("A1 and B1"), QString()},
        {QStringLiteral("not A1"), QString()},
        {QStringLiteral("VC+1"), QString()},              // a variable of ours
        {QStringLiteral("NOSUCHFUNC(1)"), QString()},
        {QStringLiteral("1+"), QString()},
        {QString(), QString()},
    };
    for (const auto &[ours, excel] : cases)
        EXPECT_EQ(s(SheetXlsxExport::excelFormula(ours)), s(excel)) << s(ours);
}

TEST(SheetXlsx, SheetNamesAreValidAndUnique)
{
    // Each result is added to taken, so later cases see the names already used.
    QStringList taken;
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("检验批"), QStringLiteral("检验批")},
        {QStringLiteral("检验批"), QStringLiteral("检验批(2)")},
        {QStringLiteral("a[1]:b*?/\\"), QStringLiteral("a_1__b____")},
        {QString(), QStringLiteral("Sheet4")},
        {QStringLiteral("'引号'"), QStringLiteral("引号")},
        {QString(40, u'长'), QString(31, u'长')},
        {QString(40, u'长'), QString(28, u'长') + QStringLiteral("(2)")},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const QString name = SheetXlsxExport::sheetName(cases[i].first, i, taken);
        EXPECT_EQ(s(name), s(cases[i].second));
        EXPECT_LE(name.size(), 31);
        taken << name;
    }
}

TEST(SheetXlsx, ExportAndImportKeepTextsMergesAndSizes)
{
    TempDir dir;
    cell::TCell table;
    buildFilledLotForm(table);
    table.SetCellString(1, 7, 0, QStringLiteral("第一行\r\n第二行"));
    table.SetCellDouble(3, 7, 0, 2.5);
    table.SetFormula(4, 7, 0, QStringLiteral("C7*2"));
    table.SetColHidden(5, 5, 1);
    table.SetCellTextStyle(1, 2, 0, 2);            // wrapped
    table.SetCellTextOrientation(1, 3, 0, 2);      // stacked
    table.SetCellTextOrientation(2, 3, 0, 3);      // rotated left
    const QString xlsx = dir.file(QStringLiteral("导出.xlsx"));
    QString error;
    ASSERT_TRUE(SheetFileIO::writeFile(table.book(), xlsx, SheetFileIO::Xlsx, -1, &error))
        << s(error);
    // The written file must be readable by others, not left with the narrower permissions a
    // temporary file can have.
    EXPECT_TRUE(QFile(xlsx).permissions() & QFileDevice::ReadOther);
    // Hidden files are listed too, so the count of 1 shows no temporary file remains.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    cell::TCell back;
    ASSERT_TRUE(WorkbookReader::read(xlsx, back, &error)) << s(error);
    cell::Book expected = table.book();
    // Line breaks come back as spreadsheet programs keep them.
    expected.editSheet(0)->editCell(1, 7)->setText(QStringLiteral("第一行\n第二行"));
    expectSameLayout(expected, back.book());
    EXPECT_DOUBLE_EQ(back.GetCellDouble(3, 7, 0), 2.5);
    EXPECT_EQ(s(back.GetFormula(4, 7, 0)), "C7*2");
    // The formula is evaluated after import: C7 holds 2.5, so C7*2 gives 5.0.
    EXPECT_DOUBLE_EQ(back.GetCellDouble(4, 7, 0), 5.0);
    EXPECT_TRUE(back.IsColHidden(5, 1));
    EXPECT_EQ(back.GetCellTextStyle(1, 2, 0), 2);
    // Cells left untouched come back with their defaults: text style 0, orientation 1.
    EXPECT_EQ(back.GetCellTextStyle(1, 4, 0), 0);
    EXPECT_EQ(back.GetCellTextOrientation(1, 3, 0), 2);
    EXPECT_EQ(back.GetCellTextOrientation(2, 3, 0), 3);
    EXPECT_EQ(back.GetCellTextOrientation(1, 4, 0), 1);
}

// Sub- and superscript runs become rich strings another program shows raised and lowered.
TEST(SheetXlsx, SubAndSuperscriptRunsAreRichStrings)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed";
    TempDir dir;
    cell::TCell table;
    // "&Sup…&End" and "&Sub…&End" mark runs inside the text; SetCellEnableSubSup turns that markup
    // on for the cell.
    table.SetCellString(1, 1, 0, QStringLiteral("m&Sup2&End"));
    table.SetCellEnableSubSup(1, 1, 0, true);
    table.SetCellString(1, 2, 0, QStringLiteral("H&Sub2&EndO"));
    table.SetCellEnableSubSup(1, 2, 0, true);
    const QString xlsx = dir.file(QStringLiteral("runs.xlsx"));
    ASSERT_TRUE(SheetFileIO::writeFile(table.book(), xlsx, SheetFileIO::Xlsx, -1, nullptr));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
    EXPECT_TRUE(xml.contains(QStringLiteral("<vertAlign val=\"superscript\"/>"))) << s(xml);
    EXPECT_TRUE(xml.contains(QStringLiteral("<vertAlign val=\"subscript\"/>"))) << s(xml);
    // The markup must become formatted runs, not be written out as escaped literal text.
    EXPECT_FALSE(xml.contains(QStringLiteral("&amp;Sup")));
    // Read back: the plain text, as the workbook holds it.
    cell::TCell back;
    QString error;
    ASSERT_TRUE(WorkbookReader::read(xlsx, back, &error)) << s(error);
    // Import keeps only the plain text of the runs, dropping their raising and lowering.
    EXPECT_EQ(s(back.GetCellString(1, 1, 0)), "m2");
    EXPECT_EQ(s(back.GetCellString(1, 2, 0)), "H2O");
}

// Glyphs of our private-use block leave as their tokens (a boxed one as its digit), since no
// other program has our symbol font; Unicode's own circled characters stay. Plain cells, rich
// strings, drop lists, the sheet name and the header all go through the same mapping.
TEST(SheetXlsx, PrivateAxisGlyphsAreWrittenAsTheirTokens)
{
    // This is a shared instance; the loaded symbol file and the brackets set here stay in force
    // after this test.
    TAxisServer &axis = TAxisServer::instance();
    QString error;
    ASSERT_TRUE(axis.load(QStringLiteral(LUMORA_STAGE_DIR "/Fonts/特殊字符.Txt"), &error)) << s(error);
    axis.setAxisBrackets(QStringLiteral("["), QStringLiteral("]"));
    const QString c51 = axis.inttoCriInt(51), c3 = axis.inttoCriInt(3);
    const QString oneA = axis.intoToTSTex(QStringLiteral("[1/A]"));
    const QString box7 = axis.IntStrToBoxText(QStringLiteral("7"));
    ASSERT_EQ(c3, QStringLiteral("③"));
    for (const QString &glyph : {c51, oneA, box7}) {
        ASSERT_EQ(glyph.size(), 1);
        // Each of the three glyphs must be one character in the Unicode Private Use Area, which
        // other programs cannot show without our font.
        ASSERT_TRUE(glyph.at(0).unicode() >= 0xE000 && glyph.at(0).unicode() <= 0xF8FF);
    }

    TempDir dir;
    cell::TCell table;
    const struct {
        QString text;
        bool subSup;
        const char *expected;
    } cases[] = {
        {QStringLiteral("轴") + c51 + QStringLiteral("～") + c3, false, "轴[51]～③"},
        {oneA + QStringLiteral("轴\r\n") + c51, false, "[1/A]轴\n[51]"},
        {box7 + QStringLiteral("号"), false, "7号"},
        {QStringLiteral("Ⓜ与") + oneA, false, "Ⓜ与[1/A]"},
        {c51 + QStringLiteral("m&Sup2&End") + oneA, true, "[51]m2[1/A]"},
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        table.SetCellString(1, i + 1, 0, cases[i].text);
        table.SetCellEnableSubSup(1, i + 1, 0, cases[i].subSup);
    }
    // The label "第[51]轴" becomes the sheet name "第_51_轴", since brackets are not allowed in sheet
    // names.
    table.SetSheetLabel(0, QStringLiteral("第") + c51 + QStringLiteral("轴"));
    cell::Book book = table.book();
    book.editSheet(0)->editPrint().header[1] = QStringLiteral("页眉") + oneA;
    book.editSheet(0)->editCell(2, 1)->editExtra().dropList = {c51, box7};
    const QString xlsx = dir.file(QStringLiteral("轴号.xlsx"));
    ASSERT_TRUE(SheetFileIO::writeFile(book, xlsx, SheetFileIO::Xlsx, -1, &error)) << s(error);

    cell::TCell back;
    ASSERT_TRUE(WorkbookReader::read(xlsx, back, &error)) << s(error);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(s(back.GetCellString(1, i + 1, 0)), cases[i].expected) << i;

    // The skip comes after the read-back checks, so those still run on machines without unzip.
    if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
        GTEST_SKIP() << "unzip is not installed: the sheet name, header and list are not checked";
    auto part = [&xlsx](const char *name) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QString::fromLatin1(name)});
        unzip.waitForFinished(30000);
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    const QString workbook = part("xl/workbook.xml"), sheet = part("xl/worksheets/sheet1.xml");
    EXPECT_TRUE(workbook.contains(QStringLiteral("name=\"第_51_轴\""))) << s(workbook);
    EXPECT_TRUE(sheet.contains(QStringLiteral("页眉[1/A]"))) << s(sheet);
    // The drop list {c51, box7} is written as the list "[51],7".
    EXPECT_TRUE(sheet.contains(QStringLiteral("[51],7"))) << s(sheet);
    // No character from the Private Use Area may remain anywhere in these three parts.
    for (const QString &xml : {workbook, sheet, part("xl/sharedStrings.xml")})
        for (const QChar c : xml)
            ASSERT_FALSE(c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF) << s(xml);
}

TEST(SheetFileIOImport, WorkbookThroughTheHelperReplacesTheTableAsOneStep)
{
    const QString helper = helperProgram();
    if (helper.isEmpty())
        GTEST_SKIP() << "the program is not built";
    // A static setting shared by every SheetFileIO call; it is cleared at the end.
    SheetFileIO::helperProgram = helper;
    TempDir dir;
    cell::TCell source;
    buildFilledLotForm(source);
    const QString xlsx = dir.file(QStringLiteral("a.xlsx"));
    // Unknown lets writeFile choose the format from the ".xlsx" extension.
    ASSERT_TRUE(SheetFileIO::writeFile(source.book(), xlsx, SheetFileIO::Unknown, -1, nullptr));

    cell::TCell table;
    table.SetCellString(1, 1, 0, QStringLiteral("原来的表格"));
    table.DiscardUndo();
    table.SetModified(false);
    const QByteArray original = table.SaveToBuffer();

    cell::TCell scratch;
    QString error;
    // The file is read into a separate table first; replaceTable then puts it in place, and a
    // single Undo restores the original bytes.
    ASSERT_TRUE(SheetFileIO::readFile(xlsx, scratch, &error)) << s(error);
    SheetFileIO::replaceTable(table, scratch);
    EXPECT_TRUE(table.IsModified());
    expectSameLayout(source.book(), table.book());
    table.Undo();
    EXPECT_EQ(table.SaveToBuffer(), original);

    // A damaged workbook, an empty one, a foreign file: messages that name the file, and the
    // table untouched (the next save stores the original).
    const QByteArray good = test::readAll(xlsx);
    // Half a workbook cuts through the zip structure and leaves no central directory at its end.
    QByteArray cut = good.left(good.size() / 2);
    const struct {
        QString name;
        QByteArray bytes;
        QString says;
    } bad[] = {
        {QStringLiteral("damaged.xlsx"), cut, QStringLiteral("damaged.xlsx")},
        {QStringLiteral("empty.xlsx"), QByteArray(), QStringLiteral("文件是空的。")},
        {QStringLiteral("text.xlsx"), QByteArray("not a workbook at all"), QStringLiteral("text.xlsx")},
        {QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0", 4),
         QStringLiteral("不能导入此格式的文件,请先另存为*.xlsx格式后再导入。")},
        {QStringLiteral("notes.txt"), QByteArray("x"), QStringLiteral("不支持的文件类型:notes.txt")},
        {QStringLiteral("bad.CLL"), QByteArray("LumoraCell?"), QStringLiteral("表格文件已损坏或不是本系统的表格。")},
        {QStringLiteral("bad.CLT"), QByteArray("XLZ\x01garbage"), QStringLiteral("bad.CLT")},
    };
    for (const auto &b : bad) {
        const QString file = dir.write(b.name, b.bytes);
        cell::TCell scratch2;
        error.clear();
        // Each failed read goes into its own scratch table, never into table, which must still
        // save exactly as before.
        EXPECT_FALSE(SheetFileIO::readFile(file, scratch2, &error)) << s(b.name);
        EXPECT_TRUE(error.contains(b.says)) << s(b.name) << ": " << s(error);
    }
    EXPECT_EQ(table.SaveToBuffer(), original);
    SheetFileIO::helperProgram.clear();
}

// A comma-separated file brings no page set-up: its sheet comes in as A4 portrait with the
// settings' default margins, inside the import's one undo step. A workbook keeps the paper,
// orientation and margins it describes, a table file all of the page set-up it carries.
TEST(SheetFileIOImport, CsvGetsA4AndTheSettingsMarginsWorkbooksAndTableFilesKeepTheirs)
{
    const QString helper = helperProgram();
    if (helper.isEmpty())
        GTEST_SKIP() << "the program is not built";
    SheetFileIO::helperProgram = helper;
    TempDir dir;
    // A settings object on a file in the temporary directory, with its own default margins.
    TAppIni ini(dir.file(QStringLiteral("settings.ini")), 1000, dir.path());
    ini.setMargins(123, 45, 67, 89);
    TAppIni *previous = TAppIni::instance();
    // The global settings instance is swapped for this test and put back at the end.
    TAppIni::setInstance(&ini);

    // The lot form's sheets, landscape B5 with margins of their own.
    cell::TCell source;
    buildFilledLotForm(source);
    const int sheets = source.GetTotalSheets();
    ASSERT_GE(sheets, 2);
    for (int sheet = 0; sheet < sheets; ++sheet) {
        source.SetCurSheet(sheet);
        // Every sheet gets the same paper and margins, so the last sheet's setup stands for all of
        // them.
        source.PrintSetPaper(13, 1820, 2570);
        source.PrintSetMargin(10, 20, 30, 40);
    }
    // Orientation is changed on a copy of the book, which is then put back whole.
    cell::Book landscape = source.book();
    for (cell::Sheet &sheet : landscape.sheets())
        sheet.editPrint().orientation = 1;
    source.document().replaceBook(landscape);
    const cell::PrintSetup own = *source.printSetup(sheets - 1);
    ASSERT_EQ(own.orientation, 1);

    const QString xlsx = dir.file(QStringLiteral("a.xlsx"));
    const QString csv = dir.write(QStringLiteral("b.csv"), QByteArray("甲,乙\n1,2\n"));
    const QString clt = dir.file(QStringLiteral("c.CLT"));
    ASSERT_TRUE(SheetFileIO::writeFile(source.book(), xlsx, SheetFileIO::Unknown, -1, nullptr));
    ASSERT_TRUE(SheetFileIO::writeFile(source.book(), clt, SheetFileIO::Unknown, -1, nullptr));

    cell::TCell table;
    table.SetCellString(1, 1, 0, QStringLiteral("原来的表格"));
    // The table's own margins must also come back after each Undo.
    table.PrintSetMargin(1, 2, 3, 4);
    table.DiscardUndo();
    table.SetModified(false);
    const QByteArray original = table.SaveToBuffer();

    enum Page { Settings, Paper, All };
    const struct {
        QString file;
        int sheets;
        Page page;
    } cases[] = {{xlsx, sheets, Paper}, {csv, 1, Settings}, {clt, sheets, All}};
    for (const auto &c : cases) {
        cell::TCell scratch;
        QString error;
        ASSERT_TRUE(SheetFileIO::readFile(c.file, scratch, &error)) << s(c.file) << s(error);
        SheetFileIO::replaceTable(table, scratch);
        ASSERT_EQ(table.GetTotalSheets(), c.sheets) << s(c.file);
        for (int sheet = 0; sheet < c.sheets; ++sheet) {
            const cell::PrintSetup &p = *table.printSetup(sheet);
            if (c.page == Settings) {
                // Paper 9 at 2100 by 2970 is what the CSV sheet must get: the A4 portrait the
                // comment above names.
                EXPECT_EQ(p.paper, 9) << s(c.file);
                EXPECT_EQ(p.paperWidth, 2100) << s(c.file);
                EXPECT_EQ(p.paperHeight, 2970) << s(c.file);
                EXPECT_EQ(p.orientation, 0) << s(c.file);
                EXPECT_EQ(p.margins, (std::array<int, 4>{123, 45, 67, 89})) << s(c.file);
            } else if (c.page == Paper) {
                EXPECT_EQ((std::array<int, 4>{p.paper, p.paperWidth, p.paperHeight, p.orientation}),
                          (std::array<int, 4>{own.paper, own.paperWidth, own.paperHeight,
                                              own.orientation}))
                    << s(c.file);
                EXPECT_EQ(p.margins, own.margins) << s(c.file);
            } else {
                // The full PrintSetup must match, not just the paper and margins.
                EXPECT_EQ(p, own) << s(c.file);
            }
        }
        // One step takes the table back, page set-up and all.
        table.Undo();
        EXPECT_EQ(table.SaveToBuffer(), original) << s(c.file);
    }
    TAppIni::setInstance(previous);
    SheetFileIO::helperProgram.clear();
}

TEST(SheetFileIOImport, SingleTableFileRoundTrip)
{
    TempDir dir;
    cell::TCell table;
    buildFilledLotForm(table);
    const QString clt = dir.file(QStringLiteral("单页.CLT"));
    QString error;
    ASSERT_TRUE(SheetFileIO::writeFile(table.book(), clt, SheetFileIO::Unknown, -1, &error))
        << s(error);
    // The written file must carry the stream marker that readers use to recognise the single-table
    // format.
    EXPECT_TRUE(TStreamZip::hasMarker(test::readAll(clt)));
    cell::TCell back;
    ASSERT_TRUE(SheetFileIO::readFile(clt, back, &error)) << s(error);
    // The round trip must reproduce the table byte for byte once saved.
    EXPECT_EQ(back.SaveToBuffer(), table.SaveToBuffer());

    // The engine's own file too, in either letter case.
    const QString cll = dir.file(QStringLiteral("表单.cll"));
    // The lowercase ".cll" extension must be recognised as well.
    ASSERT_TRUE(SheetFileIO::writeFile(table.book(), cll, SheetFileIO::Unknown, -1, &error));
    cell::TCell again;
    ASSERT_TRUE(SheetFileIO::readFile(cll, again, &error)) << s(error);
    EXPECT_EQ(again.SaveToBuffer(), table.SaveToBuffer());
}

// Our workbooks as another spreadsheet program reads them: its own conversion to CSV and HTML
// shows our texts and our merges (as spans). Runs only where LibreOffice is installed.
TEST(SheetXlsxPeer, LibreOfficeReadsOurTextsAndMerges)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    TempDir dir;
    cell::TCell table;
    buildFilledLotForm(table);
    // Column 1 holds plain text beginning with "="; columns 2 and 3 hold real formulas.
    table.SetCellString(1, 7, 0, QStringLiteral("=-3^2"));
    table.SetFormula(2, 7, 0, QStringLiteral("-3^2"));
    table.SetFormula(3, 7, 0, QStringLiteral("2^3^2"));
    const QString xlsx = dir.file(QStringLiteral("peer.xlsx"));
    ASSERT_TRUE(SheetFileIO::writeFile(table.book(), xlsx, SheetFileIO::Xlsx, -1, nullptr));
    // CSV in UTF-8 (field separator 44, text delimiter 34, character set 76), whatever the
    // locale; HTML as it comes.
    for (const QString &to : {QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                              QStringLiteral("html")}) {
        QProcess p;
        p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), to,
                          QStringLiteral("--outdir"), dir.path(), xlsx});
        // The exit status is not checked; a missing output file shows up as failed text checks
        // below.
        ASSERT_TRUE(p.waitForFinished(120000));
    }
    const QString csv = QString::fromUtf8(test::readAll(dir.file(QStringLiteral("peer.csv"))));
    EXPECT_TRUE(csv.contains(QStringLiteral("模板安装检验批质量验收记录")));
    EXPECT_TRUE(csv.contains(QStringLiteral("三层墙柱")));
    // Recalculated by the peer: the same numbers as ours.
    EXPECT_TRUE(csv.contains(QStringLiteral(",9,64"))) << s(csv);
    const QString html = QString::fromUtf8(test::readAll(dir.file(QStringLiteral("peer.html"))));
    // A merge across five columns in our table must appear as colspan=5 in the other program's
    // HTML.
    EXPECT_TRUE(html.contains(QStringLiteral("colspan=5"))) << "the title's merge";
    EXPECT_TRUE(html.contains(QStringLiteral("colspan=4")));
}
