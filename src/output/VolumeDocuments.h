#pragma once

#include <QByteArray>
#include <QString>

namespace lumora::db {
class Connection;
}

namespace lumora {

namespace store {
struct TreeRow;
}

// What a node of a volume is in the hand-over package and how its stored bytes are read: tables
// (and ".CLL" links) print their sheets, linked pictures one page each, other linked and embedded
// files are attached, folders are only listed. Pages are counted as the package prints them, so
// a contents made in the editor agrees with the package.
class VolumeDocuments
{
public:
    enum class Kind { Folder, Table, Picture, Attachment };
    struct Document {
        int id = 0;
        int nodeType = 0;
        QString title;
        Kind kind = Kind::Folder;
        QString suffix;   // of a linked or embedded file, with its dot (".PDF"); may be empty
    };

    // A linked picture kept outside the project is read only up to this size.
    static constexpr qint64 kMaxOutsideFile = 64 * 1024 * 1024;

    explicit VolumeDocuments(db::Connection &project) : mProject(project) {}

    Document describe(const store::TreeRow &row) const;
    // The stored bytes of a document (for a picture kept outside the project, the file's). False
    // with the reason when they cannot be read or there are none.
    bool fetch(int id, QByteArray *bytes, QString *why) const;
    // The pages `document` takes in the volume PDF: a table's sheets but those labelled
    // "填表说明", one for a picture, none for folders and attachments. -1 with the reason when
    // the document cannot be read.
    int pages(const Document &document, QString *why) const;

private:
    db::Connection &mProject;
};

} // namespace lumora
