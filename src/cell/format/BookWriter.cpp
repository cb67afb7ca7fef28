/*
 * Serializes a Book into one CBOR value: a four-element array of the magic text, the format
 * version, a six-key body map and a CRC-32C over everything before it. The body holds the
 * book-wide tables (fonts, palette, styles, images), the current sheet index and the sheets, and
 * writeSheet hands each sheet's parts to writeLines, writeCells, writeFloats and writePrint. Every
 * array and map is opened with its exact element count before any element is appended. So each
 * helper first works out what it will write, and the count it passes must always agree with the
 * appends that follow.
 */
#include "cell/format/BookWriter.h"

#include "cell/format/BookFormat.h"
#include "cell/format/Crc32c.h"
#include "cell/model/Book.h"

#include <QCborStreamWriter>

namespace lumora::cell {

namespace {

using W = QCborStreamWriter;

// Keys are written as text strings; every name passed here is an ASCII literal, so Latin-1 and
// UTF-8 give the same bytes.
void key(W &w, const char *name) { w.append(QLatin1StringView(name)); }

void writeStyle(W &w, const CellStyle &s)
{
    // A style is a flat array: eleven scalar fields, then a style and colour pair for each border
    // and each diagonal. kStyleFields must equal the number of values appended below.
    w.startArray(format::kStyleFields);
    for (int v : {s.font, s.fontSize, s.fontStyle, s.textColor, s.backColor, s.align, s.textStyle,
                  s.lineSpacing, s.orientation, s.numType, s.decimals})
        w.append(qint64(v));
    for (const Border &b : s.borders) {
        w.append(qint64(b.style));
        w.append(qint64(b.color));
    }
    for (const Border &b : s.diagonals) {
        w.append(qint64(b.style));
        w.append(qint64(b.color));
    }
    w.endArray();
}

void writeLines(W &w, const Sheet &sheet, bool cols)
{
    const int n = cols ? sheet.cols() : sheet.rows();
    // Two integers per column or row, its size and its flag bits; for example, three columns give
    // an array of six.
    w.startArray(quint64(n) * 2);
    for (int i = 0; i < n; ++i) {
        const LineInfo &l = cols ? sheet.colInfo(i) : sheet.rowInfo(i);
        w.append(qint64(l.size));
        // A line that is neither hidden nor a page break writes 0.
        w.append(qint64((l.hidden ? format::kLineHidden : 0)
                        | (l.pageBreak ? format::kLinePageBreak : 0)));
    }
    w.endArray();
}

void writeExtra(W &w, const CellExtra &e)
{
    // The map length must be known before startMap. Each test here must mirror the matching `if`
    // below, or the declared length and the written pairs disagree.
    int n = 0;
    n += !e.formula.isEmpty();
    n += !e.note.isEmpty();
    n += !e.tip.isEmpty();
    n += !e.dropList.isEmpty();
    n += e.dropOption != 0;
    // The next position is written when either coordinate is non-zero; for example, nextCol 0 and
    // nextRow 2 give "np": [0, 2].
    n += e.nextCol != 0 || e.nextRow != 0;
    // A picture equal to a default-constructed one counts as absent.
    n += !(e.picture == CellPicture());
    n += !e.hyperlink.isEmpty();
    w.startMap(n);
    if (!e.formula.isEmpty()) {
        key(w, "f");
        w.append(e.formula);
    }
    if (!e.note.isEmpty()) {
        key(w, "n");
        w.append(e.note);
    }
    if (!e.tip.isEmpty()) {
        key(w, "t");
        w.append(e.tip);
    }
    if (!e.dropList.isEmpty()) {
        key(w, "dl");
        w.startArray(e.dropList.size());
        for (const QString &s : e.dropList)
            w.append(s);
        w.endArray();
    }
    if (e.dropOption != 0) {
        key(w, "do");
        w.append(qint64(e.dropOption));
    }
    if (e.nextCol != 0 || e.nextRow != 0) {
        key(w, "np");
        w.startArray(2);
        w.append(qint64(e.nextCol));
        w.append(qint64(e.nextRow));
        w.endArray();
    }
    if (!(e.picture == CellPicture())) {
        key(w, "pic");
        w.startArray(4);
        for (int v : {e.picture.image, e.picture.style, e.picture.halign, e.picture.valign})
            w.append(qint64(v));
        w.endArray();
    }
    if (!e.hyperlink.isEmpty()) {
        key(w, "hl");
        w.append(e.hyperlink);
    }
    w.endMap();
}

void writeCells(W &w, const Sheet &sheet)
{
    // A first pass counts the non-blank cells, because the array length is written before its
    // items.
    qint64 count = 0;
    for (const Sheet::Row &row : sheet.storedRows())
        for (const CellData &c : row)
            count += !c.isBlank();
    w.startArray(quint64(count));
    const auto &rows = sheet.storedRows();
    for (int r = 0; r < rows.size(); ++r) {
        const Sheet::Row &row = rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const CellData &cell = row.at(c);
            if (cell.isBlank())
                continue;
            // The extras map is the optional sixth element, so a cell record has five elements
            // without extras and six with them.
            const bool extra = cell.hasExtra() && !cell.extra().isEmpty();
            w.startArray(extra ? 6 : 5);
            // Column comes before row; both are indices into the stored rows, and blank cells
            // leave gaps that the reader sees as missing records.
            w.append(qint64(c));
            w.append(qint64(r));
            w.append(qint64(cell.style()));
            w.append(qint64(int(cell.kind()) | (cell.input() << format::kInputShift)
                            | (cell.flags() << format::kFlagsShift)));
            // The fifth slot depends on the kind: Empty writes null so that the extras, when
            // present, stay in the sixth position.
            switch (cell.kind()) {
            case ValueKind::Empty:
                w.appendNull();
                break;
            case ValueKind::Number:
                w.append(cell.number());
                break;
            case ValueKind::Text:
            case ValueKind::Error:
                w.append(cell.text());
                break;
            }
            if (extra)
                writeExtra(w, cell.extra());
            w.endArray();
        }
    }
    w.endArray();
}

void writeFloats(W &w, const Sheet &sheet)
{
    w.startArray(sheet.floatImages().size());
    for (const FloatImage &f : sheet.floatImages()) {
        // Nine elements: the name, seven integers, then the attribute bits.
        w.startArray(9);
        w.append(f.name);
        for (int v : {f.image, f.anchorCol, f.anchorRow, f.x, f.y, f.width, f.height})
            w.append(qint64(v));
        int bits = 0;
        // attributes[i] sets bit i; for example, {true, false, true, false} gives 5.
        for (int i = 0; i < 4; ++i)
            bits |= f.attributes[i] ? (1 << i) : 0;
        w.append(qint64(bits));
        w.endArray();
    }
    w.endArray();
}

void writePrint(W &w, const PrintSetup &p)
{
    // The header and footer distances and the title rows are written only when set: older
    // readers skip keys they do not know, and documents without them stay byte for byte as before.
    const bool hfMargins = p.headerMargin >= 0 || p.footerMargin >= 0;
    // Title rows count as set only when the first is positive and the range is not reversed; for
    // example, 1..2 is written and 3..2 is not.
    const bool titleRows = p.titleRow1 > 0 && p.titleRow2 >= p.titleRow1;
    // Eleven keys are always written; each optional key adds one.
    w.startMap(11 + (hfMargins ? 1 : 0) + (titleRows ? 1 : 0));
    key(w, "paper");
    w.startArray(4);
    for (int v : {p.paper, p.paperWidth, p.paperHeight, p.orientation})
        w.append(qint64(v));
    w.endArray();
    key(w, "margins");
    w.startArray(4);
    for (int v : p.margins)
        w.append(qint64(v));
    w.endArray();
    key(w, "footer");
    w.startArray(3);
    for (const QString &s : p.footer)
        w.append(s);
    w.endArray();
    key(w, "header");
    w.startArray(3);
    for (const QString &s : p.header)
        w.append(s);
    w.endArray();
    key(w, "headerFont");
    w.startArray(4);
    for (int v : {p.headerFont, p.headerFontSize, p.headerFontStyle, p.headerFontColor})
        w.append(qint64(v));
    w.endArray();
    key(w, "scale");
    w.append(qint64(p.scale));
    key(w, "para");
    w.startArray(4);
    for (int v : p.printPara)
        w.append(qint64(v));
    w.endArray();
    key(w, "background");
    w.append(qint64(p.printBackground));
    key(w, "labelFlag");
    w.append(qint64(p.labelFlag));
    key(w, "labelText");
    w.append(p.labelText);
    key(w, "copies");
    w.append(qint64(p.copies));
    if (hfMargins) {
        key(w, "hfMargins");
        w.startArray(2);
        w.append(qint64(p.headerMargin));
        w.append(qint64(p.footerMargin));
        w.endArray();
    }
    if (titleRows) {
        key(w, "titleRows");
        w.startArray(2);
        w.append(qint64(p.titleRow1));
        w.append(qint64(p.titleRow2));
        w.endArray();
    }
    w.endMap();
}

void writeSheet(W &w, const Sheet &s)
{
    // The background picture is written only when there is one: older readers skip the key.
    w.startMap(s.backImage() >= 0 ? 12 : 11);
    key(w, "label");
    w.append(s.label());
    key(w, "cols");
    w.append(qint64(s.cols()));
    key(w, "rows");
    w.append(qint64(s.rows()));
    key(w, "colInfo");
    writeLines(w, s, true);
    key(w, "rowInfo");
    writeLines(w, s, false);
    key(w, "merges");
    // Merges are flattened, four integers per range; for example, two merged ranges give an array
    // of eight.
    w.startArray(quint64(s.merges().size()) * 4);
    for (const CellRange &m : s.merges())
        for (int v : {m.col1, m.row1, m.col2, m.row2})
            w.append(qint64(v));
    w.endArray();
    key(w, "cells");
    writeCells(w, s);
    key(w, "floats");
    writeFloats(w, s);
    key(w, "protect");
    // Protection is a pair: the flag, then the stored password hash.
    w.startArray(2);
    w.append(s.isProtected());
    w.append(s.passwordHash());
    w.endArray();
    key(w, "print");
    writePrint(w, s.print());
    key(w, "view");
    w.startArray(6);
    const SheetView &v = s.view();
    // The view flags are written as 0 or 1 beside the zoom and the cursor position.
    for (int x : {v.zoom, int(v.showGrid), int(v.showLabelRow), int(v.showLabelCol), v.curCol,
                  v.curRow})
        w.append(qint64(x));
    w.endArray();
    if (s.backImage() >= 0) {
        key(w, "backImage");
        w.append(qint64(s.backImage()));
    }
    w.endMap();
}

} // namespace

QByteArray BookWriter::write(const Book &book)
{
    QByteArray out;
    // The writer appends straight into `out`, so the check sum below can read every byte written
    // so far.
    W w(&out);
    // The fourth element, the check sum, follows the body: readers before it skip it.
    w.startArray(4);
    w.append(format::kMagic);
    w.append(qint64(format::kVersion));
    // Six keys, matching the six key calls below.
    w.startMap(6);
    key(w, "fonts");
    w.startArray(book.fonts().size());
    for (const QString &f : book.fonts())
        w.append(f);
    w.endArray();
    key(w, "palette");
    w.startArray(book.palette().size());
    for (int c : book.palette())
        w.append(qint64(c));
    w.endArray();
    key(w, "styles");
    w.startArray(book.styles().size());
    for (const CellStyle &s : book.styles())
        writeStyle(w, s);
    w.endArray();
    key(w, "images");
    w.startArray(book.images().size());
    for (const QByteArray &img : book.images())
        w.append(img);
    w.endArray();
    key(w, "current");
    w.append(qint64(book.currentSheet()));
    key(w, "sheets");
    w.startArray(book.sheets().size());
    for (const Sheet &s : book.sheets())
        writeSheet(w, s);
    w.endArray();
    w.endMap();
    // CRC-32C of every byte written so far: the array's head, the magic text, the version and
    // the body.
    w.append(quint64(Crc32c::of(out)));
    w.endArray();
    return out;
}

} // namespace lumora::cell
