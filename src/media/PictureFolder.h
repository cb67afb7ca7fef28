#pragma once

#include <QString>
#include <QStringList>

namespace lumora::media {

// The pictures beside one picture file: the files of its folder whose extension is a picture
// kind the decoder reads (PictureDecoder::pictureSuffixes), in name order as a file manager
// sorts them (letter case ignored, numbers by value: "2.jpg" before "10.jpg", the rest as
// the user's language orders it). The viewer steps through them with "上一张" and "下一张".
class PictureFolder
{
public:
    // The folder's pictures, full paths, in name order; empty when the folder cannot be read.
    static QStringList picturesIn(const QString &folder);

    // The picture before or after `fileName` in its folder (`step` -1 or +1), or an empty text
    // when there is none. `fileName` itself need not be a picture or exist any more: its place
    // among the names is where it would sort.
    static QString neighbour(const QString &fileName, int step);
};

} // namespace lumora::media
