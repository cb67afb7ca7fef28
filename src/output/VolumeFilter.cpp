#include "output/VolumeFilter.h"

#include "output/VolumeMarks.h"

namespace lumora {

QList<bool> VolumeFilter::shownFor(const QList<store::ExportTreeRow> &rows, int party)
{
    const int n = int(rows.size());
    QList<bool> shown(n, false);
    const bool all = party < 0 || party >= TExportNodeData::kParties;
    for (int i = 0; i < n; ++i) {
        if (shown.at(i) || !(all || VolumeMarks::isMarked(rows.at(i).data.mark(party))))
            continue;
        // Up to the first ancestor already shown: each row is set once, so the whole pass is
        // linear and a loop ends at a row met before.
        for (int at = i, steps = 0; at >= 0 && at < n && !shown.at(at) && steps <= n; ++steps) {
            shown[at] = true;
            at = rows.at(at).parent;
        }
    }
    return shown;
}

} // namespace lumora
