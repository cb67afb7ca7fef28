#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace lumora::test {

TempDir::TempDir() : mDir(QDir::tempPath() + QStringLiteral("/lumora-test-XXXXXX")) {}

QString TempDir::file(const QString &name) const
{
    return mDir.filePath(name);
}

QString TempDir::write(const QString &name, const QByteArray &content) const
{
    const QString path = file(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
    return path;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList visibleCaptions(const QMenu &menu)
{
    QStringList out;
    for (QAction *a : menu.actions()) {
        if (a->isVisible())
            out << a->text();
    }
    return out;
}

} // namespace lumora::test
