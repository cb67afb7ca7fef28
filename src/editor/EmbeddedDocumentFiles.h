#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

namespace lumora {

// Embedded documents opened outside the program. Each document is written to a working file
// (TEMP/embedded), opened with the desktop's default application and watched: when the file
// changes on disk, its new bytes are announced once they have stopped changing for a moment.
// Programs that save by writing a new file and renaming it over the old one are followed too
// (the folder is watched as well, and the file is watched again when it reappears).
//
// A document stays watched after another node is shown, so that saving in the outside program
// later still reaches the project; closeAll() ends every session (the project is closing).
class EmbeddedDocumentFiles : public QObject
{
    Q_OBJECT

public:
    // The largest working file read back (the largest document a stored stream may hold).
    static constexpr qint64 kMaxDocument = 512LL * 1024 * 1024;

    explicit EmbeddedDocumentFiles(QObject *parent = nullptr);
    ~EmbeddedDocumentFiles() override;

    // Opens the document of node `id` (NodeType `nodeType`) outside: writes `bytes` to the
    // working file "嵌入文档<id><suffix>" and opens it. When a session of that node is already
    // open, its working file is kept as it is (it may hold changes not stored yet) and opened
    // again. Returns the working file's path; empty with `error` on failure (nothing watched).
    QString open(int id, int nodeType, const QByteArray &bytes, const QString &suffix,
                 QString *error = nullptr);

    // The working file of node `id`; empty when it has no session.
    QString pathOf(int id) const;
    bool hasSession(int id) const { return indexOf(id) >= 0; }
    // True when the working file of `id` changed after the last bytes handed back were taken
    // (acknowledge()) for storing.
    bool isPending(int id) const;
    // Reads the working file of `id` now; false when it has no session or cannot be read.
    bool currentBytes(int id, QByteArray *bytes, QString *error = nullptr) const;
    // The bytes of the working file of `id` are stored: not pending any more.
    void acknowledge(int id, const QByteArray &bytes);

    // Checks every working file at once instead of waiting for the pause (tests, and before
    // the project is saved).
    void checkNow();
    // Ends every session: stops watching and removes the working files.
    void closeAll();

    // Pause after the last change before a file is read back, in milliseconds.
    void setSettleTime(int ms) { mSettle.setInterval(ms); }

signals:
    // The working file of node `id` holds new bytes.
    void changed(int id, int nodeType, const QByteArray &bytes);

private:
    struct Session
    {
        int id = 0;
        int nodeType = 0;
        QString path;
        QByteArray storedHash;  // of the bytes last stored (or opened)
        QByteArray seenHash;    // of the bytes last announced
        qint64 seenSize = -1;
        qint64 seenTime = 0;    // modification time in ms
    };

    int indexOf(int id) const;
    void somethingChanged();
    void watch(const QString &path);

    QList<Session> mSessions;
    QFileSystemWatcher mWatcher;
    QTimer mSettle;
};

} // namespace lumora
