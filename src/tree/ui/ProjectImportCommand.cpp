#include "tree/ui/ProjectImportCommand.h"

#include "platform/MessageService.h"
#include "platform/db/Connection.h"
#include "store/ProjectSchema.h"
#include "store/TNodeServer.h"
#include "tree/ProjectImportPlan.h"
#include "tree/ProjectImportSource.h"
#include "tree/ProjectImportWriter.h"
#include "tree/ui/TFRimporttoPJ.h"
#include "tree/ui/TTreeView1Form.h"

#include <QApplication>

#include <limits>

namespace lumora {

namespace {

// The wait cursor while the source is opened and while the import is written.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    void restore()
    {
        if (mOn)
            QApplication::restoreOverrideCursor();
        mOn = false;
    }

private:
    bool mOn = true;
};

const QString kWriteFailed = QStringLiteral("导入工程项目文件时发生错误, 工程没有改变:\n");

// Every node of the open project with its project item, and the smallest ID. False when the
// tree table cannot be read.
bool readTarget(db::Connection &project, ImportTarget *target)
{
    bool ok = false;
    const qint64 smallest = project.queryInt(
        QStringLiteral("select Min(%1) from %2").arg(store::col::ID, store::tbl::D_TreeStandard), {}, 0, &ok);
    if (!ok)
        return false;
    target->smallestId = int(std::clamp<qint64>(smallest, std::numeric_limits<int>::min(), 0));
    db::Statement q = project.prepare(QStringLiteral("select %1, %2 from %3")
                                          .arg(store::col::ID, store::col::PJID, store::tbl::D_TreeStandard));
    if (!q.isValid())
        return false;
    while (q.next()) {
        const qint64 id = q.integer(0);
        if (id >= std::numeric_limits<int>::min() && id <= std::numeric_limits<int>::max())
            target->pjidOf.insert(int(id), int(q.integer(1)));
    }
    return !q.hasError();
}

} // namespace

ProjectImportCommand::ProjectImportCommand(TTreeView1Form &tree, TNodeServer &server,
                                           PasswordPrompt *prompt, QWidget *parent)
    : mTree(tree), mServer(server), mPrompt(prompt), mParent(parent)
{
}

bool ProjectImportCommand::File_ImprotToProjrct(const QString &userPath)
{
    if (!mServer.isProjectOpen())
        return false;
    const QString file = Msg::openFile(QStringLiteral("打开工程"), userPath,
                                       QStringLiteral("工程文件(*.PST)|*.PST"));
    if (file.isEmpty())
        return false;
    return importFrom(file);
}

bool ProjectImportCommand::importFrom(const QString &file)
{
    if (!mServer.isProjectOpen() || !mTree.FinishAndSaveEdit())
        return false;
    WaitCursor wait;
    ProjectImportSource source;
    QString message;
    switch (source.open(file, mPrompt, validateDocument, &message)) {
    case ProjectImportSource::Outcome::Opened:
        break;
    case ProjectImportSource::Outcome::Cancelled:
        return false;
    case ProjectImportSource::Outcome::Refused:
        wait.restore();
        Msg::error(message);
        return false;
    }

    db::Connection &project = mServer.PJFileConn;
    ImportTarget target;
    if (!readTarget(project, &target)) {
        wait.restore();
        Msg::box(kTitleError, QStringLiteral("Error in  getMaxid"), MsgIcon::Error);
        return false;
    }
    const int aMinId = ProjectImportPlan::minIdFor(target.smallestId);
    TFRimporttoPJ dialog(source.connection(), project, source.damaged(), aMinId, mParent);
    wait.restore();
    const int shown = showDialog ? showDialog(dialog) : dialog.exec();
    if (shown != QDialog::Accepted)
        return false;

    WaitCursor writing;
    QString error;
    const std::optional<ImportPlan> plan =
        ProjectImportPlan::make(source.rows(), dialog.placedNodes(), target, source.damaged(), &error);
    if (plan && error.isEmpty())
        error = ProjectImportPlan::fault(*plan, target);
    ProjectImportWriter writer;
    writer.beforeRow = beforeRow;
    if (!plan || !error.isEmpty() || !writer.write(project, source.connection(), *plan, &error)) {
        writing.restore();
        Msg::error(kWriteFailed + error);
        return false;
    }
    mTree.setWorkingTemplate(mTree.WorkingTemplate());
    mServer.Modified = true;
    return true;
}

} // namespace lumora
