// TGridForm: commands on pictures. Deleting pictures, clearing every picture and the image
// clean-up (images no picture uses any more are removed, the rest renumbered) each change the
// table as one undo step.
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "media/ImageCleanup.h"
#include "platform/MessageService.h"

namespace lumora {

void TGridForm::connectPictureEvents()
{
    // A floating picture deleted in the control may leave its image unused.
    connect(mCellView, &cell::CellView::OnDelFloatImage, this, [this](const QString &name) {
        if (SelectFloatImagename == name) {
            SelectFloatImagename.clear();
            SelectFloatImageSheet = -1;
        }
        if (Pasue_RemovaRredundantimages)
            return;
        media::ImageCleanup::RemoveRedundantImages(*cell());
        documentTouched();
    });
}

void TGridForm::deletePictures()
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    const int sheet = c.GetCurSheet();
    int c1, r1, c2, r2;
    c.GetSelectRange(c1, r1, c2, r2);
    QList<QPoint> cells;
    for (int row = r1; row <= r2; ++row)
        for (int col = c1; col <= c2; ++col)
            if (c.GetCellImageIndex(col, row, sheet) >= 0)
                cells.append(QPoint(col, row));
    QStringList floats = mCellView->GetSelectFloatImages();
    const QString selected = mCellView->selectedFloatImage();
    if (!selected.isEmpty() && !floats.contains(selected))
        floats.append(selected);
    if (cells.isEmpty() && floats.isEmpty())
        return;

    c.BeginUndoGroup(QStringLiteral("删除图片"));
    Pasue_RemovaRredundantimages = true;
    for (const QPoint &p : std::as_const(cells))
        c.SetCellImage(p.x(), p.y(), sheet, -1, 2, 2, 2);
    for (const QString &name : std::as_const(floats))
        c.DeleteFloatImage(sheet, name);
    Pasue_RemovaRredundantimages = false;
    media::ImageCleanup::RemoveRedundantImages(c);
    c.EndUndoGroup();
    if (!floats.isEmpty()) {
        mCellView->selectFloatImage(QString());
        SelectFloatImagename.clear();
        SelectFloatImageSheet = -1;
    }
    documentTouched();
}

void TGridForm::clearAllPictures()
{
    if (!startSheetCommand())
        return;
    cell::TCell &c = *cell();
    // Every sheet loses its pictures: one that is protected keeps the whole table as it is.
    for (int s = 0; s < c.GetTotalSheets(); ++s)
        if (c.IsSheetProtected(s)) {
            Msg::error(QStringLiteral("表页已保护，不能修改!"));
            return;
        }
    if (media::ImageCleanup::ClearAllPictures(c)) {
        mCellView->selectFloatImage(QString());
        SelectFloatImagename.clear();
        SelectFloatImageSheet = -1;
    }
    documentTouched();
}

void TGridForm::removeRedundantImages()
{
    if (!startSheetCommand())
        return;
    media::ImageCleanup::RemoveRedundantImages(*cell());
    documentTouched();
}

void TGridForm::setCellPicture()
{
    if (!startSheetCommand())
        return;
    mCellView->SetCellImageDlg();
    documentTouched();
}

} // namespace lumora
