#pragma once

#include <QString>

#include <array>

namespace lumora {

class TAppIni;

// The values of the options window ("系统设置") as its fields show them, and the rules that
// carry them between the fields and the settings. No widgets: the window fills its controls
// from fromSettings(), gives the controls' values back in a SystemOptions and calls applyTo().
//
// Margins are shown in whole millimetres while the settings hold tenths of a millimetre; a
// margin whose field still shows what it was opened with keeps the stored value, so a stored
// 205 is not rounded away by opening and closing the window. The axis format is shown as
// AxisBegin + "1" + AxisEnd and must hold a "1" with some text before it: with nothing before
// the "1" every typed text would count as an axis number in the table editor.
struct SystemOptions
{
    enum Side { Left, Top, Right, Bottom };

    static constexpr int kMaxMarginMm = 999;
    static constexpr int kMinBackupMinutes = 3;
    static constexpr int kMaxBackupMinutes = 120;
    // The margins (millimetres) "缺省(&D)" puts into the fields: left, top, right, bottom.
    static constexpr std::array<int, 4> kDefaultMarginsMm{15, 15, 1, 1};

    // The message for an axis format that cannot be used.
    static QString axisFormatMessage();

    bool UpdataCelHand = true;
    bool UpdataDate = false;
    bool UpdataCelPrintMargin = true;
    std::array<int, 4> marginsMm{};
    bool JYPanGB = true;
    bool ZDPingDing = true;
    QString axisFormat;
    int backupMinutes = 30;
    bool AutoUpdate = false;

    // The fields as the window opens them.
    static SystemOptions fromSettings(const TAppIni &ini);
    // "缺省(&D)": the default margins, "新建表时填写表头" and "输入数据时检验批自动评定";
    // nothing else changes.
    void setDefaults();
    // Writes the fields into the settings (margins and interval clamped to their ranges).
    // False, with the message in `refusal` and the settings untouched, when the axis format
    // cannot be used. BRegOCX and every setting the window does not show stay as they are.
    bool applyTo(TAppIni &ini, QString *refusal = nullptr) const;

    // A stored margin (tenths of a millimetre) in whole millimetres, as its field shows it.
    static int shownMargin(int tenths);
    static int clampMargin(int millimetres);
    // Splits an axis format at its first "1": false when it has no "1" or nothing before it.
    static bool splitAxisFormat(const QString &format, QString *begin, QString *end);
};

} // namespace lumora
