#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace lumora {
class TNodeServer;
}

namespace lumora::batch {

// Renames many nodes with a running number ("批量修改名称"): the k-th listed node (k from 0)
// is named prefix + (base + step × k, at least as many digits as the pattern has) + suffix, or
// prefix + suffix when the step is blank or "0". Base and step are whole numbers within
// ±999,999,999; a field that is not refuses the whole renaming, naming the field. Names are
// stored as typed (bound parameters), all in one transaction; an empty name, or one equal to
// the caption, leaves the node as it is.
class RenameAll
{
public:
    struct Node {
        int id = 0;
        int NodeType = 0;
        QString caption;
    };
    struct Fields {
        QString prefix;        // 名称
        QString base = QStringLiteral("0");
        QString step = QStringLiteral("1");
        QString suffix;        // 后缀
        QString pattern = QStringLiteral("000"); // 格式
    };
    struct Renamed {
        int id = 0;
        QString name;
    };

    // The new names of `nodes` (only those that change), or nothing with the message in `error`.
    static std::optional<QList<Renamed>> plan(const QList<Node> &nodes, const Fields &fields, QString *error);
    // Plans and stores the names. The renamed nodes (their captions change) or nothing, with
    // the reason in `error`, and then no name was stored.
    static std::optional<QList<Renamed>> apply(TNodeServer &nodes, bool templateTree, const QList<Node> &list,
                                               const Fields &fields, QString *error);
};

} // namespace lumora::batch
