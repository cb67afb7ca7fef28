#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace lumora {
class TNodeServer;
}
namespace lumora::cell {
class TCell;
}
namespace lumora::db {
class Connection;
}

namespace lumora::lots {

// The document numbers (编号) of new inspection-lot tables. A lot's number is a prefix and a
// running sequence of at least three digits: the prefix of the number its example (or the
// table it is copied from) carries, else the 分项 code of its template's library folder
// followed by "01" (020101 → 02010101). The sequence is the next after the greatest among the
// project's lots of the templates of that folder with the same prefix, from 001; past 999 it
// goes on with four digits.
class LotNumbering
{
public:
    static const QString kNoCode; // "模板没有分项编码,编号未生成"

    // Where numbering starts for a new lot: the prefix and the first free sequence.
    struct Start {
        QString prefix;
        int next = 1;
        QString number(int offset = 0) const { return compose(prefix, next + offset); }
    };

    // The six-digit 分项 code a folder caption starts with ("020101模板" → "020101"); empty when
    // the caption does not start with exactly six digits.
    static QString codeOfCaption(const QString &caption);
    // The 分项 code of the nearest library folder above template `templateId` that has one
    // (its ID in `folderId`); empty when none does.
    static QString subItemCode(db::Connection &library, int templateId, int *folderId = nullptr);
    // The text of the table's first number cell (noted 顺序码 or 分类编码), trimmed.
    static QString numberIn(const cell::TCell &cell);
    // The part of `number` before its sequence: `preferred` when the number is it followed by
    // digits, else all but its last three characters when those are digits; empty otherwise.
    static QString prefixOf(const QString &number, const QString &preferred = QString());
    // The sequence after the greatest of `numbers` that are `prefix` followed by digits only.
    static int nextSequence(const QString &prefix, const QStringList &numbers);
    static QString compose(const QString &prefix, int sequence);

    // The start for new lots of template `templateId`: from `carried` (the number of the example
    // or source table) when it has a prefix, else from the 分项 code. The project's lots listed
    // in `except` (the new tables themselves) are not counted. Nothing without a prefix.
    static std::optional<Start> start(TNodeServer &nodes, int templateId, const QString &carried,
                                      const QList<int> &except);

private:
    // The numbers of the project's lot tables made from `templates`, except `except`.
    static QStringList projectNumbers(TNodeServer &nodes, const QList<int> &templates, const QList<int> &except);
};

} // namespace lumora::lots
