#pragma once

#include <QDialog>
#include <QRect>

class QLineEdit;

namespace lumora {

// "图片大小(像素)": the position and size of the floating picture last selected, in four
// digit-only boxes "左：", "顶：", "高：", "宽：", each holding what its label says (x, y, height,
// width). "确认" closes with OK, "取消" without.
class TPictureSizeForm : public QDialog
{
    Q_OBJECT

public:
    explicit TPictureSizeForm(const QRect &geometry, QWidget *parent = nullptr);
    // What the boxes hold; width and height at least 1.
    QRect geometryValue() const;
    QLineEdit *leftEdit() const { return mLeft; }
    QLineEdit *topEdit() const { return mTop; }
    QLineEdit *heightEdit() const { return mHeight; }
    QLineEdit *widthEdit() const { return mWidth; }

private:
    QLineEdit *mLeft = nullptr;
    QLineEdit *mTop = nullptr;
    QLineEdit *mHeight = nullptr;
    QLineEdit *mWidth = nullptr;
};

} // namespace lumora
