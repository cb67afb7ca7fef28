#pragma once

#include <QLineF>
#include <QList>
#include <QPen>

class QPainter;

namespace lumora::cell {

// The border lines of one painted range on paper (a PDF or a printer), gathered and then
// stroked together. A form's borders are hundreds of short edges, each cell's own, most of them
// continuing the line of their neighbours; stroked one by one they make a PDF page of thousands
// of tiny paths. Here the edges of one pen that lie on the same horizontal or vertical line and
// touch or overlap are joined into one line (an edge shared by two cells is drawn once), and
// every pen's lines go to the painter in one call. Solid pens only: a dashed edge keeps its own
// dash pattern and is drawn by itself. Pens are stroked in the order they first appear; where
// two different pens cover the same edge the later pen's lines still lie over the earlier
// ones' unless the earlier pen comes back later.
class BorderLines
{
public:
    void add(const QLineF &line, const QPen &pen);
    // Strokes what was gathered and forgets it.
    void paint(QPainter *painter);
    bool isEmpty() const { return mGroups.isEmpty(); }

private:
    struct Group {
        QPen pen;
        QList<QLineF> lines;
    };
    QList<Group> mGroups; // in the order the pens first appear
};

} // namespace lumora::cell
