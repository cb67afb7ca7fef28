/*
 * Implements the colour button and a helper that fills a combo box with line styles. The button
 * keeps one colour as a 0x00BBGGRR integer or -1. Every change, whether from the menu's default
 * entry, the colour dialog or a caller, goes through setColor, which redraws the swatch and emits
 * colorChanged only when the value really changes.
 */
#include "cell/view/ColorButton.h"

#include "cell/render/SheetPainter.h"

#include <QColorDialog>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPixmap>

namespace lumora::cell {

ColorButton::ColorButton(const QString &defaultText, QWidget *parent)
    : QPushButton(parent),
      mDefaultText(defaultText.isEmpty() ? QStringLiteral("自动") : defaultText)
{
    auto *menu = new QMenu(this);
    menu->addAction(mDefaultText, this, [this] { setColor(-1); });
    menu->addAction(QStringLiteral("其他颜色..."), this, &ColorButton::choose);
    setMenu(menu);
    setMinimumWidth(110);
    setColor(-1);
}

void ColorButton::setColor(int color)
{
    // Values outside -1 … 0xFFFFFF fall back to -1, so 0x1000000 shows the default text.
    if (color < -1 || color > 0xFFFFFF)
        color = -1;
    const bool changed = color != mColor;
    mColor = color;
    if (color < 0) {
        setIcon(QIcon());
        setText(mDefaultText);
    } else {
        QPixmap swatch(28, 14);
        swatch.fill(SheetPainter::fromColorRef(color));
        QPainter painter(&swatch);
        painter.setPen(Qt::gray);
        // The border is drawn at 27 × 13 so its edges land on the last pixel row and column of the
        // 28 × 14 pixmap.
        painter.drawRect(0, 0, 27, 13);
        painter.end();
        setIcon(QIcon(swatch));
        setIconSize(swatch.size());
        setText(QString());
    }
    if (changed)
        emit colorChanged(color);
}

void ColorButton::choose()
{
    // With no colour yet, the dialog starts at black. A cancelled dialog returns an invalid colour
    // and leaves mColor as it was.
    const QColor start = mColor < 0 ? QColor(Qt::black) : SheetPainter::fromColorRef(mColor);
    const QColor chosen = QColorDialog::getColor(start, window(), QStringLiteral("颜色"));
    if (chosen.isValid())
        setColor(SheetPainter::toColorRef(chosen));
}

void fillLineStyles(QComboBox *box)
{
    const char *names[] = {"细线", "实线", "中粗线", "粗线", "虚线",
                           "点线", "点划线", "双点划线", "双线"};
    // Each item's data is the style number 1 … 9, and names[style - 1] is its label.
    for (int style = 1; style <= 9; ++style)
        box->addItem(QString::fromUtf8(names[style - 1]), style);
}

} // namespace lumora::cell
