/*
 * Reads a document buffer into a Book: an outer array of magic text, version, a body map and an
 * optional check sum after it. Reader walks the body key by key, filling the font, palette, style
 * and image tables and then each sheet with its lines, merges, cells, floating pictures,
 * protection, print setup and view. Every count and index is checked against fixed limits and
 * against what was already read. The shared CborInput holds the position and the failure state, so
 * a helper whose result is untested still ends the read at the next ok() check; mAllocated bounds
 * the lines and cells of all sheets together. BookReader::read runs the reader and then compares
 * the stated CRC-32C with the bytes before it, walking the buffer again when the read failed, so
 * damage is reported ahead of any other error.
 */
#include "cell/format/BookReader.h"

#include "cell/format/BookFormat.h"
#include "cell/format/CborInput.h"
#include "cell/format/Crc32c.h"
#include "cell/model/Book.h"
#include "cell/model/Limits.h"


#include <algorithm>

namespace lumora::cell {

namespace {

// Length cap for map keys and the magic text.
constexpr qsizetype kMaxKey = 32;
// Length cap for labels, picture names, header and footer texts and drop-down items.
constexpr qsizetype kMaxName = 1024;
// Bound for the version and for the integers that have no narrower range.
constexpr int kMaxInt = 1'000'000'000;

// One read of one buffer: the input and the running totals that bound it.
class Reader
{
public:
    explicit Reader(const QByteArray &data) : in(data) {}

    bool readBook(Book &book);

    CborInput in;
    bool newer = false; // refused as written by a newer version of the format
    // Where the body ends, and the check sum stated after it (kNoSum when there is none).
    static constexpr qint64 kNoSum = -1;
    // Stored when something follows the body but is not an unsigned value of at most 32 bits. read
    // treats it as a mismatch.
    static constexpr qint64 kNotASum = -2;
    // Offset just past the body map; the sum covers the bytes from the start of the buffer up to
    // it.
    qint64 covered = 0;
    qint64 stated = kNoSum;

private:
    bool readFonts(Book &book);
    bool readPalette(Book &book);
    bool readStyles(Book &book);
    bool readStyle(CellStyle &s);
    bool readImages(Book &book);
    bool readSheet(Sheet &sheet, const Book &book);
    bool readLines(Sheet &sheet, bool cols);
    bool readMerges(Sheet &sheet);
    bool readCells(Sheet &sheet, const Book &book);
    bool readCell(Sheet &sheet, const Book &book);
    bool readExtra(CellExtra &e, const Sheet &sheet);
    bool readFloats(Sheet &sheet);
    bool readProtection(Sheet &sheet);
    bool readPrint(PrintSetup &p, const Book &book);
    bool readView(SheetView &v, const Sheet &sheet);
    bool readInts(int *out, int count, qint64 min, qint64 max);
    bool readTexts(QString *out, int count, qsizetype maxChars);
    bool checkCount(qint64 length, qint64 max);

    // Running count of lines and cells for all sheets read so far, compared with
    // kMaxAllocatedCells after each growth.
    qint64 mAllocated = 0;
};

bool Reader::checkCount(qint64 length, qint64 max)
{
    // A count above max fails. Otherwise the input's state is returned, so a failure in the
    // preceding enterArray also reads as false.
    if (length > max)
        return in.fail(QStringLiteral("count %1 above %2").arg(length).arg(max));
    return in.ok();
}

// Reads a fixed array of `count` integers; missing trailing ones keep their value.
bool Reader::readInts(int *out, int count, qint64 min, qint64 max)
{
    qint64 n = 0;
    if (!in.enterArray(n))
        return false;
    // Stops at count or at the end of the array, whichever comes first.
    for (int i = 0; i < count && in.hasNext(); ++i)
        if (!in.readInt(out[i], min, max))
            return false;
    return in.leave();
}

bool Reader::readTexts(QString *out, int count, qsizetype maxChars)
{
    qint64 n = 0;
    if (!in.enterArray(n))
        return false;
    for (int i = 0; i < count && in.hasNext(); ++i)
        if (!in.readText(out[i], maxChars))
            return false;
    return in.leave();
}

bool Reader::readBook(Book &book)
{
    qint64 n = 0;
    QString magic;
    int version = 0;
    // Failing to open the outer array or to read the magic text is reported as not a document.
    if (!in.enterArray(n) || !in.readText(magic, kMaxKey))
        return in.fail(QStringLiteral("not a document"));
    if (magic != format::kMagic)
        return in.fail(QStringLiteral("not a document"));
    if (!in.readInt(version, 1, kMaxInt))
        return false;
    if (version > format::kVersion) {
        newer = true;
        return in.fail(QStringLiteral("document from a newer version (%1)").arg(version));
    }

    // Set once the sheets entry is read. The tables may not follow it, because cells and print
    // setup are checked against the style and font tables as they stand at that point.
    bool sheetsSeen = false;
    // Kept local and checked against the number of sheets only after all sheets are read.
    int current = 0;
    if (!in.enterMap(n))
        return false;
    while (in.hasNext()) {
        QByteArrayView key;
        if (!in.readKey(key, kMaxKey))
            return false;
        const bool tables = key == "fonts" || key == "palette" || key == "styles";
        if (tables && sheetsSeen)
            return in.fail(QStringLiteral("tables after the sheets"));
        // Results in this chain are not tested. A failing call leaves the input failed, and the
        // ok() check below ends the read.
        if (key == "fonts")
            readFonts(book);
        else if (key == "palette")
            readPalette(book);
        else if (key == "styles")
            readStyles(book);
        else if (key == "images")
            readImages(book);
        else if (key == "current")
            in.readInt(current, 0, limits::kMaxSheets - 1);
        else if (key == "sheets") {
            if (sheetsSeen)
                return in.fail(QStringLiteral("sheets twice"));
            sheetsSeen = true;
            qint64 count = 0;
            if (!in.enterArray(count) || !checkCount(count, limits::kMaxSheets))
                return false;
            // Drops the sheets the fresh Book held before the file's own are appended.
            book.sheets().clear();
            while (in.hasNext()) {
                // Counted while appending, so a sheets array with no stated length is bounded too.
                if (book.sheets().size() >= limits::kMaxSheets)
                    return in.fail(QStringLiteral("too many sheets"));
                Sheet sheet;
                if (!readSheet(sheet, book))
                    return false;
                book.sheets().append(std::move(sheet));
            }
            in.leave();
        } else {
            in.skip();
        }
        if (!in.ok())
            return false;
    }
    if (!in.leave())
        return false;
    // What follows the body, when anything does, is the check sum of the bytes before it.
    covered = in.offset();
    // covered is taken before the sum is inspected, so it is the offset just past the body map.
    if (in.hasNext()) {
        quint64 v = 0;
        // A sum must be an unsigned value that fits in 32 bits. Anything else becomes kNotASum,
        // which read turns into a mismatch.
        stated = in.peekUnsigned(v) && v <= 0xFFFFFFFFu ? qint64(v) : kNotASum;
    }
    if (!in.leave())
        return false;
    if (!in.atEnd())
        return in.fail(QStringLiteral("data after the document"));
    // A document needs at least one sheet.
    if (!sheetsSeen || book.sheets().isEmpty())
        return in.fail(QStringLiteral("no sheets"));
    if (current >= book.sheetCount())
        return in.fail(QStringLiteral("current sheet out of range"));
    book.setCurrentSheet(current);
    return true;
}

bool Reader::readFonts(Book &book)
{
    qint64 n = 0;
    // The font count is bounded both by the declared length and while appending.
    if (!in.enterArray(n) || !checkCount(n, limits::kMaxFonts))
        return false;
    QStringList fonts;
    while (in.hasNext()) {
        QString f;
        if (fonts.size() >= limits::kMaxFonts || !in.readText(f, 256))
            return in.fail(QStringLiteral("bad font table"));
        fonts.append(f);
    }
    // An empty font table is refused; styles are validated against its size.
    if (fonts.isEmpty())
        return in.fail(QStringLiteral("empty font table"));
    book.setFonts(fonts);
    return in.leave();
}

bool Reader::readPalette(Book &book)
{
    qint64 n = 0;
    if (!in.enterArray(n) || !checkCount(n, limits::kMaxColors))
        return false;
    QList<int> colors;
    while (in.hasNext()) {
        int c = 0;
        if (colors.size() >= limits::kMaxColors || !in.readInt(c, -1, 0xFFFFFF))
            return in.fail(QStringLiteral("bad palette"));
        colors.append(c);
    }
    book.setPalette(colors);
    return in.leave();
}

bool Reader::readStyle(CellStyle &s)
{
    // Starts from the current field values, so an array shorter than 23 keeps them, and missing
    // border pairs get style 0 and colour -1. The order is font, size, font style, text colour,
    // back colour, align, text style, line spacing, orientation, number type and decimals, then
    // style–colour pairs.
    int v[format::kStyleFields] = {s.font, s.fontSize, s.fontStyle, s.textColor, s.backColor,
                                   s.align, s.textStyle, s.lineSpacing, s.orientation, s.numType,
                                   s.decimals, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1, 0, -1};
    // Each field gets only a loose bound here; readStyles then applies isValidStyle.
    if (!readInts(v, format::kStyleFields, -kMaxInt, kMaxInt))
        return false;
    s = CellStyle{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], {}, {}};
    // Pairs start at index 11: side i takes elements 11 + 2i and 12 + 2i, so the fourth side takes
    // 17 and 18 and the diagonals take 19 to 22.
    for (int i = 0; i < 4; ++i)
        s.borders[i] = Border{v[11 + 2 * i], v[12 + 2 * i]};
    for (int i = 0; i < 2; ++i)
        s.diagonals[i] = Border{v[19 + 2 * i], v[20 + 2 * i]};
    return true;
}

bool Reader::readStyles(Book &book)
{
    qint64 n = 0;
    if (!in.enterArray(n) || !checkCount(n, limits::kMaxStyles))
        return false;
    QList<CellStyle> styles;
    while (in.hasNext()) {
        CellStyle s;
        if (styles.size() >= limits::kMaxStyles || !readStyle(s))
            return in.fail(QStringLiteral("bad style table"));
        // Checked against the font and palette tables as read so far. Cells later refer to a style
        // only by its index.
        if (!isValidStyle(s, int(book.fonts().size()), int(book.palette().size())))
            return in.fail(QStringLiteral("style %1 out of bounds").arg(styles.size()));
        styles.append(s);
    }
    if (styles.isEmpty())
        return in.fail(QStringLiteral("empty style table"));
    book.setStyles(styles);
    return in.leave();
}

bool Reader::readImages(Book &book)
{
    qint64 n = 0;
    if (!in.enterArray(n) || !checkCount(n, limits::kMaxImages))
        return false;
    QList<QByteArray> images;
    while (in.hasNext()) {
        QByteArray img;
        // Each image is a byte string up to kMaxImageBytes; the table is bounded by kMaxImages.
        if (images.size() >= limits::kMaxImages || !in.readBytes(img, limits::kMaxImageBytes))
            return in.fail(QStringLiteral("bad image table"));
        images.append(img);
    }
    book.editImages() = images;
    return in.leave();
}

bool Reader::readSheet(Sheet &sheet, const Book &book)
{
    qint64 n = 0;
    if (!in.enterMap(n))
        return false;
    bool sized = false;
    int cols = 0;
    while (in.hasNext()) {
        QByteArrayView key;
        if (!in.readKey(key, kMaxKey))
            return false;
        // Only label, cols, rows and protect may come before the size is known. Every other entry
        // is bounded by the sheet's columns and rows.
        const bool needsSize = key != "label" && key != "cols" && key != "rows";
        if (needsSize && !sized && key != "protect")
            return in.fail(QStringLiteral("sheet size missing"));
        if (key == "label") {
            QString label;
            if (in.readText(label, kMaxName))
                sheet.setLabel(label);
        } else if (key == "cols") {
            in.readInt(cols, 1, limits::kMaxCols);
        } else if (key == "rows") {
            int rows = 0;
            // rows completes the size, so cols must already be set; cols alone never sizes the
            // sheet.
            if (cols == 0)
                return in.fail(QStringLiteral("rows before columns"));
            if (in.readInt(rows, 1, limits::kMaxRows)) {
                // Adds one per column and one per row: 256 columns and 1000 rows add 1256 to the
                // running total.
                mAllocated += qint64(cols) + rows;
                if (mAllocated > limits::kMaxAllocatedCells)
                    return in.fail(QStringLiteral("too many cells"));
                const QString label = sheet.label();
                // Replacing the sheet drops everything read before it, so the label is carried
                // over.
                sheet = Sheet(cols, rows);
                sheet.setLabel(label);
                sized = true;
            }
        } else if (key == "colInfo") {
            readLines(sheet, true);
        } else if (key == "rowInfo") {
            readLines(sheet, false);
        } else if (key == "merges") {
            readMerges(sheet);
        } else if (key == "cells") {
            readCells(sheet, book);
        } else if (key == "floats") {
            readFloats(sheet);
        } else if (key == "protect") {
            readProtection(sheet);
        } else if (key == "print") {
            readPrint(sheet.editPrint(), book);
        } else if (key == "view") {
            readView(sheet.editView(), sheet);
        } else if (key == "backImage") {
            // Like other picture indices it may point past the image table (shows nothing).
            int index = -1;
            if (in.readInt(index, -1, limits::kMaxImages - 1))
                sheet.setBackImage(index);
        } else {
            in.skip();
        }
        if (!in.ok())
            return false;
    }
    if (!sized)
        return in.fail(QStringLiteral("sheet size missing"));
    return in.leave();
}

bool Reader::readLines(Sheet &sheet, bool cols)
{
    const int count = cols ? sheet.cols() : sheet.rows();
    qint64 n = 0;
    if (!in.enterArray(n))
        return false;
    // A flat list of two integers per line, size then flags, so a sheet of 3 columns needs 6. The
    // declared length is compared only when it is non-negative.
    if (n >= 0 && n != qint64(count) * 2)
        return in.fail(QStringLiteral("line count differs from the sheet size"));
    for (int i = 0; i < count; ++i) {
        int size = 0;
        int flags = 0;
        if (!in.hasNext())
            return in.fail(QStringLiteral("line list too short"));
        // flags lies in 0..3: bit 1 marks the line hidden and bit 2 a page break.
        if (!in.readInt(size, 0, units::kMaxSize) || !in.readInt(flags, 0, 3))
            return false;
        LineInfo *l = cols ? sheet.editColInfo(i) : sheet.editRowInfo(i);
        *l = LineInfo{size, bool(flags & format::kLineHidden), bool(flags & format::kLinePageBreak)};
    }
    if (in.hasNext())
        return in.fail(QStringLiteral("line list too long"));
    return in.leave();
}

bool Reader::readMerges(Sheet &sheet)
{
    qint64 n = 0;
    // Merges come as a flat list of four integers each, so the element count is bounded by four
    // times kMaxMerges.
    if (!in.enterArray(n) || !checkCount(n, qint64(limits::kMaxMerges) * 4))
        return false;
    QList<CellRange> &merges = sheet.editMerges();
    while (in.hasNext()) {
        CellRange m;
        if (merges.size() >= limits::kMaxMerges)
            return in.fail(QStringLiteral("too many merges"));
        // col2 and row2 are bounded below by col1 and row1, so every range is ordered and inside
        // the sheet.
        if (!in.readInt(m.col1, 0, sheet.cols() - 1) || !in.readInt(m.row1, 0, sheet.rows() - 1)
            || !in.readInt(m.col2, m.col1, sheet.cols() - 1)
            || !in.readInt(m.row2, m.row1, sheet.rows() - 1))
            return false;
        if (m.isSingleCell())
            return in.fail(QStringLiteral("merge of one cell"));
        merges.append(m);
    }
    // Overlapping merges would make a cell belong to two ranges. The pairwise test is bounded;
    // beyond that size the first range holding a cell wins, which is still well defined.
    if (merges.size() <= 2000)
        for (qsizetype i = 0; i < merges.size(); ++i)
            for (qsizetype j = i + 1; j < merges.size(); ++j)
                if (merges.at(i).intersects(merges.at(j)))
                    return in.fail(QStringLiteral("overlapping merges"));
    return in.leave();
}

bool Reader::readCells(Sheet &sheet, const Book &book)
{
    qint64 n = 0;
    // The declared cell count is bounded here; the actual growth is bounded by mAllocated in
    // readCell.
    if (!in.enterArray(n) || !checkCount(n, limits::kMaxAllocatedCells))
        return false;
    while (in.hasNext())
        if (!readCell(sheet, book))
            return false;
    return in.leave();
}

bool Reader::readCell(Sheet &sheet, const Book &book)
{
    qint64 n = 0;
    int col = 0, row = 0, style = 0, flags = 0;
    // Each cell is [col, row, style, flags, value, optional extra map]. style must index the
    // book's style table, which is why the tables must precede the sheets.
    if (!in.enterArray(n) || !in.readInt(col, 0, sheet.cols() - 1)
        || !in.readInt(row, 0, sheet.rows() - 1)
        || !in.readInt(style, 0, book.styles().size() - 1) || !in.readInt(flags, 0, 0xFF))
        return false;
    // The flags byte holds the kind in bits 0–1, the input kind in bits 2–4 and the cell flags in
    // bits 5–7. For 0x26 (38): kind 38 & 3 = 2, input (38 >> 2) & 7 = 1, flags (38 >> 5) & 7 = 1.
    const int input = (flags >> format::kInputShift) & format::kInputMask;
    if (input > kMaxInputKind)
        return in.fail(QStringLiteral("bad input kind"));

    // Counts the cells this row must grow by, plus the rows the row list must grow by. A row
    // holding 4 cells with col 9 adds 6; with 2 stored rows, row 4 adds 3.
    const qsizetype rowLength = row < sheet.storedRows().size()
        ? sheet.storedRows().at(row).size() : 0;
    mAllocated += std::max<qint64>(0, col + 1 - rowLength);
    mAllocated += std::max<qint64>(0, row + 1 - sheet.storedRows().size());
    if (mAllocated > limits::kMaxAllocatedCells)
        return in.fail(QStringLiteral("too many cells"));
    // The cell is reset before its fields are set, so a position listed twice keeps only its later
    // entry.
    CellData *cell = sheet.editCell(col, row);
    *cell = CellData();
    cell->setStyle(style);
    cell->setInput(input);
    cell->setFlags(quint16((flags >> format::kFlagsShift) & format::kFlagsMask));

    // A value element must follow the flags even for an empty cell, where it must be null.
    if (!in.hasNext())
        return in.fail(QStringLiteral("cell value missing"));
    switch (ValueKind(flags & format::kKindBits)) {
    case ValueKind::Empty:
        if (!in.isNull())
            return in.fail(QStringLiteral("value of an empty cell"));
        break;
    case ValueKind::Number: {
        double v = 0;
        if (!in.readDouble(v))
            return false;
        cell->setNumber(v);
        break;
    }
    case ValueKind::Text:
    case ValueKind::Error: {
        QString text;
        if (!in.readText(text, limits::kMaxTextChars))
            return false;
        if (text.isEmpty())
            return in.fail(QStringLiteral("empty text value"));
        // Text and error share one encoding; only the kind bits decide which setter receives the
        // text.
        if ((flags & format::kKindBits) == int(ValueKind::Text))
            cell->setText(text);
        else
            cell->setError(text);
        break;
    }
    }
    // A sixth element, when present, is the map of extra definitions.
    if (in.hasNext()) {
        if (!readExtra(cell->editExtra(), sheet))
            return false;
        cell->compactExtra();
    }
    return in.leave();
}

bool Reader::readExtra(CellExtra &e, const Sheet &sheet)
{
    qint64 n = 0;
    if (!in.enterMap(n))
        return false;
    while (in.hasNext()) {
        QByteArrayView key;
        if (!in.readKey(key, kMaxKey))
            return false;
        if (key == "f")
            in.readText(e.formula, limits::kMaxFormulaLength);
        else if (key == "n")
            in.readText(e.note, limits::kMaxTextChars);
        else if (key == "t")
            in.readText(e.tip, limits::kMaxTextChars);
        else if (key == "hl")
            in.readText(e.hyperlink, limits::kMaxTextChars);
        else if (key == "do")
            in.readInt(e.dropOption, -kMaxInt, kMaxInt);
        else if (key == "dl") {
            qint64 count = 0;
            if (!in.enterArray(count) || !checkCount(count, limits::kMaxListItems))
                return false;
            e.dropList.clear();
            while (in.hasNext()) {
                QString item;
                if (e.dropList.size() >= limits::kMaxListItems || !in.readText(item, kMaxName))
                    return in.fail(QStringLiteral("bad drop-down list"));
                e.dropList.append(item);
            }
            in.leave();
        } else if (key == "np") {
            int v[2] = {0, 0};
            // The next-position pair is bounded by the larger of the sheet's column and row
            // counts, and is applied only when both read.
            if (readInts(v, 2, 0, std::max(sheet.cols(), sheet.rows())))
                e.nextCol = v[0], e.nextRow = v[1];
        } else if (key == "pic") {
            // Missing picture elements leave index -1 and zeros; the picture is applied only when
            // the array reads.
            int v[4] = {-1, 0, 0, 0};
            if (readInts(v, 4, -1, limits::kMaxImages - 1))
                e.picture = CellPicture{v[0], v[1], v[2], v[3]};
        } else {
            in.skip();
        }
        if (!in.ok())
            return false;
    }
    return in.leave();
}

bool Reader::readFloats(Sheet &sheet)
{
    qint64 n = 0;
    if (!in.enterArray(n) || !checkCount(n, limits::kMaxFloatImages))
        return false;
    QList<FloatImage> &floats = sheet.editFloatImages();
    while (in.hasNext()) {
        FloatImage f;
        qint64 len = 0;
        int bits = 0;
        if (floats.size() >= limits::kMaxFloatImages)
            return in.fail(QStringLiteral("too many floating pictures"));
        // Each picture is [name, image, anchor column, anchor row, x, y, width, height, attribute
        // bits]; image may be -1.
        if (!in.enterArray(len) || !in.readText(f.name, kMaxName)
            || !in.readInt(f.image, -1, limits::kMaxImages - 1)
            || !in.readInt(f.anchorCol, 0, sheet.cols() - 1)
            || !in.readInt(f.anchorRow, 0, sheet.rows() - 1) || !in.readInt(f.x, -kMaxInt, kMaxInt)
            || !in.readInt(f.y, -kMaxInt, kMaxInt) || !in.readInt(f.width, 0, kMaxInt)
            || !in.readInt(f.height, 0, kMaxInt) || !in.readInt(bits, 0, 15) || !in.leave())
            return false;
        // Bit i of the 0..15 value sets attribute i, so 5 sets attributes 0 and 2.
        for (int i = 0; i < 4; ++i)
            f.attributes[i] = bits & (1 << i);
        // Uniqueness is checked against the pictures already appended, so the second of two equal
        // names fails.
        if (f.name.isEmpty() || sheet.floatImageIndex(f.name) >= 0)
            return in.fail(QStringLiteral("floating picture without a unique name"));
        floats.append(f);
    }
    return in.leave();
}

bool Reader::readProtection(Sheet &sheet)
{
    qint64 n = 0;
    bool on = false;
    QByteArray hash;
    // [on, hash], with the hash at most 64 bytes.
    if (!in.enterArray(n) || !in.readBool(on) || !in.readBytes(hash, 64) || !in.leave())
        return false;
    sheet.setProtection(on, hash);
    return true;
}

bool Reader::readPrint(PrintSetup &p, const Book &book)
{
    qint64 n = 0;
    if (!in.enterMap(n))
        return false;
    while (in.hasNext()) {
        QByteArrayView key;
        if (!in.readKey(key, kMaxKey))
            return false;
        if (key == "paper") {
            int v[4] = {p.paper, p.paperWidth, p.paperHeight, p.orientation};
            // Paper number, width, height and orientation, where orientation must be 0 or 1. All
            // four are applied together or not at all.
            if (readInts(v, 4, 0, 100000) && v[3] <= 1)
                p.paper = v[0], p.paperWidth = v[1], p.paperHeight = v[2], p.orientation = v[3];
            else
                in.fail(QStringLiteral("bad paper"));
        } else if (key == "margins") {
            readInts(p.margins.data(), 4, 0, 100000);
        } else if (key == "footer") {
            readTexts(p.footer.data(), 3, kMaxName);
        } else if (key == "header") {
            readTexts(p.header.data(), 3, kMaxName);
        } else if (key == "headerFont") {
            int v[4] = {p.headerFont, p.headerFontSize, p.headerFontStyle, p.headerFontColor};
            // The header font index must lie inside the book's font table and the size within
            // 1..kMaxFontSize; otherwise nothing is applied and the read fails.
            if (readInts(v, 4, -1, 0xFFFFFF) && v[0] >= 0 && v[0] < book.fonts().size()
                && v[1] >= 1 && v[1] <= StyleBounds::kMaxFontSize)
                p.headerFont = v[0], p.headerFontSize = v[1], p.headerFontStyle = v[2],
                p.headerFontColor = v[3];
            else
                in.fail(QStringLiteral("bad header font"));
        } else if (key == "scale") {
            in.readInt(p.scale, 1, 1000);
        } else if (key == "para") {
            readInts(p.printPara.data(), 4, -kMaxInt, kMaxInt);
        } else if (key == "background") {
            in.readInt(p.printBackground, -kMaxInt, kMaxInt);
        } else if (key == "labelFlag") {
            in.readInt(p.labelFlag, -kMaxInt, kMaxInt);
        } else if (key == "labelText") {
            in.readText(p.labelText, kMaxName);
        } else if (key == "copies") {
            in.readInt(p.copies, 1, 999);
        } else if (key == "hfMargins") {
            int v[2] = {p.headerMargin, p.footerMargin};
            if (readInts(v, 2, -1, 100000))
                p.headerMargin = v[0], p.footerMargin = v[1];
        } else if (key == "titleRows") {
            // Rows may lie beyond the sheet after rows were deleted: the page plan bounds them.
            int v[2] = {p.titleRow1, p.titleRow2};
            // Fails here only when the pair read but is out of order; a read error keeps its own
            // message.
            if (readInts(v, 2, 0, limits::kMaxRows) && v[0] <= v[1])
                p.titleRow1 = v[0], p.titleRow2 = v[1];
            else if (in.ok())
                in.fail(QStringLiteral("bad title rows"));
        } else {
            in.skip();
        }
        if (!in.ok())
            return false;
    }
    return in.leave();
}

bool Reader::readView(SheetView &v, const Sheet &sheet)
{
    // Zoom, grid, row labels, column labels, current column and current row, each starting from
    // its current value.
    int x[6] = {v.zoom, v.showGrid, v.showLabelRow, v.showLabelCol, v.curCol, v.curRow};
    if (!readInts(x, 6, 0, limits::kMaxRows))
        return false;
    // Zoom must lie in 10..1000, the three switches must be 0 or 1, and the current cell must lie
    // inside the sheet.
    if (x[0] < 10 || x[0] > 1000 || x[1] > 1 || x[2] > 1 || x[3] > 1 || x[4] >= sheet.cols()
        || x[5] >= sheet.rows())
        return in.fail(QStringLiteral("bad view settings"));
    v = SheetView{x[0], bool(x[1]), bool(x[2]), bool(x[3]), x[4], x[5]};
    return true;
}

enum class Checksum { Absent, Matches, Differs };

// Finds the check sum that follows the body and compares it with the bytes before it, without
// reading the body's content, so that a damaged document is named as such before any of its
// fields is looked at. Absent also when the outline cannot be followed: the full read then
// says what is wrong.
Checksum checksumOf(const QByteArray &data)
{
    // A separate input over the same buffer, so the main read's position and error stay as they
    // were.
    CborInput r(data);
    qint64 n = 0;
    if (!r.enterArray(n))
        return Checksum::Absent;
    for (int i = 0; i < 3; ++i) // magic, version, body
        if (!r.hasNext() || !r.skip())
            return Checksum::Absent;
    if (!r.hasNext())
        return Checksum::Absent;
    // Offset just past the body: the same point readBook records as covered.
    const qint64 covered = r.offset();
    // The fourth element, when there is one, is the check sum and nothing else.
    quint64 stated = 0;
    // Something follows the body but is not a 32-bit unsigned sum, which counts as a mismatch, as
    // it does in read.
    if (!r.peekUnsigned(stated) || stated > 0xFFFFFFFFu)
        return Checksum::Differs;
    return quint32(stated) == Crc32c::of(QByteArrayView(data).first(covered)) ? Checksum::Matches
                                                                               : Checksum::Differs;
}

} // namespace

bool BookReader::read(const QByteArray &data, Book &out, QString *error)
{
    // Starts from a fresh book, so no earlier content survives a failed read.
    out = Book();
    // A damaged document is named as such whatever else is wrong with it. A document that
    // reads has its check sum tested from what the read found; one that does not is walked
    // once more, only to find its check sum, to say which of the two it is.
    Reader reader(data);
    // Also tests the input's state, as a call inside readBook may have failed without its result
    // reaching the return.
    const bool ok = reader.readBook(out) && reader.in.ok();
    Checksum sum = Checksum::Absent;
    // A failed read is walked again only to find the sum; a successful one uses what readBook
    // recorded.
    if (!ok)
        sum = checksumOf(data);
    else if (reader.stated == Reader::kNotASum)
        sum = Checksum::Differs;
    else if (reader.stated >= 0)
        sum = quint32(reader.stated) == Crc32c::of(QByteArrayView(data).first(reader.covered))
                  ? Checksum::Matches
                  : Checksum::Differs;
    // A mismatch overrides every other outcome, a successful read included: the book is reset and
    // the message names damage.
    if (sum == Checksum::Differs) {
        out = Book();
        if (error)
            *error = QStringLiteral("表格文件已损坏(校验和不符)");
        return false;
    }
    if (!ok && error) {
        // The reader's own words say where the data broke; they follow on a second line.
        const QString detail = reader.in.error().isEmpty() ? QStringLiteral("damaged document")
                                                           : reader.in.error();
        *error = (reader.newer ? QStringLiteral("表格由更新版本的程序保存, 本程序不能读取")
                               : QStringLiteral("表格数据已损坏或不是本系统的表格"))
                 + QLatin1Char('\n') + detail;
    }
    return ok;
}

} // namespace lumora::cell
