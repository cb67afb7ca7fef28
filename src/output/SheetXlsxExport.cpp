/*
 * Turns a cell Book into an .xlsx workbook through the libxlsxwriter C API. write() creates a
 * temporary file beside the target, then a Writer walks each sheet: column and row sizes, merges,
 * cells, drop-down lists, pictures, then page set-up. When that succeeds, write() moves the
 * finished file onto the target. Formats are built once per style index, or per style and script
 * shift, and then cached. Every text and picture buffer handed to the library is kept in a
 * std::list the Writer owns, because the library reads some of them only in workbook_close, so the
 * Writer must outlive that call.
 */
#include "output/SheetXlsxExport.h"

#include "cell/formula/FormulaParser.h"
#include "cell/formula/FormulaPrinter.h"
#include "cell/model/Book.h"
#include "cell/render/CellText.h"
#include "cell/render/PagePlan.h"
#include "cell/render/SheetPrinter.h"
#include "numbering/TAxisServer.h"
#include "platform/FileOps.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <list>
#include <set>

namespace lumora {

using namespace cell;

namespace {

// Functions that compute the same in other spreadsheet programs.
const std::set<QString> &portableFunctions()
{
    // Built once, on the first call. Lookups use the upper-cased call name, so "sum" matches
    // "SUM".
    static const std::set<QString> names = {
        QStringLiteral("SUM"), QStringLiteral("AVERAGE"), QStringLiteral("MAX"),
        QStringLiteral("MIN"), QStringLiteral("COUNT"), QStringLiteral("ROUND"),
        QStringLiteral("ABS"), QStringLiteral("INT"), QStringLiteral("SQRT"),
        QStringLiteral("IF"), QStringLiteral("MOD"), QStringLiteral("POWER"),
        QStringLiteral("LEN"), QStringLiteral("LEFT"), QStringLiteral("RIGHT"),
        QStringLiteral("MID"), QStringLiteral("TRIM"), QStringLiteral("ROUNDUP"),
        QStringLiteral("ROUNDDOWN"), QStringLiteral("COUNTA"), QStringLiteral("STDEV"),
        QStringLiteral("PRODUCT"), QStringLiteral("LN"), QStringLiteral("LOG10"),
        QStringLiteral("EXP"), QStringLiteral("PI"), QStringLiteral("SIN"), QStringLiteral("COS"),
        QStringLiteral("TAN"), QStringLiteral("UPPER"), QStringLiteral("LOWER"),
    };
    return names;
}

// A tree is portable only if the node itself and, recursively, every argument are portable. Names,
// NOT, error literals, AND/OR operators and any function outside the list make the whole formula
// non-portable, so a single "x" deep inside SUM(1,x) rejects it.
bool portable(const FormulaNode &n)
{
    switch (n.kind) {
    case FormulaNode::Name:
    case FormulaNode::Not:
    case FormulaNode::ErrorLiteral:
        return false;
    case FormulaNode::Binary:
        if (n.op == FormulaNode::And || n.op == FormulaNode::Or)
            return false;
        break;
    case FormulaNode::Call:
        if (!portableFunctions().count(n.text.toUpper()))
            return false;
        break;
    default:
        break;
    }
    for (const auto &arg : n.args)
        if (!portable(*arg))
            return false;
    return true;
}

lxw_color_t lxwColor(int colorRef)
{
    // Swaps the low and high bytes: the palette keeps red in the low byte and blue in the third,
    // while the library wants 0xRRGGBB. For example 0x0000FF becomes 0xFF0000, and green (0xFF00)
    // stays in place.
    return lxw_color_t(((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF));
}

uint8_t lxwBorder(int style)
{
    // Style numbers 1 to 9 map to library border styles; zero and any unknown number give no
    // border.
    switch (style) {
    case 1: return LXW_BORDER_HAIR;
    case 2: return LXW_BORDER_THIN;
    case 3: return LXW_BORDER_MEDIUM;
    case 4: return LXW_BORDER_THICK;
    case 5: return LXW_BORDER_DASHED;
    case 6: return LXW_BORDER_DOTTED;
    case 7: return LXW_BORDER_DASH_DOT;
    case 8: return LXW_BORDER_DASH_DOT_DOT;
    case 9: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_NONE;
    }
}

// A text as other programs get it: our private-use axis glyphs (circled 51-100, compound and
// boxed) as their tokens ("[1/A]", a boxed glyph as its digit), since no other program has our
// font; Unicode's own circled characters stay.
QString exported(const QString &text)
{
    return TAxisServer::instance().privateToPlainText(text);
}

// Texts handed to the C library live until the workbook is closed.
class Strings
{
public:
    // Stores the UTF-8 copy in a list node, which never moves when more texts are added, so every
    // pointer returned stays valid for the Strings' lifetime.
    const char *keep(const QString &text)
    {
        mTexts.push_back(text.toUtf8());
        return mTexts.back().constData();
    }

private:
    std::list<QByteArray> mTexts;
};

// Owns the library-side state of one export: cached formats, kept texts and picture bytes. It must
// live until workbook_close has run.
class Writer
{
public:
    Writer(const Book &book, lxw_workbook *wb) : mBook(book), mWb(wb) {}
    bool run(QString *error);

private:
    lxw_format *format(int styleIndex);
    // The font of a style as a rich-string fragment's format, raised (1) or lowered (-1).
    lxw_format *scriptFormat(int styleIndex, int shift);
    bool writeRich(lxw_worksheet *ws, lxw_row_t r, lxw_col_t k, const CellData &c,
                   lxw_format *fmt);
    void writeSheet(int index, lxw_worksheet *ws);
    void writePage(int index, lxw_worksheet *ws);
    void writeCell(lxw_worksheet *ws, const Sheet &sheet, int col, int row, const CellData &c,
                   lxw_format *fmt, bool mergedFirst, const CellRange &merge);
    void writePicture(lxw_worksheet *ws, int row, int col, const QByteArray &bytes,
                      double widthPx, double heightPx, double xOffset, double yOffset);

    const Book &mBook;
    lxw_workbook *mWb;
    // Style index to its built format. Formats belong to the workbook, so the cache only saves
    // rebuilding them.
    QHash<int, lxw_format *> mFormats;
    // Keyed by (style index, shift); a shift of 0 yields the unshifted fragment format.
    QHash<QPair<int, int>, lxw_format *> mScriptFormats;
    Strings mStrings;
    // PNG bytes for worksheet_insert_image_buffer_opt, kept in a list so the pointers passed to
    // the library stay put.
    std::list<QByteArray> mPictures;
};

// Returns the cached format, or builds one from the style. Font and palette indexes outside their
// tables are skipped, so the format keeps the library's default for that property.
lxw_format *Writer::format(int index)
{
    if (lxw_format *f = mFormats.value(index))
        return f;
    const CellStyle &s = mBook.style(index);
    lxw_format *f = workbook_add_format(mWb);
    if (s.font >= 0 && s.font < mBook.fonts().size())
        format_set_font_name(f, mStrings.keep(mBook.fonts().at(s.font)));
    format_set_font_size(f, s.fontSize);
    if (s.fontStyle & FontBold)
        format_set_bold(f);
    if (s.fontStyle & FontItalic)
        format_set_italic(f);
    if (s.fontStyle & FontUnderline)
        format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (s.fontStyle & FontStrikeOut)
        format_set_font_strikeout(f);
    if (s.textColor >= 0 && s.textColor < mBook.palette().size())
        format_set_font_color(f, lxwColor(mBook.palette().at(s.textColor)));
    // A background colour needs a solid pattern, or the library writes no fill.
    if (s.backColor >= 0 && s.backColor < mBook.palette().size()) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, lxwColor(mBook.palette().at(s.backColor)));
    }
    // Any horizontal value other than centre or right exports as left, and any vertical value
    // other than top or bottom exports as centre.
    switch (s.align & AlignHorizontalMask) {
    case AlignHCenter: format_set_align(f, LXW_ALIGN_CENTER); break;
    case AlignRight: format_set_align(f, LXW_ALIGN_RIGHT); break;
    default: format_set_align(f, LXW_ALIGN_LEFT); break;
    }
    switch (s.align & AlignVerticalMask) {
    case AlignTop: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
    case AlignBottom: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
    default: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
    }
    if (s.textStyle == 2)
        format_set_text_wrap(f);
    switch (s.orientation) {
    case 2: format_set_rotation(f, 270); break;   // stacked letters
    case 3: format_set_rotation(f, 90); break;
    case 4: format_set_rotation(f, -90); break;
    default: break;
    }
    // Decimals 0..15 become a fixed number format, for example 2 → "0.00" and 0 → "0". Outside
    // that range the number format is left at the library default.
    if (s.decimals >= 0 && s.decimals <= 15)
        format_set_num_format(
            f, mStrings.keep(s.decimals == 0 ? QStringLiteral("0")
                                             : QStringLiteral("0.") + QString(s.decimals, u'0')));
    // A border colour index outside the palette falls back to black rather than to no colour.
    auto color = [this](int index) -> lxw_color_t {
        return index >= 0 && index < mBook.palette().size() ? lxwColor(mBook.palette().at(index))
                                                            : lxw_color_t(LXW_COLOR_BLACK);
    };
    const Border &l = s.borders[BorderLeft], &t = s.borders[BorderTop],
                 &r = s.borders[BorderRight], &b = s.borders[BorderBottom];
    if (l.style) { format_set_left(f, lxwBorder(l.style)); format_set_left_color(f, color(l.color)); }
    if (t.style) { format_set_top(f, lxwBorder(t.style)); format_set_top_color(f, color(t.color)); }
    if (r.style) { format_set_right(f, lxwBorder(r.style)); format_set_right_color(f, color(r.color)); }
    if (b.style) { format_set_bottom(f, lxwBorder(b.style)); format_set_bottom_color(f, color(b.color)); }
    // The format has room for a single diagonal style and colour. When both diagonals are set, the
    // type is UP_DOWN and both take the down diagonal's style and colour.
    const Border &down = s.diagonals[DiagonalDown], &up = s.diagonals[DiagonalUp];
    if (down.style || up.style) {
        const uint8_t type = down.style && up.style ? uint8_t(LXW_DIAGONAL_BORDER_UP_DOWN)
            : down.style                            ? uint8_t(LXW_DIAGONAL_BORDER_DOWN)
                                                    : uint8_t(LXW_DIAGONAL_BORDER_UP);
        format_set_diag_type(f, type);
        const Border &d = down.style ? down : up;
        format_set_diag_border(f, lxwBorder(d.style));
        format_set_diag_color(f, color(d.color));
    }
    mFormats.insert(index, f);
    return f;
}

// Plain text for a cell. CRLF is turned into LF first, so "a\r\nb" gives one line break, not two.
// splitRuns with no run list gives the text without its script markup, and check cells get ☑ or ☐
// in front of the caption.
QString cellText(const CellData &c)
{
    // Line breaks as spreadsheet programs keep them (a lone line feed).
    QString text = exported(c.text());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    if (c.flag(CellData::SubSup))
        text = CellText::splitRuns(text, nullptr);
    if (c.input() == InputCheck)
        text = (c.flag(CellData::Checked) ? QStringLiteral("☑") : QStringLiteral("☐")) + text;
    return text;
}

// Row and column are 1-based here and 0-based in the library. For the first cell of a merge, the
// range is merged with an empty string first, and the value written afterwards replaces that first
// cell's content.
void Writer::writeCell(lxw_worksheet *ws, const Sheet &, int col, int row, const CellData &c,
                       lxw_format *fmt, bool mergedFirst, const CellRange &merge)
{
    const lxw_row_t r = lxw_row_t(row - 1);
    const lxw_col_t k = lxw_col_t(col - 1);
    if (mergedFirst)
        worksheet_merge_range(ws, r, k, lxw_row_t(merge.row2 - 1), lxw_col_t(merge.col2 - 1), "",
                              fmt);
    // A formula is written only when excelFormula accepts it. Its cached result goes along, as a
    // number or as the exported text, so readers show a value before recalculating.
    const QString formula = c.hasExtra() ? SheetXlsxExport::excelFormula(c.extra().formula)
                                         : QString();
    if (!formula.isEmpty()) {
        if (c.kind() == ValueKind::Number)
            worksheet_write_formula_num(ws, r, k, mStrings.keep(formula), fmt, c.number());
        else
            worksheet_write_formula_str(ws, r, k, mStrings.keep(formula), fmt,
                                        mStrings.keep(exported(c.text())));
        return;
    }
    if (c.kind() == ValueKind::Number) {
        worksheet_write_number(ws, r, k, c.number(), fmt);
        return;
    }
    // Falls through to plain text when writeRich declines, for example when the runs cover the
    // whole text.
    if (c.flag(CellData::SubSup) && writeRich(ws, r, k, c, fmt))
        return;
    const QString text = cellText(c);
    if (!text.isEmpty())
        worksheet_write_string(ws, r, k, mStrings.keep(text), fmt);
    else if (!mergedFirst)
        worksheet_write_blank(ws, r, k, fmt);
}

// Builds only font properties (name, size, bold, italic, colour, script), because rich-string
// fragment formats carry the font of each piece. Fill, borders and alignment come from the cell
// format passed to worksheet_write_rich_string.
lxw_format *Writer::scriptFormat(int index, int shift)
{
    const QPair<int, int> key(index, shift);
    if (lxw_format *f = mScriptFormats.value(key))
        return f;
    const CellStyle &s = mBook.style(index);
    lxw_format *f = workbook_add_format(mWb);
    if (s.font >= 0 && s.font < mBook.fonts().size())
        format_set_font_name(f, mStrings.keep(mBook.fonts().at(s.font)));
    format_set_font_size(f, s.fontSize);
    if (s.fontStyle & FontBold)
        format_set_bold(f);
    if (s.fontStyle & FontItalic)
        format_set_italic(f);
    if (s.textColor >= 0 && s.textColor < mBook.palette().size())
        format_set_font_color(f, lxwColor(mBook.palette().at(s.textColor)));
    if (shift > 0)
        format_set_font_script(f, LXW_FONT_SUPERSCRIPT);
    else if (shift < 0)
        format_set_font_script(f, LXW_FONT_SUBSCRIPT);
    mScriptFormats.insert(key, f);
    return f;
}

// "m&Sup2&End" as a rich string: "m" and a raised "2". False when the text has no run beside
// plain text (a rich string needs two fragments); the caller then writes it plain.
bool Writer::writeRich(lxw_worksheet *ws, lxw_row_t r, lxw_col_t k, const CellData &c,
                       lxw_format *fmt)
{
    QList<CellText::Run> runs;
    QString raw = c.text();
    raw.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Runs index into the returned text, not into the raw markup. Each fragment is exported
    // separately after slicing, so the offsets stay those of splitRuns' output.
    const QString text = CellText::splitRuns(raw, &runs);
    if (runs.isEmpty())
        return false;
    std::vector<lxw_rich_string_tuple> tuples;
    tuples.reserve(size_t(runs.size()) * 2 + 1);
    int at = 0;
    // Appends one fragment and ignores empty slices, so runs that touch each other or touch the
    // ends add no empty pieces.
    auto add = [&](int from, int length, int shift) {
        if (length <= 0)
            return;
        tuples.push_back(lxw_rich_string_tuple{scriptFormat(c.style(), shift),
                                               const_cast<char *>(mStrings.keep(exported(text.mid(from, length))))});
    };
    // Alternates plain gaps and shifted runs. For "m&Sup2&End": text "m2", run {start 1, length 1,
    // shift 1} gives "m" plain and "2" raised, and the trailing gap of length 0 adds nothing.
    for (const CellText::Run &run : std::as_const(runs)) {
        add(at, run.start - at, 0);
        add(run.start, run.length, run.shift);
        at = run.start + run.length;
    }
    add(at, int(text.size()) - at, 0);
    // A single fragment, for example a text that is entirely superscript, is refused, so the
    // caller writes it plainly.
    if (tuples.size() < 2)
        return false;
    std::vector<lxw_rich_string_tuple *> list;
    for (lxw_rich_string_tuple &t : tuples)
        list.push_back(&t);
    // The library takes a null-terminated array of tuple pointers, which point into `tuples` and
    // stay valid because it is not resized after this.
    list.push_back(nullptr);
    return worksheet_write_rich_string(ws, r, k, list.data(), fmt) == LXW_NO_ERROR;
}

void Writer::writePicture(lxw_worksheet *ws, int row, int col, const QByteArray &bytes,
                          double widthPx, double heightPx, double xOffset, double yOffset)
{
    // Data Qt cannot decode is skipped silently. Anything it can read is re-encoded as PNG before
    // it goes to the library.
    QImage image;
    if (!image.loadFromData(bytes) || image.isNull())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The library reads the bytes when the workbook is closed.
    mPictures.push_back(png);
    const QByteArray *kept = &mPictures.back();
    lxw_image_options options{};
    options.x_offset = int32_t(xOffset);
    options.y_offset = int32_t(yOffset);
    // The target size is reached through scaling: a 100-pixel-wide image asked to fill 200 pixels
    // gets x_scale 2.0. A size of 0 or less keeps the natural size.
    options.x_scale = widthPx > 0 ? widthPx / image.width() : 1.0;
    options.y_scale = heightPx > 0 ? heightPx / image.height() : 1.0;
    options.object_position = LXW_OBJECT_MOVE_AND_SIZE;
    worksheet_insert_image_buffer_opt(ws, lxw_row_t(row - 1), lxw_col_t(col - 1),
                                      reinterpret_cast<const unsigned char *>(kept->constData()),
                                      size_t(kept->size()), &options);
}

void Writer::writeSheet(int index, lxw_worksheet *ws)
{
    const Sheet &sheet = *mBook.sheet(index);
    // 96 pixels per inch over 2540 hundredths of a millimetre per inch: a 2540 size becomes 96
    // pixels.
    constexpr double kPxPerHundredthMm = 96.0 / 2540.0;
    // Column and row indexes start at 1 here, and entry 0 is skipped.
    for (int c = 1; c < sheet.cols(); ++c) {
        const LineInfo &info = sheet.colInfo(c);
        lxw_row_col_options options{};
        options.hidden = info.hidden ? 1 : 0;
        worksheet_set_column_pixels_opt(ws, lxw_col_t(c - 1), lxw_col_t(c - 1),
                                        uint32_t(qRound(info.size * kPxPerHundredthMm)), nullptr,
                                        &options);
    }
    // Row heights in points (1 pt = 2.54/72 cm), exact to the hundredth of a millimetre.
    for (int r = 1; r < sheet.rows(); ++r) {
        const LineInfo &info = sheet.rowInfo(r);
        lxw_row_col_options options{};
        options.hidden = info.hidden ? 1 : 0;
        // For example, a row of 2540 hundredths of a millimetre is set to 72 points.
        worksheet_set_row_opt(ws, lxw_row_t(r - 1), info.size * 72.0 / 2540.0, nullptr, &options);
    }
    // Cells are keyed as column in the high 32 bits and row in the low 32. mergeStarts holds each
    // range's top-left cell, and mergeCovered holds all its other cells so the cell loop leaves
    // them out.
    QHash<quint64, CellRange> mergeStarts;
    QSet<quint64> mergeCovered;
    for (const CellRange &m : sheet.merges()) {
        mergeStarts.insert((quint64(m.col1) << 32) | quint32(m.row1), m);
        for (int r = m.row1; r <= m.row2; ++r)
            for (int c = m.col1; c <= m.col2; ++c)
                if (r != m.row1 || c != m.col1)
                    mergeCovered.insert((quint64(c) << 32) | quint32(r));
    }
    // Every merge is written with its first cell's look, also when that cell holds nothing.
    for (auto it = mergeStarts.cbegin(); it != mergeStarts.cend(); ++it) {
        const CellRange &m = it.value();
        const CellData &c = sheet.cell(m.col1, m.row1);
        writeCell(ws, sheet, m.col1, m.row1, c, format(c.style()), true, m);
    }
    // Only stored rows are visited, so cells beyond the rows the sheet keeps are never written.
    const QList<Sheet::Row> &rows = sheet.storedRows();
    for (int r = 1; r < rows.size(); ++r) {
        const Sheet::Row &row = rows.at(r);
        for (int c = 1; c < row.size(); ++c) {
            const quint64 key = (quint64(c) << 32) | quint32(r);
            if (mergeStarts.contains(key) || mergeCovered.contains(key))
                continue;
            const CellData &cell = row.at(c);
            // An empty cell is skipped only when it also has style 0 and is not a check cell. A
            // styled empty cell still gets a blank carrying its look.
            if (cell.kind() == ValueKind::Empty && cell.style() == 0 && cell.input() != InputCheck)
                continue;
            writeCell(ws, sheet, c, r, cell, format(cell.style()), false, {});
        }
        // A second pass over the same row adds validations and cell pictures. It also covers
        // merge-covered and skipped cells, as long as they carry extras.
        for (int c = 1; c < row.size(); ++c) {
            const CellData &cell = row.at(c);
            if (!cell.hasExtra())
                continue;
            const CellExtra &x = cell.extra();
            if (!x.dropList.isEmpty()) {
                // Excel keeps a list of at most 255 characters.
                QStringList list;
                for (const QString &item : x.dropList)
                    list << exported(item);
                // The limit applies to the items joined by commas after export. A longer list gets
                // no validation at all rather than a shortened one.
                if (list.join(u',').size() <= 255) {
                    std::vector<const char *> items;
                    for (const QString &item : std::as_const(list))
                        items.push_back(mStrings.keep(item));
                    // The library reads value_list as a null-terminated array of strings.
                    items.push_back(nullptr);
                    lxw_data_validation v{};
                    v.validate = LXW_VALIDATION_TYPE_LIST;
                    v.value_list = const_cast<char **>(items.data());
                    worksheet_data_validation_cell(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), &v);
                }
            }
            if (x.picture.image >= 0 && x.picture.image < mBook.images().size()) {
                // A cell inside a merge sizes its picture to the whole merged area. The sizes come
                // from the sheet's hundredths of a millimetre converted to pixels.
                const int mi = sheet.mergeAt(c, r);
                const CellRange area = mi >= 0 ? sheet.merges().at(mi) : CellRange{c, r, c, r};
                double w = 0, h = 0;
                for (int k = area.col1; k <= area.col2; ++k)
                    w += sheet.colInfo(k).size * kPxPerHundredthMm;
                for (int k = area.row1; k <= area.row2; ++k)
                    h += sheet.rowInfo(k).size * kPxPerHundredthMm;
                writePicture(ws, r, c, mBook.images().at(x.picture.image),
                             x.picture.style == 0 ? 0 : w, x.picture.style == 0 ? 0 : h, 0, 0);
            }
        }
    }
    for (const FloatImage &f : sheet.floatImages()) {
        if (f.image < 0 || f.image >= mBook.images().size())
            continue;
        // Floating images are anchored at A1, and their x and y become pixel offsets from that
        // corner.
        writePicture(ws, 1, 1, mBook.images().at(f.image), f.width, f.height, f.x, f.y);
    }

    writePage(index, ws);
}

// The page as we print it: paper, orientation, margins, header and footer; the print area is
// the part we print; a table that prints one page wide is fitted to one page wide and as many
// pages tall as ours (other programs measure text and lines a little differently, and would
// otherwise spill the last column onto pages of its own), any other keeps its scale and its
// manual page breaks.
void Writer::writePage(int index, lxw_worksheet *ws)
{
    const Sheet &sheet = *mBook.sheet(index);
    const PrintSetup &p = sheet.print();
    // Paper codes outside 1..255 fall back to the code 9.
    worksheet_set_paper(ws, uint8_t(p.paper > 0 && p.paper < 256 ? p.paper : 9));
    if (p.orientation == 1)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    // Margins are in tenths of a millimetre, so dividing by 254 gives inches. Index 0 is left, 2
    // right, 1 top and 3 bottom, in the library's left, right, top, bottom order.
    worksheet_set_margins(ws, p.margins[0] / 254.0, p.margins[2] / 254.0, p.margins[1] / 254.0,
                          p.margins[3] / 254.0);
    // Joins the left, centre and right texts with &L, &C and &R, and leaves out empty parts. Every
    // & is doubled so it prints literally, then &P and &N are restored as page number and page
    // count, so "Page &P of &N" in the centre gives "&CPage &P of &N".
    auto band = [](const std::array<QString, 3> &t) {
        QString out;
        const char *codes[] = {"&L", "&C", "&R"};
        for (int i = 0; i < 3; ++i)
            if (!t[i].isEmpty())
                out += QLatin1StringView(codes[i]) + exported(t[i]).replace(u'&', QStringLiteral("&&"))
                           .replace(QStringLiteral("&&P"), QStringLiteral("&P"))
                           .replace(QStringLiteral("&&N"), QStringLiteral("&N"));
        return out.left(255);
    };
    const QString header = band(p.header), footer = band(p.footer);
    // The header and footer distances go with the texts (the workbook format keeps them in
    // pageMargins); without a distance of our own, where we print them: centred in the margin.
    const double paperH = (p.orientation == 1 ? p.paperWidth : p.paperHeight) / 10.0;
    lxw_header_footer_options headOpt{};
    headOpt.margin = SheetPrinter::bandDistanceMm(p, true, p.margins[1] / 10.0, paperH) / 25.4;
    lxw_header_footer_options footOpt{};
    footOpt.margin = SheetPrinter::bandDistanceMm(p, false, p.margins[3] / 10.0, paperH) / 25.4;
    worksheet_set_header_opt(ws, mStrings.keep(header), &headOpt);
    worksheet_set_footer_opt(ws, mStrings.keep(footer), &footOpt);
    // Title rows are repeated only when they form a valid range below the sheet's row count.
    if (p.titleRow1 >= 1 && p.titleRow2 >= p.titleRow1 && p.titleRow2 < sheet.rows())
        worksheet_repeat_rows(ws, lxw_row_t(p.titleRow1 - 1), lxw_row_t(p.titleRow2 - 1));
    if (p.scale >= 10 && p.scale <= 400)
        worksheet_set_print_scale(ws, uint16_t(p.scale));

    const CellRange used = PagePlan::usedRange(mBook, index);
    // An empty used range means no print area, no fitting and no breaks.
    if (used.col1 > used.col2 || used.row1 > used.row2)
        return;
    worksheet_print_area(ws, lxw_row_t(used.row1 - 1), lxw_col_t(used.col1 - 1),
                         lxw_row_t(used.row2 - 1), lxw_col_t(used.col2 - 1));
    const PagePlan plan = PagePlan::build(mBook, index);
    QSet<int> across, down;
    // The distinct first columns and first rows of our pages count how many pages we print across
    // and down.
    for (const CellRange &page : plan.pages) {
        across.insert(page.col1);
        down.insert(page.row1);
    }
    bool manualRows = false;
    // Only breaks after the used range's first row count, because a break at its first row starts
    // no extra page inside it.
    for (int r = used.row1 + 1; r <= used.row2 && !manualRows; ++r)
        manualRows = sheet.rowInfo(r).pageBreak;
    // Fits to 1 page wide and as many tall as our plan has. For example, a plan of pages starting
    // at rows 1, 40 and 80, all at column 1, gives fit_to_pages(1, 3).
    if (across.size() == 1 && !manualRows && down.size() <= 32767) {
        worksheet_fit_to_pages(ws, 1, uint16_t(down.size()));
        return;
    }
    // Manual breaks as ours (the library keeps at most 1023 of each).
    auto breaks = [&](bool rows) {
        std::vector<lxw_row_t> at;
        const int first = rows ? used.row1 : used.col1, last = rows ? used.row2 : used.col2;
        // Converts 1-based lines to the library's 0-based indexes. The array ends with a 0, which
        // the library reads as its end.
        for (int i = first + 1; i <= last && at.size() < 1023; ++i)
            if (rows ? sheet.rowInfo(i).pageBreak : sheet.colInfo(i).pageBreak)
                at.push_back(lxw_row_t(i - 1));
        at.push_back(0);
        return at;
    };
    std::vector<lxw_row_t> rowBreaks = breaks(true);
    // A size of 1 holds only the terminator, so there is nothing to set.
    if (rowBreaks.size() > 1)
        worksheet_set_h_pagebreaks(ws, rowBreaks.data());
    std::vector<lxw_row_t> colBreaks = breaks(false);
    if (colBreaks.size() > 1) {
        // The same indexes are copied into the column type the vertical-break call expects.
        std::vector<lxw_col_t> cols(colBreaks.begin(), colBreaks.end());
        worksheet_set_v_pagebreaks(ws, cols.data());
    }
}

bool Writer::run(QString *)
{
    QStringList taken;
    for (int i = 0; i < mBook.sheetCount(); ++i) {
        const Sheet &sheet = *mBook.sheet(i);
        // Each name is checked against the names already given, so the first sheet keeps its label
        // and later clashes get a "(2)", "(3)" suffix.
        const QString name = SheetXlsxExport::sheetName(exported(sheet.label()), i, taken);
        taken << name;
        lxw_worksheet *ws = workbook_add_worksheet(mWb, mStrings.keep(name));
        // If a worksheet cannot be added, the export stops there; write() still closes the
        // workbook and reports a failure.
        if (!ws)
            return false;
        writeSheet(i, ws);
        if (i == mBook.currentSheet())
            worksheet_activate(ws);
    }
    return true;
}

} // namespace

// Characters that worksheet names forbid become "_". Leading and trailing apostrophes are removed,
// and the name is cut to 31 characters. An empty name, or "History" (which Excel reserves),
// becomes "Sheet<index+1>".
QString SheetXlsxExport::sheetName(const QString &label, int index, const QStringList &taken)
{
    QString name = label.trimmed();
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    name.replace(bad, QStringLiteral("_"));
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    name = name.left(31);
    if (name.isEmpty() || name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Sheet%1").arg(index + 1);
    const auto used = [&taken](const QString &n) {
        return taken.contains(n, Qt::CaseInsensitive);
    };
    if (!used(name))
        return name;
    // Tries (2), (3) and so on, shortening the base so name plus suffix stays within 31
    // characters. For example, with "Data" taken, the result is "Data(2)".
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        const QString candidate = name.left(31 - suffix.size()) + suffix;
        if (!used(candidate))
            return candidate;
    }
}

QString SheetXlsxExport::excelFormula(const QString &formula)
{
    if (formula.trimmed().isEmpty())
        return {};
    // Text that fails to parse, or that has any non-portable node, gives an empty result. The
    // caller then writes the cached value only.
    const FormulaNodePtr tree = FormulaParser::parse(formula);
    if (!tree || !portable(*tree))
        return {};
    return u'=' + FormulaPrinter::print(*tree);
}

bool SheetXlsxExport::write(const Book &book, const QString &xlsxFile, QString *error)
{
    const QFileInfo target(xlsxFile);
    // The library writes the named file itself: it gets a fresh name beside the target.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.lumora-XXXXXX.xlsx"));
    if (!temp.open()) {
        if (error)
            *error = QStringLiteral("无法创建文件:%1\n%2")
                         .arg(QDir::toNativeSeparators(xlsxFile), temp.errorString());
        return false;
    }
    const QString tempName = temp.fileName();
    // A workbook is an ordinary document: readable as any file the user saves.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    // Closed after it has been created, so the library can write the path itself. The
    // QTemporaryFile still removes the file when it goes out of scope, until auto-remove is turned
    // off.
    temp.close();
    const QByteArray path = QFile::encodeName(tempName);
    lxw_workbook_options options{};
    // Non-constant-memory mode lets cells be written in any order; merges are written before the
    // row-by-row cells.
    options.constant_memory = LXW_FALSE;
    options.tmpdir = nullptr;
    lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
    if (!wb) {
        if (error)
            *error = QStringLiteral("无法创建文件:%1").arg(QDir::toNativeSeparators(xlsxFile));
        return false;
    }
    Writer writer(book, wb);
    const bool built = writer.run(error);
    // Closed even when building failed, since closing also frees the workbook. A build failure
    // with a successful close still reports an error.
    const lxw_error closed = workbook_close(wb);
    if (!built || closed != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("写入Excel文件失败:%1\n%2")
                         .arg(QDir::toNativeSeparators(xlsxFile),
                              QString::fromUtf8(lxw_strerror(closed)));
        return false;
    }
    // From here on the temporary file is no longer removed automatically, so a failed move has to
    // delete it explicitly.
    temp.setAutoRemove(false);
    QString moveError;
    if (!FileOps::moveFile(tempName, xlsxFile, true, &moveError)) {
        QFile::remove(tempName);
        if (error)
            *error = QStringLiteral("写入Excel文件失败:%1\n%2")
                         .arg(QDir::toNativeSeparators(xlsxFile), moveError);
        return false;
    }
    return true;
}

} // namespace lumora
