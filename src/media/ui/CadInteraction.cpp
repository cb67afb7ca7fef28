/*
 * CadInteraction links a CadView to the drawing and modify command sets. It builds the
 * command-line widget (history, prompt, input), filters the view's mouse and key events, and
 * paints the grid, selection, drag window, rubber band and snap marker as the view's overlay.
 * Mouse points pass through effectivePoint (object snap, else grid snap then ortho) and typed
 * lines through submit and CadInputParser. Either path becomes a point, Enter, number or word for
 * whichever command set is running. syncDrawing runs first in most entry points so the selection,
 * snap index and commands follow the view's current drawing, and afterStep refreshes the prompt
 * after each step.
 */
#include "media/ui/CadInteraction.h"

#include "media/cad/CadDrawAids.h"
#include "media/cad/CadDrawing.h"
#include "media/cad/CadInputParser.h"
#include "media/cad/CadObjectSnap.h"
#include "media/cad/CadRenderer.h"
#include "media/ui/CadView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace lumora::media::ui {

using cad::CadInput;
using cad::CadInputParser;
using Want = CadDrawCommands::Want;

namespace {

// Only the numbers named here are on/off aids rather than commands; any other number gets an empty
// name, which isToggle relies on.
QString toggleName(int number)
{
    switch (number) {
    case 290: return QStringLiteral("端点捕捉");
    case 291: return QStringLiteral("中点捕捉");
    case 292: return QStringLiteral("圆心捕捉");
    case 293: return QStringLiteral("交点捕捉");
    case 294: return QStringLiteral("垂足捕捉");
    case 295: return QStringLiteral("正交");
    case 952: return QStringLiteral("栅格");
    case 953: return QStringLiteral("栅格捕捉");
    case 963: return QStringLiteral("对象捕捉");
    default: return QString();
    }
}

// The five object-snap toggles map to their mode bit; every other number gives 0, so startCommand
// and isChecked fall through to the remaining toggles.
int snapBit(int number)
{
    switch (number) {
    case 290: return cad::SnapEnd;
    case 291: return cad::SnapMid;
    case 292: return cad::SnapCentre;
    case 293: return cad::SnapIntersection;
    case 294: return cad::SnapPerpendicular;
    default: return 0;
    }
}

// Commands whose points are corners, picks or insertion points: ortho leaves them alone.
bool orthoApplies(int command)
{
    // By the command table these are rectangle, hatch, insert block, insert picture and make
    // block; every other command number gets ortho.
    return command != 212 && command != 246 && command != 252 && command != 253 && command != 257;
}

} // namespace

// Perpendicular snap starts off; end, middle, centre and intersection start on.
CadInteraction::CadInteraction(CadView *view, QObject *parent)
    : QObject(parent)
    , mView(view)
    , mSnapModes(cad::SnapEnd | cad::SnapMid | cad::SnapCentre | cad::SnapIntersection)
{
    // The command line is created without a parent; the destructor frees it only if the window
    // never took it over.
    mCommandLine = new QWidget;
    mCommandLine->setObjectName(QStringLiteral("cadCommandLine"));
    auto *column = new QVBoxLayout(mCommandLine);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    mHistory = new QPlainTextEdit;
    mHistory->setObjectName(QStringLiteral("cadHistory"));
    mHistory->setReadOnly(true);
    mHistory->setMaximumBlockCount(500);
    // Without focus, clicks in the history never take the keyboard away from the view or the
    // input.
    mHistory->setFocusPolicy(Qt::NoFocus);
    mHistory->setMinimumHeight(0);
    mHistory->setFrameShape(QFrame::NoFrame);
    mHistory->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(mHistory, 1);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(2, 0, 2, 0);
    mPrompt = new QLabel;
    mPrompt->setObjectName(QStringLiteral("cadPrompt"));
    mInput = new QLineEdit;
    mInput->setObjectName(QStringLiteral("cadInput"));
    mInput->setFrame(false);
    // The parser's length limit caps what can be typed, so parse never sees a longer line.
    mInput->setMaxLength(CadInputParser::kMaxLength);
    row->addWidget(mPrompt);
    row->addWidget(mInput, 1);
    column->addLayout(row);
    // On the input the filter catches Escape; on the command line it catches Resize to hide or
    // show the history.
    mInput->installEventFilter(this);
    mCommandLine->installEventFilter(this);
    // The field is cleared before submit so any refocusing or report inside submit starts from an
    // empty line.
    connect(mInput, &QLineEdit::returnPressed, this, [this] {
        const QString text = mInput->text();
        mInput->clear();
        submit(text);
    });

    // Both command sets write into the same history, and the modify commands read and clear the
    // one shared selection.
    mCommands.report = [this](const QString &line) { report(line); };
    mCommands.pickBoundary = [this](const QPointF &p) { return pickBoundary(p); };
    mModify.report = [this](const QString &line) { report(line); };
    mModify.selection = [this] { return mSelection.indices(); };
    mModify.clearSelection = [this] { mSelection.clear(); };
    // Every selection change repaints the view and tells the window the new indices.
    mSelection.onChanged = [this] {
        if (mView)
            mView->update();
        emit selectionChanged(mSelection.indices());
    };
    if (mView) {
        mView->installEventFilter(this);
        mView->setOverlay([this](QPainter &painter) { paintOverlay(painter); });
    }
    // syncDrawing runs before updatePrompt so the commands and the snap index know the view's
    // drawing from the start.
    syncDrawing();
    updatePrompt();
}

CadInteraction::~CadInteraction()
{
    if (mView) {
        mView->removeEventFilter(this);
        // The overlay is dropped so the view no longer calls a lambda holding this object once it
        // is gone.
        mView->setOverlay({});
    }
    // The command line belongs to the window once placed; free it only when it never was.
    if (mCommandLine && !mCommandLine->parent())
        delete mCommandLine;
}

QWidget *CadInteraction::commandLine() const
{
    return mCommandLine;
}

QString CadInteraction::prompt() const
{
    // A running modify command's prompt wins, then a drawing command's, else the idle prompt.
    if (mModify.active())
        return mModify.prompt();
    return mCommands.active() ? mCommands.prompt() : QStringLiteral("命令:");
}

void CadInteraction::syncDrawing()
{
    // The selection is pointed at the view's drawing on every call, even when nothing else
    // changes.
    cad::CadDrawing *drawing = mView ? mView->drawing() : nullptr;
    mSelection.setDrawing(drawing);
    // An unchanged drawing that already has its snap index, or no drawing at all, returns here, so
    // the frequent calls stay cheap; a change falls through to rewire everything.
    if (drawing == mSnapDrawing && (mSnap || !drawing))
        return;
    // Only this object's connections to the old drawing are cut, so its changed signal no longer
    // marks the new index dirty.
    if (mSnapDrawing)
        disconnect(mSnapDrawing, nullptr, this, nullptr);
    mSnapDrawing = drawing;
    mSnap.reset(drawing ? new cad::CadObjectSnap(*drawing) : nullptr);
    // The index is built lazily on the first snap or boundary pick, and any later change of the
    // drawing marks it stale again.
    mSnapDirty = true;
    if (drawing)
        connect(drawing, &cad::CadDrawing::changed, this, [this] { mSnapDirty = true; });
    mCommands.setDrawing(drawing);
    mModify.setDrawing(drawing);
}

bool CadInteraction::startCommand(int number)
{
    syncDrawing();
    if (isToggle(number)) {
        // The XOR flips one mode: with End and Mid on, 291 leaves End alone on.
        if (const int bit = snapBit(number))
            mSnapModes ^= bit;
        else if (number == 295)
            mOrtho = !mOrtho;
        else if (number == 952)
            mGrid = !mGrid;
        else if (number == 953)
            mGridSnap = !mGridSnap;
        else if (number == 963)
            mSnapsOn = !mSnapsOn;
        // isChecked is read after the flip, so the history shows the new state.
        report(QStringLiteral("<%1 %2>").arg(toggleName(number), isChecked(number) ? QStringLiteral("开")
                                                                                    : QStringLiteral("关")));
        if (mView)
            mView->update();
        emit stateChanged();
        return true;
    }
    if (CadModifyCommands::runs(number)) {
        // Drawing and modify commands exclude each other: the other set is cancelled before one
        // starts.
        mCommands.cancel();
        if (!mModify.start(number))
            return false;
        // Only a command that started is remembered; an empty line in submit repeats it, while
        // toggles are never remembered.
        mLastCommand = number;
        afterStep();
        emit stateChanged();
        return true;
    }
    if (!CadDrawCommands::runs(number))
        return false;
    mModify.cancel();
    if (!mCommands.start(number))
        return false;
    mLastCommand = number;
    updatePrompt();
    emit stateChanged();
    return true;
}

bool CadInteraction::isToggle(int number) const
{
    return !toggleName(number).isEmpty();
}

bool CadInteraction::isChecked(int number) const
{
    if (const int bit = snapBit(number))
        return mSnapModes & bit;
    switch (number) {
    case 295: return mOrtho;
    case 952: return mGrid;
    case 953: return mGridSnap;
    case 963: return mSnapsOn;
    default: return false;
    }
}

void CadInteraction::cancel()
{
    // The state is read before cancelling so stateChanged fires only when something was actually
    // running.
    const bool was = busy();
    mCommands.cancel();
    mModify.cancel();
    // A press or drag in progress is dropped too, so a later release does not select.
    mPressed = mDragging = false;
    mInput->clear();
    updatePrompt();
    if (was)
        emit stateChanged();
}

void CadInteraction::report(const QString &line)
{
    // Only report keeps the line as the last note shown before the prompt; the echo of typed input
    // goes through appendHistory alone.
    mLastNote = line;
    appendHistory(line);
}

void CadInteraction::appendHistory(const QString &line)
{
    mHistory->appendPlainText(line);
    // The newest line shows, however low the area is.
    mHistory->verticalScrollBar()->setValue(mHistory->verticalScrollBar()->maximum());
}

void CadInteraction::setGridSpacing(double spacing)
{
    // A spacing that is NaN, infinite, zero, negative or beyond the parser's coordinate range is
    // ignored and the old spacing stays.
    if (std::isfinite(spacing) && spacing > 0 && spacing < CadInputParser::kMaxCoordinate) {
        mGridSpacing = spacing;
        if (mView)
            mView->update();
    }
}

void CadInteraction::updatePrompt()
{
    // In an area too low for the history, the last message stands before the prompt.
    mPrompt->setText(mHistory->isHidden() && !mLastNote.isEmpty() ? mLastNote + QStringLiteral("  ") + prompt()
                                                                   : prompt());
    // Activating the layout applies the label's new width at once instead of at the next event
    // pass.
    mCommandLine->layout()->activate();
    // A text is typed in the command line itself, where the input method composes Chinese;
    // points go back to the view.
    const bool wantsText = mCommands.active() && mCommands.want() == Want::Text;
    const bool running = busy();
    // Focus moves only to a visible widget: to the input for a text step, back to the view
    // otherwise.
    if (wantsText && mInput->isVisible())
        mInput->setFocus();
    else if (!wantsText && mInput->hasFocus() && mView && mView->isVisible())
        mView->setFocus();
    if (!mView)
        return;
    if (running)
        mView->setCursor(Qt::CrossCursor);
    else
        mView->unsetCursor();
    // When idle no snap marker may linger from the last command.
    if (!running)
        mSnapShown = false;
    mView->update();
}

double CadInteraction::aperture() const
{
    // A fixed pixel radius becomes world units by dividing by pixels per unit: N pixels at scale 2
    // is N/2 units; 0 without a view or with a zero scale.
    return mView && mView->scale() > 0 ? kAperturePixels / mView->scale() : 0;
}

QPointF CadInteraction::effectivePoint(const QPointF &world)
{
    syncDrawing();
    mSnapShown = false;
    // The base point goes to the snap finder only when a running command has points, for snaps
    // that depend on where the segment starts.
    const bool based = busy() && pointCount() > 0;
    const QPointF base = basePoint();
    if (mSnapsOn && mSnapModes && mSnap) {
        // The snap index is rebuilt here only when the drawing changed since the last build.
        if (mSnapDirty) {
            mSnap->rebuild();
            mSnapDirty = false;
        }
        const cad::CadSnapResult hit = mSnap->find(world, aperture(), mSnapModes, based ? &base : nullptr);
        // A snap hit is returned as found; grid snap and ortho apply only when no snap is found.
        if (hit.found) {
            mSnapShown = true;
            mSnapShownMode = hit.mode;
            mSnapShownPoint = hit.point;
            return hit.point;
        }
    }
    QPointF p = world;
    // Grid snap comes before ortho, so ortho works on the point already on the grid.
    if (mGridSnap)
        p = cad::CadDrawAids::gridSnap(p, mGridSpacing);
    if (mOrtho && based && orthoApplies(command()))
        p = cad::CadDrawAids::ortho(base, p);
    return p;
}

void CadInteraction::givePoint(const QPointF &p)
{
    // A drawing command takes every point; otherwise the modify command's state decides between
    // adding to the selection, picking one entity, or a plain point.
    if (mCommands.active())
        mCommands.point(p);
    else if (mModify.selecting())
        mSelection.pick(p, pickTolerance(), false);
    else if (mModify.pickingEntity())
        mModify.entity(mSelection.entityAt(p, pickTolerance()));
    else
        mModify.point(p);
}

void CadInteraction::giveEnter()
{
    if (mCommands.active())
        mCommands.enter();
    else
        mModify.enter();
}

// After a step: the prompt, and the window's buttons when the command ended.
void CadInteraction::afterStep()
{
    updatePrompt();
    if (!busy())
        emit stateChanged();
}

double CadInteraction::pickTolerance() const
{
    return mView && mView->scale() > 0 ? kPickPixels / mView->scale() : 0;
}

void CadInteraction::setSelection(const QList<int> &indices)
{
    syncDrawing();
    mSelection.set(indices);
}

void CadInteraction::clearSelection()
{
    mSelection.clear();
}

void CadInteraction::selectAt(const QPointF &pressPixel, const QPointF &releasePixel, bool remove)
{
    syncDrawing();
    if (!mView)
        return;
    if (mDragging) {
        // To the right a window, to the left a crossing.
        const QRectF world(mView->pixelToWorld(pressPixel), mView->pixelToWorld(releasePixel));
        // Dragging left of the press makes a crossing, right a window; remove is set by Shift on
        // release.
        mSelection.area(world, releasePixel.x() < pressPixel.x(), remove);
    } else {
        // A click picks near the release point within the pick tolerance.
        mSelection.pick(mView->pixelToWorld(releasePixel), pickTolerance(), remove);
    }
    mPressed = mDragging = false;
    if (mModify.selecting())
        report(QStringLiteral("已选择 %1 个对象").arg(mSelection.indices().size()));
    mView->update();
}

void CadInteraction::submit(const QString &typed)
{
    syncDrawing();
    QString line = typed;
    // Trailing CR and LF are stripped so a pasted line ending does not reach the parser.
    while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    appendHistory(prompt() + QLatin1Char(' ') + line);
    mLastNote.clear();
    if (!busy()) {
        const CadInput in = CadInputParser::parse(line);
        // When idle an empty line repeats the last command, if there was one.
        if (in.kind == CadInput::Kind::Empty) {
            if (mLastCommand)
                startCommand(mLastCommand);
            return;
        }
        const int number = in.kind == CadInput::Kind::Word ? CadInputParser::commandNumber(in.word) : 0;
        if (number == 0)
            report(QStringLiteral("未知命令: \"%1\"").arg(line.trimmed()));
        else if (!startCommand(number) && !CadDrawCommands::runs(number))
            emit commandRequested(number);
        return;
    }
    // Text steps take the raw line unparsed, keeping spaces and commas; over 1000 characters asks
    // again, a blank line acts as Enter.
    if (mCommands.active() && mCommands.want() == Want::Text) {
        if (line.size() > 1000)
            report(QStringLiteral("输入过长, 请重新输入:"));
        else if (line.trimmed().isEmpty())
            mCommands.enter();
        else
            mCommands.text(line);
    } else {
        const CadInput in = CadInputParser::parse(line);
        // Without a base point, relative and polar input count from the origin.
        const QPointF base = hasBasePoint() ? basePoint() : QPointF();
        switch (in.kind) {
        case CadInput::Kind::Empty:
            giveEnter();
            break;
        case CadInput::Kind::Invalid:
            report(in.error);
            break;
        case CadInput::Kind::Point:
        case CadInput::Kind::Polar:
        case CadInput::Kind::Relative:
            givePoint(CadInputParser::resolve(in, base));
            break;
        case CadInput::Kind::Number:
            // Example: base (10,0), cursor (10,5), typed 3 gives direction (0,1) and the point
            // (10,3); with no cursor, or the cursor on the base, the distance runs along +x.
            if (want() == Want::Point && pointCount() > 0) {
                // A distance typed for a point goes from the last point towards the cursor.
                QPointF towards = mHasCursor ? mCursor : base + QPointF(1, 0);
                if (mOrtho && orthoApplies(command()))
                    towards = cad::CadDrawAids::ortho(base, towards);
                QPointF d = towards - base;
                const double len = std::hypot(d.x(), d.y());
                d = len > 0 ? d / len : QPointF(1, 0);
                givePoint(base + d * in.number);
            } else if (mCommands.active()) {
                mCommands.number(in.number);
            } else {
                mModify.number(in.number);
            }
            break;
        case CadInput::Kind::Word:
            if (mCommands.active())
                mCommands.word(in.word);
            else
                mModify.word(in.word);
            break;
        }
    }
    // Every step taken while busy ends with afterStep, so a finished command updates the window's
    // buttons.
    afterStep();
}

int CadInteraction::pickBoundary(const QPointF &world)
{
    syncDrawing();
    // Without a drawing and snap index no boundary can be found and -1 is returned.
    if (!mSnap || !mSnapDrawing)
        return -1;
    if (mSnapDirty) {
        mSnap->rebuild();
        mSnapDirty = false;
    }
    const QVector<cad::CadEntity> &entities = mSnapDrawing->entities();
    // A boundary is a circle or a polyline with flag bit 1 and at least three points.
    auto closed = [&entities](int i) {
        if (i < 0 || i >= entities.size())
            return false;
        const cad::CadEntity &e = entities[i];
        return e.kind == cad::CadKind::Circle || (e.kind == cad::CadKind::Polyline && (e.flags & 1) && e.points.size() >= 3);
    };
    // An outline whose edge is within the aperture of the point wins before any containment test.
    const int near = mSnap->entityNear(world, aperture(), closed);
    if (near >= 0)
        return near;
    // Inside: the smallest closed outline around the point (coordinates taken relative to it).
    int best = -1;
    double bestArea = 0;
    for (int i = 0; i < entities.size(); ++i) {
        if (!closed(i))
            continue;
        const cad::CadEntity &e = entities[i];
        double area;
        if (e.kind == cad::CadKind::Circle) {
            const QPointF d = QPointF(e.points.value(0).x, e.points.value(0).y) - world;
            if (std::hypot(d.x(), d.y()) > e.radius)
                continue;
            // Circles compare by true area; polylines below by bounding-box area, which is only a
            // size measure.
            area = 3.14159265358979 * e.radius * e.radius;
        } else {
            QPolygonF poly;
            for (const cad::CadVertex &v : e.points)
                poly.append(QPointF(v.x - world.x(), v.y - world.y()));
            if (!poly.containsPoint(QPointF(0, 0), Qt::OddEvenFill))
                continue;
            const QRectF box = poly.boundingRect();
            area = box.width() * box.height();
        }
        // The smallest outline around the point wins, and on equal areas the earlier index stays.
        if (best < 0 || area < bestArea) {
            best = i;
            bestArea = area;
        }
    }
    return best;
}

bool CadInteraction::typeIntoCommandLine(const QString &text, int key)
{
    // Only printable text goes to the input; keys with no text or control characters stay with the
    // view.
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // With nothing typed and no command running, + and - keep zooming the view.
    if (!busy() && mInput->text().isEmpty()
        && (key == Qt::Key_Plus || key == Qt::Key_Minus || key == Qt::Key_Equal || key == Qt::Key_Space))
        return false;
    // Typed characters go to the input even while the view has focus, so commands can be typed
    // without clicking there.
    mInput->insert(text);
    return true;
}

bool CadInteraction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mInput) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        return false;
    }
    if (watched == mCommandLine) {
        if (event->type() == QEvent::Resize) {
            const int line = mHistory->fontMetrics().lineSpacing();
            // The history shows only when there is room for the input plus two lines: an input 24
            // pixels high with 16-pixel lines needs 56 pixels.
            mHistory->setVisible(mCommandLine->height() >= mInput->sizeHint().height() + 2 * line);
            updatePrompt();
        }
        return false;
    }
    if (watched != mView)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *me = static_cast<QMouseEvent *>(event);
        mCursor = mView->pixelToWorld(me->position());
        mHasCursor = true;
        // The cursor is snapped only when a point or distance is wanted, so the rubber band
        // follows the point a click would give.
        if (busy() && (want() == Want::Point || want() == Want::Distance))
            mCursor = effectivePoint(mCursor);
        else
            mSnapShown = false;
        if (mPressed) {
            mDragPixel = me->position();
            const QPointF moved = mDragPixel - mPressPixel;
            // A drag starts once the press moved more than 4 pixels in x plus y, and stays a drag
            // until release.
            mDragging = mDragging || std::abs(moved.x()) + std::abs(moved.y()) > 4;
        }
        // Repaints happen only when something drawn follows the cursor.
        if (busy() || mGrid || mDragging)
            mView->update();
        return false;
    }
    case QEvent::MouseButtonPress: {
        const auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() == Qt::LeftButton && selectionClicks()) {
            // Selecting: the release decides between a click and a window.
            mPressed = true;
            mDragging = false;
            mPressPixel = mDragPixel = me->position();
            return true;
        }
        // Idle presses not taken for selection are left to the view.
        if (!busy())
            return false;
        if (me->button() == Qt::LeftButton) {
            if (want() == Want::Point || want() == Want::Distance)
                givePoint(effectivePoint(mView->pixelToWorld(me->position())));
            else if (mModify.pickingEntity())
                givePoint(mView->pixelToWorld(me->position()));
            afterStep();
            return true;
        }
        // The right button acts as Enter: the default, or the end of the command.
        if (me->button() == Qt::RightButton) {
            giveEnter();
            afterStep();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto *me = static_cast<QMouseEvent *>(event);
        // Only the release of a left press this filter took is handled.
        if (me->button() != Qt::LeftButton || !mPressed)
            return false;
        if (!mDragging)
            mDragPixel = me->position();
        selectAt(mPressPixel, me->position(), me->modifiers() & Qt::ShiftModifier);
        return true;
    }
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        switch (ke->key()) {
        case Qt::Key_Escape:
            if (!busy() && mInput->text().isEmpty()) {
                // Idle: Escape empties the selection.
                mPressed = mDragging = false;
                // The result of clearing is returned, so Escape with nothing selected still passes
                // to the view.
                return mSelection.clear();
            }
            cancel();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter: {
            const QString text = mInput->text();
            mInput->clear();
            submit(text);
            return true;
        }
        case Qt::Key_F3:
        case Qt::Key_F7:
        case Qt::Key_F8:
        case Qt::Key_F9:
            // The function keys CAD users toggle the aids with.
            startCommand(ke->key() == Qt::Key_F3 ? 963 : ke->key() == Qt::Key_F7 ? 952
                         : ke->key() == Qt::Key_F8 ? 295 : 953);
            return true;
        case Qt::Key_Backspace:
            // With nothing typed, Backspace is left to the view.
            if (mInput->text().isEmpty())
                return false;
            mInput->backspace();
            return true;
        default:
            // Ctrl and Alt combinations are left to the view and the window's shortcuts.
            if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                return false;
            return typeIntoCommandLine(ke->text(), ke->key());
        }
    }
    default:
        return false;
    }
}

void CadInteraction::paintOverlay(QPainter &painter)
{
    if (!mView)
        return;
    // Layers go from bottom to top: grid, selection, drag window, base line, rubber band, then the
    // snap marker.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double scale = mView->scale();
    // The grid is drawn only when its dots are at least 6 pixels apart on screen.
    if (mGrid && scale > 0 && mGridSpacing * scale >= 6) {
        // Grid dots over the visible part, at most 40,000 of them.
        const QPointF topLeft = mView->pixelToWorld(QPointF(0, 0));
        const QPointF bottomRight = mView->pixelToWorld(QPointF(mView->width(), mView->height()));
        const double x0 = std::ceil(topLeft.x() / mGridSpacing), x1 = std::floor(bottomRight.x() / mGridSpacing);
        // The y bounds come from the bottom then the top because world y rises upwards on screen;
        // with spacing 10 and x visible from -3 to 47, columns 0 to 4 are drawn.
        const double y0 = std::ceil(bottomRight.y() / mGridSpacing), y1 = std::floor(topLeft.y() / mGridSpacing);
        // 200 by 200 dots is still drawn; 201 by 200 draws no grid at all.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) <= 40000) {
            painter.setPen(QPen(QColor(160, 160, 160), 1));
            for (double i = x0; i <= x1; ++i)
                for (double j = y0; j <= y1; ++j)
                    painter.drawPoint(mView->worldToPixel(QPointF(i * mGridSpacing, j * mGridSpacing)));
        }
    }
    if (mSnapDrawing)
        mSelection.paint(painter, *mView);
    if (mDragging) {
        // A window is drawn solid, a crossing (to the left) dashed.
        const bool crossing = mDragPixel.x() < mPressPixel.x();
        painter.setPen(QPen(crossing ? QColor(0, 140, 0) : QColor(0, 90, 255), 1, crossing ? Qt::DashLine : Qt::SolidLine));
        painter.setBrush(crossing ? QColor(0, 200, 0, 30) : QColor(0, 90, 255, 30));
        painter.drawRect(QRectF(mPressPixel, mDragPixel).normalized());
    }
    if (mModify.active() && mModify.hasBasePoint() && mHasCursor) {
        // From the base point to the cursor: the move's vector, the angle's or the factor's arm.
        painter.setPen(QPen(QColor(90, 90, 90), 1, Qt::DashLine));
        painter.drawLine(mView->worldToPixel(mModify.basePoint()), mView->worldToPixel(mCursor));
    }
    if (busy() && mHasCursor && mSnapDrawing) {
        const QVector<cad::CadEntity> preview = mCommands.active() ? mCommands.preview(mCursor) : mModify.preview(mCursor);
        if (!preview.isEmpty()) {
            // The preview is drawn through a temporary drawing holding only its entities, with the
            // real layers so colours match.
            cad::CadDrawing band;
            band.entitiesRef() = preview;
            // Block definitions are copied only for insert block (252) and modify commands.
            if (mCommands.command() == 252 || mModify.active())
                band.blocksRef() = mSnapDrawing->blocks();
            band.layersRef() = mSnapDrawing->layers();
            const QPointF tl = mView->pixelToWorld(QPointF(0, 0));
            const QPointF br = mView->pixelToWorld(QPointF(mView->width(), mView->height()));
            cad::CadRenderOptions options;
            options.fillBackground = false;
            // The world rectangle runs from the bottom y to the top y since world y rises upwards.
            cad::CadRenderer(band).render(painter, QRectF(QPointF(tl.x(), br.y()), QPointF(br.x(), tl.y())),
                                          QRectF(0, 0, mView->width(), mView->height()), options);
        }
    }
    if (mSnapShown) {
        const QPointF c = mView->worldToPixel(mSnapShownPoint);
        painter.setPen(QPen(QColor(0, 170, 0), 2));
        painter.setBrush(Qt::NoBrush);
        const double r = 6;
        // Square for an end, triangle for a middle, circle for a centre, cross for an
        // intersection, and a right-angle sign for any other mode.
        switch (mSnapShownMode) {
        case cad::SnapEnd:
            painter.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
            break;
        case cad::SnapMid:
            painter.drawPolygon(QPolygonF{c + QPointF(0, -r), c + QPointF(r, r * 0.8), c + QPointF(-r, r * 0.8)});
            break;
        case cad::SnapCentre:
            painter.drawEllipse(c, r, r);
            break;
        case cad::SnapIntersection:
            painter.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
            painter.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
            break;
        default:
            painter.drawLine(c + QPointF(-r, r), c + QPointF(r, r));
            painter.drawLine(c + QPointF(-r, r), c + QPointF(-r, -r));
            painter.drawLine(c + QPointF(-r, 0), c + QPointF(0, 0));
            painter.drawLine(c + QPointF(0, 0), c + QPointF(0, r));
            break;
        }
    }
    painter.restore();
}

} // namespace lumora::media::ui
