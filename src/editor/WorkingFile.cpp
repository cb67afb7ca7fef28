#include "editor/WorkingFile.h"

#include "base/TDirServer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lumora::WorkingFile {

namespace {

Opener &opener()
{
    static Opener current;
    return current;
}

// UTF-16 text as it appears in the directory of an old office file.
QByteArray utf16(const char *latin)
{
    QByteArray out;
    for (const char *p = latin; *p; ++p) {
        out.append(*p);
        out.append('\0');
    }
    return out;
}

} // namespace

QString folder(const QString &sub)
{
    QString base;
    if (const TDirServer *dirs = TDirServer::instance())
        base = dirs->TempPath();
    if (base.isEmpty())
        base = QDir::temp().filePath(QStringLiteral("Lumora"));
    const QString path = sub.isEmpty() ? base : base + QLatin1Char('/') + safeName(sub);
    if (!QDir().mkpath(path))
        return QString();
    return path;
}

QString safeName(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar ch : name) {
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':'))
            out.append(QLatin1Char('_'));
        else if (ch.category() == QChar::Other_Control || ch == QChar::Null)
            continue;
        else
            out.append(ch);
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out = out.trimmed();
    if (out.size() > 120) {
        // Keep the extension: it decides which program opens the file.
        const int dot = out.lastIndexOf(QLatin1Char('.'));
        const QString ext = dot > 0 && out.size() - dot <= 10 ? out.mid(dot) : QString();
        out = out.left(120 - ext.size()) + ext;
    }
    return out.isEmpty() ? QStringLiteral("文档") : out;
}

QString write(const QString &name, const QByteArray &bytes, QString *error, const QString &sub)
{
    const QString dir = folder(sub);
    if (dir.isEmpty()) {
        if (error)
            *error = QStringLiteral("不能建立临时文件夹");
        return QString();
    }
    const QString path = dir + QLatin1Char('/') + safeName(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return QString();
    }
    return path;
}

bool read(const QString &path, QByteArray *bytes, qint64 limit, QString *error)
{
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("不是文件: ") + path;
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.size() > limit) {
        if (error)
            *error = QStringLiteral("文件太大 (%1 MB)").arg(file.size() / (1024 * 1024));
        return false;
    }
    QByteArray data = file.read(limit + 1);
    if (data.size() > limit || file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.error() != QFileDevice::NoError ? file.errorString()
                                                          : QStringLiteral("文件太大");
        return false;
    }
    *bytes = std::move(data);
    return true;
}

bool openExternally(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    const QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

Opener setOpener(Opener replacement)
{
    Opener previous = std::move(opener());
    opener() = std::move(replacement);
    return previous;
}

QString suffixForContent(const QByteArray &bytes)
{
    if (bytes.startsWith("%PDF"))
        return QStringLiteral(".pdf");
    if (bytes.startsWith("{\\rtf"))
        return QStringLiteral(".rtf");
    if (bytes.startsWith("\x89PNG"))
        return QStringLiteral(".png");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral(".jpg");
    if (bytes.startsWith("GIF8"))
        return QStringLiteral(".gif");
    if (bytes.startsWith("BM"))
        return QStringLiteral(".bmp");
    // Only the beginning is looked at: the names that tell the kinds apart come early.
    const QByteArray head = bytes.left(64 * 1024);
    if (bytes.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))) {
        if (bytes.contains(utf16("Workbook")) || bytes.contains(utf16("Book")))
            return QStringLiteral(".xls");
        if (bytes.contains(utf16("PowerPoint Document")))
            return QStringLiteral(".ppt");
        return QStringLiteral(".doc");
    }
    if (bytes.startsWith("PK\x03\x04")) {
        if (head.contains("application/vnd.oasis.opendocument.text"))
            return QStringLiteral(".odt");
        if (head.contains("application/vnd.oasis.opendocument.spreadsheet"))
            return QStringLiteral(".ods");
        if (head.contains("application/vnd.oasis.opendocument.presentation"))
            return QStringLiteral(".odp");
        if (bytes.contains("word/"))
            return QStringLiteral(".docx");
        if (bytes.contains("xl/"))
            return QStringLiteral(".xlsx");
        if (bytes.contains("ppt/"))
            return QStringLiteral(".pptx");
        return QStringLiteral(".zip");
    }
    return QStringLiteral(".dat");
}

} // namespace lumora::WorkingFile
