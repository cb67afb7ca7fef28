/*
 * Builds the editor window as a stack of seven pages shown one at a time, and runs the pages that
 * are not the table: tips, the local-file web page, the picture page and the embedded-document
 * page. The constructor adds the pages in the order of the Page enum, so each page's stack index
 * equals its enum value. It then loads the tips file and shows the first tip. The web and
 * embedded-document pages hand other files to the desktop's default program through
 * WorkingFile::openExternally and describe the result in a label. The picture viewer is made by
 * ShowPicture on first use, and its print action runs printPicture.
 */
#include "editor/ui/TGridForm.h"

#include "cell/TCell.h"
#include "cell/view/CellView.h"
#include "editor/ui/LocalTextBrowser.h"
#include "editor/ui/PrintTarget.h"
#include "info/TInfoServer.h"
#include "media/ui/TFRPicView.h"
#include "editor/WorkingFile.h"
#include "platform/MessageService.h"
#include "base/TDirServer.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QUndoStack>
#include <QVBoxLayout>

namespace lumora {

namespace {

// A centred, word-wrapped label whose text can be selected with the mouse but not edited; the
// tips, web and embedded-document pages show their messages with it.
QLabel *noteLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// An empty page named after its Page entry; TabSheet1 and Empty_TabSheet stay like this, and the
// constructor adds a layout to the picture page itself.
QWidget *plainPage(const QString &name)
{
    auto *page = new QWidget;
    page->setObjectName(name);
    return page;
}

} // namespace

TGridForm::TGridForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("GridForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mPages = new QStackedWidget(this);
    layout->addWidget(mPages);

    // These addWidget calls must follow the Page enum, because ActivePage and activePageIndex
    // treat stack indexes as enum values; a page added elsewhere would shift every later page.
    mPages->addWidget(makeTipsPage());
    mPages->addWidget(plainPage(QStringLiteral("TabSheet1")));
    mPages->addWidget(makeWebPage());
    // The picture page gets only an empty layout here; ShowPicture adds the viewer to it on first
    // use, which is why mPicPage is kept.
    mPicPage = plainPage(QStringLiteral("ShowPic_TabSheet"));
    new QVBoxLayout(mPicPage);
    mPicPage->layout()->setContentsMargins(0, 0, 0, 0);
    mPages->addWidget(mPicPage);
    mPages->addWidget(plainPage(QStringLiteral("Empty_TabSheet")));
    mPages->addWidget(makeCellPage());
    mPages->addWidget(makeOlePage());
    mPages->setCurrentIndex(TipsTabSheet1);

    // Without a TDirServer no tips are loaded, so Tips stays empty and showNextTip below only
    // clears the label.
    if (const TDirServer *dirs = TDirServer::instance())
        loadTips(dirs->AppPath() + QStringLiteral("/daytip.dll"));
    // Shows the first tip and leaves mTipIndex on the second, so the next showing of the tips page
    // goes on from there.
    showNextTip();
}

TGridForm::~TGridForm()
{
    // The table's document goes with the view, after this window's own parts: it must not
    // report its last changes to a window that is being taken apart.
    cell::CellDocument &doc = cell()->document();
    doc.disconnect(this);
    // The undo stack is a separate sender, so its connections to this window need their own
    // disconnect.
    doc.undoStack()->disconnect(this);
}

void TGridForm::ActivePage(int index)
{
    // Out-of-range indexes and the page already shown are ignored, so pageChanged fires only on a
    // real change and a repeated call does not advance the tip.
    if (index < 0 || index >= PageCount || index == mPages->currentIndex())
        return;
    mPages->setCurrentIndex(index);
    // For example, with three tips, tip 1 shows at start; leaving and coming back twice shows tips
    // 2 and then 3.
    if (index == TipsTabSheet1)
        showNextTip();
    emit pageChanged(index);
}

int TGridForm::activePageIndex() const
{
    return mPages->currentIndex();
}

cell::TCell *TGridForm::cell() const
{
    // The TCell belongs to the view; the form keeps no pointer of its own to it.
    return mCellView->cell();
}

// Tips -----------------------------------------------------------------------------------------

QWidget *TGridForm::makeTipsPage()
{
    auto *page = plainPage(QStringLiteral("TipsTabSheet1"));
    auto *layout = new QVBoxLayout(page);
    // Stretches of 2 above and 3 below place the block a little above the page's middle.
    layout->addStretch(2);
    layout->addWidget(noteLabel(QStringLiteral("在左边的目录树中选择一个表格开始填写。\n"
                                               "离开表格或保存工程时，表格自动存入工程。"),
                                page));
    layout->addSpacing(24);
    auto *heading = new QLabel(QStringLiteral("您知道吗?"), page);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    // Starts empty; the constructor's showNextTip fills it after loadTips.
    mTipLabel = noteLabel(QString(), page);
    mTipLabel->setObjectName(QStringLiteral("TipLabel"));
    layout->addWidget(mTipLabel);
    auto *next = new QLabel(QStringLiteral("<a href=\"next\">下一条&gt;&gt;</a>"), page);
    next->setObjectName(QStringLiteral("NextTip"));
    next->setAlignment(Qt::AlignRight);
    // The link's href is not looked at: activating any link in this label advances the tip.
    connect(next, &QLabel::linkActivated, this, [this] { showNextTip(); });
    layout->addWidget(next);
    layout->addStretch(3);
    return page;
}

bool TGridForm::loadTips(const QString &fileName)
{
    // Clearing first means a failed load leaves no tips rather than the old set, and resetting the
    // index restarts from the first tip.
    Tips.clear();
    mTipIndex = 0;
    QFile file(fileName);
    // Files over 1 MiB are reported as missing; the read below is capped at the same size.
    constexpr qint64 kMaxTips = 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTips) {
        Msg::error(QStringLiteral("没找到文件:  %1\n请检查系统安装是否正确.").arg(fileName));
        return false;
    }
    const QByteArray bytes = file.read(kMaxTips);
    // UTF-8 is tried first; if the bytes are not valid UTF-8, the whole file is decoded again as
    // GB18030.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QStringDecoder("GB18030").decode(bytes);
    // Each non-blank line, trimmed, is one tip; trimming also removes the carriage return of CRLF
    // line ends.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString tip = line.trimmed();
        if (!tip.isEmpty())
            Tips.append(tip);
    }
    return true;
}

void TGridForm::showNextTip()
{
    if (Tips.isEmpty()) {
        mTipLabel->clear();
        return;
    }
    // Tips is a public field, so it may have been shortened since the last call; an index beyond
    // its end restarts at 0.
    if (mTipIndex >= Tips.size())
        mTipIndex = 0;
    mTipLabel->setText(Tips.at(mTipIndex));
    // The index wraps: with 3 tips, after index 2 is shown it becomes 0.
    mTipIndex = (mTipIndex + 1) % Tips.size();
}

QString TGridForm::currentTip() const
{
    // Reads the label rather than Tips, so it returns the tip actually on screen (empty when there
    // are none).
    return mTipLabel->text();
}

// Web page -------------------------------------------------------------------------------------

QWidget *TGridForm::makeWebPage()
{
    auto *page = plainPage(QStringLiteral("WebBrowser_TabSheet"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 0);
    mWebName = new QLineEdit(page);
    mWebName->setObjectName(QStringLiteral("FileNameEdit"));
    mWebEdit = new QPushButton(QStringLiteral("编辑"), page);
    mWebEdit->setObjectName(QStringLiteral("EditButton"));
    mWebEdit->setToolTip(QStringLiteral("用系统默认程序打开此文件"));
    bar->addWidget(mWebName, 1);
    bar->addWidget(mWebEdit);
    layout->addLayout(bar);

    // The inner stack switches between the browser, for files it renders, and a note that says
    // what became of any other file.
    mWebStack = new QStackedWidget(page);
    mBrowser = new LocalTextBrowser(mWebStack);
    mWebNote = noteLabel(QString(), mWebStack);
    mWebNote->setObjectName(QStringLiteral("WebNote"));
    mWebStack->addWidget(mBrowser);
    mWebStack->addWidget(mWebNote);
    layout->addWidget(mWebStack, 1);

    connect(mWebEdit, &QPushButton::clicked, this, &TGridForm::WebEditClick);
    // Enter in the name box navigates; a failure shows a hint, not an error box.
    connect(mWebName, &QLineEdit::returnPressed, this, [this] {
        QString error;
        if (!webNavigate(mWebName->text().trimmed(), &error))
            Msg::hint(error);
    });
    // Links to local files in a shown page navigate the same way, so the name box always names the
    // current file.
    connect(mBrowser, &LocalTextBrowser::fileLinkClicked, this, [this](const QString &file) {
        QString error;
        if (!webNavigate(file, &error))
            Msg::hint(error);
    });
    // A link the browser refuses only produces a notification; the shown page stays.
    connect(mBrowser, &LocalTextBrowser::linkRefused, this, [](const QUrl &url) {
        messageService()->notify(QStringLiteral("不能打开链接: ") + url.toDisplayString());
    });
    return page;
}

bool TGridForm::showsInBrowser(const QString &fileName)
{
    // Only the last suffix is compared, in lower case: "Notes.TXT" shows in the browser,
    // "page.html.bak" does not.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    return suffix == QLatin1String("htm") || suffix == QLatin1String("html")
        || suffix == QLatin1String("xhtml") || suffix == QLatin1String("txt");
}

bool TGridForm::webNavigate(const QString &fileName, QString *error)
{
    // The name box is set before any check, so even a missing name stays there for the user and
    // the 编辑 button.
    mWebName->setText(fileName);
    if (!QFileInfo(fileName).isFile()) {
        if (error)
            *error = QStringLiteral("没有找到文件:") + fileName;
        return false;
    }
    if (showsInBrowser(fileName)) {
        // When the browser fails, its error is passed on and the inner stack keeps whatever it
        // showed before.
        if (!mBrowser->navigate(fileName, error))
            return false;
        mWebStack->setCurrentWidget(mBrowser);
        return true;
    }
    // Documents the page cannot show open in the program the desktop has for them.
    const QString name = QFileInfo(fileName).fileName();
    // Any existing file that is not a page or text goes to the desktop's default program; if none
    // opens it, the note gives install advice and the result is false.
    if (!WorkingFile::openExternally(fileName)) {
        mWebNote->setText(QStringLiteral("没有可以打开“%1”的程序。\n请安装能打开此类文件的软件后按“编辑”。")
                              .arg(name));
        mWebStack->setCurrentWidget(mWebNote);
        if (error)
            *error = QStringLiteral("没有可以打开此类文件的程序:") + fileName;
        return false;
    }
    mWebNote->setText(QStringLiteral("“%1”已用系统默认程序打开。\n"
                                     "这是工程中所存文件的副本，在那里所做的修改不会存回工程。\n"
                                     "关闭后可按“编辑”再次打开。")
                          .arg(name));
    // Success still shows the note, not the browser, telling the user the file opened is a copy
    // whose changes stay outside the project.
    mWebStack->setCurrentWidget(mWebNote);
    return true;
}

void TGridForm::WebEditClick()
{
    // Works from the name box, not from the last navigated file, so a name typed without Enter is
    // opened too.
    const QString fileName = mWebName->text().trimmed();
    // A missing file gets an information box; a file no program opens gets an error.
    if (!QFileInfo(fileName).isFile()) {
        Msg::box(kTitleHint, QStringLiteral("没找到文件:  \n\n") + fileName, MsgIcon::Information);
        return;
    }
    if (!WorkingFile::openExternally(fileName))
        Msg::error(QStringLiteral("没有可以打开此类文件的程序:\n") + fileName);
}

// Picture page ---------------------------------------------------------------------------------

bool TGridForm::ShowPicture(const QString &fileName, bool browseFolder)
{
    // The viewer is built on the first call and reused afterwards; its print action comes back to
    // printPicture.
    if (!FRPicView) {
        FRPicView = new media::ui::TFRPicView(mPicPage);
        FRPicView->setPrintHandler([this] { printPicture(); });
        mPicPage->layout()->addWidget(FRPicView);
    }
    // The folder-browsing flag is set on every call, because the same viewer serves both working
    // files and outside pictures.
    FRPicView->setFolderBrowsing(browseFolder);
    return FRPicView->ShowPic(fileName);
}

bool TGridForm::printPicture()
{
    // Without a viewer or a loaded picture, this returns false with no message.
    if (!FRPicView || !FRPicView->hasPicture())
        return false;
    const QImage &picture = FRPicView->picture();
    const QString name = QFileInfo(FRPicView->PicFileName).completeBaseName();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // A wide picture is printed across the page, so that it fills as much of it as it can.
    printer.setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape
                                                                  : QPageLayout::Portrait);
    printer.setDocName(name);
    // An empty base name falls back to "图片" as the job name; cancelling in the target chooser
    // returns false silently.
    if (!PrintTarget::choose(&printer, name.isEmpty() ? QStringLiteral("图片") : name, this))
        return false;
    QPainter painter;
    // begin fails when the printer or output file cannot be opened; the message names the output
    // file when one is set, otherwise the printer.
    if (!painter.begin(&printer)) {
        const QString target = printer.outputFileName().isEmpty() ? printer.printerName()
                                                                  : printer.outputFileName();
        Msg::error(QStringLiteral("打印没有成功，不能写到:\n") + target);
        return false;
    }
    // The viewer paints into the whole printable area, in the high-resolution printer's device
    // pixels.
    FRPicView->paintPage(painter, QRectF(0, 0, printer.width(), printer.height()));
    // The result of end tells whether the job finished.
    return painter.end();
}

// Embedded-document page -----------------------------------------------------------------------

QWidget *TGridForm::makeOlePage()
{
    auto *page = plainPage(QStringLiteral("OLE_TabSheet"));
    auto *layout = new QVBoxLayout(page);
    layout->addStretch(1);
    mOleNote = noteLabel(QStringLiteral("没有打开的嵌入文档。"), page);
    mOleNote->setObjectName(QStringLiteral("OleNote"));
    layout->addWidget(mOleNote);
    mOleOpen = new QPushButton(QStringLiteral("再次打开"), page);
    mOleOpen->setObjectName(QStringLiteral("OleOpen"));
    // Stays disabled until showEmbeddedFile receives a non-empty path.
    mOleOpen->setEnabled(false);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(mOleOpen);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(2);
    // Reopens the last working file given to showEmbeddedFile.
    connect(mOleOpen, &QPushButton::clicked, this, [this] {
        if (!WorkingFile::openExternally(mOleFile))
            Msg::error(QStringLiteral("没有可以打开此类文件的程序:\n") + mOleFile);
    });
    return page;
}

void TGridForm::showEmbeddedFile(const QString &path, bool opened, const QString &problem)
{
    // The path is stored even when empty; an empty path clears the reopen target and disables the
    // button.
    mOleFile = path;
    mOleOpen->setEnabled(!path.isEmpty());
    if (path.isEmpty()) {
        // With no path, a non-empty problem replaces the default "nothing open" text.
        mOleNote->setText(problem.isEmpty() ? QStringLiteral("没有打开的嵌入文档。") : problem);
        return;
    }
    const QString name = QFileInfo(path).fileName();
    // The opened message names only the file; the other message gives the full path, so the user
    // can find the file and open it with another program.
    if (opened)
        mOleNote->setText(QStringLiteral("嵌入文档“%1”已用系统默认程序打开。\n"
                                         "在那里保存后，修改自动存回工程。")
                              .arg(name));
    else
        mOleNote->setText(QStringLiteral("嵌入文档已写到“%1”，但没有能打开它的程序。\n"
                                         "用其它程序打开并保存该文件，修改同样会存回工程。")
                              .arg(path));
}

} // namespace lumora
