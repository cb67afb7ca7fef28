// The shown table kept in the working copy while it is typed into, through the program's
// window: what was typed is stored a moment after typing pauses (the table stays modified, its
// undo history kept), a read-only table is never stored, a store that fails is told once and
// tried again at the next edit, and the program killed while typing comes back with what was
// typed or with the state before it. And the save question on closing, asked only after
// something was stored since the open or the last save.
#include "ProgramFixture.h"

#include "cell/TCell.h"
#include "base/TAppIni.h"
#include "editor/ui/TGrid.h"
#include "platform/MessageRecorder.h"
#include "shell/ui/TMainForm.h"
#include "store/NodeTypes.h"
#include "store/TNodeServer.h"
#include "store/ui/TTreeNode.h"
#include "support/TestSupport.h"
#include "tree/ui/TTreeView1Form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>

using namespace lumora;

namespace {

const QString kRecoverQuestion =
    QStringLiteral("上次没有正常关闭工程,工作副本中有未保存的修改。是否恢复未保存的修改?");
const QString kSaveQuestion = QStringLiteral("您现在要关闭或打开工程");
const QString kNotStored = QStringLiteral("没有保存成功");

// A cell of a project table that the user may type into.
struct Place {
    int id = 0;
    int type = 0;
    int sheet = 0;
    int col = 0;
    int row = 0;
    QString text() const
    {
        return QStringLiteral("%1,%2,%3,%4,%5").arg(id).arg(type).arg(sheet).arg(col).arg(row);
    }
    static Place from(const QString &text)
    {
        const QStringList p = text.split(QLatin1Char(','));
        if (p.size() != 5)
            return {};
        return {p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt(), p[4].toInt()};
    }
};

class TypingKept : public test::ProgramFixture
{
protected:
    void SetUp() override
    {
        test::ProgramFixture::SetUp();
        // Measured values typed into a lot are not evaluated as they are typed (that asks for
        // the lot's variables): the text typed is what the table holds.
        if (TAppIni *ini = TAppIni::instance())
            ini->ZDPingDing = false;
    }

    // A copy of the installed sample project in the user folder.
    QString sampleCopy()
    {
        const QString project = tmp.file(QStringLiteral("User/示例工程.PST"));
        QDir().mkpath(QFileInfo(project).absolutePath());
        QFile::remove(project);
        EXPECT_TRUE(QFile::copy(QStringLiteral(LUMORA_STAGE_DIR "/User/示例工程.PST"), project));
        QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner);
        return project;
    }

    // Shows the first editable project table holding an empty plain cell (no definition, not
    // read-only, not inside a merge) and returns that cell.
    Place showEditableTable()
    {
        QList<int> ids;
        for (QTreeWidgetItemIterator it(tree().TV3); *it; ++it) {
            const TNodeData *d = TTreeNode::dataOf(*it);
            if (d && store::opensAsTable(d->NodeType)
                && store::NodeTypeClass(d->NodeType) == store::StorageClass::ProjectDocument)
                ids.append(d->id);
        }
        for (int id : std::as_const(ids)) {
            if (!showNode(id) || grid().SheetReadOnly())
                continue;
            int s = 0, col = 0, r = 0;
            if (freeCell(&s, &col, &r))
                return {id, TTreeNode::dataOf(tree().TV3->currentItem())->NodeType, s, col, r};
        }
        return {};
    }

    // The cell's text in the table as the open working copy holds it.
    QString storedText(const Place &p)
    {
        QByteArray stream;
        program->files().LoadNodeDocument(p.id, p.type, &stream);
        cell::TCell table;
        if (!TGrid::LoadCLLFromCompressStreamToCell(&table, stream))
            return QStringLiteral("<unreadable>");
        return table.GetCellString(p.col, p.row, p.sheet);
    }

    QString shownText(const Place &p) { return grid().GetCell()->GetCellString(p.col, p.row, p.sheet); }

    int countOf(const QString &part) const
    {
        int n = 0;
        for (const QString &text : rec.texts())
            n += text.contains(part) ? 1 : 0;
        return n;
    }

    // Opens the sample copy in the window and shows an editable table.
    Place openSampleAndShowTable()
    {
        const QString project = sampleCopy();
        if (!program->mainForm().OpenProject(project))
            return {};
        return showEditableTable();
    }
};

} // namespace

TEST_F(TypingKept, TypedTextIsStoredAMomentAfterTypingPausesAndTheTableStaysModified)
{
    const Place p = openSampleAndShowTable();
    ASSERT_NE(p.id, 0) << "no editable table in the sample";
    const QString before = storedText(p);

    typeInto(p.col, p.row, QStringLiteral("K1甲"));
    const QString typed = shownText(p);
    ASSERT_EQ(typed, QStringLiteral("K1甲"));
    // Nothing is written inside the keystroke.
    EXPECT_EQ(storedText(p), before);

    QTest::qWait(1500);
    EXPECT_EQ(storedText(p), typed);
    EXPECT_TRUE(grid().Modified()) << "the save logic must still see the table as changed";
    ASSERT_TRUE(grid().GetCell()->CanUndo()) << "the store took the undo history";

    // An undo is an edit like any other: stored after the pause.
    grid().GetCell()->Undo();
    EXPECT_EQ(shownText(p), before);
    QTest::qWait(1500);
    EXPECT_EQ(storedText(p), before);
    EXPECT_TRUE(grid().GetCell()->CanRedo());
    EXPECT_EQ(countOf(kNotStored), 0) << qPrintable(rec.texts().join(QLatin1Char('\n')));
}

TEST_F(TypingKept, SteadyTypingIsStoredEveryTwoSecondsWithoutAPause)
{
    const Place p = openSampleAndShowTable();
    ASSERT_NE(p.id, 0);
    const QString before = storedText(p);
    // A keystroke every 0.3 s never pauses for a second, and is stored anyway.
    QStringList typed;
    bool storedWhileTyping = false;
    for (int i = 0; i < 12 && !storedWhileTyping; ++i) {
        typeInto(p.col, p.row, QStringLiteral("T%1").arg(i));
        typed.append(shownText(p));
        QTest::qWait(300);
        storedWhileTyping = storedText(p) != before;
    }
    EXPECT_TRUE(storedWhileTyping);
    EXPECT_TRUE(typed.contains(storedText(p))) << qPrintable(storedText(p));
}

TEST_F(TypingKept, AReadOnlyTableIsNeverStored)
{
    const Place p = openSampleAndShowTable();
    ASSERT_NE(p.id, 0);
    const QString before = storedText(p);
    grid().setReadOnly(true);
    // A change that reaches the document anyway (a command, not the keyboard).
    grid().GetCell()->SetCellString(p.col, p.row, p.sheet, QStringLiteral("不该保存"));
    ASSERT_TRUE(grid().Modified());
    QTest::qWait(1500);
    EXPECT_EQ(storedText(p), before);
    EXPECT_TRUE(rec.messages().isEmpty()) << qPrintable(rec.texts().join(QLatin1Char('\n')));
}

TEST_F(TypingKept, AFailingStoreIsToldOnceAndTriedAgainAtTheNextEdit)
{
    const Place p = openSampleAndShowTable();
    ASSERT_NE(p.id, 0);
    db::Connection &conn = program->files().PJFileConn;
    // The table's row taken away: storing it cannot succeed.
    const auto moveRow = [&](int from, int to) {
        return conn.exec(QStringLiteral("update D_DataResources set ID = :to where ID = :from"),
                         {{"to", to}, {"from", from}});
    };
    const int away = -987654;
    ASSERT_TRUE(moveRow(p.id, away));

    typeInto(p.col, p.row, QStringLiteral("一"));
    QTest::qWait(1500);
    EXPECT_EQ(countOf(kNotStored), 1) << qPrintable(rec.texts().join(QLatin1Char('\n')));
    typeInto(p.col, p.row, QStringLiteral("二"));
    QTest::qWait(1500);
    EXPECT_EQ(countOf(kNotStored), 1) << "told once, not at every store";
    // Nothing typed left the window.
    EXPECT_EQ(shownText(p), QStringLiteral("二"));
    EXPECT_TRUE(grid().Modified());

    ASSERT_TRUE(moveRow(away, p.id));
    typeInto(p.col, p.row, QStringLiteral("三"));
    QTest::qWait(1500);
    EXPECT_EQ(storedText(p), QStringLiteral("三"));
    EXPECT_EQ(countOf(kNotStored), 1);
}

// The save question when the window closes: asked only when something was stored since the
// project was opened or last saved.
TEST_F(TypingKept, ClosingAsksToSaveOnlyAfterAChange)
{
    TMainForm &window = program->mainForm();
    const Place p = openSampleAndShowTable();
    ASSERT_NE(p.id, 0);
    const QString project = program->files().projectFileName();
    const QByteArray installed = test::readAll(project);

    struct Case {
        const char *what;
        std::function<void()> act;
        bool asked;
    };
    const Case cases[] = {
        {"only looking at tables", [] {}, false},
        {"reopened untouched", [&] { ASSERT_TRUE(window.OpenProject(project)); showNode(p.id); }, false},
        {"a cell typed", [&] { typeInto(p.col, p.row, QStringLiteral("改")); }, true},
        {"typed, then saved", [&] {
             typeInto(p.col, p.row, QStringLiteral("再改"));
             window.File_SaveProject();
         }, false},
        {"a node renamed", [&] {
             ASSERT_TRUE(program->files().PJFileConn.exec(
                 QStringLiteral("update D_TreeStandard set NodeName = :n where ID = :id"),
                 {{"n", QStringLiteral("改名")}, {"id", p.id}}));
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!program->files().isProjectOpen()) {
            ASSERT_TRUE(window.OpenProject(project));
            ASSERT_TRUE(showNode(p.id));
        }
        c.act();
        rec.clear();
        // Cancel keeps the window open when asked; without a question it closes.
        rec.answer(MsgButton::Cancel);
        const bool closed = window.close();
        EXPECT_EQ(countOf(kSaveQuestion), c.asked ? 1 : 0) << qPrintable(rec.texts().join(QLatin1Char('\n')));
        EXPECT_EQ(closed, !c.asked);
        if (c.asked) {
            // Not saved: the project file is as it was, and No closes without a word more.
            rec.clear();
            rec.answer(MsgButton::No);
            EXPECT_TRUE(window.close());
        }
        if (std::string(c.what) == "only looking at tables")
            EXPECT_EQ(test::readAll(project), installed) << "closing without a change wrote the project";
        window.show();
        rec.clear();
    }
}

// --- The real program killed while typing --------------------------------------------------------

// The child: opens the project named by LUMORA_TYPING_PROJECT in the program's window, shows
// the table of LUMORA_TYPING_PLACE and types the texts of LUMORA_TYPING_TEXTS ("|" between them)
// into its cell, LUMORA_TYPING_GAP_MS apart, saying "typed <n>" after each; then waits to be
// killed. Run only by the kill tests below.
TEST_F(TypingKept, DISABLED_ChildTypesUntilKilled)
{
    const QString project = qEnvironmentVariable("LUMORA_TYPING_PROJECT");
    const Place p = Place::from(qEnvironmentVariable("LUMORA_TYPING_PLACE"));
    const QStringList texts = qEnvironmentVariable("LUMORA_TYPING_TEXTS").split(QLatin1Char('|'));
    const int gap = qEnvironmentVariableIntValue("LUMORA_TYPING_GAP_MS");
    ASSERT_FALSE(project.isEmpty());
    ASSERT_TRUE(program->mainForm().OpenProject(project));
    ASSERT_TRUE(showNode(p.id));
    ASSERT_FALSE(grid().SheetReadOnly());
    for (int i = 0; i < texts.size(); ++i) {
        typeInto(p.col, p.row, texts.at(i));
        std::printf("typed %d\n", i);
        std::fflush(stdout);
        if (gap > 0)
            QTest::qWait(gap);
    }
    for (;;)
        QTest::qWait(1000);
}

namespace {

class KilledWhileTyping : public TypingKept
{
protected:
    // Finds an editable cell of the sample copy and closes the project again.
    void SetUp() override
    {
        TypingKept::SetUp();
        project = sampleCopy();
        ASSERT_TRUE(program->mainForm().OpenProject(project));
        place = showEditableTable();
        ASSERT_NE(place.id, 0);
        std::printf("typing into node,type,sheet,col,row %s\n", qPrintable(place.text()));
        program->mainForm().File_CloseProject();
        ASSERT_FALSE(program->files().isProjectOpen());
    }

    // Runs the child typing `texts`, and kills it `delayMs` after it said it typed text
    // `killAfter`. False when the child never got that far.
    bool typeAndKill(const QStringList &texts, int gapMs, int killAfter, int delayMs)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LUMORA_TYPING_PROJECT"), project);
        env.insert(QStringLiteral("LUMORA_TYPING_PLACE"), place.text());
        env.insert(QStringLiteral("LUMORA_TYPING_TEXTS"), texts.join(QLatin1Char('|')));
        env.insert(QStringLiteral("LUMORA_TYPING_GAP_MS"), QString::number(gapMs));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setStandardErrorFile(QProcess::nullDevice());
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=TypingKept.DISABLED_ChildTypesUntilKilled"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        if (!child.waitForStarted(10000))
            return false;
        const QByteArray wanted = "typed " + QByteArray::number(killAfter);
        QElapsedTimer clock;
        clock.start();
        bool reached = false;
        while (!reached && clock.elapsed() < 60000 && child.state() == QProcess::Running) {
            if (!child.canReadLine())
                child.waitForReadyRead(20);
            while (child.canReadLine()) {
                if (child.readLine().trimmed() == wanted) {
                    reached = true;
                    break;
                }
            }
        }
        if (reached && delayMs > 0)
            QThread::msleep(ulong(delayMs));
        child.kill();  // SIGKILL
        child.waitForFinished(10000);
        return reached;
    }

    // Opens the project again in the window, answering "是" to the recovery question; the
    // cell's text as the reopened project holds it. Then saves and closes it, and the program's
    // own check must find the saved file sound.
    QString reopenAndCheck(bool *asked)
    {
        rec.clear();
        rec.answer(MsgButton::Yes);
        if (!program->mainForm().OpenProject(project))
            return QStringLiteral("<not opened: %1>").arg(rec.texts().join(QLatin1Char('\n')));
        *asked = rec.texts().contains(kRecoverQuestion);
        const QString text = storedText(place);
        program->mainForm().File_CloseProject();
        QProcess check;
        check.start(QStringLiteral(LUMORA_PROGRAM), {QStringLiteral("--check"), project});
        check.waitForFinished(60000);
        if (check.exitStatus() != QProcess::NormalExit || check.exitCode() != 0)
            return QStringLiteral("<--check failed: %1>").arg(QString::fromUtf8(check.readAllStandardOutput()));
        return text;
    }

    QString project;
    Place place;
};

} // namespace

TEST_F(KilledWhileTyping, ComesBackWithWhatWasTypedASecondAndAHalfBeforeTheKill)
{
    ASSERT_TRUE(typeAndKill({QStringLiteral("K1甲")}, 0, 0, 1500));
    bool asked = false;
    EXPECT_EQ(reopenAndCheck(&asked), QStringLiteral("K1甲"));
    EXPECT_TRUE(asked) << "the recovery question was not asked";
}

TEST_F(KilledWhileTyping, KilledWithinATenthOfASecondOfAKeystrokeComesBackSound)
{
    // Most rounds type one text and are killed right after it; every fifth types steadily
    // through the moment the store falls due (two seconds on) and is killed around then.
    QRandomGenerator random(20261213);
    ASSERT_TRUE(program->mainForm().OpenProject(project));
    QString before = storedText(place);
    program->mainForm().File_CloseProject();
    int typedCame = 0;
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const bool steady = round % 5 == 4;
        QStringList texts;
        for (int i = 0; i < (steady ? 26 : 1); ++i)
            texts.append(QStringLiteral("R%1-%2").arg(round).arg(i));
        const int killAfter = steady ? 18 + random.bounded(6) : 0;
        ASSERT_TRUE(typeAndKill(texts, steady ? 90 : 0, killAfter, random.bounded(101)));
        bool asked = false;
        const QString now = reopenAndCheck(&asked);
        // The text typed, or the state before it; never anything else.
        QStringList allowed{before};
        allowed.append(texts.mid(0, killAfter + 2));
        EXPECT_TRUE(allowed.contains(now)) << qPrintable(now) << " not one of "
                                           << qPrintable(allowed.join(QLatin1Char(' ')));
        typedCame += now != before ? 1 : 0;
        before = now;
    }
    // The steady rounds were killed after their first store was due.
    EXPECT_GE(typedCame, 1);
}
