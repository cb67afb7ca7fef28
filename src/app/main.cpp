// Program entry: command-line forms that need no window, then the main window.
#include "app/assembly/ProgramWindow.h"
#include "app/assembly/TableDocumentLoader.h"
#include "platform/ui/WidgetMessageService.h"
#include "cell/TCell.h"
#include "cell/render/CellExport.h"
#include "base/AppInfo.h"
#include "base/CommandLine.h"
#include "base/FontSetup.h"
#include "editor/SymbolFont.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "shell/ui/TMainForm.h"
#include "info/InfoListing.h"
#include "lots/LotEvaluateCommand.h"
#include "lots/LotHooks.h"
#include "store/ProjectCheck.h"
#include "tree/ProjectPdfExport.h"
#include "store/ProjectListing.h"
#include "store/ProjectPasswordGate.h"
#include "store/server/ServerInitCommand.h"
#include "store/ui/TLoginFrom.h"
#include "output/SheetFileIO.h"
#include "output/VolumePackageCommand.h"
#include "output/WorkbookReader.h"
#include "platform/OrderedWorkPool.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSplashScreen>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <memory>
#include <optional>

using namespace lumora;

namespace {

QStringList argumentsOf(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// Reads one line from the controlling terminal with echo off, after `prompt`; nothing when
// there is no terminal (a pipe, a service, a test) or the line could not be read.
std::optional<QByteArray> readSecretFromTerminal(const QString &prompt)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const QByteArray shown = prompt.toLocal8Bit();
    if (::write(fd, shown.constData(), size_t(shown.size())) < 0) {
        ::close(fd);
        return std::nullopt;
    }
    termios saved{};
    const bool isTty = ::tcgetattr(fd, &saved) == 0;
    if (isTty) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &quiet);
    }
    QByteArray line;
    char ch = 0;
    bool ended = false;
    // A password longer than this is not one: reading stops there.
    while (line.size() < 1024) {
        const ssize_t n = ::read(fd, &ch, 1);
        if (n <= 0)
            break;
        if (ch == '\n') {
            ended = true;
            break;
        }
        line.append(ch);
    }
    if (isTty)
        ::tcsetattr(fd, TCSAFLUSH, &saved);
    ::close(fd);
    if (!ended && line.isEmpty())
        return std::nullopt;
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The password of a protected project for a command without a window: from
// LUMORA_PROJECT_PASSWORD when it is set (even to nothing), else asked on the terminal.
// False (after saying "密码错误") when the project is protected and the password is not given
// or wrong; the command then shows nothing of the project.
bool passwordGranted(const QString &file, QTextStream &err)
{
    const auto password = []() -> std::optional<QByteArray> {
        if (qEnvironmentVariableIsSet("LUMORA_PROJECT_PASSWORD"))
            return qgetenv("LUMORA_PROJECT_PASSWORD");
        return readSecretFromTerminal(QStringLiteral("请输入工程文件保护密码: "));
    };
    if (ProjectPasswordGate::check(file, password) != ProjectPasswordGate::Verdict::Refused)
        return true;
    err << ProjectPasswordGate::refusedMessage() << Qt::endl;
    return false;
}

int runHeadless(const CommandLine &cl)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    const bool readsProject = cl.mode == CommandLine::Mode::List || cl.mode == CommandLine::Mode::Check
                              || cl.mode == CommandLine::Mode::Info
                              || cl.mode == CommandLine::Mode::ExportPdf
                              || cl.mode == CommandLine::Mode::ExportVolumes
                              || (cl.mode == CommandLine::Mode::Evaluate
                                  && cl.files.value(0).endsWith(QStringLiteral(".PST"), Qt::CaseInsensitive));
    if (readsProject && !passwordGranted(cl.files.value(0), err)) {
        if (cl.mode == CommandLine::Mode::Check) {
            // The file's soundness is no secret: the check runs, its findings (which name
            // tables) are not shown.
            QString findings;
            QTextStream hidden(&findings);
            const bool sound = checkProjectFile(cl.files.value(0), hidden);
            out << (sound ? QStringLiteral("文件结构完好; 内容受密码保护, 未显示.")
                          : QStringLiteral("文件已损坏; 内容受密码保护, 未显示."))
                << Qt::endl;
        }
        return 1;
    }
    switch (cl.mode) {
    case CommandLine::Mode::Version:
        out << AppInfo::versionLine() << Qt::endl;
        return 0;
    case CommandLine::Mode::Help:
        out << AppInfo::versionLine() << Qt::endl << Qt::endl << CommandLine::usage();
        return 0;
    case CommandLine::Mode::Error:
        err << cl.error << Qt::endl;
        return CommandLine::kUsageError;
    case CommandLine::Mode::Check:
        // Every stored table must also load in the spreadsheet engine; the tables are loaded on
        // every core while the file is read.
        return checkProjectFile(cl.files.value(0), out, loadsAsTable, db::kDatabasePassword,
                                workerThreadCount())
                   ? 0
                   : 1;
    case CommandLine::Mode::ExportPdf:
    case CommandLine::Mode::ExportImage: {
        QString error;
        // Projects and template libraries are printed table by table in tree order.
        const bool project = cl.files.at(0).endsWith(QStringLiteral(".PST"), Qt::CaseInsensitive)
                             || cl.files.at(0).endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive);
        if (project && cl.mode == CommandLine::Mode::ExportImage) {
            err << QStringLiteral("--export-jpg 只接受表格文件 (.CLL); 工程和模板库请用 --export-pdf.") << Qt::endl;
            return CommandLine::kUsageError;
        }
        if (!project && cl.node != CommandLine::kNoNode) {
            err << QStringLiteral("--node 只用于工程文件 (.PST) 和模板库 (.mdb).") << Qt::endl;
            return CommandLine::kUsageError;
        }
        QStringList warnings;
        bool ok = false;
        if (project)
            ok = exportProjectToPdf(cl.files.at(0), cl.files.at(1),
                                    cl.node == CommandLine::kNoNode ? kAllNodes : cl.node, &warnings, &error,
                                    workerThreadCount());
        else if (cl.mode == CommandLine::Mode::ExportPdf)
            ok = cell::exportDocumentToPdf(cl.files.at(0), cl.files.at(1), &error);
        else
            ok = cell::exportDocumentToImage(cl.files.at(0), cl.files.at(1), &error);
        for (const QString &w : std::as_const(warnings))
            err << QStringLiteral("表格未输出: ") << w << Qt::endl;
        if (!ok) {
            err << error << Qt::endl;
            return 1;
        }
        // A PDF that lacks tables is not what was asked for: the tables that did read are in
        // it, and the exit code says it is incomplete.
        if (!warnings.isEmpty()) {
            err << QStringLiteral("有 %1 个表格未输出到 PDF 文件 %2。")
                       .arg(warnings.size())
                       .arg(cl.files.at(1))
                << Qt::endl;
            return 1;
        }
        return 0;
    }
    case CommandLine::Mode::ExportXlsx:
        return SheetFileIO::exportXlsxCommand(cl.files.at(0), cl.files.at(1));
    case CommandLine::Mode::ImportWorkbook:
        return WorkbookReader::importToFile(cl.files.at(0), cl.files.at(1));
    case CommandLine::Mode::List: {
        QString error;
        if (!listProjectTree(cl.files.value(0), out, &error)) {
            err << error << Qt::endl;
            return 1;
        }
        return 0;
    }
    case CommandLine::Mode::Info: {
        QString error;
        if (!listProjectInfo(cl.files.value(0), out, &error)) {
            err << error << Qt::endl;
            return 1;
        }
        return 0;
    }
    case CommandLine::Mode::Evaluate:
        // Lots are judged by the user's standard (JYPanGB); the file is never changed.
        return lots::evaluateFile(cl.files.value(0),
                                  cl.node == CommandLine::kNoNode ? lots::kEvaluateAllNodes : cl.node,
                                  lots::lotsNationalStandard(), out, err);
    case CommandLine::Mode::ExportVolumes:
        return exportVolumesCommand(cl.files.at(0), cl.files.at(1), cl.party,
                                    TDirServer::installationRoot(QCoreApplication::applicationDirPath())
                                        + QStringLiteral("/Volume/组卷目录表.cll"),
                                    out, err);
    case CommandLine::Mode::ServerInit:
        return store::server::ServerInitCommand::run(cl.files.value(0), out, err);
    case CommandLine::Mode::Window:
        break;
    }
    return 0;
}

bool haveDisplay()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char *x = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The splash window shown while the main window is built.
QPixmap splashPicture()
{
    QPixmap pix(520, 200);
    pix.fill(QColor(0x2f, 0x5d, 0x8a));
    QPainter p(&pix);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("黑体"), 20, QFont::Bold);
    p.setFont(f);
    p.drawText(pix.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, AppInfo::applicationTitle());
    p.setFont(QFont(QStringLiteral("宋体"), 11));
    p.drawText(pix.rect().adjusted(0, 80, 0, 0), Qt::AlignCenter, QStringLiteral("V4.06  正在启动......"));
    return pix;
}

} // namespace

int main(int argc, char **argv)
{
    // Forms that need no window are answered before any display is touched.
    const CommandLine cl = CommandLine::parse(argumentsOf(argc, argv));
    if (cl.mode == CommandLine::Mode::ExportPdf || cl.mode == CommandLine::Mode::ExportImage
        || cl.mode == CommandLine::Mode::ExportVolumes) {
        // Rendering needs fonts, not a screen.
        if (!std::getenv("QT_QPA_PLATFORM"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        QGuiApplication app(argc, argv);
        installFontSubstitutions();
        // The symbol font draws the circled and boxed glyphs in the exported pages.
        SymbolFont::install(TDirServer::installationRoot(QCoreApplication::applicationDirPath())
                            + QStringLiteral("/Fonts"));
        return runHeadless(cl);
    }
    if (cl.headless()) {
        QCoreApplication app(argc, argv);
        return runHeadless(cl);
    }
    if (!haveDisplay()) {
        // Qt's own options (-platform …) still reach it through QT_QPA_PLATFORM.
        QTextStream(stderr) << QStringLiteral(
            "Lumora 需要图形界面 (DISPLAY 未设置).\n"
            "Lumora needs a display to open its window, and none is set.\n"
            "Run it under a virtual display:  xvfb-run -a -s \"-screen 0 1280x800x24\" lumora\n")
                            << Qt::endl;
        return 1;
    }

    QApplication app(argc, argv);
    TDirServer dirs;
    TDirServer::setInstance(&dirs);
    QApplication::setApplicationName(QStringLiteral("Lumora"));
    QApplication::setOrganizationName(QStringLiteral("Lumora"));
    installFontSubstitutions();
    // The axis glyph tables and the symbol font, before the main window.
    SymbolFont::install(dirs.FontsPath());
    // The program speaks Chinese whatever the desktop's language: the toolkit's own dialogs too.
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts);
    QApplication::setFont(QFont(QStringLiteral("宋体"), 10));

    WidgetMessageService messages;
    setMessageService(&messages);

    QSplashScreen splash(splashPicture(), Qt::WindowStaysOnTopHint);
    splash.show();
    QApplication::processEvents();

    const int screenWidth = QGuiApplication::primaryScreen()
                                ? QGuiApplication::primaryScreen()->geometry().width()
                                : 1280;
    LoginDialogPrompt passwordPrompt;
    auto program = std::make_unique<ProgramWindow>(dirs, std::make_unique<TAppIni>(screenWidth, dirs.SysPath()),
                                                   &passwordPrompt);
    TMainForm *window = &program->mainForm();
    messages.setParentWidget(window);
    passwordPrompt.setParent(window);
    // Without a window manager "maximised" means nothing, so the window also takes the
    // screen's working area itself.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    splash.finish(window);
    window->startUp(cl.files);

    const int rc = QApplication::exec();
    program.reset();
    setMessageService(nullptr);
    TDirServer::setInstance(nullptr);
    return rc;
}
