// ReadFromBuffer on arbitrary bytes: it must never crash, a refused buffer must leave the loaded
// document untouched, and an accepted one must save and load again to the same document.
#include "cell/TCell.h"

#include <cstdlib>

using namespace lumora::cell;

namespace {

TCell &loadedDocument()
{
    static TCell *cell = [] {
        auto *c = new TCell;
        c->SetCellString(1, 1, 0, QStringLiteral("基准"));
        c->SetCellNote(0, 1, 0, QStringLiteral("note"));
        c->MergeCells(1, 2, 3, 3, 0);
        return c;
    }();
    return *cell;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TCell &cell = loadedDocument();
    const Book before = cell.book();
    const QByteArray buffer(reinterpret_cast<const char *>(data), qsizetype(size));
    if (cell.ReadFromBuffer(buffer) <= 0) {
        if (!(cell.book() == before))
            std::abort();
        return 0;
    }
    TCell again;
    if (again.ReadFromBuffer(cell.SaveToBuffer()) <= 0 || !(again.book() == cell.book()))
        std::abort();
    // Use what was loaded a little: out-of-range indices included.
    for (int s = -1; s <= cell.GetTotalSheets(); ++s) {
        cell.GetCellString2(1, 1, s);
        cell.GetColBestWidth(1, s);
        cell.GetRowBestHeight(1, s);
        int a, b, c, d;
        cell.GetMergeRange(1, 1, s, a, b, c, d);
    }
    cell.CalculateAll();
    cell.InsertRow(1, 2, 0);
    cell.DeleteCol(1, 1, 0);
    cell.CalculateAll();
    // Back to the base document for the next input.
    Book base = before;
    cell.document().replaceBook(base);
    return 0;
}
