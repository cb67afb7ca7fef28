/*
 * Builds the help window: a LocalTextBrowser in the centre and a fixed toolbar. The back and
 * forward actions follow the browser's history, the home action returns to the page that showFile
 * remembered, and the close action closes the window. showFile navigates first and only on success
 * records the home page, retitles the window, shows it and raises it, so a file that fails leaves
 * the window as it was.
 */
#include "shell/ui/HelpBrowserWindow.h"

#include "editor/ui/LocalTextBrowser.h"
#include "platform/MessageService.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStyle>
#include <QToolBar>
#include <QUrl>

namespace lumora {

HelpBrowserWindow::HelpBrowserWindow(QWidget *parent) : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpBrowserWindow"));
    setWindowTitle(QStringLiteral("联机帮助"));
    // Closing only hides the window, so the same instance, with its history and mHome, serves the
    // next showFile.
    setAttribute(Qt::WA_DeleteOnClose, false);
    mBrowser = new LocalTextBrowser(this);
    mBrowser->setObjectName(QStringLiteral("HelpBrowser"));
    setCentralWidget(mBrowser);

    QToolBar *bar = addToolBar(QStringLiteral("帮助"));
    bar->setObjectName(QStringLiteral("HelpToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QAction *back = bar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("后退"));
    back->setObjectName(QStringLiteral("HelpBack"));
    QAction *forward = bar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("前进"));
    forward->setObjectName(QStringLiteral("HelpForward"));
    QAction *home = bar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("目录"));
    home->setObjectName(QStringLiteral("HelpHome"));
    bar->addSeparator();
    QAction *close = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("关闭"));
    // Both actions start disabled; the browser's backwardAvailable and forwardAvailable signals
    // enable them once there is history to move through.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, mBrowser, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, mBrowser, &QTextBrowser::forward);
    connect(mBrowser, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(mBrowser, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(home, &QAction::triggered, this, [this] {
        // Before the first successful showFile, mHome is empty and the home action does nothing.
        if (!mHome.isEmpty())
            mBrowser->navigate(mHome);
    });
    connect(close, &QAction::triggered, this, &QWidget::close);
    // Links to other kinds of local files go to the desktop's program for them; links to the
    // network are not followed from the guide.
    connect(mBrowser, &LocalTextBrowser::fileLinkClicked, this, [](const QString &file) {
        // When openUrl fails, for example because no program is registered for the file's type,
        // the user is told, along with the file's path.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            Msg::error(QStringLiteral("没有可以打开此类文件的程序:\n") + file);
    });
    resize(960, 720);
}

bool HelpBrowserWindow::showFile(const QString &fileName, QString *error, const QString &home)
{
    if (!mBrowser->navigate(fileName, error))
        return false;
    // An empty home makes the shown file its own home page; for example, showFile("ReadMe.txt",
    // &e) sets home to ReadMe.txt.
    mHome = home.isEmpty() ? fileName : home;
    setWindowTitle(QStringLiteral("联机帮助 - ") + QFileInfo(fileName).fileName());
    // Showing, raising and activating brings a window that is hidden or covered to the front.
    show();
    raise();
    activateWindow();
    return true;
}

} // namespace lumora
