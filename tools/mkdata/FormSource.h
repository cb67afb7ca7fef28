#pragma once

// The source files of the installed forms: reading them strictly (FormSource.cpp) and laying
// one out in a spreadsheet document (FormLayout.cpp). The format is described in
// data/README.md.

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora::cell {
class TCell;
}

namespace lumora::mkdata {

// A rectangle of cells, 1-based columns and rows, inclusive.
struct CellRect {
    int col1 = 0, row1 = 0, col2 = 0, row2 = 0;
    bool single() const { return col1 == col2 && row1 == row2; }
};

// One statement of a form source that touches cells, with the line it came from.
struct FormStatement {
    enum Kind { Cell, Grid, Box, Deviation } kind = Cell;
    int line = 0;
    CellRect rect;
    QString text;
    QString font;
    int size = 0;      // points; 0 keeps the default
    int fontStyle = 0; // FontStyleBits
    int align = 0;     // AlignBits; 0 keeps the default
    bool wrap = false;
    bool vertical = false;
    bool hasNote = false, hasTip = false;
    QString note, tip;
    int input = -1;    // InputKind; -1 keeps the default
    QStringList list;  // drop-down items
    int decimals = -1;
    // The key of the clause library the cell links to ("GB50204-2015第4.2.1条"), written as its
    // note by clauseNote(); given by the option clause= or by the form's "clauses" prefix.
    QString clause;
    int borderStyle = 0;
    // Deviation: the limits as written (a number or an expression of the variables V1, V2 …;
    // one of them may be empty for a one-sided limit), rates, the measured cells.
    QString lower, upper;
    QString rate = QStringLiteral("0.80"), maxFactor = QStringLiteral("1.50");
    CellRect measured;
    // Deviation: the item's result cell (检查结果), which takes its verdict; col1 0 when none.
    CellRect result;
};

struct FormSource {
    QString file;
    QString name;
    int nodeType = 2;
    QString folder;         // code or name of the library folder holding the form
    int folderLine = 1;     // the line of the "folder" statement
    int order = 0;          // position among the folder's forms
    bool landscape = false;
    int margins[4] = {200, 150, 150, 150}; // left, top, right, bottom, tenths of a mm
    int cols = 0, rows = 0;
    QList<int> colWidths;   // tenths of a mm
    QList<int> rowHeights;  // tenths of a mm
    QString defaultFont = QStringLiteral("宋体");
    int defaultSize = 10;
    QList<FormStatement> statements;
    // Deviation variables, "description=value" each; written as the variable note of cell B2.
    QStringList variables;
    // The standard a clause number cell ("第4.2.1条") is linked under ("GB50204-2015"); empty
    // when the form links no clause numbers by itself.
    QString clausePrefix;
};

// Reads one form source. False with "file:line: message" in `error` on the first fault.
bool parseFormSource(const QString &path, FormSource *form, QString *error);
// Parses text as if read from `path` (for tests and for parseFormSource).
bool parseFormText(const QString &path, const QString &text, FormSource *form, QString *error);

// Lays the form out in an empty document. False with "file:line: message" when a statement
// cannot be applied.
bool buildForm(const FormSource &form, cell::TCell &cell, QString *error);

// The note linking a cell to a clause of the clause library: 81 lines, the key on line 80 (the
// editor opens the clause viewer for a note of 80 to 89 lines) and on line 0 (so that trimming
// keeps the lines), the others empty.
QString clauseNote(const QString &key);
// Whether the text, trimmed, is a clause number such as "第4.2.1条" (第, numbers joined by dots, 条).
bool isClauseNumber(const QString &text);

// "A1" → (1, 1); false when the text is not a cell name.
bool parseCellName(const QString &text, int *col, int *row);

// The note of an assessment definition for limits [lower, upper] over the measured cells.
QString assessmentNote(const FormStatement &deviation);
// The condition of a definition for one standard ("GBScale" or "QBScale"): "(VC>=L*S) and
// (VC<=U*S)", or the one condition of a one-sided limit; an expression limit is parenthesised.
QString deviationCondition(const QString &lower, const QString &upper, const QString &scale);
// The note of cell B2 that defines the variables ("VariableCell", then one line a variable), and
// the text shown in the cells marked "变量打印" ("description=value;" a variable).
QString variableNote(const QStringList &variables);
QString variableListText(const QStringList &variables);

} // namespace lumora::mkdata
