/*
 * Decodes bytes as UTF-8 and, only when that fails, as GB18030, clearing the text and returning
 * false when both fail; a leading byte-order mark is removed afterwards.
 */
#include "base/LocalText.h"

#include <QStringDecoder>

namespace lumora {

bool LocalText::decode(const QByteArray &bytes, QString *text)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8.decode(bytes);
    if (utf8.hasError()) {
        QStringDecoder gb("GB18030");
        *text = gb.isValid() ? QString(gb.decode(bytes)) : QString();
        if (!gb.isValid() || gb.hasError()) {
            text->clear();
            return false;
        }
    }
    if (text->startsWith(QChar(0xFEFF)))
        text->remove(0, 1);
    return true;
}

} // namespace lumora
