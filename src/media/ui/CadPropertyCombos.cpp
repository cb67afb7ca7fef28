/*
 * Fills combo boxes with colour, linetype and lineweight choices, each item carrying its value as
 * data, and selects a value in them. `select` works on any box filled here; "*多种*" stands for
 * several values and is added or removed as the value requires. Colour swatches are built once and
 * shared.
 */
#include "media/ui/CadPropertyCombos.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadRenderer.h"

#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace lumora::media::ui {

namespace {

const QString kVarious = QStringLiteral("*多种*");

QIcon makeSwatch(int color)
{
    QPixmap pixmap(12, 12);
    // Colour 7 is painted white, and the 1-pixel black border keeps it visible on a light list.
    // `drawRect` at 11 reaches the last pixel column and row.
    pixmap.fill(color == 7 ? QColor(Qt::white) : cad::CadRenderer::paletteColor(color));
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

// Made once: a layer table fills a colour list for every row.
const QIcon &swatch(int color)
{
    // Built on first use. Index 0 stays an empty icon, and `clamp` maps any out-of-range colour to
    // 0 or 255.
    static const QVector<QIcon> icons = [] {
        QVector<QIcon> all(256);
        for (int c = 1; c <= 255; ++c)
            all[c] = makeSwatch(c);
        return all;
    }();
    return icons[std::clamp(color, 0, 255)];
}

} // namespace

QString CadPropertyCombos::colorName(int color)
{
    static const char *const names[] = {"红", "黄", "绿", "青", "蓝", "洋红", "白"};
    if (color == 256)
        return QStringLiteral("随层");
    if (color == 0)
        return QStringLiteral("随块");
    if (color >= 1 && color <= 7)
        return QString::fromUtf8(names[color - 1]);
    return QStringLiteral("颜色 %1").arg(color);
}

void CadPropertyCombos::fillColors(QComboBox *box, bool byLayer)
{
    box->clear();
    if (byLayer) {
        box->addItem(colorName(256), 256);
        box->addItem(colorName(0), 0);
    }
    for (int c = 1; c <= 255; ++c)
        box->addItem(swatch(c), colorName(c), c);
}

void CadPropertyCombos::fillLinetypes(QComboBox *box, const cad::CadDrawing &drawing, bool byLayer)
{
    box->clear();
    if (byLayer) {
        box->addItem(QStringLiteral("随层"), QStringLiteral("BYLAYER"));
        box->addItem(QStringLiteral("随块"), QStringLiteral("BYBLOCK"));
    }
    // Table entries named BYLAYER or BYBLOCK, in any case, are skipped; the two logical choices
    // appear only through `byLayer`.
    for (const cad::CadLinetype &lt : drawing.linetypes()) {
        if (lt.name.compare(QLatin1String("BYLAYER"), Qt::CaseInsensitive) == 0
            || lt.name.compare(QLatin1String("BYBLOCK"), Qt::CaseInsensitive) == 0)
            continue;
        box->addItem(lt.name, lt.name);
    }
}

void CadPropertyCombos::fillLineweights(QComboBox *box, bool byLayer)
{
    box->clear();
    if (byLayer) {
        box->addItem(QStringLiteral("随层"), -1);
        box->addItem(QStringLiteral("随块"), -2);
    }
    box->addItem(QStringLiteral("默认"), -3);
    for (int w : {0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211})
        box->addItem(QStringLiteral("%1 mm").arg(w / 100.0, 0, 'f', 2), w);
}

void CadPropertyCombos::select(QComboBox *box, const QVariant &value)
{
    const int various = box->findText(kVarious);
    if (!value.isValid()) {
        if (various < 0)
            box->insertItem(0, kVarious);
        box->setCurrentIndex(box->findText(kVarious));
        return;
    }
    if (various >= 0)
        box->removeItem(various);
    int index = -1;
    for (int i = 0; i < box->count() && index < 0; ++i) {
        const QVariant data = box->itemData(i);
        // Strings match without regard to case, so a stored "continuous" finds the "CONTINUOUS"
        // item. Other values must be equal.
        if (value.typeId() == QMetaType::QString
                ? data.toString().compare(value.toString(), Qt::CaseInsensitive) == 0
                : data == value)
            index = i;
    }
    if (index < 0) {
        box->addItem(value.toString(), value);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

} // namespace lumora::media::ui
