/*
 * Pulls text wrapping and rotation out of a workbook's cell formats. read fetches xl/styles.xml
 * from the package under a 16 MB cap and passes the bytes to parseStyles. parseStyles walks the
 * XML once and keys each result by the position of its xf entry within cellXfs.
 */
#include "output/XlsxAlignment.h"

#include "output/XlsxPackage.h"

#include <QXmlStreamReader>

namespace lumora {

namespace {

constexpr qint64 kMaxStyles = 16 * 1024 * 1024;

} // namespace

QHash<int, XlsxAlignment::Entry> XlsxAlignment::parseStyles(const QByteArray &xml)
{
    QHash<int, Entry> entries;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    // Counts xf entries from zero in document order, so a key matches the style index a cell
    // refers to. An xf outside cellXfs is never counted, because inCellXfs is still false there.
    int index = -1;
    while (!r.atEnd() && !r.hasError()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto name = r.name();
            if (name == QLatin1String("cellXfs")) {
                inCellXfs = true;
            } else if (inCellXfs && name == QLatin1String("xf")) {
                ++index;
            } else if (inCellXfs && index >= 0 && name == QLatin1String("alignment")) {
                Entry e;
                const auto wrap = r.attributes().value(QLatin1String("wrapText"));
                e.wrap = wrap == QLatin1String("1") || wrap == QLatin1String("true");
                const int rotation = r.attributes().value(QLatin1String("textRotation")).toInt();
                // Example: 255 gives stacked (2), 60 gives 3, and 150 gives 4. A value of 0, a
                // missing attribute or 100 keeps horizontal, and such an entry is stored only when
                // it wraps.
                if (rotation == 255)
                    e.orientation = 2;
                else if (rotation >= 45 && rotation <= 90)
                    e.orientation = 3;
                else if (rotation >= 135 && rotation <= 180)
                    e.orientation = 4;
                if (e.wrap || e.orientation != 1)
                    entries.insert(index, e);
            }
        } else if (r.isEndElement() && r.name() == QLatin1String("cellXfs")) {
            break;
        }
    }
    return entries;
}

QHash<int, XlsxAlignment::Entry> XlsxAlignment::read(XlsxPackage &package)
{
    return parseStyles(package.member(QByteArrayLiteral("xl/styles.xml"), kMaxStyles));
}

} // namespace lumora
