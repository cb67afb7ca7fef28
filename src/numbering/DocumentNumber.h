#pragma once

#include <QString>
#include <QtGlobal>

namespace lumora {

// The document number (编号) the archive files a table by: the first two characters of the
// sub-divisional work, "-" and the first two of the sub-part (left out when they are blank), the
// category's short code, the sequence number of three digits and a free suffix:
// ("01地基与基础", "02基坑支护", "C2", "5") -> "01-02-C2-005". The sequence is trimmed; digits
// only are padded with zeros to three places, anything else is kept as typed.
QString composeDocumentNumber(const QString &work, const QString &subPart, const QString &kind,
                              const QString &sequence, const QString &suffix = QString());

// The sequence part alone: trimmed, digits padded to three places ("  1" -> "001").
QString documentSequence(const QString &sequence);

// A number in Chinese words as floors and zones are named: 1 一, 10 一十, 16 一十六, 100 一百,
// 105 一百零五, 1010 一千零一十, 20010 二万零一十, 100000 一十万. Zeros take no unit, a run of
// inner zeros reads as one 零, trailing zeros are dropped; 万 and 亿 close their groups. With
// `upperCase` the financial characters are used (壹 贰 … 拾 佰 仟). Negative numbers start with 负.
QString NumberToChinese(qint64 n, bool upperCase);

} // namespace lumora
