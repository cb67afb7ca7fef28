#pragma once

#include <QRect>
#include <QString>

#include <array>
#include <memory>

class QSettings;

namespace lumora {

// The user's preferences and working state between runs. One object lives for the whole run:
// creating it reads every value, destroying it writes every value back; in between every part
// of the program reads and changes the fields directly and nothing is written.
//
// The values live in an INI file in the user's configuration folder, in the section
// "Software/<program title>/recentProjectSectionV4", under the value names the program has
// always used. A value that is missing or cannot be read keeps its default, so a damaged file
// starts the program with defaults, never with garbage.
class TAppIni
{
public:
    static constexpr int kListSize = 10;

    // Reads the settings from the user's configuration file. `screenWidth` gives the default
    // tree width (40 % of it); `appRoot` is written as "AppPath".
    TAppIni(int screenWidth, const QString &appRoot);
    // Reads from and writes to the INI file `iniFile` instead (tests, a second configuration).
    TAppIni(const QString &iniFile, int screenWidth, const QString &appRoot);
    ~TAppIni();
    TAppIni(const TAppIni &) = delete;
    TAppIni &operator=(const TAppIni &) = delete;

    // Writes every value back; false when the file could not be written.
    bool save();
    // Writes only the recent projects ("FileList0" … "FileList9") at once, so that a run that
    // ends without a normal exit still leaves them; false when the file could not be written.
    bool saveRecentProjects();

    // Where the values are stored.
    QString fileName() const;
    // The section holding the values: "Software/<program title>/recentProjectSectionV4".
    QString sKeyName() const { return mKeyName; }

    // The automatic-backup interval in minutes, limited to 3 … 120.
    static int clampBackupMinutes(int minutes);

    // Stored values.
    QString NearFile;
    std::array<QString, kListSize> FileList;
    std::array<QString, kListSize> TVsearchWord;
    int WorkingMode = 0;
    int TV_TemplateWidth = 0;
    QRect MarginRect; // left, top, right, bottom in tenths of a millimetre (x, y, width, height)
    int BacukFileTime = 30;
    bool CanChangCel = false;
    bool UpdataCelHand = true;
    bool UpdataCelPrintMargin = true;
    bool ZDPingDing = true;
    bool SuperMan = false;
    bool JYPanGB = true;
    bool BRegOCX = true;
    bool UpdataDate = false;
    bool LockTVWidth = false;
    bool LockTVStyle = false;
    bool AutoUpdate = false;
    QString AxisBegin = QStringLiteral("[");
    QString AxisEnd = QStringLiteral("]");
    QString FootL;
    QString FootM;
    QString FootR;
    // The team server last used, as a libpq connection string without a password.
    QString LastServer;

    // Values that are not stored.
    bool FileListVisible = true;
    int CURPJID = 0;

    // The print margins a new table gets until the user sets others (tenths of a millimetre).
    // Every installed form fits one page with them (the form compiler checks it).
    static constexpr int kDefMarginLeft = 200;
    static constexpr int kDefMarginTop = 130;
    static constexpr int kDefMarginRight = 60;
    static constexpr int kDefMarginBottom = 150;

    // Default margins as the four sides (tenths of a millimetre).
    int marginLeft() const { return MarginRect.x(); }
    int marginTop() const { return MarginRect.y(); }
    int marginRight() const { return MarginRect.width(); }
    int marginBottom() const { return MarginRect.height(); }
    void setMargins(int left, int top, int right, int bottom) { MarginRect = QRect(left, top, right, bottom); }

    // The settings object of the running program (set by the main window).
    static TAppIni *instance();
    static void setInstance(TAppIni *ini);

private:
    void load(int screenWidth, const QString &appRoot);
    QString key(const QString &name) const;

    std::unique_ptr<QSettings> mSettings;
    QString mKeyName;
};

} // namespace lumora
