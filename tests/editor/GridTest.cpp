#include "cell/TCell.h"
#include "editor/TGrid.h"
#include "editor/TGridForm.h"
#include "store/TStreamZip.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace lumora;

namespace {

QByteArray documentWith(const QString &text)
{
    cell::TCell table;
    table.SetCellString(1, 1, 0, text);
    return table.SaveToBuffer();
}

} // namespace

TEST(TGrid, DoesNothingWithoutItsWindow)
{
    TGrid grid;
    EXPECT_EQ(grid.GetCell(), nullptr);
    EXPECT_FALSE(grid.Modified());
    EXPECT_FALSE(grid.SheetReadOnly());
    EXPECT_EQ(grid.ID(), -1);
    EXPECT_TRUE(grid.compressedDocument().isEmpty());
    QString error;
    EXPECT_FALSE(grid.LoadCLLFromCompressStream(
        TStreamZip::CompressStream(documentWith(QStringLiteral("甲"))), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TGrid, LoadsCompressedAndRawDocuments)
{
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    ASSERT_NE(grid.GetCell(), nullptr);
    EXPECT_EQ(grid.gridForm()->activePageIndex(), int(TGridForm::Cell_TabSheet));

    ASSERT_TRUE(grid.LoadCLLFromCompressStream(
        TStreamZip::CompressStream(documentWith(QStringLiteral("压缩")))));
    EXPECT_EQ(grid.GetCell()->GetCellString(1, 1, 0), QStringLiteral("压缩"));

    // A document stored without the compression marker loads as it is.
    ASSERT_TRUE(grid.LoadCLLFromCompressStream(documentWith(QStringLiteral("原样"))));
    EXPECT_EQ(grid.GetCell()->GetCellString(1, 1, 0), QStringLiteral("原样"));
}

TEST(TGrid, RefusesDamagedStreamsAndKeepsTheTable)
{
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    ASSERT_TRUE(grid.LoadCLLFromCompressStream(documentWith(QStringLiteral("保留"))));
    QByteArray damaged = TStreamZip::CompressStream(documentWith(QStringLiteral("坏")));
    damaged.truncate(damaged.size() / 2);
    QString error;
    EXPECT_FALSE(grid.LoadCLLFromCompressStream(damaged, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(grid.LoadCLLFromCompressStream(QByteArrayLiteral("not a table"), &error));
    EXPECT_EQ(grid.GetCell()->GetCellString(1, 1, 0), QStringLiteral("保留"));
}

TEST(TGrid, ModifiedReadOnlyAndTheStoredForm)
{
    TGrid grid;
    grid.ActivePage(TGridForm::Cell_TabSheet);
    cell::TCell *c = grid.GetCell();
    c->SetModified(false);
    EXPECT_FALSE(grid.Modified());
    c->SetCellString(2, 3, 0, QStringLiteral("填写"));
    EXPECT_TRUE(grid.Modified());
    grid.setModified(false);
    EXPECT_FALSE(c->IsModified());

    grid.setReadOnly(true);
    EXPECT_TRUE(grid.SheetReadOnly());
    EXPECT_TRUE(c->WorkbookReadonly);
    grid.setReadOnly(false);
    EXPECT_FALSE(grid.SheetReadOnly());

    const QByteArray stored = grid.compressedDocument();
    ASSERT_TRUE(TStreamZip::hasMarker(stored));
    QByteArray plain;
    ASSERT_EQ(TStreamZip::UnCompressStream(stored, &plain), TStreamZip::Result::Ok);
    cell::TCell back;
    ASSERT_GT(back.ReadFromBuffer(plain), 0);
    EXPECT_EQ(back.GetCellString(2, 3, 0), QStringLiteral("填写"));
}

TEST(TGrid, PlacesItsWindowInTheHostPanel)
{
    QWidget panel;
    TGrid grid(&panel);
    TGridForm *form = grid.GetGridForm();
    EXPECT_EQ(form->parentWidget(), &panel);
    EXPECT_EQ(grid.GetGridForm(), form); // one window for the whole run
    grid.setID(-1003);
    grid.setNodeType(5);
    EXPECT_EQ(grid.ID(), -1003);
    EXPECT_EQ(grid.NodeType(), 5);
    form->ActivePage(99);
    EXPECT_EQ(form->activePageIndex(), int(TGridForm::TipsTabSheet1));
}
