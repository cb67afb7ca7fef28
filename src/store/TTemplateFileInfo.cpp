/*
 * Fills three parallel lists that describe the template libraries. The first holds the paths of
 * the matching files one folder level below the template folder. For each path, a caption and a
 * model sign are then read from its D_ModelInfo table through the shared connection, which is
 * closed after each file. The lists stay aligned by index, with empty texts for a file that cannot
 * be opened or is refused.
 */
#include "store/TTemplateFileInfo.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "platform/MessageService.h"
#include "store/ProjectSchemaGate.h"

#include <QDir>
#include <QFileInfo>

namespace lumora {

TTemplateFileInfo::TTemplateFileInfo(db::Connection &connection, const QString &templateFolder)
    : mConnection(connection), mFolder(templateFolder)
{
    rescan();
}

void TTemplateFileInfo::rescan()
{
    FileNameS.clear();
    CaptionS.clear();
    ModelSignS.clear();

    const QDir folder(mFolder);
    const QStringList subFolders = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &sub : subFolders) {
        const QDir dir(folder.filePath(sub));
        const QStringList files = dir.entryList({QStringLiteral("core*.mdb")}, QDir::Files);
        for (const QString &f : files) {
            // Keeps only names whose last suffix is "mdb" in any letter case.
            if (QFileInfo(f).suffix().toLower() == QLatin1String("mdb"))
                FileNameS << dir.filePath(f);
        }
    }
    FileNameS.sort();

    for (const QString &file : std::as_const(FileNameS)) {
        QString caption;
        QString sign;
        QString refused;
        // A library that opens but fails the schema check is reported and closed, so the read
        // below is skipped and its texts stay empty.
        if (db::SetADOConnectionString(&mConnection, file, true, db::kDatabasePassword)
            && !store::ProjectSchemaGate::check(mConnection,
                                                store::ProjectSchema::Kind::TemplateLibrary,
                                                &refused)) {
            // A library whose tables are not ours is listed without a name and never read.
            Msg::error(refused);
            mConnection.close();
        }
        if (mConnection.isOpen()) {
            db::Statement q = mConnection.prepare(QStringLiteral("Select * from D_ModelInfo"));
            // Only the first row counts; a table without rows leaves both texts empty.
            if (q.isValid() && q.next()) {
                caption = QStringLiteral("%1[%2]").arg(q.value(QStringLiteral("ModelName")).toString(),
                                                       q.value(QStringLiteral("RegionName")).toString());
                sign = q.value(QStringLiteral("ModelSign")).toString();
            }
        }
        mConnection.close();
        CaptionS << caption;
        ModelSignS << sign;
    }
}

} // namespace lumora
