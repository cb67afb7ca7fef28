/*
 * Fills a room's space-dimension result cells row by row. calculate scans each row's notes,
 * records where the result cells are, and gathers top-left input cells into an Inputs map of whole
 * millimetres via readNumber. It then writes what results computes from that row. Each result
 * depends only on which inputs are present, so a row lacking an input has the matching result
 * cells emptied.
 */
#include "lots/RoomDimensions.h"

#include "lots/DefinitionLookup.h"
#include "lots/MeasuredValue.h"

#include "cell/TCell.h"

#include <QList>
#include <QPoint>

#include <cmath>

namespace lumora::lots {

namespace {

const QString kPrefix = QStringLiteral("空间尺寸");
const QString kHeightDev = QStringLiteral("空间尺寸净高最大偏差");
const QString kHeightRange = QStringLiteral("空间尺寸净高极差");
const QString kBayDev = QStringLiteral("净进深、开间最大偏差");
const QString kBayRange = QStringLiteral("净进深、开间极差");
const QString kNetBayRange = QStringLiteral("空间尺寸净开间极差");

// Names after the prefix; a note whose remainder is not listed here is neither an input nor a
// result and is ignored.
bool isInputName(const QString &name)
{
    static const QStringList names{QStringLiteral("H"), QStringLiteral("H1"), QStringLiteral("H2"), QStringLiteral("H3"),
                                   QStringLiteral("H4"), QStringLiteral("H5"), QStringLiteral("L"), QStringLiteral("L1"),
                                   QStringLiteral("L2"), QStringLiteral("L3"), QStringLiteral("L4"), QStringLiteral("L1_1"),
                                   QStringLiteral("L1_2"), QStringLiteral("L2_1"), QStringLiteral("L2_2")};
    return names.contains(name);
}

// The entry of largest magnitude; between equal magnitudes the smaller (negative) one.
qint64 largestDeviation(const QList<qint64> &list)
{
    // Callers pass exactly five or exactly four entries, so the list is never empty here.
    qint64 best = list.first();
    for (qint64 v : list)
        if (std::abs(v) > std::abs(best) || (std::abs(v) == std::abs(best) && v < best))
            best = v;
    return best;
}

} // namespace

std::optional<qint64> RoomDimensions::readNumber(const QString &text)
{
    const auto v = MeasuredValue::number(text);
    // Values beyond 1e12 are refused, so the rounded result and the differences taken later fit
    // qint64.
    if (!v || std::abs(*v) > 1e12)
        return std::nullopt;
    // Whole millimetres, half away from zero.
    return qint64(std::copysign(std::floor(std::abs(*v) + 0.5), *v));
}

QHash<QString, qint64> RoomDimensions::results(const Inputs &in)
{
    QHash<QString, qint64> out;
    // has is true only when every listed name is present; v gives 0 for an absent name, so it is
    // used only for names that has has already confirmed.
    const auto has = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            if (!in.contains(QString::fromLatin1(n)))
                return false;
        return true;
    };
    const auto v = [&](const char *n) { return in.value(QString::fromLatin1(n)); };
    if (has({"H", "H1", "H2", "H3", "H4", "H5"})) {
        QList<qint64> d, h;
        for (const char *n : {"H1", "H2", "H3", "H4", "H5"}) {
            // Example: H 2800 and H1…H5 of 2790, 2810, 2785, 2800, 2815 give deviations −10, 10,
            // −15, 0, 15. The tie at magnitude 15 goes to −15, and the range is 2815 − 2785 = 30.
            d << v(n) - v("H");
            h << v(n);
        }
        out[kHeightDev] = largestDeviation(d);
        out[kHeightRange] = *std::max_element(h.begin(), h.end()) - *std::min_element(h.begin(), h.end());
    }
    QList<qint64> b;
    // The L1…L4 set is used only when no L is entered; when L is present, the bays come only from
    // the L1_1…L2_2 deviations.
    const bool plainBays = !in.contains(QStringLiteral("L")) && has({"L1", "L2", "L3", "L4"});
    if (plainBays) {
        b << v("L1") << v("L2") << v("L3") << v("L4");
        out[kNetBayRange] = std::max(std::abs(v("L3") - v("L4")), std::abs(v("L1") - v("L2")));
    }
    if (has({"L1", "L2", "L1_1", "L1_2", "L2_1", "L2_2"})) {
        b << v("L1_1") - v("L1") << v("L1_2") - v("L1") << v("L2_1") - v("L2") << v("L2_2") - v("L2");
        if (!in.contains(QStringLiteral("L3")))
            out[kBayRange] = std::max(std::abs(v("L1_1") - v("L1_2")), std::abs(v("L2_1") - v("L2_2")));
    }
    // Both sets can add to b: with L absent and L1…L4 and L1_1…L2_2 all present, b holds eight
    // entries and no bay deviation is written.
    if (b.size() == 4)
        out[kBayDev] = largestDeviation(b);
    return out;
}

bool RoomDimensions::calculate(cell::TCell &cell, int sheet)
{
    bool any = false;
    const int rows = cell.GetRows(sheet), cols = cell.GetCols(sheet);
    for (int row = 1; row < rows; ++row) {
        Inputs inputs;
        bool input = false;
        QList<std::pair<QString, QPoint>> resultCells;
        for (int col = 0; col < cols; ++col) {
            const QString note = cell.GetCellNote(col, row, sheet);
            if (note.isEmpty())
                continue;
            const QString key = DefinitionLookup::noteKey(note);
            // Result cells are found even in rows that turn out to have no input, but they are
            // written only when the row has input.
            if (key == kHeightDev || key == kHeightRange || key == kBayDev || key == kBayRange || key == kNetBayRange) {
                if (DefinitionLookup::isTopLeft(cell, sheet, col, row))
                    resultCells.append({key, QPoint(col, row)});
                continue;
            }
            if (!key.startsWith(kPrefix) || !isInputName(key.mid(kPrefix.size()))
                || !DefinitionLookup::isTopLeft(cell, sheet, col, row))
                continue;
            any = true;
            const QString text = cell.GetCellString(col, row, sheet);
            // A blank input does not make the row an input row. Non-blank text that is not a
            // number does, but it adds no entry, so the results that depend on it are emptied.
            if (text.trimmed().isEmpty())
                continue;
            input = true;
            if (const auto n = readNumber(text))
                inputs.insert(key.mid(kPrefix.size()), *n);
        }
        // A sheet with result cells but no input cells still reports true.
        if (!resultCells.isEmpty())
            any = true;
        if (!input)
            continue;
        const QHash<QString, qint64> out = results(inputs);
        for (const auto &[key, p] : resultCells) {
            const QString text = out.contains(key) ? QString::number(out.value(key)) : QString();
            // Writes only when the text differs, so unchanged cells are left untouched.
            if (cell.GetCellString(p.x(), p.y(), sheet) != text)
                cell.SetCellString(p.x(), p.y(), sheet, text);
        }
    }
    return any;
}

} // namespace lumora::lots
