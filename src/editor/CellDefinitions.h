#pragma once

#include <QDate>
#include <QString>

namespace lumora {

namespace cell {
class TCell;
}
using cell::TCell;
class TInfoServer;

// PLACEHOLDER for the cell definitions of the table editor's work (its owner replaces this
// file): the writing of numbers, positions and project information into the cells whose notes
// ask for them, on a document without any window.
class CellDefinitions {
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
};

} // namespace lumora
