// CellClip: the program's clipboard format, one CBOR item (the layout is in FORMAT.md).
#include "cell/clip/CellClip.h"

#include "cell/format/CborInput.h"
#include "cell/model/Limits.h"
#include "cell/model/SizeUnits.h"

#include <QBitArray>
#include <QCborStreamWriter>
#include <QHash>

#include <cmath>

namespace lumora::cell {

namespace {

// Both the first element every clip is written with and the text the reader compares against. A
// buffer whose first element is any other text is reported as foreign, not as damaged.
constexpr QLatin1StringView kMagic{"LumoraClip"};
// Written into every clip. A reader refuses any version above this one and marks it as newer, so
// that case gets its own message rather than the one for damage.
constexpr int kVersion = 1;
// Upper bound on the look table. readLooks checks it against the declared length and again while
// appending.
constexpr int kMaxLooks = 65536;
// Upper bound on cols × rows, which is 4 × 1024 × 1024 = 4,194,304 cells. A 2048 × 2048 clip
// passes and a 2049 × 2048 clip is refused.
constexpr qint64 kMaxClipCells = 4 * 1024 * 1024;
// A look: font name, text and back colour, six line colours, eight style numbers and six
// line styles.
constexpr int kLookFields = 3 + 6 + 8 + 6;
// Length cap passed to readText for the magic text and for map keys.
constexpr qsizetype kMaxKey = 32;
constexpr qsizetype kMaxFontName = 256;

// The look of a clip cell: everything of ClipCell that is not content.
struct Look
{
    CellStyle style;
    QString fontName;
    // -1 means the default colour, as in ClipCell. readLook accepts -1 up to 0xFFFFFF.
    int textColor = -1;
    int backColor = -1;
    std::array<int, 6> borderColors{-1, -1, -1, -1, -1, -1};
    // Equality is defaulted over all fields. qHash below hashes the same fields, so equal looks
    // share one QHash entry in toMimeData.
    bool operator==(const Look &) const = default;
};

// Folds every field of a look into the hash, the six border colours one at a time. Two looks equal
// under operator== therefore always hash alike, which the deduplication in toMimeData relies on.
size_t qHash(const Look &l, size_t seed = 0) noexcept
{
    size_t h = qHashMulti(seed, l.style, l.fontName, l.textColor, l.backColor);
    for (int c : l.borderColors)
        h = qHashMulti(h, c);
    return h;
}

Look lookOf(const ClipCell &c)
{
    // borderColors starts empty and is filled by the copy below, because ClipCell holds a plain C
    // array and Look holds a std::array.
    Look l{c.style, c.fontName, c.textColor, c.backColor, {}};
    std::copy(std::begin(c.borderColors), std::end(c.borderColors), l.borderColors.begin());
    return l;
}

using W = QCborStreamWriter;

// Keys are written as Latin-1 text. The reader reads them back with readText and compares them
// with UTF-16 literals.
void key(W &w, const char *name) { w.append(QLatin1StringView(name)); }

void writeLook(W &w, const Look &l)
{
    // Always 23 elements, in the order readLook reads them. Only line styles go into the style
    // part; the line colours travel in the six colour slots written just before.
    w.startArray(kLookFields);
    w.append(l.fontName);
    w.append(qint64(l.textColor));
    w.append(qint64(l.backColor));
    for (int c : l.borderColors)
        w.append(qint64(c));
    const CellStyle &s = l.style;
    // The eight style numbers, in the same order readLook fills them back in.
    for (int v : {s.fontSize, s.fontStyle, s.align, s.textStyle, s.lineSpacing, s.orientation,
                  s.numType, s.decimals})
        w.append(qint64(v));
    for (const Border &b : s.borders)
        w.append(qint64(b.style));
    for (const Border &b : s.diagonals)
        w.append(qint64(b.style));
    // Room kept at the end for fields of later versions.
    w.endArray();
}

void writeCell(W &w, const ClipCell &c, int look)
{
    // Counts the non-empty optional texts, since bool + bool promotes to int. A cell with a
    // formula and a note gives 2: a 6-element array whose last element is a map of two entries.
    const int extras = !c.formula.isEmpty() + !c.note.isEmpty() + !c.tip.isEmpty()
        + !c.hyperlink.isEmpty();
    // Five fixed elements: kind, value, look index, input kind and the sub/superscript flag. The
    // map is a sixth element only when some optional text exists, and readCell reads it only if
    // another element follows.
    w.startArray(extras ? 6 : 5);
    w.append(qint64(c.kind));
    // The value slot depends on kind: text for 1 and 3, a double for 2, null for anything else.
    // readCell enforces the same pairing.
    switch (c.kind) {
    case 1:
    case 3:
        w.append(c.text);
        break;
    case 2:
        w.append(c.number);
        break;
    default:
        w.appendNull();
        break;
    }
    // Index into the looks array, which is written before the cells.
    w.append(qint64(look));
    w.append(qint64(c.input));
    // Stored as 0 or 1. readCell accepts only that range and takes bit 0.
    w.append(qint64(c.subSup ? 1 : 0));
    if (extras) {
        w.startMap(extras);
        if (!c.formula.isEmpty()) {
            key(w, "f");
            w.append(c.formula);
        }
        if (!c.note.isEmpty()) {
            key(w, "n");
            w.append(c.note);
        }
        if (!c.tip.isEmpty()) {
            key(w, "t");
            w.append(c.tip);
        }
        if (!c.hyperlink.isEmpty()) {
            key(w, "hl");
            w.append(c.hyperlink);
        }
        w.endMap();
    }
    w.endArray();
}

// One read of one clipboard buffer.
class ClipReader
{
public:
    // fromMimeData inspects in, foreign and newer after read returns, to choose which message to
    // give.
    explicit ClipReader(const QByteArray &data) : in(data) {}

    bool read(CellClip &clip);

    CborInput in;
    // Set when the buffer does not open with an array whose first element is the clip magic.
    bool foreign = false;
    bool newer = false;

private:
    bool readLooks();
    bool readLook(Look &l);
    bool readCells(CellClip &clip);
    bool readCell(ClipCell &c);
    bool readMerges(CellClip &clip);
    bool readSizes(QList<int> &out, int count);
    bool readPair(int &a, int &b, int minA, int maxA, int minB, int maxB);

    // Filled from the looks entry and indexed by each cell's look number. read refuses cells
    // before looks, so the table is complete when a cell refers to it.
    QList<Look> mLooks;
};

bool ClipReader::readPair(int &a, int &b, int minA, int maxA, int minB, int maxB)
{
    qint64 n = 0;
    // Reads a two-element array [a, b], each bounded; used for both size and origin.
    return in.enterArray(n) && in.readInt(a, minA, maxA) && in.readInt(b, minB, maxB)
        && in.leave();
}

bool ClipReader::read(CellClip &clip)
{
    qint64 n = 0;
    QString magic;
    // The outer array must be [magic, version, body map]. Any failure up to the magic comparison
    // marks the buffer as foreign.
    if (!in.enterArray(n) || !in.nextIsText() || !in.readText(magic, kMaxKey)
        || magic != kMagic) {
        foreign = true;
        return in.fail(QStringLiteral("not a clip"));
    }
    int version = 0;
    if (!in.readInt(version, 1, 1'000'000'000))
        return false;
    if (version > kVersion) {
        newer = true;
        return in.fail(QStringLiteral("clip of a newer version (%1)").arg(version));
    }
    if (!in.enterMap(n))
        return false;
    // Each flag refuses a repeated key and enforces order. cells needs size and looks first;
    // merges and the size lists need size because they are bounded by cols and rows.
    bool sized = false, looks = false, cells = false;
    while (in.hasNext()) {
        QString k;
        if (!in.readText(k, kMaxKey))
            return false;
        if (k == u"size") {
            if (sized)
                return in.fail(QStringLiteral("size twice"));
            if (!readPair(clip.cols, clip.rows, 1, limits::kMaxCols - 1, 1,
                          limits::kMaxRows - 1))
                return false;
            // Multiplied in 64 bits, so the product cannot overflow int before the comparison.
            if (qint64(clip.cols) * clip.rows > kMaxClipCells)
                return in.fail(QStringLiteral("clip too large"));
            sized = true;
        } else if (k == u"origin") {
            readPair(clip.originCol, clip.originRow, 0, limits::kMaxCols - 1, 0,
                     limits::kMaxRows - 1);
        } else if (k == u"looks") {
            if (looks)
                return in.fail(QStringLiteral("looks twice"));
            looks = true;
            readLooks();
        } else if (k == u"cells") {
            if (!sized || !looks || cells)
                return in.fail(QStringLiteral("cells before size and looks"));
            cells = true;
            readCells(clip);
        } else if (k == u"merges") {
            if (!sized || !clip.merges.isEmpty())
                return in.fail(QStringLiteral("merges before size"));
            readMerges(clip);
        } else if (k == u"colWidths") {
            if (!sized || !clip.colWidths.isEmpty())
                return in.fail(QStringLiteral("widths before size"));
            readSizes(clip.colWidths, clip.cols);
        } else if (k == u"rowHeights") {
            if (!sized || !clip.rowHeights.isEmpty())
                return in.fail(QStringLiteral("heights before size"));
            readSizes(clip.rowHeights, clip.rows);
        } else {
            // Unknown keys are skipped, so keys added by a later writer do not stop this reader.
            in.skip();
        }
        // Several calls above (origin, looks, cells, merges, the size lists, skip) have their
        // results untested. They report failure through the input's state, and this check turns
        // that state into the return.
        if (!in.ok())
            return false;
    }
    // Leaves the body map, then the outer array.
    if (!in.leave() || !in.leave())
        return false;
    if (!in.atEnd())
        return in.fail(QStringLiteral("data after the clip"));
    // A clip without a cells entry is refused even when everything else is well formed.
    if (!cells)
        return in.fail(QStringLiteral("no cells"));
    return true;
}

bool ClipReader::readLooks()
{
    qint64 n = 0;
    if (!in.enterArray(n))
        return false;
    // The declared length is checked first. The loop also counts, so the bound holds whatever
    // length was declared.
    if (n > kMaxLooks)
        return in.fail(QStringLiteral("too many looks"));
    while (in.hasNext()) {
        Look l;
        if (mLooks.size() >= kMaxLooks)
            return in.fail(QStringLiteral("too many looks"));
        if (!readLook(l))
            return false;
        mLooks.append(l);
    }
    return in.leave();
}

bool ClipReader::readLook(Look &l)
{
    qint64 n = 0;
    // Fields are read in the order writeLook writes them. Each colour may range from -1 for the
    // default up to 0xFFFFFF.
    if (!in.enterArray(n) || !in.readText(l.fontName, kMaxFontName)
        || !in.readInt(l.textColor, -1, 0xFFFFFF) || !in.readInt(l.backColor, -1, 0xFFFFFF))
        return false;
    for (int &c : l.borderColors)
        if (!in.readInt(c, -1, 0xFFFFFF))
            return false;
    CellStyle &s = l.style;
    // The eight style numbers get only a loose range here. isValidStyle below applies the real
    // bounds.
    for (int *v : {&s.fontSize, &s.fontStyle, &s.align, &s.textStyle, &s.lineSpacing,
                   &s.orientation, &s.numType, &s.decimals})
        if (!in.readInt(*v, -1, 1'000'000))
            return false;
    // Four side styles, then the two diagonals below, each bounded by kMaxBorderStyle.
    for (Border &b : s.borders)
        if (!in.readInt(b.style, 0, StyleBounds::kMaxBorderStyle))
            return false;
    for (Border &b : s.diagonals)
        if (!in.readInt(b.style, 0, StyleBounds::kMaxBorderStyle))
            return false;
    if (!in.leave())
        return false;
    // Font and colour indices are not part of a clip: checked as the book's defaults.
    if (!isValidStyle(s, 1, 0))
        return in.fail(QStringLiteral("look out of bounds"));
    return true;
}

bool ClipReader::readCells(CellClip &clip)
{
    // Cells are stored row by row, so the array must hold exactly cols × rows entries; a 3 × 2
    // clip needs six.
    const qint64 expected = qint64(clip.cols) * clip.rows;
    qint64 n = 0;
    if (!in.enterArray(n))
        return false;
    // A declared count is compared only when it is non-negative. The loop and the final size test
    // enforce the exact count either way.
    if (n >= 0 && n != expected)
        return in.fail(QStringLiteral("cell count differs from the size"));
    // Grows with what is read: the declared count is not trusted for memory.
    while (in.hasNext()) {
        // Refuses before reading another cell, so the list never grows past the size already
        // checked against kMaxClipCells.
        if (clip.cells.size() >= expected)
            return in.fail(QStringLiteral("too many cells"));
        ClipCell c;
        if (!readCell(c))
            return false;
        clip.cells.append(c);
    }
    if (clip.cells.size() != expected)
        return in.fail(QStringLiteral("too few cells"));
    return in.leave();
}

bool ClipReader::readCell(ClipCell &c)
{
    qint64 n = 0;
    int look = 0, flags = 0;
    // kind is bounded to 0..3, the four kinds listed for ClipCell.
    if (!in.enterArray(n) || !in.readInt(c.kind, 0, 3))
        return false;
    switch (c.kind) {
    case 1:
    case 3:
        if (!in.readText(c.text, limits::kMaxTextChars))
            return false;
        // Text and error cells must carry non-empty text; an empty cell is encoded as kind 0 with
        // a null value.
        if (c.text.isEmpty())
            return in.fail(QStringLiteral("empty text value"));
        break;
    case 2:
        if (!in.readDouble(c.number))
            return false;
        // A cell never holds infinities or NaN (SetCellDouble refuses them).
        if (!std::isfinite(c.number))
            return in.fail(QStringLiteral("number out of range"));
        break;
    default:
        if (!in.isNull())
            return in.fail(QStringLiteral("value of an empty cell"));
        break;
    }
    // look must index the table read earlier, input kind must lie in 0..5 and flags in 0..1.
    if (!in.readInt(look, 0, mLooks.size() - 1) || !in.readInt(c.input, 0, 5)
        || !in.readInt(flags, 0, 1))
        return false;
    c.subSup = flags & 1;
    // The shared look is copied into the cell's own fields, undoing the deduplication done by
    // toMimeData.
    const Look &l = mLooks.at(look);
    c.style = l.style;
    c.fontName = l.fontName;
    c.textColor = l.textColor;
    c.backColor = l.backColor;
    std::copy(l.borderColors.begin(), l.borderColors.end(), std::begin(c.borderColors));
    // The optional sixth element is a map of optional texts under short keys. Unknown keys in it
    // are skipped.
    if (in.hasNext()) {
        if (!in.enterMap(n))
            return false;
        while (in.hasNext()) {
            QString k;
            if (!in.readText(k, kMaxKey))
                return false;
            if (k == u"f")
                in.readText(c.formula, limits::kMaxFormulaLength);
            else if (k == u"n")
                in.readText(c.note, limits::kMaxTextChars);
            else if (k == u"t")
                in.readText(c.tip, limits::kMaxTextChars);
            else if (k == u"hl")
                in.readText(c.hyperlink, limits::kMaxTextChars);
            else
                in.skip();
            if (!in.ok())
                return false;
        }
        if (!in.leave())
            return false;
    }
    return in.leave();
}

bool ClipReader::readMerges(CellClip &clip)
{
    qint64 n = 0;
    if (!in.enterArray(n))
        return false;
    // One bit per clip cell in row-major order; each merge marks the cells it covers.
    QBitArray used(qsizetype(clip.cols) * clip.rows);
    while (in.hasNext()) {
        CellRange m;
        // Merges come as a flat list of four integers per range. col2 and row2 are bounded below
        // by col1 and row1, so every range is ordered and lies inside the clip.
        if (!in.readInt(m.col1, 0, clip.cols - 1) || !in.readInt(m.row1, 0, clip.rows - 1)
            || !in.readInt(m.col2, m.col1, clip.cols - 1)
            || !in.readInt(m.row2, m.row1, clip.rows - 1))
            return false;
        if (m.isSingleCell())
            return in.fail(QStringLiteral("merge of one cell"));
        // Each cell belongs to one merge at most; the marks bound the work by the clip's size.
        for (int r = m.row1; r <= m.row2; ++r)
            for (int col = m.col1; col <= m.col2; ++col) {
                // Row-major index: in a 3-column clip, column 2 of row 1 is bit 1 × 3 + 2 = 5.
                const qsizetype i = qsizetype(r) * clip.cols + col;
                if (used.testBit(i))
                    return in.fail(QStringLiteral("overlapping merges"));
                used.setBit(i);
            }
        clip.merges.append(m);
    }
    return in.leave();
}

bool ClipReader::readSizes(QList<int> &out, int count)
{
    qint64 n = 0;
    if (!in.enterArray(n))
        return false;
    // One entry per column or row. The declared length is compared only when it is non-negative.
    if (n >= 0 && n != count)
        return in.fail(QStringLiteral("size list differs from the clip"));
    while (in.hasNext()) {
        int v = 0;
        // Refuses a value past count before appending, so an overlong list cannot grow beyond the
        // clip's size.
        if (out.size() >= count || !in.readInt(v, 0, units::kMaxSize))
            return in.fail(QStringLiteral("bad size list"));
        out.append(v);
    }
    if (out.size() != count)
        return in.fail(QStringLiteral("size list too short"));
    return in.leave();
}

} // namespace

QString CellClip::mimeType()
{
    return QStringLiteral("application/x-lumora-cells");
}

QByteArray CellClip::toMimeData() const
{
    // Returns no data for an empty clip, or one whose cell list does not match cols × rows.
    // fromMimeData refuses an empty buffer.
    if (isEmpty() || cells.size() != qsizetype(cols) * rows)
        return {};
    // Identical looks are written once. Each distinct look gets the next index in order of first
    // use, so cells with looks A, B, A give the table [A, B] and the indices 0, 1, 0.
    QList<Look> looks;
    QHash<Look, int> lookIndex;
    QList<int> cellLooks;
    cellLooks.reserve(cells.size());
    for (const ClipCell &c : cells) {
        const Look l = lookOf(c);
        auto it = lookIndex.constFind(l);
        if (it == lookIndex.constEnd()) {
            it = lookIndex.insert(l, int(looks.size()));
            looks.append(l);
        }
        cellLooks.append(it.value());
    }
    QByteArray out;
    W w(&out);
    // [magic, version, body]: the shape ClipReader::read expects.
    w.startArray(3);
    w.append(kMagic);
    w.append(qint64(kVersion));
    // Seven keys, all always written, in an order the reader accepts: size before looks, and both
    // before cells and the other lists.
    w.startMap(7);
    key(w, "size");
    w.startArray(2);
    w.append(qint64(cols));
    w.append(qint64(rows));
    w.endArray();
    key(w, "origin");
    w.startArray(2);
    w.append(qint64(originCol));
    w.append(qint64(originRow));
    w.endArray();
    key(w, "looks");
    w.startArray(looks.size());
    for (const Look &l : std::as_const(looks))
        writeLook(w, l);
    w.endArray();
    key(w, "cells");
    w.startArray(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i)
        writeCell(w, cells.at(i), cellLooks.at(i));
    w.endArray();
    key(w, "merges");
    // Four integers per range in one flat list, which readMerges reads back four at a time.
    w.startArray(quint64(merges.size()) * 4);
    for (const CellRange &m : merges)
        for (int v : {m.col1, m.row1, m.col2, m.row2})
            w.append(qint64(v));
    w.endArray();
    key(w, "colWidths");
    w.startArray(colWidths.size());
    for (int v : colWidths)
        w.append(qint64(v));
    w.endArray();
    key(w, "rowHeights");
    w.startArray(rowHeights.size());
    for (int v : rowHeights)
        w.append(qint64(v));
    w.endArray();
    w.endMap();
    w.endArray();
    return out;
}

std::optional<CellClip> CellClip::fromMimeData(const QByteArray &data, QString *error)
{
    auto refuse = [&](const QString &why) -> std::optional<CellClip> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (data.isEmpty())
        return refuse(QStringLiteral("剪贴板上没有表格内容"));
    ClipReader reader(data);
    CellClip clip;
    // A refused read and an input left failed by a call whose result read did not test both end
    // here.
    if (!reader.read(clip) || !reader.in.ok()) {
        // foreign and newer get their own messages; any other failure appends the reader's own
        // error text on a second line.
        if (reader.foreign)
            return refuse(QStringLiteral("剪贴板内容无法识别"));
        if (reader.newer)
            return refuse(QStringLiteral("剪贴板内容来自较新版本的程序,不能粘贴"));
        return refuse(QStringLiteral("剪贴板内容已损坏,不能粘贴\n") + reader.in.error());
    }
    // Lists a writer left out take their defaults.
    if (clip.colWidths.isEmpty())
        clip.colWidths = QList<int>(clip.cols, units::kDefaultColWidth);
    if (clip.rowHeights.isEmpty())
        clip.rowHeights = QList<int>(clip.rows, units::kDefaultRowHeight);
    // Cleared on success, so a caller reusing the string sees no earlier message.
    if (error)
        error->clear();
    return clip;
}

} // namespace lumora::cell
