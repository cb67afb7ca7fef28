#pragma once

#include "batch/CellMatch.h"

#include <QList>
#include <QString>

#include <optional>

namespace lumora {
class TNodeServer;
}

namespace lumora::batch {

// Renumbers the tables directly below a folder ("重排目录下子表格序号", TFRTableNO).
//
// read(): every child table (5, 107–109, 156) is read from the store; in each sheet, scanning
// columns from 0 and in each column rows from 0, the first cell whose note is "顺序码" or
// "分类编码" gives one row (the table's caption, the old number). A "分类编码" cell also gives the
// prefix: its text up to and including the second "-" (the whole text with exactly one).
// generate() writes the new numbers into the rows; write() stores every changed table and its
// new name (the "名称" of its last row; blank keeps the caption) in one transaction.
class TableRenumber
{
public:
    struct Row {
        int tableId = 0;
        int NodeType = 0;
        QString name;    // 名称
        QString oldText; // 旧序号
        QString newText; // 替换成
        CellPos cell;
    };
    struct Numbering {
        QString prefix;                 // 前导
        QString start = QStringLiteral("1");
        QString step = QStringLiteral("1");
        QString suffix;                 // 后置
        bool descending = false;        // "-"
        QString pattern = QStringLiteral("000");
        bool boxed = false;             // 数字加框
    };

    static const QString kNoChildren; // "没有找到子目录,请先选择上一级目录再试!"
    static const QString kDone;       // "操作完成。"

    // The rows of the children of `folderId`, or nothing with kNoChildren when it has none.
    // `prefix` receives the prefix a "分类编码" cell gives (left as it was otherwise). Tables
    // that cannot be read or have no numbered cell make no row.
    static std::optional<QList<Row>> read(TNodeServer &nodes, int folderId, QString *prefix, QString *error);
    // Fills newText of every row: start, then growing (or shrinking) by step. False with the
    // message when start or step is not a whole number.
    static bool generate(QList<Row> &rows, const Numbering &numbering, QString *error);
    // Stores the new numbers and names, all or nothing. The IDs of the tables changed, or
    // nothing with the reason in `error`.
    static std::optional<QList<int>> write(TNodeServer &nodes, const QList<Row> &rows, QString *error);
};

} // namespace lumora::batch
