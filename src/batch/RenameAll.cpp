/*
 * Turns the dialog's text fields into new node names and stores them. plan() validates base and
 * step, builds each name from prefix, the padded running number and suffix, and keeps only the
 * names that differ from the current caption. apply() calls plan() and then writes every name on
 * the tree's connection inside one transaction; a failed rename or commit returns before anything
 * is committed.
 */
#include "batch/RenameAll.h"

#include "batch/NumberText.h"

#include "platform/db/Transaction.h"
#include "store/TNodeServer.h"

namespace lumora::batch {

namespace {

constexpr qint64 kLimit = 999999999;

// Blank reads 0 and passes. Otherwise the trimmed text must parse as an integer within ±kLimit, or
// the error names the field and parsing stops.
bool field(const QString &text, const QString &name, qint64 *value, QString *error)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = t.toLongLong(&ok);
    if (!ok) {
        *error = QStringLiteral("“%1”必须是整数。").arg(name);
        return false;
    }
    if (*value < -kLimit || *value > kLimit) {
        *error = QStringLiteral("“%1”超出范围(-999,999,999 到 999,999,999)。").arg(name);
        return false;
    }
    return true;
}

} // namespace

std::optional<QList<RenameAll::Renamed>> RenameAll::plan(const QList<Node> &nodes, const Fields &fields,
                                                         QString *error)
{
    qint64 base = 0, step = 0;
    if (!field(fields.base, QStringLiteral("基数"), &base, error)
        || !field(fields.step, QStringLiteral("增幅"), &step, error))
        return std::nullopt;
    // Numbering is decided on the text, not the parsed value: a step of "00" or "+0" still counts
    // as numbered, so every node gets the same padded base.
    const bool numbered = !(fields.step.trimmed().isEmpty() || fields.step.trimmed() == QStringLiteral("0"));
    QList<Renamed> renamed;
    for (int k = 0; k < nodes.size(); ++k) {
        QString name = fields.prefix;
        if (numbered) {
            // Worked example: base 1, step 2, pattern "000" gives 001, 003 and 005 for k = 0, 1,
            // 2.
            const qint64 value = base + step * k;
            name += NumberText::padded(value, int(fields.pattern.size()));
        }
        name += fields.suffix;
        // An empty prefix and suffix with no numbering make every name empty, so nothing is
        // renamed.
        if (!name.isEmpty() && name != nodes.at(k).caption)
            renamed << Renamed{nodes.at(k).id, name};
    }
    return renamed;
}

std::optional<QList<RenameAll::Renamed>> RenameAll::apply(TNodeServer &server, bool templateTree,
                                                          const QList<Node> &list, const Fields &fields,
                                                          QString *error)
{
    auto renamed = plan(list, fields, error);
    // An empty plan returns before any transaction is opened.
    if (!renamed || renamed->isEmpty())
        return renamed;
    db::Transaction transaction(templateTree ? server.TemplateFileConn : server.PJFileConn);
    if (!transaction.isActive()) {
        *error = transaction.lastError();
        return std::nullopt;
    }
    for (const Renamed &r : std::as_const(*renamed)) {
        TNodeData data;
        data.id = r.id;
        // The NodeType comes from the listed node with the same id; if an id is listed twice, the
        // last match is used.
        for (const Node &n : list)
            if (n.id == r.id)
                data.NodeType = n.NodeType;
        // Each early return below skips commit(), so the names already written in this loop are
        // not committed.
        if (!server.EditedNodeName(data, r.name)) {
            *error = QStringLiteral("“%1”不能改名。").arg(r.name);
            return std::nullopt;
        }
    }
    if (!transaction.commit()) {
        *error = transaction.lastError();
        return std::nullopt;
    }
    return renamed;
}

} // namespace lumora::batch
