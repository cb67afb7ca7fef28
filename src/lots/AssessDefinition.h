#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora::lots {

// One assessment definition: the note of a definition cell, lines counted from 0. Line 0
// "AssesCell"; 1 and 4 the national and the enterprise condition (written with "VC" and the
// scale variables GBScale / QBScale); 2 and 5 the pass rates, 3 and 6 the largest-deviation
// factors (fractions, "%.2f"); 7 the item's result cell when the form names one ("Result=X16",
// the cell that takes the item's verdict 合格 / 不合格); 11 … 14 the limits as typed; 20 the number
// of slots; 21 … 30 one measured cell a line ("M,16,M,16,M,16,M,16").
//
// Every reader uses one test: the note with trailing white space removed has more than 20
// lines and its line 0, trimmed, is "AssesCell" (any case). Measured cells are read from the
// lines after line 20 among the last ten lines; a line that names no cell is skipped, as is a
// cell outside any sheet (column or row beyond kMaxIndex).
class AssessDefinition
{
public:
    static constexpr int kMaxIndex = 100000;

    static bool isDefinitionNote(const QString &note);
    static std::optional<AssessDefinition> parse(const QString &note);

    // The note's lines, trailing white space of the whole note removed, each line without "\r".
    const QStringList &lines() const { return mLines; }
    QString line(int index) const { return mLines.value(index).trimmed(); }
    QString condition(bool national) const { return line(national ? 1 : 4); }
    // The pass rate (1.0 when unreadable or out of 0 … 1) and the largest-deviation factor
    // (0, no rule, when unreadable).
    double passRate(bool national) const;
    double maxFactor(bool national) const;
    const QList<QPoint> &measuredCells() const { return mCells; }
    // The first measured cell naming a cell: through it every whole-sheet operation reaches
    // the definition. (-1, -1) when there is none.
    QPoint firstMeasuredCell() const { return mCells.isEmpty() ? QPoint(-1, -1) : mCells.first(); }
    bool measures(int col, int row) const { return mCells.contains(QPoint(col, row)); }
    // The item's result cell (line 7, "Result=X16"); (-1, -1) when the definition names none.
    QPoint resultCell() const { return mResult; }
    static QString resultLine(int col, int row);

    // "M,16,M,16,…" (or "M16"): the column (A = 1, base 26) and row. False when the line names
    // no cell.
    static bool parseMeasuredLine(const QString &line, int *col, int *row);
    static QString measuredLine(int col, int row);
    // "M16" for (13, 16); empty for an invalid cell.
    static QString cellName(int col, int row);
    // "M16" on the first sheet, "2!M16" on the second and beyond: how messages name a cell.
    static QString sheetCellName(int sheet, int col, int row);
    static QString columnLetters(int col);
    // The note as lines with trailing white space of the whole note removed.
    static QStringList noteLines(const QString &note);

private:
    QStringList mLines;
    QList<QPoint> mCells;
    QPoint mResult{-1, -1};
};

} // namespace lumora::lots
