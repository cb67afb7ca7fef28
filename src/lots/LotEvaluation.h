#pragma once

#include "lots/SkippedCells.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

namespace lumora::cell {
class TCell;
}

namespace lumora::lots {

// One measured item of a page evaluation.
struct EvaluatedItem {
    int sheet = 0, col = 0, row = 0; // the governing definition cell
    int counted = 0;                 // values (texts that read as numbers)
    int passed = 0;
    bool uncomputable = false;       // its condition could not be computed
    bool unticked = false;           // values in a row whose alternative classes none is ticked
    bool beyondMax = false;          // a value beyond the largest allowed deviation
    bool failed = false;
    QPoint result{-1, -1};           // the result cell written, (-1, -1) when none was
    QString resultText;              // what it was given: 合格 or 不合格
};

struct PageEvaluation {
    bool refused = false;  // read-only table: nothing changed
    bool anyValue = false;
    int failures = 0;
    QList<EvaluatedItem> items;
    QStringList uncomputable; // definition cells ("H16", "2!H16" beyond sheet 0) and the reason
    SkippedCells skipped;     // measured cells whose text is not a value
    int verdictCells = 0;     // verdict and conclusion cells written
    QString message;
};

// The evaluation of measured deviations against their assessment definitions.
//
// Values are read by MeasuredValue; a cell whose text is not a value is not counted, carries no
// mark and is named in the page message. An item with values whose row offers alternative
// classes none of which is ticked, or whose limit names a variable without a value, cannot be
// computed: it fails and is named. When the definition names a result cell (AssessDefinition::
// resultCell), an item with values writes its verdict there, 合格 or 不合格; an item without
// values leaves that cell as it is.
//
// A value passes only when its condition computes to the number 1. An item fails when it has
// values and no pass, when fewer than the pass rate of its values pass (k ≥ rate·j holds at the
// threshold), or when the largest-deviation rule applies to it (factor M above 1 and a
// condition holding for 0) and a value fails the condition computed with the scale variable set
// to M. Failing values get the mark of the standard (kind 1 national, 2 enterprise), passing,
// empty and non-numeric cells none.
class LotEvaluation
{
public:
    static const QString kReadOnly;     // "不能修改只读表格!"
    static const QString kVerdictPass;  // "主控项目全部合格，一般项目满足规范要求，本检验批合格"

    // Single-value evaluation of the measured cell (col, row) after its edit: marks it by the
    // governing definition and writes the item's verdict into its result cell. Does nothing for
    // a cell no definition measures.
    static void evaluateValue(cell::TCell &cell, int sheet, int col, int row, bool national);
    // Page evaluation ("分项工程允许偏差评定"): every governing definition of every sheet, marks,
    // verdict cells and the message. One undo step.
    static PageEvaluation PianchaPingDingExecute(cell::TCell &cell, bool national);
};

} // namespace lumora::lots
