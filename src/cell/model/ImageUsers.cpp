/*
 * Finds and renumbers everything in a book that points into its image table: cell pictures,
 * floating images and sheet backgrounds. imagesInUse marks which images are used and counts
 * indices past the end of the table. remapImageUsers applies a table from old to new index, taking
 * off users whose new index is negative or past the table, and counts both kinds of change.
 */
#include "cell/model/ImageUsers.h"

#include "cell/model/Book.h"

namespace lumora::cell {

std::vector<bool> imagesInUse(const Book &book, int *missing)
{
    const qsizetype count = book.images().size();
    std::vector<bool> used(size_t(count), false);
    int outside = 0;
    // A negative index means no image; indices past the table are counted in outside and not
    // marked.
    const auto use = [&](int image) {
        if (image < 0)
            return;
        if (image >= count)
            ++outside;
        else
            used[size_t(image)] = true;
    };
    for (const Sheet &sheet : book.sheets()) {
        // Only stored cells can hold a picture; the label row and column are stored like any.
        for (const Sheet::Row &row : sheet.storedRows())
            for (const CellData &cell : row)
                use(cell.extra().picture.image);
        for (const FloatImage &f : sheet.floatImages())
            use(f.image);
        use(sheet.backImage());
    }
    if (missing)
        *missing = outside;
    return used;
}

ImageRemap remapImageUsers(Book &book, const std::vector<int> &to)
{
    ImageRemap result;
    // The new index of image i, -1 to take its user off.
    const auto target = [&](int image) { return image < qsizetype(to.size()) ? to[size_t(image)] : -1; };
    for (Sheet &sheet : book.sheets()) {
        const QList<Sheet::Row> &rows = sheet.storedRows();
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c) {
                const int image = rows.at(r).at(c).extra().picture.image;
                if (image < 0)
                    continue;
                const int now = target(image);
                // Users whose index stays the same are left alone and not counted.
                if (now == image)
                    continue;
                CellData *cell = sheet.editCell(c, r);
                if (!cell)
                    continue;
                if (now < 0) {
                    // The whole picture is reset, fitting and alignments included, and
                    // compactExtra then frees an extra part left empty.
                    cell->editExtra().picture = CellPicture();
                    cell->compactExtra();
                    ++result.dropped;
                } else {
                    cell->editExtra().picture.image = now;
                    ++result.renumbered;
                }
            }
        QList<FloatImage> &floats = sheet.editFloatImages();
        // Walking backwards lets removeAt run without shifting entries that have not been visited
        // yet.
        for (qsizetype i = floats.size() - 1; i >= 0; --i) {
            const int image = floats.at(i).image;
            if (image < 0)
                continue;
            const int now = target(image);
            if (now == image)
                continue;
            if (now < 0) {
                floats.removeAt(i);
                ++result.dropped;
            } else {
                floats[i].image = now;
                ++result.renumbered;
            }
        }
        if (const int image = sheet.backImage(); image >= 0) {
            const int now = target(image);
            if (now != image) {
                // A dropped background becomes -1, and the change is counted once, as dropped or
                // renumbered.
                sheet.setBackImage(now < 0 ? -1 : now);
                ++(now < 0 ? result.dropped : result.renumbered);
            }
        }
    }
    return result;
}

} // namespace lumora::cell
