/*
 * Reads numbered replacement texts from UTF-8 bytes into a map and keeps one process-wide map that
 * text() consults. readFile() checks the size limit and passes the bytes to parse(). setCurrent()
 * must be called before text() returns anything but the built-in text.
 */
#include "media/ui/VecadStrings.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>

namespace lumora::media::ui {

namespace {
// Shared by every caller of text(); it stays empty until setCurrent() is called.
QMap<int, QString> gCurrent;
}

QMap<int, QString> VecadStrings::parse(const QByteArray &content)
{
    QStringDecoder decode(QStringDecoder::Utf8);
    QString text = decode(content);
    // A leading byte-order mark would otherwise stick to the first line's number and make it fail
    // to parse.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(u'\n');
    QMap<int, QString> out;
    // QMap::insert overwrites, so walking backwards leaves the value from the earliest line of a
    // number.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        QString line = lines.at(i);
        while (!line.isEmpty() && (line.back() == u'\r' || line.back() == u' ' || line.back() == u'\t'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'\\'))
            continue;
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        bool ok = false;
        const int number = line.left(eq).trimmed().toInt(&ok);
        if (!ok)
            continue;
        const qsizetype open = line.indexOf(u'"', eq + 1);
        // The text runs from after the opening quote to the closing one, which ends the line.
        if (open < 0 || line.size() - 1 <= open || line.back() != u'"')
            continue;
        out.insert(number, line.mid(open + 1, line.size() - open - 2));
    }
    return out;
}

QMap<int, QString> VecadStrings::readFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxFileSize)
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.read(kMaxFileSize));
}

void VecadStrings::setCurrent(const QMap<int, QString> &texts)
{
    gCurrent = texts;
}

QString VecadStrings::text(int number, const QString &builtIn)
{
    const auto it = gCurrent.constFind(number);
    return it == gCurrent.constEnd() ? builtIn : it.value();
}

} // namespace lumora::media::ui
