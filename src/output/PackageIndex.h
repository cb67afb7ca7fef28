#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace lumora {

// The texts of a hand-over package that are not PDFs: file names made from captions, the
// index.html page that opens the package in any browser, and "查看说明.txt".
class PackageIndex
{
public:
    struct Row {
        QString title;
        int page = 0;         // in the volume PDF; 0: no page (a folder, an attachment)
        QString attachment;   // the attached file, relative to the package; empty: none
        QString remark;       // "附件", "目录", "缺失"
    };
    struct Volume {
        QString pdf;          // "NN 名称.pdf"; empty when the volume has no printed page
        QString contentsPdf;  // "NN 名称-卷内目录.pdf"; empty when it could not be written
        QString name;
        QList<Row> rows;
    };

    // A caption made fit for a file name on any system: \/:*?"<>| and control characters
    // replaced by "_", leading dots and outer blanks dropped, at most `limit` characters (a
    // character pair is never cut); "未命名" when nothing is left.
    static QString fileName(const QString &caption, int limit = 80);
    // A relative link to a package file: every path segment percent-encoded.
    static QString link(const QString &relativePath);

    // index.html: UTF-8, no script and no reference outside the package.
    static QByteArray html(const QString &project, const QString &party, const QString &date,
                           const QList<Volume> &volumes, const QString &projectCopy);
    static QByteArray readme(const QString &projectCopy);
};

} // namespace lumora
