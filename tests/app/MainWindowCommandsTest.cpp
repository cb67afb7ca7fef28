// The main window's commands as a new user meets them: what they offer and say with and
// without a project, the print path of the preview, the recent projects, the password dialog
// and the tree window's menu item.
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "numbering/TAxisServer.h"
#include "editor/ui/TGrid.h"
#include "base/TAppIni.h"
#include "base/ui/TMru.h"
#include "store/ui/TLoginFrom.h"
#include "editor/ui/LocalTextBrowser.h"
#include "shell/ui/HelpBrowserWindow.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/ui/TTreeNode.h"
#include "output/ui/TFRVolumes.h"
#include "tree/ui/TTreeView1Form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QTextDocument>
#include <QUrl>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using namespace lumora;
using test::findItem;

namespace {

using MainWindowCommands = test::ProgramFixture;

// ---- Commands of the main window -------------------------------------------------------------

TEST_F(MainWindowCommands, NewFormWithoutAProjectSaysToOpenOne)
{
    TMainForm &window = program->mainForm();
    window.File_NewProject();
    rec.answerFile(tmp.file(QStringLiteral("User/关闭前.PST")));
    window.File_CloseProject();
    ASSERT_EQ(program->files().isProjectOpen(), false);
    // The user clicks the template in the template tree, then its context menu's command.
    QTreeWidgetItem *formwork = findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
    ASSERT_NE(formwork, nullptr);
    tree().TV1->scrollToItem(formwork);
    QTest::mouseClick(tree().TV1->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree().TV1->visualItemRect(formwork).center());
    QApplication::processEvents();
    ASSERT_EQ(tree().TV1->currentItem(), formwork);
    rec.clear();
    for (const char *name : {"Tree_addFileByTemplateNode", "Tree_addFileByTemplateNodeOnlyMe"}) {
        SCOPED_TRACE(name);
        QAction *add = tree().action(QString::fromLatin1(name));
        ASSERT_NE(add, nullptr);
        ASSERT_TRUE(add->isEnabled());
        add->trigger();
        EXPECT_EQ(rec.last().text, QStringLiteral("请先打开一个工程文件。"));
        EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
        rec.clear();
    }
    EXPECT_EQ(tree().TV3->topLevelItemCount(), 0);
}

TEST_F(MainWindowCommands, ProjectInformationIsOfferedOnlyWhenItCanBeShown)
{
    TMainForm &window = program->mainForm();
    QAction *info = window.action(QStringLiteral("W1"));
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->isEnabled()) << "no project";
    window.File_NewProject();
    EXPECT_TRUE(info->isEnabled()) << "the program shows the project information";

    // The button calls the main window's hook (a counter here instead of the modal dialog).
    int shown = 0;
    window.projectInformation = [&shown] { ++shown; };
    window.updateCommandStates();
    EXPECT_TRUE(info->isEnabled());
    QToolButton *button = qobject_cast<QToolButton *>(window.tlbMainToolBar()->widgetForAction(info));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    rec.answerFile(tmp.file(QStringLiteral("User/工程信息.PST")));
    window.File_CloseProject();
    ASSERT_EQ(program->files().isProjectOpen(), false);
    EXPECT_FALSE(info->isEnabled());
}

// "电子组卷(&V)..." and "模板库组卷设置..." are offered; without a project they say to open one,
// with one they show the volume window on the project and on the library.
TEST_F(MainWindowCommands, VolumeCommandsShowTheVolumeWindowOnAnOpenProject)
{
    TMainForm &window = program->mainForm();
    QStringList shown;
    tree().runVolumes = [&shown](TFRVolumes &volumes) {
        shown << QStringLiteral("%1:%2:%3")
                     .arg(volumes.TV->topLevelItemCount() > 0 ? QStringLiteral("tree") : QStringLiteral("empty"))
                     .arg(volumes.BtnStart->isHidden() ? 0 : 1)
                     .arg(volumes.BtnNext->isHidden() ? 0 : 1);
    };
    for (const char *name : {"File_SaveAsVolume", "File_VolumeStep"}) {
        QAction *command = window.action(QString::fromLatin1(name));
        ASSERT_NE(command, nullptr) << name;
        ASSERT_TRUE(command->isEnabled()) << name;
        rec.clear();
        command->trigger();
        EXPECT_EQ(rec.last().text, QStringLiteral("请先打开一个工程文件。")) << name;
    }
    EXPECT_TRUE(shown.isEmpty());
    window.File_NewProject();
    window.action(QStringLiteral("File_SaveAsVolume"))->trigger();
    window.action(QStringLiteral("File_VolumeStep"))->trigger();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("tree:1:1"), QStringLiteral("tree:0:0")}));
}

TEST_F(MainWindowCommands, ThePreviewsPrintButtonTakesTheProgramsPrintPath)
{
    newProjectWithFormworkLot();
    TMainForm &window = program->mainForm();
    const QString pdf = tmp.file(QStringLiteral("User/预览打印.pdf"));
    const int before = int(rec.fileDialogs().size());
    rec.answerFile(pdf);
    bool pressed = false;
    QTimer::singleShot(0, [&pressed] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!preview)
            return;
        const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
        for (QAction *a : preview->findChildren<QAction *>()) {
            if (a->text().remove(QLatin1Char('&')) != print)
                continue;
            for (QObject *o : a->associatedObjects())
                if (auto *b = qobject_cast<QToolButton *>(o)) {
                    pressed = true;
                    QTest::mouseClick(b, Qt::LeftButton);
                    return;
                }
        }
        preview->reject();
    });
    window.action(QStringLiteral("Print_Preview2"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(pressed) << "the preview's print button was not found";
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "a printer is installed: the print dialog is the system's";
    // The same question as "打印": a PDF file in the program's user folder.
    ASSERT_EQ(int(rec.fileDialogs().size()), before + 1);
    const FileDialogRequest &asked = rec.fileDialogs().last();
    EXPECT_EQ(QDir(asked.directory).absolutePath(), QDir(dirs->UserPath()).absolutePath());
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

TEST_F(MainWindowCommands, TheUntitledProjectNeverEntersTheRecentProjects)
{
    TMainForm &window = program->mainForm();
    window.File_NewProject();
    const QString scratch = dirs->TempPath() + QStringLiteral("/无标题.PST");
    ASSERT_TRUE(QFileInfo::exists(scratch));
    for (int i = 0; i < TMru::kSize; ++i)
        EXPECT_NE(QFileInfo(window.recentProjects()->entry(i)).absoluteFilePath(),
                  QFileInfo(scratch).absoluteFilePath());
    QMenu *menu = window.menu(QStringLiteral("重新打开工程"));
    ASSERT_NE(menu, nullptr);
    for (const QString &caption : test::visibleCaptions(*menu))
        EXPECT_FALSE(caption.contains(QStringLiteral("无标题"))) << qPrintable(caption);

    // One kept by an older version in the settings is dropped at the next start.
    window.File_CloseProject();
    program.reset();
    {
        TAppIni ini(tmp.file(QStringLiteral("lumora.ini")), 1280, dirs->SysPath());
        ini.FileList[0] = scratch;
    }
    program = std::make_unique<ProgramWindow>(
        *dirs, std::make_unique<TAppIni>(tmp.file(QStringLiteral("lumora.ini")), 1280, dirs->SysPath()),
        nullptr);
    EXPECT_TRUE(program->mainForm().recentProjects()->entry(0).isEmpty());
}

struct TitleCase
{
    const char *name;
    TLoginFrom::Mode mode;
};

TEST_F(MainWindowCommands, ThePasswordDialogIsWideEnoughForItsTitle)
{
    for (const TitleCase &c : {TitleCase{"enter", TLoginFrom::Mode::Enter},
                               TitleCase{"set", TLoginFrom::Mode::SetNew}}) {
        SCOPED_TRACE(c.name);
        TLoginFrom dialog(c.mode, &program->mainForm());
        dialog.show();
        QApplication::processEvents();
        const int title = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                              .horizontalAdvance(dialog.windowTitle());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请输入工程文件保护密码"));
        // The title with the title bar's icon and three buttons.
        EXPECT_GE(dialog.width(), title + 4 * 32);
        dialog.close();
    }
}

TEST_F(MainWindowCommands, TheTreeWindowCommandShowsACheckMarkInItsMenu)
{
    TMainForm &window = program->mainForm();
    window.File_NewProject();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QAction *toggle = window.action(QStringLiteral("Windows_SetExtWindows"));
    ASSERT_TRUE(toggle->isCheckable());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(toggle->isIconVisibleInMenu()) << "an icon in the menu hides the check mark";
    QMenu *menu = window.menu(QStringLiteral("窗口(&W)"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->actions().contains(toggle));

    // F8 hides the tree window: the item reads "显示目录窗口" with its mark.
    QTest::keyClick(&window, Qt::Key_F8);
    EXPECT_FALSE(window.Panel1()->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("显示目录窗口"));
    EXPECT_TRUE(toggle->isChecked());
    QTest::keyClick(&window, Qt::Key_F8);
    EXPECT_TRUE(window.Panel1()->isVisible());
    EXPECT_EQ(toggle->text(), QStringLiteral("关闭目录窗口"));
    EXPECT_FALSE(toggle->isChecked());
}

} // namespace

// Copied cells reach other programs with our private-use axis glyphs as their tokens (a boxed
// glyph as its digit); Unicode's own circled characters and the table itself stay as they are.
TEST_F(MainWindowCommands, CopiedCellsCarryAxisTokensInsteadOfPrivateGlyphs)
{
    TAxisServer &axis = TAxisServer::instance();
    QString error;
    ASSERT_TRUE(axis.load(QStringLiteral(LUMORA_STAGE_DIR "/Fonts/特殊字符.Txt"), &error)) << error.toStdString();
    axis.setAxisBrackets(QStringLiteral("["), QStringLiteral("]"));
    newProjectWithFormworkLot();
    cell::CellView *grid = view();
    ASSERT_NE(grid, nullptr);
    cell::TCell &table = *this->grid().GetCell();
    const int sheet = table.GetCurSheet();
    const QString glyphs = axis.intoToTSTex(QStringLiteral("[51]～[3]轴"));
    ASSERT_EQ(glyphs.size(), 4);
    table.SetCellString(1, 1, sheet, glyphs);
    table.SetCellString(2, 1, sheet, axis.intoToTSTex(QStringLiteral("[2/B]")) + axis.IntStrToBoxText(QStringLiteral("7")));
    grid->setSelection(cell::CellRange{1, 1, 2, 1});
    QApplication::clipboard()->clear();
    table.AllowCopy = true; // the lot form itself forbids copying
    ASSERT_TRUE(grid->copy());
    // The title row is merged wider than the selection, so more (empty) cells may follow.
    EXPECT_EQ(QApplication::clipboard()->text().section(u'\t', 0, 1), QStringLiteral("[51]～③轴\t[2/B]7"));
    EXPECT_EQ(table.GetCellString(1, 1, sheet), glyphs);
}
