#pragma once

// Fills a form the way a clerk would, for the filled examples of the template library and for
// the sample project: information items into the cells that name them, dates, numbers, the
// position, the usual phrase of a term, the first choice of each drop-down list, and measured
// values inside the limits of every measured item.

#include <QHash>
#include <QString>

namespace lumora::cell {
class TCell;
}

namespace lumora::mkdata {

struct SampleValues {
    QHash<QString, QString> items; // cell note → value (information items and terms)
    QString date;                  // into cells noted 日期
    QString number;                // into cells noted 顺序码 or 分类编码
    bool fromExample = false;      // a filled example made into a table: numbers already there
                                   // take the last three digits of `number`, positions are replaced
    QString position;              // into cells noted 检验批部位
    unsigned seed = 1;             // the measured values depend on it alone
};

// The definition governing the measured cell (col, row), as the editor finds it: walking left
// in the row to each definition and up its column for a ticked "Multigroup" header ("√" or a
// number above 0). 1 with the definition's column in `defCol`; 0 when several alternatives exist
// and none is ticked; -1 when none is found.
int findDefinitionCell(const cell::TCell &cell, int sheet, int col, int row, int *defCol);
// Whether the assessment definition at (col, row) governs its measured cells: its first
// measured cell leads back to it. A definition without measured cells governs nothing.
bool definitionApplies(const cell::TCell &cell, int sheet, int col, int row);

// Fills every sheet of `cell`. Cells that already hold a text keep it. Returns the number of
// measured values written.
int fillSample(cell::TCell &cell, const SampleValues &values);

} // namespace lumora::mkdata
