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

// Measured cells are filled through the definitions as the program reads them
// (lots::DefinitionLookup, lots::FillLimits).
// Fills every sheet of `cell`. Cells that already hold a text keep it. Returns the number of
// measured values written.
int fillSample(cell::TCell &cell, const SampleValues &values);

} // namespace lumora::mkdata
