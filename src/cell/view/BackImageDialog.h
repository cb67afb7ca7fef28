#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lumora::cell {

class TCell;

// The sheet background picture dialog of the control ("表格背景图片"): shows the current
// sheet's background, "选择图片..." picks a picture file (checked by PictureFileCheck),
// "删除背景" takes the background away. OK adds the chosen picture to the document and makes
// it the background (TCell::AddImage, SetGridBackImage), one undo step.
class BackImageDialog : public QDialog
{
    Q_OBJECT

public:
    BackImageDialog(TCell *cell, int sheet, QWidget *parent = nullptr);

    // Chooses a file as the button does after the file dialog; false (with a message) when
    // the file is refused.
    bool setFile(const QString &fileName);
    // Marks the background to be removed.
    void clearBackground();
    // Writes the choice; 1 when the document changed.
    int apply();
    int changed() const { return mChanged; }
    QString file() const { return mFile; }

private:
    void showPreview(const QImage &image);

    TCell *mCell;
    int mSheet;
    QString mFile;
    bool mClear = false;
    int mChanged = 0;
    QLabel *mPreview = nullptr;
    QLabel *mState = nullptr;
    QPushButton *mRemove = nullptr;
};

} // namespace lumora::cell
