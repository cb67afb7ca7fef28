#pragma once

#include <QDialog>

class QButtonGroup;
class QLabel;
class QPushButton;

namespace lumora::cell {

class TCell;

// The cell picture dialog of the control ("单元格图片") for one cell (the top-left cell of a
// merged area): a picture file chosen with "选择图片..." (checked by PictureFileCheck), how it
// fills the cell (fitted keeping its proportions, stretched, natural size) and where it sits
// (left, centre, right; top, middle, bottom). Preset from the cell's picture; OK adds the new
// picture (TCell::AddImage) or keeps the cell's one and writes the picture with SetCellImage;
// "删除图片" takes the cell's picture away. One undo step.
class CellImageDialog : public QDialog
{
    Q_OBJECT

public:
    // The cell's picture styles, as the renderer draws them.
    enum Style { Stretch = 1, Fit = 3, Natural = 4 };

    CellImageDialog(TCell *cell, int col, int row, int sheet, QWidget *parent = nullptr);

    bool setFile(const QString &fileName);
    int apply();
    // Removes the cell's picture; 1 when it had one.
    int removePicture();
    int changed() const { return mChanged; }

    // Style ids
    QButtonGroup *styleGroup() const { return mStyle; }
    // 1 left, 2 centre, 3 right / 1 top, 2 middle, 3 bottom
    QButtonGroup *horizontalGroup() const { return mHAlign; }
    QButtonGroup *verticalGroup() const { return mVAlign; }
    QString file() const { return mFile; }

private:
    TCell *mCell;
    int mCol, mRow, mSheet;
    int mIndex = -1;
    QString mFile;
    int mChanged = 0;
    QButtonGroup *mStyle = nullptr;
    QButtonGroup *mHAlign = nullptr;
    QButtonGroup *mVAlign = nullptr;
    QLabel *mName = nullptr;
    QPushButton *mRemove = nullptr;
};

} // namespace lumora::cell
