/*
 * Measures TEXT and MTEXT entities the way the renderer lays them out. One Metrics object, built
 * once and shared, measures in the renderer's CJK family at 100 pixels, or gives fixed estimates
 * when there is no GUI application. localBox scales those 100-pixel measures so the cap height
 * equals the entity's height. outline rotates that box about the anchor into drawing coordinates,
 * so anchor, localBox and outline all work in one frame.
 */
#include "media/cad/CadTextBox.h"

#include "media/cad/CadRenderer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QStringList>

#include <cmath>
#include <memory>
#include <numbers>

namespace lumora::media::cad {

namespace {

// Measures in the renderer's font at 100 pixels, or estimates when no fonts can be measured.
class Metrics
{
public:
    // Fonts can only be measured when a QGuiApplication exists; otherwise mFm stays null and every
    // getter returns an estimate.
    Metrics()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QFont font(CadRenderer::cjkFamily());
            font.setPixelSize(100);
            mFm = std::make_unique<QFontMetricsF>(font);
        }
    }
    // The fallback cap height and descent are in the same 100-pixel units as the font, so the
    // height/cap ratio in localBox scales measured and estimated boxes alike.
    double capHeight() const { return mFm ? mFm->capHeight() : 70; }
    double descent() const { return mFm ? mFm->descent() : 20; }
    double advance(const QString &s) const
    {
        if (mFm)
            return mFm->horizontalAdvance(s);
        double w = 0;
        // Code points from U+2E80 up count as a full 100-pixel em, all others 55; e.g. "AB" plus
        // one CJK character gives 55 + 55 + 100 = 210.
        for (const QChar c : s)
            w += c.unicode() >= 0x2E80 ? 100 : 55;
        return w;
    }

private:
    std::unique_ptr<QFontMetricsF> mFm;
};

// A function-local static, so the QGuiApplication check runs only on first use; if the first call
// comes before the application exists, every later call keeps estimating.
const Metrics &metrics()
{
    static const Metrics m;
    return m;
}

} // namespace

QPointF CadTextBox::anchor(const CadEntity &e)
{
    // A TEXT with a nonzero hAlign and a second point is placed by that point; MTEXT and
    // everything else use the first point, or a default vertex when there are none.
    const CadVertex at = e.kind == CadKind::Text && e.hAlign != 0 && e.points.size() > 1 ? e.points[1]
                                                                                      : e.points.value(0);
    return QPointF(at.x, at.y);
}

QRectF CadTextBox::localBox(const CadEntity &e)
{
    // The !(height > 0) form also rejects NaN; the null rectangle returned here makes outline
    // return an empty polygon.
    if (e.text.isEmpty() || !(e.height > 0) || !std::isfinite(e.height) || e.points.isEmpty())
        return {};
    const Metrics &m = metrics();
    const double cap = m.capHeight();
    // k converts 100-pixel font units to drawing units; e.g. with height 2.5 and cap 70, k is
    // about 0.0357.
    const double k = e.height / cap;
    // Painter coordinates of the renderer (y down, baseline of the first line at `y`).
    double left = 0, right = 0, top = 0, bottom = 0;
    if (e.kind == CadKind::MText) {
        const QStringList lines = e.text.split(QLatin1Char('\n'));
        double w = 0;
        for (const QString &line : lines)
            w = std::max(w, m.advance(line));
        // Attachments 1..9 run in rows of three (top, middle, bottom) and, within a row, left,
        // centre, right; any other flags value falls back to 1.
        const int attach = e.flags >= 1 && e.flags <= 9 ? e.flags : 1;
        // Lines are 5/3 of a cap height apart, so three lines span cap + 2 · cap · 5/3, about 4.33
        // caps.
        const double total = cap + (lines.size() - 1) * cap * 5 / 3;
        double shift = 0;
        if (attach >= 4 && attach <= 6)
            shift = total / 2;
        else if (attach >= 7)
            shift = total;
        // attach % 3 gives 1 for left, 2 for centre and 0 for right; e.g. attach 6 (middle right)
        // moves the box left by its full width and up by half its height.
        left = attach % 3 == 2 ? -w / 2 : attach % 3 == 0 ? -w : 0;
        right = left + w;
        top = -shift - cap * 0.2;
        bottom = total - shift + m.descent();
    } else {
        const double w = m.advance(e.text) * e.widthFactor;
        left = (e.hAlign == 1 || e.hAlign == 4) ? -w / 2 : e.hAlign == 2 ? -w : 0;
        right = left + w;
        double y = 0;
        // hAlign 4 is centred vertically as vAlign 2 is; vAlign 3 puts the anchor at cap height,
        // and vAlign 1 puts it at the descent line below the baseline.
        if (e.vAlign == 2 || e.hAlign == 4)
            y = cap / 2;
        else if (e.vAlign == 3)
            y = cap;
        else if (e.vAlign == 1)
            y = -m.descent();
        top = y - cap * 1.2;  // CJK glyphs stand a little above the capitals
        bottom = y + m.descent();
    }
    if (left > right)
        std::swap(left, right);
    // Painter y runs down, so top and bottom are negated and swapped to give y up, and every edge
    // is scaled by k.
    return QRectF(QPointF(left * k, -bottom * k), QPointF(right * k, -top * k));
}

QPolygonF CadTextBox::outline(const CadEntity &e)
{
    const QRectF box = localBox(e);
    if (box.isNull())
        return {};
    const QPointF a = anchor(e);
    const double r = e.rotation * std::numbers::pi / 180;
    const double c = std::cos(r), s = std::sin(r);
    auto at = [&](double x, double y) { return QPointF(a.x() + x * c - y * s, a.y() + x * s + y * c); };
    return {at(box.left(), box.top()), at(box.right(), box.top()), at(box.right(), box.bottom()),
            at(box.left(), box.bottom())};
}

} // namespace lumora::media::cad
