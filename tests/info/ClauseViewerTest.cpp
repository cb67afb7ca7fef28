// The clause viewer: which panels show for text, a table of several rows, a table of one row, and
// a damaged table; ShowClause shows nothing for an unknown clause.
#include "InfoFixture.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "info/ui/TFR_ARTICLE.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"
#include "store/TStreamZip.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTimer>

namespace lumora::test {
namespace {

// Builds a two-column table with `rows` rows and one filled cell, and returns its saved bytes,
// which the viewer receives as its document.
QByteArray tableOf(int rows)
{
    cell::TCell table;
    table.SetCols(2, 0);
    table.SetRows(rows, 0);
    table.SetCellString(1, 1, 0, QStringLiteral("项目"));
    return table.SaveToBuffer();
}

class ClauseViewerTest : public InfoFixture
{
protected:
    // Creates a public database at support/public.mdb. This is the first public file that
    // InfoFixture hands to the connection set, so the information service can find clause 5.1.1 in
    // it.
    void SetUp() override
    {
        InfoFixture::SetUp();
        QDir().mkpath(mDir.file(QStringLiteral("support")));
        const QString path = mDir.file(QStringLiteral("support/public.mdb"));
        QString error;
        ASSERT_TRUE(store::ProjectSchema::createFile(path, store::ProjectSchema::Kind::PublicDatabase, &error));
        db::Connection c;
        ASSERT_TRUE(c.open(path, db::kDatabasePassword));
        // The OLE column holds the table compressed with TStreamZip, and Value holds the clause
        // text as lines separated by newlines.
        ASSERT_TRUE(c.exec(QStringLiteral("INSERT INTO D_ARTICLE (NodeName, Value, OLE) VALUES (:n, :v, :o)"),
                           {{"n", QStringLiteral("5.1.1")}, {"v", QStringLiteral("第一行\n第二行")},
                            {"o", TStreamZip::CompressStream(tableOf(3))}}));
    }
};

TEST_F(ClauseViewerTest, ShowsThePanelsThatHaveSomething)
{
    // `lines` and `document` go to load(). `shown` is load()'s expected result, and `memo` and
    // `table` are the expected visibility of the two panels.
    struct Case {
        QStringList lines;
        QByteArray document;
        bool shown, memo, table;
    };
    // load() returns true when at least one panel has something to show. Damaged bytes leave the
    // table panel hidden but still show the text if there is any. With no lines and no usable
    // table, nothing is shown.
    const QList<Case> cases{
        {{QStringLiteral("条文")}, tableOf(3), true, true, true},
        // A table of one row shows only the text.
        {{QStringLiteral("条文")}, tableOf(1), true, true, false},
        {{}, tableOf(2), true, false, true},
        {{QStringLiteral("条文")}, QByteArray("damaged"), true, true, false},
        {{}, QByteArray("damaged"), false, false, false},
        {{}, {}, false, false, false},
    };
    for (const Case &c : cases) {
        // A fresh viewer for each case, so panel states from an earlier case cannot carry over.
        TFR_ARTICLE viewer;
        EXPECT_EQ(viewer.windowTitle(), QStringLiteral("条文库"));
        EXPECT_EQ(viewer.load(c.lines, c.document), c.shown);
        EXPECT_EQ(!viewer.memoPanel->isHidden(), c.memo);
        EXPECT_EQ(!viewer.tablePanel->isHidden(), c.table);
        // The table is read-only in every case, including the cases where its panel stays hidden.
        EXPECT_TRUE(viewer.Cell1->cell()->WorkbookReadonly);
    }
}

TEST_F(ClauseViewerTest, ShowClauseOpensOnlyForAKnownClause)
{
    // An unknown name and a name of only spaces both make ShowClause return false.
    EXPECT_FALSE(TFR_ARTICLE::ShowClause(*mInfo, QStringLiteral("没有")));
    EXPECT_FALSE(TFR_ARTICLE::ShowClause(*mInfo, QStringLiteral("  ")));
    QString memo;
    bool table = false;
    // ShowClause for a known clause runs the viewer as a modal dialog. This zero-delay timer fires
    // inside that modal loop, reads the viewer's panels and rejects it, so ShowClause can return.
    QTimer::singleShot(0, [&] {
        auto *viewer = qobject_cast<TFR_ARTICLE *>(QApplication::activeModalWidget());
        ASSERT_NE(viewer, nullptr);
        memo = viewer->Memo1->toPlainText();
        table = !viewer->tablePanel->isHidden();
        viewer->reject();
    });
    // The spaces around the name are ignored when looking up 5.1.1. ShowClause returns true even
    // though the viewer was rejected.
    EXPECT_TRUE(TFR_ARTICLE::ShowClause(*mInfo, QStringLiteral(" 5.1.1 ")));
    EXPECT_EQ(memo, QStringLiteral("第一行\n第二行"));
    EXPECT_TRUE(table);
}

} // namespace
} // namespace lumora::test
