// TCell: the image table, cell pictures and floating pictures.
#include "cell/TCell.h"

#include "cell/model/Limits.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace lumora::cell {

namespace {

// The file's bytes when it holds a picture Qt can read; empty otherwise.
QByteArray readPicture(const QString &fileName)
{
    // The size limit is checked before anything is read, so an oversized file is never loaded.
    // QImageReader then confirms from the bytes that the format is readable and the image has a
    // non-empty size.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limits::kMaxImageBytes)
        return {};
    QByteArray data = file.readAll();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead() || reader.size().isEmpty())
        return {};
    return data;
}

} // namespace

int TCell::AddImage(const QString &fileName)
{
    // An empty file name adds an empty image slot instead of failing.
    if (fileName.isEmpty())
        return AddImageData(QByteArray());
    const QByteArray data = readPicture(fileName);
    return data.isEmpty() ? -1 : AddImageData(data);
}

int TCell::AddImageData(const QByteArray &data)
{
    // Data over the byte limit, or a table already holding kMaxImages entries, gives -1.
    if (data.size() > limits::kMaxImageBytes || GetImageCount() >= limits::kMaxImages)
        return -1;
    int index = -1;
    mDoc.edit(QStringLiteral("AddImage"), [&](Book &b) {
        b.editImages().append(data);
        // The new image always goes at the end, so its index is the old count.
        index = int(b.images().size()) - 1;
        return true;
    });
    return index;
}

int TCell::UpdateImage(int index, const QString &fileName)
{
    // Returns 1 or 0 from mDoc.edit's result. An invalid index or an unreadable file returns 0
    // before any edit starts.
    if (index < 0 || index >= GetImageCount())
        return 0;
    const QByteArray data = readPicture(fileName);
    if (data.isEmpty())
        return 0;
    return mDoc.edit(QStringLiteral("UpdateImage"), [&](Book &b) {
        b.editImages()[index] = data;
        return true;
    }) ? 1 : 0;
}

int TCell::DeleteImage(int index)
{
    if (index < 0 || index >= GetImageCount())
        return 0;
    return mDoc.edit(QStringLiteral("DeleteImage"), [&](Book &b) {
        // Images after the removed one each move down one index.
        b.editImages().removeAt(index);
        return true;
    }) ? 1 : 0;
}

int TCell::GetImageCount() const
{
    return int(book().images().size());
}

QByteArray TCell::GetImageData(int index) const
{
    return index >= 0 && index < GetImageCount() ? book().images().at(index) : QByteArray();
}

void TCell::SetCellImage(int col, int row, int sheet, int index, int style, int halign,
                         int valign)
{
    // Index -1 clears the cell's picture; style and both alignments must each be in 0..255.
    if (index < -1 || index >= GetImageCount() || style < 0 || style > 255 || halign < 0
        || halign > 255 || valign < 0 || valign > 255)
        return;
    const CellPicture picture = index < 0 ? CellPicture() : CellPicture{index, style, halign, valign};
    editCell(col, row, sheet, QStringLiteral("SetCellImage"), [&](CellData &c) {
        // An identical picture counts as no change.
        if (c.extra().picture == picture)
            return false;
        c.editExtra().picture = picture;
        return true;
    });
}

// All four out values are always written. A missing cell gives the defaults of CellPicture and
// returns 0.
int TCell::GetCellImage(int col, int row, int sheet, int &index, int &style, int &halign,
                        int &valign) const
{
    const CellData *c = cellAt(col, row, sheet);
    const CellPicture p = c ? c->extra().picture : CellPicture();
    index = p.image;
    style = p.style;
    halign = p.halign;
    valign = p.valign;
    return c ? 1 : 0;
}

int TCell::GetCellImageIndex(int col, int row, int sheet) const
{
    const CellData *c = cellAt(col, row, sheet);
    return c ? c->extra().picture.image : -1;
}

// Adds or replaces the floating image named `name` on the sheet. It is anchored at (col,row) and
// placed at that cell's top-left corner, in pixels. The returned 1 or 0 is mDoc.edit's result.
int TCell::SetCellFloatImage(int col, int row, int sheet, const QString &name, int index)
{
    const Sheet *s = sheetAt(sheet);
    if (!s || !s->isValid(col, row) || name.isEmpty() || name.size() > 1024 || index < -1
        || index >= GetImageCount() || s->floatImages().size() >= limits::kMaxFloatImages)
        return 0;
    // Placed at the anchor cell's top-left corner, at the picture's own size.
    FloatImage f;
    f.name = name;
    f.image = index;
    f.anchorCol = col;
    f.anchorRow = row;
    // Columns and rows before the anchor are summed starting at 1. For col 3, x is the pixel width
    // of column 1 plus column 2.
    for (int c = 1; c < col; ++c)
        f.x += units::toPixels(s->colInfo(c).size);
    for (int r = 1; r < row; ++r)
        f.y += units::toPixels(s->rowInfo(r).size);
    // A size of 100x100 is used when there is no image (index -1) or the image's size cannot be
    // read.
    QSize size(100, 100);
    if (index >= 0) {
        // QBuffer needs a non-const QByteArray, so the image bytes are held in a local.
        QByteArray data = book().images().at(index);
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        const QSize natural = QImageReader(&buffer).size();
        if (natural.isValid() && !natural.isEmpty())
            size = natural;
    }
    f.width = size.width();
    f.height = size.height();
    return mDoc.edit(QStringLiteral("SetCellFloatImage"), [&](Book &b) {
        QList<FloatImage> &floats = b.editSheet(sheet)->editFloatImages();
        // An image with the same name is overwritten in place, keeping its position in the list.
        const int existing = b.sheet(sheet)->floatImageIndex(name);
        if (existing >= 0)
            floats[existing] = f;
        else
            floats.append(f);
        return true;
    }) ? 1 : 0;
}

int TCell::GetFloatImagePos(int sheet, const QString &name, int &x, int &y, int &width,
                            int &height) const
{
    // The outputs are zeroed first, so a missing sheet or name leaves them all at 0.
    x = y = width = height = 0;
    const Sheet *s = sheetAt(sheet);
    const int i = s ? s->floatImageIndex(name) : -1;
    if (i < 0)
        return 0;
    const FloatImage &f = s->floatImages().at(i);
    x = f.x;
    y = f.y;
    width = f.width;
    height = f.height;
    return 1;
}

int TCell::MoveFloatImage(int sheet, const QString &name, int x, int y, int width, int height)
{
    constexpr int kMax = 1'000'000'000;
    const Sheet *s = sheetAt(sheet);
    // Size must be non-negative and every value must be within ±kMax.
    if (!s || s->floatImageIndex(name) < 0 || width < 0 || height < 0 || width > kMax
        || height > kMax || std::abs(x) > kMax || std::abs(y) > kMax)
        return 0;
    editSheet(sheet, QStringLiteral("MoveFloatImage"), [&](Sheet &sh) {
        FloatImage &f = sh.editFloatImages()[sh.floatImageIndex(name)];
        if (f.x == x && f.y == y && f.width == width && f.height == height)
            return false;
        f.x = x;
        f.y = y;
        f.width = width;
        f.height = height;
        return true;
    });
    // Returns 1 whenever the image exists, even when the values were unchanged and nothing was
    // recorded.
    return 1;
}

int TCell::DeleteFloatImage(int sheet, const QString &name)
{
    const Sheet *s = sheetAt(sheet);
    const int i = s ? s->floatImageIndex(name) : -1;
    if (i < 0)
        return 0;
    editSheet(sheet, QStringLiteral("DeleteFloatImage"), [&](Sheet &sh) {
        sh.editFloatImages().removeAt(i);
        return true;
    });
    // Keeps the GetFirst/GetNext iteration in step. When the removed entry is at or before the
    // cursor, the cursor moves back one, so the next call returns the entry that followed it. With
    // the cursor at 2, deleting 1 leaves the cursor at 1 and the next name is the one formerly at
    // 3.
    if (mFloatCursorSheet == sheet && mFloatCursor >= i)
        --mFloatCursor;
    return 1;
}

// Starts an iteration over the sheet's floating images and returns the first name, or an empty
// string if there are none. GetNextFloatImage must then be called with the same sheet.
QString TCell::GetFirstFloatImage(int sheet)
{
    mFloatCursorSheet = sheet;
    mFloatCursor = -1;
    return GetNextFloatImage(sheet);
}

QString TCell::GetNextFloatImage(int sheet)
{
    const Sheet *s = sheetAt(sheet);
    // A sheet other than the one GetFirstFloatImage started on gives an empty string.
    if (!s || sheet != mFloatCursorSheet)
        return {};
    if (mFloatCursor + 1 >= s->floatImages().size())
        return {};
    ++mFloatCursor;
    return s->floatImages().at(mFloatCursor).name;
}

int TCell::GetFloatImageAttribute(int sheet, const QString &name, int attribute) const
{
    const Sheet *s = sheetAt(sheet);
    const int i = s ? s->floatImageIndex(name) : -1;
    if (i < 0 || attribute < 1 || attribute > 5)
        return -1;
    const FloatImage &f = s->floatImages().at(i);
    // Attributes 1–4 read the flags at positions 0–3, and attribute 5 returns the image index.
    return attribute == 5 ? f.image : int(f.attributes[attribute - 1]);
}

int TCell::SetFloatImageAttribute(int sheet, const QString &name, int attribute, bool on)
{
    const Sheet *s = sheetAt(sheet);
    if (!s || s->floatImageIndex(name) < 0 || attribute < 1 || attribute > 4)
        return 0;
    editSheet(sheet, QStringLiteral("SetFloatImageAttribute"), [&](Sheet &sh) {
        FloatImage &f = sh.editFloatImages()[sh.floatImageIndex(name)];
        // std::exchange returns the old flag, so the edit counts as a change only when the flag
        // actually flips.
        return std::exchange(f.attributes[attribute - 1], on) != on;
    });
    return 1;
}

} // namespace lumora::cell
