#include "media/PictureFolder.h"

#include "media/PictureDecoder.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace lumora::media {

namespace {

QCollator nameOrder()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The length of the run at `from` of digits, or of other characters.
qsizetype runLength(const QString &s, qsizetype from)
{
    const bool digits = s.at(from).isDigit();
    qsizetype end = from;
    while (end < s.size() && s.at(end).isDigit() == digits)
        ++end;
    return end - from;
}

// Names in runs: runs of digits by their value ("2" before "10"), other runs as the collator
// orders them, letter case ignored. The collator's own numeric mode is not everywhere there,
// so the digits are compared here.
int compareNames(const QCollator &collator, const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const qsizetype m = runLength(a, i);
        const qsizetype n = runLength(b, j);
        const QStringView x = QStringView(a).mid(i, m);
        const QStringView y = QStringView(b).mid(j, n);
        int c = 0;
        if (x.front().isDigit() && y.front().isDigit()) {
            // By value: leading zeros aside, the longer run is larger, else the first
            // differing digit decides.
            QStringView u = x;
            QStringView v = y;
            while (u.size() > 1 && u.front() == u'0')
                u = u.mid(1);
            while (v.size() > 1 && v.front() == u'0')
                v = v.mid(1);
            c = u.size() != v.size() ? (u.size() < v.size() ? -1 : 1) : u.compare(v);
        } else {
            c = collator.compare(x, y);
        }
        if (c != 0)
            return c;
        i += m;
        j += n;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

// The name without its extension first ("site.jpg" before "site2.jpg"), then the extension;
// names equal to this order (letter case, leading zeros) keep a fixed order by code points.
bool before(const QCollator &collator, const QString &a, const QString &b)
{
    const QFileInfo x(a);
    const QFileInfo y(b);
    int c = compareNames(collator, x.completeBaseName(), y.completeBaseName());
    if (c == 0)
        c = compareNames(collator, x.suffix(), y.suffix());
    return c != 0 ? c < 0 : a < b;
}

} // namespace

QStringList PictureFolder::picturesIn(const QString &folder)
{
    QStringList filters;
    for (const QString &suffix : PictureDecoder::pictureSuffixes())
        filters.append(QStringLiteral("*.") + suffix);
    QDir dir(folder);
    dir.setNameFilters(filters);
    dir.setFilter(QDir::Files | QDir::Readable | QDir::Hidden);
    dir.setSorting(QDir::Unsorted);
    QStringList names = dir.entryList();
    // The filters match in any letter case on some systems only; keep exactly the pictures.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const QString &n) { return !PictureDecoder::isPictureFile(n); }),
                names.end());
    const QCollator collator = nameOrder();
    std::sort(names.begin(), names.end(),
              [&collator](const QString &a, const QString &b) { return before(collator, a, b); });
    QStringList paths;
    paths.reserve(names.size());
    for (const QString &name : names)
        paths.append(dir.filePath(name));
    return paths;
}

QString PictureFolder::neighbour(const QString &fileName, int step)
{
    if (fileName.isEmpty() || step == 0)
        return QString();
    const QFileInfo info(fileName);
    const QStringList pictures = picturesIn(info.absolutePath());
    const QString name = info.fileName();
    const QCollator collator = nameOrder();
    QStringList names;
    names.reserve(pictures.size());
    for (const QString &path : pictures)
        names.append(QFileInfo(path).fileName());
    // The first name that sorts after this one, and the last that sorts before it.
    const auto after = std::upper_bound(names.cbegin(), names.cend(), name,
                                        [&collator](const QString &a, const QString &b) {
                                            return before(collator, a, b);
                                        });
    const auto first = std::lower_bound(names.cbegin(), names.cend(), name,
                                        [&collator](const QString &a, const QString &b) {
                                            return before(collator, a, b);
                                        });
    if (step > 0)
        return after == names.cend() ? QString() : pictures.at(after - names.cbegin());
    return first == names.cbegin() ? QString() : pictures.at(first - names.cbegin() - 1);
}

} // namespace lumora::media
