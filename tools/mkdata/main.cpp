// Build-time generator of the installed databases. It writes, below the given installation
// root, the empty project that new projects are copied from (support/projectmodule.psm) and,
// when given the data folder, the default template library compiled from its form sources
// (Template/GB50300-2013/core1.mdb).
// Every file is written to a new name first and replaces the old one only when complete.
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/SchemaUpgrade.h"
#include "TemplateLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

using namespace lumora;

namespace {

bool writeProjectTemplate(const QString &target, QString *error)
{
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    if (!store::ProjectSchema::createFile(temp, store::ProjectSchema::Kind::Project, error))
        return false;
    {
        db::Connection c;
        if (!c.open(temp, db::kDatabasePassword)) {
            *error = c.lastError();
            return false;
        }
        // The upgrade gives the empty tree its project folder, as every opened project has.
        if (!store::SchemaUpgrade::run(c, error))
            return false;
    }
    QFile::remove(target);
    if (!QFile::rename(temp, target)) {
        *error = QStringLiteral("cannot replace %1").arg(target);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 && args.size() != 3) {
        err << "usage: lumora_mkdata <installation root> [<data folder>]" << Qt::endl;
        return 2;
    }
    const QString root = args.at(1);
    QDir().mkpath(root + QStringLiteral("/support"));
    QString error;
    if (!writeProjectTemplate(root + QStringLiteral("/support/projectmodule.psm"), &error)) {
        err << "lumora_mkdata: " << error << Qt::endl;
        return 1;
    }
    if (args.size() == 3) {
        const QString library = root + QStringLiteral("/Template/GB50300-2013/core1.mdb");
        if (!mkdata::writeTemplateLibrary(args.at(2), library, &error)) {
            err << "lumora_mkdata: " << error << Qt::endl;
            return 1;
        }
    }
    return 0;
}
