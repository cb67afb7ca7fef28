#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DigestingFileLayer.h"
#include "store/WorkingCopyState.h"

#include <QByteArray>
#include <QString>

namespace lumora {

// The compacted copy a save writes beside the project file (db::Connection::exportTo), with
// its digest (the one WorkingCopyState::fileDigest reads) taken while the copy is written, so
// that the save need not read the whole file again.
//
// The engine writes the copy when the compaction commits, every page once and in page order,
// as long as its page cache holds the whole copy; the digesting file layer hands those bytes to
// the digest on a thread of its own while the engine encrypts and writes the next ones. The
// cache may grow to the copy's size only for a file within `cacheLimit`; beyond it pages are
// written early and again, the layer says so, and the digest is read afterwards.
class CompactedCopy
{
public:
    // Half of the engine's heap: the other half stays for the largest value the compaction
    // reads whole and for the program's other connections.
    static constexpr qint64 kCacheLimit = db::kEngineHeapLimit / 2;

    // From now until digest(), `target` is watched: whatever writes it is seen.
    explicit CompactedCopy(const QString &target, qint64 cacheLimit = kCacheLimit);

    // Compacts `source` into the target with `key` (as exportTo does; on failure the source's
    // lastError() says why). The page cache the compaction took is given back afterwards.
    bool writeFrom(db::Connection &source, const QString &key);

    // The digest of the target, when it was taken while the file was written and the file now
    // holds exactly the bytes digested; empty when the file must be read for it (it was
    // written out of order, rewritten, or written again by anything else meanwhile).
    QByteArray digest();

private:
    QString mTarget;
    qint64 mCacheLimit;
    WorkingCopyState::FileDigest mDigest;
    db::DigestingFileLayer mLayer;
};

} // namespace lumora
