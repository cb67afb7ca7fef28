#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumora {

namespace cell {
class TCell;
} // namespace cell
using cell::TCell;
class TInfoServer;

// The cell definitions templates carry in hidden cell notes, and what the program does with
// them, on a document without any window: so that the tree can fill tables it never opens and
// the editor window does the same work on the table it shows.
//
// A note is read through NormalizeNoteKey (trimmed, legacy codes replaced by their labels); its
// first line is the cell's key. The keys the program itself gives a meaning (programKeys()):
// 日期 (date dialog, filled with the operation date), 星期 (weekday of the operation date),
// 顺序码 / 分类编码 (document number), anything containing 部位 (position), Multigroup
// (alternative groups), AssesCell (deviation definition), VariableCell, 变量打印; every other
// one-line key names a project information item or a participant (subcontractor items have
// "分包" after their first character). A note of 80 … 89 lines names a clause in line 80, one of
// 90 lines or more a term list in line 90. The note of cell (0, 1) of sheet 0 holds the image
// index of the first of the four mark pictures.
//
// Every routine that changes the document does so as one undo step, and only when it changes
// something; routines never switch the current sheet.
class CellDefinitions
{
public:
    // The key of a cell note as the program reads it (trimmed, codes normalised).
    static QString NormalizeNoteKey(const QString &note);
    // Writes the document number into every cell of every sheet whose key asks for it
    // (顺序码/分类编码 keys). Returns the number of cells written.
    static int BianHao(TCell &cell, const QString &number);
    // Writes the position text into every position cell (部位… keys) of every sheet.
    static int BuWei(TCell &cell, const QString &position);
    // The information fill: every cell of every sheet whose key names a project item, a
    // participant, 日期 or 星期 gets its value from `info` for item `pjid`; `operationDate`
    // gives 日期 and 星期. With `refresh` false only empty cells are filled. Returns the
    // number of cells changed; one undo step when anything changed.
    static int UpdataEngineeringInfo(TCell &cell, TInfoServer &info, int pjid,
                                     const QDate &operationDate, bool refresh);
    // The value of an information key for the fill: true with `value` set (never empty) when
    // the key has one.
    using InfoLookup = std::function<bool(const QString &key, QString *value)>;
    // The same fill with the values `lookup` gives: for callers that fill many tables of one
    // item and answer repeated keys themselves.
    static int UpdataEngineeringInfo(TCell &cell, const InfoLookup &lookup, const QDate &operationDate,
                                     bool refresh);
    // The lookup the fill makes of `info` for item `pjid`: the default subcontractor's value of
    // a participant key, else the item's value.
    static bool EngineeringInfoValue(TInfoServer &info, int pjid, const QString &key, QString *value);

    // --- Reading notes ---------------------------------------------------------------------
    // The key of the cell: the first line of its normalised note, trimmed.
    static QString cellKey(const TCell &cell, int col, int row, int sheet);
    // The normalised note of the cell split into lines ("\r\n", "\n" and "\r" all end a line);
    // empty for an empty note.
    static QStringList noteLines(const TCell &cell, int col, int row, int sheet);
    // The keys with a meaning of their own: never project information items.
    static const QStringList &programKeys();
    // True for a key the program gives a meaning (see above), compared ignoring case; a key
    // containing 部位 counts as well.
    static bool isProgramKey(const QString &key);
    // True when a note may be learned as a project information item: one line, not a program
    // key, not a participant key, not empty.
    static bool isLearnableNote(const QString &normalizedNote);
    // The legacy codes NormalizeNoteKey replaces, as (code, label) pairs. Empty: tables made by
    // this program never carry them, and their values are not known to us; a code added here is
    // read as its label everywhere.
    static const QList<QPair<QString, QString>> &legacyNoteCodes();

    // --- Dates -----------------------------------------------------------------------------
    // "日", "一" … "六" for Sunday … Saturday; empty for an invalid date.
    static QString weekdayText(const QDate &date);
    // "yyyy年M月d日".
    static QString dateText(const QDate &date);
    // True when `text` holds no date yet: empty, or the paper form's blank "年 月 日".
    static bool isBlankDate(const QString &text);

    // --- Marks -----------------------------------------------------------------------------
    // The image index of the first mark picture: the number in the note of cell (0, 1) of sheet
    // 0 when it names four existing images; otherwise the four pictures 三角, 圆圈, 方框, 线条
    // (.svg, from `picsDir`) are added and the first one's index is stored there. -1 when a
    // picture cannot be added (nothing is changed then).
    static int EnsureMarkImages(TCell &cell, const QString &picsDir);
    // Puts mark `kind` on a cell: 1 triangle and 2 circle in red text, 5 box and 6 line; any
    // other kind (3 and 4 included) removes the cell's picture. False when the mark pictures
    // are missing.
    static bool SetCellMark(TCell &cell, int col, int row, int sheet, int kind,
                            const QString &picsDir);

    // --- Alternative groups and input order ----------------------------------------------
    // After a choice in the drop-down or check cell (col, row): clears the neighbouring merged
    // areas of the row whose key is "Multigroup" (walking left, then right up to the last
    // column, each walk stopping at the first other area): check cells are unticked,
    // drop-down cells emptied. Returns the number of areas cleared.
    static int clearAlternativeGroups(TCell &cell, int sheet, int col, int row);
    // Sets the next input position of every editable top-left cell of every sheet: the next
    // such cell to its right in the row, else the first in the following rows from column 2.
    // Returns the number of cells given a position.
    static int setNextInputPositions(TCell &cell);
};

} // namespace lumora
