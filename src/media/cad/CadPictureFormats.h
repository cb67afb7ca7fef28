#pragma once

#include <QSize>
#include <QString>

namespace lumora::media::cad {

// Which picture files a drawing takes as an inserted picture: jpg, jpeg, gif, bmp, tif, tiff,
// ico, png and mng, decoded through Qt's image plugins within the bounds of `CadPictureFile`.
// pcx, wmf, emf, jbg and j2k have no decoder here and are refused by name.
class CadPictureFormats
{
public:
    // The file dialog's filter of the formats taken.
    static QString dialogFilter();

    // Why `file` cannot be inserted, as a message naming it; empty when it can, with its size
    // in pixels in `size`.
    static QString refusal(const QString &file, QSize *size);
};

} // namespace lumora::media::cad
