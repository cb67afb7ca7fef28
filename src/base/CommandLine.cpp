/*
 * Turns the argument list into one CommandLine. Toolkit options are skipped, plain arguments and
 * everything after "--" become files, and each known option sets the mode, a node ID or a party. A
 * single pass records the first mode-setting option. After the pass, checks on the file count and
 * on where --node and --party may appear can turn the result into Mode::Error with a message. An
 * unknown option or a bad --node or --party value ends parsing at once. usage() holds the help
 * text.
 */
#include "base/CommandLine.h"

namespace lumora {

namespace {

// Options the window toolkit takes for itself, with whether a value follows them. They are
// left to the toolkit and not counted as ours.
struct ToolkitOption {
    const char *name;
    bool takesValue;
};
// Matched by name after leading dashes are removed, so "-style" and "--style" find the same entry.
const ToolkitOption kToolkitOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true},
    {"plugin", true}, {"display", true}, {"style", true}, {"stylesheet", true},
    {"geometry", true}, {"qwindowgeometry", true}, {"qwindowtitle", true},
    {"qwindowicon", true}, {"title", true}, {"name", true}, {"session", true},
    {"fontengine", true}, {"dialogs", true}, {"reverse", false}, {"widgetcount", false},
    {"nograb", false}, {"dograb", false}, {"sync", false},
};

// 0 when `arg` is not a toolkit option, 1 when it is, 2 when its value follows it.
int toolkitOption(const QString &arg)
{
    QString name = arg;
    // Every leading dash goes, so "-", "--" and "---" all reduce to an empty name, which matches
    // no entry.
    while (name.startsWith(QLatin1Char('-')))
        name.remove(0, 1);
    for (const ToolkitOption &o : kToolkitOptions) {
        if (name == QLatin1String(o.name))
            return o.takesValue ? 2 : 1;
    }
    return 0;
}

} // namespace

// Example: "-style fusion a.PST" skips "-style" and its value "fusion", adds a.PST to files and
// leaves the mode Window.
CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine cl;
    // Set by "--"; from then on every argument is a file, even one starting with a dash.
    bool optionsEnded = false;
    // Kept apart from party because party starts as "全部"; only this flag says whether --party
    // appeared.
    bool partyGiven = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (!optionsEnded && arg.startsWith(QLatin1Char('-'))) {
            // Toolkit options are dropped before any of ours is looked at. One that takes a value
            // also skips the next argument; when it is the last argument, the loop simply ends.
            if (const int kind = toolkitOption(arg)) {
                if (kind == 2)
                    ++i;
                continue;
            }
        }
        if (!optionsEnded && arg == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" counts as a file, not an option.
        if (optionsEnded || !arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-")) {
            cl.files << arg;
            continue;
        }
        // The first mode option wins, because each one only replaces Window; "--list --check"
        // stays List.
        if (arg == QLatin1String("--version") || arg == QLatin1String("-v")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::Version;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            // The one exception: --help also replaces Version, so "--version --help" prints the
            // help.
            if (cl.mode == Mode::Window || cl.mode == Mode::Version)
                cl.mode = Mode::Help;
        } else if (arg == QLatin1String("--list")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::List;
        } else if (arg == QLatin1String("--check")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::Check;
        } else if (arg == QLatin1String("--info")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::Info;
        } else if (arg == QLatin1String("--evaluate")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::Evaluate;
        } else if (arg == QLatin1String("--export-pdf")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::ExportPdf;
        } else if (arg == QLatin1String("--node")) {
            bool ok = false;
            // A missing value, or one that does not read as an integer, leaves ok false and ends
            // parsing with an error. Unlike the mode options, --node may repeat, and the last one
            // counts.
            const int id = i + 1 < arguments.size() ? arguments.at(i + 1).toInt(&ok) : 0;
            if (!ok) {
                cl.mode = Mode::Error;
                cl.error = QStringLiteral("--node 后面需要一个节点 ID (整数).");
                return cl;
            }
            cl.node = id;
            ++i;
        } else if (arg == QLatin1String("--export-jpg")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::ExportImage;
        } else if (arg == QLatin1String("--export-xlsx")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::ExportXlsx;
        } else if (arg == QLatin1String("--import-workbook")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::ImportWorkbook;
        } else if (arg == QLatin1String("--export-volumes")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::ExportVolumes;
        } else if (arg == QLatin1String("--server-init")) {
            if (cl.mode == Mode::Window)
                cl.mode = Mode::ServerInit;
        } else if (arg == QLatin1String("--party")) {
            // The next argument is taken as it stands, even when it starts with a dash; its value
            // is not checked here.
            if (i + 1 >= arguments.size()) {
                cl.mode = Mode::Error;
                cl.error = QStringLiteral("--party 后面需要一个组卷单位: 施工单位|监理单位|建设单位|档案馆|设计单位|管理单位|全部");
                return cl;
            }
            cl.party = arguments.at(++i);
            partyGiven = true;
        } else {
            cl.mode = Mode::Error;
            cl.error = QStringLiteral("未知的选项: %1\n请用 lumora --help 查看可用的命令格式.").arg(arg);
            return cl;
        }
    }
    // File counts are checked only after the whole list is read, since files may come before or
    // after the option. Example: "--list a.PST b.PST" gives two files and turns List into Error.
    if ((cl.mode == Mode::List || cl.mode == Mode::Check || cl.mode == Mode::Info) && cl.files.size() != 1) {
        const QString option = cl.mode == Mode::List    ? QStringLiteral("--list")
                               : cl.mode == Mode::Check ? QStringLiteral("--check")
                                                        : QStringLiteral("--info");
        cl.mode = Mode::Error;
        cl.error = QStringLiteral("%1 需要一个工程文件: lumora %1 工程文件.PST").arg(option);
    }
    if ((cl.mode == Mode::ExportPdf || cl.mode == Mode::ExportImage) && cl.files.size() != 2) {
        const bool pdf = cl.mode == Mode::ExportPdf;
        cl.mode = Mode::Error;
        cl.error = pdf ? QStringLiteral("--export-pdf 需要表格文件、工程文件或模板库和输出文件: lumora --export-pdf 表格.CLL|工程.PST|模板库.mdb 输出.pdf [--node ID]")
                       : QStringLiteral("--export-jpg 需要表格文件和输出文件: lumora --export-jpg 表格.CLL 输出.jpg");
    }
    // Sheet export to Excel and the workbook import (also the import's helper process).
    if ((cl.mode == Mode::ExportXlsx || cl.mode == Mode::ImportWorkbook) && cl.files.size() != 2) {
        const bool xlsx = cl.mode == Mode::ExportXlsx;
        cl.mode = Mode::Error;
        cl.error = xlsx ? QStringLiteral("--export-xlsx 需要表格文件和输出文件: lumora --export-xlsx 表格.CLL|表格.CLT 输出.xlsx")
                        : QStringLiteral("--import-workbook 需要工作簿和输出文件: lumora --import-workbook 工作簿.xlsx|.csv 输出.CLL");
    }
    if (cl.mode == Mode::Evaluate && cl.files.size() != 1) {
        cl.mode = Mode::Error;
        cl.error = QStringLiteral("--evaluate 需要一个工程文件或表格文件: lumora --evaluate 工程.PST|表格.CLL [--node ID]");
    }
    if (cl.mode == Mode::ExportVolumes && cl.files.size() != 2) {
        cl.mode = Mode::Error;
        cl.error = QStringLiteral("--export-volumes 需要工程文件和输出文件夹: lumora --export-volumes 工程.PST 输出文件夹 [--party 施工单位|…|全部]");
    }
    if (cl.mode == Mode::ServerInit && cl.files.size() != 1) {
        cl.mode = Mode::Error;
        cl.error = QStringLiteral("--server-init 需要一个连接字符串: lumora --server-init \"host=服务器 dbname=数据库 user=用户\"");
    }
    // Skipped when an earlier check already set Error, so that earlier message is kept.
    if (partyGiven && cl.mode != Mode::ExportVolumes && cl.mode != Mode::Error) {
        cl.mode = Mode::Error;
        cl.error = QStringLiteral("--party 只用于 --export-volumes.");
    }
    // Likewise; a node ID given with any other mode, including Window, is an error.
    if (cl.node != kNoNode && cl.mode != Mode::ExportPdf && cl.mode != Mode::Evaluate && cl.mode != Mode::Error) {
        cl.mode = Mode::Error;
        cl.error = QStringLiteral("--node 只用于 --export-pdf 工程.PST 或模板库.mdb, 以及 --evaluate 工程.PST.");
    }
    return cl;
}

QString CommandLine::usage()
{
    return QStringLiteral(
        "用法:\n"
        "  lumora                 启动程序, 显示最近打开的工程\n"
        "  lumora 工程文件.PST    启动程序并打开该工程\n"
        "  lumora --list 工程.PST|模板库.mdb  按显示顺序列出工程或模板库的目录树 (ID, UID, NodeType, SortNo, NodeName)\n"
        "  lumora --check 工程.PST 检查工程文件: 结构, 版本, 目录树, 每个表格文档; 完好时返回 0, 有损坏时返回 1\n"
        "  lumora --info 工程.PST  列出每个工程项目的工程基本信息 (PJID, ID, UID, SortNo, 全名, 内容各行以 \" | \" 相连)\n"
        "  lumora --export-pdf 表格.CLL 输出.pdf  把表格文件的全部工作表输出为 PDF\n"
        "  lumora --export-pdf 工程.PST 输出.pdf [--node ID]  按目录树顺序把工程 (或某节点以下) 的全部表格输出为一个 PDF\n"
        "  lumora --export-pdf 模板库.mdb 输出.pdf [--node ID]  把模板库 (或某节点以下) 的全部模板输出为一个 PDF\n"
        "  lumora --export-jpg 表格.CLL 输出.jpg  把表格文件的当前工作表输出为图片 (jpg/png)\n"
        "  lumora --evaluate 工程.PST|表格.CLL [--node ID]  评定检验批允许偏差, 计算混凝土强度和室内空间尺寸,\n"
        "                         列出每个项目的测值数、合格数、评定结果和结果单元格; 不修改文件\n"
        "  lumora --export-xlsx 表格.CLL|表格.CLT 输出.xlsx  把表格输出为 Excel 工作簿\n"
        "  lumora --import-workbook 工作簿.xlsx|.csv 输出.CLL  把 Excel 工作簿或 CSV 文件转为表格文件\n"
        "  lumora --export-volumes 工程.PST 输出文件夹 [--party 施工单位|监理单位|建设单位|档案馆|设计单位|管理单位|全部]\n"
        "                         写出该单位的组卷包 (各卷 PDF、卷内目录、index.html、工程副本); 默认全部\n"
        "  lumora --server-init \"host=… dbname=… user=…\"  在 PostgreSQL 数据库中建立团队工程的布局 (可重复运行)\n"
        "  lumora --version       显示版本并退出\n"
        "  lumora --help          显示本说明并退出\n"
        "  lumora -- 文件         以 - 开头的文件名写在 -- 之后\n");
}

} // namespace lumora
