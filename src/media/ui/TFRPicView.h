#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QAction;
class QPainter;
class QToolBar;

namespace lumora::media::ui {

class PicViewArea;

// The picture viewer of the editor window's picture page: one picture file in a frame on a
// scrolling area of the workspace colour, with a toolbar (放大, 缩小, 原图尺寸, 适应窗口, 打印,
// then 旋转, 上一张, 下一张) and keys.
//
// The frame either follows the area (the picture fitted into it, proportions kept; the state
// at creation and after "适应窗口") or has the size of the zoom step `ZoomI` applied to the
// picture (after a zoom command or "原图尺寸"). A new picture gets the same treatment: fitted,
// or the current step applied to its own size. Zoom in is available below step 15, zoom out
// above step 1, re-judged at every change of the step.
//
// "旋转" turns the picture shown a quarter turn clockwise; the file is never changed. "上一张"
// and "下一张" go through the pictures of the shown file's folder in name order, only where
// the caller allows it (pictures the user keeps outside the project, not working files).
// "打印" is the caller's: it gives a print handler, which prints with paintPage; without one
// the command is unavailable.
//
// Pictures are read through PictureDecoder. A picture that cannot be shown is reported through
// the message service and the picture shown before stays.
class TFRPicView : public QWidget
{
    Q_OBJECT

public:
    // The zoom factor of each step, steps 1 to 15; step 9 is the natural size.
    static constexpr std::array<double, 15> kZoomFactors = {
        0.05, 0.07, 0.1, 0.15, 0.2, 0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0, 5.0, 7.0, 10.0};
    static constexpr int kNaturalStep = 9;
    // The factor of `step`, clamped to steps 1 to 15.
    static double zoomFactor(int step);

    explicit TFRPicView(QWidget *parent = nullptr);

    // Shows the picture file and keeps its name in PicFileName (also when it cannot be shown).
    // True when shown. A missing file gives "没有找到文件:" and the name, a damaged one or one
    // too large a message naming it; then false, and the picture shown before stays.
    bool ShowPic(const QString &ImageFileName);

    // Sizes the frame: the picture's own size with `IsOriginalSize` (the step becomes 9), else
    // the picture's size times `Zoom`. The frame sits at the top of the area when higher than
    // it, at the left when wider, centred otherwise. The point at the area's centre stays put.
    void ShowImageFit(bool IsOriginalSize, double Zoom);

    QString PicFileName;
    int ZoomI() const { return mZoomI; }

    // Whether "上一张" and "下一张" may step through the shown file's folder.
    void setFolderBrowsing(bool on);

    // The commands of the toolbar.
    void zoomIn();
    void zoomOut();
    void showOriginalSize();
    void fitToWindow();
    void rotate();
    void showPrevious();
    void showNext();
    void print();

    // What "打印" does, given by the window the viewer lives in; "打印" is unavailable without.
    void setPrintHandler(std::function<void()> handler);

    // Paints the picture as shown (turned as shown) as large as it fits into `page`,
    // proportions kept, centred. False without a picture.
    bool paintPage(QPainter &painter, const QRectF &page) const;

    bool hasPicture() const { return !mPicture.isNull(); }
    // The picture as shown: decoded, upright, turned by rotation() quarter turns.
    const QImage &picture() const { return mPicture; }
    // Quarter turns clockwise of the picture shown, 0 to 3.
    int rotation() const { return mRotation; }
    bool followsArea() const { return mFollowArea; }
    PicViewArea *area() const { return mArea; }
    // The toolbar's command with this caption ("放大", "旋转" ...), or null.
    QAction *command(const QString &caption) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QAction *addCommand(const QString &caption, const QString &hint, void (TFRPicView::*slot)());
    void setZoomI(int step);
    // Sizes the frame for the present mode: fitted when following the area, else the step.
    void applySize(bool keepCentre);
    void sizeFrame(const QSize &size, bool keepCentre);
    void updateCommands();
    void findNeighbours();

    QToolBar *mToolBar = nullptr;
    PicViewArea *mArea = nullptr;
    QImage mPicture;
    int mZoomI = kNaturalStep;
    int mRotation = 0;
    bool mFollowArea = true;
    bool mFolderBrowsing = false;
    QString mPrevious;  // the neighbours of PicFileName in its folder, when browsing
    QString mNext;
    std::function<void()> mPrintHandler;
};

} // namespace lumora::media::ui
