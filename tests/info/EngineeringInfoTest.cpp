// The engineering information dialog, driven offscreen.
#include "InfoFixture.h"

#include "info/ui/TEngineeringInfoFrom.h"
#include "platform/MessageRecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace lumora::test {
namespace {

class EngineeringInfoTest : public InfoFixture
{
protected:
    // Two sets of rows are built. The default set (PJID 0) gives every field the value "默认". Item
    // 1001 takes IDs from 1001 on, leaves out the 层数 row, and gives two fields values with several
    // lines.
    void SetUp() override
    {
        InfoFixture::SetUp();
        // The default set, and item 1001 without "工程信息层数".
        int id = 1;
        for (const auto &field : TEngineeringInfoFrom::fields())
            addItem(id++, -1, 0, QString::fromUtf8(field.item), QStringLiteral("默认"));
        id = 1001;
        for (const auto &field : TEngineeringInfoFrom::fields()) {
            const QString item = QString::fromUtf8(field.item);
            if (item == QStringLiteral("工程信息层数"))
                continue;
            // A value holds its choices separated by newlines, and the first line is the current
            // one. The trailing space in "框排架结构 " is kept on purpose.
            const QString value = item == QStringLiteral("工程信息结构类型")
                                      ? QStringLiteral("框排架结构 \n排架结构\n钢结构")
                                      : item == QStringLiteral("工程信息工程名称") ? QStringLiteral("一号楼\n备选") : QString();
            addItem(id++, -1, 1001, item, value);
        }
    }

    // qobject_cast returns null when the control at `index` is not a line edit, such as the combo
    // box at index 8.
    QLineEdit *edit(TEngineeringInfoFrom &dialog, int index)
    {
        return qobject_cast<QLineEdit *>(dialog.control(index));
    }
    QString value(const QString &name, int pjid)
    {
        return mInfo->GetVar(name, QStringLiteral("Value"), pjid).value_or(QStringLiteral("<none>"));
    }

    MessageRecorder mMessages;
    ScopedMessageService mService{&mMessages};
};

TEST_F(EngineeringInfoTest, ShowsTheNineFieldsOfTheItem)
{
    TEngineeringInfoFrom dialog(*mInfo, 1001);
    ASSERT_EQ(TEngineeringInfoFrom::fields().size(), 9);
    EXPECT_EQ(dialog.control(0)->objectName(), QStringLiteral("GCMCLabeledEdit1"));
    // Only the first line of a multi-line value is shown ("一号楼" from "一号楼\n备选"). An empty value
    // shows as empty text.
    EXPECT_EQ(edit(dialog, 0)->text(), QStringLiteral("一号楼"));
    EXPECT_EQ(edit(dialog, 1)->text(), QString());
    // The item of 层数 is missing: its field is read-only.
    EXPECT_FALSE(edit(dialog, 7)->isEnabled());
    EXPECT_TRUE(edit(dialog, 0)->isEnabled());
    auto *structure = qobject_cast<QComboBox *>(dialog.control(8));
    ASSERT_NE(structure, nullptr);
    EXPECT_TRUE(structure->isEditable());
    // The first line is shown with its trailing space kept. The list holds 7 entries, with that
    // same text at index 2.
    EXPECT_EQ(structure->currentText(), QStringLiteral("框排架结构 "));
    EXPECT_EQ(structure->itemText(2), QStringLiteral("框排架结构 "));
    EXPECT_EQ(structure->count(), 7);
}

TEST_F(EngineeringInfoTest, ConfirmWritesTheFieldsOfThisItemOnly)
{
    TEngineeringInfoFrom dialog(*mInfo, 1001);
    // The quote and the percent sign check that the typed text is stored as it is, not as SQL or
    // as format text.
    edit(dialog, 0)->setText(QStringLiteral("甲楼\"%"));
    edit(dialog, 1)->setText(QStringLiteral("某建设集团"));
    qobject_cast<QComboBox *>(dialog.control(8))->setCurrentText(QStringLiteral("钢结构"));
    dialog.okButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Confirming replaces only the first line of a value and keeps the remaining lines. "钢结构" even
    // replaces the first line when it repeats a later choice.
    EXPECT_EQ(value(QStringLiteral("工程信息工程名称"), 1001), QStringLiteral("甲楼\"%\n备选"));
    EXPECT_EQ(value(QStringLiteral("施工单位名称"), 1001), QStringLiteral("某建设集团"));
    EXPECT_EQ(value(QStringLiteral("工程信息结构类型"), 1001), QStringLiteral("钢结构\n排架结构\n钢结构"));
    // Not created, and the default set untouched.
    EXPECT_EQ(value(QStringLiteral("工程信息层数"), 1001), QStringLiteral("<none>"));
    // Writes are limited to item 1001: the default set's value stays "默认".
    EXPECT_EQ(value(QStringLiteral("施工单位名称"), 0), QStringLiteral("默认"));
}

TEST_F(EngineeringInfoTest, AFailedWriteKeepsTheDialogAndTheTyping)
{
    TEngineeringInfoFrom dialog(*mInfo, 1001);
    // Rows the table refuses from now on: the second field's value cannot be stored.
    ASSERT_TRUE(mProject.exec(QStringLiteral("ALTER TABLE D_ItemInfo RENAME TO old_info")));
    ASSERT_TRUE(mProject.exec(QStringLiteral(
        "CREATE TABLE D_ItemInfo (ID INTEGER, UID INTEGER, NodeType INTEGER, NodeName TEXT, "
        "Value TEXT CHECK (Value <> '拒绝'), F_FILTER TEXT, SortNo INTEGER, PJID INTEGER DEFAULT 0)")));
    ASSERT_TRUE(mProject.exec(QStringLiteral("INSERT INTO D_ItemInfo SELECT ID, UID, NodeType, NodeName, Value, "
                                             "F_FILTER, SortNo, PJID FROM old_info ORDER BY rowid")));
    edit(dialog, 0)->setText(QStringLiteral("乙楼"));
    edit(dialog, 1)->setText(QStringLiteral("拒绝"));
    dialog.okButton->click();
    // After the refused write the dialog stays open and reports "Error in SetVar". Field 0 was
    // written before field 1, yet its stored value must still be the old one, so no part of the
    // confirm is kept.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(mMessages.last().text.startsWith(QStringLiteral("Error in SetVar")));
    EXPECT_EQ(edit(dialog, 0)->text(), QStringLiteral("乙楼"));
    EXPECT_EQ(value(QStringLiteral("工程信息工程名称"), 1001), QStringLiteral("一号楼\n备选"));
}

} // namespace
} // namespace lumora::test
