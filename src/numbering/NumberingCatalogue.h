#pragma once

#include <QList>
#include <QString>

namespace lumora {

namespace db {
class Connection;
}

// One row of the numbering catalogue as a list shows it.
struct TItemDate {
    int ID = 0;
    int Uid = 0;
    int vid = 0;
    QString Name;
};

// The numbering catalogue T_BianHao of a template library: the sub-divisional works of the two
// numbered kinds (groups -300 and -400, each with its sub-parts as child rows) and the table
// categories (group -337, each with its categories as child rows). A group is read by ID and
// listed from its last row to its first, so that the installed catalogue reads 01 … 10,
// A … E, C1 … C8 from the top. A library without the table or rows gives empty lists.
class NumberingCatalogue
{
public:
    static constexpr int WorksOfC1C7 = -300;
    static constexpr int WorksOfABC0 = -400;
    static constexpr int Categories = -337;

    // The rows whose UID is `uid` (a group key or a row's ID), listed last to first.
    static QList<TItemDate> children(db::Connection &library, int uid);
    // The short text of a category: the first three characters of its name, trimmed.
    static QString categoryCode(const QString &name);
};

} // namespace lumora
