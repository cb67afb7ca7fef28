#pragma once

#include "output/VolumeContents.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace lumora::db {
class Connection;
}

namespace lumora {

// The hand-over package: a self-contained folder per party with, per volume, the volume's
// documents as one PDF ("NN 名称.pdf"), its table of contents ("NN 名称-卷内目录.pdf"), attached
// files, an index.html, a copy of the project and "查看说明.txt". It is written into a new hidden
// folder beside `folder` and renamed into place only when complete.
struct VolumePackageRequest {
    QString folder;          // the package folder (the chosen name without its extension)
    QString projectTitle;    // shown in index.html
    QString party;           // "施工单位", "监理单位", "建设单位", "档案馆", "设计单位", "管理单位" or "全部"
    QList<int> selectedIds;  // nodes chosen in the window; empty: each project folder's children
    QString contentsForm;    // path of the installed "组卷目录表.cll"
    // Writes the compacted copy of the project to `target`; false with the reason.
    std::function<bool(const QString &target, QString *error)> copyProject;
    // Called before each document (1-based) with the count and its name; false stops the run.
    std::function<bool(int index, int count, const QString &name)> progress;
};

struct VolumePackageResult {
    bool written = false;    // the folder is in place (failures listed below may remain)
    bool stopped = false;    // stopped by the progress function: nothing was kept
    QString error;           // why no package was written
    QStringList failures;    // "名称: reason" for every document that did not go in
    int volumes = 0;
    int documents = 0;
    int pages = 0;
};

// Writes the package of `request` from the project open on `project` (the open table already
// stored). An existing `folder` is replaced only when the new one is complete; the caller asks
// the user before.
VolumePackageResult writeVolumePackage(db::Connection &project, const VolumePackageRequest &request);

// The contents entries of `nodeIds` (given in tree order, already filtered by the caller): title,
// node type and 页次, counted from the pages each document prints as the package prints them, so a
// contents made in the editor agrees with the package. Documents that cannot be read are named in
// `failures` and take no page.
QList<VolumeContents::Entry> volumeContentsEntries(db::Connection &project, const QList<int> &nodeIds,
                                                   QStringList *failures);

} // namespace lumora
