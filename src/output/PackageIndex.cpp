/*
 * Builds the non-PDF parts of a hand-over package. fileName() turns a caption into a portable file
 * name, and link() turns a package-relative path into an href. html() uses link() for every href
 * it writes, and escapes all caller text, to produce an index page listing each volume's rows.
 * readme() produces the plain-text viewing notes. Both html() and readme() mention the project
 * copy only when one is given.
 */
#include "output/PackageIndex.h"

#include <QStringList>
#include <QUrl>

namespace lumora {

QString PackageIndex::fileName(const QString &caption, int limit)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString name;
    name.reserve(caption.size());
    for (const QChar c : caption)
        name.append(c.unicode() < 0x20 || c.unicode() == 0x7f || forbidden.contains(c) ? u'_' : c);
    name = name.trimmed();
    // Leading dots are stripped, after trimming, so the name is neither hidden nor "." or "..".
    // For example, "..报告" becomes "报告".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // The limit counts UTF-16 units, so a cut can fall inside a surrogate pair; the dangling high
    // half is chopped, and the result is trimmed again in case the cut left a trailing blank.
    if (name.size() > limit) {
        name.truncate(limit);
        if (name.back().isHighSurrogate())
            name.chop(1);
        name = name.trimmed();
    }
    return name.isEmpty() ? QStringLiteral("未命名") : name;
}

QString PackageIndex::link(const QString &relativePath)
{
    QStringList parts;
    // Only the segments are encoded, so the "/" separators survive. A space becomes %20, and
    // Chinese text becomes its UTF-8 bytes in %XX form, which is all ASCII and therefore read back
    // with fromLatin1.
    for (const QString &segment : relativePath.split(u'/'))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return parts.join(u'/');
}

QByteArray PackageIndex::html(const QString &project, const QString &party, const QString &date,
                              const QList<Volume> &volumes, const QString &projectCopy)
{
    // Every caller-supplied string passes through this before it reaches the page, so names
    // containing < or & cannot break the markup.
    const auto esc = [](const QString &text) { return text.toHtmlEscaped(); };
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                        "<title>%1 工程资料</title>\n<style>\n"
                        "body{font-family:sans-serif;margin:2em}table{border-collapse:collapse;margin-bottom:2em}"
                        "th,td{border:1px solid #888;padding:2px 8px}td.n,td.p{text-align:right}"
                        ".missing{color:#b00}\n</style>\n</head>\n<body>\n")
             .arg(esc(project));
    h += QStringLiteral("<h1>%1</h1>\n<p>组卷单位: %2<br>组卷日期: %3</p>\n")
             .arg(esc(project), esc(party), esc(date));
    if (!projectCopy.isEmpty())
        h += QStringLiteral("<p>工程文件: <a href=\"%1\">%2</a></p>\n").arg(link(projectCopy), esc(projectCopy));
    for (const Volume &v : volumes) {
        h += QStringLiteral("<h2>%1</h2>\n<p>").arg(esc(v.name));
        if (!v.pdf.isEmpty())
            h += QStringLiteral("<a href=\"%1\">案卷文件</a> ").arg(link(v.pdf));
        if (!v.contentsPdf.isEmpty())
            h += QStringLiteral("<a href=\"%1\">卷内目录</a>").arg(link(v.contentsPdf));
        h += QStringLiteral("</p>\n<table>\n<tr><th>序号</th><th>文件题名</th><th>页次</th><th>备注</th></tr>\n");
        int number = 0;
        for (const Row &r : v.rows) {
            QString title = esc(r.title);
            // A row with a page in a volume that has a PDF links to "#page=N" of that PDF; only
            // rows without such a page fall back to their attachment link, and rows with neither
            // are left as plain text.
            if (r.page > 0 && !v.pdf.isEmpty())
                title = QStringLiteral("<a href=\"%1#page=%2\">%3</a>").arg(link(v.pdf), QString::number(r.page), title);
            else if (!r.attachment.isEmpty())
                title = QStringLiteral("<a href=\"%1\">%2</a>").arg(link(r.attachment), title);
            // Only the exact remark "缺失" gets the class that the stylesheet colours red.
            const bool missing = r.remark == QStringLiteral("缺失");
            // The row number restarts at 1 in each volume, because it is counted from zero per
            // volume.
            h += QStringLiteral("<tr%1><td class=\"n\">%2</td><td>%3</td><td class=\"p\">%4</td><td>%5</td></tr>\n")
                     .arg(missing ? QStringLiteral(" class=\"missing\"") : QString(),
                          QString::number(++number), title,
                          r.page > 0 ? QString::number(r.page) : QString(), esc(r.remark));
        }
        h += QStringLiteral("</table>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    // Encoded as UTF-8 to match the page's meta charset.
    return h.toUtf8();
}

QByteArray PackageIndex::readme(const QString &projectCopy)
{
    // Lines end with CRLF.
    QString t = QStringLiteral(
        "工程资料组卷包 查看说明\r\n"
        "\r\n"
        "1. 用任意浏览器打开 index.html: 列出各卷的文件题名和页次, 点击题名即打开该卷 PDF 的对应页。\r\n"
        "2. \"NN 名称.pdf\" 是一卷的全部资料, \"NN 名称-卷内目录.pdf\" 是该卷的卷内目录, 用任意 PDF 阅读器打开"
        "(字体已嵌入, 不需另装字体)。\r\n"
        "3. \"NN 名称-附件\" 文件夹中是该卷附带的其他文件, 用相应的程序打开。\r\n");
    // Point 4 appears only when the package includes a project copy.
    if (!projectCopy.isEmpty())
        t += QStringLiteral("4. \"%1\" 是工程文件的副本, 用 Lumora 打开 (密码与原工程相同)。\r\n").arg(projectCopy);
    t += QStringLiteral("\r\n备注为\"缺失\"的资料没有能够列入本包。\r\n");
    return t.toUtf8();
}

} // namespace lumora
