// The main window's project import as the clerk meets it: offered only while a project is
// open, the open dialog in the user folder, and the sample project's first folder imported into
// a new project through the real dialog.
#include "ProgramFixture.h"

#include "platform/db/Connection.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TFRimporttoPJ.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>

namespace lumora {
namespace {

using ImportEndToEnd = test::ProgramFixture;

TEST_F(ImportEndToEnd, TheSampleProjectsFirstFolderGoesIntoANewProject)
{
    TMainForm &window = program->mainForm();
    QAction *import = window.action(QStringLiteral("File_ImprotToProjrct"));
    ASSERT_NE(import, nullptr);
    EXPECT_EQ(import->text(), QStringLiteral("导入工程项目文件(&i)"));
    EXPECT_FALSE(import->isEnabled()) << "no project";
    window.File_NewProject();
    ASSERT_TRUE(program->files().isProjectOpen());
    EXPECT_TRUE(import->isEnabled());

    // Cancelling the open dialog does nothing.
    rec.answerFiles({});
    import->trigger();
    ASSERT_FALSE(rec.fileDialogs().isEmpty());
    EXPECT_EQ(rec.fileDialogs().last().title, QStringLiteral("打开工程"));
    EXPECT_EQ(rec.fileDialogs().last().directory, dirs->UserPath());
    EXPECT_EQ(rec.fileDialogs().last().filter, QStringLiteral("工程文件(*.PST)|*.PST"));

    const QString sample = tmp.file(QStringLiteral("User/同事的工程.PST"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST"), sample));
    db::Connection &project = program->files().PJFileConn;
    const qint64 rowsBefore = project.queryInt(QStringLiteral("select count(*) from D_TreeStandard"));
    const qint64 smallestBefore = project.queryInt(QStringLiteral("select min(ID) from D_TreeStandard"));
    program->files().Modified = false;

    // The real dialog: the sample's first top-level node below the new project's first node.
    int placed = 0;
    QTimer::singleShot(0, [&placed] {
        auto *dialog = qobject_cast<TFRimporttoPJ *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QTreeWidgetItem *source = dialog->TV1()->topLevelItem(0);
        QTreeWidgetItem *target = dialog->TV2()->topLevelItem(0);
        if (source && target) {
            source->setSelected(true);
            target->setSelected(true);
            dialog->action(QStringLiteral("Action1"))->trigger();
            for (QTreeWidgetItemIterator it(dialog->TV2()); *it; ++it)
                if ((*it)->text(0).startsWith(QStringLiteral("[*]")))
                    ++placed;
        }
        dialog->accept();
    });
    rec.answerFile(sample);
    import->trigger();
    ASSERT_GT(placed, 1) << rec.texts().join(QLatin1Char('\n')).toStdString();
    // The placed nodes, and hidden rows below them if the sample has any.
    EXPECT_GE(project.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), rowsBefore + placed);
    EXPECT_EQ(project.queryInt(QStringLiteral("select count(*) from D_TreeStandard where ID >= :low"),
                               {{"low", smallestBefore}}),
              rowsBefore);
    EXPECT_TRUE(program->files().Modified);
    int shown = 0;
    for (QTreeWidgetItemIterator it(tree().TV3); *it; ++it)
        ++shown;
    EXPECT_GE(shown, int(rowsBefore) + placed - 1);

    rec.answerFile(tmp.file(QStringLiteral("User/导入后.PST")));
    window.File_CloseProject();
    EXPECT_FALSE(import->isEnabled());
}

} // namespace
} // namespace lumora
