#pragma once

#include "base/TDirServer.h"
#include "platform/MessageRecorder.h"
#include "store/TNodeServer.h"
#include "tree/ui/TTreeView1Form.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace lumora::bench {

// A scratch installation holding the installed library, with the large project of bench/store
// open in a tree window. Messages go to a recorder. `beforeStore` runs once the folders exist
// and before the project opens (settings a benchmark wants in place).
struct ScratchInstallation {
    QTemporaryDir root;
    MessageRecorder messages;
    ScopedMessageService scope{&messages};
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TNodeServer> files;
    std::unique_ptr<TTreeView1Form> tree;
    // The size of the large project opened (see largeProject).
    int tables = 20000;

    bool open(const std::function<void(TDirServer &)> &beforeStore = {})
    {
        QDir(root.path()).mkpath(QStringLiteral("support"));
        QDir(root.path()).mkpath(QStringLiteral("Template/GB50300-2013"));
        if (!QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Template/GB50300-2013/core1.mdb"),
                         root.filePath(QStringLiteral("Template/GB50300-2013/core1.mdb"))))
            return false;
        dirs = std::make_unique<TDirServer>(root.filePath(QStringLiteral("support")));
        if (beforeStore)
            beforeStore(*dirs);
        files = std::make_unique<TNodeServer>(*dirs, nullptr);
        const QString project = largeProject(tables);
        if (project.isEmpty() || !files->OpenProject(project))
            return false;
        tree = std::make_unique<TTreeView1Form>(*files);
        return true;
    }
};

} // namespace lumora::bench
