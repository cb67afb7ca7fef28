// The project information through the whole program: a new project asks for its engineering
// information, the per-item dialog shows it, it is exported, a new project item takes it by
// import, and everything is there after save, close and reopen; the participant chooser fills the
// cells of its discipline and its edits reach the project. Real windows on the offscreen
// platform; the message recorder answers the dialogs.
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "info/InfoRow.h"
#include "info/TInfoServer.h"
#include "info/ui/TEngineeringInfoFrom.h"
#include "info/ui/TFRSelectBaseMessage.h"
#include "info/ui/TFR_PJBAseMess.h"
#include "base/TAppIni.h"
#include "shell/ui/TFRAreDataSet.h"
#include "shell/ui/TMainForm.h"
#include "tree/ui/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

using namespace lumora;

namespace {

using test::findItem;

// Runs `act` on the next modal dialog of type T as soon as it is shown (the program opens it
// from inside a command, so the test cannot reach it otherwise). `seen` tells whether it came.
template <typename T>
void whenShown(std::function<void(T *)> act, bool *seen)
{
    *seen = false;
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act, seen] {
        if (T *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            *seen = true;
            act(dialog);
        }
    });
    poll->start();
}

QStringList rowsText(const QList<InfoRow> &rows)
{
    QStringList text;
    for (const InfoRow &row : rows)
        text << QStringLiteral("%1|%2|%3|%4|%5").arg(row.ID).arg(row.UID).arg(row.SortNo).arg(row.NodeName, row.Value);
    return text;
}

QString valueOf(TInfoServer &info, const QString &name, int pjid)
{
    QString value;
    return info.ProjectItemValue(name, pjid, &value) ? value : QStringLiteral("<not found>");
}

class InformationEndToEnd : public test::ProgramFixture
{
protected:
    void TearDown() override
    {
        delete TFRSelectBaseMessage::existing();
        test::ProgramFixture::TearDown();
    }
};

} // namespace

TEST_F(InformationEndToEnd, TheEngineeringInformationTravelsToANewItemAndBack)
{
    TMainForm &window = program->mainForm();
    window.askEngineeringInformation = askEngineeringInformation;
    const QString name = QStringLiteral("第一中学\"教学楼\" 100%");
    bool asked = false;
    QString title;
    whenShown<TEngineeringInfoFrom>(
        [&](TEngineeringInfoFrom *dialog) {
            title = dialog->windowTitle();
            qobject_cast<QLineEdit *>(dialog->control(0))->setText(name);
            qobject_cast<QLineEdit *>(dialog->control(1))->setText(QStringLiteral("某建设集团"));
            qobject_cast<QComboBox *>(dialog->control(8))->setCurrentText(QStringLiteral("框排架结构 "));
            dialog->okButton->click();
        },
        &asked);
    // The installed library knows regions: their dialog follows (OptionsEndToEndTest walks it).
    bool regionAsked = false;
    whenShown<TFRAreDataSet>([](TFRAreDataSet *dialog) { dialog->CancelButton->click(); }, &regionAsked);
    window.File_NewProject();
    ASSERT_TRUE(asked) << "the engineering dialog did not come after 新建工程";
    EXPECT_TRUE(regionAsked);
    EXPECT_EQ(title, QStringLiteral("Lumora建筑工程资料制作与管理软件 V4.06"));
    const int current = TInfoServer::currentItem();
    TInfoServer info;
    EXPECT_EQ(valueOf(info, QStringLiteral("工程信息工程名称"), current), name);
    EXPECT_EQ(valueOf(info, QStringLiteral("施工单位名称"), current), QStringLiteral("某建设集团"));
    EXPECT_EQ(valueOf(info, QStringLiteral("工程信息结构类型"), current), QStringLiteral("框排架结构 "));

    // "工程基本信息..." shows them; the item is exported from there.
    const QString exchange = tmp.file(QStringLiteral("User/基本信息.PML"));
    QString shown;
    bool opened = false;
    whenShown<TFR_PJBAseMess>(
        [&](TFR_PJBAseMess *dialog) {
            if (QTreeWidgetItem *row = findItem(dialog->TV1, QStringLiteral("工程名称")))
                shown = row->text(1);
            dialog->exportFile(exchange);
            dialog->quitButton->click();
        },
        &opened);
    QAction *baseInfo = window.findChild<QAction *>(QStringLiteral("File_ProjectBaseMessage"));
    ASSERT_NE(baseInfo, nullptr);
    baseInfo->trigger();
    ASSERT_TRUE(opened);
    EXPECT_EQ(shown, name);
    ASSERT_TRUE(QFile::exists(exchange));

    // A new project item, its copy of the information spoiled, then the file imported into it.
    QList<InfoRow> defaults;
    QString error;
    ASSERT_TRUE(info.readItemRows(current, &defaults, &error));
    tree().TV3->setCurrentItem(nullptr);
    nextName = QStringLiteral("二号楼");
    tree().Tree_AddNewPJ();
    QList<QPair<int, QString>> items;
    ASSERT_TRUE(info.projectItems(&items, &error));
    int second = 0; // project items have IDs of their own (new nodes get negative ones)
    for (const auto &[pjid, itemName] : std::as_const(items)) {
        if (itemName == QStringLiteral("二号楼"))
            second = pjid;
    }
    ASSERT_NE(second, 0) << "no project item 二号楼";
    ASSERT_TRUE(info.SetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), QStringLiteral("临时"), second, &error));
    bool imported = false;
    whenShown<TFR_PJBAseMess>(
        [&](TFR_PJBAseMess *dialog) {
            dialog->setPJID(second);
            dialog->importFile(exchange);
            dialog->quitButton->click();
        },
        &imported);
    window.action(QStringLiteral("W1"))->trigger();
    ASSERT_TRUE(imported);
    EXPECT_EQ(valueOf(info, QStringLiteral("工程信息工程名称"), second), name);
    EXPECT_EQ(valueOf(info, QStringLiteral("工程信息结构类型"), second), QStringLiteral("框排架结构 "));
    QList<InfoRow> after;
    ASSERT_TRUE(info.readItemRows(current, &after, &error));
    EXPECT_EQ(rowsText(after), rowsText(defaults)) << "the default set changed";

    // Save, close, reopen: the rows are still in the new item, with IDs of their own.
    const QString project = tmp.file(QStringLiteral("User/信息往返.PST"));
    rec.answerFile(project);
    window.File_SaveASProject();
    window.File_CloseProject();
    EXPECT_EQ(TInfoServer::currentItem(), 0);
    ASSERT_TRUE(window.OpenProject(project));
    EXPECT_EQ(valueOf(info, QStringLiteral("工程信息工程名称"), second), name);
    EXPECT_EQ(valueOf(info, QStringLiteral("施工单位名称"), second), QStringLiteral("某建设集团"));
    QList<InfoRow> reopened;
    ASSERT_TRUE(info.readItemRows(second, &reopened, &error));
    ASSERT_FALSE(reopened.isEmpty());
    for (const InfoRow &row : std::as_const(reopened))
        EXPECT_GE(row.ID, 1001) << qPrintable(row.NodeName);
    for (const MsgRequest &m : rec.messages())
        EXPECT_NE(m.icon, MsgIcon::Error) << qPrintable(m.text);
}

TEST_F(InformationEndToEnd, TheChooserFillsOneDisciplineAndItsEditsReachTheProject)
{
    TMainForm &window = program->mainForm();
    window.File_NewProject();
    cell::TCell table;
    table.SetCols(4, 0);
    table.SetRows(3, 0);
    table.SetCellNote(1, 1, 0, QStringLiteral("不同专业信息设置电气分包单位"));
    table.SetCellNote(2, 1, 0, QStringLiteral("不同专业信息设置电气分包项目经理"));
    table.SetCellNote(1, 2, 0, QStringLiteral("不同专业信息设置给排水分包单位"));
    table.SetCellNote(2, 2, 0, QStringLiteral("不同专业信息设置给排水分包项目经理"));

    const QString key = QStringLiteral("不同专业信息设置电气分包单位");
    ASSERT_TRUE(TFRSelectBaseMessage::OpenSubcontractorChooser(key, &table));
    TFRSelectBaseMessage *chooser = TFRSelectBaseMessage::existing();
    ASSERT_NE(chooser, nullptr);
    QTableWidget *grid = chooser->StringGrid1;
    ASSERT_EQ(grid->rowCount(), 1);
    grid->item(0, 1)->setText(QStringLiteral("甲电气公司"));
    grid->item(0, 2)->setText(QStringLiteral("甲经理"));
    chooser->addButton->click();
    grid->item(1, 1)->setText(QStringLiteral("乙电气公司"));
    grid->item(1, 2)->setText(QStringLiteral("乙经理"));
    chooser->markDefault(1);

    // Reopened for a crew key: the subcontractor edits are stored first.
    ASSERT_TRUE(TFRSelectBaseMessage::OpenCrewChooser(QStringLiteral("不同专业信息设置电气施工班组长"), &table));
    EXPECT_EQ(chooser->Fworkmode, 2);
    TInfoServer info;
    const int current = TInfoServer::currentItem();
    QString value;
    ASSERT_TRUE(info.DefaultSubcontractorValue(key, current, &value));
    EXPECT_EQ(value, QStringLiteral("乙电气公司"));
    chooser->quitButton->click();

    ASSERT_TRUE(TFRSelectBaseMessage::OpenSubcontractorChooser(key, &table));
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(1, 5)->text(), QStringLiteral("yes"));
    grid->setCurrentCell(1, 1);
    chooser->chooseButton->click();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(table.GetCellString(1, 1, 0), QStringLiteral("乙电气公司"));
    EXPECT_EQ(table.GetCellString(2, 1, 0), QStringLiteral("乙经理"));
    EXPECT_EQ(table.GetCellString(1, 2, 0), QString());
    EXPECT_EQ(table.GetCellString(2, 2, 0), QString());

    // Edits left open in the chooser are stored by the save; the project keeps them.
    ASSERT_TRUE(TFRSelectBaseMessage::OpenSubcontractorChooser(QStringLiteral("不同专业信息设置给排水分包单位"), &table));
    grid->item(0, 1)->setText(QStringLiteral("水务公司"));
    const QString project = tmp.file(QStringLiteral("User/参建单位.PST"));
    rec.answerFile(project);
    window.File_SaveASProject();
    EXPECT_FALSE(chooser->isModified());
    window.File_CloseProject();
    EXPECT_FALSE(chooser->isVisible());
    ASSERT_TRUE(window.OpenProject(project));
    ASSERT_TRUE(info.DefaultSubcontractorValue(QStringLiteral("不同专业信息设置给排水分包单位"), TInfoServer::currentItem(), &value));
    EXPECT_EQ(value, QStringLiteral("水务公司"));
    ASSERT_TRUE(info.DefaultSubcontractorValue(key, TInfoServer::currentItem(), &value));
    EXPECT_EQ(value, QStringLiteral("乙电气公司"));

    // Another project opened while the chooser holds edits: they go into the project they
    // belong to, and the chooser forgets it.
    ASSERT_TRUE(TFRSelectBaseMessage::OpenSubcontractorChooser(key, &table));
    grid->item(1, 1)->setText(QStringLiteral("丙电气公司"));
    rec.answerFile(project);
    window.File_OpenProject();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_FALSE(chooser->isModified());
    ASSERT_TRUE(info.DefaultSubcontractorValue(key, TInfoServer::currentItem(), &value));
    EXPECT_EQ(value, QStringLiteral("丙电气公司"));
    for (const MsgRequest &m : rec.messages())
        EXPECT_NE(m.icon, MsgIcon::Error) << qPrintable(m.text);
}
