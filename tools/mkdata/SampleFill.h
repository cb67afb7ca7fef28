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
    bool renumber = false;         // numbers already there take the last three digits of `number`
    QString position;              // into cells noted 检验批部位
    unsigned seed = 1;             // the measured values depend on it alone
};

// Whether the assessment definition at (col, row) governs its measured cells: the only
// definition of its row always does; of several alternatives in a row, the one below a ticked
// "Multigroup" header ("√" or a number above 0).
bool definitionApplies(const cell::TCell &cell, int sheet, int col, int row);

// Fills every sheet of `cell`. Cells that already hold a text keep it. Returns the number of
// measured values written.
int fillSample(cell::TCell &cell, const SampleValues &values);

} // namespace lumora::mkdata
