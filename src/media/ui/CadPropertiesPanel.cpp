/*
 * Builds the properties form for the selected entities and writes edits back to the drawing.
 * `rebuild` drops the old form, filters the selection against the drawing, sets the heading and
 * adds the four common combo boxes. When every entity is of one kind, it then adds that kind's
 * `Field` rows from `fieldsOf`. Each editor's handler calls `apply`, which edits copies of the
 * modifiable entities and passes the ones that differ to `CadDrawing::changeEntities` in one call.
 * The drawing's `changed` signal then comes back, queued, to `refresh`, which rebuilds the form. A
 * `Field` pairs a getter that renders a value as text with a setter that parses text and may
 * refuse it.
 */
#include "media/ui/CadPropertiesPanel.h"

#include "media/cad/CadDrawing.h"
#include "media/cad/CadPictureFile.h"
#include "media/cad/CadSelector.h"
#include "media/ui/CadPropertyCombos.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace lumora::media::ui {

using cad::CadEntity;
using cad::CadKind;

namespace {

const QString kVarious = QStringLiteral("*多种*");

QString kindName(CadKind k)
{
    static const char *const names[] = {"点", "直线", "多义线", "圆弧", "圆", "文本", "多行文本", "标注",
                                        "填充", "图像", "块参照", "椭圆", "样条曲线", "引线", "实体填充", "宽线"};
    // Looked up by the kind's integer value, so the list has one name per kind in the
    // enumeration's order, sixteen in all.
    return QString::fromUtf8(names[int(k)]);
}

QString number(double v)
{
    // Twelve significant digits in 'g' form drop float noise and trailing zeros: 0.1 + 0.2, stored
    // as 0.30000000000000004, shows as "0.3".
    return QString::number(v, 'g', 12);
}

// A number typed into a field; nullopt when it is not one.
std::optional<double> parse(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // `isfinite` keeps infinity and NaN out of the entity even when the text converts.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

using Getter = std::function<QString(const CadEntity &)>;
using Setter = std::function<bool(CadEntity &, const QString &)>;

// A number field on one member; `positive` refuses zero and negative values.
Setter numberSetter(std::function<double &(CadEntity &)> member, bool positive = false)
{
    // A refused value returns false with the entity untouched, and that makes `apply` drop the
    // whole edit.
    return [member, positive](CadEntity &e, const QString &text) {
        const auto v = parse(text);
        if (!v || (positive && !(*v > 0)))
            return false;
        member(e) = *v;
        return true;
    };
}

// The x (axis 0) or y of point k; `whole` moves every point of the entity that is a position
// (a text's alignment point with its insertion point), so the entity moves as one.
Setter pointSetter(int k, int axis, bool whole)
{
    // A point index past the entity's points refuses the edit rather than growing the list.
    return [k, axis, whole](CadEntity &e, const QString &text) {
        const auto v = parse(text);
        if (!v || e.points.size() <= k)
            return false;
        double &c = axis == 0 ? e.points[k].x : e.points[k].y;
        // With `whole` on a text, the other points follow by the same delta: a text at (10, 5)
        // with alignment point (20, 5) set to X 15 gives delta 5, and the alignment point goes to
        // 25. Other kinds move only point k.
        const double delta = *v - c;
        c = *v;
        if (whole && e.kind == CadKind::Text)
            for (int i = 0; i < e.points.size(); ++i)
                if (i != k)
                    (axis == 0 ? e.points[i].x : e.points[i].y) += delta;
        return true;
    };
}

Getter pointGetter(int k, int axis)
{
    return [k, axis](const CadEntity &e) {
        // An entity without point k reads as empty, which `addField` treats like a differing
        // value.
        return e.points.size() > k ? number(axis == 0 ? e.points[k].x : e.points[k].y) : QString();
    };
}

} // namespace

// `type` chooses the editor `addField` builds; ReadOnly fields carry no setter, and Check fields
// pass "1" or "0" to theirs.
struct CadPropertiesPanel::Field
{
    enum Type { Number, Text, Check, File, ReadOnly };
    QString caption;
    Type type = Number;
    Getter get;
    Setter set;
};

namespace {

// Declared ahead so the class methods can use it; it is defined after `repoint`, which its image
// row names as a setter.
QList<CadPropertiesPanel::Field> fieldsOf(CadKind kind);

} // namespace

CadPropertiesPanel::CadPropertiesPanel(cad::CadDrawing &drawing, QWidget *parent)
    : QWidget(parent), mDrawing(&drawing)
{
    auto *layout = new QVBoxLayout(this);
    mHeading = new QLabel(this);
    mHeading->setObjectName(QStringLiteral("heading"));
    layout->addWidget(mHeading);
    layout->addStretch();
    // Queued, so the rebuild runs after the change has finished and outside the editor handler
    // that caused it.
    connect(&drawing, &cad::CadDrawing::changed, this, &CadPropertiesPanel::refresh, Qt::QueuedConnection);
    rebuild();
}

void CadPropertiesPanel::setSelection(const QList<int> &indices)
{
    // Stored unfiltered; `rebuild` then removes stale and repeated indices.
    mSelection = indices;
    rebuild();
}

void CadPropertiesPanel::refresh()
{
    rebuild();
}

QWidget *CadPropertiesPanel::field(const QString &caption) const
{
    // First editor whose caption matches; `choosePicture` finds the picture's line edit this way.
    for (const auto &f : mFields)
        if (f.first == caption)
            return f.second;
    return nullptr;
}

QString CadPropertiesPanel::heading() const
{
    return mHeading->text();
}

void CadPropertiesPanel::rebuild()
{
    if (mForm) {
        mForm->hide();
        mForm->deleteLater();  // may be inside the handler of one of its editors
    }
    mForm = nullptr;
    mFields.clear();
    if (!mDrawing)
        return;
    QList<const CadEntity *> entities;
    QList<int> kept;
    bool editable = false;
    // Out-of-range and repeated indices are dropped here and stay dropped, because the filtered
    // list replaces `mSelection`. The form is editable when at least one entity is on a modifiable
    // layer.
    for (int i : mSelection)
        if (i >= 0 && i < mDrawing->entities().size() && !kept.contains(i)) {
            kept.append(i);
            entities.append(&mDrawing->entities()[i]);
            editable = editable || cad::CadSelector::modifiable(*mDrawing, mDrawing->entities()[i].layer);
        }
    mSelection = kept;
    bool oneKind = !entities.isEmpty();
    for (const CadEntity *e : entities)
        oneKind = oneKind && e->kind == entities.first()->kind;
    if (entities.isEmpty())
        mHeading->setText(QStringLiteral("无选择"));
    else if (oneKind)
        mHeading->setText(entities.size() == 1 ? kindName(entities.first()->kind)
                                               : QStringLiteral("%1 (%2)").arg(kindName(entities.first()->kind)).arg(entities.size()));
    else
        mHeading->setText(QStringLiteral("多种 (%1)").arg(entities.size()));
    if (entities.isEmpty())
        return;
    // The form goes in at index 1, between the heading and the stretch, so the rows stay at the
    // top.
    mForm = new QWidget(this);
    mLayout = new QFormLayout(mForm);
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, mForm);
    addCommon(entities, editable);
    if (oneKind)
        for (const Field &f : fieldsOf(entities.first()->kind))
            addField(f, entities, editable);
    // The locked note appears only when no selected entity can be changed; a mixed selection edits
    // just the modifiable ones.
    if (!editable)
        mLayout->addRow(new QLabel(QStringLiteral("所选对象在锁定图层上，不能修改"), mForm));
}

void CadPropertiesPanel::addCommon(const QList<const CadEntity *> &entities, bool editable)
{
    // An invalid QVariant means the entities differ, and `select` then shows "*多种*".
    auto common = [&](auto get) -> QVariant {
        const auto first = get(*entities.first());
        for (const CadEntity *e : entities)
            if (get(*e) != first)
                return QVariant();
        return QVariant(first);
    };
    auto combo = [&](const QString &caption, const QVariant &value, auto fill, auto store) {
        auto *box = new QComboBox(mForm);
        fill(box);
        CadPropertyCombos::select(box, value);
        box->setEnabled(editable);
        // `activated` fires only on a user's choice, not on `select` setting the index. The "*多种*"
        // item carries no data, so picking it changes nothing.
        connect(box, &QComboBox::activated, this, [this, box, store](int) {
            const QVariant v = box->currentData();
            if (v.isValid())
                apply([&](CadEntity &e) { store(e, v); return true; });
        });
        mLayout->addRow(caption, box);
        mFields.append({caption, box});
    };
    const cad::CadDrawing &d = *mDrawing;
    combo(QStringLiteral("图层"), common([](const CadEntity &e) { return e.layer; }),
          [&d](QComboBox *b) {
              for (const cad::CadLayer &l : d.layers())
                  b->addItem(l.name, l.name);
          },
          [](CadEntity &e, const QVariant &v) { e.layer = v.toString(); });
    combo(QStringLiteral("颜色"), common([](const CadEntity &e) { return e.color; }),
          [](QComboBox *b) { CadPropertyCombos::fillColors(b, true); },
          [](CadEntity &e, const QVariant &v) { e.color = v.toInt(); });
    combo(QStringLiteral("线型"), common([](const CadEntity &e) { return e.linetype; }),
          [&d](QComboBox *b) { CadPropertyCombos::fillLinetypes(b, d, true); },
          [](CadEntity &e, const QVariant &v) { e.linetype = v.toString(); });
    combo(QStringLiteral("线宽"), common([](const CadEntity &e) { return e.lineweight; }),
          [](QComboBox *b) { CadPropertyCombos::fillLineweights(b, true); },
          [](CadEntity &e, const QVariant &v) { e.lineweight = v.toInt(); });
}

void CadPropertiesPanel::addField(const Field &f, const QList<const CadEntity *> &entities, bool editable)
{
    // Any entity whose value differs clears the shared text. With several entities an empty result
    // counts as "various" and is shown as the placeholder.
    QString value = f.get(*entities.first());
    for (const CadEntity *e : entities)
        if (f.get(*e) != value)
            value.clear();
    const bool various = value.isEmpty() && entities.size() > 1;
    QWidget *editor = nullptr;
    if (f.type == Field::Check) {
        auto *box = new QCheckBox(mForm);
        box->setChecked(value == QLatin1String("1"));
        if (various)
            box->setCheckState(Qt::PartiallyChecked);
        connect(box, &QCheckBox::clicked, this, [this, f](bool on) {
            apply([&](CadEntity &e) { return f.set(e, on ? QStringLiteral("1") : QStringLiteral("0")); });
        });
        editor = box;
    } else if (f.type == Field::ReadOnly) {
        editor = new QLabel(various ? kVarious : value, mForm);
    } else {
        auto *line = new QLineEdit(value, mForm);
        if (various)
            line->setPlaceholderText(kVarious);
        connect(line, &QLineEdit::editingFinished, this, [this, f, line, value] {
            // An unchanged text does nothing, and neither does an emptied field unless it is a
            // Text field, where empty is a real content. `value` is the text from build time, so a
            // refused edit restores it.
            if (line->text() == value || (line->text().isEmpty() && f.type != Field::Text))
                return;
            const QString typed = line->text();
            if (!apply([&](CadEntity &e) { return f.set(e, typed); }))
                line->setText(value);
        });
        editor = line;
        // The picture file gets a row with a browse button. The line edit, not the row, is
        // registered, so `field("文件")` returns the editor itself.
        if (f.type == Field::File) {
            auto *row = new QWidget(mForm);
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            line->setParent(row);
            h->addWidget(line);
            auto *browse = new QToolButton(row);
            browse->setText(QStringLiteral("..."));
            browse->setObjectName(QStringLiteral("browse"));
            browse->setEnabled(editable);
            connect(browse, &QToolButton::clicked, this, &CadPropertiesPanel::choosePicture);
            h->addWidget(browse);
            line->setEnabled(editable);
            mLayout->addRow(f.caption, row);
            mFields.append({f.caption, line});
            return;
        }
    }
    // Read-only labels stay enabled so they are not greyed out on locked layers.
    editor->setEnabled(editable || f.type == Field::ReadOnly);
    mLayout->addRow(f.caption, editor);
    mFields.append({f.caption, editor});
}

bool CadPropertiesPanel::apply(const std::function<bool(CadEntity &)> &edit)
{
    if (!mDrawing)
        return false;
    QList<int> indices;
    QVector<CadEntity> after;
    // Every entity is edited on a copy first, and nothing reaches the drawing until all have
    // passed. Unchanged entities are left out, so the single `changeEntities` call records only
    // real changes as one undo step.
    for (int i : mSelection) {
        if (i < 0 || i >= mDrawing->entities().size())
            continue;  // gone before the panel caught up
        const CadEntity &old = mDrawing->entities()[i];
        if (!cad::CadSelector::modifiable(*mDrawing, old.layer))
            continue;
        CadEntity e = old;
        // One refusal aborts the whole edit before the drawing is touched.
        if (!edit(e))
            return false;
        if (!(e == old)) {
            indices.append(i);
            after.append(e);
        }
    }
    mDrawing->changeEntities(indices, after, QStringLiteral("修改属性"));
    return true;
}

void CadPropertiesPanel::choosePicture()
{
    const QString file = Msg::openFile(QStringLiteral("选择图像文件"), QString(),
                                       QStringLiteral("图像文件|*.jpg;*.jpeg;*.png;*.bmp;*.gif;*.tif;*.tiff;*.ico|所有文件|*.*"));
    if (file.isEmpty())
        return;
    // Emitting `editingFinished` runs the same handler as typing, so the chosen file goes through
    // `repoint` and `apply`.
    if (auto *line = qobject_cast<QLineEdit *>(field(QStringLiteral("文件")))) {
        line->setText(file);
        emit line->editingFinished();
    }
}

namespace {

// Points a picture at another file. The frame keeps its width and takes the proportions of the
// new picture when its size can be read (a regular file of bounded size); otherwise only the
// name changes and the frame shows it.
bool repoint(CadEntity &e, const QString &file)
{
    // Points 1 and 2 are used as the frame's u and v vectors per picture pixel. Fewer than three
    // points refuses the edit.
    const QString name = file.trimmed();
    if (name.isEmpty() || e.points.size() < 3)
        return false;
    e.name = name;
    const QFileInfo info(name);
    // The name changes before any size checks, so a missing, oversized or unreadable file still
    // renames the picture.
    if (!info.isFile() || info.size() > cad::CadPictureFile::kMaxFileSize)
        return true;
    const QSize size = QImageReader(name).size();
    if (!size.isValid() || size.width() > cad::CadPictureFile::kMaxSide || size.height() > cad::CadPictureFile::kMaxSide
        || e.width <= 0)
        return true;
    // Example: a frame 100 pixels wide with u of length 0.5 is 50 units wide. A new picture of 200
    // by 100 gives k = 0.5 and u of length 0.25, so the width is still 200 × 0.25 = 50. v is
    // brought to the same length, which makes the height 100 × 0.25 = 25.
    const double k = e.width / size.width();
    const double uLength = std::hypot(e.points[1].x, e.points[1].y) * k;
    const double vLength = std::hypot(e.points[2].x, e.points[2].y);
    e.points[1].x *= k;
    e.points[1].y *= k;
    if (vLength > 0) {
        e.points[2].x *= uLength / vLength;
        e.points[2].y *= uLength / vLength;
    }
    e.width = size.width();
    e.height = size.height();
    return true;
}

QList<CadPropertiesPanel::Field> fieldsOf(CadKind kind)
{
    using F = CadPropertiesPanel::Field;
    // One member accessor serves both sides. The getter casts away const only to reach the member
    // and never writes through it.
    auto num = [](const QString &caption, std::function<double &(CadEntity &)> m, bool positive = false) {
        return F{caption, F::Number, [m](const CadEntity &e) { return number(m(const_cast<CadEntity &>(e))); },
                 numberSetter(m, positive)};
    };
    auto point = [](const QString &caption, int k, int axis, bool whole) {
        return F{caption, F::Number, pointGetter(k, axis), pointSetter(k, axis, whole)};
    };
    // Position fields move the whole text, while centre fields move only point 0.
    const F x = point(QStringLiteral("位置 X"), 0, 0, true), y = point(QStringLiteral("位置 Y"), 0, 1, true);
    const F text{QStringLiteral("内容"), F::Text,
                 [](const CadEntity &e) { return QString(e.text).replace(QLatin1Char('\n'), QLatin1String("\\P")); },
                 [](CadEntity &e, const QString &t) {
                     e.text = QString(t).replace(QLatin1String("\\P"), QLatin1String("\n"));
                     return true;
                 }};
    const F height = num(QStringLiteral("高度"), [](CadEntity &e) -> double & { return e.height; }, true);
    const F rotation = num(QStringLiteral("旋转"), [](CadEntity &e) -> double & { return e.rotation; });
    const F radius = num(QStringLiteral("半径"), [](CadEntity &e) -> double & { return e.radius; }, true);
    const F cx = point(QStringLiteral("圆心 X"), 0, 0, false), cy = point(QStringLiteral("圆心 Y"), 0, 1, false);
    switch (kind) {
    case CadKind::Point:
        return {x, y};
    case CadKind::Line:
        return {point(QStringLiteral("起点 X"), 0, 0, false), point(QStringLiteral("起点 Y"), 0, 1, false),
                point(QStringLiteral("终点 X"), 1, 0, false), point(QStringLiteral("终点 Y"), 1, 1, false)};
    case CadKind::Polyline:
        return {F{QStringLiteral("闭合"), F::Check, [](const CadEntity &e) { return QString::number(e.flags & 1); },
                  [](CadEntity &e, const QString &t) {
                      // Bit 1 of `flags` is the closed flag; the other bits are kept.
                      e.flags = t == QLatin1String("1") ? (e.flags | 1) : (e.flags & ~1);
                      return true;
                  }},
                num(QStringLiteral("全局宽度"), [](CadEntity &e) -> double & { return e.width; }),
                F{QStringLiteral("顶点数"), F::ReadOnly, [](const CadEntity &e) { return QString::number(e.points.size()); }, {}}};
    case CadKind::Arc:
        return {cx, cy, radius, num(QStringLiteral("起始角度"), [](CadEntity &e) -> double & { return e.angle1; }),
                num(QStringLiteral("终止角度"), [](CadEntity &e) -> double & { return e.angle2; })};
    case CadKind::Circle:
        return {cx, cy, radius};
    case CadKind::Text:
        return {text, x, y, height, rotation,
                num(QStringLiteral("宽度因子"), [](CadEntity &e) -> double & { return e.widthFactor; }, true)};
    case CadKind::MText:
        return {text, x, y, height, rotation};
    case CadKind::Dimension:
        return {F{QStringLiteral("文字替代"), F::Text, [](const CadEntity &e) { return e.text; },
                  [](CadEntity &e, const QString &t) {
                      e.text = t;
                      return true;
                  }}};
    case CadKind::Hatch:
        return {F{QStringLiteral("图案"), F::Text, [](const CadEntity &e) { return e.name; },
                  [](CadEntity &e, const QString &t) {
                      if (t.trimmed().isEmpty())
                          return false;
                      // The pattern is stored trimmed and in upper case, and "SOLID" switches on
                      // `solidFill`. A blank name is refused.
                      e.name = t.trimmed().toUpper();
                      e.solidFill = e.name == QLatin1String("SOLID");
                      return true;
                  }},
                num(QStringLiteral("比例"), [](CadEntity &e) -> double & { return e.patternScale; }, true),
                num(QStringLiteral("角度"), [](CadEntity &e) -> double & { return e.patternAngle; })};
    case CadKind::Image:
        return {F{QStringLiteral("文件"), F::File, [](const CadEntity &e) { return e.name; }, repoint}, x, y};
    case CadKind::Insert:
        return {F{QStringLiteral("块名"), F::ReadOnly, [](const CadEntity &e) { return e.name; }, {}}, x, y,
                num(QStringLiteral("X 比例"), [](CadEntity &e) -> double & { return e.scaleX; }),
                num(QStringLiteral("Y 比例"), [](CadEntity &e) -> double & { return e.scaleY; }), rotation};
    default:
        // Any other kind shows only the common layer, colour, linetype and lineweight rows.
        return {};
    }
}

} // namespace

} // namespace lumora::media::ui
