#include "store/server/TableLocks.h"

namespace lumora::store::server {

namespace {
// Placeholder until server locks are built: every table is granted.
class GrantAll : public TableLocks
{
public:
    bool acquire(qint64, Holder *, QString *) override { return true; }
    void release(qint64) override {}
    bool acquireAll(QList<qint64>, Holder *, qint64 *, QString *) override { return true; }
    void releaseAll() override {}
    bool holds(qint64) const override { return true; }
};
} // namespace

std::unique_ptr<TableLocks> makeServerTableLocks(db::Connection &) { return std::make_unique<GrantAll>(); }

QString lockedByText(const TableLocks::Holder &holder)
{
    return QStringLiteral("正在被 %1 编辑（%2 起）")
        .arg(holder.user, holder.since.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
}

} // namespace lumora::store::server
