// The seed databases of the database fuzzer (fuzz/store/projectDbFuzzer.cpp), as scripts/fuzz
// writes them with the program's own schema code: they must stay readable as the schema
// evolves, as plain projects and libraries, and stay small.
#include "ProjectDbSeeds.h"

#include "platform/db/Connection.h"
#include "store/PrivateProjectCopy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace lumora;

TEST(FuzzSeeds, SeedDatabasesOpenAsPlainProjectsAndLibraries)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString corpus = folder.path();
    QString written;
    ASSERT_TRUE(fuzzseeds::writeProjectDbSeeds(corpus, &written)) << written.toStdString();
    const QStringList seeds = QDir(corpus).entryList({QStringLiteral("*.db")}, QDir::Files);
    ASSERT_GE(seeds.size(), 3);
    for (const QString &name : seeds) {
        const QString path = corpus + u'/' + name;
        EXPECT_LT(QFileInfo(path).size(), 100 * 1024) << name.toStdString();
        const bool library = name.startsWith(QStringLiteral("library"));
        PrivateProjectCopy reader{QString()};
        QList<store::TreeRow> rows;
        QString error;
        EXPECT_TRUE(library ? reader.openLibrary(path, &error)
                                  && store::TreeReader::readTemplateTree(reader.connection(), &rows, &error)
                            : reader.open(path, &error)
                                  && store::TreeReader::readProjectTree(reader.connection(), &rows, &error))
            << name.toStdString() << ": " << error.toStdString();
        EXPECT_FALSE(rows.isEmpty()) << name.toStdString();
        // The program's key does not open them: they are plain.
        PrivateProjectCopy keyed;
        EXPECT_FALSE(keyed.openFile(path, &error)) << name.toStdString();
    }
}
