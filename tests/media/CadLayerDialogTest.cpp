// The layer dialog driven offscreen: on/off (frozen shows as off, turning it on thaws it), lock,
// colour, current layer, new, rename (entities of model space and blocks follow) and delete of
// unused layers, each one undo step that gives back the very same table; refusals are quoted
// through the message recorder. With LUMORA_SHOTS set to a folder the test leaves a picture of
// the dialog there.
#include "CadDrawingSample.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadLayerCommand.h"
#include "media/ui/CadLayerDialog.h"
#include "platform/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QCoreApplication>
#include <QPushButton>
#include <QTableWidget>

using namespace lumora;
using namespace lumora::media;
using Dialog = media::ui::CadLayerDialog;

namespace {

// Each test starts from the sample drawing, with `before` holding its layer table so every undo
// can be compared against it. Messages go to `recorder` while the fixture lives, so a refusal is
// recorded where the tests can read it.
class CadLayerDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The drawing is filled first and only then copied, so `before` holds the sample's table
        // and not an empty one.
        test::fillSampleDrawing(drawing);
        before = drawing.layers();
    }

    // Finds the row by layer name. A missing layer fails the expectation with its name in the
    // output and gives null, instead of reading the cell at row -1.
    QTableWidgetItem *item(Dialog &d, const QString &layer, int column)
    {
        const int row = d.rowOf(layer);
        EXPECT_GE(row, 0) << layer.toStdString();
        return row >= 0 ? d.table()->item(row, column) : nullptr;
    }

    // Runs pending events, so work the dialog queues (such as refreshing rows after the drawing
    // changes) has run before the next check reads the table.
    void settle() { QCoreApplication::processEvents(); }

    // Undoes the one step the dialog made and checks the table is as it was.
    void expectOneStepBack()
    {
        // Exactly one step: a change that pushed two commands, or none, fails here before the undo
        // is tried.
        EXPECT_EQ(drawing.undoStack().count(), 1);
        drawing.undoStack().undo();
        EXPECT_EQ(drawing.layers(), before);
        // The current layer must also come back to "0". The current-layer case is the one that
        // moves it.
        EXPECT_EQ(drawing.current().layer, QStringLiteral("0"));
        // Clearing the stack lets the next case expect a count of one again.
        drawing.undoStack().clear();
        settle();
    }

    cad::CadDrawing drawing;
    QVector<cad::CadLayer> before;
    MessageRecorder recorder;
    // `recorder` is declared before `scope`, so `scope` is destroyed first and never outlives the
    // recorder it was given.
    ScopedMessageService scope{&recorder};
};

TEST_F(CadLayerDialogTest, RowsShowTheStateOfEachLayer)
{
    Dialog d(drawing);
    // There is one row per layer. Later checks compare row i with `before[i]`, so rows follow the
    // drawing's layer order.
    ASSERT_EQ(d.table()->rowCount(), drawing.layers().size());
    EXPECT_EQ(item(d, QStringLiteral("0"), Dialog::Current)->text(), QStringLiteral("✔"));
    EXPECT_EQ(item(d, QStringLiteral("墙体"), Dialog::On)->checkState(), Qt::Checked);
    EXPECT_EQ(item(d, QStringLiteral("隐藏层"), Dialog::On)->checkState(), Qt::Unchecked);
    // Frozen shows as off.
    EXPECT_EQ(item(d, QStringLiteral("冻结层"), Dialog::On)->checkState(), Qt::Unchecked);
    EXPECT_EQ(item(d, QStringLiteral("锁定层"), Dialog::Locked)->checkState(), Qt::Checked);
    // Colour and lineweight cells are combo boxes whose item data holds the stored value. They are
    // read through `currentData`, not through the shown text.
    auto *color = qobject_cast<QComboBox *>(d.table()->cellWidget(d.rowOf(QStringLiteral("钢筋")), Dialog::Color));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->currentData().toInt(), 1);
    auto *weight = qobject_cast<QComboBox *>(d.table()->cellWidget(d.rowOf(QStringLiteral("墙体")), Dialog::Lineweight));
    EXPECT_EQ(weight->currentData().toInt(), 50);
    // A picture is taken only when the variable names a folder. Showing the dialog and settling
    // lets it lay out and paint before `grab`.
    if (const QByteArray shots = qgetenv("LUMORA_SHOTS"); !shots.isEmpty()) {
        d.show();
        settle();
        d.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("cad-layer-dialog.png")));
    }
}

TEST_F(CadLayerDialogTest, EachChangeIsOneUndoStep)
{
    Dialog d(drawing);
    // Each case drives one widget as a user would, then checks the fields of the one layer that
    // should have changed.
    const struct
    {
        const char *what;
        std::function<void()> act;
        std::function<bool(const cad::CadLayer &)> expect;
        const char *layer;
    } cases[] = {
        {"turn off", [&] { item(d, QStringLiteral("墙体"), Dialog::On)->setCheckState(Qt::Unchecked); },
         [](const cad::CadLayer &l) { return l.off && !l.frozen; }, "墙体"},
        {"turn a frozen layer on", [&] { item(d, QStringLiteral("冻结层"), Dialog::On)->setCheckState(Qt::Checked); },
         [](const cad::CadLayer &l) { return !l.off && !l.frozen; }, "冻结层"},
        {"unlock", [&] { item(d, QStringLiteral("锁定层"), Dialog::Locked)->setCheckState(Qt::Unchecked); },
         [](const cad::CadLayer &l) { return !l.locked; }, "锁定层"},
        {"colour", [&] {
             auto *box = qobject_cast<QComboBox *>(d.table()->cellWidget(d.rowOf(QStringLiteral("标注")), Dialog::Color));
             box->setCurrentIndex(box->findData(140));
             // `setCurrentIndex` does not emit `activated`, which Qt sends only for user picks, so
             // the test emits it itself to stand for one.
             emit box->activated(box->currentIndex());
         },
         [](const cad::CadLayer &l) { return l.color == 140; }, "标注"},
        {"lineweight", [&] {
             auto *box = qobject_cast<QComboBox *>(d.table()->cellWidget(d.rowOf(QStringLiteral("标注")), Dialog::Lineweight));
             box->setCurrentIndex(box->findData(-3));
             emit box->activated(box->currentIndex());
         },
         [](const cad::CadLayer &l) { return l.lineweight == -3; }, "标注"},
    };
    // Every case is undone before the next, so each one starts from the table `SetUp` left behind.
    for (const auto &c : cases) {
        c.act();
        const cad::CadLayer *l = drawing.layer(QString::fromUtf8(c.layer));
        ASSERT_TRUE(l) << c.what;
        EXPECT_TRUE(c.expect(*l)) << c.what;
        settle();
        expectOneStepBack();
    }
    // None of these edits is refused, so nothing reached the recorder.
    EXPECT_TRUE(recorder.messages().isEmpty());
}

TEST_F(CadLayerDialogTest, NewCurrentRenameAndDeleteUndoExactly)
{
    Dialog d(drawing);
    // Buttons are found by object name. A new layer is expected at the end of the table, with the
    // generated name checked here.
    d.findChild<QPushButton *>(QStringLiteral("newLayer"))->click();
    ASSERT_TRUE(drawing.layer(QStringLiteral("图层1")));
    EXPECT_EQ(drawing.layers().last().name, QStringLiteral("图层1"));
    expectOneStepBack();

    // The selected row is the one the current-layer button acts on.
    d.table()->setCurrentCell(d.rowOf(QStringLiteral("钢筋")), Dialog::Name);
    d.findChild<QPushButton *>(QStringLiteral("currentLayer"))->click();
    EXPECT_EQ(drawing.current().layer, QStringLiteral("钢筋"));
    // Settling lets the dialog move the check mark to the new current layer before its cell is
    // read.
    settle();
    EXPECT_EQ(item(d, QStringLiteral("钢筋"), Dialog::Current)->text(), QStringLiteral("✔"));
    expectOneStepBack();

    // Renaming takes the entities along, in model space and in blocks, spelt as they were on undo.
    drawing.entitiesRef()[0].layer = QStringLiteral("墙体");
    // Dumps every entity, model space and then each block, after the edit above, so that undo is
    // compared with this exact state.
    const QStringList beforeEntities = [&] {
        QStringList out;
        for (const cad::CadEntity &e : drawing.entities())
            out << test::dumpEntity(e);
        for (const cad::CadBlock &b : drawing.blocks())
            for (const cad::CadEntity &e : b.entities)
                out << test::dumpEntity(e);
        return out;
    }();
    // The name is typed with spaces around it and is expected to be stored trimmed.
    item(d, QStringLiteral("墙体"), Dialog::Name)->setText(QStringLiteral("  外墙 "));
    ASSERT_TRUE(drawing.layer(QStringLiteral("外墙")));
    EXPECT_FALSE(drawing.layer(QStringLiteral("墙体")));
    EXPECT_EQ(drawing.layers()[1].name, QStringLiteral("外墙"));  // in its place
    EXPECT_EQ(drawing.entities()[0].layer, QStringLiteral("外墙"));
    EXPECT_EQ(drawing.blocks()[0].entities[0].layer, QStringLiteral("外墙"));
    settle();
    expectOneStepBack();
    QStringList afterUndo;
    for (const cad::CadEntity &e : drawing.entities())
        afterUndo << test::dumpEntity(e);
    for (const cad::CadBlock &b : drawing.blocks())
        for (const cad::CadEntity &e : b.entities)
            afterUndo << test::dumpEntity(e);
    // Undo has to restore the entities' layer names too, not just the layer table.
    EXPECT_EQ(afterUndo, beforeEntities);

    // Delete: an unused layer goes and comes back in its place.
    cad::CadLayer spare;
    spare.name = QStringLiteral("备用");
    // The spare layer is inserted straight into the table, outside the undo stack, and no entity
    // uses it, so deleting it is allowed. `before` is taken again and the dialog reloaded, so the
    // table gets a row for it.
    drawing.layersRef().insert(2, spare);
    before = drawing.layers();
    d.reload();
    d.table()->setCurrentCell(d.rowOf(QStringLiteral("备用")), Dialog::Name);
    d.findChild<QPushButton *>(QStringLiteral("deleteLayer"))->click();
    EXPECT_FALSE(drawing.layer(QStringLiteral("备用")));
    settle();
    // `before` compares order, so undo must put the layer back at index 2, not at the end.
    expectOneStepBack();
    EXPECT_TRUE(recorder.messages().isEmpty());
}

TEST_F(CadLayerDialogTest, RefusalsChangeNothingAndSaySo)
{
    Dialog d(drawing);
    // Each case is an edit the dialog must refuse with exactly one message.
    const struct
    {
        std::function<void()> act;
        QString message;
    } cases[] = {
        {[&] { item(d, QStringLiteral("墙体"), Dialog::Name)->setText(QStringLiteral("钢筋")); },
         QStringLiteral("图层\"钢筋\"已经存在!")},
        {[&] { item(d, QStringLiteral("墙体"), Dialog::Name)->setText(QStringLiteral("  ")); },
         QStringLiteral("图层名不能为空!")},
        {[&] { item(d, QStringLiteral("墙体"), Dialog::Name)->setText(QStringLiteral("a/b")); },
         QStringLiteral("图层名不能含有下列字符: <>/\\\":;?*|,=`")},
        {[&] { item(d, QStringLiteral("0"), Dialog::Name)->setText(QStringLiteral("零")); },
         QStringLiteral("图层0不能改名!")},
        {[&] {
             d.table()->setCurrentCell(d.rowOf(QStringLiteral("0")), Dialog::Name);
             d.removeSelected();
         },
         QStringLiteral("图层0不能删除!")},
        {[&] {
             d.table()->setCurrentCell(d.rowOf(QStringLiteral("墙体")), Dialog::Name);
             d.removeSelected();
         },
         QStringLiteral("图层\"墙体\"上有图形，不能删除!")},
    };
    for (const auto &c : cases) {
        recorder.clear();
        c.act();
        settle();
        EXPECT_EQ(recorder.texts(), QStringList{c.message});
        // The single message must carry the error title as well as the expected text.
        EXPECT_EQ(recorder.last().title, kTitleError);
        EXPECT_EQ(drawing.layers(), before);
        // Refused edits push nothing and leave the table untouched.
        EXPECT_EQ(drawing.undoStack().count(), 0);
        // The row shows the layer's own name again.
        EXPECT_EQ(d.table()->rowCount(), before.size());
        // Each row's name cell shows the layer's real name again. For example, after "a/b" is
        // typed over 墙体, that row reads 墙体.
        for (int row = 0; row < before.size(); ++row)
            EXPECT_EQ(d.table()->item(row, Dialog::Name)->text(), before[row].name);
    }
    // The current layer cannot be deleted either.
    drawing.setCurrentLayer(QStringLiteral("隐藏层"));
    // The stack is cleared so that nothing from changing the current layer remains on it.
    drawing.undoStack().clear();
    // Removing the entities on 隐藏层 leaves the current-layer rule, not the in-use rule, as the only
    // reason to refuse.
    drawing.entitiesRef().removeIf([](const cad::CadEntity &e) { return e.layer == QStringLiteral("隐藏层"); });
    settle();
    recorder.clear();
    d.table()->setCurrentCell(d.rowOf(QStringLiteral("隐藏层")), Dialog::Name);
    d.removeSelected();
    EXPECT_EQ(recorder.texts(), QStringList{QStringLiteral("不能删除当前图层!")});
    // The refused layer is still in the drawing.
    EXPECT_TRUE(drawing.layer(QStringLiteral("隐藏层")));
}

} // namespace
