/*
 * Opens a DXF file into a CadDrawing. DxfPreScan first checks and normalizes the bytes; then the
 * DXF library reads the clean copy and calls Builder back for each table entry, block and entity.
 * Builder collects these into vectors and keeps the polyline, spline or leader being filled so
 * that later vertex calls reach it. It also builds hatches from the groups the scan kept and
 * applies mirrored extrusions. Only after a full read does readBytes replace the drawing's
 * contents and fill the report, so a refused file leaves the drawing as it was and the report
 * empty.
 */
#include "media/cad/DxfReader.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/DxfHatchParser.h"
#include "media/cad/DxfMText.h"
#include "media/cad/DxfPreScan.h"

#include <dl_creationadapter.h>
#include <dl_dxf.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

namespace lumora::media::cad {

namespace {

constexpr double kMaxTextHeight = 1e6;

QString fromUtf8(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Receives what the DXF library reads and builds the drawing's parts.
class Builder : public DL_CreationAdapter
{
public:
    Builder(const DxfPreScan::Result &scan, DxfReadReport &report) : mScan(scan), mReport(report) {}

    QVector<CadEntity> entities;
    QVector<CadLayer> layers;
    QVector<CadLinetype> linetypes;
    QVector<CadTextStyle> styles;
    QVector<CadBlock> blocks;

    void finish()
    {
        // Images name their definition by handle; the definitions come later in the file.
        auto link = [this](QVector<CadEntity> &list) {
            // An image whose handle has no definition ends with an empty name.
            for (CadEntity &e : list)
                if (e.kind == CadKind::Image)
                    e.name = mImageFiles.value(e.name);
        };
        link(entities);
        for (CadBlock &b : blocks)
            link(b.entities);
        countSelfInserts();
    }

    // Blocks that insert themselves, directly or through others: kept (the renderer draws them
    // once) and counted.
    void countSelfInserts()
    {
        // Block names are compared in lower case.
        QHash<QString, QStringList> uses;
        for (const CadBlock &b : blocks)
            for (const CadEntity &e : b.entities)
                if (e.kind == CadKind::Insert)
                    uses[b.name.toLower()].append(e.name.toLower());
        for (const CadBlock &b : blocks) {
            const QString start = b.name.toLower();
            QSet<QString> seen;
            QStringList todo = uses.value(start);
            bool cyclic = false;
            // Walks depth-first from each block over the blocks it inserts; reaching the start
            // again marks a cycle. The seen set and the 100000 cap bound the walk. Every block on
            // a cycle is counted, so A inserting B and B inserting A counts two.
            while (!todo.isEmpty() && !cyclic && seen.size() < 100'000) {
                const QString next = todo.takeLast();
                if (next == start)
                    cyclic = true;
                else if (!seen.contains(next)) {
                    seen.insert(next);
                    todo += uses.value(next);
                }
            }
            if (cyclic)
                mReport.countRepaired(QStringLiteral("块自引用"));
        }
    }

    void addLayer(const DL_LayerData &d) override
    {
        CadLayer l;
        l.name = fromUtf8(d.name);
        const DL_Attributes a = getAttributes();
        // A negative colour means the layer is off; its absolute value is the colour, and any
        // value outside 1 to 255 becomes 7.
        l.color = std::abs(a.getColor());
        if (l.color < 1 || l.color > 255)
            l.color = 7;
        l.off = d.off || a.getColor() < 0;
        // Bit 1 of the layer flags marks frozen and bit 4 marks locked.
        l.frozen = d.flags & 1;
        l.locked = d.flags & 4;
        l.linetype = fromUtf8(a.getLinetype());
        // A layer has no "by layer" weight: any negative value is the default.
        l.lineweight = a.getWidth() < 0 ? -3 : a.getWidth();
        layers.append(l);
        mReport.countRead(QStringLiteral("LAYER"));
    }

    void addLinetype(const DL_LinetypeData &d) override
    {
        // The library reports a linetype's dashes as it meets them, before the linetype.
        linetypes.append(CadLinetype{fromUtf8(d.name), fromUtf8(d.description), mDashes});
        mDashes.clear();
        mReport.countRead(QStringLiteral("LTYPE"));
    }

    void addLinetypeDash(double length) override
    {
        // Dashes beyond 64 are ignored; the list is still cleared by the next addLinetype.
        if (mDashes.size() < 64)
            mDashes.append(length);
    }

    void addTextStyle(const DL_StyleData &d) override
    {
        CadTextStyle s;
        s.name = fromUtf8(d.name);
        s.font = fromUtf8(d.primaryFontFile);
        s.bigFont = fromUtf8(d.bigFontFile);
        s.height = d.fixedTextHeight;
        s.widthFactor = d.widthFactor;
        s.obliqueAngle = d.obliqueAngle;
        s.flags = d.flags;
        styles.append(s);
        mReport.countRead(QStringLiteral("STYLE"));
    }

    void addBlock(const DL_BlockData &d) override
    {
        const QString name = fromUtf8(d.name);
        // Model and paper space blocks hold no block content of their own.
        if (name.startsWith(QLatin1String("*Model_Space"), Qt::CaseInsensitive)
            || name.startsWith(QLatin1String("*Paper_Space"), Qt::CaseInsensitive)) {
            // Entities read inside these blocks are dropped in add until endBlock.
            mInSpaceBlock = true;
            return;
        }
        CadBlock b;
        b.name = name;
        b.baseX = d.bpx;
        b.baseY = d.bpy;
        blocks.append(b);
        mInBlock = true;
        mReport.countRead(QStringLiteral("BLOCK"));
    }

    void endBlock() override
    {
        mInBlock = false;
        mInSpaceBlock = false;
    }

    void endSection() override
    {
        // mSeen counts these calls and gives the object numbering used to look up the scan's
        // tables. The other callbacks take mSeen - 1, and a hatch is looked up as mSeen - 2; e.g.
        // on the fifth call the hatch kept as object 3 is built.
        ++mSeen;
        const int finished = mSeen - 2;
        const auto it = mScan.hatches.constFind(finished);
        if (it != mScan.hatches.cend()) {
            bool cut = false;
            CadEntity h = DxfHatchParser::parse(*it, DxfReader::kMaxHatchEdges, &cut);
            if (cut)
                mReport.countRepaired(QStringLiteral("填充边界过多"));
            // The hatch's points are not mirrored here; the parser applies the extrusion itself.
            add(std::move(h), QStringLiteral("HATCH"), false);
        }
    }

    void addPoint(const DL_PointData &d) override
    {
        CadEntity e = base(CadKind::Point);
        e.points = {{d.x, d.y, 0}};
        add(std::move(e), QStringLiteral("POINT"));
    }

    void addLine(const DL_LineData &d) override
    {
        CadEntity e = base(CadKind::Line);
        e.points = {{d.x1, d.y1, 0}, {d.x2, d.y2, 0}};
        add(std::move(e), QStringLiteral("LINE"), false);
    }

    void addXLine(const DL_XLineData &) override { skip(QStringLiteral("XLINE")); }
    void addRay(const DL_RayData &) override { skip(QStringLiteral("RAY")); }
    void add3dFace(const DL_3dFaceData &) override { skip(QStringLiteral("3DFACE")); }
    void addArcAlignedText(const DL_ArcAlignedTextData &) override { skip(QStringLiteral("ARCALIGNEDTEXT")); }

    void addArc(const DL_ArcData &d) override
    {
        CadEntity e = base(CadKind::Arc);
        e.points = {{d.cx, d.cy, 0}};
        e.radius = d.radius;
        e.angle1 = d.angle1;
        e.angle2 = d.angle2;
        // Mirroring in x maps an angle a to 180 - a and reverses the direction, so the ends swap:
        // 0 to 90 becomes 90 to 180.
        if (mirrored()) {
            e.points[0].x = -e.points[0].x;
            e.angle1 = 180 - d.angle2;
            e.angle2 = 180 - d.angle1;
        }
        add(std::move(e), QStringLiteral("ARC"), false);
    }

    void addCircle(const DL_CircleData &d) override
    {
        CadEntity e = base(CadKind::Circle);
        e.points = {{d.cx, d.cy, 0}};
        e.radius = d.radius;
        // Only the centre changes under mirroring, so add negates its x.
        add(std::move(e), QStringLiteral("CIRCLE"), true);
    }

    void addEllipse(const DL_EllipseData &d) override
    {
        CadEntity e = base(CadKind::Ellipse);
        e.points = {{d.cx, d.cy, 0}, {d.mx, d.my, 0}};
        // radius carries the axis ratio, and points[1] holds the major axis point.
        e.radius = d.ratio;
        e.angle1 = d.angle1;
        e.angle2 = d.angle2;
        add(std::move(e), QStringLiteral("ELLIPSE"), false);
    }

    void addPolyline(const DL_PolylineData &d) override
    {
        CadEntity e = base(CadKind::Polyline);
        e.flags = d.flags & 1;
        // The constant width the scan noted for this object, or 0 when there is none.
        e.width = mScan.polylineWidths.value(mSeen - 1, 0);
        // Vertices arrive in later calls, so the mirror state is taken now.
        mPolylineMirrored = mirrored();
        add(std::move(e), QStringLiteral("POLYLINE"), false);
        // The pointer stays valid only until the next add, which also clears it.
        mPolyline = lastAdded();
        // A 3D mesh or polyface is kept only as its vertices' outline.
        if (d.flags & (8 | 16 | 64))
            mReport.countRepaired(QStringLiteral("三维多段线"));
    }

    void addVertex(const DL_VertexData &d) override
    {
        if (!mPolyline)
            return;
        CadVertex v{d.x, d.y, d.bulge};
        if (mPolylineMirrored) {
            v.x = -v.x;
            // A mirror reverses the direction of each bulge's arc.
            v.bulge = -v.bulge;
        }
        // A bulge that is not finite, or whose size is 1e6 or more, is replaced by 0, a straight
        // segment.
        if (std::isfinite(v.bulge) && std::abs(v.bulge) < 1e6)
            mPolyline->points.append(v);
        else
            mPolyline->points.append({v.x, v.y, 0});
    }

    void endSequence() override { mPolyline = nullptr; }

    void addSpline(const DL_SplineData &d) override
    {
        CadEntity e = base(CadKind::Spline);
        e.degree = int(d.degree);
        e.flags = int(d.flags);
        add(std::move(e), QStringLiteral("SPLINE"), false);
        mSpline = lastAdded();
    }

    void addControlPoint(const DL_ControlPointData &d) override
    {
        if (mSpline)
            mSpline->points.append({d.x, d.y, 0});
    }

    void addKnot(const DL_KnotData &d) override
    {
        if (mSpline)
            mSpline->knots.append(d.k);
    }

    void addInsert(const DL_InsertData &d) override
    {
        CadEntity e = base(CadKind::Insert);
        e.name = fromUtf8(d.name);
        e.points = {{d.ipx, d.ipy, 0}};
        e.scaleX = d.sx;
        e.scaleY = d.sy;
        e.rotation = d.angle;
        // Array counts of 0 or less mean one copy.
        e.columns = std::max(1, d.cols);
        e.rows = std::max(1, d.rows);
        e.columnSpacing = d.colSp;
        e.rowSpacing = d.rowSp;
        // With too many copies, the columns are capped at 100 and the rows are cut so columns ×
        // rows stays within kMaxArrayCopies. E.g. 500 × 1000 keeps 100 columns and min(1000,
        // kMaxArrayCopies / 100) rows.
        if (qint64(e.columns) * e.rows > DxfReader::kMaxArrayCopies) {
            e.columns = std::min(e.columns, 100);
            e.rows = std::min(e.rows, DxfReader::kMaxArrayCopies / e.columns);
            mReport.countRepaired(QStringLiteral("阵列插入过多"));
        }
        // Mirroring negates the insertion x, the x scale and the rotation.
        if (mirrored()) {
            e.points[0].x = -e.points[0].x;
            e.scaleX = -e.scaleX;
            e.rotation = -e.rotation;
        }
        add(std::move(e), QStringLiteral("INSERT"), false);
    }

    void addSolid(const DL_SolidData &d) override { addTraceLike(d, CadKind::Solid, QStringLiteral("SOLID")); }
    void addTrace(const DL_TraceData &d) override { addTraceLike(d, CadKind::Trace, QStringLiteral("TRACE")); }

    void addText(const DL_TextData &d) override
    {
        CadEntity e = base(CadKind::Text);
        fillText(e, d);
        add(std::move(e), QStringLiteral("TEXT"));
    }

    void addAttribute(const DL_AttributeData &d) override
    {
        // Attributes are kept as plain texts.
        CadEntity e = base(CadKind::Text);
        fillText(e, d);
        add(std::move(e), QStringLiteral("ATTRIB"));
    }

    void addMText(const DL_MTextData &d) override
    {
        CadEntity e = base(CadKind::MText);
        e.points = {{d.ipx, d.ipy, 0}};
        e.height = boundedHeight(d.height);
        e.width = d.width;
        // flags carries the attachment point.
        e.flags = d.attachmentPoint;
        e.style = fromUtf8(d.style);
        // The angle the scan kept is used as written in degrees; without one, the library's
        // radians are converted.
        e.rotation = mScan.textAngles.contains(mSeen - 1) ? mScan.textAngles.value(mSeen - 1)
                                                          : d.angle * 180 / std::numbers::pi;
        // The library hands the chunks (group 3) first and the last part (group 1) here.
        e.text = DxfMText::plainText(mMTextChunks + fromUtf8(d.text));
        // Cleared so these chunks do not run into the next MTEXT.
        mMTextChunks.clear();
        add(std::move(e), QStringLiteral("MTEXT"));
    }

    void addMTextChunk(const std::string &text) override { mMTextChunks += fromUtf8(text); }

    void addDimAlign(const DL_DimensionData &d, const DL_DimAlignedData &a) override
    {
        addDimension(d, {{a.epx1, a.epy1, 0}, {a.epx2, a.epy2, 0}}, 0, 0);
    }
    void addDimLinear(const DL_DimensionData &d, const DL_DimLinearData &l) override
    {
        addDimension(d, {{l.dpx1, l.dpy1, 0}, {l.dpx2, l.dpy2, 0}}, l.angle, l.oblique);
    }
    void addDimRadial(const DL_DimensionData &d, const DL_DimRadialData &r) override
    {
        addDimension(d, {{r.dpx, r.dpy, 0}}, 0, r.leader);
    }
    void addDimDiametric(const DL_DimensionData &d, const DL_DimDiametricData &r) override
    {
        addDimension(d, {{r.dpx, r.dpy, 0}}, 0, r.leader);
    }
    void addDimAngular(const DL_DimensionData &d, const DL_DimAngular2LData &a) override
    {
        addDimension(d, {{a.dpx1, a.dpy1, 0}, {a.dpx2, a.dpy2, 0}, {a.dpx3, a.dpy3, 0}, {a.dpx4, a.dpy4, 0}}, 0, 0);
    }
    void addDimAngular3P(const DL_DimensionData &d, const DL_DimAngular3PData &a) override
    {
        addDimension(d, {{a.dpx1, a.dpy1, 0}, {a.dpx2, a.dpy2, 0}, {a.dpx3, a.dpy3, 0}}, 0, 0);
    }
    void addDimOrdinate(const DL_DimensionData &d, const DL_DimOrdinateData &o) override
    {
        // Stores 1 when xtype is set and 0 otherwise.
        addDimension(d, {{o.dpx1, o.dpy1, 0}, {o.dpx2, o.dpy2, 0}}, 0, o.xtype ? 1 : 0);
    }

    void addLeader(const DL_LeaderData &d) override
    {
        CadEntity e = base(CadKind::Leader);
        e.flags = d.arrowHeadFlag;
        add(std::move(e), QStringLiteral("LEADER"), false);
        mLeader = lastAdded();
    }

    void addLeaderVertex(const DL_LeaderVertexData &d) override
    {
        if (mLeader)
            mLeader->points.append({d.x, d.y, 0});
    }

    void addImage(const DL_ImageData &d) override
    {
        CadEntity e = base(CadKind::Image);
        e.points = {{d.ipx, d.ipy, 0}, {d.ux, d.uy, 0}, {d.vx, d.vy, 0}};
        // Pixel sizes are kept within 0 to 1000000.
        e.width = std::clamp(d.width, 0, 1'000'000);
        e.height = std::clamp(d.height, 0, 1'000'000);
        e.name = fromUtf8(d.ref);  // the definition's handle until `finish`
        add(std::move(e), QStringLiteral("IMAGE"));
    }

    void linkImage(const DL_ImageDefData &d) override
    {
        // Maps a definition handle to its file name, which finish puts into the images.
        mImageFiles.insert(fromUtf8(d.ref), fromUtf8(d.file));
    }

private:
    // Each entity starts with the layer, colour, linetype and weight from the attributes the
    // library holds for the current object. Colours outside 0 to 256 become 256.
    CadEntity base(CadKind kind)
    {
        CadEntity e;
        e.kind = kind;
        const DL_Attributes a = getAttributes();
        e.layer = fromUtf8(a.getLayer());
        e.color = a.getColor();
        if (e.color < 0 || e.color > 256)
            e.color = 256;
        e.linetype = fromUtf8(a.getLinetype());
        e.lineweight = a.getWidth();
        return e;
    }

    // A negative z extrusion is taken as a mirror in x.
    bool mirrored() { return getExtrusion() && getExtrusion()->getDirection()[2] < 0; }

    // E.g. a height of 0, a negative height or NaN gives 1, and 2e6 gives 1e6; each of these is
    // counted.
    double boundedHeight(double h)
    {
        if (h > 0 && h <= kMaxTextHeight)
            return h;
        mReport.countRepaired(QStringLiteral("文字高度异常"));
        return h > kMaxTextHeight ? kMaxTextHeight : 1;
    }

    void fillText(CadEntity &e, const DL_TextData &d)
    {
        e.points = {{d.ipx, d.ipy, 0}, {d.apx, d.apy, 0}};
        e.height = boundedHeight(d.height);
        e.widthFactor = d.xScaleFactor;
        e.hAlign = d.hJustification;
        e.vAlign = d.vJustification;
        e.flags = d.textGenerationFlags;
        e.text = fromUtf8(d.text);
        e.style = fromUtf8(d.style);
        e.rotation = mScan.textAngles.contains(mSeen - 1) ? mScan.textAngles.value(mSeen - 1)
                                                          : d.angle * 180 / std::numbers::pi;
        // Both the insertion and alignment points are mirrored; the rotation is left as read.
        if (mirrored()) {
            e.points[0].x = -e.points[0].x;
            e.points[1].x = -e.points[1].x;
        }
    }

    template<typename T>
    void addTraceLike(const T &d, CadKind kind, const QString &name)
    {
        CadEntity e = base(kind);
        // Takes the four corners in the order the library hands them.
        for (int i = 0; i < 4; ++i)
            e.points.append({d.x[i], d.y[i], 0});
        if (mirrored())
            for (CadVertex &v : e.points)
                v.x = -v.x;
        add(std::move(e), name);
    }

    // The definition and middle points come first, then the points of the dimension kind. rotation
    // and radius carry the linear angle and the oblique angle, leader length or ordinate flag.
    void addDimension(const DL_DimensionData &d, QVector<CadVertex> extra, double angle, double other)
    {
        CadEntity e = base(CadKind::Dimension);
        // Only the low three bits of the type, the dimension kind, are kept.
        e.flags = d.type & 7;
        e.points = {{d.dpx, d.dpy, 0}, {d.mpx, d.mpy, 0}};
        e.points += extra;
        e.rotation = angle;
        e.radius = other;
        e.text = fromUtf8(d.text);
        e.style = fromUtf8(d.style);
        add(std::move(e), QStringLiteral("DIMENSION"));
    }

    void skip(const QString &kind)
    {
        mReport.countSkipped(kind);
    }

    void add(CadEntity &&e, const QString &kind, bool mirrorPoints = false)
    {
        // Any new entity ends the polyline, spline or leader being filled, so no pointer into a
        // vector that may move is kept across an append.
        mPolyline = nullptr;
        mSpline = nullptr;
        mLeader = nullptr;
        // Entities of model or paper space blocks are dropped without a count. Paper space
        // entities outside blocks are counted as skipped.
        if (mInSpaceBlock)
            return;
        if (!mInBlock && getAttributes().isInPaperSpace()) {
            mReport.countSkipped(QStringLiteral("图纸空间"));
            return;
        }
        if (mirrorPoints && mirrored())
            for (CadVertex &v : e.points)
                v.x = -v.x;
        // Inside a block, entities go to the block opened last.
        QVector<CadEntity> &target = mInBlock && !blocks.isEmpty() ? blocks.last().entities : entities;
        target.append(std::move(e));
        mLastTarget = &target;
        mReport.countRead(kind);
    }

    // The entity just added; valid until the next add (the vectors may move on append).
    CadEntity *lastAdded() { return mLastTarget && !mLastTarget->isEmpty() ? &mLastTarget->last() : nullptr; }

    const DxfPreScan::Result &mScan;
    DxfReadReport &mReport;
    int mSeen = 0;
    bool mInBlock = false;
    bool mInSpaceBlock = false;
    bool mPolylineMirrored = false;
    QVector<CadEntity> *mLastTarget = nullptr;
    CadEntity *mPolyline = nullptr;
    CadEntity *mSpline = nullptr;
    CadEntity *mLeader = nullptr;
    QString mMTextChunks;
    QVector<double> mDashes;
    QHash<QString, QString> mImageFiles;
};

QString refusal(const QString &name, const QString &reason)
{
    return QStringLiteral("不能打开图形文件“%1”：%2").arg(name, reason);
}

} // namespace

bool DxfReader::readFile(const QString &path, CadDrawing &drawing, DxfReadReport &report,
                         QString *error)
{
    const QString name = QFileInfo(path).fileName();
    QFileInfo info(path);
    if (!info.isFile()) {
        if (error)
            *error = refusal(name, QStringLiteral("文件不存在"));
        return false;
    }
    if (info.size() > kMaxFileSize) {
        if (error)
            *error = refusal(name, QStringLiteral("文件超过256 MB"));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = refusal(name, file.errorString());
        return false;
    }
    // Reads one byte past the limit, so a file that grew after the size check is still refused.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        if (error)
            *error = refusal(name, QStringLiteral("文件超过256 MB"));
        return false;
    }
    return readBytes(bytes, name, drawing, report, error);
}

bool DxfReader::readBytes(const QByteArray &bytes, const QString &name, CadDrawing &drawing,
                          DxfReadReport &report, QString *error)
{
    // The report is emptied first and filled only on success, so a refused file leaves it empty.
    report = DxfReadReport();
    if (bytes.size() > kMaxFileSize) {
        if (error)
            *error = refusal(name, QStringLiteral("文件超过256 MB"));
        return false;
    }
    DxfReadReport local;
    DxfPreScan::Result scan = DxfPreScan::run(bytes, local);
    if (!scan.ok) {
        if (error)
            *error = refusal(name, scan.reason);
        return false;
    }
    Builder builder(scan, local);
    {
        // The clean copy is moved into the stream, and the library object is freed at the end of
        // this block, before the builder is finished.
        std::istringstream stream(std::move(scan.stream));
        auto dxf = std::make_unique<DL_Dxf>();
        dxf->in(stream, &builder);
    }
    builder.finish();

    // The drawing is changed only after a full read.
    drawing.clear();
    drawing.entitiesRef() = std::move(builder.entities);
    drawing.blocksRef() = std::move(builder.blocks);
    // Layers, linetypes and styles replace what clear left only when the file lists some. Layer 0
    // is added at the front when it is missing.
    if (!builder.layers.isEmpty())
        drawing.layersRef() = std::move(builder.layers);
    if (!drawing.layer(QStringLiteral("0")))
        drawing.layersRef().prepend(CadLayer{QStringLiteral("0")});
    if (!builder.linetypes.isEmpty()) {
        // The two pseudo linetypes are always there, first, whether the file lists them or not.
        const QVector<CadLinetype> standard = drawing.linetypes();
        drawing.linetypesRef() = std::move(builder.linetypes);
        // Going from the second pseudo linetype down to the first keeps their order at the front:
        // when the file lists neither, the list becomes first, second, then the file's linetypes.
        for (qsizetype i = 1; i >= 0; --i)
            if (!drawing.linetype(standard[i].name))
                drawing.linetypesRef().prepend(standard[i]);
    }
    if (!builder.styles.isEmpty())
        drawing.textStylesRef() = std::move(builder.styles);
    // The undo stack is cleared so that no step undoes into the replaced drawing.
    drawing.undoStack().clear();
    drawing.notifyChanged();
    report = local;
    return true;
}

} // namespace lumora::media::cad
