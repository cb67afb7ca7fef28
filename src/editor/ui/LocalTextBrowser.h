#pragma once

#include <QTextBrowser>

namespace lumora {

// The browser page: shows local web pages (.htm, .html) and text files, never anything from
// the network. Pages and the pictures and style sheets they name are read only from local
// files, each up to a size bound; a page's encoding is taken from its byte-order mark or its
// meta charset, with GB18030 for the old Chinese encodings and for pages that are not UTF-8.
// Links to other local pages are followed; links to the network are not.
class LocalTextBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    // The largest page, picture or style sheet read.
    static constexpr qint64 kMaxResource = 32LL * 1024 * 1024;

    explicit LocalTextBrowser(QWidget *parent = nullptr);

    // Loads a local file; false (and the page as it was) when it is missing, too large or not
    // local. `error` says why.
    bool navigate(const QString &fileName, QString *error = nullptr);

    // The text of an HTML page's bytes, decoded as the page says.
    static QString decodeHtml(const QByteArray &bytes);

    QVariant loadResource(int type, const QUrl &name) override;

signals:
    // A link the page may not follow (network, missing file).
    void linkRefused(const QUrl &url);
    // A link to a local file that is not a page (a document, a picture).
    void fileLinkClicked(const QString &fileName);

private:
    void followLink(const QUrl &url);
};

} // namespace lumora
