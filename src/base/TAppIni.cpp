/*
 * Reads and writes the program's settings in an INI file through QSettings, with every key under
 * one section named from the settings title. Construction loads every field at once, filling
 * defaults, checking ranges and dropping repeated recent projects. save() writes everything back
 * and the destructor calls it, while saveRecentProjects() writes only the recent list. A
 * process-wide pointer, set through setInstance(), lets instance() reach the object in use.
 */
#include "base/TAppIni.h"

#include "base/AppInfo.h"

#include <QFileInfo>
#include <QSettings>

#include <cmath>

namespace lumora {

namespace {

// Null until setInstance(); instance() returns whatever was last set.
TAppIni *gInstance = nullptr;

// The range a stored print margin must lie in.
constexpr int kMaxMargin = 1000;
constexpr int kMinTreeWidth = 35;

QString listKey(const char *stem, int index)
{
    return QString::fromLatin1(stem) + QString::number(index);
}

} // namespace

// Uses the per-user INI location for organization and application "Lumora"; the other constructor
// takes an explicit file path.
TAppIni::TAppIni(int screenWidth, const QString &appRoot)
    : mSettings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Lumora"), QStringLiteral("Lumora")))
{
    load(screenWidth, appRoot);
}

TAppIni::TAppIni(const QString &iniFile, int screenWidth, const QString &appRoot)
    : mSettings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
    load(screenWidth, appRoot);
}

TAppIni::~TAppIni()
{
    // Every field is written back when the object is destroyed. The global pointer is cleared only
    // if it still points here.
    save();
    if (gInstance == this)
        gInstance = nullptr;
}

QString TAppIni::fileName() const
{
    return mSettings->fileName();
}

QString TAppIni::key(const QString &name) const
{
    return mKeyName + QLatin1Char('/') + name;
}

int TAppIni::clampBackupMinutes(int minutes)
{
    return qBound(3, minutes, 120);
}

void TAppIni::load(int screenWidth, const QString &appRoot)
{
    // Every key lies under this prefix, built from the settings title with "V4" appended, so a
    // different title reads and writes a different section.
    mKeyName = QStringLiteral("Software/%1/recentProjectSection").arg(AppInfo::settingsTitle())
               + QStringLiteral("V4");
    QSettings &s = *mSettings;

    // Typed readers: a value is taken only when it is there and reads as its type.
    auto readInt = [&](const char *name, int &field) {
        const QVariant v = s.value(key(QString::fromLatin1(name)));
        bool ok = false;
        // The stored text is trimmed before conversion, so " 12 " reads as 12. Text that is not an
        // integer leaves the field at its current value.
        const int n = v.toString().trimmed().toInt(&ok);
        if (v.isValid() && ok)
            field = n;
    };
    auto readBool = [&](const char *name, bool &field) {
        // Only 1, 0, true and false, in any letter case, change the field. Other text or a missing
        // key keeps the current value.
        const QString v = s.value(key(QString::fromLatin1(name))).toString().trimmed().toLower();
        if (v == QLatin1String("1") || v == QLatin1String("true"))
            field = true;
        else if (v == QLatin1String("0") || v == QLatin1String("false"))
            field = false;
    };
    auto readString = [&](const char *name, QString &field) {
        const QVariant v = s.value(key(QString::fromLatin1(name)));
        if (v.isValid())
            field = v.toString();
    };

    // JYPanGB is reset here and read again below. CURPJID and FileListVisible are not read from
    // the file at all.
    CURPJID = 0;
    JYPanGB = true;
    NearFile = s.value(key(QStringLiteral("NearFile"))).toString();
    FileListVisible = true;

    // Recent projects: kept in order without gaps; a file that exists is taken only once,
    // whatever the letter case of its name.
    int next = 0;
    // Each slot is kept unless it names an existing file already kept, compared in upper case;
    // empty and missing-file entries pass as they are. Example: existing "A.PST" then "a.pst"
    // keeps one entry, and later entries move up to close the gap.
    for (int i = 0; i < kListSize; ++i) {
        const QString value = s.value(key(listKey("FileList", i))).toString();
        bool pass = true;
        if (!value.isEmpty() && QFileInfo::exists(value)) {
            for (int j = 0; j < next; ++j) {
                if (FileList[j].toUpper() == value.toUpper()) {
                    pass = false;
                    break;
                }
            }
        }
        if (pass)
            FileList[next++] = value;
    }
    for (int i = 0; i < kListSize; ++i)
        TVsearchWord[i] = s.value(key(listKey("TVsearchWord", i))).toString();

    // The program's location is written on every load, before anything else is saved.
    s.setValue(key(QStringLiteral("AppPath")), appRoot);

    // The default tree width is 40% of the screen, so a width of 1920 gives 768. A stored value
    // replaces it, but never below 35.
    TV_TemplateWidth = int(std::lround(0.4 * screenWidth));
    WorkingMode = 0;
    readInt("WorkingMode", WorkingMode);
    if (WorkingMode < 0)
        WorkingMode = 0;
    readInt("TV_TemplateWidth", TV_TemplateWidth);
    TV_TemplateWidth = qMax(TV_TemplateWidth, kMinTreeWidth);
    readBool("CanChangCel", CanChangCel);
    readBool("UpdataCelHand", UpdataCelHand);
    readBool("UpdataCelPrintMargin", UpdataCelPrintMargin);
    readBool("ZDPingDing", ZDPingDing);

    int margins[4] = {kDefMarginLeft, kDefMarginTop, kDefMarginRight, kDefMarginBottom};
    const char *marginNames[4] = {"DefMarginLeft200", "DefMarginTop130", "DefMarginRight60",
                                  "DefMarginBottom150"};
    for (int i = 0; i < 4; ++i) {
        int m = margins[i];
        readInt(marginNames[i], m);
        // A stored margin outside 0 to 1000 tenths is ignored and the default kept, as is one that
        // is not a number.
        if (m >= 0 && m <= kMaxMargin)
            margins[i] = m;
    }
    setMargins(margins[0], margins[1], margins[2], margins[3]);

    readInt("BacukFileTime", BacukFileTime);
    readBool("SuperMan", SuperMan);
    readBool("JYPanGB", JYPanGB);
    readBool("RegOCX", BRegOCX);
    readBool("UpdataDate", UpdataDate);
    readBool("LockTVWidth", LockTVWidth);
    readBool("LockTVStyle", LockTVStyle);
    readBool("AutoUpdate", AutoUpdate);
    readString("AxisBegin", AxisBegin);
    readString("AxisEnd", AxisEnd);
    readString("FootL", FootL);
    readString("FootM", FootM);
    readString("FootR", FootR);
    readString("LastServer", LastServer);
}

bool TAppIni::save()
{
    QSettings &s = *mSettings;
    s.setValue(key(QStringLiteral("NearFile")), NearFile);
    s.setValue(key(QStringLiteral("LastServer")), LastServer);
    for (int i = 0; i < kListSize; ++i)
        s.setValue(key(listKey("FileList", i)), FileList[i]);
    // An empty search word leaves the stored one as it was.
    for (int i = 0; i < kListSize; ++i) {
        if (!TVsearchWord[i].isEmpty())
            s.setValue(key(listKey("TVsearchWord", i)), TVsearchWord[i]);
    }
    auto writeBool = [&](const char *name, bool value) {
        // Booleans are written as 1 and 0, which readBool reads back.
        s.setValue(key(QString::fromLatin1(name)), value ? 1 : 0);
    };
    auto writeInt = [&](const char *name, int value) {
        s.setValue(key(QString::fromLatin1(name)), value);
    };
    auto writeString = [&](const char *name, const QString &value) {
        s.setValue(key(QString::fromLatin1(name)), value);
    };
    writeInt("WorkingMode", WorkingMode);
    writeInt("TV_TemplateWidth", TV_TemplateWidth);
    writeBool("CanChangCel", CanChangCel);
    writeBool("UpdataCelHand", UpdataCelHand);
    writeBool("UpdataCelPrintMargin", UpdataCelPrintMargin);
    writeBool("ZDPingDing", ZDPingDing);
    writeInt("DefMarginLeft200", marginLeft());
    writeInt("DefMarginTop130", marginTop());
    writeInt("DefMarginRight60", marginRight());
    writeInt("DefMarginBottom150", marginBottom());
    writeInt("BacukFileTime", BacukFileTime);
    writeBool("SuperMan", SuperMan);
    writeBool("JYPanGB", JYPanGB);
    writeBool("RegOCX", BRegOCX);
    writeBool("UpdataDate", UpdataDate);
    writeBool("LockTVWidth", LockTVWidth);
    writeBool("LockTVStyle", LockTVStyle);
    writeBool("AutoUpdate", AutoUpdate);
    writeString("AxisBegin", AxisBegin);
    writeString("AxisEnd", AxisEnd);
    writeString("FootL", FootL);
    writeString("FootM", FootM);
    writeString("FootR", FootR);
    s.sync();
    // True only when the sync left QSettings without an access or format error.
    return s.status() == QSettings::NoError;
}

// Writes just the recent-project slots and syncs, leaving every other stored value in the file as
// it is.
bool TAppIni::saveRecentProjects()
{
    QSettings &s = *mSettings;
    for (int i = 0; i < kListSize; ++i)
        s.setValue(key(listKey("FileList", i)), FileList[i]);
    s.sync();
    return s.status() == QSettings::NoError;
}

TAppIni *TAppIni::instance()
{
    return gInstance;
}

void TAppIni::setInstance(TAppIni *ini)
{
    gInstance = ini;
}

} // namespace lumora
