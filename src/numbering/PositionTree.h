#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumora {

namespace db {
class Connection;
}

// One node of a project's positions tree (部位): its name, its kind (0 root or group, 1 floor,
// 2 zone, 3 component) and its children in display order.
struct PositionNode {
    QString name;
    int type = 0;
    QList<PositionNode> children;
};

// One stored row of D_BuWeiInfo as it was read.
struct PositionRow {
    int id = 0;
    int uid = -1;
    QString name;
    int type = 0;
};

// The positions tree of a project, kept in D_BuWeiInfo (ID in display order from 0, UID the
// parent's ID or -1, NodeName, NodeType, SortNo = ID).
//
// Reading never trusts the rows: a row whose parent is missing, a row that is its own ancestor
// (a loop) and a second row with an ID already seen are still loaded (under the first top-level
// node, or at the top level when there is none) and listed in `problems`, so that the next store
// writes a sound tree. Storing replaces every row in one transaction: on failure nothing
// changes and `error` says why.
class PositionTree
{
public:
    // Builds the forest of `rows`, which are in stored order (SortNo, UID). Children keep
    // that order.
    static QList<PositionNode> build(const QList<PositionRow> &rows, QStringList *problems = nullptr);
    // Reads D_BuWeiInfo of `project` and builds the forest. False with `error` set when the
    // query fails (`roots` is then empty).
    static bool load(db::Connection &project, QList<PositionNode> *roots, QString *error,
                     QStringList *problems = nullptr);
    // The rows `roots` are stored as: numbered 0 … n-1 parents before children.
    static QList<PositionRow> rowsOf(const QList<PositionNode> &roots);
    // Replaces the stored tree by `roots`, all or nothing.
    static bool store(db::Connection &project, const QList<PositionNode> &roots, QString *error);

    // The full name of a position from its path of names, top-level node first: every name
    // but the top-level one, joined (部位设置/第1层/1区/梁 -> 第1层1区梁).
    static QString fullName(const QStringList &path);

    // A position name as typed, converted: axis numbers between brackets become the circled
    // characters of the axis service (`circle`), and "-" becomes "～" (`tilde`).
    static QString convertName(const QString &typed, bool circle, bool tilde);
};

} // namespace lumora
