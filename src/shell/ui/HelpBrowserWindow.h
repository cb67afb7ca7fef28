#pragma once

#include <QMainWindow>
#include <QString>

class QAction;

namespace lumora {

class LocalTextBrowser;

// The program's own browser window for its user guide and its text files (ReadMe.txt …): a
// local page with back, forward, home and close. It shows only local files (LocalTextBrowser),
// so it works on a desktop without a web browser or text editor. One window serves every
// request; showing a file raises it.
class HelpBrowserWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit HelpBrowserWindow(QWidget *parent = nullptr);

    // Shows a local page or text file and raises the window; `home` is where 主页 goes (the
    // file itself when empty). False with the reason in `error` when the file cannot be shown.
    bool showFile(const QString &fileName, QString *error, const QString &home = QString());

    LocalTextBrowser *browser() const { return mBrowser; }

private:
    LocalTextBrowser *mBrowser = nullptr;
    QString mHome;
};

} // namespace lumora
