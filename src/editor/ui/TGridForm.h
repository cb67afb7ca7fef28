#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;

namespace lumora {

namespace cell {
class CellView;
class TCell;
} // namespace cell

class LocalTextBrowser;
class PictureFitView;

// The table editor window: one page at a time of a stack whose tab headers are never shown.
// Pages by index: 0 tips, 1 never shown, 2 web page (a local-file browser with a file name
// box and an "编辑" button; documents that cannot be shown there are opened with the desktop's
// default application), 3 picture (fitted to the page), 4 empty, 5 the table (two toolbars
// over a CellView with its own TCell), 6 embedded document (opened outside, stored back when
// its working file changes).
//
// The window shows what it is given; loading and storing documents is the holder's (TGrid).
class TGridForm : public QWidget
{
    Q_OBJECT

public:
    enum Page {
        TipsTabSheet1 = 0,
        TabSheet1 = 1,
        WebBrowser_TabSheet = 2,
        ShowPic_TabSheet = 3,
        Empty_TabSheet = 4,
        Cell_TabSheet = 5,
        OLE_TabSheet = 6,
        PageCount = 7
    };

    explicit TGridForm(QWidget *parent = nullptr);
    ~TGridForm() override;

    // Shows page `index` when it is valid and not already shown; the tips page shows the next
    // tip each time it becomes visible.
    void ActivePage(int index);
    int activePageIndex() const;

    cell::CellView *cellView() const { return mCellView; }
    cell::TCell *cell() const;

    // The tree node whose document the table page holds (-1: none).
    int FID = -1;
    int FNodeType = 0;

    // Tips page ------------------------------------------------------------------------------
    // The tips, one a line of "daytip.dll" in the program's folder (read when the window is
    // made; a missing file is reported and leaves the list empty).
    QStringList Tips;
    // Puts the next tip under "您知道吗?" (empty with no tips), wrapping after the last.
    void showNextTip();
    QString currentTip() const;
    // Reads the tips file; false (and a message) when it cannot be read.
    bool loadTips(const QString &fileName);

    // Web page -------------------------------------------------------------------------------
    // Puts the name in the name box and shows the file: pages and text files in the browser,
    // any other document with the desktop's default application (the page then says so).
    // False with `error` when the file is missing or nothing could show it.
    bool webNavigate(const QString &fileName, QString *error = nullptr);
    // True when the file is shown in the browser itself (.htm, .html, .xhtml, .txt).
    static bool showsInBrowser(const QString &fileName);
    LocalTextBrowser *webBrowser() const { return mBrowser; }
    QLineEdit *webFileNameEdit() const { return mWebName; }
    QPushButton *webEditButton() const { return mWebEdit; }
    // The "编辑" button: opens the file of the name box with the desktop's default application.
    void WebEditClick();

    // Picture page ---------------------------------------------------------------------------
    // Shows a picture file in the viewer (made on first use); the viewer's result.
    bool ShowPicture(const QString &fileName);
    PictureFitView *picView() const { return FRPicView; }

    // Embedded-document page -----------------------------------------------------------------
    // Says on the page which working file holds the embedded document and whether a program
    // opened it; with no file, `problem` (or that nothing is open) is shown instead.
    void showEmbeddedFile(const QString &path, bool opened, const QString &problem = QString());
    QString embeddedFile() const { return mOleFile; }
    QLabel *embeddedNote() const { return mOleNote; }

    // Table page toolbars --------------------------------------------------------------------
    // Shows (and enables) or hides the two main toolbars.
    void Enabletoolbar(bool value);
    QToolBar *ToolBar1() const { return mToolBar1; }
    QToolBar *ToolBar3() const { return mToolBar3; }
    // A toolbar command by its caption; nullptr when there is none.
    QAction *toolAction(const QString &caption) const;
    // Brings the check marks, boxes and undo commands in line with the current cell.
    void refreshToolbarState();
    // The same, and announces a change of the modified state (modifiedChanged).
    void documentTouched();

signals:
    // The visible page changed (the main window installs or removes the editor's menus).
    void pageChanged(int index);
    // The table's modified state changed.
    void modifiedChanged(bool modified);

private:
    QWidget *makeTipsPage();
    QWidget *makeWebPage();
    QWidget *makeOlePage();
    QWidget *makeCellPage();
    void createToolBars(QWidget *page);
    // Runs `change` over every selected cell as one undo step; refuses a read-only table.
    bool changeSelection(const QString &text,
                         const std::function<void(cell::TCell *, int col, int row, int sheet)> &change);
    bool refuseReadOnly();

    QStackedWidget *mPages = nullptr;
    cell::CellView *mCellView = nullptr;

    QLabel *mTipLabel = nullptr;
    int mTipIndex = 0;

    QStackedWidget *mWebStack = nullptr;
    LocalTextBrowser *mBrowser = nullptr;
    QLabel *mWebNote = nullptr;
    QLineEdit *mWebName = nullptr;
    QPushButton *mWebEdit = nullptr;

    QWidget *mPicPage = nullptr;
    PictureFitView *FRPicView = nullptr;

    QLabel *mOleNote = nullptr;
    QPushButton *mOleOpen = nullptr;
    QString mOleFile;

    QToolBar *mToolBar1 = nullptr;
    QToolBar *mToolBar3 = nullptr;
    QComboBox *mZoomBox = nullptr;
    QFontComboBox *mFontBox = nullptr;
    QComboBox *mSizeBox = nullptr;
    bool mSyncingBoxes = false;
    bool mLastModified = false;
};

} // namespace lumora
