#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace lumora {

namespace db {
class Connection;
}

// The connections the information lookups and dialogs work on. One object for the whole run,
// created on first use.
//
// - The project connection is asked of the main window at every use (MSG_GET_PROJECT_CONN) and
//   never kept: after another project opens, the next call hands out the new one. Tests and the
//   command line put their own source in its place.
// - The working template library's connection is handed over by its owner, the node store.
// - The shared information database (public.mdb) is opened on first use from the support folder,
//   or from the user's copy once one exists. The installed file is never written: it may sit in
//   a folder the user cannot write (a system-wide installation), and an update would replace it.
//   The first change copies it into the user's data folder, and that copy is used from then on.
class TConfigConn
{
public:
    using ConnectionSource = std::function<db::Connection *()>;

    TConfigConn();
    ~TConfigConn();
    TConfigConn(const TConfigConn &) = delete;
    TConfigConn &operator=(const TConfigConn &) = delete;

    // The object of the running program (created on first use).
    static TConfigConn &instance();

    // The open project's connection; nullptr when no project is open.
    db::Connection *PJFileConn() const;
    // Replaces where the project connection comes from (nullptr-returning or empty: the main
    // window again).
    void setProjectConnectionSource(ConnectionSource source);

    // The working template library's connection; nullptr when none was handed over.
    db::Connection *TemplateFileConn() const;
    void setTemplateConnectionSource(ConnectionSource source);

    // The shared information database opened for reading; nullptr when it cannot be opened
    // (the reason in `error` when given).
    db::Connection *publicFileConn(QString *error = nullptr);
    // The shared information database opened for a change: the user's copy, made from the
    // installed file on first use. nullptr on failure.
    db::Connection *publicFileConnForWriting(QString *error = nullptr);

    // The installed shared information database (support/public.mdb) and the user's copy. Both
    // can be set for tests; by default they follow the directories of the running program.
    QString installedPublicFile() const;
    QString userPublicFile() const;
    void setPublicFiles(const QString &installed, const QString &userCopy);

    // Closes the shared information database (it is opened again on the next use).
    void closePublic();

private:
    ConnectionSource mProjectSource;
    ConnectionSource mTemplateSource;
    QString mInstalledPublic;
    QString mUserPublic;
    std::unique_ptr<db::Connection> mPublic;
    bool mPublicWritable = false;
};

} // namespace lumora
