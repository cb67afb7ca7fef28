/*
 * Turns text into an SVG barcode through zint's vector output. encode() checks the kind and the
 * text, configures a zint symbol, encodes it, and asks zint for vector geometry. It then writes
 * that geometry as one black path of rectangles on a white ground, plus one text element per
 * human-readable string. The caller gets the SVG bytes, or an empty array with the reason in
 * `error`.
 */
#include "cell/BarcodeSvg.h"

#include <zint.h>

#include <memory>

namespace lumora::cell {

namespace {

// This lets std::unique_ptr free the zint symbol on every return path of encode(), the refusals
// included.
struct SymbolDeleter
{
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

QByteArray number(double v)
{
    // Fixed notation with three decimals, so 12.5 becomes "12.500" and no exponent form ever
    // reaches the SVG attributes.
    return QByteArray::number(v, 'f', 3);
}

// Escapes the four characters that would break element text or a double-quoted attribute.
// Multi-byte UTF-8 sequences pass through unchanged, byte by byte.
QByteArray escaped(const QByteArray &utf8)
{
    QByteArray out;
    for (char ch : utf8) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch; break;
        }
    }
    return out;
}

} // namespace

QByteArray BarcodeSvg::encode(int kind, const QString &text, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    // The order of this table matches the values of the Kind enumeration (Code128 = 0 … QrCode =
    // 3), because `kind` indexes it directly.
    static const int symbologies[] = {BARCODE_CODE128, BARCODE_CODE39, BARCODE_EANX,
                                      BARCODE_QRCODE};
    // Checking the range first keeps the index into the table within its four entries.
    if (kind < Code128 || kind > QrCode)
        return refuse(QStringLiteral("不支持的条形码类型"));
    const QByteArray data = text.toUtf8();
    if (data.isEmpty())
        return refuse(QStringLiteral("条形码内容不能为空"));
    // Far more than any symbology here takes; zint refuses what does not fit.
    if (data.size() > 4096)
        return refuse(QStringLiteral("条形码内容太长"));
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return refuse(QStringLiteral("条形码编码器不可用"));
    symbol->symbology = symbologies[kind];
    symbol->input_mode = UNICODE_MODE;
    // A QR code gets no human-readable line and no side whitespace, only the border width. Linear
    // codes get the text line and a whitespace width of 10.
    symbol->show_hrt = kind == QrCode ? 0 : 1;
    symbol->whitespace_width = kind == QrCode ? 0 : 10;
    symbol->border_width = kind == QrCode ? 4 : 0;  // the quiet zone of a QR code
    int result = ZBarcode_Encode(symbol.get(),
                                 reinterpret_cast<const unsigned char *>(data.constData()),
                                 int(data.size()));
    if (result >= ZINT_ERROR)
        return refuse(QString::fromUtf8(symbol->errtxt));
    // The quiet zone of the QR code is a white border, not a drawn one.
    symbol->output_options &= ~(BARCODE_BOX | BARCODE_BIND);
    // A result at or above ZINT_ERROR counts as failure; anything below is only a warning and
    // drawing goes on. A missing vector is refused as well, since everything below dereferences
    // it.
    result = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (result >= ZINT_ERROR || !symbol->vector)
        return refuse(QString::fromUtf8(symbol->errtxt));

    const zint_vector &v = *symbol->vector;
    // Natural size: four pixels to a unit, so that the picture reads at its own size too.
    constexpr double kPixels = 4.0;
    QByteArray svg;
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\""
        + number(v.width * kPixels) + "\" height=\"" + number(v.height * kPixels)
        + "\" viewBox=\"0 0 " + number(v.width) + ' ' + number(v.height) + "\">\n";
    svg += "<rect x=\"0\" y=\"0\" width=\"" + number(v.width) + "\" height=\"" + number(v.height)
        + "\" fill=\"#FFFFFF\"/>\n";
    svg += "<path fill=\"#000000\" d=\"";
    // Each rectangle becomes one closed subpath: move to its top-left, across by its width, down
    // by its height, back by its width. All of them share a single path element.
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next) {
        // Colour 7 is black, 8 white, -1 the foreground; others (colour codes) drawn black.
        if (r->colour == 8)
            continue;
        svg += 'M' + number(r->x) + ' ' + number(r->y) + 'h' + number(r->width) + 'v'
            + number(r->height) + 'h' + number(-r->width) + "Z";
    }
    svg += "\"/>\n";
    for (const zint_vector_string *s = v.strings; s; s = s->next) {
        // halign 1 anchors the text at its start and 2 at its end; every other value centres it on
        // x.
        const char *anchor = s->halign == 1 ? "start" : s->halign == 2 ? "end" : "middle";
        svg += "<text x=\"" + number(s->x) + "\" y=\"" + number(s->y) + "\" text-anchor=\""
            + anchor + "\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\""
            + number(s->fsize) + "\" fill=\"#000000\">"
            + escaped(QByteArray(reinterpret_cast<const char *>(s->text), s->length))
            + "</text>\n";
    }
    svg += "</svg>\n";
    // On success the error string is cleared, so a caller reusing one QString never sees a stale
    // reason.
    if (error)
        error->clear();
    return svg;
}

} // namespace lumora::cell
