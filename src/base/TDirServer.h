#pragma once

#include <QString>

namespace lumora {

// The one place that knows where the program's folders are. Everything the program ships with
// or creates beside itself lives under one installation root: the parent of the folder that
// holds the program (a program in /opt/lumora/support has the root /opt/lumora). Paths use "/"
// and have no trailing separator.
//
// The folders the program writes to (TEMP, User, PJcelPath, XLGCellLib) fall back to the same
// names under the user's data folder (~/.local/share/Lumora) when the installation root cannot
// be written, so that a system-wide installation works for every user. Only those fallback
// folders are created here; the installed folders are expected to be there, and whoever uses a
// missing one reports it. A user's User folder, when made, gets a copy of the projects the
// installation ships in its own User folder (the sample project).
//
// It also holds the path of the open project file and the rule of the cache mark: "~" in front
// of a file name marks the working file of a document with unsaved changes.
class TDirServer
{
public:
    // Uses the folder of the running program.
    TDirServer();
    // Uses `programDir` as the folder of the program (tests, tools).
    explicit TDirServer(const QString &programDir);

    // The installation root for a program living in `programDir`: the text before the last "/"
    // that is not its first character; the folder itself when there is none.
    static QString installationRoot(const QString &programDir);

    QString SysPath() const { return mRoot; }
    QString AppPath() const { return mRoot + QStringLiteral("/support"); }
    QString skinsPath() const { return mRoot + QStringLiteral("/Skins"); }
    QString TempPath() const { return mTempPath; }
    QString HelpPath() const { return mRoot + QStringLiteral("/Help"); }
    QString UserPath() const { return mUserPath; }
    QString VolumePath() const { return mRoot + QStringLiteral("/Volume"); }
    QString FontsPath() const { return mRoot + QStringLiteral("/Fonts"); }
    QString DwgSPath() const { return mRoot + QStringLiteral("/DwgS"); }
    QString PicsPath() const { return mRoot + QStringLiteral("/Pics"); }
    QString Sealpath() const { return mRoot + QStringLiteral("/Seal"); }
    QString Template() const { return mRoot + QStringLiteral("/Template"); }
    QString XLGCellLib() const { return mXLGCellLib; }
    QString PJcelPath() const { return mPJcelPath; }

    // Full path of the open project file; empty when none is open.
    QString ProjectFileName;

    // The name with the cache mark in front of its file-name part; unchanged when it has one.
    static QString AddCacheNameLogo(const QString &fileName);
    // The name without one cache mark; unchanged when the file-name part does not begin with it.
    static QString ReMoveCacheNameLogo(const QString &fileName);

    // True when the file exists and cannot be opened for reading and writing, or another
    // instance holds its lock (the project is open there). A missing file is not in use.
    static bool FileInUse(const QString &fileName);

    // The service of the running program (set by the program at start).
    static TDirServer *instance();
    static void setInstance(TDirServer *dirs);

private:
    void init(const QString &programDir);
    QString writableFolder(const QString &name) const;

    QString mRoot;
    QString mTempPath;
    QString mUserPath;
    QString mXLGCellLib;
    QString mPJcelPath;
};

} // namespace lumora
