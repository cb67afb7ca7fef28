#pragma once

// Reading the documents the build installed: each must be a compressed stream that loads.

#include "cell/TCell.h"
#include "store/TStreamZip.h"

#include <QByteArray>
#include <QString>

namespace lumora::test {

// Loads a stored template or table into `cell`. False, with the reason in `why`, when the
// stream is not compressed, is damaged, or does not load.
inline bool loadInstalledDocument(const QByteArray &stored, cell::TCell &cell, QString *why)
{
    QByteArray document;
    if (TStreamZip::UnCompressStream(stored, &document, why) != TStreamZip::Result::Ok)
        return false;
    if (cell.ReadFromBuffer(document) <= 0) {
        *why = cell.LastError();
        return false;
    }
    return true;
}

} // namespace lumora::test
