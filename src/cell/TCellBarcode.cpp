// TCell: barcodes put into cells as vector pictures.
#include "cell/TCell.h"

#include "cell/BarcodeSvg.h"
#include "cell/model/Limits.h"

namespace lumora::cell {

int TCell::InsertBarcode(int col, int row, int sheet, int kind, const QString &text,
                         QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return 0;
    };
    if (!cellAt(col, row, sheet))
        return refuse(QStringLiteral("单元格不存在"));
    if (GetImageCount() >= limits::kMaxImages)
        return refuse(QStringLiteral("表格中的图片太多"));
    QString why;
    const QByteArray svg = BarcodeSvg::encode(kind, text, &why);
    if (svg.isEmpty())
        return refuse(why);
    // The picture and its place in the cell are one step: fitted, centred both ways.
    mDoc.beginGroup(QStringLiteral("InsertBarcode"));
    const int index = AddImageData(svg);
    if (index >= 0)
        SetCellImage(col, row, sheet, index, 3, 2, 2);
    mDoc.endGroup();
    if (index < 0)
        return refuse(QStringLiteral("条形码图片无法加入表格"));
    if (error)
        error->clear();
    return 1;
}

} // namespace lumora::cell
