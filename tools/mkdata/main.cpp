// Build-time generator of the installed content. Below the given installation root it writes,
// from the data folder:
//   support/projectmodule.psm        the project template new projects are copied from
//   support/public.mdb               common terms and the clause library
//   Template/GB50300-2013/core1.mdb  the default template library, with filled examples
//   Template/施工日志/core1.mdb        the construction-log library (data/logbook)
//   support/Empty.CLL, Volume/组卷目录表.cll  table files compiled from data/support-forms
//   support/施工日记模板.CLT          the day's page of the construction log
//   User/示例工程.PST                 the sample project, made through the node store (kept when
//                                    the user changed it; User/.示例工程.stamp says what was made)
// Every file is written to a new name first and replaces the old one only when complete.
#include "ProjectTemplate.h"
#include "PublicDatabase.h"
#include "SampleFill.h"
#include "SampleProject.h"
#include "TemplateLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

using namespace lumora;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        err << "usage: lumora_mkdata <installation root> <data folder>" << Qt::endl;
        return 2;
    }
    const QDir root(args.at(1));
    const QDir data(args.at(2));
    const QString projectTemplate = root.filePath(QStringLiteral("support/projectmodule.psm"));
    const QString library = root.filePath(QStringLiteral("Template/GB50300-2013/core1.mdb"));
    QString error;
    const auto fail = [&]() {
        err << "lumora_mkdata: " << error << Qt::endl;
        return 1;
    };

    if (!mkdata::writeProjectTemplate(data.path(), projectTemplate, &error))
        return fail();
    if (!mkdata::writePublicDatabase(data.path(), root.filePath(QStringLiteral("support/public.mdb")), &error))
        return fail();
    mkdata::SampleValues sample;
    if (!mkdata::readSampleValues(data.path(), &sample, &error))
        return fail();
    if (!mkdata::writeTemplateLibrary(data.path(), mkdata::kDefaultLibrary, &sample, library, &error))
        return fail();
    if (QFileInfo::exists(data.filePath(QStringLiteral("logbook/divisions.txt")))
        && !mkdata::writeTemplateLibrary(data.filePath(QStringLiteral("logbook")), mkdata::kLogbookLibrary, &sample,
                                         root.filePath(QStringLiteral("Template/施工日志/core1.mdb")), &error))
        return fail();
    const struct {
        const char *source, *target;
    } documents[] = {{"support-forms/Empty.form", "support/Empty.CLL"},
                     {"support-forms/组卷目录表.form", "Volume/组卷目录表.cll"},
                     {"logbook/forms/施工日志.form", "support/施工日记模板.CLT"}};
    for (const auto &d : documents) {
        const QString source = data.filePath(QString::fromUtf8(d.source));
        if (QFileInfo::exists(source)
            && !mkdata::writeFormDocument(source, root.filePath(QString::fromUtf8(d.target)), &error))
            return fail();
    }
    // The sample project is the user's to try things in: once changed (or open) it is kept,
    // and only a sample this generator made and nobody touched is made anew.
    const QString sampleProject = root.filePath(QStringLiteral("User/示例工程.PST"));
    const QString stamp = root.filePath(QStringLiteral("User/.示例工程.stamp"));
    const bool kept = mkdata::sampleChangedSinceMade(sampleProject, stamp);
    if (kept)
        err << "lumora_mkdata: kept " << sampleProject << ": it was changed or is open" << Qt::endl;
    else if (!mkdata::writeSampleProject(data.path(), projectTemplate, library, root.filePath(QStringLiteral("support")),
                                         sampleProject, &error))
        return fail();
    if (!mkdata::writeSampleStamp(sampleProject, stamp, !kept, &error))
        return fail();
    return 0;
}
