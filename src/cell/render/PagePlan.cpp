#include "cell/render/PagePlan.h"

#include "cell/model/Book.h"
#include "cell/render/SheetGeometry.h"

namespace lumora::cell {

namespace {

constexpr double kMinRoomMm = 10.0;      // the least printable width or height accepted
constexpr double kFallbackMarginMm = 10.0;
constexpr int kMaxPagesPerSheet = 20000; // a bound against absurd sheets, never reached by forms

bool cellShows(const CellData &cell)
{
    return cell.kind() != ValueKind::Empty || cell.style() != 0 || cell.input() == InputCheck
        || (cell.hasExtra() && cell.extra().picture.image >= 0);
}

// The merged areas that hold the edge before a line: the first and last line of all of them
// together, or the line itself (first == last == line) when none does.
struct Hold
{
    int first = 0;
    int last = 0;
};

QList<Hold> mergedHolds(const QList<CellRange> &merges, int first, int last, bool rows)
{
    QList<Hold> held(qMax(0, last - first + 1));
    for (int i = first; i <= last; ++i)
        held[i - first] = Hold{i, i};
    for (const CellRange &m : merges) {
        const int a = rows ? m.row1 : m.col1, b = rows ? m.row2 : m.col2;
        for (int i = qMax(a + 1, first); i <= qMin(b, last); ++i) {
            Hold &h = held[i - first];
            h.first = qMin(h.first, a);
            h.last = qMax(h.last, b);
        }
    }
    return held;
}

// Splits the lines first … last into bands that fit `roomOf(start)` (hundredths of a millimetre;
// a band's room may depend on its first line, as title rows take room from later pages),
// breaking before a line that has a manual break. A break never falls inside a merged area
// (`hold(i)`: the areas holding lines i - 1 and i together) that fits on a page: the band then
// ends before the area and the area goes whole to the next page. Only an area larger than a
// page is divided, where the page is full.
template<typename Room, typename Size, typename Break, typename HoldOf>
QList<QPair<int, int>> bands(int first, int last, Room roomOf, Size size, Break brk, HoldOf hold)
{
    QList<QPair<int, int>> out;
    int start = first;
    double used = 0;
    double room = roomOf(start);
    auto fitsOnAPage = [&](const Hold &h) {
        double total = 0;
        for (int k = h.first; k <= qMin(h.last, last) && total <= room + 0.5; ++k)
            total += size(k);
        return total <= room + 0.5;
    };
    for (int i = first; i <= last; ++i) {
        const double s = size(i);
        const bool full = used > 0 && used + s > room + 0.5;
        if (i > start && (full || brk(i))) {
            int at = i;
            if (full && !brk(i)) {
                // Move the break up to the top of the merged areas it would cut.
                for (Hold h = hold(at); h.first < at && h.first > start && fitsOnAPage(h); h = hold(at))
                    at = h.first;
                if (hold(at).first < at)
                    at = i;  // held from the band's first line on, or too large: divided here
            }
            out.append({start, at - 1});
            start = at;
            room = roomOf(start);
            used = 0;
            for (int k = at; k < i; ++k)
                used += size(k);
        }
        used += s;
    }
    if (start <= last)
        out.append({start, last});
    return out;
}

} // namespace

CellRange PagePlan::usedRange(const Book &book, int sheetIndex)
{
    const Sheet *sheet = book.sheet(sheetIndex);
    CellRange used{1, 1, 0, 0};
    if (!sheet)
        return used;
    int lastCol = 0, lastRow = 0;
    const QList<Sheet::Row> &rows = sheet->storedRows();
    for (int r = 1; r < rows.size() && r < sheet->rows(); ++r) {
        const Sheet::Row &row = rows.at(r);
        for (int c = int(qMin<qsizetype>(row.size(), sheet->cols())) - 1; c >= 1; --c) {
            if (cellShows(row.at(c))) {
                lastCol = qMax(lastCol, c);
                lastRow = r;
                break;
            }
        }
    }
    for (const CellRange &m : sheet->merges()) {
        lastCol = qMax(lastCol, m.col2);
        lastRow = qMax(lastRow, m.row2);
    }
    const SheetGeometry geo(*sheet);
    for (const FloatImage &f : sheet->floatImages()) {
        if (f.width <= 0 || f.height <= 0)
            continue;
        const qint64 right = qint64((double(f.x) + f.width) * 2540.0 / 96.0);
        const qint64 bottom = qint64((double(f.y) + f.height) * 2540.0 / 96.0);
        lastCol = qMax(lastCol, geo.colAt(right - 1));
        lastRow = qMax(lastRow, geo.rowAt(bottom - 1));
    }
    lastCol = qMin(lastCol, sheet->cols() - 1);
    lastRow = qMin(lastRow, sheet->rows() - 1);
    if (lastCol >= 1 && lastRow >= 1)
        used = CellRange{1, 1, lastCol, lastRow};
    return used;
}

PagePlan PagePlan::build(const Book &book, int sheetIndex)
{
    PagePlan plan;
    const Sheet *sheet = book.sheet(sheetIndex);
    if (!sheet)
        return plan;
    plan.sheet = sheetIndex;
    const PrintSetup &p = sheet->print();

    double width = p.paperWidth / 10.0, height = p.paperHeight / 10.0;
    if (width < kMinRoomMm * 3 || height < kMinRoomMm * 3 || width > 10000 || height > 10000) {
        plan.warning = QStringLiteral("纸张尺寸无效，已按 A4 打印。");
        width = 210;
        height = 297;
    }
    if (p.orientation == 1)
        std::swap(width, height);
    plan.paper = QSizeF(width, height);

    auto side = [&](MarginSide s) { return qBound(0, p.margins[int(s)], 100000) / 10.0; };
    double left = side(MarginSide::Left), right = side(MarginSide::Right);
    double top = side(MarginSide::Top), bottom = side(MarginSide::Bottom);
    if (width - left - right < kMinRoomMm) {
        left = right = kFallbackMarginMm;
        plan.warning = QStringLiteral("左右页边距超出纸张，已按 10 毫米打印。");
    }
    if (height - top - bottom < kMinRoomMm) {
        top = bottom = kFallbackMarginMm;
        plan.warning = QStringLiteral("上下页边距超出纸张，已按 10 毫米打印。");
    }
    plan.margins = QMarginsF(left, top, right, bottom);
    plan.scale = qBound(1, p.scale, 1000) / 100.0;

    const SheetGeometry geo(*sheet);
    plan.labels = p.labelFlag != 0;
    if (plan.labels) {
        plan.labelWidth = (geo.labelColWidth() > 0 ? geo.labelColWidth() / 100.0 : 10.0)
            * plan.scale;
        plan.labelHeight = (geo.labelRowHeight() > 0 ? geo.labelRowHeight() / 100.0 : 5.0)
            * plan.scale;
    }
    // Room for cells, in the sheet's hundredths of a millimetre.
    const double roomW = qMax(1.0, (width - left - right - plan.labelWidth) * 100.0 / plan.scale);
    const double roomH = qMax(1.0, (height - top - bottom - plan.labelHeight) * 100.0 / plan.scale);

    const CellRange used = usedRange(book, sheetIndex);
    if (used.col1 > used.col2 || used.row1 > used.row2) {
        plan.pages.append(CellRange{1, 1, 0, 0});
        return plan;
    }
    const QList<Hold> colHolds = mergedHolds(sheet->merges(), used.col1, used.col2, false);
    const QList<Hold> rowHolds = mergedHolds(sheet->merges(), used.row1, used.row2, true);
    // Title rows repeated at the top of every page that starts below them take their height
    // from those pages; rows taking half the page or more are not repeated.
    double titleH = 0;
    if (p.titleRow1 >= 1 && p.titleRow1 <= p.titleRow2 && p.titleRow2 < used.row2) {
        for (int r = p.titleRow1; r <= p.titleRow2; ++r)
            titleH += geo.rowHeight(r);
        if (titleH > 0 && titleH < roomH / 2) {
            plan.titleRows = CellRange{used.col1, p.titleRow1, used.col2, p.titleRow2};
            plan.titleHeight = titleH / 100.0 * plan.scale;
        } else {
            titleH = 0;
            plan.warning = QStringLiteral("顶端标题行超过半页，未重复打印。");
        }
    }
    const auto colBands = bands(
        used.col1, used.col2, [&](int) { return roomW; },
        [&](int c) { return double(geo.colWidth(c)); },
        [&](int c) { return sheet->colInfo(c).pageBreak; },
        [&](int c) { return colHolds.at(c - used.col1); });
    const auto rowBands = bands(
        used.row1, used.row2,
        [&](int start) { return titleH > 0 && start > p.titleRow2 ? roomH - titleH : roomH; },
        [&](int r) { return double(geo.rowHeight(r)); },
        [&](int r) { return sheet->rowInfo(r).pageBreak; },
        [&](int r) { return rowHolds.at(r - used.row1); });
    for (const auto &cb : colBands) {
        for (const auto &rb : rowBands) {
            if (plan.pages.size() >= kMaxPagesPerSheet) {
                plan.warning = QStringLiteral("页数过多，只打印前 %1 页。").arg(kMaxPagesPerSheet);
                return plan;
            }
            plan.pages.append(CellRange{cb.first, rb.first, cb.second, rb.second});
        }
    }
    return plan;
}

} // namespace lumora::cell
