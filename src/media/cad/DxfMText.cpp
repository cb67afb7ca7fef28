/*
 * Converts between MTEXT contents as stored in a file and the plain paragraphs the drawing keeps.
 * plainText strips braces and backslash codes on reading; formatted escapes backslashes and braces
 * and rejoins paragraphs with \P for writing.
 */
#include "media/cad/DxfMText.h"

namespace lumora::media::cad {

QString DxfMText::plainText(const QString &in)
{
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        // Unescaped braces only group formatting, so they are dropped; escaped ones come through
        // the case for backslash-brace below.
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        // A backslash as the last character has no code after it and is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 >= in.size()) {
            out.append(c);
            continue;
        }
        const QChar k = in[++i];
        switch (k.unicode()) {
        case 'P':
            out.append(QLatin1Char('\n'));
            break;
        case '~':
            out.append(QLatin1Char(' '));
            break;
        case '\\':
        case '{':
        case '}':
            out.append(k);
            break;
        case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': case 'N':
            break;
        case 'S': {
            // Stacked text "\Sa^b;" shown as "a/b".
            const qsizetype end = in.indexOf(QLatin1Char(';'), i);
            const QString stack = in.mid(i + 1, (end < 0 ? in.size() : end) - i - 1);
            QString shown = stack;
            shown.replace(QLatin1Char('^'), QLatin1Char('/')).replace(QLatin1Char('#'), QLatin1Char('/'));
            out.append(shown);
            // i lands on the ';', or past the end when there is none, so the loop's ++i resumes
            // after the code; e.g. "\S1#2;x" yields "1/2x".
            i = end < 0 ? in.size() : end;
            break;
        }
        case 'f': case 'F': case 'H': case 'h': case 'W': case 'w': case 'Q': case 'q':
        case 'T': case 't': case 'A': case 'a': case 'C': case 'c': case 'p': {
            // Codes that take an argument run to the next ';'; when there is none, the rest of the
            // text is dropped with it.
            const qsizetype end = in.indexOf(QLatin1Char(';'), i);
            i = end < 0 ? in.size() : end;
            break;
        }
        // Unknown codes are kept with their backslash.
        default:
            out.append(QLatin1Char('\\'));
            out.append(k);
            break;
        }
    }
    return out;
}

QString DxfMText::formatted(const QString &plain)
{
    QString out;
    out.reserve(plain.size() + 8);
    for (QChar c : plain) {
        // Carriage returns are dropped, so "a\r\nb" is written with a single \P break.
        if (c == QLatin1Char('\n'))
            out.append(QLatin1String("\\P"));
        else if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out.append(QLatin1Char('\\')).append(c);
        else if (c != QLatin1Char('\r'))
            out.append(c);
    }
    return out;
}

} // namespace lumora::media::cad
