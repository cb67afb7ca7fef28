/*
 * Carries the options window's values to and from TAppIni. fromSettings() converts stored tenths
 * of a millimetre to shown millimetres and joins the axis parts around a "1". applyTo() validates
 * the axis format before writing anything, then stores the margins and the backup interval clamped
 * to their ranges.
 */
#include "base/SystemOptions.h"

#include "base/TAppIni.h"

#include <cmath>

namespace lumora {

QString SystemOptions::axisFormatMessage()
{
    return QStringLiteral("请输入以1为前后分界的轴线号输入格式,如:{1}或[1]、((1))");
}

SystemOptions SystemOptions::fromSettings(const TAppIni &ini)
{
    SystemOptions o;
    o.UpdataCelHand = ini.UpdataCelHand;
    o.UpdataDate = ini.UpdataDate;
    o.UpdataCelPrintMargin = ini.UpdataCelPrintMargin;
    o.marginsMm = {shownMargin(ini.marginLeft()), shownMargin(ini.marginTop()),
                   shownMargin(ini.marginRight()), shownMargin(ini.marginBottom())};
    o.JYPanGB = ini.JYPanGB;
    o.ZDPingDing = ini.ZDPingDing;
    o.axisFormat = ini.AxisBegin + QLatin1Char('1') + ini.AxisEnd;
    o.backupMinutes = TAppIni::clampBackupMinutes(ini.BacukFileTime);
    o.AutoUpdate = ini.AutoUpdate;
    return o;
}

void SystemOptions::setDefaults()
{
    marginsMm = kDefaultMarginsMm;
    UpdataCelHand = true;
    ZDPingDing = true;
}

bool SystemOptions::applyTo(TAppIni &ini, QString *refusal) const
{
    QString begin;
    QString end;
    // Checked first, so a refused format leaves every setting untouched.
    if (!splitAxisFormat(axisFormat, &begin, &end)) {
        if (refusal)
            *refusal = axisFormatMessage();
        return false;
    }
    const std::array<int, 4> stored{ini.marginLeft(), ini.marginTop(), ini.marginRight(),
                                    ini.marginBottom()};
    std::array<int, 4> margins{};
    for (int side = 0; side < 4; ++side) {
        const int shown = clampMargin(marginsMm[side]);
        // A field left as opened keeps the stored tenths: stored 205 shows 21 (lround rounds 20.5
        // away from zero), and 21 writes 205 back. A changed field of 30 writes 300.
        margins[side] = shown == shownMargin(stored[side]) ? stored[side] : shown * 10;
    }
    ini.setMargins(margins[Left], margins[Top], margins[Right], margins[Bottom]);
    ini.UpdataCelHand = UpdataCelHand;
    ini.UpdataDate = UpdataDate;
    ini.UpdataCelPrintMargin = UpdataCelPrintMargin;
    ini.JYPanGB = JYPanGB;
    ini.ZDPingDing = ZDPingDing;
    ini.AxisBegin = begin;
    ini.AxisEnd = end;
    ini.BacukFileTime = TAppIni::clampBackupMinutes(backupMinutes);
    ini.AutoUpdate = AutoUpdate;
    return true;
}

int SystemOptions::shownMargin(int tenths)
{
    return clampMargin(int(std::lround(tenths / 10.0)));
}

int SystemOptions::clampMargin(int millimetres)
{
    return qBound(0, millimetres, kMaxMarginMm);
}

bool SystemOptions::splitAxisFormat(const QString &format, QString *begin, QString *end)
{
    const qsizetype at = format.indexOf(QLatin1Char('1'));
    // at is 0 when nothing comes before the "1" and -1 when there is no "1". Example: "((1))"
    // gives begin "((" and end "))".
    if (at <= 0)
        return false;
    *begin = format.left(at);
    *end = format.mid(at + 1);
    return true;
}

} // namespace lumora
