/*
 * Pads the magnitude with zeros to the width, then prefixes any minus sign.
 */
#include "batch/NumberText.h"

namespace lumora::batch {

QString NumberText::padded(qint64 value, int digits)
{
    QString text = QString::number(qAbs(value)).rightJustified(digits, QLatin1Char('0'));
    if (value < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

} // namespace lumora::batch
