#pragma once

#include "store/server/TableLocks.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace lumora::test {

// Table locks without a server, for the windows and jobs that take them: `others` holds the
// tables someone else edits; the rest are granted. Every acquire and release is logged
// ("+id", "-id") so that tests can check the order and that every lock taken was given back.
class FakeTableLocks : public store::server::TableLocks
{
public:
    bool acquire(qint64 nodeId, Holder *holder, QString *error = nullptr) override
    {
        Q_UNUSED(error);
        if (mine.contains(nodeId))
            return true;
        if (others.contains(nodeId)) {
            if (holder)
                *holder = others.value(nodeId);
            return false;
        }
        mine.insert(nodeId);
        log << QStringLiteral("+%1").arg(nodeId);
        return true;
    }
    void release(qint64 nodeId) override
    {
        if (mine.remove(nodeId))
            log << QStringLiteral("-%1").arg(nodeId);
    }
    bool acquireAll(QList<qint64> nodeIds, Holder *holder, qint64 *blockedNodeId, QString *error = nullptr) override
    {
        std::sort(nodeIds.begin(), nodeIds.end());
        QList<qint64> taken;
        for (const qint64 id : std::as_const(nodeIds)) {
            const bool had = mine.contains(id);
            if (!acquire(id, holder, error)) {
                for (const qint64 back : std::as_const(taken))
                    release(back);
                if (blockedNodeId)
                    *blockedNodeId = id;
                return false;
            }
            if (!had)
                taken << id;
        }
        return true;
    }
    void releaseAll() override
    {
        const QList<qint64> held = mine.values();
        for (const qint64 id : held)
            release(id);
    }
    bool holds(qint64 nodeId) const override { return mine.contains(nodeId); }

    QHash<qint64, Holder> others;
    QSet<qint64> mine;
    QStringList log;
};

} // namespace lumora::test
