#include "SampleFill.h"

#include "FormSource.h"

#include "cell/TCell.h"
#include "editor/CellDefinitions.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <random>

namespace lumora::mkdata {

namespace {

struct Limits {
    bool hasLower = false, hasUpper = false;
    double lower = 0, upper = 0;
};

// The numeric limits of a condition "(VC>=L*GBScale) and (VC<=U*GBScale)"; a limit written
// with a variable is left out.
Limits limitsOf(const QString &condition)
{
    static const QRegularExpression lowerRe(QStringLiteral("VC\\s*>=\\s*(-?\\d+(?:\\.\\d+)?)\\s*\\*"));
    static const QRegularExpression upperRe(QStringLiteral("VC\\s*<=\\s*(-?\\d+(?:\\.\\d+)?)\\s*\\*"));
    Limits l;
    const QRegularExpressionMatch lo = lowerRe.match(condition);
    const QRegularExpressionMatch up = upperRe.match(condition);
    if (lo.hasMatch()) {
        l.hasLower = true;
        l.lower = lo.captured(1).toDouble();
    }
    if (up.hasMatch()) {
        l.hasUpper = true;
        l.upper = up.captured(1).toDouble();
    }
    return l;
}

// Column letters and row of a measured-cell line "M,16,M,16,…"; false when it names no cell.
bool measuredCell(const QString &line, int *col, int *row)
{
    const QStringList parts = line.split(u',');
    return parts.size() >= 2 && parseCellName(parts.at(0) + parts.at(1), col, row);
}

// True when the top-left cell (col, row) holds an assessment definition.
bool isDefinition(const cell::TCell &cell, int sheet, int col, int row)
{
    const QStringList lines = cell.GetCellNote(col, row, sheet).trimmed().split(u'\n');
    return lines.size() > 20 && lines.first().trimmed().compare(QLatin1String("AssesCell"), Qt::CaseInsensitive) == 0;
}

// Measured values of one definition: eight of its cells, inside its limits, with one decimal
// when a limit has one.
int fillMeasured(cell::TCell &cell, int sheet, const QStringList &lines, std::mt19937 &random)
{
    Limits l = limitsOf(lines.value(1));
    if (!l.hasLower && !l.hasUpper)
        return 0;
    if (!l.hasLower)
        l.lower = 0;
    if (!l.hasUpper)
        l.upper = l.lower > 0 ? std::min(100.0, l.lower * 1.2) : -l.lower;
    if (l.upper < l.lower)
        return 0;
    const bool tenths = std::fmod(l.lower, 1.0) != 0 || std::fmod(l.upper, 1.0) != 0;
    const double scale = tenths ? 10 : 1;
    std::uniform_int_distribution<int> draw(int(std::ceil(l.lower * scale)), int(std::floor(l.upper * scale)));
    int written = 0;
    for (int k = 21; k < lines.size() && written < 8; ++k) {
        int col = 0, row = 0;
        if (!measuredCell(lines.at(k).trimmed(), &col, &row) || !cell.GetCellString(col, row, sheet).isEmpty())
            continue;
        const double value = draw(random) / scale;
        cell.SetCellDigital(col, row, sheet, tenths ? 1 : 0);
        cell.SetCellDouble(col, row, sheet, value);
        ++written;
    }
    return written;
}

} // namespace

int findDefinitionCell(const cell::TCell &cell, int sheet, int col, int row, int *defCol)
{
    int found = 0, headers = 0, last = -1;
    for (int x = col - 1; x >= 1; --x) {
        int c1, r1, c2, r2;
        cell.GetMergeRange(x, row, sheet, c1, r1, c2, r2);
        if (c1 != x || !isDefinition(cell, sheet, c1, r1))
            continue;
        ++found;
        last = x;
        // Up the definition's column, one merged area at a time, for a ticked header.
        for (int r = row - 1; r >= 1; --r) {
            int h1, hr1, h2, hr2;
            cell.GetMergeRange(x, r, sheet, h1, hr1, h2, hr2);
            r = hr1;
            const QString note = cell.GetCellNote(h1, hr1, sheet).section(u'\n', 0, 0).trimmed();
            if (note.compare(QLatin1String("Multigroup"), Qt::CaseInsensitive) != 0)
                continue;
            ++headers;
            const QString text = cell.GetCellString(h1, hr1, sheet).trimmed();
            if (text == QStringLiteral("√") || text.toDouble() > 0) {
                *defCol = x;
                return 1;
            }
        }
    }
    if (found == 1) {
        *defCol = last;
        return 1;
    }
    return headers > 1 ? 0 : -1;
}

bool definitionApplies(const cell::TCell &cell, int sheet, int col, int row)
{
    // The definition governs when its own measured cell leads back to it.
    const QStringList lines = cell.GetCellNote(col, row, sheet).trimmed().split(u'\n');
    for (int k = 21; k < lines.size(); ++k) {
        int mc = 0, mr = 0, governing = 0;
        if (measuredCell(lines.at(k).trimmed(), &mc, &mr))
            return findDefinitionCell(cell, sheet, mc, mr, &governing) == 1 && governing == col;
    }
    return false;
}

int fillSample(cell::TCell &cell, const SampleValues &values)
{
    std::mt19937 random(values.seed);
    int measured = 0;
    // A new table takes its number and position as the program writes them; a table made from
    // a filled example keeps the example's number with its own sequence (below).
    if (!values.fromExample) {
        if (!values.number.isEmpty())
            CellDefinitions::BianHao(cell, values.number);
        if (!values.position.isEmpty())
            CellDefinitions::BuWei(cell, values.position);
    }
    for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet) {
        bool groupTicked = false;
        for (int row = 1; row < cell.GetRows(sheet); ++row) {
            for (int col = 1; col < cell.GetCols(sheet); ++col) {
                int c1, r1, c2, r2;
                cell.GetMergeRange(col, row, sheet, c1, r1, c2, r2);
                if (c1 != col || r1 != row)
                    continue;
                const QStringList lines = CellDefinitions::noteLines(cell, col, row, sheet);
                const QString key = lines.isEmpty() ? QString() : lines.first().trimmed();
                if (isDefinition(cell, sheet, col, row)) {
                    if (definitionApplies(cell, sheet, col, row))
                        measured += fillMeasured(cell, sheet, lines, random);
                    continue;
                }
                const bool numberCell = key == QStringLiteral("顺序码") || key == QStringLiteral("分类编码");
                if (values.fromExample) {
                    // A table made from a filled example keeps the example's number but its own
                    // sequence, and takes its own position.
                    QString number = cell.GetCellString(col, row, sheet).trimmed();
                    if (numberCell && number.size() > 3) {
                        number.chop(3);
                        cell.SetCellString(col, row, sheet, number + values.number.right(3));
                        continue;
                    }
                    if (key == QStringLiteral("检验批部位") && !values.position.isEmpty()) {
                        cell.SetCellString(col, row, sheet, values.position);
                        continue;
                    }
                }
                // A date cell may hold the blank "年 月 日" of the paper form; it is filled over.
                const QString existing = cell.GetCellString(col, row, sheet);
                const bool blankDate = key == QStringLiteral("日期") && CellDefinitions::isBlankDate(existing);
                if (!existing.trimmed().isEmpty() && !blankDate)
                    continue;
                if (key.compare(QLatin1String("Multigroup"), Qt::CaseInsensitive) == 0) {
                    // The first alternative of a group is the one measured.
                    const QStringList items = cell.GetDroplistItems(col, row, sheet);
                    if (!groupTicked && !items.isEmpty())
                        cell.SetCellString(col, row, sheet, items.first());
                    groupTicked = true;
                    continue;
                }
                QString value;
                if (key == QStringLiteral("日期"))
                    value = values.date;
                else if (numberCell)
                    value = values.number;
                else if (key == QStringLiteral("检验批部位"))
                    value = values.position;
                else if (!key.isEmpty())
                    value = values.items.value(key).section(u'\n', 0, 0);
                if (value.isEmpty() && cell.GetCellType(col, row, sheet) == 3) {
                    const QStringList items = cell.GetDroplistItems(col, row, sheet);
                    if (!items.isEmpty())
                        value = items.first();
                }
                if (!value.isEmpty())
                    cell.SetCellString(col, row, sheet, value);
            }
        }
    }
    return measured;
}

} // namespace lumora::mkdata
