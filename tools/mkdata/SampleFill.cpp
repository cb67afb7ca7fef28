#include "SampleFill.h"

#include "cell/TCell.h"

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
    if (parts.size() < 2 || parts.at(0).isEmpty())
        return false;
    int c = 0;
    for (const QChar ch : parts.at(0)) {
        if (ch < u'A' || ch > u'Z')
            return false;
        c = c * 26 + (ch.unicode() - u'A' + 1);
    }
    bool ok = false;
    const int r = parts.at(1).toInt(&ok);
    if (!ok || c <= 0 || r <= 0)
        return false;
    *col = c;
    *row = r;
    return true;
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

bool definitionApplies(const cell::TCell &cell, int sheet, int col, int row)
{
    // The only definition of its row governs whatever headers stand above it.
    int definitions = 0;
    for (int c = 1; c < cell.GetCols(sheet); ++c) {
        int c1, r1, c2, r2;
        cell.GetMergeRange(c, row, sheet, c1, r1, c2, r2);
        if (c1 != c)
            continue;
        const QStringList lines = cell.GetCellNote(c1, r1, sheet).trimmed().split(u'\n');
        if (lines.size() > 20 && lines.first().trimmed().compare(QLatin1String("AssesCell"), Qt::CaseInsensitive) == 0)
            ++definitions;
    }
    if (definitions <= 1)
        return true;
    for (int r = row - 1; r >= 1; --r) {
        int c1, r1, c2, r2;
        cell.GetMergeRange(col, r, sheet, c1, r1, c2, r2);
        const QString note = cell.GetCellNote(c1, r1, sheet).section(u'\n', 0, 0).trimmed();
        if (note.compare(QLatin1String("Multigroup"), Qt::CaseInsensitive) != 0)
            continue;
        const QString text = cell.GetCellString(c1, r1, sheet).trimmed();
        if (text == QStringLiteral("√") || text.toDouble() > 0)
            return true;
        r = r1; // the rest of the header's merged area
    }
    return false;
}

int fillSample(cell::TCell &cell, const SampleValues &values)
{
    std::mt19937 random(values.seed);
    int measured = 0;
    for (int sheet = 0; sheet < cell.GetTotalSheets(); ++sheet) {
        bool groupTicked = false;
        for (int row = 1; row < cell.GetRows(sheet); ++row) {
            for (int col = 1; col < cell.GetCols(sheet); ++col) {
                int c1, r1, c2, r2;
                cell.GetMergeRange(col, row, sheet, c1, r1, c2, r2);
                if (c1 != col || r1 != row)
                    continue;
                const QString note = cell.GetCellNote(col, row, sheet).trimmed();
                const QStringList lines = note.split(u'\n');
                const QString key = lines.first().trimmed();
                if (key.compare(QLatin1String("AssesCell"), Qt::CaseInsensitive) == 0 && lines.size() > 20) {
                    if (definitionApplies(cell, sheet, col, row))
                        measured += fillMeasured(cell, sheet, lines, random);
                    continue;
                }
                const bool numberCell = key == QStringLiteral("顺序码") || key == QStringLiteral("分类编码");
                if (numberCell && values.renumber) {
                    // A table made from a filled example keeps the example's number but its own
                    // sequence.
                    QString number = cell.GetCellString(col, row, sheet).trimmed();
                    if (number.size() > 3) {
                        number.chop(3);
                        cell.SetCellString(col, row, sheet, number + values.number.right(3));
                        continue;
                    }
                }
                // A date cell may hold the blank "年 月 日" of the paper form; it is filled over.
                QString existing = cell.GetCellString(col, row, sheet);
                existing.remove(u' ');
                const bool blankDate = key == QStringLiteral("日期") && existing == QStringLiteral("年月日");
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
