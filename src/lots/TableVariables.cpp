/*
 * Reads, writes and applies a table's deviation variables, which are kept as "description=value"
 * lines in the note of cell (2, 2). parse and noteOf convert between that note and the variable
 * list. define loads the numeric values into the cell control as V1…Vn. missingIn lists the
 * V-names a condition uses that have no value. write stores the note and refreshes every "变量打印"
 * cell.
 */
#include "lots/TableVariables.h"

#include "lots/AssessDefinition.h"
#include "lots/DefinitionLookup.h"

#include "cell/TCell.h"

#include <QRegularExpression>

#include <cmath>

namespace lumora::lots {

bool TableVariables::isVariableNote(const QString &note)
{
    // Only the note's first line decides, trimmed and compared ignoring case.
    return note.section(u'\n', 0, 0).trimmed().compare(QLatin1String("VariableCell"), Qt::CaseInsensitive) == 0;
}

QList<TableVariable> TableVariables::parse(const QString &note)
{
    QList<TableVariable> out;
    if (!isVariableNote(note))
        return out;
    const QStringList lines = AssessDefinition::noteLines(note);
    // Bounded: a hostile note of a million lines defines at most 1,000 variables.
    for (qsizetype i = 1; i < lines.size() && i <= 1000; ++i) {
        const QString &l = lines.at(i);
        // Splits at the first '='. A line without '=' becomes a description with an empty value,
        // so its variable is undefined.
        const qsizetype eq = l.indexOf(u'=');
        out << TableVariable{eq < 0 ? l.trimmed() : l.left(eq).trimmed(), eq < 0 ? QString() : l.mid(eq + 1).trimmed()};
    }
    return out;
}

QString TableVariables::noteOf(const QList<TableVariable> &variables)
{
    QStringList lines{QStringLiteral("VariableCell")};
    for (const TableVariable &v : variables)
        lines << v.description + u'=' + v.value;
    return lines.join(u'\n');
}

QString TableVariables::printText(const QList<TableVariable> &variables)
{
    QString s;
    for (const TableVariable &v : variables)
        s += v.description + u'=' + v.value + u';';
    return s;
}

int TableVariables::sourceSheet(const cell::TCell &cell, int sheet)
{
    // Sheet 0 is returned even when its own note is not a variable note; parse then yields an
    // empty list.
    if (isVariableNote(cell.GetCellNote(2, 2, sheet)))
        return sheet;
    return 0;
}

QList<TableVariable> TableVariables::ofSheet(const cell::TCell &cell, int sheet)
{
    return parse(cell.GetCellNote(2, 2, sourceSheet(cell, sheet)));
}

void TableVariables::define(cell::TCell &cell, const QList<TableVariable> &variables)
{
    cell.ClearVars();
    // Names follow list position, so V3 keeps its name when V2 has no value. The finite check
    // keeps infinities and NaN out of the control.
    for (int i = 0; i < variables.size(); ++i) {
        bool ok = false;
        const double v = variables.at(i).value.toDouble(&ok);
        if (ok && std::isfinite(v))
            cell.DefineDoubleVar(QStringLiteral("V%1").arg(i + 1), v);
    }
}

QList<int> TableVariables::missingIn(const QString &condition, const QList<TableVariable> &variables)
{
    // Matches V or v with 1–6 digits that is not part of a longer name and not followed by '('.
    // Example: "V1>0 and V3<5" with two variables, the first "2", reports 3.
    static const QRegularExpression vname(QStringLiteral("(?<![A-Za-z0-9_$])[Vv](\\d{1,6})(?![A-Za-z0-9_(])"));
    QList<int> missing;
    for (auto it = vname.globalMatch(condition); it.hasNext();) {
        const int n = it.next().captured(1).toInt();
        bool ok = false;
        // A number of 0 or one beyond the list counts as missing. Each number is reported once, in
        // order of first use.
        if (n >= 1 && n <= variables.size())
            variables.at(n - 1).value.toDouble(&ok);
        if (!ok && !missing.contains(n))
            missing << n;
    }
    return missing;
}

int TableVariables::write(cell::TCell &cell, int sheet, const QList<TableVariable> &variables)
{
    int written = 0;
    const QString note = noteOf(variables);
    // Only changed cells count, so a second call with the same list returns 0.
    if (cell.GetCellNote(2, 2, sheet) != note) {
        cell.SetCellNote(2, 2, sheet, note);
        ++written;
    }
    const QString text = printText(variables);
    for (int s = 0; s < cell.GetTotalSheets(); ++s)
        for (int r = 1; r < cell.GetRows(s); ++r)
            for (int c = 1; c < cell.GetCols(s); ++c) {
                if (cell.GetCellNote(c, r, s).trimmed() != QStringLiteral("变量打印")
                    || !DefinitionLookup::isTopLeft(cell, s, c, r) || cell.GetCellString(c, r, s) == text)
                    continue;
                cell.SetCellString(c, r, s, text);
                ++written;
            }
    return written;
}

VariableAsker &variableAsker()
{
    // A function-local static, made on first use and shared by every caller. It is an empty
    // std::function until assigned, and calling it empty throws std::bad_function_call.
    static VariableAsker asker;
    return asker;
}

} // namespace lumora::lots
