#pragma once

#include <QString>
#include <QStringList>

namespace lumora {

namespace db {
class Connection;
}

// The installed template libraries: every "core*.mdb" in a sub-folder of the template folder,
// in the order of their full paths. Index i of the three lists describes library i; that index
// is the working-library number kept in the settings and in recent-table entries. A library
// that cannot be opened keeps its place with an empty caption and sign.
class TTemplateFileInfo
{
public:
    // Scans `templateFolder` at once, opening each library on `connection` and closing it again.
    TTemplateFileInfo(db::Connection &connection, const QString &templateFolder);

    // Scans again (libraries added or removed meanwhile).
    void rescan();

    int TemplateCount() const { return int(FileNameS.size()); }
    // Appends every caption, in order, to `items`.
    void TemplateInfoToItems(QStringList &items) const { items << CaptionS; }

    QStringList FileNameS;
    QStringList CaptionS;   // "ModelName[RegionName]"
    QStringList ModelSignS;

private:
    db::Connection &mConnection;
    QString mFolder;
};

} // namespace lumora
