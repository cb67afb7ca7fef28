#include "store/CompactedCopy.h"

#include "store/FileIdentity.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace lumora {

CompactedCopy::CompactedCopy(const QString &target, qint64 cacheLimit)
    : mTarget(target), mCacheLimit(cacheLimit),
      mLayer(target, [this](QByteArrayView bytes) { mDigest.add(bytes); })
{
}

bool CompactedCopy::writeFrom(db::Connection &source, const QString &key)
{
    // The copy is at most as large as the source, give or take a little for b-trees filled in
    // another order: room for that many pages lets none of them be written before the commit.
    bool known = false;
    const qint64 pages = source.queryInt(QStringLiteral("PRAGMA page_count"), {}, -1, &known);
    const qint64 pageBytes = known ? source.queryInt(QStringLiteral("PRAGMA page_size"), {}, -1, &known) : -1;
    const qint64 roomPages = pages + pages / 8 + 64;
    const bool wholeInCache = known && pages > 0 && pageBytes > 0 && roomPages * pageBytes <= mCacheLimit;
    const qint64 spillBefore =
        wholeInCache ? source.queryInt(QStringLiteral("PRAGMA cache_spill"), {}, 0, &known) : 0;
    // The compaction's target takes the source's spill threshold: its dirty pages stay in
    // memory up to that many. The source's own cache keeps its size.
    const bool raised = wholeInCache && known
                        && source.exec(QStringLiteral("PRAGMA cache_spill = %1").arg(roomPages));
    const bool written = source.exportTo(mTarget, key);
    if (written && raised)
        source.exec(QStringLiteral("PRAGMA cache_spill = %1").arg(spillBefore));
#ifdef __GLIBC__
    // The copy's pages were thousands of small blocks, now free: the allocator returns their
    // memory to the system instead of keeping it for the rest of the session.
    malloc_trim(0);
#endif
    return written;
}

QByteArray CompactedCopy::digest()
{
    const qint64 digested = mLayer.finish();
    if (digested < 0 || FileIdentity::of(mTarget).size != digested)
        return {};
    return mDigest.result();
}

} // namespace lumora
