// The volume window on the document tree window's fixture: marks toggled and stored, a failed
// store, the party filter, the refusals of "&V生成目录" and "&k开始组卷", and the volume
// position of inspection-lot templates chosen in "选择组卷位置".

#include "TreeFormFixture.h"

#include "cell/TCell.h"
#include "output/VolumeMarks.h"
#include "output/ui/TFRSelectFenXiangForm.h"
#include "output/ui/TFRVolumes.h"
#include "store/TStreamZip.h"
#include "store/ui/TExportTreeNode.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace lumora::test {
namespace {

QTreeWidgetItem *volumeNode(QTreeWidget *tree, int id)
{
    // QTreeWidgetItemIterator with its default flags also visits hidden and collapsed items, so a
    // node is found even when the party filter hides it. Items with no node data are skipped, and
    // nullptr is returned when no id matches, which is why callers assert before using the result.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const TExportNodeData *d = TExportTreeNode::dataOf(*it); d && d->id == id)
            return *it;
    return nullptr;
}

// The column is looked up by its header caption, so the tests do not hard-code party column
// positions. The result is -1 when no header text matches; callers either assert on it or pass it
// straight on.
int columnOf(QTreeWidget *tree, const QString &caption)
{
    for (int c = 0; c < tree->columnCount(); ++c)
        if (tree->headerItem()->text(c) == caption)
            return c;
    return -1;
}

// Registers the fixture's directory server as the global instance for each test and clears it
// afterwards. Windows and commands built during a test then resolve project and volume paths from
// dirs.
class Volumes : public TreeFormFixture
{
protected:
    void SetUp() override
    {
        TreeFormFixture::SetUp();
        // Registration comes after the base setup and removal comes before the base teardown, so
        // the two mirror each other around the fixture's lifetime.
        TDirServer::setInstance(dirs.get());
    }
    void TearDown() override
    {
        TDirServer::setInstance(nullptr);
        TreeFormFixture::TearDown();
    }
    // Runs `command` with `drive` acting on the volume window instead of the user.
    void withWindow(void (TTreeView1Form::*command)(), const std::function<void(TFRVolumes &)> &drive)
    {
        // Lets the test fail when the command returns without ever opening the window, for example
        // when it refuses early.
        bool shown = false;
        // The hook replaces the window's modal run. Capturing shown and drive by reference works
        // only because the command runs synchronously, before withWindow returns.
        form->runVolumes = [&](TFRVolumes &w) {
            shown = true;
            drive(w);
        };
        (form.get()->*command)();
        EXPECT_TRUE(shown);
    }
    // Reads a party-mark column straight from the project database, so a test checks what was
    // stored rather than what the tree shows. The column name is spliced into the SQL, while the
    // id is bound.
    QString mark(int id, const QString &column) { return projectText(QStringLiteral("select %1 from D_TreeStandard where ID = :id").arg(column), id); }
};

TEST_F(Volumes, MarkToggledTwiceIsSixBlanksAgainStoredAndReadBack)
{
    // The package command opens the window on its configuration page with the start button shown
    // and the directory button hidden. Node -1003 is a table row of the fixture's project.
    withWindow(&TTreeView1Form::File_SaveAsVolume, [&](TFRVolumes &w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("工程资料输出"));
        EXPECT_EQ(w.PageControl->tabText(0), QStringLiteral("组卷配置"));
        EXPECT_FALSE(w.BtnStart->isHidden());
        EXPECT_TRUE(w.BtnDirectory->isHidden());
        QTreeWidgetItem *table = volumeNode(w.TV, -1003);
        ASSERT_NE(table, nullptr);
        // The party columns are found by caption: 建设单位 is the third caption, jianshe_zj.
        const int jianshe = columnOf(w.TV, QStringLiteral("建设单位"));
        ASSERT_EQ(jianshe, 3);
        // Making the party cell current is what enables the toggle action. The action's caption
        // reads 参与组卷 while the cell is unmarked and 取消组卷 once it is marked.
        w.TV->setCurrentItem(table, jianshe);
        EXPECT_TRUE(w.SetVolAction->isEnabled());
        EXPECT_EQ(w.SetVolAction->text(), QStringLiteral("参与组卷"));
        w.SetVolAction->trigger();
        EXPECT_EQ(table->text(jianshe), QStringLiteral("●    "));
        // The tree cell and the stored column change together, and only the chosen party's column
        // changes; guanli_zj stays blank.
        EXPECT_EQ(mark(-1003, QStringLiteral("jianshe_zj")), QStringLiteral("●    "));
        EXPECT_EQ(mark(-1003, QStringLiteral("guanli_zj")).trimmed(), QString());
        EXPECT_EQ(w.SetVolAction->text(), QStringLiteral("取消组卷"));
        // The second toggle by a double click on the party column.
        emit w.TV->itemDoubleClicked(table, jianshe);
        // Toggling back stores six blanks rather than an empty string, and the comparisons are
        // exact, so the trailing spaces matter.
        EXPECT_EQ(table->text(jianshe), QStringLiteral("      "));
        EXPECT_EQ(mark(-1003, QStringLiteral("jianshe_zj")), QStringLiteral("      "));
        // Folders take no mark; the name column is no party.
        QTreeWidgetItem *folder = volumeNode(w.TV, -1002);
        ASSERT_NE(folder, nullptr);
        w.TV->setCurrentItem(folder, jianshe);
        // Node -1002 is a folder: the action is disabled on it, and a double click on its party
        // cell leaves the text unchanged.
        EXPECT_FALSE(w.SetVolAction->isEnabled());
        emit w.TV->itemDoubleClicked(folder, jianshe);
        EXPECT_EQ(folder->text(jianshe), QStringLiteral("      "));
        // Column 0 is the name column, which is not a party column, so the action stays disabled
        // even on a table.
        w.TV->setCurrentItem(table, 0);
        EXPECT_FALSE(w.SetVolAction->isEnabled());
    });
    // No message box may appear during the whole run; on failure, the recorded texts are printed
    // joined by '|'.
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(Volumes, AFailedStoreKeepsTheOldMarkAndSaysWhy)
{
    // Pre-marks -1004 for 监理单位, so the failing toggle has an existing mark it must keep.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set jianli_zj = '●    ' where ID = -1004")));
    db::Connection readOnly;
    // A read-only connection makes every write fail, which drives the window's error path without
    // altering the database.
    ASSERT_TRUE(readOnly.open(dirs->ProjectFileName, db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
    // The window is built directly instead of through the form, so it can be handed the read-only
    // connection. BuildTree fills TV; the window is never shown.
    TFRVolumes w(readOnly, TFRVolumes::Use::Package);
    ASSERT_TRUE(w.BuildTree());
    const int jianli = columnOf(w.TV, QStringLiteral("监理单位"));
    QTreeWidgetItem *marked = volumeNode(w.TV, -1004);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->text(jianli), QStringLiteral("●    "));
    // toggleMark returns false when the store fails, and the cell keeps its old text instead of
    // showing the new state.
    EXPECT_FALSE(w.toggleMark(marked, jianli));
    EXPECT_EQ(marked->text(jianli), QStringLiteral("●    "));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("组卷设置没有保存成功:"))) << rec.last().text.toStdString();
    // The message must carry a reason after the prefix, not the prefix alone.
    EXPECT_GT(rec.last().text.size(), QStringLiteral("组卷设置没有保存成功:").size());
    EXPECT_EQ(mark(-1004, QStringLiteral("jianli_zj")), QStringLiteral("●    "));

    // A node removed meanwhile: the write reaches no row, the mark shown stays.
    rec.clear();
    TFRVolumes writable(server->PJFileConn, TFRVolumes::Use::Package);
    ASSERT_TRUE(writable.BuildTree());
    // The row is deleted after the tree was built, so the item is still in TV while its database
    // row is gone.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("delete from D_TreeStandard where ID = -1003")));
    QTreeWidgetItem *gone = volumeNode(writable.TV, -1003);
    ASSERT_NE(gone, nullptr);
    // jianli was found in the first window, and both windows share one column layout. An update
    // that reaches no row also counts as a failure and gives the same message; the blank cell
    // stays blank.
    EXPECT_FALSE(writable.toggleMark(gone, jianli));
    EXPECT_EQ(gone->text(jianli), QStringLiteral("      "));
    EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("组卷设置没有保存成功:")));
}

TEST_F(Volumes, PartyFilterShowsMarkedNodesAndAncestorsOnly)
{
    // Adds -1005 under -1001 and -1006 under -1005. Neither row carries a mark, so this branch
    // must be hidden by the 监理单位 filter.
    addProjectRow(-1005, -1001, 4, 2, QStringLiteral("竣工资料"), -1001, 0);
    addProjectRow(-1006, -1005, 5, 1, QStringLiteral("竣工报告"), -1001, 10);
    // Only -1003 is marked for 监理单位, so the filter must show it together with its ancestors -1002
    // and -1001.
    ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set jianli_zj = '●    ' where ID = -1003")));
    withWindow(&TTreeView1Form::File_SaveAsVolume, [&](TFRVolumes &w) {
        // LUMORA_SHOTS=DIR keeps a picture of both pages.
        const QString shots = qEnvironmentVariable("LUMORA_SHOTS");
        if (!shots.isEmpty()) {
            w.show();
            w.TV->expandAll();
            w.grab().save(shots + QStringLiteral("/volumes-config.png"));
        }
        // The party is chosen before moving to the output page; every visibility check below runs
        // after the page change.
        w.setParty(QStringLiteral("监理单位"));
        w.BtnNext->click();
        if (!shots.isEmpty())
            w.grab().save(shots + QStringLiteral("/volumes-output.png"));
        EXPECT_EQ(w.PageControl->currentIndex(), 1);
        // On the output page all six party columns, 1 to 6, are hidden, leaving only the name
        // column.
        for (int c = 1; c <= 6; ++c)
            EXPECT_TRUE(w.TV->isColumnHidden(c)) << c;
        const auto visible = [&w] {
            QList<int> ids;
            for (QTreeWidgetItemIterator it(w.TV); *it; ++it)
                if (!(*it)->isHidden())
                    ids << TExportTreeNode::dataOf(*it)->id;
            return ids;
        };
        // The order follows the iterator's depth-first walk: root, folder, then the marked table.
        // -1004, under the same folder, is hidden because it has no mark for this party.
        EXPECT_EQ(visible(), (QList<int>{-1001, -1002, -1003}));
        // 全部 shows all six rows whatever their marks.
        w.setParty(QStringLiteral("全部"));
        EXPECT_EQ(visible(), (QList<int>{-1001, -1002, -1003, -1004, -1005, -1006}));
        // Setting the combo text directly filters just like setParty does. No row is marked for
        // 施工单位, so even the root is hidden: ancestors appear only above a marked node.
        w.CbUnit->setCurrentText(QStringLiteral("施工单位"));
        EXPECT_TRUE(visible().isEmpty());
        // Going back to the configuration page drops the filter and shows the party columns again.
        w.BtnPrev->click();
        EXPECT_EQ(w.PageControl->currentIndex(), 0);
        EXPECT_EQ(visible().size(), 6);
        EXPECT_FALSE(w.TV->isColumnHidden(2));
    });
}

TEST_F(Volumes, TheTreeMenusCarryTheVolumeCommands)
{
    // 生成卷内目录 must be visible in the project menu.
    EXPECT_TRUE(visibleCaptions(*form->ProjectMenu()).contains(QStringLiteral("生成卷内目录")));
    // The position command is looked up by object name and must sit inside the template menu's
    // 模板管理2 submenu.
    QAction *position = form->action(QStringLiteral("Tree_SetNodeFenXiang"));
    ASSERT_NE(position, nullptr);
    QMenu *admin2 = nullptr;
    for (QAction *a : form->TemplateMenu()->actions())
        if (a->menu() && a->text() == QStringLiteral("模板管理2"))
            admin2 = a->menu();
    ASSERT_NE(admin2, nullptr);
    EXPECT_TRUE(admin2->actions().contains(position));
    // Outside administrator mode the command does nothing, even when triggered.
    ini->SuperMan = false;
    form->runFenXiangChooser = [](TFRSelectFenXiangForm &) {
        ADD_FAILURE() << "no chooser outside administrator mode";
        return false;
    };
    // A node is focused first, so the refusal cannot come from an empty selection.
    focusNode(form->TV1, 10);
    form->Tree_SetNodeFenXiang();
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(Volumes, EachCommandNeedsAnOpenProject)
{
    // An empty ProjectFileName is the no-open-project case. The path is restored at the end of the
    // test.
    const QString project = dirs->ProjectFileName;
    dirs->ProjectFileName.clear();
    // The hook fails the test if any of the three commands opens the window.
    form->runVolumes = [](TFRVolumes &) { ADD_FAILURE() << "no window without a project"; };
    for (auto command : {&TTreeView1Form::File_SaveAsVolume, &TTreeView1Form::File_VolumeStep,
                         &TTreeView1Form::Tree_VolumeDirectory}) {
        // Each command must show exactly one 提示 message with the same text.
        rec.clear();
        (form.get()->*command)();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().title, QStringLiteral("提示"));
        EXPECT_EQ(rec.last().text, QStringLiteral("请先打开一个工程文件。"));
    }
    dirs->ProjectFileName = project;
}

TEST_F(Volumes, LibraryMarksAreSetOnTheLibraryWithoutTheOutputPage)
{
    // File_VolumeStep works on the template library: the next button and the output tab are
    // hidden. Id 10 is a library template, not a project row.
    withWindow(&TTreeView1Form::File_VolumeStep, [&](TFRVolumes &w) {
        EXPECT_TRUE(w.BtnNext->isHidden());
        EXPECT_FALSE(w.PageControl->isTabVisible(1));
        QTreeWidgetItem *templ = volumeNode(w.TV, 10);
        ASSERT_NE(templ, nullptr);
        ASSERT_TRUE(w.toggleMark(templ, columnOf(w.TV, QStringLiteral("档案馆"))));
    });
    // The mark is counted in the library's table, which shows that the toggle wrote there.
    EXPECT_EQ(libraryInt(QStringLiteral("select count(*) from D_TreeStandard where ID = :id and danganguan_zj = '●    '"), 10), 1);
}

TEST_F(Volumes, DirectoryRefusesWithoutSelectionFormOrListedNodes)
{
    withWindow(&TTreeView1Form::Tree_VolumeDirectory, [&](TFRVolumes &w) {
        EXPECT_FALSE(w.BtnDirectory->isHidden());
        EXPECT_TRUE(w.BtnStart->isHidden());
        // The output page is entered and the selection cleared, so the directory button has
        // nothing to work on and refuses with one message.
        w.BtnNext->click();
        w.TV->clearSelection();
        w.BtnDirectory->click();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, QStringLiteral("请选择要生成目录的节点后重试!"));

        // Selected, but the installation has no form: its path is named, nothing added.
        rec.clear();
        // 全部 makes sure folder -1002 is shown before it is selected.
        w.setParty(QStringLiteral("全部"));
        QTreeWidgetItem *folder = volumeNode(w.TV, -1002);
        w.TV->setCurrentItem(folder);
        folder->setSelected(true);
        // listedNodes expands a selected folder into the folder plus its tables: three entries
        // here, with 开工资料 first and 开工报审表 last.
        const QList<TFRVolumes::Listed> listed = w.listedNodes();
        ASSERT_EQ(listed.size(), 3);
        EXPECT_EQ(listed.at(0).title, QStringLiteral("开工资料"));
        EXPECT_EQ(listed.at(2).title, QStringLiteral("开工报审表"));
        // The fixture installs no 组卷目录表.cll under VolumePath, so the button names the missing
        // path, with native separators, and stops.
        w.BtnDirectory->click();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, QStringLiteral("没有找到文件:")
                                       + QDir::toNativeSeparators(dirs->VolumePath() + QStringLiteral("/组卷目录表.cll")));
    });
    // The refusal added no contents node to the project.
    EXPECT_EQ(server->PJFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard where NodeName = :n"),
                                          {{"n", QStringLiteral("组卷目录表.cll")}}),
              0);
}

// A form without its "结尾" cell is read and refused before anything is added to the project.
TEST_F(Volumes, DirectoryRefusesAFormWithoutItsLastRowAndAddsNoNode)
{
    // Writes a form with only the 序号 and 文件题名 notes on row 3. SaveFile returns a positive value on
    // success, and the inner block destroys the TCell before the window reads the file.
    QDir().mkpath(dirs->VolumePath());
    {
        cell::TCell form;
        form.SetCellNote(1, 3, 0, QStringLiteral("序号"));
        form.SetCellNote(2, 3, 0, QStringLiteral("文件题名"));
        ASSERT_GT(form.SaveFile(dirs->VolumePath() + QStringLiteral("/组卷目录表.cll")), 0);
    }
    // Row count before the run, compared afterwards to show that nothing was inserted.
    const qint64 before = server->PJFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard"));
    withWindow(&TTreeView1Form::Tree_VolumeDirectory, [&](TFRVolumes &w) {
        w.BtnNext->click();
        w.setParty(QStringLiteral("全部"));
        QTreeWidgetItem *folder = volumeNode(w.TV, -1002);
        w.TV->setCurrentItem(folder);
        w.BtnDirectory->click();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.last().text.startsWith(QStringLiteral("目录表格式不正确"))) << rec.last().text.toStdString();
        // A result of 0 is the QDialog::Rejected value: the window did not end accepted.
        EXPECT_EQ(w.result(), 0);
    });
    EXPECT_EQ(server->PJFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard")), before);
    // The form's own tree TV3 still shows two children under the folder, so no node was added
    // there either.
    EXPECT_EQ(findById(form->TV3, -1002)->childCount(), 2);
}

// With the installed form: the contents table is added at the selected folder, opens in the
// editor and lists the folder and its tables with their pages, as one step the editor can undo.
TEST_F(Volumes, DirectoryWritesTheContentsTableIntoTheEditor)
{
    QDir().mkpath(dirs->VolumePath());
    // The installed form is copied from the staging directory that LUMORA_STAGE_DIR names at build
    // time.
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Volume/组卷目录表.cll"),
                            dirs->VolumePath() + QStringLiteral("/组卷目录表.cll")));
    withWindow(&TTreeView1Form::Tree_VolumeDirectory, [&](TFRVolumes &w) {
        w.BtnNext->click();
        w.setParty(QStringLiteral("全部"));
        QTreeWidgetItem *folder = volumeNode(w.TV, -1002);
        w.TV->setCurrentItem(folder);
        folder->setSelected(true);
        w.BtnDirectory->click();
    });
    EXPECT_TRUE(rec.messages().isEmpty()) << rec.texts().join(QLatin1Char('|')).toStdString();
    // Exactly one row with the form's name and NodeType 6 must exist; LoadNodeDocument below reads
    // with the same type.
    EXPECT_EQ(server->PJFileConn.queryInt(QStringLiteral("select count(*) from D_TreeStandard where NodeName = :n and NodeType = 6"),
                                          {{"n", QStringLiteral("组卷目录表.cll")}}),
              1);
    // table() is the cell open in the editor. Its sheet 0 is scanned from row 1 and column 1,
    // collecting every non-blank trimmed text.
    cell::TCell *contents = table();
    ASSERT_NE(contents, nullptr);
    QStringList texts;
    for (int r = 1; r < contents->GetRows(0); ++r)
        for (int c = 1; c < contents->GetCols(0); ++c)
            if (const QString t = contents->GetCellString(c, r, 0).trimmed(); !t.isEmpty())
                texts << t;
    // The folder title, both table titles and the page note 共1页 第1页 must each appear somewhere in
    // the sheet.
    for (const QString &title : {QStringLiteral("开工资料"), QStringLiteral("开工报告"), QStringLiteral("开工报审表"),
                                 QStringLiteral("共1页 第1页")})
        EXPECT_TRUE(texts.contains(title)) << title.toStdString() << ": " << texts.join(u'|').toStdString();
    EXPECT_EQ(contents->GetSheetLabel(0), QStringLiteral("1"));
    // Leaving the table stores it into its node like any table, and it reads back filled.
    ASSERT_TRUE(form->FinishAndSaveEdit());
    const int id = int(server->PJFileConn.queryInt(QStringLiteral("select ID from D_TreeStandard where NodeName = :n"),
                                                   {{"n", QStringLiteral("组卷目录表.cll")}}));
    QByteArray stream, document;
    ASSERT_TRUE(server->LoadNodeDocument(id, 6, &stream));
    ASSERT_TRUE(TStreamZip::storedDocument(stream, &document));
    cell::TCell back;
    ASSERT_GT(back.ReadFromBuffer(document), 0);
    EXPECT_EQ(back.GetCellString(1, 1, 0), contents->GetCellString(1, 1, 0));
    EXPECT_EQ(back.SaveToBuffer(), contents->SaveToBuffer());
    // The whole fill is one undo step: after a single Undo there is nothing left to undo.
    ASSERT_TRUE(contents->CanUndo());
    contents->Undo();
    EXPECT_FALSE(contents->CanUndo());
}

TEST_F(Volumes, SeveralNodesOfOneLevelUnderOneParentOnly)
{
    // selectedNodes keeps only nodes that share the current item's level and parent.
    withWindow(&TTreeView1Form::Tree_VolumeDirectory, [&](TFRVolumes &w) {
        w.TV->expandAll();
        // -1003 and -1004 are sibling tables under folder -1002.
        QTreeWidgetItem *a = volumeNode(w.TV, -1003), *b = volumeNode(w.TV, -1004), *folder = volumeNode(w.TV, -1002);
        w.TV->setCurrentItem(a);
        a->setSelected(true);
        b->setSelected(true);
        EXPECT_EQ(w.selectedNodes().size(), 2);
        folder->setSelected(true); // another level: not kept
        // Adding the folder to the selection leaves the kept list exactly a, then b.
        EXPECT_EQ(w.selectedNodes(), (QList<QTreeWidgetItem *>{a, b}));
        // A node listed under a selected node and selected itself is listed once.
        EXPECT_EQ(w.listedNodes().size(), 2);
    });
}

TEST_F(Volumes, PackageRefusesWhenNothingIsMarkedForTheParty)
{
    // The installed contents form, so that a package can be written to the end.
    QDir().mkpath(dirs->VolumePath());
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/Volume/组卷目录表.cll"),
                            dirs->VolumePath() + QStringLiteral("/组卷目录表.cll")));
    // Records every (done, total) call of the progress hook; returning true lets the run continue.
    QList<QPair<int, int>> progress;
    form->stoppableProgress = [&progress](int done, int total) {
        progress.append({done, total});
        return true;
    };
    withWindow(&TTreeView1Form::File_SaveAsVolume, [&](TFRVolumes &w) {
        w.BtnNext->click();
        // Nothing is marked for 监理单位 yet, so start refuses with one message and opens no save
        // dialog.
        w.setParty(QStringLiteral("监理单位"));
        w.BtnStart->click();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, QStringLiteral("没有参与该单位组卷的资料。"));
        EXPECT_TRUE(rec.fileDialogs().isEmpty());

        // Marked: the save dialog is asked as the package's; cancelling writes nothing.
        rec.clear();
        // Marks -1004, then goes back and rebuilds the tree so the window reads the new mark.
        ASSERT_TRUE(server->PJFileConn.exec(QStringLiteral("update D_TreeStandard set jianli_zj = '●    ' where ID = -1004")));
        w.BtnPrev->click();
        ASSERT_TRUE(w.BuildTree());
        w.BtnNext->click();
        w.setParty(QStringLiteral("监理单位"));
        // An empty file answer is the cancel case for the save dialog.
        rec.answerFiles({});
        w.BtnStart->click();
        ASSERT_EQ(rec.fileDialogs().size(), 1);
        const FileDialogRequest dialog = rec.fileDialogs().first();
        EXPECT_EQ(dialog.filter, QStringLiteral("工程表格文档 (*.PSL)|*.PSL"));
        EXPECT_EQ(dialog.defaultSuffix, QStringLiteral("PSL"));
        // The proposed name is today's date in yyyy-MM-dd followed by 组卷.
        EXPECT_EQ(dialog.proposedName, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("组卷"));
        EXPECT_TRUE(rec.messages().isEmpty());

        // An existing folder is replaced only when the user says so.
        rec.clear();
        // The folder named after the chosen .PSL file without its suffix already exists. Answering
        // No keeps it and leaves PackageFolder empty.
        QDir(tmp.path()).mkdir(QStringLiteral("旧组卷"));
        rec.answerFile(tmp.file(QStringLiteral("旧组卷.PSL")));
        rec.answer(MsgButton::No);
        w.BtnStart->click();
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.last().text, QDir::toNativeSeparators(tmp.file(QStringLiteral("旧组卷"))) + QStringLiteral("已存在,是否替换?"));
        EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("旧组卷"))).isDir());
        EXPECT_TRUE(w.PackageFolder.isEmpty());

        // A new name: the window closes and the package is written after it.
        rec.clear();
        rec.answerFile(tmp.file(QStringLiteral("新组卷.PSL")));
        w.BtnStart->click();
        // Accepting closes the window. The request carries the party, the folder beside the .PSL
        // name and the path of the contents form.
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
        EXPECT_EQ(w.PackageFolder, tmp.file(QStringLiteral("新组卷")));
        const VolumePackageRequest request = w.packageRequest();
        EXPECT_EQ(request.party, QStringLiteral("监理单位"));
        EXPECT_EQ(request.folder, tmp.file(QStringLiteral("新组卷")));
        EXPECT_TRUE(request.contentsForm.endsWith(QStringLiteral("/组卷目录表.cll")));
    });
    // The run ends the progress, and "组卷完毕!" comes only with a package in place.
    ASSERT_FALSE(progress.isEmpty());
    // The last progress call is (0, 0), which ends the progress display after the run.
    EXPECT_EQ(progress.last(), qMakePair(0, 0));
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.last().text, QStringLiteral("组卷完毕!"));
    const QDir package(tmp.file(QStringLiteral("新组卷")));
    // The written package folder holds index.html, 查看说明.txt and exactly two PDFs.
    EXPECT_TRUE(package.exists(QStringLiteral("index.html")));
    EXPECT_TRUE(package.exists(QStringLiteral("查看说明.txt")));
    const QStringList pdfs = package.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    EXPECT_EQ(pdfs.size(), 2) << pdfs.join(u'|').toStdString();
}

TEST_F(Volumes, PositionChosenForAFolderReachesEveryLotTemplateBelow)
{
    // Administrator mode, so the command reaches the chooser.
    ini->SuperMan = true;
    db::Connection &lib = server->TemplateFileConn;
    // Positions whose 子分部 rows sort before their 分部 when read by Uid DESC.
    for (const auto &[id, uid, name, sort] : {std::tuple{1, -1, "地基与基础", 1}, std::tuple{2, -1, "主体结构", 2},
                                              std::tuple{11, 1, "土方", 1}, std::tuple{21, 2, "混凝土结构", 1}})
        ASSERT_TRUE(lib.exec(QStringLiteral("insert into T_Volume (ID, Uid, NodeName, SortNo) values (:i, :u, :n, :s)"),
                             {{"i", id}, {"u", uid}, {"n", QString::fromUtf8(name)}, {"s", sort}}));
    // Folder 20 holds two lot templates of NodeType 31, 21 and 22; only 21 already has a position
    // row, pointing at 1.
    insertTree(lib, 20, 1, 1, QStringLiteral("土方工程"), QByteArray());
    insertTree(lib, 21, 20, 31, QStringLiteral("土方开挖检验批"), storedTable(QStringLiteral("甲")));
    insertTree(lib, 22, 20, 31, QStringLiteral("土方回填检验批"), storedTable(QStringLiteral("乙")));
    ASSERT_TRUE(lib.exec(QStringLiteral("insert into T_FBFXVolume (UID, NodeType, VolemuID) values (21, 31, 1)")));
    // Reloading makes the form read the rows just inserted into the library.
    reload();
    // Node 1 is the parent of folder 20, so the chosen position must reach both lot templates two
    // levels down.
    focusNode(form->TV1, 1);
    bool asked = false;
    form->runFenXiangChooser = [&](TFRSelectFenXiangForm &chooser) {
        asked = true;
        EXPECT_EQ(chooser.windowTitle(), QStringLiteral("选择组卷位置"));
        QStringList names;
        for (QTreeWidgetItemIterator it(chooser.TV); *it; ++it)
            names << (*it)->text(0);
        // The chooser lists each 分部 followed by its 子分部, in SortNo order, even though reading by
        // Uid DESC returns the children first.
        EXPECT_EQ(names, (QStringList{QStringLiteral("地基与基础"), QStringLiteral("土方"), QStringLiteral("主体结构"),
                                      QStringLiteral("混凝土结构")}));
        // OK stays disabled until a position is current.
        EXPECT_FALSE(chooser.BtnOk->isEnabled());
        // Chooser items carry node data holding T_Volume ids, so the same helper finds position
        // 11, 土方.
        chooser.TV->setCurrentItem(volumeNode(chooser.TV, 11));
        EXPECT_TRUE(chooser.BtnOk->isEnabled());
        return true;
    };
    form->Tree_SetNodeFenXiang();
    EXPECT_TRUE(asked);
    // Exactly one message names the chosen position.
    ASSERT_EQ(rec.messages().size(), 1) << rec.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rec.last().text, QStringLiteral("设置为:土方"));
    // Each lot template, including 21 with its earlier row, counts exactly one row for position
    // 11.
    for (const int lot : {21, 22})
        EXPECT_EQ(libraryInt(QStringLiteral("select count(*) from T_FBFXVolume where UID = :id and NodeType = 31 and VolemuID = 11"), lot), 1)
            << lot;
}

} // namespace
} // namespace lumora::test
