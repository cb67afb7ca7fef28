// The main window's commands, menus, toolbar, status bar and panels.
#include "shell/ui/TMainForm.h"

#include "platform/MessageService.h"
#include "base/AppInfo.h"
#include "base/ProjectFileService.h"
#include "base/TAppIni.h"
#include "base/TDirServer.h"
#include "base/TextHelpers.h"
#include "editor/ui/TGridForm.h"
#include "shell/ui/HelpBrowserWindow.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace lumora {

namespace {

// Widths of the six status-bar panels, in pixels; the last one takes what is left.
constexpr int kPanelWidths[TMainForm::kStatusPanels] = {480, 50, 150, 100, 50, 50};
// Width in pixels of the drag handle between the left and the right panel.
constexpr int kSplitterWidth = 4;
// Subfolder of the help path whose files fill the "规程资料(&D)" menu; the scan starts here and goes
// down through its subfolders.
const QString kHelpPluginFolder = QStringLiteral("插件");
// A subfolder with exactly this name is left out of the help menu at every depth of the scan.
const QString kHelpFolderSkipped = QStringLiteral("10文规程");

} // namespace

// Creates a command owned by the window and registers it under `name`, which is both its object
// name and its key in mActions. Menus, toolbar and action() find it only by that key, so a second
// call with the same name replaces the hash entry.
QAction *TMainForm::addAction(const char *name, const QString &caption, const QKeySequence &key)
{
    auto *a = new QAction(caption, this);
    const QString id = QString::fromLatin1(name);
    a->setObjectName(id);
    if (!key.isEmpty())
        a->setShortcut(key);
    // The status tip is the caption without the mnemonic marker: "新建工程(&N)" gives "新建工程(N)".
    QString tip = caption;
    tip.remove(QLatin1Char('&'));
    a->setStatusTip(tip);
    mActions.insert(id, a);
    return a;
}

// Must run before createMenus and createToolBar, because both look the actions up by name and use
// the result directly.
void TMainForm::createActions()
{
    // Project file commands.
    connect(addAction("File_NewProject", QStringLiteral("新建工程(&N)"), QKeySequence(QStringLiteral("Ctrl+N"))),
            &QAction::triggered, this, &TMainForm::File_NewProject);
    connect(addAction("File_OpenProject", QStringLiteral("打开工程(&O).."), QKeySequence(QStringLiteral("Ctrl+O"))),
            &QAction::triggered, this, &TMainForm::File_OpenProject);
    connect(addAction("File_OpenServerProject", QStringLiteral("打开服务器工程...")), &QAction::triggered, this,
            &TMainForm::File_OpenServerProject);
    connect(addAction("File_PublishToServer", QStringLiteral("发布到服务器...")), &QAction::triggered, this,
            &TMainForm::File_PublishToServer);
    connect(addAction("File_SaveProject", QStringLiteral("保存工程(&S)..."), QKeySequence(QStringLiteral("Ctrl+S"))),
            &QAction::triggered, this, &TMainForm::File_SaveProject);
    connect(addAction("File_SaveASProject", QStringLiteral("工程另存为")), &QAction::triggered, this,
            &TMainForm::File_SaveASProject);
    connect(addAction("File_CloseProject", QStringLiteral("关闭工程(&C)...")), &QAction::triggered,
            this, &TMainForm::File_CloseProject);
    // Exit goes through QWidget::close, so closeEvent still decides whether the window really
    // closes.
    connect(addAction("File_Exit", QStringLiteral("退出"), QKeySequence(QStringLiteral("Ctrl+Q"))),
            &QAction::triggered, this, &QWidget::close);
    connect(addAction("RemovaRredImages", QStringLiteral("文件清理")), &QAction::triggered, this,
            &TMainForm::RemovaRredImages);

    // Import and export of tables and projects, volumes.
    addAction("File_ImportExcel", QStringLiteral("导入Execl文档(&E)..."));
    // The import, export and volume commands get no handler here; they are disabled by the list at
    // the end of this method.
    addAction("File_ImportCellFile", QStringLiteral("导入单个表单文档(&C)..."));
    addAction("File_ImprotToProjrct", QStringLiteral("导入工程项目文件(&i)"));
    addAction("File_ExportExcel", QStringLiteral("导出Execl文档(&E)..."));
    addAction("File_ExportPdf", QStringLiteral("导出单个表格到PDF格式(&P)..."));
    addAction("File_ExportCellFile", QStringLiteral("导出单个表单文档(&C)..."));
    addAction("File_ExportJpg", QStringLiteral("导出单个表格到JPG格式图片(&E)..."));
    addAction("File_VolumeStep", QStringLiteral("模板库组卷设置..."));
    addAction("File_SaveAsVolume", QStringLiteral("电子组卷(&V)..."));

    // Printing of the current table.
    addAction("Print_PageStup", QStringLiteral("页面设置..."));
    addAction("Print_Preview", QStringLiteral("打印"), QKeySequence(QStringLiteral("Ctrl+P")));
    addAction("Print_Preview2", QStringLiteral("打印预览"));
    addAction("Print_HidePrint", QStringLiteral("表格套打..."));
    addAction("FitPageHorizontal", QStringLiteral("横向自适应纸张"));
    addAction("FitPageVertical", QStringLiteral("竖向自适应纸张"));
    addAction("FitllPageWidth", QStringLiteral("竖横自适应纸张"));

    // Project information and positions.
    connect(addAction("W1", QStringLiteral("工程信息")), &QAction::triggered, this, [this] {
        // The hook and the open project are checked again on trigger, so a button whose enabled
        // state is stale calls no unset function and acts on no missing project.
        if (projectInformation && projectOpen())
            projectInformation();
    });
    connect(addAction("ToolButton10", QStringLiteral("部位")), &QAction::triggered, this, [this] {
        if (SetBuWei && projectOpen())
            SetBuWei();
    });

    // System.
    connect(addAction("System_StepPassword", QStringLiteral("设置密码(&S)")), &QAction::triggered, this,
            [this] {
                // The password commands need both a project store and an open project; with
                // mProjects null they do nothing.
                if (mProjects && projectOpen())
                    mProjects->File_setPassword();
            });
    connect(addAction("System_ClearPassword", QStringLiteral("清除密码(&C)")), &QAction::triggered, this,
            [this] {
                if (mProjects && projectOpen())
                    mProjects->File_ClearPassword();
            });
    connect(addAction("SetAreData", QStringLiteral("地区特性设置")), &QAction::triggered, this,
            &TMainForm::SetAreData);
    connect(addAction("System_SystemOpting", QStringLiteral("系统选项..."), QKeySequence(Qt::Key_F5)),
            &QAction::triggered, this, &TMainForm::System_SystemOpting);
    connect(addAction("System_SetSuPerMan", QStringLiteral("设置为模板管理员(&S)")),
            &QAction::triggered, this, &TMainForm::System_SetSuPerMan);
    // This command and the next only show a hint; they change nothing.
    connect(addAction("System_OcxReg", QStringLiteral("控件注册")), &QAction::triggered, this, [] {
        Msg::hint(QStringLiteral("本系统的所有部件均已内置,无需注册."));
    });
    connect(addAction("System_FontsInstall", QStringLiteral("字体安装")), &QAction::triggered, this, [] {
        Msg::hint(QStringLiteral("本系统所需的字体已随系统安装,无需另行安装."));
    });

    // Window.
    QAction *tree = addAction("Windows_SetExtWindows", QStringLiteral("关闭目录窗口"), QKeySequence(Qt::Key_F8));
    // Checkable so that the menu item and the toolbar button both show the state of the tree
    // window.
    tree->setCheckable(true);
    // A menu item with an icon shows its checked state as a frame round the icon, not as a
    // check mark: the toolbar keeps the icon, the menu shows the mark.
    tree->setIconVisibleInMenu(false);
    connect(tree, &QAction::triggered, this, &TMainForm::Windows_SetExtWindows);
    QAction *bar = addAction("N_Visb_FileBar", QStringLiteral("关闭基本工具条"));
    // The toolbar starts visible, so its menu item starts checked; N_Visb_FileBar reacts to each
    // toggle.
    bar->setCheckable(true);
    bar->setChecked(true);
    connect(bar, &QAction::triggered, this, &TMainForm::N_Visb_FileBar);

    // Help.
    connect(addAction("File_Help", QStringLiteral("联机帮助(S)...")), &QAction::triggered, this,
            &TMainForm::File_Help);
    // The read-me goes through openShellFile, which shows text files in the program's own browser
    // window when TGridForm accepts them.
    connect(addAction("File_ReadMe", QStringLiteral("自述文件(&F)...")), &QAction::triggered, this, [this] {
        openShellFile(mDirs.AppPath() + QStringLiteral("/ReadMe.txt"));
    });
    addAction("onlineUpdate", QStringLiteral("在线升级..."));
    connect(addAction("HelpAbout1", QStringLiteral("版本信息(&A)...")), &QAction::triggered, this, [] {
        Msg::box(kTitleInfoWindow,
                 AppInfo::versionLine() + QStringLiteral("\n\n建筑工程质量验收资料的制作与管理。"),
                 MsgIcon::Information);
    });

    // Table editor buttons, shown while an editable table is open.
    addAction("TB_PingDing", QStringLiteral("评 定"))->setVisible(false);
    // A hidden action shows neither its toolbar button nor any menu item until it is made visible
    // again.
    addAction("TB_RandomFill", QStringLiteral("随机数据"))->setVisible(false);
    addAction("TB_CloseWord", QStringLiteral("关闭Word"))->setVisible(false);

    // These start disabled: the command states enable them once a project, a library or a table
    // is open (updateCommandStates); those whose parts are not in this program yet stay so.
    const char *const later[] = {
        "RemovaRredImages", "File_ImportExcel", "File_ImportCellFile", "File_ImprotToProjrct",
        "File_ExportExcel", "File_ExportPdf", "File_ExportCellFile", "File_ExportJpg",
        "File_VolumeStep", "File_SaveAsVolume", "Print_PageStup", "Print_Preview",
        "Print_Preview2", "Print_HidePrint", "FitPageHorizontal", "FitPageVertical",
        "FitllPageWidth", "SetAreData", "System_SystemOpting", "onlineUpdate",
    };
    // Each name must match one registered above, since the looked-up action is used without a null
    // check.
    for (const char *name : later)
        mActions.value(QString::fromLatin1(name))->setEnabled(false);
}

// Menus are keyed in mMenus by their full caption with "&", while the object name drops it; so
// buildHelpMenu finds its menu as menu("规程资料(&D)").
void TMainForm::createMenus()
{
    auto addMenu = [this](QMenu *parent, const QString &caption) {
        // A null parent puts the menu on the menu bar; otherwise it becomes a submenu of `parent`.
        QMenu *m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
        QString id = caption;
        id.remove(QLatin1Char('&'));
        m->setObjectName(id);
        mMenus.insert(caption, m);
        return m;
    };
    auto add = [this](QMenu *m, const char *name) { m->addAction(action(QString::fromLatin1(name))); };

    QMenu *file = addMenu(nullptr, QStringLiteral("文件(&F)"));
    add(file, "File_NewProject");
    add(file, "File_OpenProject");
    add(file, "File_OpenServerProject");
    add(file, "File_SaveProject");
    add(file, "File_SaveASProject");
    add(file, "File_PublishToServer");
    add(file, "File_CloseProject");
    file->addSeparator();
    // Both reopen submenus are empty here and can be reached by their captions through menu().
    addMenu(file, QStringLiteral("重新打开工程"));
    addMenu(file, QStringLiteral("重新打开表格"))->setEnabled(false);
    file->addSeparator();
    QMenu *import = addMenu(file, QStringLiteral("导入..."));
    add(import, "File_ImportExcel");
    add(import, "File_ImportCellFile");
    add(import, "File_ImprotToProjrct");
    QMenu *exportMenu = addMenu(file, QStringLiteral("导出..."));
    add(exportMenu, "File_ExportExcel");
    add(exportMenu, "File_ExportPdf");
    add(exportMenu, "File_ExportCellFile");
    add(exportMenu, "File_ExportJpg");
    QMenu *report = addMenu(file, QStringLiteral("工程上报..."));
    add(report, "File_VolumeStep");
    add(report, "File_SaveAsVolume");
    add(file, "RemovaRredImages");
    file->addSeparator();
    add(file, "File_Exit");

    // Filled with the installed template libraries once the project store lists them.
    addMenu(nullptr, QStringLiteral("模板库(&T)"))->setEnabled(false);

    QMenu *print = addMenu(nullptr, QStringLiteral("打印(&P)"));
    add(print, "Print_PageStup");
    add(print, "Print_Preview");
    add(print, "Print_Preview2");
    add(print, "Print_HidePrint");
    print->addSeparator();
    add(print, "FitPageHorizontal");
    add(print, "FitPageVertical");
    add(print, "FitllPageWidth");

    QMenu *system = addMenu(nullptr, QStringLiteral("设置(&S)"));
    add(system, "System_StepPassword");
    add(system, "System_ClearPassword");
    system->addSeparator();
    add(system, "SetAreData");
    // The region command follows the library, which changes without telling the window.
    connect(system, &QMenu::aboutToShow, this, &TMainForm::updateCommandStates);
    add(system, "System_SystemOpting");
    add(system, "System_SetSuPerMan");
    system->addSeparator();
    add(system, "System_OcxReg");
    add(system, "System_FontsInstall");

    QMenu *window = addMenu(nullptr, QStringLiteral("窗口(&W)"));
    add(window, "Windows_SetExtWindows");
    add(window, "N_Visb_FileBar");

    // Left empty here; buildHelpMenu fills it from the help folder and disables it when no file is
    // found.
    addMenu(nullptr, QStringLiteral("规程资料(&D)"));

    QMenu *help = addMenu(nullptr, QStringLiteral("帮助(&H)"));
    add(help, "File_Help");
    add(help, "File_ReadMe");
    help->addSeparator();
    add(help, "onlineUpdate");
    add(help, "HelpAbout1");
}

// The toolbar reuses the same QAction objects as the menus, so enabling, hiding or checking an
// action changes its button and its menu item together.
void TMainForm::createToolBar()
{
    mToolBar = addToolBar(QStringLiteral("基本工具条"));
    mToolBar->setObjectName(QStringLiteral("tlbMainToolBar"));
    mToolBar->setMovable(false);
    mToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mToolBar->setIconSize(QSize(32, 32));
    struct Button {
        const char *action;
        QStyle::StandardPixmap icon;
        const char *caption;
    };
    const Button buttons[] = {
        {"File_NewProject", QStyle::SP_FileIcon, "新建"},
        {"File_OpenProject", QStyle::SP_DialogOpenButton, "打开"},
        {"File_SaveProject", QStyle::SP_DialogSaveButton, "保存"},
        {"W1", QStyle::SP_FileDialogDetailedView, "工程信息"},
        {"ToolButton10", QStyle::SP_FileDialogContentsView, "部位"},
        {"Print_Preview2", QStyle::SP_FileDialogInfoView, "预览"},
        {"Print_Preview", QStyle::SP_DialogApplyButton, "打印"},
        {"TB_PingDing", QStyle::SP_DialogYesButton, "评 定"},
        {"TB_RandomFill", QStyle::SP_BrowserReload, "随机数据"},
        {"TB_CloseWord", QStyle::SP_DialogCloseButton, "关闭Word"},
        {"Windows_SetExtWindows", QStyle::SP_DirIcon, "目录"},
        {"File_Exit", QStyle::SP_DialogCancelButton, "退出"},
    };
    for (const Button &b : buttons) {
        QAction *a = action(QString::fromLatin1(b.action));
        a->setIcon(style()->standardIcon(b.icon));
        // The icon text is the short caption under the icon; the menu keeps the action's longer
        // text.
        a->setIconText(QString::fromUtf8(b.caption));
        mToolBar->addAction(a);
        // Every button gets the same minimum size so that captions of different lengths line up;
        // the check skips an action with no button widget.
        if (QWidget *w = mToolBar->widgetForAction(a))
            w->setMinimumSize(61, 59);
    }
}

// Panels 0 to 5 are added left to right, and the progress bar and stop button go right after panel
// 0. Only the last panel gets stretch 1, so it takes the spare width and kPanelWidths[5] is just
// its minimum.
void TMainForm::createStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("FriendlyStatusBar1"));
    for (int i = 0; i < kStatusPanels; ++i) {
        auto *label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Panel 0 keeps its width whatever it shows; the others grow to fit their text.
        if (i == 0)
            label->setFixedWidth(kPanelWidths[i]);
        else
            label->setMinimumWidth(kPanelWidths[i]);
        bar->addWidget(label, i == kStatusPanels - 1 ? 1 : 0);
        mPanels[i] = label;
        if (i == 0) {
            // Created hidden; the progress methods show the bar and, for stoppable commands, the
            // stop button.
            mProgressBar = new QProgressBar(bar);
            mProgressBar->setObjectName(QStringLiteral("ProgressBar1"));
            mProgressBar->setFixedWidth(200);
            mProgressBar->hide();
            bar->addWidget(mProgressBar);
            mProgressStop = new QToolButton(bar);
            mProgressStop->setObjectName(QStringLiteral("ProgressStop"));
            mProgressStop->setText(QStringLiteral("停止"));
            mProgressStop->setToolTip(QStringLiteral("停止 (Esc)"));
            mProgressStop->hide();
            bar->addWidget(mProgressStop);
            // The click only sets a flag; stoppableProgress returns false on its next call, so a
            // command stops at its next progress report, not at once.
            connect(mProgressStop, &QToolButton::clicked, this, [this] { mStopRequested = true; });
        }
    }
}

// The left panel hosts the tree window, the right one the table editor. Stretch factor 1 on the
// right one gives it the extra width when the window grows.
void TMainForm::createPanels()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    mSplitter = new QSplitter(Qt::Horizontal, central);
    mSplitter->setObjectName(QStringLiteral("Splitter1"));
    mSplitter->setHandleWidth(kSplitterWidth);
    // Non-collapsible: dragging the handle cannot shrink a panel to nothing, and the left panel
    // stops at 35 pixels.
    mSplitter->setChildrenCollapsible(false);
    mPanel1 = new QWidget(mSplitter);
    mPanel1->setObjectName(QStringLiteral("Panel1"));
    mPanel1->setMinimumWidth(35);
    // The layout is attached by its constructor and then fetched with layout(); zero margins let
    // the hosted window fill the panel edge to edge.
    new QVBoxLayout(mPanel1);
    mPanel1->layout()->setContentsMargins(0, 0, 0, 0);
    mPanel2 = new QWidget(mSplitter);
    mPanel2->setObjectName(QStringLiteral("Panel2"));
    new QVBoxLayout(mPanel2);
    mPanel2->layout()->setContentsMargins(0, 0, 0, 0);
    mSplitter->addWidget(mPanel1);
    mSplitter->addWidget(mPanel2);
    mSplitter->setStretchFactor(1, 1);
    layout->addWidget(mSplitter);
    mPanel1->hide();
    mPanel2->hide();
    setCentralWidget(central);
}

// Clearing mHelpFiles restarts the numbering that the menu items capture and that openHelpFile
// uses as an index.
void TMainForm::buildHelpMenu()
{
    QMenu *m = menu(QStringLiteral("规程资料(&D)"));
    mHelpFiles.clear();
    QString folder = mDirs.HelpPath();
    // A slash is added only when missing, so "C:/help" and "C:/help/" both give "C:/help/插件".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const int found = fillHelpMenu(m, folder + kHelpPluginFolder);
    // The menu is disabled when no help file was found anywhere below the folder.
    m->setEnabled(found > 0);
}

// Depth first: the folder's matching files, sorted by name, come before its subfolders, and each
// subfolder becomes a submenu. For a.pdf, b.txt and sub/c.chm: a.pdf is index 0, b.txt is skipped,
// "sub" holds c.chm as index 1, and 2 is returned.
int TMainForm::fillHelpMenu(QMenu *menu, const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return 0;
    int found = 0;
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &f : files) {
        // Upper-casing makes the match ignore case, so "x.Pdf" is listed like "x.PDF".
        const QString suffix = f.suffix().toUpper();
        if (suffix != QLatin1String("CHM") && suffix != QLatin1String("CHL")
            && suffix != QLatin1String("PDF"))
            continue;
        const int index = int(mHelpFiles.size());
        mHelpFiles << f.absoluteFilePath();
        // The mnemonic is the index across the whole list, not within this menu. From index 10 on,
        // only its first digit acts as the shortcut: "(&12)" answers to 1.
        QAction *item = menu->addAction(QStringLiteral("%1(&%2)").arg(f.completeBaseName()).arg(index));
        item->setData(index);
        connect(item, &QAction::triggered, this, [this, index] { openHelpFile(index); });
        ++found;
    }
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &d : folders) {
        // Skipping linked folders means a link that points back up the tree cannot make the
        // recursion loop.
        if (d.fileName() == kHelpFolderSkipped || d.isSymLink())
            continue;
        QMenu *sub = menu->addMenu(d.fileName());
        const int inside = fillHelpMenu(sub, d.absoluteFilePath());
        // A subfolder without matching files stays in the menu but greyed.
        if (inside == 0)
            sub->setEnabled(false);
        found += inside;
    }
    return found;
}

// The index must fit the current list and the file must still exist. CHL files are listed but open
// nothing here; others go to the desktop's program for their type, and a failed open is not
// reported.
void TMainForm::openHelpFile(int index)
{
    if (index < 0 || index >= mHelpFiles.size())
        return;
    const QString path = mHelpFiles.at(index);
    if (!QFileInfo::exists(path))
        return;
    if (QFileInfo(path).suffix().toUpper() == QLatin1String("CHL"))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

HelpBrowserWindow *TMainForm::helpWindow() const
{
    return mHelpWindow.data();
}

void TMainForm::File_Help()
{
    QString folder = mDirs.HelpPath();
    // All trailing slashes go, so exactly one precedes the subfolder: "C:/help//" gives
    // "C:/help/系统".
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    folder += QStringLiteral("/系统");
    // A missing folder is reported here; a missing index.html is reported by openShellFile.
    if (!QFileInfo(folder).isDir()) {
        Msg::message(QStringLiteral("没有找到帮助文件夹: ") + folder);
        return;
    }
    openShellFile(folder + QStringLiteral("/index.html"));
}

void TMainForm::openShellFile(const QString &path)
{
    // Only an existing regular file is opened; a folder or a missing path gets a message.
    if (!QFileInfo(path).isFile()) {
        Msg::message(QStringLiteral("没有找到文件: ") + path);
        return;
    }
    // Pages and text files are shown by the program itself: they need no program of the
    // desktop's, which a bare desktop may not have.
    if (TGridForm::showsInBrowser(path)) {
        // One browser window is created on first need, with this window as its parent. The
        // QPointer turns null if it is destroyed, so the next call makes a new one.
        if (!mHelpWindow)
            mHelpWindow = new HelpBrowserWindow(this);
        QString error;
        // The message combines the path with the detail text the browser window returned.
        if (!mHelpWindow->showFile(path, &error))
            Msg::error(withDetail(QStringLiteral("无法显示文件: ") + path, error));
        return;
    }
    // Other types go to the desktop's program for them; openUrl returning false is the only
    // failure reported.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Msg::error(QStringLiteral("没有可以打开此类文件的程序:\n") + path);
}

} // namespace lumora
