#include "cell/render/CellFontResolver.h"

#include <QFontDatabase>
#include <QHash>
#include <QMutex>
#include <QPaintDevice>

namespace lumora::cell {

namespace {

// Windows face names found in forms, Chinese and English spellings, compared without case.
const QStringList &windowsCjkNames()
{
    static const QStringList names{
        QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"), QStringLiteral("黑体"), QStringLiteral("SimHei"),
        QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"),
        QStringLiteral("KaiTi_GB2312"), QStringLiteral("仿宋"), QStringLiteral("仿宋_GB2312"),
        QStringLiteral("FangSong"), QStringLiteral("FangSong_GB2312"), QStringLiteral("隶书"),
        QStringLiteral("LiSu"), QStringLiteral("幼圆"), QStringLiteral("YouYuan"),
        QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
        QStringLiteral("华文宋体"), QStringLiteral("华文楷体"), QStringLiteral("华文仿宋"),
        QStringLiteral("华文细黑"), QStringLiteral("STSong"), QStringLiteral("STKaiti"),
        QStringLiteral("STFangsong"), QStringLiteral("STXihei"), QStringLiteral("MingLiU"),
        QStringLiteral("PMingLiU")};
    return names;
}

const QStringList &cjkCandidates()
{
    static const QStringList names{QStringLiteral("WenQuanYi Zen Hei"),
                                   QStringLiteral("WenQuanYi Zen Hei Sharp"),
                                   QStringLiteral("Noto Sans CJK SC"),
                                   QStringLiteral("Noto Serif CJK SC"),
                                   QStringLiteral("Droid Sans Fallback")};
    return names;
}

bool isWindowsCjkName(const QString &name)
{
    for (const QString &n : windowsCjkNames())
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool installed(const QString &family)
{
    static QMutex mutex;
    static QHash<QString, bool> known;
    QMutexLocker lock(&mutex);
    auto it = known.constFind(family);
    if (it != known.constEnd())
        return *it;
    const bool has = QFontDatabase::hasFamily(family);
    known.insert(family, has);
    return has;
}

} // namespace

QString CellFontResolver::cjkFamily()
{
    for (const QString &f : cjkCandidates())
        if (installed(f))
            return f;
    return cjkCandidates().first();
}

QString CellFontResolver::family(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || isWindowsCjkName(trimmed))
        return cjkFamily();
    if (installed(trimmed))
        return trimmed;
    // A Latin face that is missing (Arial, Times New Roman …): the CJK face also carries Latin
    // letters, so a mixed form stays in one face and its texts stay searchable.
    return cjkFamily();
}

QStringList CellFontResolver::families(const QString &name)
{
    QStringList list{family(name)};
    for (const QString &f : cjkCandidates())
        if (!list.contains(f) && installed(f))
            list.append(f);
    return list;
}

QFont CellFontResolver::font(const QString &name, double points, int styleBits,
                             double pixelsPerMm, const QPaintDevice *device)
{
    QFont f;
    f.setFamilies(families(name));
    // Points → millimetres → pixels of the painter; QFont counts points against the device's
    // logical resolution, so the size is given back in the device's points.
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96.0;
    const double pixels = qBound(0.05, points, 4000.0) * 25.4 / 72.0 * pixelsPerMm;
    f.setPointSizeF(qMax(0.01, pixels * 72.0 / dpi));
    f.setBold(styleBits & 2);
    f.setItalic(styleBits & 4);
    f.setUnderline(styleBits & 8);
    f.setStrikeOut(styleBits & 16);
    // Metrics must scale linearly with the size, or text placed to the tenth of a millimetre
    // on paper would shift against what the screen shows.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

void CellFontResolver::installSubstitutions()
{
    const QStringList fallbacks = families(QString());
    for (const QString &n : windowsCjkNames())
        QFont::insertSubstitutions(n, fallbacks);
}

} // namespace lumora::cell
