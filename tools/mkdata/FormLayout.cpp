// Laying a parsed form out in a spreadsheet document: the grid, sizes, merges, texts, styles,
// borders, and the notes the program acts on (assessment definitions, variables, clause links).
#include "FormSource.h"

#include "cell/TCell.h"
#include "cell/formula/CellAddress.h"
#include "cell/model/CellStyle.h"
#include "cell/model/CellData.h"

#include <QStringList>

namespace lumora::mkdata {

QString clauseNote(const QString &key)
{
    // The key also stands on the first line, so that the note keeps its 81 lines when a reader
    // trims it (a note of blank first lines would shrink to the key alone).
    return key + QString(80, u'\n') + key;
}

QString variableNote(const QStringList &variables)
{
    return (QStringList{QStringLiteral("VariableCell")} + variables).join(u'\n');
}

QString variableListText(const QStringList &variables)
{
    QString text;
    for (const QString &v : variables)
        text += v + u';';
    return text;
}

QString assessmentNote(const FormStatement &d)
{
    QStringList lines(31);
    const QString national = deviationCondition(d.lower, d.upper, QStringLiteral("GBScale"));
    const QString enterprise = deviationCondition(d.lower, d.upper, QStringLiteral("QBScale"));
    lines[0] = QStringLiteral("AssesCell");
    lines[1] = national;
    lines[2] = d.rate;
    lines[3] = d.maxFactor;
    lines[4] = enterprise;
    lines[5] = d.rate;
    lines[6] = d.maxFactor;
    if (d.result.col1 > 0)
        lines[7] = QStringLiteral("Result=%1%2").arg(cell::CellAddress::columnName(d.result.col1)).arg(d.result.row1);
    lines[11] = d.lower;
    lines[12] = d.upper;
    lines[13] = d.lower;
    lines[14] = d.upper;
    lines[20] = QStringLiteral("10");
    int slot = 21;
    for (int c = d.measured.col1; c <= d.measured.col2; ++c, ++slot) {
        const QString letters = cell::CellAddress::columnName(c);
        const QString row = QString::number(d.measured.row1);
        lines[slot] = QStringLiteral("%1,%2,%1,%2,%1,%2,%1,%2").arg(letters, row);
    }
    return lines.join(u'\n');
}

bool buildForm(const FormSource &form, cell::TCell &c, QString *error)
{
    c.ResetContent();
    c.EnableUndo(false);
    const int sheet = 0;
    c.SetCols(form.cols + 1, sheet);
    c.SetRows(form.rows + 1, sheet);
    if (c.GetCols(sheet) != form.cols + 1 || c.GetRows(sheet) != form.rows + 1) {
        *error = QStringLiteral("%1:1: the grid cannot be made").arg(form.file);
        return false;
    }
    c.SetSheetLabel(sheet, form.name.left(31));
    for (int k = 0; k < form.cols; ++k)
        c.SetColWidth(0, form.colWidths.at(k), k + 1, sheet);
    for (int k = 0; k < form.rows; ++k)
        c.SetRowHeight(0, form.rowHeights.at(k), k + 1, sheet);
    const int defaultFont = c.FindFontIndex(form.defaultFont, 1);
    for (int r = 1; r <= form.rows; ++r)
        for (int col = 1; col <= form.cols; ++col) {
            c.SetCellFont(col, r, sheet, defaultFont);
            c.SetCellFontSize(col, r, sheet, form.defaultSize);
        }
    c.PrintSetPaper(9, 2100, 2970);
    c.PrintSetOrient(form.landscape ? 1 : 0);
    c.PrintSetMargin(form.margins[0], form.margins[1], form.margins[2], form.margins[3]);

    for (const FormStatement &st : form.statements) {
        const CellRect &r = st.rect;
        auto fail = [&](const QString &message) {
            *error = QStringLiteral("%1:%2: %3").arg(form.file).arg(st.line).arg(message);
            return false;
        };
        switch (st.kind) {
        case FormStatement::Grid:
            for (int row = r.row1; row <= r.row2; ++row)
                for (int col = r.col1; col <= r.col2; ++col)
                    for (int side = 0; side < 4; ++side)
                        c.SetCellBorder(col, row, sheet, side, st.borderStyle);
            break;
        case FormStatement::Box:
            for (int row = r.row1; row <= r.row2; ++row) {
                c.SetCellBorder(r.col1, row, sheet, cell::BorderLeft, st.borderStyle);
                c.SetCellBorder(r.col2, row, sheet, cell::BorderRight, st.borderStyle);
            }
            for (int col = r.col1; col <= r.col2; ++col) {
                c.SetCellBorder(col, r.row1, sheet, cell::BorderTop, st.borderStyle);
                c.SetCellBorder(col, r.row2, sheet, cell::BorderBottom, st.borderStyle);
            }
            break;
        case FormStatement::Deviation:
            if (!r.single())
                c.MergeCells(r.col1, r.row1, r.col2, r.row2, sheet);
            c.SetCellNote(r.col1, r.row1, sheet, assessmentNote(st));
            for (int col = st.measured.col1; col <= st.measured.col2; ++col)
                c.SetCellDigital(col, st.measured.row1, sheet, std::max(st.decimals, 0));
            break;
        case FormStatement::Cell: {
            if (!r.single())
                c.MergeCells(r.col1, r.row1, r.col2, r.row2, sheet);
            const int col = r.col1, row = r.row1;
            if (!st.text.isEmpty())
                c.SetCellString(col, row, sheet, st.text);
            if (!st.font.isEmpty())
                c.SetCellFont(col, row, sheet, c.FindFontIndex(st.font, 1));
            if (st.size > 0)
                c.SetCellFontSize(col, row, sheet, st.size);
            if (st.fontStyle)
                c.SetCellFontStyle(col, row, sheet, st.fontStyle);
            if (st.align) {
                int bits = st.align;
                if (!(bits & cell::AlignHorizontalMask))
                    bits |= cell::AlignLeft;
                if (!(bits & cell::AlignVerticalMask))
                    bits |= cell::AlignVCenter;
                c.SetCellAlign(col, row, sheet, bits);
            }
            if (st.wrap)
                c.SetCellTextStyle(col, row, sheet, 2);
            if (st.vertical)
                c.SetCellTextOrientation(col, row, sheet, 2);
            if (st.hasNote)
                c.SetCellNote(col, row, sheet, st.note);
            if (st.hasTip)
                c.SetCellTip(col, row, sheet, st.tip);
            if (!st.list.isEmpty())
                c.SetDroplistCell(col, row, sheet, 0, st.list.join(u'\n'));
            if (st.input >= 0)
                c.SetCellInput(col, row, sheet, st.input);
            else if (!st.text.isEmpty() && st.list.isEmpty() && !st.hasNote)
                // The form's own text (a label, a heading): read-only, so the clerk does not
                // overwrite it and an overlay print leaves it to the pre-printed paper. Cells
                // whose note names something the program fills stay editable.
                c.SetCellInput(col, row, sheet, cell::InputReadOnly);
            if (st.decimals >= 0)
                c.SetCellDigital(col, row, sheet, st.decimals);
            if (!st.text.isEmpty() && c.GetCellString(col, row, sheet) != st.text)
                return fail(QStringLiteral("the text could not be stored"));
            if (st.hasNote && c.GetCellNote(col, row, sheet) != st.note)
                return fail(QStringLiteral("the note could not be stored"));
            if (!st.clause.isEmpty()) {
                const QString note = clauseNote(st.clause);
                c.SetCellNote(col, row, sheet, note);
                if (c.GetCellNote(col, row, sheet) != note)
                    return fail(QStringLiteral("the clause note could not be stored"));
            }
            break;
        }
        }
    }
    if (!form.variables.isEmpty()) {
        const QString note = variableNote(form.variables);
        c.SetCellNote(2, 2, sheet, note);
        if (c.GetCellNote(2, 2, sheet) != note) {
            *error = QStringLiteral("%1:1: the variables could not be stored in B2").arg(form.file);
            return false;
        }
        // The variable list shows where the form asks for it, until the user changes a value.
        for (const FormStatement &st : form.statements)
            if (st.kind == FormStatement::Cell && st.hasNote && st.note.trimmed() == QStringLiteral("变量打印")
                && st.text.isEmpty())
                c.SetCellString(st.rect.col1, st.rect.row1, sheet, variableListText(form.variables));
    }
    c.SetModified(false);
    return true;
}

} // namespace lumora::mkdata
