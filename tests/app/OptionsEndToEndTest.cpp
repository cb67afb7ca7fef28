// The options reach the tables: a new project asks for its region after the engineering
// information, and a table made afterwards from a template flagged for the region carries the
// region's footer on every sheet.

#include "ProgramFixture.h"

#include "base/TAppIni.h"
#include "cell/TCell.h"
#include "cell/model/PrintSetup.h"
#include "editor/ui/TGrid.h"
#include "info/ui/TEngineeringInfoFrom.h"
#include "shell/ui/TFRAreDataSet.h"
#include "shell/ui/TMainForm.h"
#include "store/TNodeServer.h"
#include "store/ui/TTreeNode.h"
#include "tree/ui/TTreeView1Form.h"
#include "support/ModalWatch.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace lumora {
namespace {

using test::whenShown;

using OptionsEndToEnd = test::ProgramFixture;

TEST_F(OptionsEndToEnd, ANewProjectAsksForItsRegionAndFlaggedTablesCarryTheFooter)
{
    TMainForm &window = program->mainForm();
    // With the fixture's hook set, File_NewProject asks for the engineering information, and the
    // first watcher answers it.
    window.askEngineeringInformation = askEngineeringInformation;
    bool engineering = false;
    bool region = false;
    QStringList regions;
    // Each watcher sets its flag when its dialog appears, which shows both dialogs were reached.
    auto answerEngineering = whenShown<TEngineeringInfoFrom>([](TEngineeringInfoFrom *d) { d->okButton->click(); },
                                                             &engineering);
    auto answerRegion = whenShown<TFRAreDataSet>(
        [&regions](TFRAreDataSet *d) {
            for (int i = 0; i < d->ComboBox1->count(); ++i)
                regions << d->ComboBox1->itemText(i);
            d->ComboBox1->setCurrentText(QStringLiteral("示例市"));
            d->ComboBox2->setCurrentText(QStringLiteral("居中"));
            d->ApplyButton->click();
        },
        &region);
    window.File_NewProject();
    ASSERT_TRUE(engineering);
    ASSERT_TRUE(region) << "the region dialog did not follow the engineering dialog";
    EXPECT_EQ(regions, (QStringList{QStringLiteral("全国通用"), QStringLiteral("示例省"), QStringLiteral("示例市")}));
    // The trailing spaces belong to the stored footer. Centring puts it all in FootM and leaves
    // the left and right parts empty.
    const QString footer = QStringLiteral("示例市建设工程质量监督站监制    ");
    EXPECT_EQ(window.appIni().FootM, footer);
    EXPECT_TRUE(window.appIni().FootL.isEmpty());
    EXPECT_TRUE(window.appIni().FootR.isEmpty());
    EXPECT_TRUE(window.action(QStringLiteral("SetAreData"))->isEnabled());

    // The template flagged for the region, then a table made from it.
    QTreeWidgetItem *formwork = test::findItem(tree().TV1, QStringLiteral("模板安装检验批质量验收记录"));
    ASSERT_NE(formwork, nullptr);
    const TNodeData *data = TTreeNode::dataOf(formwork);
    ASSERT_NE(data, nullptr);
    QString error;
    // Only this template is flagged; a failure reports the store's error text.
    ASSERT_TRUE(program->files().SetRegionFlag({data->id}, true, &error)) << error.toStdString();
    tree().TV1->setCurrentItem(formwork);
    // Answers the name hook, so no naming dialog opens.
    nextName = QStringLiteral("2层模板安装");
    tree().Tree_addFileByTemplateNode();
    QTreeWidgetItem *table = test::findItem(tree().TV3, nextName);
    ASSERT_NE(table, nullptr);
    tree().TV3->setCurrentItem(table);
    QApplication::processEvents();
    const cell::TCell *cell = grid().GetCell();
    ASSERT_NE(cell, nullptr);
    // Checks each sheet: footer[1] carries the FootM text and footer[0] stays empty, as FootL is.
    for (int s = 0; s < cell->GetTotalSheets(); ++s) {
        const cell::PrintSetup *setup = cell->printSetup(s);
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->footer[1], footer) << s;
        EXPECT_TRUE(setup->footer[0].isEmpty()) << s;
    }
}

} // namespace
} // namespace lumora
