#include "SampleFill.h"

#include "FormSource.h"

#include "cell/TCell.h"
#include "editor/CellDefinitions.h"
#include "lots/DefinitionLookup.h"
#include "lots/FillLimits.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <random>

namespace lumora::mkdata {

namespace {

// Measured values of one definition: eight of its cells, inside the range the program's fill
// draws from (one-sided limits as it widens them), with one decimal when a limit has one. A
// limit written with a variable is not drawn from here: the sample leaves that item empty.
int fillMeasured(cell::TCell &cell, int sheet, const lots::AssessDefinition &def, std::mt19937 &random)
{
    const auto range = lots::FillLimits::rangeOf(def.condition(true), [](const QString &e) -> std::optional<double> {
        bool ok = false;
        const double v = e.toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    });
    if (!range)
        return 0;
    const bool tenths = std::fmod(range->lower, 1.0) != 0 || std::fmod(range->upper, 1.0) != 0;
    const double scale = tenths ? 10 : 1;
    std::uniform_int_distribution<int> draw(int(std::ceil(range->lower * scale)), int(std::floor(range->upper * scale)));
    int written = 0;
    for (const QPoint &p : def.measuredCells()) {
        if (written >= 8)
            break;
        if (!cell.GetCellString(p.x(), p.y(), sheet).isEmpty())
            continue;
        const double value = draw(random) / scale;
        cell.SetCellDigital(p.x(), p.y(), sheet, tenths ? 1 : 0);
        cell.SetCellDouble(p.x(), p.y(), sheet, value);
        ++written;
    }
    return written;
}

} // namespace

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
                const QString note = cell.GetCellNote(col, row, sheet).trimmed();
                const QStringList lines = note.split(u'\n');
                const QString key = lines.first().trimmed();
                if (const auto def = lots::AssessDefinition::parse(note)) {
                    if (lots::DefinitionLookup::definitionApplies(cell, sheet, col, row))
                        measured += fillMeasured(cell, sheet, *def, random);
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
                // A group already chosen (a table made from a filled example) keeps its choice:
                // ticking a second header would make another alternative govern the values.
                if (key.compare(QLatin1String("Multigroup"), Qt::CaseInsensitive) == 0 && !existing.trimmed().isEmpty())
                    groupTicked = true;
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
