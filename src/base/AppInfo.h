#pragma once

#include <QString>

// The program's name, version and window titles.
namespace lumora::AppInfo {

// "Lumora建筑工程资料制作与管理软件"
QString applicationTitle();
// The title while no project has been opened yet in this run: the program's version, as after
// a close ("… V4.06").
QString startTitle();
// The title with no project open after one was closed ("… V4.06").
QString closedProjectTitle();
// The title after a project was opened or created: "… V4.06 - [file]".
QString openProjectTitle(const QString &fileName);
// The title after Save and Save As: "… V4.06-[file]".
QString savedProjectTitle(const QString &fileName);
// The title the settings are kept under ("… V4.06").
QString settingsTitle();
// What `lumora --version` prints.
QString versionLine();

} // namespace lumora::AppInfo
