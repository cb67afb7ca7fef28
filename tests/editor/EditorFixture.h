#pragma once

// Shared set-up of the editor tests: an installation in a fresh folder (program folder with
// the tips file, TEMP for working files), the settings object, a message recorder, and an
// outside-program opener that records instead of launching anything.
#include "editor/WorkingFile.h"
#include "platform/MessageRecorder.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "support/TestSupport.h"

#include <QList>
#include <QUrl>

#include <memory>

namespace lumora::test {

class EditorFixture
{
public:
    EditorFixture()
        : mService(&messages)
    {
        root.write(QStringLiteral("support/daytip.dll"),
                   QStringLiteral("第一条提示\n\n第二条提示\n").toUtf8());
        dirs = std::make_unique<TDirServer>(root.file(QStringLiteral("support")));
        TDirServer::setInstance(dirs.get());
        ini = std::make_unique<TAppIni>(root.file(QStringLiteral("settings.ini")), 1280,
                                        root.path());
        TAppIni::setInstance(ini.get());
        mPreviousOpener = WorkingFile::setOpener([this](const QUrl &url) {
            opened.append(url);
            return openerAnswer;
        });
    }
    ~EditorFixture()
    {
        WorkingFile::setOpener(std::move(mPreviousOpener));
        TAppIni::setInstance(nullptr);
        TDirServer::setInstance(nullptr);
    }
    EditorFixture(const EditorFixture &) = delete;
    EditorFixture &operator=(const EditorFixture &) = delete;

    TempDir root;
    MessageRecorder messages;
    std::unique_ptr<TDirServer> dirs;
    std::unique_ptr<TAppIni> ini;
    QList<QUrl> opened;       // what the desktop was asked to open
    bool openerAnswer = true; // whether an outside program "took" it

private:
    ScopedMessageService mService;
    WorkingFile::Opener mPreviousOpener;
};

} // namespace lumora::test
