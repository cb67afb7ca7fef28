/*
 * Collects border segments grouped by pen and draws them in one pass per pen. For solid pens,
 * horizontal and vertical segments lying on the same line and touching are joined before drawing,
 * and all of a group's lines go out in one drawLines call; other pens draw each segment as given.
 * paint() empties the collection, so lines must be added again before each paint.
 */
#include "cell/render/BorderLines.h"

#include <QPainter>

#include <algorithm>

namespace lumora::cell {

namespace {

// One axis-parallel line: where it runs across (`at`) and its extent along (`from` ≤ `to`).
struct Run {
    double at = 0;
    double from = 0;
    double to = 0;
};

// Joins runs on the same line that touch or overlap; `runs` is sorted by line, then start.
QList<Run> joined(QList<Run> runs)
{
    // Sorting here makes the join independent of the order lines were added. On y=5, [0,10],
    // [10,20] and [25,30] give [0,20] and [25,30]; the first two join because 10 <= 10.
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) {
        return a.at != b.at ? a.at < b.at : a.from < b.from;
    });
    QList<Run> out;
    out.reserve(runs.size());
    for (const Run &r : std::as_const(runs)) {
        if (!out.isEmpty() && out.last().at == r.at && r.from <= out.last().to) {
            out.last().to = std::max(out.last().to, r.to);
            continue;
        }
        out.append(r);
    }
    return out;
}

} // namespace

void BorderLines::add(const QLineF &line, const QPen &pen)
{
    // A linear search for an equal pen; a new pen opens a new group, so groups are drawn in the
    // order their pens first appeared.
    for (Group &g : mGroups) {
        if (g.pen == pen) {
            g.lines.append(line);
            return;
        }
    }
    mGroups.append({pen, {line}});
}

void BorderLines::paint(QPainter *painter)
{
    for (const Group &g : std::as_const(mGroups)) {
        painter->setPen(g.pen);
        if (g.pen.style() != Qt::SolidLine) {
            for (const QLineF &line : g.lines)
                painter->drawLine(line);
            continue;
        }
        QList<Run> across, down;
        QList<QLineF> lines;
        for (const QLineF &l : g.lines) {
            if (l.y1() == l.y2())
                across.append({l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2())});
            else if (l.x1() == l.x2())
                down.append({l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2())});
            else
                lines.append(l);
        }
        for (const Run &r : joined(std::move(across)))
            lines.append(QLineF(r.from, r.at, r.to, r.at));
        for (const Run &r : joined(std::move(down)))
            lines.append(QLineF(r.at, r.from, r.at, r.to));
        painter->drawLines(lines.constData(), int(lines.size()));
    }
    mGroups.clear();
}

} // namespace lumora::cell
