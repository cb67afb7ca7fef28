#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace lumora::media {

// Reads one picture file into memory with its cost bounded before anything large is allocated.
// One QImageReader does the work: the kind is chosen from the file's content, the extension
// only a hint for files whose content names no kind; the EXIF orientation is applied, so a
// photograph taken on its side shows upright; the size in the header is checked against
// kMaxPixels before decoding, and the reader's allocation limit is set explicitly as the
// backstop for headers that give no size or lie about it.
//
// Built in are BMP, PNG, JPEG and GIF; TIFF and WebP come from Qt's image-format plugins.
// Headless: usable from the viewer, a job or a benchmark alike.
class PictureDecoder
{
public:
    // Pictures with more pixels than this are refused unread (a 120-megapixel photograph at
    // four bytes a pixel needs 480 MB).
    static constexpr qint64 kMaxPixels = 120LL * 1000 * 1000;
    // The reader's allocation limit in megabytes: a decoded kMaxPixels picture fits, nothing
    // larger does.
    static constexpr int kAllocationLimitMB = int(kMaxPixels * 4 / (1024 * 1024)) + 1;

    enum class Status { Ok, Missing, TooLarge, Unreadable };

    struct Result
    {
        Status status = Status::Unreadable;
        QImage image;      // the picture, upright; null unless Ok
        QSize headerSize;  // the size the file announces (before orientation), when it does
        QByteArray format; // the kind the reader used ("jpeg", "png", "tiff" ...)
        QString message;   // for the user, naming the file; empty when Ok
        bool ok() const { return status == Status::Ok; }
    };

    // Decodes `fileName`. Never throws and never crashes on a damaged or hostile file: a
    // missing file gives "没有找到文件:" and the name, a picture over kMaxPixels a message
    // giving its size, a damaged one or one of an unknown kind a message naming the file.
    static Result decode(const QString &fileName);

    // The extensions (lower case, no dot) of the picture kinds this decoder is meant for and
    // that the installed plugins can read: bmp, jpg, jpeg, png, gif, and tif, tiff, webp when
    // their plugins are there.
    static QStringList pictureSuffixes();
    // True when `fileName`'s extension is one of pictureSuffixes(), in any letter case.
    static bool isPictureFile(const QString &fileName);
};

} // namespace lumora::media
