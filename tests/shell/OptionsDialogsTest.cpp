/*
 * Tests the system options dialog, the region dialog and the template-library description dialog.
 * They run against a settings file in a temporary folder and a template library created fresh for
 * each test. The last test also covers how the main window enables and opens these dialogs. The
 * fixture builds the library with its schema, opens it with the shared password and writes one
 * description row. addRegion adds region rows, and reopenLibrary switches the open mode so that
 * read-only failures can be tested. Messages go to a recorder, so that each dialog's reports and
 * its silences can be checked.
 */
#include "base/SystemOptions.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "platform/MessageRecorder.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "shell/ui/TFRAreDataSet.h"
#include "shell/ui/TFRsysoption.h"
#include "shell/ui/TMainForm.h"
#include "store/ProjectSchema.h"
#include "store/ui/TFRModuleinfoForm1.h"
#include "support/ModalWatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace lumora;
using store::ProjectSchema;

namespace {

using lumora::test::whenShown;

// Types into a spin field as the user does: the old text selected, then the keys.
void typeInto(QSpinBox *spin, const QString &keys)
{
    // The old text is selected so the keys replace it, and QTest::keyClicks sends them through the
    // spin box's own input checks as typing would. If no line edit is found, ASSERT_NE returns
    // from this void helper, and the failure is recorded for the calling test.
    auto *edit = spin->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, keys);
}

class OptionsDialogs : public testing::Test
{
protected:
    void SetUp() override
    {
        // The settings object works on a file in the temporary folder, with an empty third
        // argument.
        ini = std::make_unique<TAppIni>(tmp.file(QStringLiteral("lumora.ini")), 1000, QString());
        libraryPath = tmp.file(QStringLiteral("core1.mdb"));
        // The library file is created with the template-library schema and then opened with the
        // shared password. The description row written next is the one the library dialog shows
        // and edits.
        ASSERT_TRUE(ProjectSchema::createFile(libraryPath, ProjectSchema::Kind::TemplateLibrary));
        ASSERT_TRUE(library.open(libraryPath, db::kDatabasePassword));
        ASSERT_TRUE(ProjectSchema::writeModelInfo(library, QStringLiteral("房建"), QStringLiteral("全国"),
                                                  QStringLiteral("2024"), QStringLiteral("SIGN-1")));
    }

    void addRegion(int id, const QString &type, const QString &right)
    {
        // Only the right footer text is filled. The left and middle texts are empty strings.
        // Values are bound by name, so the order of the map does not matter.
        ASSERT_TRUE(library.exec(QStringLiteral("INSERT INTO D_RGCharacteristic (ID, AreType, FootL, FootM, FootR) "
                                                "VALUES (:id, :type, '', '', :r)"),
                                 {{"id", id}, {"type", type}, {"r", right}}));
    }

    void reopenLibrary(db::Connection::OpenMode mode)
    {
        // The old connection is closed first, then the same file is opened again in the requested
        // mode. SetUp opens without a mode.
        library.close();
        ASSERT_TRUE(library.open(libraryPath, db::kDatabasePassword, mode));
    }

    // All recorded messages are scanned for the success phrase, so a test can check that no
    // message anywhere claimed an update.
    bool anySuccessText() const
    {
        for (const MsgRequest &m : rec.messages())
            if (m.text.contains(QStringLiteral("已更新")))
                return true;
        return false;
    }

    test::TempDir tmp;
    MessageRecorder rec;
    // The scope is declared after rec, so the recorder already exists when it is installed, and it
    // is removed before the recorder goes.
    ScopedMessageService scope{&rec};
    std::unique_ptr<TAppIni> ini;
    QString libraryPath;
    db::Connection library;
};

} // namespace

TEST_F(OptionsDialogs, TheOptionsWindowShowsEverySetting)
{
    // Margins are stored in tenths and shown as whole numbers: 200 shows 20, 205 shows 21, 60
    // shows 6 and 150 shows 15.
    ini->setMargins(200, 205, 60, 150);
    ini->UpdataCelHand = false;
    ini->JYPanGB = false;
    ini->AxisBegin = QStringLiteral("【");
    ini->AxisEnd = QStringLiteral("】");
    ini->BacukFileTime = 110;
    TFRsysoption dialog(*ini);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统设置"));
    EXPECT_EQ(dialog.SEditLMargin->value(), 20);
    EXPECT_EQ(dialog.SEditTMargin->value(), 21);
    EXPECT_EQ(dialog.SEditRMargin->value(), 6);
    EXPECT_EQ(dialog.SEditBMargin->value(), 15);
    // UpdataCelHand false leaves its box unchecked and checks the companion box. JYPanGB false
    // selects RBqb.
    EXPECT_TRUE(dialog.CBUpdataCelHandDes->isChecked());
    EXPECT_FALSE(dialog.CBUpdataCelHand->isChecked());
    EXPECT_TRUE(dialog.RBqb->isChecked());
    // The axis format is shown as begin, then 1, then end.
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("【1】"));
    EXPECT_EQ(dialog.BacukTimeEdit1->value(), 110);
    EXPECT_TRUE(dialog.AutoUpdateOff->isChecked());
    EXPECT_EQ(dialog.DefaultButton->text(), QStringLiteral("缺省(&D)"));
    EXPECT_EQ(dialog.OkButton->text(), QStringLiteral("确定(&O)"));
    EXPECT_EQ(dialog.CancelButton->text(), QStringLiteral("取消(&C)"));
    // Choosing one standard clears the other.
    dialog.RBgb->click();
    EXPECT_FALSE(dialog.RBqb->isChecked());

    // Untouched, "确定" keeps every stored value (205 and 110 too).
    dialog.RBqb->click();
    dialog.OkButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Unchanged fields keep their stored values: the top margin stays 205 rather than becoming 21
    // times 10, and the backup interval stays 110 above its clamp.
    EXPECT_EQ(ini->marginTop(), 205);
    EXPECT_EQ(ini->marginLeft(), 200);
    EXPECT_EQ(ini->BacukFileTime, 110);
    EXPECT_EQ(ini->AxisBegin, QStringLiteral("【"));
    EXPECT_FALSE(ini->JYPanGB);
    EXPECT_TRUE(rec.messages().isEmpty());
}

TEST_F(OptionsDialogs, NumberFieldsTakeDigitsOnlyAndClamp)
{
    const struct {
        const char *keys;
        int margin;    // stored tenths afterwards
        int interval;  // stored minutes afterwards
    } cases[] = {
        {"25", 250, 25}, {"2", 20, 3}, {"121", 1210, 120}, {"1a2", 120, 12}, {"1234", 1230, 120},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        // The margins are reset for each case, because the previous OK wrote its own value into
        // the shared settings.
        ini->setMargins(200, 130, 60, 150);
        TFRsysoption dialog(*ini);
        typeInto(dialog.SEditLMargin, QString::fromLatin1(c.keys));
        typeInto(dialog.BacukTimeEdit1, QString::fromLatin1(c.keys));
        dialog.OkButton->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ini->marginLeft(), c.margin);
        EXPECT_EQ(ini->BacukFileTime, c.interval);
    }
}

TEST_F(OptionsDialogs, AnUnusableAxisFormatKeepsTheWindowOpen)
{
    // "abc" has no 1, "1" has nothing on either side, and "" is empty. Each must be refused with
    // one message while nothing is written, not even the changed margin.
    for (const char16_t *format : {u"abc", u"1", u""}) {
        SCOPED_TRACE(QString::fromUtf16(format).toStdString());
        rec.clear();
        TFRsysoption dialog(*ini);
        dialog.Edit1->setText(QString::fromUtf16(format));
        dialog.SEditLMargin->setValue(33);
        dialog.OkButton->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().text, SystemOptions::axisFormatMessage());
        EXPECT_EQ(ini->AxisBegin, QStringLiteral("["));
        EXPECT_EQ(ini->marginLeft(), 200);
        // Mended, the same window takes it.
        dialog.Edit1->setText(QStringLiteral("((1))"));
        dialog.OkButton->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ini->AxisBegin, QStringLiteral("(("));
        EXPECT_EQ(ini->AxisEnd, QStringLiteral("))"));
        EXPECT_EQ(ini->marginLeft(), 330);
        // The shared settings are put back for the next format case.
        ini->AxisBegin = QStringLiteral("[");
        ini->AxisEnd = QStringLiteral("]");
        ini->setMargins(200, 130, 60, 150);
    }
}

TEST_F(OptionsDialogs, DefaultsFillTheFieldsAndCancelKeepsTheSettings)
{
    ini->UpdataCelHand = false;
    ini->ZDPingDing = false;
    ini->BRegOCX = false;
    TFRsysoption dialog(*ini);
    // The defaults fill the fields with margins 15, 15, 1 and 1 and check both boxes. Cancel then
    // writes none of it back.
    dialog.DefaultButton->click();
    EXPECT_EQ(dialog.SEditLMargin->value(), 15);
    EXPECT_EQ(dialog.SEditTMargin->value(), 15);
    EXPECT_EQ(dialog.SEditRMargin->value(), 1);
    EXPECT_EQ(dialog.SEditBMargin->value(), 1);
    EXPECT_TRUE(dialog.CBUpdataCelHand->isChecked());
    EXPECT_TRUE(dialog.ckZDPingDing->isChecked());
    dialog.CancelButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(ini->marginLeft(), 200);
    EXPECT_FALSE(ini->UpdataCelHand);
    EXPECT_FALSE(ini->ZDPingDing);

    TFRsysoption again(*ini);
    again.DefaultButton->click();
    // Confirming the defaults stores them in tenths: the left margin 15 becomes 150 and the right
    // margin 1 becomes 10.
    again.OkButton->click();
    EXPECT_EQ(ini->marginLeft(), 150);
    EXPECT_EQ(ini->marginRight(), 10);
    EXPECT_TRUE(ini->UpdataCelHand);
    EXPECT_TRUE(ini->ZDPingDing);
    EXPECT_FALSE(ini->BRegOCX); // carried, never shown
}

TEST_F(OptionsDialogs, TheRegionWindowPutsTheChosenFooterIntoTheSettings)
{
    // Two region rows are added, and the combo box lists their area types in ID order.
    addRegion(1, QStringLiteral("全国通用"), QStringLiteral("监督机构监制"));
    addRegion(2, QStringLiteral("某地区"), QStringLiteral("某地区"));
    ini->FootL = QStringLiteral("旧的页脚    ");
    TFRAreDataSet dialog(library, *ini);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("地区特性设置"));
    ASSERT_EQ(dialog.ComboBox1->count(), 2);
    EXPECT_EQ(dialog.ComboBox1->itemText(1), QStringLiteral("某地区"));
    // The position starts at left, the first entry.
    EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("靠左"));
    // Choosing a region puts that row's right footer text into Edit1.
    dialog.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("某地区"));
    dialog.ComboBox2->setCurrentIndex(1);
    EXPECT_EQ(dialog.ComboBox2->currentText(), QStringLiteral("居中"));
    dialog.ApplyButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Applying writes the text with four trailing spaces into the footer slot for the chosen
    // position and clears the other two slots, including the old left footer.
    EXPECT_EQ(ini->FootM, QStringLiteral("某地区    "));
    EXPECT_TRUE(ini->FootL.isEmpty());
    EXPECT_TRUE(ini->FootR.isEmpty());
    EXPECT_TRUE(rec.messages().isEmpty());

    // Opened again, the position follows the settings.
    TFRAreDataSet again(library, *ini);
    EXPECT_EQ(again.ComboBox2->currentText(), QStringLiteral("居中"));
    again.CancelButton->click();
    EXPECT_EQ(ini->FootM, QStringLiteral("某地区    "));
}

TEST_F(OptionsDialogs, TheRegionWindowOnALibraryWithoutTheTable)
{
    // The region table is dropped through the writable connection from SetUp, before any mode
    // switch.
    ASSERT_TRUE(library.exec(QStringLiteral("DROP TABLE D_RGCharacteristic")));
    {
        SCOPED_TRACE("read-only: reported, nothing made");
        reopenLibrary(db::Connection::OpenMode::ReadOnly);
        // On a read-only library the dialog lists nothing, reports an error starting with "Error
        // in " and does not create the table.
        TFRAreDataSet dialog(library, *ini);
        EXPECT_EQ(dialog.ComboBox1->count(), 0);
        ASSERT_FALSE(rec.messages().isEmpty());
        EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("Error in ")));
        EXPECT_FALSE(library.tableExists(QStringLiteral("D_RGCharacteristic")));
    }
    {
        SCOPED_TRACE("writable: the table is made");
        rec.clear();
        reopenLibrary(db::Connection::OpenMode::ReadWrite);
        // On a writable library the missing table is created silently, and the list starts empty.
        TFRAreDataSet dialog(library, *ini);
        EXPECT_EQ(dialog.ComboBox1->count(), 0);
        EXPECT_TRUE(rec.messages().isEmpty());
        EXPECT_TRUE(library.tableExists(QStringLiteral("D_RGCharacteristic")));
    }
    {
        SCOPED_TRACE("read-only with rows: listed without a word");
        // The row is added while the library is still writable, and the library is then reopened
        // read-only.
        addRegion(1, QStringLiteral("某地区"), QStringLiteral("某地区监制"));
        reopenLibrary(db::Connection::OpenMode::ReadOnly);
        TFRAreDataSet dialog(library, *ini);
        EXPECT_EQ(dialog.ComboBox1->count(), 1);
        EXPECT_TRUE(rec.messages().isEmpty());
    }
}

TEST_F(OptionsDialogs, TheLibraryWindowEditsTheDescription)
{
    // The three fields are filled from the description row written in SetUp.
    TFRModuleinfoForm1 dialog(library);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("设置"));
    EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("房建"));
    EXPECT_EQ(dialog.Edit2->text(), QStringLiteral("全国"));
    EXPECT_EQ(dialog.Edit3->text(), QStringLiteral("2024"));
    EXPECT_EQ(dialog.OkButton->text(), QStringLiteral("确认(&O)"));
    dialog.Edit1->setText(QStringLiteral("市政"));
    dialog.Edit2->setText(QStringLiteral("某地区"));
    dialog.Edit3->setText(QStringLiteral("2025"));
    // Confirming updates the three shown columns, shows one Message saying the change takes effect
    // on the next start, and leaves ModelSign as SIGN-1.
    dialog.OkButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(rec.messages().size(), 1);
    EXPECT_EQ(rec.messages().first().title, QStringLiteral("Message"));
    EXPECT_EQ(rec.messages().first().text, QStringLiteral("已更新设置在下次进入系统后生效"));
    db::Statement q = library.prepare(QStringLiteral("SELECT ModelName, RegionName, ModelYear, ModelSign FROM D_ModelInfo"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("市政"));
    EXPECT_EQ(q.text(1), QStringLiteral("某地区"));
    EXPECT_EQ(q.text(2), QStringLiteral("2025"));
    EXPECT_EQ(q.text(3), QStringLiteral("SIGN-1"));
}

TEST_F(OptionsDialogs, TheLibraryWindowNeverClaimsAFailedWrite)
{
    {
        SCOPED_TRACE("read-only library");
        // A write to a read-only library must show only the database error, not accept the dialog,
        // and leave the stored name as it was.
        reopenLibrary(db::Connection::OpenMode::ReadOnly);
        TFRModuleinfoForm1 dialog(library);
        dialog.Edit1->setText(QStringLiteral("改名"));
        dialog.OkButton->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_TRUE(rec.messages().first().text.startsWith(QStringLiteral("Error in ")));
        EXPECT_FALSE(anySuccessText());
        EXPECT_EQ(library.queryInt(QStringLiteral("SELECT COUNT(*) FROM D_ModelInfo WHERE ModelName = :n"),
                                   {{"n", QStringLiteral("房建")}}),
                  1);
    }
    {
        SCOPED_TRACE("no description row");
        rec.clear();
        reopenLibrary(db::Connection::OpenMode::ReadWrite);
        // With the description row deleted, the fields open empty. Confirming reports that there
        // is no row and does not insert one.
        ASSERT_TRUE(library.exec(QStringLiteral("DELETE FROM D_ModelInfo")));
        TFRModuleinfoForm1 dialog(library);
        EXPECT_TRUE(dialog.Edit1->text().isEmpty());
        dialog.Edit1->setText(QStringLiteral("新库"));
        dialog.OkButton->click();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(rec.messages().size(), 1);
        EXPECT_EQ(rec.messages().first().text, QStringLiteral("模板库中没有模板信息记录,无法设置."));
        EXPECT_FALSE(anySuccessText());
        EXPECT_EQ(library.queryInt(QStringLiteral("SELECT COUNT(*) FROM D_ModelInfo")), 0);
    }
}

TEST_F(OptionsDialogs, TheMainWindowOffersTheCommandsAndAsksForTheRegionAfterANewProject)
{
    QDir(tmp.path()).mkpath(QStringLiteral("root/support"));
    QDir(tmp.path()).mkpath(QStringLiteral("root/User"));
    TDirServer dirs(tmp.file(QStringLiteral("root/support")));
    // This window gets no project service and its own settings file. The folder tree is made just
    // before, as the other test file's fixture does.
    TMainForm form(dirs, std::make_unique<TAppIni>(tmp.file(QStringLiteral("main.ini")), 1000, QString()), nullptr);
    QAction *options = form.action(QStringLiteral("System_SystemOpting"));
    QAction *region = form.action(QStringLiteral("SetAreData"));
    EXPECT_EQ(options->text(), QStringLiteral("系统选项..."));
    EXPECT_EQ(options->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_TRUE(options->isEnabled());
    EXPECT_FALSE(region->isEnabled());
    db::Connection *connected = nullptr;
    // The lambda captures connected by reference. Setting connected later changes what the window
    // sees, but only after updateCommandStates runs.
    form.templateLibrary = [&connected] { return connected; };
    form.updateCommandStates();
    EXPECT_FALSE(region->isEnabled());
    connected = &library;
    form.updateCommandStates();
    EXPECT_TRUE(region->isEnabled());

    bool seen = false;
    QString title;
    // watch keeps the hook armed while it lives, and each new assignment replaces it. Triggering
    // the options command opens the dialog, and the callback records its title and cancels it.
    auto watch = whenShown<TFRsysoption>([&](TFRsysoption *d) { title = d->windowTitle(); d->CancelButton->click(); }, &seen);
    options->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(title, QStringLiteral("系统设置"));

    // After a new project's engineering dialog: asked only when the library knows regions.
    int engineering = 0;
    form.askEngineeringInformation = [&engineering] { ++engineering; };
    // seen was still true from the options dialog. The EXPECT_FALSE after the first Timer1Timer
    // therefore relies on the new watch clearing the flag when armed.
    watch = whenShown<TFRAreDataSet>([](TFRAreDataSet *d) { d->CancelButton->click(); }, &seen);
    form.WhileDoUpdateAre = true;
    // With the flag set, the engineering step runs, but the region dialog does not appear while
    // the library has no region rows.
    form.Timer1Timer();
    EXPECT_EQ(engineering, 1);
    EXPECT_FALSE(seen);
    addRegion(1, QStringLiteral("某地区"), QStringLiteral("某地区监制"));
    // The flag is set again before each run, and here the region dialog appears once a region row
    // exists.
    form.WhileDoUpdateAre = true;
    form.Timer1Timer();
    EXPECT_EQ(engineering, 2);
    EXPECT_TRUE(seen);
    // Only after a new project.
    watch = whenShown<TFRAreDataSet>([](TFRAreDataSet *d) { d->CancelButton->click(); }, &seen);
    // The flag was not set again, so this run neither asks for engineering information nor shows
    // the region dialog.
    form.Timer1Timer();
    EXPECT_FALSE(seen);
    EXPECT_EQ(engineering, 2);
}
