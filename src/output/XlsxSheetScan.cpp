/*
 * Scans a workbook package directly for inline and plain string texts, row heights, page setup,
 * header and footer text, sheet extents, and print areas and title rows. scan reads the workbook's
 * relationships and sheet list, then streams each worksheet part through a SheetParser. The
 * parsers share cell and text counters, so the limits apply to the whole workbook. The first limit
 * reached writes one message to tooLarge and ends the scan. Defined names are applied only after
 * all sheets are read, because they refer to sheets by position.
 */
#include "output/XlsxSheetScan.h"

#include "output/XlsxPackage.h"

#include <QXmlStreamReader>

namespace lumora {

namespace {

constexpr qint64 kMaxWorkbookPart = 16 * 1024 * 1024;
constexpr qint64 kMaxSheetPart = 512LL * 1024 * 1024;
constexpr qint64 kMaxTextTotal = 64LL * 1024 * 1024;   // characters of all collected texts
constexpr qsizetype kMaxText = 1 << 20;                 // one text, as a cell holds it
constexpr qsizetype kMaxBand = 1024;                    // a header or footer (the format: 255)

bool isTrue(QStringView v)
{
    return v == QLatin1String("1") || v == QLatin1String("true");
}

// A member named by a relationship target, which is relative to xl/ or absolute.
QByteArray memberOf(const QString &target)
{
    // Examples: "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
    // "/xl/worksheets/sheet1.xml" loses its slash. "../xl/x.xml" becomes "xl/../xl/x.xml" and then
    // "xl/x.xml". An empty target gives "xl/", which names no member.
    QString t = target;
    if (t.startsWith(u'/'))
        t.remove(0, 1);
    else
        t.prepend(QStringLiteral("xl/"));
    // "xl/./worksheets/…" and "xl/../xl/…" as written by a few programs.
    t.replace(QStringLiteral("/./"), QStringLiteral("/"));
    if (t.startsWith(QStringLiteral("xl/../")))
        t.remove(0, 6);
    return t.toUtf8();
}

// Reads one worksheet part as it streams in.
class SheetParser
{
public:
    // cells and textTotal point at counts shared by every sheet of one scan, and tooLarge at the
    // scan's single message; the parser only adds to them.
    SheetParser(XlsxSheetScan::Sheet &sheet, int maxRows, int maxCols, qint64 *cells,
                qint64 maxCells, qint64 *textTotal, QString *tooLarge)
        : mSheet(sheet), mMaxRows(maxRows), mMaxCols(maxCols), mCells(cells),
          mMaxCells(maxCells), mTextTotal(textTotal), mTooLarge(tooLarge)
    {
    }
    // False once the sheet is known to be too large or damaged.
    bool feed(const QByteArray &piece);
    // Running out of data is not damage. The stream reader reports a premature end whenever it
    // waits for the next piece, so a part cut short keeps whatever was read.
    bool damaged() const
    {
        return mXml.hasError() && mXml.error() != QXmlStreamReader::PrematureEndOfDocumentError;
    }

private:
    void start();
    void end();
    // The flag telling that the reader is inside a cell's element of this name, if one is kept.
    bool *within(QStringView name)
    {
        // Only these four elements are tracked. A t inside rPh also sets mInT, which is why
        // phonetic runs are excluded separately when text is collected.
        if (name == QLatin1String("is"))
            return &mInIs;
        if (name == QLatin1String("rPh"))
            return &mInPhonetic;
        if (name == QLatin1String("t"))
            return &mInT;
        if (name == QLatin1String("v"))
            return &mInV;
        return nullptr;
    }
    bool refuse(const QString &why)
    {
        if (mTooLarge->isEmpty())
            *mTooLarge = why;
        return false;
    }

    XlsxSheetScan::Sheet &mSheet;
    const int mMaxRows, mMaxCols;
    qint64 *mCells;
    const qint64 mMaxCells;
    qint64 *mTextTotal;
    QString *mTooLarge;
    QXmlStreamReader mXml;
    int mRow = -1, mCol = -1;
    // The cell being read.
    enum class Kind { Other, Inline, Str } mKind = Kind::Other;
    bool mInCell = false, mInIs = false, mInPhonetic = false, mInT = false, mInV = false;
    bool mHasFormula = false;
    QString mText;
    // Inside the odd pages' header or footer text (headerFooter), kept as written.
    QString *mBand = nullptr;
};

bool SheetParser::feed(const QByteArray &piece)
{
    mXml.addData(piece);
    // Each piece is appended to the same reader, which resumes where it stopped. atEnd turns true
    // once the data so far is used up, and the next call continues from that point.
    while (!mXml.atEnd()) {
        switch (mXml.readNext()) {
        case QXmlStreamReader::StartElement:
            start();
            break;
        case QXmlStreamReader::EndElement:
            end();
            break;
        case QXmlStreamReader::Characters:
            // Text is kept from t inside an inline string's is element, rich-text runs included
            // but phonetic readings not, or from v of a str cell. A cell's text is cut at kMaxText
            // characters and a band at kMaxBand; neither is refused.
            if (mInCell && ((mInIs && mInT && !mInPhonetic) || (mKind == Kind::Str && mInV))
                && mText.size() < kMaxText)
                mText += mXml.text().left(kMaxText - mText.size());
            else if (mBand && mBand->size() < kMaxBand)
                *mBand += mXml.text().left(kMaxBand - mBand->size());
            break;
        default:
            break;
        }
        // A limit reached in start or end stops parsing at once. Returning false also makes the
        // package stream stop.
        if (!mTooLarge->isEmpty())
            return false;
    }
    return !damaged();
}

void SheetParser::start()
{
    const auto name = mXml.name();
    const QXmlStreamAttributes a = mXml.attributes();
    // Inside a cell only its child elements matter. An f element marks a str value as a formula
    // result.
    if (mInCell) {
        if (bool *inside = within(name))
            *inside = true;
        else if (name == QLatin1String("f"))
            mHasFormula = true;
        return;
    }
    if (name == QLatin1String("row")) {
        bool ok = false;
        const int r = a.value(QLatin1String("r")).toInt(&ok);
        // The r attribute is one-based. Without a valid one, the row follows the previous one, so
        // the first unnumbered row is 0.
        mRow = ok && r > 0 ? r - 1 : mRow + 1;
        mCol = -1;
        if (a.hasAttribute(QLatin1String("ht")) && mRow < mMaxRows) {
            const double ht = a.value(QLatin1String("ht")).toDouble(&ok);
            if (ok && ht >= 0 && ht <= 4096)
                mSheet.rowHeights.insert(mRow, ht);
        }
    } else if (name == QLatin1String("c")) {
        int col = -1, row = -1;
        // Example: r="C5" sets column 2 and row 4. A cell without a usable reference takes the
        // next column of the current row, and row 0 if no row came before.
        if (XlsxSheetScan::parseCell(a.value(QLatin1String("r")), &col, &row)) {
            mCol = col;
            mRow = row;
        } else {
            ++mCol;
            mRow = qMax(mRow, 0);
        }
        if (mRow >= mMaxRows) {
            refuse(QStringLiteral("表格太大: 行数超过 %1").arg(mMaxRows));
            return;
        }
        if (mCol >= mMaxCols) {
            refuse(QStringLiteral("表格太大: 列数超过 %1").arg(mMaxCols));
            return;
        }
        // Checked after row and column. This counts every c element of every sheet, whether it has
        // content or not.
        if (++*mCells > mMaxCells) {
            refuse(QStringLiteral("表格太大: 单元格数超过 %1").arg(mMaxCells));
            return;
        }
        mSheet.lastRow = qMax(mSheet.lastRow, mRow);
        mSheet.lastCol = qMax(mSheet.lastCol, mCol);
        const auto t = a.value(QLatin1String("t"));
        mKind = t == QLatin1String("inlineStr") ? Kind::Inline
            : t == QLatin1String("str")         ? Kind::Str
                                                : Kind::Other;
        mInCell = true;
        mInIs = mInPhonetic = mInT = mInV = mHasFormula = false;
        mText.clear();
    } else if (name == QLatin1String("oddHeader")) {
        mBand = &mSheet.header;
    } else if (name == QLatin1String("oddFooter")) {
        mBand = &mSheet.footer;
    } else if (name == QLatin1String("pageSetUpPr")) {
        mSheet.fitToPage = isTrue(a.value(QLatin1String("fitToPage")));
    } else if (name == QLatin1String("sheetFormatPr")) {
        bool ok = false;
        const double h = a.value(QLatin1String("defaultRowHeight")).toDouble(&ok);
        if (ok && h > 0 && h <= 4096)
            mSheet.defaultRowHeight = h;
    } else if (name == QLatin1String("pageMargins")) {
        // The six values fill margins[0] to margins[5] in this order. Each is taken only within 0
        // to 100, and hasMargins records that at least one was.
        const char *sides[6] = {"left", "top", "right", "bottom", "header", "footer"};
        for (int i = 0; i < 6; ++i) {
            bool ok = false;
            const double v = a.value(QLatin1String(sides[i])).toDouble(&ok);
            if (ok && v >= 0 && v <= 100) {
                mSheet.margins[i] = v;
                mSheet.hasMargins = true;
            }
        }
    } else if (name == QLatin1String("pageSetup")) {
        bool ok = false;
        const int paper = a.value(QLatin1String("paperSize")).toInt(&ok);
        if (ok && paper > 0)
            mSheet.paperSize = paper;
        mSheet.paperWidthMm = XlsxSheetScan::lengthMm(a.value(QLatin1String("paperWidth")));
        mSheet.paperHeightMm = XlsxSheetScan::lengthMm(a.value(QLatin1String("paperHeight")));
        const auto orientation = a.value(QLatin1String("orientation"));
        if (orientation == QLatin1String("landscape"))
            mSheet.orientation = 1;
        else if (orientation == QLatin1String("portrait"))
            mSheet.orientation = 0;
        // A scale outside 10 to 400, or fit counts outside 0 to 32767, leave the earlier values in
        // place.
        const int scale = a.value(QLatin1String("scale")).toInt(&ok);
        if (ok && scale >= 10 && scale <= 400)
            mSheet.scale = scale;
        const int w = a.value(QLatin1String("fitToWidth")).toInt(&ok);
        if (ok && w >= 0 && w <= 32767)
            mSheet.fitWidth = w;
        const int h = a.value(QLatin1String("fitToHeight")).toInt(&ok);
        if (ok && h >= 0 && h <= 32767)
            mSheet.fitHeight = h;
    }
}

void SheetParser::end()
{
    const auto name = mXml.name();
    if (name == QLatin1String("oddHeader") || name == QLatin1String("oddFooter"))
        mBand = nullptr;
    if (!mInCell)
        return;
    if (bool *inside = within(name))
        *inside = false;
    else if (name == QLatin1String("c")) {
        mInCell = false;
        // Inline strings are always wanted, and str cells only when no f element was seen.
        const bool wanted = mKind == Kind::Inline || (mKind == Kind::Str && !mHasFormula);
        if (wanted && !mText.isEmpty()) {
            *mTextTotal += mText.size();
            // The total counts kept characters across all sheets. Passing kMaxTextTotal refuses
            // the whole scan instead of dropping the text.
            if (*mTextTotal > kMaxTextTotal) {
                refuse(QStringLiteral("表格太大: 文字超过 %1 个字符").arg(kMaxTextTotal));
                return;
            }
            mSheet.texts.append({mRow, mCol, mText});
        }
    }
}

} // namespace

bool XlsxSheetScan::parseCell(QStringView ref, int *col, int *row)
{
    // Example: "$AB$12" gives 28 from the letters (1·26 + 2), so column 27, and row 11. At most
    // four letters are read, so a fifth makes the number fail. Signs, zero and missing digits are
    // refused, and rows above 2^30 are capped.
    qsizetype i = 0;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    qint64 c = 0;
    const qsizetype letters = i;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128 && i - letters < 4) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        ++i;
    }
    if (i == letters)
        return false;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    bool ok = false;
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || ref.mid(i).startsWith(u'+') || ref.mid(i).startsWith(u'-'))
        return false;
    *col = int(c - 1);
    *row = int(qMin<qint64>(r - 1, 1 << 30));
    return true;
}

double XlsxSheetScan::lengthMm(QStringView text)
{
    // Example: "210mm" gives 210 and "8.5in" gives 215.9. A value at or below 0, over 10000 mm, or
    // without one of these units gives 0.
    const struct {
        const char *unit;
        double mm;
    } units[] = {{"mm", 1.0}, {"cm", 10.0}, {"in", 25.4}};
    for (const auto &u : units) {
        if (text.endsWith(QLatin1String(u.unit))) {
            bool ok = false;
            const double v = text.chopped(2).toDouble(&ok);
            return ok && v > 0 && v <= 10000 / u.mm ? v * u.mm : 0;
        }
    }
    return 0;
}

std::array<QString, 3> XlsxSheetScan::splitBand(const QString &text)
{
    // Text before any section code stands in the middle, as spreadsheet programs print it.
    std::array<QString, 3> out;
    // Example: "&LLeft&CMid&RRight" gives Left, Mid and Right. "&12&BTitle" gives Title in the
    // middle, with the size and bold switch dropped. "&&" gives one &, and &P and &N stay as
    // written.
    int section = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != u'&' || i + 1 >= text.size()) {
            out[section] += ch;
            continue;
        }
        const QChar code = text.at(++i);
        switch (code.unicode()) {
        case u'L': section = 0; break;
        case u'C': section = 1; break;
        case u'R': section = 2; break;
        case u'&': out[section] += u'&'; break;
        case u'P': out[section] += QStringLiteral("&P"); break;
        case u'N': out[section] += QStringLiteral("&N"); break;
        case u'"':  // a font name: &"name,style"
            // Moves to the closing quote; the loop's own step then passes it, so the font name
            // never reaches the text.
            while (i + 1 < text.size() && text.at(i + 1) != u'"')
                ++i;
            ++i;
            break;
        case u'K':  // a colour: six hex digits or a theme code
            // Skips up to six characters, fewer at the end of the text.
            i += qMin<qsizetype>(6, text.size() - 1 - i);
            break;
        default:    // a size (digits) or a switch such as bold; dates, names and pictures are left out
            while (code.isDigit() && i + 1 < text.size() && text.at(i + 1).isDigit())
                ++i;
            break;
        }
    }
    for (QString &s : out)
        s = s.trimmed();
    return out;
}

void XlsxSheetScan::applyDefinedName(const QString &name, const QString &text, Sheet *sheet)
{
    // Example: "Sheet1!$A$1:$D$20" sets the print area to columns 0–3 and rows 0–19; only the
    // first valid range in a list counts. "Sheet1!$1:$3" sets title rows 0 to 2, and a later range
    // overrides it. Column titles such as $A:$B fail the number check.
    const bool area = name.compare(QStringLiteral("_xlnm.Print_Area"), Qt::CaseInsensitive) == 0;
    const bool titles = name.compare(QStringLiteral("_xlnm.Print_Titles"), Qt::CaseInsensitive) == 0;
    if (!area && !titles)
        return;
    for (const QString &part : text.split(u',')) {
        const QString range = part.mid(part.lastIndexOf(u'!') + 1).trimmed();
        const QStringList ends = range.split(u':');
        if (ends.size() != 2)
            continue;
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (area && parseCell(ends[0], &c1, &r1) && parseCell(ends[1], &c2, &r2) && c1 <= c2
            && r1 <= r2) {
            sheet->areaCol1 = c1, sheet->areaRow1 = r1, sheet->areaCol2 = c2, sheet->areaRow2 = r2;
            return;
        }
        if (titles) {
            bool ok1 = false, ok2 = false;
            const int a = QString(ends[0]).remove(u'$').toInt(&ok1);
            const int b = QString(ends[1]).remove(u'$').toInt(&ok2);
            if (ok1 && ok2 && a >= 1 && a <= b) {
                sheet->titleRow1 = a - 1;
                sheet->titleRow2 = b - 1;
            }
        }
    }
}

bool XlsxSheetScan::scan(XlsxPackage &package, int maxRows, int maxCols, qint64 maxCells,
                         QList<Sheet> *sheets, QString *tooLarge)
{
    // Returns false only when the package has no directory, workbook.xml is missing, or it lists
    // more than 4096 sheets. A reached limit returns true with tooLarge set, so callers must check
    // both.
    sheets->clear();
    tooLarge->clear();
    if (!package.isOpen())
        return false;
    // The sheets in order and the parts they live in.
    QHash<QString, QString> targets;
    {
        // Maps relationship ids to target paths. A missing or unreadable rels part leaves the map
        // empty, so every sheet then resolves to no member.
        QXmlStreamReader r(package.member(QByteArrayLiteral("xl/_rels/workbook.xml.rels"),
                                          kMaxWorkbookPart));
        while (!r.atEnd() && !r.hasError())
            if (r.readNext() == QXmlStreamReader::StartElement
                && r.name() == QLatin1String("Relationship") && targets.size() < 65536)
                targets.insert(r.attributes().value(QLatin1String("Id")).toString(),
                               r.attributes().value(QLatin1String("Target")).toString());
    }
    const QByteArray workbook = package.member(QByteArrayLiteral("xl/workbook.xml"), kMaxWorkbookPart);
    if (workbook.isEmpty())
        return false;
    QList<QPair<QString, QByteArray>> parts;   // name and part of each sheet
    struct Name {
        QString name;
        int sheet;
        QString text;
    };
    QList<Name> names;
    {
        QXmlStreamReader r(workbook);
        while (!r.atEnd() && !r.hasError()) {
            if (r.readNext() != QXmlStreamReader::StartElement)
                continue;
            const QXmlStreamAttributes a = r.attributes();
            if (r.name() == QLatin1String("sheet")) {
                QString id;
                // The id is matched by its local name, so it is found whatever prefix the
                // relationship namespace is bound to.
                for (const QXmlStreamAttribute &attr : a)
                    if (attr.name() == QLatin1String("id"))
                        id = attr.value().toString();
                parts.append({a.value(QLatin1String("name")).toString(),
                              memberOf(targets.value(id))});
                if (parts.size() > 4096)
                    return false;
            } else if (r.name() == QLatin1String("definedName") && names.size() < 65536) {
                bool ok = false;
                const int sheet = a.value(QLatin1String("localSheetId")).toInt(&ok);
                const QString name = a.value(QLatin1String("name")).toString();
                const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
                // Only names carrying localSheetId are kept, since applying one needs the sheet's
                // position.
                if (ok)
                    names.append({name, sheet, text.left(4096)});
            }
        }
    }
    qint64 cells = 0, textTotal = 0;
    for (const auto &[name, part] : std::as_const(parts)) {
        Sheet sheet;
        sheet.name = name;
        // A part that is absent or fails to read still yields a sheet with whatever was parsed.
        // Only a reached limit ends the scan, and then the sheet being read is not appended.
        SheetParser parser(sheet, maxRows, maxCols, &cells, maxCells, &textTotal, tooLarge);
        package.stream(part, kMaxSheetPart,
                       [&parser](const QByteArray &piece) { return parser.feed(piece); });
        if (!tooLarge->isEmpty())
            return true;
        sheets->append(sheet);
    }
    for (const Name &n : std::as_const(names))
        if (n.sheet >= 0 && n.sheet < sheets->size())
            applyDefinedName(n.name, n.text, &(*sheets)[n.sheet]);
    return true;
}

} // namespace lumora
