#pragma once

#include <QDialog>
#include <QRect>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lumora {

namespace cell {
class TCell;
} // namespace cell

// The picture dialog "插入图片" (from "图片文件插入到单元格内", "盖章" and the screen capture).
// A picture file goes into the table in a cell or floating over it:
// - in a cell: every selected cell's merged area shows it "原图长宽比", "原图尺寸" or "拉伸填满";
//   with "原图尺寸" the positions apply, "左右位置" as the horizontal and "上下位置" as the
//   vertical alignment;
// - floating: a picture named "Folat-col-row-sheet-n" anchored at the selection's first cell
//   (n one more than the sheet's highest), sized by "图片宽:" and "图片高:" (both given: both;
//   one: the other follows the picture's proportions).
// In seal mode ("盖章") the picture floats at 94 × 94 and the file is chosen from the seal
// folder's list. Refused with a message and nothing added: no file ("请先选择文件"), a file over
// 5,120,000 bytes, WMF/EMF pictures, files that are no picture or decode larger than
// kMaxPixels.
class TPictureInsertForm : public QDialog
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxFileBytes = 5120000;
    static constexpr qint64 kMaxPixels = 64LL * 1024 * 1024;
    enum Placement { InCell = 0, Floating = 1 };
    enum Sizing { KeepAspect = 0, Natural = 1, Stretch = 2 };

    // `sealFolder` non-empty: seal mode over that folder.
    explicit TPictureInsertForm(QWidget *parent = nullptr, const QString &sealFolder = QString());

    // Checks a file as "确认" does; the message to show when it is refused (empty when fine).
    static QString checkFile(const QString &path);
    // "5.00M", "12.3K", "100B".
    static QString sizeText(qint64 bytes);

    // Sets the file (a capture sets it and locks the file box).
    void setFileName(const QString &path, bool locked = false);
    QString fileName() const;
    // Puts the picture into `cell` at the selection (`selection` in cells, on `sheet`), as
    // chosen. False with `error` set when refused; nothing is added then.
    bool insertInto(cell::TCell &cell, int sheet, const QRect &selection, QString *error);

    // The choices (for tests and the seal mode).
    void setPlacement(Placement p);
    void setSizing(Sizing s);
    void setPositions(int vertical, int horizontal); // 0 top/left, 1 centre, 2 bottom/right
    void setFloatSize(int width, int height);        // 0: not given
    bool isSealMode() const { return !mSealFolder.isEmpty(); }
    QListWidget *sealList() const { return mSeals; }
    QLineEdit *fileEdit() const { return mFile; }
    QLineEdit *widthEdit() const { return mWidth; }
    QLineEdit *heightEdit() const { return mHeight; }
    QGroupBox *sizeGroup() const { return mSizeGroup; }

    // The dialog's "确认" works on this table and selection (set by the editor).
    cell::TCell *target = nullptr;
    int targetSheet = 0;
    QRect targetSelection;

private:
    void browse();
    void updateEnabled();
    void showPreview();
    void confirm();

    QString mSealFolder;
    QLineEdit *mFile = nullptr;
    QPushButton *mBrowse = nullptr;
    QLabel *mPreview = nullptr;
    QListWidget *mSeals = nullptr;
    QButtonGroup *mPlacement = nullptr;
    QButtonGroup *mSizing = nullptr;
    QButtonGroup *mVertical = nullptr;
    QButtonGroup *mHorizontal = nullptr;
    QGroupBox *mSizeGroup = nullptr;
    QGroupBox *mVerticalGroup = nullptr;
    QGroupBox *mHorizontalGroup = nullptr;
    QLineEdit *mWidth = nullptr;
    QLineEdit *mHeight = nullptr;
};

} // namespace lumora
