/*
 * Shows local pages and text files in a QTextBrowser that follows links by its own rules. The
 * constructor turns off the browser's own link handling and sends anchorClicked to followLink.
 * followLink either scrolls within the page, passes a page file to navigate, or emits linkRefused
 * or fileLinkClicked. navigate shows .txt files itself and sends other files through setSource; Qt
 * then asks loadResource for the page and for each resource it names. loadResource resolves
 * relative names against source(), refuses non-local or non-regular files and anything over
 * kMaxResource, and decodes pages with decodeHtml.
 */
#include "editor/ui/LocalTextBrowser.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextDocument>

namespace lumora {

namespace {

// The comparison ignores case, so "HTML" or "TXT" also opens in place instead of going out through
// fileLinkClicked.
bool isPageSuffix(const QString &suffix)
{
    const QString s = suffix.toLower();
    return s == QLatin1String("htm") || s == QLatin1String("html") || s == QLatin1String("xhtml")
        || s == QLatin1String("txt");
}

} // namespace

LocalTextBrowser::LocalTextBrowser(QWidget *parent) : QTextBrowser(parent)
{
    setObjectName(QStringLiteral("WebBrowser1"));
    // With Qt's own link opening left on, the browser would load a link before followLink could
    // check it.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &LocalTextBrowser::followLink);
}

QString LocalTextBrowser::decodeHtml(const QByteArray &bytes)
{
    // When there is no byte-order mark and no meta charset, decoderForHtml gives a UTF-8 decoder,
    // so an undeclared page is tried as UTF-8 first and falls to GB18030 only if it has invalid
    // bytes.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (decoder.isValid()) {
        QString text = decoder.decode(bytes);
        if (!decoder.hasError())
            return text;
    }
    // Old Chinese pages name gb2312, gbk or nothing at all; GB18030 reads all of them.
    QStringDecoder gb("GB18030");
    if (gb.isValid()) {
        QString text = gb.decode(bytes);
        if (!gb.hasError())
            return text;
    }
    // This is the last resort when GB18030 is missing or also fails; fromUtf8 replaces bad
    // sequences instead of failing, so some text always comes back.
    return QString::fromUtf8(bytes);
}

QVariant LocalTextBrowser::loadResource(int type, const QUrl &name)
{
    QUrl url = name;
    if (url.isRelative()) {
        // A relative name with no current page has nothing to resolve against, so it is refused.
        if (source().isEmpty())
            return QVariant();
        url = source().resolved(name);
    }
    if (!url.isLocalFile())
        return QVariant();  // nothing is fetched from the network
    // Regular files only: a device or a pipe named by a page would never end.
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isFile())
        return QVariant();
    QFile file(path);
    // The size is checked before reading, and read() is bounded again in case the file grew after
    // the check.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxResource)
        return QVariant();
    const QByteArray bytes = file.read(kMaxResource);
    // Pages are decoded, style sheets are taken as UTF-8, and pictures and other types go back as
    // raw bytes for Qt to decode.
    switch (type) {
    case QTextDocument::HtmlResource:
        return decodeHtml(bytes);
    case QTextDocument::StyleSheetResource:
        return QString::fromUtf8(bytes);
    default:
        return bytes;
    }
}

bool LocalTextBrowser::navigate(const QString &fileName, QString *error)
{
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("没有找到文件:") + fileName;
        return false;
    }
    if (info.size() > kMaxResource) {
        if (error)
            *error = QStringLiteral("文件太大，不能显示:") + fileName;
        return false;
    }
    if (info.suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0) {
        // Text files as they are, neither as a page nor as Markdown.
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        // Text files go through the same decoding chain as pages, so a byte-order mark or an old
        // Chinese encoding is still read correctly.
        setPlainText(decodeHtml(file.read(kMaxResource)));
        return true;
    }
    const QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // The same page again is read afresh: it may have changed on disk.
    if (source() == url)
        reload();
    else
        setSource(url, QTextDocument::HtmlResource);
    return true;
}

void LocalTextBrowser::followLink(const QUrl &link)
{
    // A link of only a fragment ("#part") scrolls the current page without loading anything.
    if (link.toString().startsWith(QLatin1Char('#'))) {
        scrollToAnchor(link.fragment());
        return;
    }
    QUrl url = link;
    if (url.isRelative())
        url = source().resolved(link);
    if (!url.isLocalFile()) {
        emit linkRefused(link);
        return;
    }
    const QString file = url.toLocalFile();
    if (!QFileInfo(file).isFile()) {
        emit linkRefused(link);
        return;
    }
    // After navigate has loaded the page, a fragment such as "b.html#x" scrolls to that anchor.
    if (isPageSuffix(QFileInfo(file).suffix())) {
        navigate(file);
        if (url.hasFragment())
            scrollToAnchor(url.fragment());
    } else {
        emit fileLinkClicked(file);
    }
}

} // namespace lumora
