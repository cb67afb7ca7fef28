#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace lumora {

// The screen capture window: a small window on top of everything, 190 pixels from the screen's
// right edge and 25 from the top, "在此双击或右键 开始截取屏幕内容", with the menu "开始截屏" and
// "退出". Starting moves it off screen, lets the screen settle, and runs CameraSubArea(): a still
// of the whole screen is shown full screen, the user draws a rectangle with the mouse (Esc
// cancels); the area goes to the clipboard too. On Wayland, or when the grab comes back empty
// or all black, the desktop portal takes the picture (ScreenshotPortal: the user picks the area
// in the portal's window); when no portal answers, "当前桌面不允许截取屏幕，请用系统截图工具保存
// 图片后插入" and nothing. A captured area is handed to `captured`, which puts it into the table.
class TCameraForm : public QWidget
{
    Q_OBJECT

public:
    explicit TCameraForm(QWidget *parent = nullptr);

    // Lets the user mark an area of the screen; the area, or a null image when cancelled or
    // refused (`refused` tells which).
    static QImage CameraSubArea(bool *refused = nullptr);
    // True when a grab holds nothing but black (or nothing at all).
    static bool isBlank(const QImage &image);
    // Grabs the whole screen; empty: the primary screen's grab (none on Wayland). Tests stand in
    // a desktop that hands out black grabs.
    static inline std::function<QPixmap()> grabScreen;

    void startCapture();
    std::function<void(const QImage &)> captured;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void placeAtCorner();
};

} // namespace lumora
