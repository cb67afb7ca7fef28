// Feeds arbitrary trees to the import plan: source rows with duplicate IDs, self-parents and
// loops, a dialog tree whose parents point anywhere, project rows of any IDs, and now and then
// a chain tens of thousands of levels deep. The plan must end, and a plan it gives must be
// sound (ProjectImportPlan::fault): new IDs unused and below every existing one, every parent
// written or existing.
#include "tree/ProjectImportPlan.h"

#include <cstdint>
#include <cstdlib>

using namespace lumora;

namespace {

class Bytes
{
public:
    Bytes(const uint8_t *data, size_t size) : mData(data), mSize(size) {}
    int byte() { return mAt < mSize ? mData[mAt++] : 0; }
    int small() { return int(int8_t(byte())); }
    int wide() { return int(int16_t(byte() | (byte() << 8))); }
    bool done() const { return mAt >= mSize; }

private:
    const uint8_t *mData;
    size_t mSize;
    size_t mAt = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Bytes in(data, size);
    static const int kTypes[] = {4, 5, 150, 107, 156};
    QList<ImportSourceRow> source;
    const int sourceCount = in.byte();
    for (int i = 0; i < sourceCount && !in.done(); ++i) {
        ImportSourceRow r;
        r.ID = in.small();
        r.UID = in.small();
        r.NodeType = kTypes[in.byte() % 5];
        r.ishide = in.byte() & 1;
        r.PJID = in.small();
        r.Uid[0] = in.small();
        source << r;
    }
    // A deep chain: each node below the one before.
    const int deep = in.byte() == 0xD7 ? (in.wide() & 0x7fff) * 3 : 0;
    QList<ImportPlacedNode> placed;
    for (int i = 0; i < deep; ++i) {
        source << ImportSourceRow{-20000 - i, i == 0 ? -1 : -20000 - i + 1, 4, 0, i % 3 == 0, 0, {-2, -2, -2, -2}};
        if (i % 2 == 0)
            placed << ImportPlacedNode{true, 0, -20000 - i, int(placed.size()) - 1};
    }
    ImportTarget target;
    target.smallestId = in.wide();
    const int targetCount = in.byte();
    for (int i = 0; i < targetCount && !in.done(); ++i)
        target.pjidOf.insert(in.wide(), in.small());
    const int placedCount = in.byte();
    for (int i = 0; i < placedCount && !in.done(); ++i) {
        ImportPlacedNode p;
        p.isNew = in.byte() & 1;
        p.id = in.wide();
        p.sourceId = in.small();
        p.parent = in.small();
        placed << p;
    }
    QSet<int> damaged;
    const int damagedCount = in.byte() % 8;
    for (int i = 0; i < damagedCount; ++i)
        damaged.insert(in.small());

    QString error;
    const std::optional<ImportPlan> plan = ProjectImportPlan::make(source, placed, target, damaged, &error);
    if (!plan)
        return error.isEmpty() ? (std::abort(), 0) : 0;
    if (!ProjectImportPlan::fault(*plan, target).isEmpty())
        std::abort();
    QSet<int> imported;
    for (const ImportNewRow &row : plan->rows) {
        if (damaged.contains(row.sourceId) || imported.contains(row.sourceId))
            std::abort();
        imported.insert(row.sourceId);
    }
    return 0;
}
