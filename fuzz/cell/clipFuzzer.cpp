// CellClip::fromMimeData on arbitrary bytes (anything may be on a clipboard): it must never
// crash; a refused buffer gives a message; an accepted clip is consistent, writes and reads
// again to the same clip, and pastes and paints its looks into a document without harm.
#include "cell/TCell.h"

#include <cstdlib>

using namespace lumora::cell;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray buffer(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<CellClip> clip = CellClip::fromMimeData(buffer, &error);
    if (!clip) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    if (clip->cells.size() != qsizetype(clip->cols) * clip->rows
        || clip->colWidths.size() != clip->cols || clip->rowHeights.size() != clip->rows)
        std::abort();
    const std::optional<CellClip> again = CellClip::fromMimeData(clip->toMimeData());
    if (!again || again->cells != clip->cells || again->merges != clip->merges)
        std::abort();
    // Small clips go into a document: every part, then the format painter over a range.
    if (qint64(clip->cols) * clip->rows <= 4096) {
        TCell cell;
        cell.SetCellString(2, 2, 0, QStringLiteral("只读"));
        cell.SetCellInput(2, 2, 0, InputReadOnly);
        cell.MergeCells(3, 3, 5, 4, 0);
        if (cell.PasteClip(*clip, 1, 1, 0, TCell::PasteAll | TCell::PasteDefinitions) != 1)
            std::abort();
        if (cell.GetCellString(2, 2, 0) != QStringLiteral("只读"))
            std::abort();
        // No merges overlap after a paste.
        const auto &merges = cell.book().sheet(0)->merges();
        for (qsizetype i = 0; i < merges.size(); ++i)
            for (qsizetype j = i + 1; j < merges.size(); ++j)
                if (merges.at(i).intersects(merges.at(j)))
                    std::abort();
        cell.ApplyFormats(*clip, 1, 1, 8, 8, 0);
        for (int r = 1; r <= 3; ++r)
            for (int c = 1; c <= 3; ++c)
                cell.GetCellString2(c, r, 0);
        TCell reread;
        if (reread.ReadFromBuffer(cell.SaveToBuffer()) <= 0)
            std::abort();
        cell.Undo();
        cell.Undo();
    }
    return 0;
}
