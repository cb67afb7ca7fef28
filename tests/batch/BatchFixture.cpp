/*
 * Builds the project the batch tests share and gives them ways to read back what a job stored.
 * SetUp adds two project items, each holding a folder of table rows. Each table is filled with a
 * compressed form built by form. putTable writes a TCell through TStreamZip compression, and
 * readTable reverses those same two steps. cellText and nodeName let a test check a cell's text or
 * a node's caption after a run.
 */
#include "BatchFixture.h"

#include "store/TStreamZip.h"

namespace lumora::test {

void BatchFixture::form(cell::TCell &c, const QString &name)
{
    // ResetContent lets form reuse a TCell that already holds a table; the loop then sizes sheets
    // 0 and 1 alike.
    c.ResetContent();
    c.InsertSheet(1, 1);
    for (int s = 0; s < 2; ++s) {
        c.SetCols(6, s);
        c.SetRows(8, s);
    }
    c.SetCellString(2, 2, 0, name);
    c.SetCellString(3, 3, 0, QStringLiteral("甲建筑公司"));
    // The stored form starts with no undo history and is not marked modified.
    c.DiscardUndo();
    c.SetModified(false);
}

void BatchFixture::putTable(int id, const cell::TCell &cell)
{
    // A failed ASSERT_TRUE inside a void helper ends only this helper; the calling test goes on.
    ASSERT_TRUE(server->SaveOLEtoDataResourcesTable(id, TStreamZip::CompressStream(cell.SaveToBuffer())));
}

void BatchFixture::SetUp()
{
    NodeStoreFixture::SetUp();
    addProjectRow(-1001, -1, 150, 1, QStringLiteral("一号楼"), -1001);
    addProjectRow(-1002, -1001, 4, 1, QStringLiteral("资料"), -1001);
    addProjectRow(-2001, -1, 150, 2, QStringLiteral("二号楼"), -2001);
    addProjectRow(-2002, -2001, 4, 1, QStringLiteral("资料"), -2001);
    // k = 1 gives -1101, k = 8 gives -1108. The document row is added empty and then filled by
    // putTable.
    for (int k = 1; k <= 8; ++k) {
        const int id = -1100 - k;
        addProjectRow(id, -1002, 5, k, QStringLiteral("表%1").arg(k), -1001);
        addDocumentRow(id, QByteArray());
        {
            cell::TCell t;
            form(t, QStringLiteral("表%1").arg(k));
            putTable(id, t);
        }
        item1Tables << id;
    }
    for (int k = 1; k <= 4; ++k) {
        const int id = -2100 - k;
        addProjectRow(id, -2002, 5, k, QStringLiteral("二号表%1").arg(k), -2001);
        addDocumentRow(id, QByteArray());
        {
            cell::TCell t;
            form(t, QStringLiteral("二号表%1").arg(k));
            putTable(id, t);
        }
        item2Tables << id;
    }
    // Item 1's tables come first, then item 2's; the runner and scope tests treat this as tree
    // order.
    allTables = item1Tables + item2Tables;
}

bool BatchFixture::readTable(int id, cell::TCell *cell)
{
    QByteArray document;
    // Both steps must succeed. If the stream does not unpack, && skips the read; a ReadFromBuffer
    // result of 0 or less also gives false.
    return TStreamZip::storedDocument(projectDocument(id), &document) && cell->ReadFromBuffer(document) > 0;
}

QString BatchFixture::cellText(int id, int col, int row, int sheet)
{
    cell::TCell c;
    if (!readTable(id, &c))
        return QStringLiteral("<unreadable>");
    return c.GetCellString(col, row, sheet);
}

QString BatchFixture::nodeName(int id)
{
    return projectText(QStringLiteral("select NodeName from D_TreeStandard where ID = :id"), id);
}

} // namespace lumora::test
