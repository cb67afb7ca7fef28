#pragma once

#include "NodeStoreFixture.h"

#include "cell/TCell.h"

#include <QList>
#include <QPair>

namespace lumora::test {

// A project of two project items for the batch jobs: item -1001 holds folder -1002 with the
// tables -1101 … -1108, item -2001 holds folder -2002 with -2101 … -2104. Each table is a form of
// 6 columns by 8 rows (data cells 1 … 5, 1 … 7) on two sheets; cell B2 of sheet 0 names the
// table ("表n") and cell C3 holds the company "甲建筑公司".
class BatchFixture : public NodeStoreFixture
{
public:
    // A form as above named `name`.
    static void form(cell::TCell &c, const QString &name);

protected:
    void SetUp() override;
    // Stores `cell` as the document of `id` (compressed).
    void putTable(int id, const cell::TCell &cell);
    // The stored document of `id`, decoded; false when it does not decode.
    bool readTable(int id, cell::TCell *cell);
    // Text of a cell of the stored table.
    QString cellText(int id, int col, int row, int sheet = 0);
    QString nodeName(int id);

    QList<int> item1Tables; // -1101 … -1108
    QList<int> item2Tables; // -2101 … -2104
    QList<int> allTables;   // both, in tree order
};

} // namespace lumora::test
