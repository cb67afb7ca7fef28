#pragma once

#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora::store {

// The upgrade applied to a project's working copy every time it is opened, before its version
// and password are checked. It brings files made by older versions to the current schema:
//  - an empty tree gets its root, the project folder "工程1" (ID -1001, NodeType 150, shown,
//    placed in no volume view);
//  - missing columns are added: hasAre, shiji_zj, guanli_zj (and ishide, Uid1..Uid4, which the
//    root needs) on D_TreeStandard, NodeName on D_FenBuNode, FileName on D_DataResources, PJID
//    on D_ItemInfoGZ, D_ItemInfoSub, D_TreeStandard and D_ItemInfo;
//  - missing tables are created: D_BuWeiInfo, D_ItemInfoSub, D_ItemInfoGZ;
//  - the default information items (ID below 1000) are set to belong to no project.
// A file that has everything is left as it is, apart from the last step. Before any of it, the
// schema gate (ProjectSchemaGate) refuses a file whose tables, columns or version are not ours.
class SchemaUpgrade
{
public:
    // The level of the project schema this build makes and upgrades to. A project file records
    // none (the steps look at what the file holds); a server project records the level it was
    // published or last upgraded at (lumora_projects.schema_version), so that a project a newer
    // program has changed is refused instead of being written without what that program added.
    // Every new step of the upgrade raises it by one.
    static constexpr int kVersion = 1;

    // Runs the upgrade on the open project connection in one transaction. False when any
    // statement fails (a table the upgrade reads is missing, the file is damaged or read-only);
    // the file is then unchanged and `error` says why. Opening the project must then fail.
    static bool run(db::Connection &project, QString *error = nullptr);
    // The same steps without changing anything, for a file opened read-only: `needed` says
    // whether run() would change the schema or add the root. False, with `error`, when run()
    // would fail for want of a table it reads.
    static bool check(db::Connection &project, bool *needed, QString *error = nullptr);
};

} // namespace lumora::store
