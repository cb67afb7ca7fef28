/*
 * Shows one decoded picture in a PicViewArea under a toolbar whose actions are created, and later
 * found, by their captions. ShowPic decodes a file, resets the rotation and sizes the frame
 * through applySize, which fits the picture to the area while mFollowArea is set and otherwise
 * applies the zoom step. The zoom commands and the natural size clear mFollowArea, and fitToWindow
 * sets it. Changes of step, print handler or neighbours go through updateCommands to enable the
 * actions, and the neighbours come from PictureFolder only while folder browsing is on.
 */
#include "media/ui/TFRPicView.h"

#include "media/PictureDecoder.h"
#include "media/PictureFolder.h"
#include "media/ui/PicViewArea.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QKeyEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace lumora::media::ui {

namespace {

// A frame edge beyond this is not drawn any better and would overflow the scroll ranges.
constexpr qint64 kMaxFrameEdge = 1 << 24;

int frameEdge(double length)
{
    // Truncates and clamps to 1..kMaxFrameEdge, so a tiny zoom never yields an empty frame: a
    // 10-pixel edge at 0.05 gives 0.5, which becomes 1.
    return int(std::clamp<qint64>(qint64(std::trunc(length)), 1, kMaxFrameEdge));
}

} // namespace

double TFRPicView::zoomFactor(int step)
{
    // Out-of-range steps take the nearest end: 0 gives 0.05 and 20 gives 10.0.
    return kZoomFactors[std::clamp(step, 1, int(kZoomFactors.size())) - 1];
}

TFRPicView::TFRPicView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FRPicView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    mToolBar = new QToolBar(this);
    mToolBar->setObjectName(QStringLiteral("PicToolBar"));
    mToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addCommand(QStringLiteral("放大"), QStringLiteral("放大"), &TFRPicView::zoomIn);
    addCommand(QStringLiteral("缩小"), QStringLiteral("缩小"), &TFRPicView::zoomOut);
    addCommand(QStringLiteral("原图尺寸"), QStringLiteral("原图尺寸"), &TFRPicView::showOriginalSize);
    addCommand(QStringLiteral("适应窗口"), QStringLiteral("适应窗口大小"), &TFRPicView::fitToWindow);
    mToolBar->addSeparator();
    addCommand(QStringLiteral("打印"), QStringLiteral("打印图片"), &TFRPicView::print);
    mToolBar->addSeparator();
    addCommand(QStringLiteral("旋转"), QStringLiteral("顺时针旋转90度(只旋转显示和打印，不改动文件)"),
               &TFRPicView::rotate);
    addCommand(QStringLiteral("上一张"), QStringLiteral("同一文件夹中的上一张图片"),
               &TFRPicView::showPrevious);
    addCommand(QStringLiteral("下一张"), QStringLiteral("同一文件夹中的下一张图片"),
               &TFRPicView::showNext);
    layout->addWidget(mToolBar);

    mArea = new PicViewArea(this);
    layout->addWidget(mArea, 1);
    connect(mArea, &PicViewArea::areaResized, this, [this] {
        // Only a following frame tracks the area; a zoomed frame keeps its size when the window is
        // resized.
        if (mFollowArea)
            applySize(false);
    });
    setFocusProxy(mArea);
    // Sets the enablement before any picture: print and rotate start disabled, and zooming starts
    // from the natural step 9.
    updateCommands();
}

QAction *TFRPicView::addCommand(const QString &caption, const QString &hint,
                                void (TFRPicView::*slot)())
{
    QAction *action = mToolBar->addAction(caption);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return action;
}

QAction *TFRPicView::command(const QString &caption) const
{
    for (QAction *action : mToolBar->actions()) {
        if (!action->isSeparator() && action->text() == caption)
            return action;
    }
    return nullptr;
}

bool TFRPicView::ShowPic(const QString &ImageFileName)
{
    // The name is stored before decoding, so after a failure PicFileName names the failed file
    // while mPicture still holds the previous picture.
    PicFileName = ImageFileName;
    PictureDecoder::Result decoded = PictureDecoder::decode(ImageFileName);
    if (!decoded.ok()) {
        // The neighbours follow the name even so: "下一张" steps past a damaged file.
        findNeighbours();
        Msg::error(decoded.message);
        return false;
    }
    mPicture = std::move(decoded.image);
    // A new picture starts upright; applySize then either fits it or applies the current step with
    // the area scrolled to the top left.
    mRotation = 0;
    mArea->setPicture(mPicture);
    applySize(false);
    findNeighbours();
    return true;
}

void TFRPicView::ShowImageFit(bool IsOriginalSize, double Zoom)
{
    // The step is set even without a picture, so later zoom commands start from the natural size.
    if (IsOriginalSize) {
        setZoomI(kNaturalStep);
        Zoom = 1.0;
    }
    if (mPicture.isNull())
        return;
    sizeFrame(QSize(frameEdge(Zoom * mPicture.width()), frameEdge(mPicture.height() * Zoom)), true);
}

void TFRPicView::sizeFrame(const QSize &size, bool keepCentre)
{
    mArea->setFrameSize(size, keepCentre);
}

void TFRPicView::applySize(bool keepCentre)
{
    if (mPicture.isNull())
        return;
    if (mFollowArea) {
        // Example: a 4000×3000 picture in an 800×500 viewport gives 666×500 (integer scaling); an
        // empty viewport gives an invalid size and so an empty frame.
        const QSize fitted = mPicture.size().scaled(mArea->viewport()->size(), Qt::KeepAspectRatio);
        sizeFrame(fitted.isEmpty() ? QSize() : fitted, false);
        return;
    }
    const double zoom = zoomFactor(mZoomI);
    sizeFrame(QSize(frameEdge(zoom * mPicture.width()), frameEdge(mPicture.height() * zoom)),
              keepCentre);
}

void TFRPicView::setZoomI(int step)
{
    mZoomI = std::clamp(step, 1, int(kZoomFactors.size()));
    updateCommands();
}

void TFRPicView::zoomIn()
{
    if (mZoomI >= int(kZoomFactors.size()))
        return;
    // Leaving follow mode keeps the step: from a fitted frame at step 9, zoom in goes to step 10
    // (factor 1.5), whatever size the fitted frame had.
    mFollowArea = false;
    setZoomI(mZoomI + 1);
    ShowImageFit(false, zoomFactor(mZoomI));
}

void TFRPicView::zoomOut()
{
    if (mZoomI <= 1)
        return;
    mFollowArea = false;
    setZoomI(mZoomI - 1);
    ShowImageFit(false, zoomFactor(mZoomI));
}

void TFRPicView::showOriginalSize()
{
    mFollowArea = false;
    ShowImageFit(true, 1.0);
}

void TFRPicView::fitToWindow()
{
    mFollowArea = true;
    applySize(false);
}

void TFRPicView::rotate()
{
    if (mPicture.isNull())
        return;
    // The turn is applied to the kept picture itself, so turns accumulate and mRotation counts
    // them modulo 4. The area gets the turned copy, dropping its halvings, and the point at the
    // centre stays.
    mPicture = mPicture.transformed(QTransform().rotate(90));
    mRotation = (mRotation + 1) % 4;
    mArea->setPicture(mPicture);
    applySize(true);
}

void TFRPicView::setFolderBrowsing(bool on)
{
    mFolderBrowsing = on;
    findNeighbours();
}

void TFRPicView::showPrevious()
{
    if (!mPrevious.isEmpty())
        ShowPic(mPrevious);
}

void TFRPicView::showNext()
{
    if (!mNext.isEmpty())
        ShowPic(mNext);
}

void TFRPicView::setPrintHandler(std::function<void()> handler)
{
    mPrintHandler = std::move(handler);
    updateCommands();
}

void TFRPicView::print()
{
    if (mPrintHandler && !mPicture.isNull())
        mPrintHandler();
}

bool TFRPicView::paintPage(QPainter &painter, const QRectF &page) const
{
    if (mPicture.isNull() || page.isEmpty())
        return false;
    // Example: a 400×400 picture on an 800×600 page becomes 600×600, placed at x + 100.
    QSizeF size = QSizeF(mPicture.size()).scaled(page.size(), Qt::KeepAspectRatio);
    const QRectF target(page.x() + (page.width() - size.width()) / 2,
                        page.y() + (page.height() - size.height()) / 2, size.width(),
                        size.height());
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, mPicture);
    painter.restore();
    return true;
}

void TFRPicView::findNeighbours()
{
    // Without browsing or a name, both neighbours are cleared, which disables 上一张 and 下一张.
    if (mFolderBrowsing && !PicFileName.isEmpty()) {
        mPrevious = PictureFolder::neighbour(PicFileName, -1);
        mNext = PictureFolder::neighbour(PicFileName, +1);
    } else {
        mPrevious.clear();
        mNext.clear();
    }
    updateCommands();
}

void TFRPicView::updateCommands()
{
    const auto enable = [this](const QString &caption, bool on) {
        if (QAction *action = command(caption))
            action->setEnabled(on);
    };
    // The captions must match those given in the constructor; command() returns null for any
    // other, and that action is then left as it is.
    enable(QStringLiteral("放大"), mZoomI < int(kZoomFactors.size()));
    enable(QStringLiteral("缩小"), mZoomI > 1);
    enable(QStringLiteral("打印"), hasPicture() && bool(mPrintHandler));
    enable(QStringLiteral("旋转"), hasPicture());
    enable(QStringLiteral("上一张"), !mPrevious.isEmpty());
    enable(QStringLiteral("下一张"), !mNext.isEmpty());
}

void TFRPicView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        zoomIn();
        break;
    case Qt::Key_Minus:
        zoomOut();
        break;
    // In follow mode only the step becomes 9, so the next zoom command starts from the natural
    // size; otherwise the frame takes the natural size about the centre.
    case Qt::Key_Slash:
        // The natural step, but a frame that follows the area keeps following it.
        if (mFollowArea)
            setZoomI(kNaturalStep);
        else
            ShowImageFit(true, 1.0);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace lumora::media::ui
