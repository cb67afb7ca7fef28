#include "output/WorkbookReader.h"

#include "cell/TCell.h"
#include "cell/formula/FormulaParser.h"
#include "cell/model/Book.h"
#include "cell/model/Limits.h"
#include "output/XlsxAlignment.h"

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

namespace lumora {

using namespace cell;
namespace ss = orcus::spreadsheet;

namespace {

QString qs(std::string_view v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// A workbook text with the "_xHHHH_" escapes of control characters taken back.
QString workbookText(std::string_view v)
{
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
        const ushort code = ushort(m.captured(1).toUInt(nullptr, 16));
        if (code != 0x0D)   // a carriage return before a line feed is dropped
            out += QChar(code);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

constexpr double kTwipsPerCharacter = 107.7;

int colorRef(const ss::color_t &c)
{
    return c.red | (c.green << 8) | (c.blue << 16);
}

int borderStyle(ss::border_style_t s)
{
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
    const QString f = qs(format);
    const int dot = f.indexOf(u'.');
    if (dot < 0)
        return f.contains(u'0') ? 0 : -1;
    int n = 0;
    while (dot + 1 + n < f.size() && (f[dot + 1 + n] == u'0' || f[dot + 1 + n] == u'#'))
        ++n;
    return n;
}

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
    if (const ss::cell_format_t *cf = styles.get_cell_format(xf)) {
        if (const ss::font_t *font = styles.get_font(cf->font)) {
            if (!font->name.empty()) {
                const int index = mBook.findFont(qs(font->name).left(64), true);
                if (index >= 0)
                    s.font = index;
            }
            if (font->size > 0)
                s.fontSize = qBound(1, int(font->size + 0.5), StyleBounds::kMaxFontSize);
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
            if (c != 0)
                s.textColor = mBook.findColor(c, true);
        }
        if (const ss::fill_t *fill = styles.get_fill(cf->fill)) {
            if (fill->pattern_type == ss::fill_pattern_t::solid)
                s.backColor = mBook.findColor(colorRef(fill->fg_color), true);
        }
        if (const ss::border_t *b = styles.get_border(cf->border)) {
            const ss::border_attrs_t *sides[4] = {&b->left, &b->top, &b->right, &b->bottom};
            for (int i = 0; i < 4; ++i) {
                s.borders[i].style = borderStyle(sides[i]->style);
                const int c = colorRef(sides[i]->border_color);
                if (s.borders[i].style && c != 0)
                    s.borders[i].color = mBook.findColor(c, true);
            }
            s.diagonals[DiagonalDown].style = borderStyle(b->diagonal_tl_br.style);
            s.diagonals[DiagonalUp].style = borderStyle(b->diagonal_bl_tr.style);
            if (b->diagonal.style != ss::border_style_t::unknown
                && b->diagonal.style != ss::border_style_t::none && !s.diagonals[0].style
                && !s.diagonals[1].style)
                s.diagonals[DiagonalDown].style = borderStyle(b->diagonal.style);
        }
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
            s.textStyle = align->wrap ? 2 : 0;
            s.orientation = align->orientation;
        }
        if (cf->apply_num_format)
            if (const ss::number_format_t *nf = styles.get_number_format(cf->number_format))
                s.decimals = qBound(-1, decimalsOf(nf->format_string), 15);
    }
    const int index = mBook.internStyle(s);
    mStyles.insert(xf, qMax(0, index));
    return qMax(0, index);
}

} // namespace

bool WorkbookReader::read(const QString &file, TCell &cell, QString *error)
{
    const QFileInfo info(file);
    const QString name = QDir::toNativeSeparators(file);
    auto fail = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("%1\n%2").arg(why, name);
        return false;
    };
    if (!info.isFile())
        return fail(QStringLiteral("文件不存在。"));
    if (info.size() == 0)
        return fail(QStringLiteral("文件是空的。"));
    if (info.size() > kMaxFileSize)
        return fail(QStringLiteral("工作簿太大,超过64MB。"));
    const QString suffix = info.suffix().toLower();
    if (suffix == QStringLiteral("xlsx")
        && XlsxAlignment::unpackedSize(file) > kMaxUnpackedSize)
        return fail(QStringLiteral("工作簿太大,超过512MB(解压后)。"));
    ss::range_size_t size;
    size.rows = limits::kMaxRows - 1;
    size.columns = limits::kMaxCols - 1;
    ss::document doc(size);
    ss::import_factory factory(doc);
    try {
        const QByteArray path = QFile::encodeName(file);
        if (suffix == QStringLiteral("xlsx")) {
            orcus::orcus_xlsx app(&factory);
            app.read_file(std::string(path.constData(), size_t(path.size())));
        } else if (suffix == QStringLiteral("csv")) {
            orcus::orcus_csv app(&factory);
            app.read_file(std::string(path.constData(), size_t(path.size())));
        } else {
            return fail(QStringLiteral("不支持的文件类型:%1").arg(info.suffix()));
        }
    } catch (const std::exception &e) {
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
        suffix == QStringLiteral("xlsx") ? XlsxAlignment::read(file) : QHash<int, XlsxAlignment::Entry>();
    Converter styles(doc, book, align);
    const ixion::model_context &ctx = doc.get_model_context();
    const auto resolver =
        ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1, &ctx);
    QList<Sheet> out;
    qint64 cells = 0;
    for (std::size_t i = 0; i < sheets; ++i) {
        const ss::sheet *sh = doc.get_sheet(ss::sheet_t(i));
        if (!sh)
            continue;
        const ixion::abs_range_t used = sh->get_data_range();
        int lastRow = 0, lastCol = 0;
        if (used.valid()) {
            lastRow = used.last.row + 1;
            lastCol = used.last.column + 1;
        }
        // Lines sized or hidden beyond the last cell belong to the form too (an empty last
        // row of a given height): the sheet reaches the last line that differs from the rest.
        {
            ss::row_t row = 0, start = 0, end = 0;
            int spans = 0;
            int lastSized = 0;
            const ss::row_height_t tail = sh->get_row_height(limits::kMaxRows - 2, &start, &end);
            while (row < limits::kMaxRows - 1 && ++spans < 100000) {
                ss::row_t hs = 0, he = 0;
                const bool hidden = sh->is_row_hidden(row, &hs, &he);
                const ss::row_height_t h = sh->get_row_height(row, &start, &end);
                if (hidden)
                    end = qMin(end, he);
                if ((h != tail || hidden) && end < limits::kMaxRows - 2)
                    lastSized = int(end) + 1;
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
        if (lastRow + 1 > limits::kMaxRows || lastCol + 1 > limits::kMaxCols)
            return fail(QStringLiteral("工作簿太大,超过本系统表格的行数或列数。"));
        cells += qint64(lastRow) * lastCol;
        if (cells > limits::kMaxAllocatedCells)
            return fail(QStringLiteral("工作簿太大,超过本系统表格的单元格数。"));
        Sheet sheet(qMax(lastCol, 1) + 1, qMax(lastRow, 1) + 1);
        sheet.setLabel(qs(doc.get_sheet_name(ss::sheet_t(i))).left(64));
        // Heights come in twips (1/1440 inch). Widths too, but the library turns the file's
        // width in characters into twips at 107.7 twips a character, while a character is 7
        // pixels at 96 per inch in the programs that write workbooks: taken back here.
        for (int c = 1; c < sheet.cols(); ++c) {
            ss::col_t start = 0, end = 0;
            const ss::col_width_t w = sh->get_col_width(c - 1, &start, &end);
            if (LineInfo *line = sheet.editColInfo(c)) {
                const double pixels = w / kTwipsPerCharacter * 7.0;
                line->size = qBound(0, int(std::lround(pixels * 2540.0 / 96.0)), 1000000);
                line->hidden = sh->is_col_hidden(c - 1, &start, &end);
            }
        }
        for (int r = 1; r < sheet.rows(); ++r) {
            ss::row_t start = 0, end = 0;
            const ss::row_height_t h = sh->get_row_height(r - 1, &start, &end);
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
                if (type == ixion::celltype_t::empty && xf == 0)
                    continue;
                CellData *data = sheet.editCell(c, r);
                if (!data)
                    continue;
                data->setStyle(styles.style(xf));
                switch (type) {
                case ixion::celltype_t::string:
                    data->setText(workbookText(ctx.get_string_value(pos)).left(int(limits::kMaxTextChars)));
                    break;
                case ixion::celltype_t::numeric:
                case ixion::celltype_t::boolean:
                    data->setNumber(ctx.get_numeric_value(pos));
                    break;
                case ixion::celltype_t::formula: {
                    const ixion::formula_cell *fc = ctx.get_formula_cell(pos);
                    if (!fc)
                        break;
                    try {
                        const ixion::formula_result res =
                            fc->get_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
                        if (res.get_type() == ixion::formula_result::result_type::value)
                            data->setNumber(res.get_value());
                        else if (res.get_type() == ixion::formula_result::result_type::string)
                            data->setText(QString::fromStdString(res.get_string()));
                    } catch (const std::exception &) {
                    }
                    try {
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
        // Merges: each cell tells its merged range; the top-left one is taken.
        for (int r = 1; r <= lastRow; ++r)
            for (int c = 1; c <= lastCol; ++c) {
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
