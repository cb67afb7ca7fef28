/*
 * Imports an xlsx or csv workbook into a TCell table. `read()` first checks the file's size. For
 * xlsx it opens the package once and runs its own scan of it before orcus parses the file into a
 * document bounded by the table's row and column limits. Each orcus sheet is then copied into a
 * Sheet: its extent, line sizes, styles (through a caching Converter), values, formulas, texts
 * from the scan, and merges. Print clean-up and page set-up run once all sheets are in the Book,
 * which is then saved to a TCell buffer and read back. `importToFile` wraps `read()` for a
 * conversion that reports on stderr.
 */
#include "output/WorkbookReader.h"

#include "cell/TCell.h"
#include "cell/formula/FormulaParser.h"
#include "cell/model/Book.h"
#include "cell/model/Limits.h"
#include "base/LocalText.h"
#include "cell/render/PagePlan.h"
#include "cell/render/SheetGeometry.h"
#include "output/XlsxAlignment.h"
#include "output/XlsxPackage.h"
#include "output/XlsxSheetScan.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <orcus/orcus_csv.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <ixion/cell.hpp>
#include <ixion/formula.hpp>
#include <ixion/formula_name_resolver.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>

#include <cstdio>
#include <optional>

namespace lumora {

using namespace cell;
namespace ss = orcus::spreadsheet;

namespace {

QString qs(std::string_view v)
{
    // The length is passed explicitly, so the view needs no terminating zero.
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// A workbook text with the "_xHHHH_" escapes of control characters taken back.
QString workbookText(std::string_view v)
{
    // Texts without "_x" skip the regular expression entirely.
    QString text = qs(v);
    if (!text.contains(QStringLiteral("_x")))
        return text;
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Each escape becomes the one character of its four hex digits, except that an escaped
        // 0x0D is dropped. For example, "a_x000D__x000A_b" becomes "a", line feed, "b".
        const ushort code = ushort(m.captured(1).toUInt(nullptr, 16));
        if (code != 0x0D)   // a carriage return before a line feed is dropped
            out += QChar(code);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// Twips the library counts per character of column width; the column loop in `read()` divides by
// it to get characters back.
constexpr double kTwipsPerCharacter = 107.7;

int colorRef(const ss::color_t &c)
{
    // Packs red into the low byte and blue into the third, e.g. (255, 128, 0) gives 255 + 128·256
    // = 33023. Black packs to 0, which the text colour and border code below treat as no colour.
    return c.red | (c.green << 8) | (c.blue << 16);
}

int borderStyle(ss::border_style_t s)
{
    // Maps the library's border styles onto the table's numbering 1 to 9, with solid counted as
    // thin. Every style not listed, such as none or unknown, gives 0, which the code below treats
    // as no line.
    switch (s) {
    case ss::border_style_t::hair: return 1;
    case ss::border_style_t::thin: case ss::border_style_t::solid: return 2;
    case ss::border_style_t::medium: return 3;
    case ss::border_style_t::thick: return 4;
    case ss::border_style_t::dashed: case ss::border_style_t::medium_dashed:
    case ss::border_style_t::fine_dashed: return 5;
    case ss::border_style_t::dotted: return 6;
    case ss::border_style_t::dash_dot: case ss::border_style_t::medium_dash_dot:
    case ss::border_style_t::slant_dash_dot: return 7;
    case ss::border_style_t::dash_dot_dot: case ss::border_style_t::medium_dash_dot_dot: return 8;
    case ss::border_style_t::double_border: case ss::border_style_t::double_thin: return 9;
    default: return 0;
    }
}

// Digits after the point of a number format such as "0.00" or "#,##0.0_ ".
int decimalsOf(std::string_view format)
{
    // "0.00" gives 2 and "#,##0.0_ " gives 1, since counting stops at the first character that is
    // not '0' or '#'. "0" gives 0 and a format with neither a point nor a '0' gives -1.
    const QString f = qs(format);
    const int dot = f.indexOf(u'.');
    if (dot < 0)
        return f.contains(u'0') ? 0 : -1;
    int n = 0;
    while (dot + 1 + n < f.size() && (f[dot + 1 + n] == u'0' || f[dot + 1 + n] == u'#'))
        ++n;
    return n;
}

// Turns orcus cell-format indexes into the Book's interned style indexes, caching each format so
// it is converted once per workbook. It keeps references to the document, the book and the
// alignment table, so all three must outlive it.
class Converter
{
public:
    Converter(const ss::document &doc, Book &book, const QHash<int, XlsxAlignment::Entry> &align)
        : mDoc(doc), mBook(book), mAlign(align)
    {
    }
    int style(std::size_t xf);

private:
    const ss::document &mDoc;
    Book &mBook;
    const QHash<int, XlsxAlignment::Entry> &mAlign;
    QHash<std::size_t, int> mStyles;
};

int Converter::style(std::size_t xf)
{
    const auto found = mStyles.constFind(xf);
    if (found != mStyles.cend())
        return *found;
    const ss::styles &styles = mDoc.get_styles();
    CellStyle s;
    // A format index the styles cannot resolve leaves `s` at its defaults, which are interned like
    // any other style.
    if (const ss::cell_format_t *cf = styles.get_cell_format(xf)) {
        if (const ss::font_t *font = styles.get_font(cf->font)) {
            if (!font->name.empty()) {
                // The font name is cut to 64 characters before the lookup; a negative index leaves
                // the default font.
                const int index = mBook.findFont(qs(font->name).left(64), true);
                if (index >= 0)
                    s.font = index;
            }
            if (font->size > 0)
                s.fontSize = qBound(1, int(font->size + 0.5), StyleBounds::kMaxFontSize);
            // Both the explicit none value and the enum's default value count as no underline or
            // strike-out.
            s.fontStyle = (font->bold ? FontBold : 0) | (font->italic ? FontItalic : 0)
                | (font->underline_style != ss::underline_t::none
                           && font->underline_style != ss::underline_t{}
                       ? FontUnderline
                       : 0)
                | (font->strikethrough_style != ss::strikethrough_style_t::none
                           && font->strikethrough_style != ss::strikethrough_style_t{}
                       ? FontStrikeOut
                       : 0);
            const int c = colorRef(font->color);
            // A packed colour of 0 leaves the style's default text colour.
            if (c != 0)
                s.textColor = mBook.findColor(c, true);
        }
        if (const ss::fill_t *fill = styles.get_fill(cf->fill)) {
            // Only a solid pattern gives a background; its foreground colour is the fill colour.
            if (fill->pattern_type == ss::fill_pattern_t::solid)
                s.backColor = mBook.findColor(colorRef(fill->fg_color), true);
        }
        if (const ss::border_t *b = styles.get_border(cf->border)) {
            // `borders[i]` is filled in this side order.
            const ss::border_attrs_t *sides[4] = {&b->left, &b->top, &b->right, &b->bottom};
            for (int i = 0; i < 4; ++i) {
                s.borders[i].style = borderStyle(sides[i]->style);
                const int c = colorRef(sides[i]->border_color);
                if (s.borders[i].style && c != 0)
                    s.borders[i].color = mBook.findColor(c, true);
            }
            s.diagonals[DiagonalDown].style = borderStyle(b->diagonal_tl_br.style);
            s.diagonals[DiagonalUp].style = borderStyle(b->diagonal_bl_tr.style);
            // The undirected diagonal is used only when neither directed one is set, and it is
            // stored as the down diagonal.
            if (b->diagonal.style != ss::border_style_t::unknown
                && b->diagonal.style != ss::border_style_t::none && !s.diagonals[0].style
                && !s.diagonals[1].style)
                s.diagonals[DiagonalDown].style = borderStyle(b->diagonal.style);
        }
        // Alignment defaults to left and vertically centred. Distributed counts as centred; other
        // horizontal or vertical values keep the defaults.
        int h = AlignLeft, v = AlignVCenter;
        switch (cf->hor_align) {
        case ss::hor_alignment_t::center: case ss::hor_alignment_t::distributed: h = AlignHCenter; break;
        case ss::hor_alignment_t::right: h = AlignRight; break;
        default: break;
        }
        switch (cf->ver_align) {
        case ss::ver_alignment_t::top: v = AlignTop; break;
        case ss::ver_alignment_t::bottom: v = AlignBottom; break;
        default: break;
        }
        s.align = h | v;
        const auto align = mAlign.constFind(int(xf));
        if (align != mAlign.cend()) {
            // Wrapping sets text style 2 and no wrapping sets 0. Formats with no alignment entry
            // keep the CellStyle defaults for both fields.
            s.textStyle = align->wrap ? 2 : 0;
            s.orientation = align->orientation;
        }
        if (cf->apply_num_format)
            if (const ss::number_format_t *nf = styles.get_number_format(cf->number_format))
                s.decimals = qBound(-1, decimalsOf(nf->format_string), 15);
    }
    // A failed intern is stored as 0 and cached, so later cells with the same format are not
    // retried.
    const int index = mBook.internStyle(s);
    mStyles.insert(xf, qMax(0, index));
    return qMax(0, index);
}


// Paper sizes by the workbook's code (the printer's paper numbering), portrait, in 1/10 mm.
struct PaperCode {
    int code;
    int width;
    int height;
};
// Codes not in this table keep the defaults set in `applyPage`.
constexpr PaperCode kPaperCodes[] = {
    {1, 2159, 2794},  {5, 2159, 3556},  {8, 2970, 4200},  {9, 2100, 2970},  {11, 1480, 2100},
    {12, 2570, 3640}, {13, 1820, 2570}, {66, 4200, 5940}, {70, 1050, 1480},
};

// The page a worksheet describes, on a sheet whose lines are in place. Without a page set-up
// the sheet is A4 portrait; without margins it has the workbook format's own (0.7 and 0.75
// inch). Fit to pages becomes the scale that fits the printed cells onto that many pages (a
// table prints by scale only), never above 100%.
void applyPage(const XlsxSheetScan::Sheet &x, const CellRange &used, Sheet &sheet)
{
    PrintSetup &p = sheet.editPrint();
    // The defaults are set first, so a code that matches no entry and a scan with no size keep
    // paper 9 at 2100 × 2970.
    p.paper = 9;
    p.paperWidth = 2100;
    p.paperHeight = 2970;
    for (const PaperCode &code : kPaperCodes)
        if (code.code == x.paperSize) {
            p.paper = code.code;
            p.paperWidth = code.width;
            p.paperHeight = code.height;
        }
    // A size the scan gives in millimetres, at least 30 on both sides, wins over the code and
    // switches to paper 256. For example, 210 × 297 mm becomes 2100 × 2970.
    if (x.paperWidthMm >= 30 && x.paperHeightMm >= 30) {
        p.paper = 256;
        p.paperWidth = int(std::lround(x.paperWidthMm * 10));
        p.paperHeight = int(std::lround(x.paperHeightMm * 10));
    }
    p.orientation = x.orientation == 1 ? 1 : 0;
    // Our order is left, top, right, bottom, as the scan's first four.
    for (int i = 0; i < 4; ++i)
        p.margins[i] = int(std::lround(x.margins[i] * 254.0));
    p.header = XlsxSheetScan::splitBand(x.header);
    p.footer = XlsxSheetScan::splitBand(x.footer);
    if (x.hasMargins) {
        // Header and footer margins are set only when the scan found margins, clamped to 0…100
        // inches first.
        p.headerMargin = int(std::lround(qBound(0.0, x.margins[4], 100.0) * 254.0));
        p.footerMargin = int(std::lround(qBound(0.0, x.margins[5], 100.0) * 254.0));
    }
    // Title rows come 0-based from the scan and become 1-based here. They are kept only when
    // ordered and inside the sheet.
    if (x.titleRow1 >= 0 && x.titleRow2 >= x.titleRow1 && x.titleRow2 + 1 < sheet.rows()) {
        p.titleRow1 = x.titleRow1 + 1;
        p.titleRow2 = x.titleRow2 + 1;
    }
    // A missing or non-positive scale prints at 100.
    p.scale = x.scale > 0 ? x.scale : 100;
    if (!x.fitToPage || (x.fitWidth <= 0 && x.fitHeight <= 0))
        return;
    p.scale = 100;
    // What prints: the print area when there is one, else the cells that show anything.
    const SheetGeometry geo(sheet);
    const bool area = x.areaCol2 >= 0 && x.areaRow2 >= 0;
    // Print-area bounds move to the sheet's 1-based numbering and are clamped into its cells;
    // without an area the used range is measured.
    const int c1 = area ? qBound(1, x.areaCol1 + 1, sheet.cols() - 1) : used.col1;
    const int c2 = area ? qBound(1, x.areaCol2 + 1, sheet.cols() - 1) : used.col2;
    const int r1 = area ? qBound(1, x.areaRow1 + 1, sheet.rows() - 1) : used.row1;
    const int r2 = area ? qBound(1, x.areaRow2 + 1, sheet.rows() - 1) : used.row2;
    double width = 0, height = 0;
    for (int c = c1; c <= c2; ++c)
        width += geo.colWidth(c);
    for (int r = r1; r <= r2; ++r)
        height += geo.rowHeight(r);
    // Line sizes are in 1/100 mm, while paper and margins are in 1/10 mm and so are scaled by 10.
    // For example, A4 portrait with 178 side margins leaves 21000 − 3560 = 17440 of room; cells
    // 34880 wide with a fit width of 1 give 0.5, so the scale is 50.
    const double paperW = (p.orientation == 1 ? p.paperHeight : p.paperWidth) * 10.0;
    const double paperH = (p.orientation == 1 ? p.paperWidth : p.paperHeight) * 10.0;
    const double roomW = paperW - (p.margins[0] + p.margins[2]) * 10.0;
    const double roomH = paperH - (p.margins[1] + p.margins[3]) * 10.0;
    double scale = 1.0;
    if (x.fitWidth > 0 && width > 0 && roomW > 0)
        scale = qMin(scale, roomW * x.fitWidth / width);
    if (x.fitHeight > 0 && height > 0 && roomH > 0)
        scale = qMin(scale, roomH * x.fitHeight / height);
    // Rounding down keeps the fit inside the pages; the result is then held to 10…100.
    p.scale = qBound(10, int(std::floor(scale * 100.0)), 100);
}

// The print area's end: cells beyond its last row or column that hold nothing lose their look,
// so they no longer make pages of their own. Cells with a value are kept wherever they are.
void clearBeyondPrintArea(const XlsxSheetScan::Sheet &x, Sheet &sheet)
{
    // Without a print area nothing is cleared.
    if (x.areaCol2 < 0 || x.areaRow2 < 0)
        return;
    const int lastCol = x.areaCol2 + 1, lastRow = x.areaRow2 + 1;
    const QList<Sheet::Row> &rows = sheet.storedRows();
    for (int r = 1; r < rows.size(); ++r)
        for (int c = 1; c < rows.at(r).size(); ++c) {
            // Only cells inside both bounds are skipped, so cells right of the area in its rows
            // and every cell below it are examined.
            if (r <= lastRow && c <= lastCol)
                continue;
            const CellData &cell = rows.at(r).at(c);
            // Only empty cells with a style and no extra data lose their style; cells with any
            // content keep theirs.
            if (cell.kind() == ValueKind::Empty && cell.style() != 0 && !cell.hasExtra())
                if (CellData *edit = sheet.editCell(c, r))
                    edit->setStyle(0);
        }
}

// A comma-separated file in UTF-8 or GB18030, handed to the library as UTF-8.
bool readCsv(const QString &file, ss::import_factory &factory, QString *why)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法打开文件:%1").arg(in.errorString());
        return false;
    }
    // At most one byte past the size limit is read.
    const QByteArray bytes = in.read(WorkbookReader::kMaxFileSize + 1);
    QString text;
    if (!LocalText::decode(bytes, &text)) {
        *why = QStringLiteral("文件编码无法识别");
        return false;
    }
    const QByteArray utf8 = text.toUtf8();
    orcus::orcus_csv app(&factory);
    // Parse errors from orcus leave this function as exceptions, which `read()` catches.
    app.read_stream(std::string_view(utf8.constData(), size_t(utf8.size())));
    return true;
}

} // namespace

bool WorkbookReader::read(const QString &file, TCell &cell, QString *error)
{
    const QFileInfo info(file);
    const QString name = QDir::toNativeSeparators(file);
    // Every failure message gets the file's native path on a second line.
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1\n%2").arg(why, name);
        return false;
    };
    if (!info.isFile())
        return fail(QStringLiteral("文件不存在。"));
    if (info.size() == 0)
        return fail(QStringLiteral("文件是空的。"));
    // Size checks run before anything opens the file.
    if (info.size() > kMaxFileSize)
        return fail(QStringLiteral("工作簿太大,超过64MB。"));
    const QString suffix = info.suffix().toLower();
    // A workbook package is opened once: its directory bounds what the library may unpack,
    // and our own passes read from it what the library drops.
    std::optional<XlsxPackage> package;
    if (suffix == QStringLiteral("xlsx")) {
        package.emplace(file);
        // The unpacked size is bounded before orcus unpacks anything. A member whose packed size
        // exceeds the whole file is reported as a damaged file.
        if (package->unpackedSize() > kMaxUnpackedSize)
            return fail(QStringLiteral("工作簿太大,超过512MB(解压后)。"));
        if (package->largestPackedSize() > info.size())
            return fail(QStringLiteral("表格文件已损坏或不是本系统的表格。"));
    }
    // Our own pass first: what the library drops (inline texts, the page) and what it cannot
    // bound (a cell beyond the table's rows or columns, which it calls an invalid address).
    QList<XlsxSheetScan::Sheet> scanned;
    if (package) {
        QString tooLarge;
        // The scan is bounded by the same row, column and cell limits; a non-empty `tooLarge` ends
        // the import.
        XlsxSheetScan::scan(*package, limits::kMaxRows - 1, limits::kMaxCols - 1,
                            limits::kMaxAllocatedCells, &scanned, &tooLarge);
        if (!tooLarge.isEmpty())
            return fail(tooLarge);
    }
    ss::range_size_t size;
    size.rows = limits::kMaxRows - 1;
    size.columns = limits::kMaxCols - 1;
    ss::document doc(size);
    ss::import_factory factory(doc);
    // A formula the library cannot read costs that formula, not the workbook.
    factory.set_formula_error_policy(ss::formula_error_policy_t::skip);
    try {
        const QByteArray path = QFile::encodeName(file);
        if (suffix == QStringLiteral("xlsx")) {
            orcus::orcus_xlsx app(&factory);
            app.read_file(std::string(path.constData(), size_t(path.size())));
        } else if (suffix == QStringLiteral("csv")) {
            QString why;
            if (!readCsv(file, factory, &why))
                return fail(why);
        } else {
            return fail(QStringLiteral("不支持的文件类型:%1").arg(info.suffix()));
        }
    } catch (const std::exception &e) {
        // The exception text is cut to 200 characters under the damaged-file message.
        return fail(QStringLiteral("表格文件已损坏或不是本系统的表格。") + u'\n'
                    + QString::fromUtf8(e.what()).left(200));
    }
    const std::size_t sheets = doc.get_sheet_count();
    if (sheets == 0)
        return fail(QStringLiteral("文件是空的。"));
    if (sheets > std::size_t(limits::kMaxSheets))
        return fail(QStringLiteral("工作簿太大,超过%1个工作表。").arg(limits::kMaxSheets));

    Book book;
    // Wrapping and rotation, which the library does not keep, from the package itself.
    const QHash<int, XlsxAlignment::Entry> align =
        package ? XlsxAlignment::read(*package) : QHash<int, XlsxAlignment::Entry>();
    Converter styles(doc, book, align);
    const ixion::model_context &ctx = doc.get_model_context();
    const auto resolver =
        ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1, &ctx);
    QList<Sheet> out;
    // When two scanned sheets share a name, the later one wins.
    QHash<QString, qsizetype> scanIndex;
    for (qsizetype k = 0; k < scanned.size(); ++k)
        scanIndex.insert(scanned.at(k).name, k);
    QList<qsizetype> pageOf;   // the scanned sheet of each sheet read, -1 for none
    qint64 cells = 0;
    for (std::size_t i = 0; i < sheets; ++i) {
        const ss::sheet *sh = doc.get_sheet(ss::sheet_t(i));
        if (!sh)
            continue;
        const ixion::abs_range_t used = sh->get_data_range();
        int lastRow = 0, lastCol = 0;
        if (used.valid()) {
            // The data range is 0-based, so adding one gives the last 1-based row and column.
            lastRow = used.last.row + 1;
            lastCol = used.last.column + 1;
        }
        // Lines sized or hidden beyond the last cell belong to the form too (an empty last
        // row of a given height): the sheet reaches the last line that differs from the rest.
        {
            ss::row_t row = 0, start = 0, end = 0;
            int spans = 0;
            int lastSized = 0;
            // The height at the second-to-last row stands for the sheet's rest. The loop walks
            // span by span; a span that differs from it or is hidden, and ends before that row,
            // moves `lastSized` to its end + 1. For example, a 30-point span covering rows 0–4 on
            // a sheet of 15-point rows gives `lastSized` 5.
            const ss::row_height_t tail = sh->get_row_height(limits::kMaxRows - 2, &start, &end);
            while (row < limits::kMaxRows - 1 && ++spans < 100000) {
                ss::row_t hs = 0, he = 0;
                const bool hidden = sh->is_row_hidden(row, &hs, &he);
                const ss::row_height_t h = sh->get_row_height(row, &start, &end);
                // A hidden span's end is cut to the hidden run, so height and hiding are judged
                // over the same rows.
                if (hidden)
                    end = qMin(end, he);
                if ((h != tail || hidden) && end < limits::kMaxRows - 2)
                    lastSized = int(end) + 1;
                // A span ending before its start stops the walk, and `spans` caps it at 100000
                // steps.
                if (end < row)
                    break;
                row = end + 1;
            }
            ss::col_t col = 0, cstart = 0, cend = 0;
            int lastSizedCol = 0;
            spans = 0;
            const ss::col_width_t ctail = sh->get_col_width(limits::kMaxCols - 2, &cstart, &cend);
            while (col < limits::kMaxCols - 1 && ++spans < 100000) {
                ss::col_t hs = 0, he = 0;
                const bool hidden = sh->is_col_hidden(col, &hs, &he);
                const ss::col_width_t w = sh->get_col_width(col, &cstart, &cend);
                if (hidden)
                    cend = qMin(cend, he);
                if ((w != ctail || hidden) && cend < limits::kMaxCols - 2)
                    lastSizedCol = int(cend) + 1;
                if (cend < col)
                    break;
                col = cend + 1;
            }
            lastRow = qMax(lastRow, qMin(lastSized, limits::kMaxRows - 1));
            lastCol = qMax(lastCol, qMin(lastSizedCol, limits::kMaxCols - 1));
        }
        // The library leaves out sheets it does not read (chart sheets): matched by name.
        const qsizetype found = scanIndex.value(qs(doc.get_sheet_name(ss::sheet_t(i))), -1);
        const XlsxSheetScan::Sheet *x = found >= 0 ? &scanned.at(found) : nullptr;
        pageOf.append(found);
        if (x) {
            lastRow = qMax(lastRow, x->lastRow + 1);
            lastCol = qMax(lastCol, x->lastCol + 1);
        }
        if (lastRow + 1 > limits::kMaxRows)
            return fail(QStringLiteral("表格太大: 行数超过 %1").arg(limits::kMaxRows - 1));
        if (lastCol + 1 > limits::kMaxCols)
            return fail(QStringLiteral("表格太大: 列数超过 %1").arg(limits::kMaxCols - 1));
        // The cell count adds up over all sheets, so the limit bounds the whole workbook.
        cells += qint64(lastRow) * lastCol;
        if (cells > limits::kMaxAllocatedCells)
            return fail(QStringLiteral("表格太大: 单元格数超过 %1").arg(limits::kMaxAllocatedCells));
        Sheet sheet(qMax(lastCol, 1) + 1, qMax(lastRow, 1) + 1);
        sheet.setLabel(qs(doc.get_sheet_name(ss::sheet_t(i))).left(64));
        // Heights come in twips (1/1440 inch). Widths too, but the library turns the file's
        // width in characters into twips at 107.7 twips a character, while a character is 7
        // pixels at 96 per inch in the programs that write workbooks: taken back here.
        for (int c = 1; c < sheet.cols(); ++c) {
            ss::col_t start = 0, end = 0;
            const ss::col_width_t w = sh->get_col_width(c - 1, &start, &end);
            if (LineInfo *line = sheet.editColInfo(c)) {
                // For example, 1077 twips is 10 characters, i.e. 70 pixels, stored as lround(70 ×
                // 2540 / 96) = 1852.
                const double pixels = w / kTwipsPerCharacter * 7.0;
                line->size = qBound(0, int(std::lround(pixels * 2540.0 / 96.0)), 1000000);
                line->hidden = sh->is_col_hidden(c - 1, &start, &end);
            }
        }
        // Rows without a height of their own take the sheet's default, and without one the
        // workbook format's 15 points (the library would give its "unset" value).
        for (int r = 1; r < sheet.rows(); ++r) {
            ss::row_t start = 0, end = 0;
            ss::row_height_t h = sh->get_row_height(r - 1, &start, &end);
            if (x)
                h = ss::row_height_t(std::lround(x->rowHeights.value(r - 1, x->defaultRowHeight) * 20.0));
            if (LineInfo *line = sheet.editRowInfo(r)) {
                line->size = qBound(0, int(std::lround(h * 2540.0 / 1440.0)), 1000000);
                line->hidden = sh->is_row_hidden(r - 1, &start, &end);
            }
        }
        for (int r = 1; r <= lastRow; ++r) {
            for (int c = 1; c <= lastCol; ++c) {
                const ixion::abs_address_t pos(ss::sheet_t(i), r - 1, c - 1);
                const std::size_t xf = sh->get_cell_format(r - 1, c - 1);
                const ixion::celltype_t type = ctx.get_celltype(pos);
                // Empty cells with format 0 are skipped; an empty cell with any other format still
                // gets its style.
                if (type == ixion::celltype_t::empty && xf == 0)
                    continue;
                CellData *data = sheet.editCell(c, r);
                if (!data)
                    continue;
                data->setStyle(styles.style(xf));
                switch (type) {
                case ixion::celltype_t::string:
                    // Texts are cut to the table's text limit.
                    data->setText(workbookText(ctx.get_string_value(pos)).left(int(limits::kMaxTextChars)));
                    break;
                case ixion::celltype_t::numeric:
                // Booleans are kept as their numeric value.
                case ixion::celltype_t::boolean:
                    data->setNumber(ctx.get_numeric_value(pos));
                    break;
                case ixion::celltype_t::formula: {
                    const ixion::formula_cell *fc = ctx.get_formula_cell(pos);
                    if (!fc)
                        break;
                    try {
                        // Only the cached result is read. The throw policy turns a missing result
                        // into an exception, which is swallowed, so the cell keeps its style
                        // alone.
                        const ixion::formula_result res =
                            fc->get_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
                        if (res.get_type() == ixion::formula_result::result_type::value)
                            data->setNumber(res.get_value());
                        else if (res.get_type() == ixion::formula_result::result_type::string)
                            data->setText(QString::fromStdString(res.get_string()));
                    } catch (const std::exception &) {
                    }
                    try {
                        // The formula is printed back in A1 form. It is kept only when it is not
                        // empty, within the length limit and accepted by the table's own parser;
                        // otherwise the cell keeps just the cached value.
                        const std::string text = ixion::print_formula_tokens(
                            ctx, pos, *resolver, fc->get_tokens()->get());
                        const QString formula = QString::fromStdString(text);
                        if (!formula.isEmpty() && formula.size() <= limits::kMaxFormulaLength
                            && FormulaParser::parse(formula))
                            data->editExtra().formula = formula;
                    } catch (const std::exception &) {
                    }
                    break;
                }
                default:
                    break;
                }
            }
        }
        // Texts the library leaves out (inline and formula-less "str" cells).
        if (x)
            for (const XlsxSheetScan::Text &t : x->texts) {
                const ixion::abs_address_t pos(ss::sheet_t(i), t.row, t.col);
                // Scanned texts fill only cells orcus left empty or unknown, so a value the
                // library read always wins.
                if (ctx.get_celltype(pos) != ixion::celltype_t::empty
                    && ctx.get_celltype(pos) != ixion::celltype_t::unknown)
                    continue;
                if (CellData *data = sheet.editCell(t.col + 1, t.row + 1))
                    data->setText(workbookText(t.text.toStdString()).left(int(limits::kMaxTextChars)));
            }
        // Merges: each cell tells its merged range; the top-left one is taken.
        for (int r = 1; r <= lastRow; ++r)
            for (int c = 1; c <= lastCol; ++c) {
                // Every cell of a merge reports the same range. Only the cell at its top-left adds
                // it, single-cell ranges are ignored, and ranges past the sheet or beyond the
                // merge limit are dropped.
                const ss::range_t m = sh->get_merge_cell_range(r - 1, c - 1);
                if (m.first.row == r - 1 && m.first.column == c - 1
                    && (m.last.row > m.first.row || m.last.column > m.first.column)) {
                    const CellRange range{c, r, int(m.last.column) + 1, int(m.last.row) + 1};
                    if (range.col2 < sheet.cols() && range.row2 < sheet.rows()
                        && sheet.merges().size() < limits::kMaxMerges)
                        sheet.merge(range);
                }
            }
        out.append(sheet);
    }
    if (out.isEmpty())
        return fail(QStringLiteral("文件是空的。"));
    book.sheets() = out;
    book.setCurrentSheet(0);
    for (int i = 0; i < book.sheetCount(); ++i) {
        // `pageOf` lines up with the sheets, since both grow once per sheet read. Sheets with no
        // scan (csv or unmatched names) get an empty scan, and so A4 portrait and no print area.
        const qsizetype k = i < pageOf.size() ? pageOf.at(i) : -1;
        const XlsxSheetScan::Sheet x = k >= 0 ? scanned.at(k) : XlsxSheetScan::Sheet();
        // Clearing runs before the used range is taken, so cells cleared here no longer widen what
        // prints.
        clearBeyondPrintArea(x, book.sheets()[i]);
        applyPage(x, PagePlan::usedRange(book, i), book.sheets()[i]);
    }
    // Through the document's own buffer, so the result passes every check a stored table does.
    Book copy = book;
    TCell scratch;
    scratch.document().replaceBook(copy);
    const QByteArray buffer = scratch.SaveToBuffer();
    if (cell.ReadFromBuffer(buffer) <= 0)
        return fail(QStringLiteral("表格文件已损坏或不是本系统的表格。"));
    return true;
}

int WorkbookReader::importToFile(const QString &in, const QString &outCll)
{
    // Returns 0 on success. On any failure it returns 1 after printing the message to stderr.
    TCell cell;
    QString error;
    if (!read(in, cell, &error)) {
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
        return 1;
    }
    if (cell.SaveFile(outCll) <= 0) {
        std::fprintf(stderr, "%s\n",
                     QStringLiteral("无法写入文件:%1").arg(outCll).toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace lumora
