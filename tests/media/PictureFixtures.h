#pragma once

// Small pictures the viewer and decoder tests write for themselves.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace lumora::test {

// Four coloured quarters: red top left, green top right, blue bottom left, yellow bottom right.
inline QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    const int w = width / 2;
    const int h = height / 2;
    p.fillRect(0, 0, w, h, Qt::red);
    p.fillRect(w, 0, width - w, h, Qt::green);
    p.fillRect(0, h, w, height - h, Qt::blue);
    p.fillRect(w, h, width - w, height - h, Qt::yellow);
    return image;
}

// A left half and a right half of two colours.
inline QImage halves(int width, int height, const QColor &left, const QColor &right)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(right);
    QPainter(&image).fillRect(0, 0, width / 2, height, left);
    return image;
}

inline QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

// A JPEG with an EXIF segment holding only the orientation tag, put right after the start
// marker, as cameras write it.
inline QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray exif = QByteArrayLiteral("\xFF\xE1\x00\x22" "Exif\x00\x00"
                                        "MM\x00\x2A\x00\x00\x00\x08"     // big-endian TIFF header
                                        "\x00\x01"                       // one entry
                                        "\x01\x12\x00\x03\x00\x00\x00\x01" // orientation, SHORT, 1
                                        "\x00\x00\x00\x00"               // its value
                                        "\x00\x00\x00\x00");             // no next directory
    exif[4 + 6 + 8 + 2 + 8 + 1] = char(orientation);
    return jpeg.left(2) + exif + jpeg.mid(2);
}

// The 54-byte header of a 24-bit BMP of `width` × `height` with no pixels behind it.
inline QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray h(54, '\0');
    h[0] = 'B';
    h[1] = 'M';
    const auto put32 = [&h](int at, quint32 v) { qToLittleEndian(v, h.data() + at); };
    const auto put16 = [&h](int at, quint16 v) { qToLittleEndian(v, h.data() + at); };
    put32(2, 54 + quint32(width) * 3 * quint32(height));
    put32(10, 54);
    put32(14, 40);
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1);
    put16(28, 24);
    return h;
}

// A GIF of one red pixel.
inline QByteArray redDotGif()
{
    return QByteArray::fromHex("474946383961010001008000"
                               "00ff0000000000"
                               "2c00000000010001000002024401003b");
}

} // namespace lumora::test
