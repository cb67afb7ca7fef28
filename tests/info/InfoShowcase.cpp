// The information dialogs that no menu reaches yet (the table editor opens them), for looking
// at under a real X server (Xvfb) rather than the offscreen platform:
//   Xvfb :98 -screen 0 1280x800x24 & DISPLAY=:98 ./info_showcase FOLDER
// On a scratch project and shared database it grabs into FOLDER the information and terms
// dialog (terms and project information), the participant chooser, and writes the small
// participant table the chooser filled as participants.pdf.
#include "cell/TCell.h"
#include "cell/render/CellExport.h"
#include "info/TConfigConn.h"
#include "info/ui/TFRSelectBaseMessage.h"
#include "info/ui/TPJMessageForm.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseHelpers.h"
#include "store/ProjectSchema.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTreeWidget>

#include <cstdio>

using namespace lumora;

namespace {

// Creates the shared file with a small tree of terms and the project file with default-set
// information rows and three participant rows; returns false at the first step that fails.
bool makeDatabases(const QString &folder, db::Connection &project)
{
    const QString shared = folder + QStringLiteral("/public.mdb");
    if (!store::ProjectSchema::createFile(shared, store::ProjectSchema::Kind::PublicDatabase)
        || !project.open(folder + QStringLiteral("/project.db"), QString(), db::Connection::OpenMode::Create)
        || !store::ProjectSchema::create(project, store::ProjectSchema::Kind::Project))
        return false;
    db::Connection terms;
    if (!terms.open(shared, db::kDatabasePassword))
        return false;
    // Type 1 rows are top-level headings; type 2 rows sit below them and carry the line-separated
    // choices.
    const struct {
        int id, uid, sort, type;
        const char *name;
        const char *value;
    } rows[] = {
        {1, -1, 0, 1, "检查结论", ""},
        {2, 1, 0, 2, "主控项目", "符合设计及规范要求\n基本符合要求\n不符合要求, 需整改"},
        {3, 1, 1, 2, "一般项目", "符合要求"},
        {4, -1, 1, 1, "验收意见", ""},
        {5, 4, 0, 2, "监理验收结论", "同意验收\n不同意验收"},
        {6, 4, 1, 2, "施工单位自检", "经检查, 符合要求"},
    };
    for (const auto &r : rows) {
        if (!terms.exec(QStringLiteral("INSERT INTO D_EXPERTREMARK (Id, Uid, NodeName, Value, SortNo, NodeType) "
                                       "VALUES (:id, :uid, :name, :value, :sort, :type)"),
                        {{"id", r.id}, {"uid", r.uid}, {"name", QString::fromUtf8(r.name)},
                         {"value", QString::fromUtf8(r.value)}, {"sort", r.sort}, {"type", r.type}}))
            return false;
    }
    // All rows go into the default set (PJID 0); each child's name starts with its parent's name.
    const struct {
        int id, uid, sort;
        const char *name;
        const char *value;
    } info[] = {
        {1, -1, 0, "工程信息", ""},
        {2, 1, 0, "工程信息工程名称", "第一中学教学楼\n第一中学实验楼"},
        {3, 1, 1, "工程信息结构类型", "框架结构"},
        {4, 1, 2, "工程信息层数", "6"},
        {5, -1, 1, "施工单位", ""},
        {6, 5, 0, "施工单位名称", "某建设集团有限公司"},
        {7, 5, 1, "施工单位项目经理", "张三"},
    };
    for (const auto &r : info) {
        if (!project.exec(QStringLiteral("INSERT INTO D_ItemInfo (ID, UID, PJID, NodeType, NodeName, Value, F_FILTER, SortNo) "
                                         "VALUES (:id, :uid, 0, 1, :name, :value, 'Project', :sort)"),
                          {{"id", r.id}, {"uid", r.uid}, {"name", QString::fromUtf8(r.name)},
                           {"value", QString::fromUtf8(r.value)}, {"sort", r.sort}}))
            return false;
    }
    // Two electrical rows, only ID 2 ticked, and one ticked plumbing row, so the chooser has a row
    // to offer for each discipline.
    return project.exec(QStringLiteral("INSERT INTO D_ItemInfoSub (ID, ZYMC, PJID, FBDWMC, FBXMJL, FBDWFJR, JSFJR, QX) VALUES "
                                       "(1, '电气', 0, '华东电气安装有限公司', '李四', '王五', '赵六', 'no'), "
                                       "(2, '电气', 0, '城建机电工程有限公司', '陈明', '刘强', '周平', 'yes'), "
                                       "(3, '给排水', 0, '市政水务工程公司', '孙立', '钱进', '吴华', 'yes')"));
}

// A small table with the participant cells of two disciplines.
void buildParticipantTable(cell::TCell &table)
{
    // The label column and row 0 count.
    table.SetCols(5, 0);
    table.SetRows(5, 0);
    const struct {
        int row;
        const char *label;
        const char *note;
    } lines[] = {
        {1, "电气分包单位", "不同专业信息设置电气分包单位"},
        {2, "电气分包项目经理", "不同专业信息设置电气分包项目经理"},
        {3, "给排水分包单位", "不同专业信息设置给排水分包单位"},
        {4, "给排水分包项目经理", "不同专业信息设置给排水分包项目经理"},
    };
    for (const auto &line : lines) {
        // Label in column 1; columns 2 to 4 are merged into one cell whose note holds the key the
        // chooser fills.
        table.SetCellString(1, line.row, 0, QString::fromUtf8(line.label));
        table.MergeCells(2, line.row, 4, line.row, 0);
        table.SetCellNote(2, line.row, 0, QString::fromUtf8(line.note));
    }
    // Width 160 for the label column and 110 for each of the three merged columns.
    table.SetColWidth(1, 160, 1, 0);
    for (int c = 2; c <= 4; ++c)
        table.SetColWidth(1, 110, c, 0);
    // Draws grid lines over rows and columns 1 to 4.
    table.DrawGridLine(1, 1, 4, 4, 4, 1, -1);
}

} // namespace

// Builds scratch databases, points the connection settings at them, saves screenshots of three
// dialogs into the output folder, then fills the table through the chooser and writes it as a PDF.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: info_showcase FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    // The databases live in a temporary folder removed when main returns; only the screenshots and
    // the PDF stay.
    QTemporaryDir scratch;
    db::Connection project;
    if (!makeDatabases(scratch.path(), project)) {
        std::fprintf(stderr, "cannot make the databases: %s\n", qPrintable(project.lastError()));
        return 1;
    }
    TConfigConn connections;
    // The lambda keeps a reference to project, which lives until main returns.
    connections.setProjectConnectionSource([&project] { return &project; });
    // The installed shared file, and the user's copy that any write is sent to.
    connections.setPublicFiles(scratch.filePath(QStringLiteral("public.mdb")),
                               scratch.filePath(QStringLiteral("user/public.mdb")));

    {
        // Opens on the terms, as the folder's comment names them.
        TPJMessageForm terms(connections, 2, 0);
        terms.show();
        // Selects the heading's first child and moves the text cursor down one line, so the
        // screenshot shows the second choice marked.
        terms.findKey(QStringLiteral("主控项目"));
        QTextCursor cursor = terms.Memo1->textCursor();
        cursor.movePosition(QTextCursor::Down);
        terms.Memo1->setTextCursor(cursor);
        terms.TV1->setFocus();
        // Lets layout and painting finish before the window is grabbed.
        QApplication::processEvents();
        terms.grab().save(out + QStringLiteral("/6-terms-dialog.png"));

        TPJMessageForm information(connections, 0, 0);
        // Shown in editing-only mode for this screenshot.
        information.setEditingOnly(true);
        information.show();
        information.findKey(QStringLiteral("工程信息工程名称"));
        QApplication::processEvents();
        information.grab().save(out + QStringLiteral("/7-information-edit-use.png"));
    }

    cell::TCell table;
    buildParticipantTable(table);
    TFRSelectBaseMessage chooser(connections);
    // The chooser fills the cell whose note matches the key in the table it is given.
    chooser.open(1, QStringLiteral("不同专业信息设置电气分包单位"), &table);
    chooser.StringGrid1->setCurrentCell(1, 1);
    QApplication::processEvents();
    chooser.grab().save(out + QStringLiteral("/8-participant-chooser.png"));
    // Puts the chosen row into the table and closes; the second round below fills the plumbing
    // cell the same way.
    chooser.chooseAndClose();
    chooser.open(1, QStringLiteral("不同专业信息设置给排水分包单位"), &table);
    chooser.StringGrid1->setCurrentCell(0, 1);
    chooser.chooseAndClose();
    QString error;
    // Writes the filled table's book; any failure message is printed and the exit code is 1.
    if (!cell::exportBookToPdf(table.book(), out + QStringLiteral("/participants.pdf"), 0, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
