// A drawing written as DXF and read back is the same drawing, and writing it again gives the
// same bytes: every entity kind with Chinese texts, layers in every state, linetypes,
// lineweights, text styles and nested blocks; R2000 in full, R12 for what it can hold.
#include "CadDrawingSample.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/DxfReader.h"
#include "media/cad/DxfWriter.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace lumora::media::cad;
using lumora::test::dumpEntity;
using lumora::test::fillSampleDrawing;

namespace {

void expectSameEntities(const QVector<CadEntity> &want, const QVector<CadEntity> &got)
{
    ASSERT_EQ(want.size(), got.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        EXPECT_EQ(dumpEntity(want[i]).toStdString(), dumpEntity(got[i]).toStdString()) << "entity " << i;
}

void expectSameDrawing(const CadDrawing &want, const CadDrawing &got)
{
    expectSameEntities(want.entities(), got.entities());
    ASSERT_EQ(want.blocks().size(), got.blocks().size());
    for (qsizetype i = 0; i < want.blocks().size(); ++i) {
        EXPECT_EQ(want.blocks()[i].name, got.blocks()[i].name);
        EXPECT_EQ(want.blocks()[i].baseX, got.blocks()[i].baseX);
        EXPECT_EQ(want.blocks()[i].baseY, got.blocks()[i].baseY);
        expectSameEntities(want.blocks()[i].entities, got.blocks()[i].entities);
    }
    for (const CadLayer &l : want.layers()) {
        const CadLayer *r = got.layer(l.name);
        ASSERT_TRUE(r) << l.name.toStdString();
        EXPECT_EQ(l.name, r->name);
        EXPECT_EQ(l.color, r->color) << l.name.toStdString();
        EXPECT_EQ(l.off, r->off) << l.name.toStdString();
        EXPECT_EQ(l.frozen, r->frozen) << l.name.toStdString();
        EXPECT_EQ(l.locked, r->locked) << l.name.toStdString();
        EXPECT_EQ(l.linetype.toUpper(), r->linetype.toUpper()) << l.name.toStdString();
        EXPECT_EQ(l.lineweight, r->lineweight) << l.name.toStdString();
    }
    for (const CadLinetype &lt : want.linetypes()) {
        const CadLinetype *r = got.linetype(lt.name);
        ASSERT_TRUE(r) << lt.name.toStdString();
        EXPECT_EQ(lt.dashes, r->dashes) << lt.name.toStdString();
    }
    for (const CadTextStyle &s : want.textStyles()) {
        const CadTextStyle *r = got.textStyle(s.name);
        ASSERT_TRUE(r) << s.name.toStdString();
        EXPECT_EQ(s.font, r->font);
        EXPECT_EQ(s.bigFont, r->bigFont);
        EXPECT_EQ(s.height, r->height);
        EXPECT_EQ(s.widthFactor, r->widthFactor);
        EXPECT_EQ(s.obliqueAngle, r->obliqueAngle);
    }
}

struct RoundTripCase
{
    const char *name;
    DxfWriter::Version version;
    bool r12Sample;
};

class DxfRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(DxfRoundTrip, ReadsBackEqualAndRewritesTheSameBytes)
{
    const RoundTripCase c = GetParam();
    CadDrawing original;
    fillSampleDrawing(original, c.r12Sample);

    QMap<QString, int> changes;
    const QByteArray first = DxfWriter::toBytes(original, c.version, &changes);
    EXPECT_TRUE(changes.isEmpty()) << changes.firstKey().toStdString();

    CadDrawing read;
    DxfReadReport report;
    QString error;
    ASSERT_TRUE(DxfReader::readBytes(first, QStringLiteral("a.dxf"), read, report, &error))
        << error.toStdString();
    EXPECT_TRUE(report.skipped.isEmpty()) << report.summary().toStdString();
    EXPECT_TRUE(report.repaired.isEmpty()) << report.summary().toStdString();
    expectSameDrawing(original, read);

    const QByteArray second = DxfWriter::toBytes(read, c.version);
    EXPECT_EQ(first, second);
}

INSTANTIATE_TEST_SUITE_P(Versions, DxfRoundTrip,
                         ::testing::Values(RoundTripCase{"R2000", DxfWriter::Version::R2000, false},
                                           RoundTripCase{"R12", DxfWriter::Version::R12, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Saving the full drawing as R12 writes what R12 lacks in its own terms and says so.
TEST(DxfWriterR12, ConvertsWhatR12LacksAndReportsIt)
{
    CadDrawing d;
    fillSampleDrawing(d);
    QMap<QString, int> changes;
    const QByteArray bytes = DxfWriter::toBytes(d, DxfWriter::Version::R12, &changes);
    EXPECT_EQ(changes.value(QStringLiteral("IMAGE 未写入")), 1);
    EXPECT_EQ(changes.value(QStringLiteral("MTEXT→TEXT")), 1);
    EXPECT_EQ(changes.value(QStringLiteral("HATCH→边界")), 2);
    EXPECT_EQ(changes.value(QStringLiteral("ELLIPSE→POLYLINE")), 1);
    EXPECT_EQ(changes.value(QStringLiteral("SPLINE→POLYLINE")), 1);
    for (const char *absent : {"\nLWPOLYLINE\n", "\nMTEXT\n", "\nHATCH\n", "\nIMAGE\n", "\nELLIPSE\n", "\nSPLINE\n"})
        EXPECT_FALSE(bytes.contains(absent)) << absent;

    CadDrawing read;
    DxfReadReport report;
    ASSERT_TRUE(DxfReader::readBytes(bytes, QStringLiteral("r12.dxf"), read, report, nullptr));
    // The three paragraphs of the multi-line text come back as three texts.
    int paragraphs = 0;
    for (const CadEntity &e : read.entities())
        if (e.kind == CadKind::Text && (e.text.startsWith(QStringLiteral("说明")) || e.text.startsWith(QLatin1String("1.")) || e.text.startsWith(QLatin1String("2."))))
            ++paragraphs;
    EXPECT_EQ(paragraphs, 3);
}

TEST(DxfWriterFile, ReplacesTheFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("图.dxf"));
    CadDrawing d;
    fillSampleDrawing(d);
    QString error;
    ASSERT_TRUE(DxfWriter::writeFile(path, d, DxfWriter::Version::R2000, nullptr, &error)) << error.toStdString();
    CadDrawing back;
    DxfReadReport report;
    ASSERT_TRUE(DxfReader::readFile(path, back, report, &error)) << error.toStdString();
    EXPECT_EQ(back.entities().size(), d.entities().size());
    // A folder that cannot be written leaves nothing behind and says why.
    EXPECT_FALSE(DxfWriter::writeFile(dir.filePath(QStringLiteral("无此目录/图.dxf")), d,
                                      DxfWriter::Version::R2000, nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("图.dxf")));
}

} // namespace
