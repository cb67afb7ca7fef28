// Any bytes as a DXF file: the read must refuse or succeed without crashing or hanging; what it
// reads must draw (bounded) and write, and the written file must read again.
#include "media/cad/CadDrawing.h"
#include "media/cad/CadRenderer.h"
#include "media/cad/DxfReader.h"
#include "media/cad/DxfWriter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

using namespace lumora::media::cad;

// The font library keeps its caches for the life of the process; they are no leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CadDrawing drawing;
    DxfReadReport report;
    QString error;
    if (!DxfReader::readBytes(bytes, QStringLiteral("fuzz.dxf"), drawing, report, &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    QImage image(64, 48, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        CadRenderOptions options;
        options.maxPrimitives = 20'000;
        QRectF world = drawing.extents();
        if (!world.isValid())
            world = QRectF(0, 0, 1, 1);
        CadRenderer(drawing).render(painter, world, QRectF(0, 0, 64, 48), options);
    }
    const QByteArray written = DxfWriter::toBytes(drawing);
    CadDrawing again;
    if (!DxfReader::readBytes(written, QStringLiteral("again.dxf"), again, report, &error))
        std::abort();
    if (again.entities().size() != drawing.entities().size())
        std::abort();
    return 0;
}
