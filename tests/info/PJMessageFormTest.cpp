// The information and terms dialog, driven offscreen: the memo and the output line, adding,
// deleting and renaming terms in place, pending changes, and the term chooser's "编辑" use.
#include "InfoFixture.h"

#include "info/ui/TPJMessageForm.h"
#include "info/ui/TStringEditLink.h"
#include "platform/MessageRecorder.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace lumora::test {
namespace {

// SetUp creates an installed public database under support/ holding the terms, and gives item 1001
// a "工程信息" group with two rows.
class PJMessageFormTest : public InfoFixture
{
protected:
    void SetUp() override
    {
        InfoFixture::SetUp();
        QDir().mkpath(mDir.file(QStringLiteral("support")));
        const QString installed = mDir.file(QStringLiteral("support/public.mdb"));
        QString error;
        ASSERT_TRUE(store::ProjectSchema::createFile(installed, store::ProjectSchema::Kind::PublicDatabase, &error));
        db::Connection c;
        ASSERT_TRUE(c.open(installed, db::kDatabasePassword));
        // Id 4 is left unused and 7 is the highest Id, so the first term added gets Id 8. "合格" has
        // three lines to pick an output line from.
        const struct {
            int id, uid, sort, type;
            const char *name;
            const char *value;
        } terms[] = {
            {1, -1, 0, 1, "检查结论", ""}, {2, 1, 0, 2, "合格", "符合要求\n基本符合要求\n不符合要求"},
            {3, 1, 1, 2, "不合格", "不符合"}, {5, -1, 1, 1, "验收意见", ""}, {6, 5, 0, 1, "主控", ""},
            {7, 6, 5, 2, "主控项目", "全部合格"},
        };
        for (const auto &t : terms) {
            ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_EXPERTREMARK (Id, Uid, NodeName, Value, SortNo, NodeType) "
                                              "VALUES (:id, :uid, :name, :value, :sort, :type)"),
                               {{"id", t.id}, {"uid", t.uid}, {"name", QString::fromUtf8(t.name)},
                                {"value", QString::fromUtf8(t.value)}, {"sort", t.sort}, {"type", t.type}}));
        }
        addItem(1001, -1, 1001, QStringLiteral("工程信息"), QString(), 0);
        addItem(1002, 1001, 1001, QStringLiteral("工程信息工程名称"), QStringLiteral("一号楼\n二号楼"), 0);
        addItem(1003, 1001, 1001, QStringLiteral("工程信息层数"), QStringLiteral("18"), 1);
    }

    QTreeWidgetItem *find(TPJMessageForm &form, const QString &name)
    {
        const QList<QTreeWidgetItem *> found =
            form.TV1->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    QString term(int id, const char *column = "NodeName")
    {
        mConnections.closePublic();
        db::Connection c;
        const QString user = mDir.file(QStringLiteral("user/public.mdb"));
        EXPECT_TRUE(c.open(QFileInfo::exists(user) ? user : mDir.file(QStringLiteral("support/public.mdb")),
                           db::kDatabasePassword, db::Connection::OpenMode::ReadOnly));
        db::Statement s = c.prepare(QStringLiteral("SELECT %1 FROM D_EXPERTREMARK WHERE Id = :id").arg(QString::fromLatin1(column)));
        s.bindInt(QStringLiteral(":id"), id);
        return s.next() ? s.text(0) : QStringLiteral("<none>");
    }

    MessageRecorder mMessages;
    ScopedMessageService mService{&mMessages};
};

TEST_F(PJMessageFormTest, PicksALineOfATermAsTheOutput)
{
    // Mode 2 opens on the terms tab (index 1) with the two top-level categories. OK stays disabled
    // until a term is chosen.
    TPJMessageForm form(mConnections, 2, 1001);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Lumora建筑工程资料制作与管理软件 V4.06"));
    EXPECT_EQ(form.tabs->currentIndex(), 1);
    EXPECT_EQ(form.TV1->topLevelItemCount(), 2);
    EXPECT_TRUE(form.TV1->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(form.okAction->isEnabled());
    form.TV1->setCurrentItem(find(form, QStringLiteral("合格")));
    // Choosing a term puts its whole value in the memo and its first line in the output edit.
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("符合要求\n基本符合要求\n不符合要求"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("符合要求"));
    EXPECT_TRUE(form.okAction->isEnabled());
    // The caret on the second line picks that line.
    QTextCursor cursor = form.Memo1->textCursor();
    cursor.movePosition(QTextCursor::Down);
    form.Memo1->setTextCursor(cursor);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("基本符合要求"));
    // The output may be edited before confirming.
    form.Edit1->setText(QStringLiteral("基本符合要求。"));
    form.okAction->trigger();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // outstr is the output line as it stood when OK was triggered.
    EXPECT_EQ(form.outstr, QStringLiteral("基本符合要求。"));

    TPJMessageForm other(mConnections, 2, 1001);
    other.TV1->setCurrentItem(find(other, QStringLiteral("不合格")));
    // Quitting rejects the dialog and leaves outstr empty, even with a term chosen.
    other.quitAction->trigger();
    EXPECT_EQ(other.result(), QDialog::Rejected);
    EXPECT_TRUE(other.outstr.isEmpty());
    EXPECT_TRUE(mMessages.texts().isEmpty());
}

TEST_F(PJMessageFormTest, TermsAreAddedRenamedAndDeletedAsOnePendingPass)
{
    TPJMessageForm form(mConnections, 2, 1001);
    form.show();
    // A category with an expanded child: the new row goes after that child, its previous sibling.
    form.TV1->setCurrentItem(find(form, QStringLiteral("验收意见")));
    find(form, QStringLiteral("主控"))->setExpanded(true);
    ASSERT_TRUE(form.addAction->isEnabled());
    // The added row is written at once with Id 8, Uid 5 and SortNo 1, after "主控" at SortNo 0.
    // Renames and deletions wait for the pending pass.
    form.addAction->trigger();
    QTreeWidgetItem *added = form.TV1->currentItem();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(0), QStringLiteral("New"));
    EXPECT_EQ(term(8, "SortNo"), QStringLiteral("1"));
    EXPECT_EQ(term(8, "Uid"), QStringLiteral("5"));
    // Adding opens the in-place editor on the new row.
    ASSERT_TRUE(form.editLink() && form.editLink()->isEditing());
    // An empty name is refused; the row keeps its name.
    form.editLink()->editor()->setText(QString());
    QTest::keyClick(form.editLink()->editor(), Qt::Key_Return);
    EXPECT_EQ(mMessages.last().text, QStringLiteral("节点名不能为空"));
    EXPECT_EQ(mMessages.last().title, QStringLiteral("错误"));
    EXPECT_EQ(added->text(0), QStringLiteral("New"));
    QCoreApplication::processEvents();

    form.TV1->setCurrentItem(added);
    // The edit command reopens the in-place editor on the current row.
    form.editAction->trigger();
    ASSERT_TRUE(form.editLink() && form.editLink()->isEditing());
    form.editLink()->editor()->setText(QStringLiteral("一般项目"));
    QTest::keyClick(form.editLink()->editor(), Qt::Key_Return);
    EXPECT_EQ(added->text(0), QStringLiteral("一般项目"));
    // Escape leaves the name alone.
    form.TV1->setCurrentItem(find(form, QStringLiteral("不合格")));
    form.editAction->trigger();
    form.editLink()->editor()->setText(QStringLiteral("不要"));
    QTest::keyClick(form.editLink()->editor(), Qt::Key_Escape);
    EXPECT_EQ(find(form, QStringLiteral("不合格"))->text(0), QStringLiteral("不合格"));
    // Top-level rows are not renamed.
    form.TV1->setCurrentItem(form.TV1->topLevelItem(0));
    EXPECT_FALSE(form.editAction->isEnabled());

    // Deleting asks, hides, and takes the subtree when the pending pass runs.
    form.TV1->setCurrentItem(find(form, QStringLiteral("主控")));
    mMessages.answer(MsgButton::Yes);
    form.deleteAction->trigger();
    EXPECT_EQ(mMessages.last().text, QStringLiteral("是否删除所选节点!"));
    EXPECT_EQ(mMessages.last().title, QStringLiteral("提示"));
    EXPECT_TRUE(find(form, QStringLiteral("主控"))->isHidden());
    // The row is only hidden, so the database still holds it.
    EXPECT_EQ(term(6), QStringLiteral("主控"));

    // Switching to tab 0 runs the pending pass and changes the mode to 0.
    form.tabs->setCurrentIndex(0);
    EXPECT_EQ(form.Workmode(), 0);
    EXPECT_EQ(term(8), QStringLiteral("一般项目"));
    // With "主控" gone, the gap closes and Id 8 moves from SortNo 1 to 0.
    EXPECT_EQ(term(8, "SortNo"), QStringLiteral("0"));
    EXPECT_EQ(term(6), QStringLiteral("<none>"));
    EXPECT_EQ(term(7), QStringLiteral("<none>"));
    // The rename that Escape cancelled never reaches the database.
    EXPECT_EQ(term(3), QStringLiteral("不合格"));
    // Mode 0: the item's rows, nothing to add or delete.
    EXPECT_EQ(form.TV1->topLevelItemCount(), 1);
    EXPECT_FALSE(form.addAction->isEnabled());
    EXPECT_FALSE(form.deleteAction->isEnabled());
}

TEST_F(PJMessageFormTest, TheMemoIsWrittenWhenTheRowChangesOrKeptWhenItCannotBe)
{
    TPJMessageForm form(mConnections, 0, 1001);
    // findKey takes the stored full name and selects that row, loading its value into the memo.
    ASSERT_TRUE(form.findKey(QStringLiteral("工程信息工程名称")));
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("一号楼\n二号楼"));
    form.Memo1->setPlainText(QStringLiteral("三号楼\n\"引号\"%"));
    // Leaving a row writes the memo to the row being left, with quotes and the percent sign kept.
    form.TV1->setCurrentItem(find(form, QStringLiteral("层数")));
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息工程名称"), QStringLiteral("Value"), 1001).value_or(QString()),
              QStringLiteral("三号楼\n\"引号\"%"));

    form.Memo1->setPlainText(QStringLiteral("20"));
    // With the fixture's project marked closed, writes fail with an "Error in update" message. The
    // selection then stays on the row being left and the memo keeps its text.
    mProjectOpen = false;
    QTreeWidgetItem *layers = form.TV1->currentItem();
    form.TV1->setCurrentItem(find(form, QStringLiteral("工程名称")));
    ASSERT_FALSE(mMessages.texts().isEmpty());
    EXPECT_TRUE(mMessages.last().text.startsWith(QStringLiteral("Error in update")));
    EXPECT_EQ(form.TV1->currentItem(), layers);
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("20"));
    // Closing cannot write it either: the dialog stays open with the text.
    form.show();
    form.quitAction->trigger();
    EXPECT_TRUE(form.isVisible());
    mProjectOpen = true;
    // Once the project is open again, quitting writes the pending memo "20" and closes the dialog.
    form.quitAction->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(mInfo->GetVar(QStringLiteral("工程信息层数"), QStringLiteral("Value"), 1001).value_or(QString()),
              QStringLiteral("20"));
}

TEST_F(PJMessageFormTest, TheTermChoosersEditUseFocusesTheKey)
{
    TPJMessageForm form(mConnections, 0, 1001);
    // Editing-only use hides OK in both the button and the action, and relabels the quit action.
    form.setEditingOnly(true);
    EXPECT_TRUE(form.okButton->isHidden());
    EXPECT_FALSE(form.okAction->isVisible());
    EXPECT_EQ(form.quitAction->text(), QStringLiteral("关闭并退出"));
    EXPECT_FALSE(form.findKey(QStringLiteral("没有这个")));
    // The full key "工程信息层数" selects the row shown as "层数".
    ASSERT_TRUE(form.findKey(QStringLiteral("工程信息层数")));
    EXPECT_EQ(form.TV1->currentItem()->text(0), QStringLiteral("层数"));
    EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("18"));
    // Renamed in place: stored as a full name, so lookups find it.
    form.show();
    form.editAction->trigger();
    ASSERT_TRUE(form.editLink());
    form.editLink()->editor()->setText(QStringLiteral("楼层数"));
    QTest::keyClick(form.editLink()->editor(), Qt::Key_Return);
    // Quitting runs the pending rename.
    form.quitAction->trigger();
    QString value;
    // The renamed row is found under its new full name with its value unchanged.
    EXPECT_TRUE(mInfo->ProjectItemValue(QStringLiteral("工程信息楼层数"), 1001, &value));
    EXPECT_EQ(value, QStringLiteral("18"));

    ASSERT_TRUE(mConnections.publicFileConn());
    // In mode 2, findKey selects a nested term and expands its parent ("主控" for "主控项目").
    TPJMessageForm terms(mConnections, 2, 1001);
    ASSERT_TRUE(terms.findKey(QStringLiteral("主控项目")));
    EXPECT_TRUE(terms.TV1->currentItem()->parent()->isExpanded());
}

} // namespace
} // namespace lumora::test
