/*
 * Builds every title from one application name plus a version suffix. The start, settings and
 * version texts all equal the closed-project title, and the open and saved titles differ only in
 * the spaces before the bracketed file name.
 */
#include "base/AppInfo.h"

namespace lumora::AppInfo {

QString applicationTitle()
{
    return QStringLiteral("Lumora建筑工程资料制作与管理软件");
}

QString startTitle()
{
    return closedProjectTitle();
}

QString closedProjectTitle()
{
    return applicationTitle() + QStringLiteral(" V4.06");
}

QString openProjectTitle(const QString &fileName)
{
    return closedProjectTitle() + QStringLiteral(" - [") + fileName + QLatin1Char(']');
}

QString savedProjectTitle(const QString &fileName)
{
    return closedProjectTitle() + QStringLiteral("-[") + fileName + QLatin1Char(']');
}

QString settingsTitle()
{
    return closedProjectTitle();
}

QString versionLine()
{
    return closedProjectTitle();
}

} // namespace lumora::AppInfo
