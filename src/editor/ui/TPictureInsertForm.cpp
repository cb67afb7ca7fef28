/*
 * Collects a picture file and placement choices, checks the file, and puts the picture into a
 * table either as an image inside each selected cell or as one floating picture. The constructor
 * builds and wires the widgets: editing or browsing the file refreshes the preview, and the radio
 * choices re-run updateEnabled. checkFile gates both the preview and the insertion. confirm
 * inserts into target when the editor has set it; otherwise it only accepts. A non-empty seal
 * folder fixes placement and size and fills the file from a list.
 */
#include "editor/ui/TPictureInsertForm.h"

#include "cell/TCell.h"
#include "media/TablePictureInsert.h"
#include "platform/MessageService.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace lumora {

namespace {

constexpr int kSealSize = 94;

// Builds a titled radio group whose button ids are the caption indexes, so checkedId() lines up
// with the Placement and Sizing enums or with positions 0–2. The QButtonGroup is returned through
// group and parented to the box.
QGroupBox *choiceGroup(const QString &title, const QStringList &captions, int checked,
                       QButtonGroup **group, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    *group = new QButtonGroup(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), box);
        (*group)->addButton(b, i);
        layout->addWidget(b);
        b->setChecked(i == checked);
    }
    return box;
}

} // namespace

TPictureInsertForm::TPictureInsertForm(QWidget *parent, const QString &sealFolder)
    : QDialog(parent), mSealFolder(sealFolder)
{
    setObjectName(QStringLiteral("PictureInsertForm"));
    setWindowTitle(isSealMode() ? QStringLiteral("盖章") : QStringLiteral("插入图片"));
    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("文件名:"), this));
    mFile = new QLineEdit(this);
    mFile->setObjectName(QStringLiteral("FileName"));
    mBrowse = new QPushButton(QStringLiteral("浏览"), this);
    fileRow->addWidget(mFile, 1);
    fileRow->addWidget(mBrowse);
    layout->addLayout(fileRow);

    auto *middle = new QHBoxLayout;
    if (isSealMode()) {
        mSeals = new QListWidget(this);
        mSeals->setObjectName(QStringLiteral("SealList"));
        const QStringList seals = QDir(mSealFolder).entryList(
            {QStringLiteral("*.svg"), QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
        mSeals->addItems(seals);
        middle->addWidget(mSeals);
        // Picking a seal puts its full path in the file box and refreshes the preview. An empty
        // name, such as when the list is cleared, is ignored.
        connect(mSeals, &QListWidget::currentTextChanged, this, [this](const QString &name) {
            if (!name.isEmpty())
                setFileName(QDir(mSealFolder).filePath(name));
        });
    }
    mPreview = new QLabel(this);
    mPreview->setObjectName(QStringLiteral("Preview"));
    mPreview->setFixedSize(200, 160);
    mPreview->setAlignment(Qt::AlignCenter);
    mPreview->setFrameShape(QFrame::StyledPanel);
    middle->addWidget(mPreview);
    auto *choices = new QGridLayout;
    choices->addWidget(choiceGroup(QStringLiteral("类型"), {QStringLiteral("插入到单元格内"), QStringLiteral("浮动在单元格外")},
                                   0, &mPlacement, this), 0, 0);
    mSizeGroup = choiceGroup(QStringLiteral("大小"), {QStringLiteral("原图长宽比"), QStringLiteral("原图尺寸"), QStringLiteral("拉伸填满")},
                             0, &mSizing, this);
    choices->addWidget(mSizeGroup, 0, 1);
    mVerticalGroup = choiceGroup(QStringLiteral("上下位置"), {QStringLiteral("靠上"), QStringLiteral("上下对中"), QStringLiteral("靠下")},
                                 1, &mVertical, this);
    mHorizontalGroup = choiceGroup(QStringLiteral("左右位置"), {QStringLiteral("左对齐"), QStringLiteral("左右对齐"), QStringLiteral("右对齐")},
                                   1, &mHorizontal, this);
    choices->addWidget(mVerticalGroup, 1, 0);
    choices->addWidget(mHorizontalGroup, 1, 1);
    middle->addLayout(choices);
    layout->addLayout(middle);

    auto *sizeRow = new QHBoxLayout;
    mWidth = new QLineEdit(this);
    mHeight = new QLineEdit(this);
    // Only whole numbers from 0 to 100000 are accepted. An empty field reads as 0 later, which
    // means the dimension was not given.
    for (QLineEdit *e : {mWidth, mHeight})
        e->setValidator(new QIntValidator(0, 100000, e));
    sizeRow->addWidget(new QLabel(QStringLiteral("图片宽:"), this));
    sizeRow->addWidget(mWidth);
    sizeRow->addWidget(new QLabel(QStringLiteral("图片高:"), this));
    sizeRow->addWidget(mHeight);
    layout->addLayout(sizeRow);
    auto *remind = new QLabel(QStringLiteral("提醒:如果原始图太大,请预先压缩文件尺寸, 过大文件会导操作缓慢."), this);
    remind->setWordWrap(true);
    layout->addWidget(remind);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确认"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(mBrowse, &QPushButton::clicked, this, &TPictureInsertForm::browse);
    connect(mFile, &QLineEdit::editingFinished, this, &TPictureInsertForm::showPreview);
    connect(mPlacement, &QButtonGroup::idClicked, this, &TPictureInsertForm::updateEnabled);
    connect(mSizing, &QButtonGroup::idClicked, this, &TPictureInsertForm::updateEnabled);
    connect(ok, &QPushButton::clicked, this, &TPictureInsertForm::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // This runs after the connections, so selecting row 0 fires the currentTextChanged handler and
    // loads the first seal. Placement is forced to Floating at kSealSize, and the file box and
    // placement buttons are locked.
    if (isSealMode()) {
        setPlacement(Floating);
        setFloatSize(kSealSize, kSealSize);
        mFile->setReadOnly(true);
        mBrowse->setEnabled(false);
        for (QAbstractButton *b : mPlacement->buttons())
            b->setEnabled(false);
        if (mSeals->count() > 0)
            mSeals->setCurrentRow(0);
    }
    // Matches the enabled states to the initial choices. InCell with KeepAspect enables the size
    // group but disables the position groups and the width and height fields.
    updateEnabled();
}

// Divides by the largest power of 1024 the value reaches and keeps two decimals. For example,
// 5,300,000 bytes / 1,048,576 ≈ 5.054 gives "5.05M". Below 1024, the raw integer is shown with B.
QString TPictureInsertForm::sizeText(qint64 bytes)
{
    const double b = double(bytes);
    if (b >= 1024.0 * 1024 * 1024)
        return QString::number(b / (1024.0 * 1024 * 1024), 'f', 2) + u'G';
    if (b >= 1024.0 * 1024)
        return QString::number(b / (1024.0 * 1024), 'f', 2) + u'M';
    if (b >= 1024.0)
        return QString::number(b / 1024.0, 'f', 2) + u'K';
    return QString::number(bytes) + u'B';
}

// Returns the message of the first check that fails, in this order: missing path, more than
// kMaxFileBytes, WMF/EMF, too many pixels, unreadable. An empty string means the file is
// acceptable.
QString TPictureInsertForm::checkFile(const QString &path)
{
    const QFileInfo info(path);
    if (path.trimmed().isEmpty() || !info.isFile())
        return QStringLiteral("请先选择文件");
    if (info.size() > kMaxFileBytes)
        return QStringLiteral("图形过大限制为5MB,请把缩小图形后再试,所选图形:") + sizeText(info.size());
    const QString suffix = info.suffix().toLower();
    QImageReader reader(path);
    const QByteArray format = reader.format().toLower();
    if (suffix == QLatin1String("wmf") || suffix == QLatin1String("emf") || format == "wmf" || format == "emf")
        return QStringLiteral("不能插入 %1 格式的图片,请先转换为 PNG 或 JPG 格式: ").arg(suffix.toUpper()) + path;
    // The size the header states is checked before anything is decoded: a small file may
    // claim a picture too large for memory.
    const QSize size = reader.size();
    // Widening to qint64 before multiplying keeps width × height from overflowing int. An invalid
    // size skips this test and falls through to canRead.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return QStringLiteral("图片尺寸过大 (%1×%2 像素),请缩小后再插入: ").arg(size.width()).arg(size.height()) + path;
    if (!reader.canRead())
        return QStringLiteral("不是可以读取的图片文件: ") + path;
    return QString();
}

// Passing locked as false does not re-enable a box that an earlier call locked. The preview is
// refreshed in either case.
void TPictureInsertForm::setFileName(const QString &path, bool locked)
{
    mFile->setText(path);
    if (locked) {
        mFile->setEnabled(false);
        mBrowse->setEnabled(false);
    }
    showPreview();
}

QString TPictureInsertForm::fileName() const
{
    return mFile->text().trimmed();
}

void TPictureInsertForm::setPlacement(Placement p)
{
    mPlacement->button(p)->setChecked(true);
    updateEnabled();
}

void TPictureInsertForm::setSizing(Sizing s)
{
    mSizing->button(s)->setChecked(true);
    updateEnabled();
}

void TPictureInsertForm::setPositions(int vertical, int horizontal)
{
    if (QAbstractButton *b = mVertical->button(qBound(0, vertical, 2)))
        b->setChecked(true);
    if (QAbstractButton *b = mHorizontal->button(qBound(0, horizontal, 2)))
        b->setChecked(true);
}

void TPictureInsertForm::setFloatSize(int width, int height)
{
    mWidth->setText(width > 0 ? QString::number(width) : QString());
    mHeight->setText(height > 0 ? QString::number(height) : QString());
}

void TPictureInsertForm::updateEnabled()
{
    const bool inCell = mPlacement->checkedId() == InCell;
    mSizeGroup->setEnabled(inCell);
    const bool positions = inCell && mSizing->checkedId() == Natural;
    mVerticalGroup->setEnabled(positions);
    mHorizontalGroup->setEnabled(positions);
    mWidth->setEnabled(!inCell);
    mHeight->setEnabled(!inCell);
}

void TPictureInsertForm::browse()
{
    const QString file = Msg::openFile(QStringLiteral("选择图片"), QFileInfo(fileName()).absolutePath(),
                                       QStringLiteral("图片文件|*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.svg;*.tif;*.tiff;*.webp|所有文件|*.*"));
    // A cancelled file dialog returns an empty string and leaves the current file as it was.
    if (file.isEmpty())
        return;
    setFileName(file);
}

// Clears the preview first, so a refused file leaves it empty. Outside seal mode, a readable
// header also overwrites width and height with the picture's pixel size, while seal mode keeps its
// fixed size.
void TPictureInsertForm::showPreview()
{
    mPreview->clear();
    const QString path = fileName();
    if (!checkFile(path).isEmpty())
        return;
    QImageReader reader(path);
    const QSize natural = reader.size();
    if (natural.isValid() && !isSealMode()) {
        mWidth->setText(QString::number(natural.width()));
        mHeight->setText(QString::number(natural.height()));
    }
    // Decodes straight at preview size while keeping proportions. For example, 1000×400 fits the
    // 200×160 label as 200×80.
    if (natural.isValid())
        reader.setScaledSize(natural.scaled(mPreview->size(), Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (!image.isNull())
        mPreview->setPixmap(QPixmap::fromImage(image));
}

// Checks the file, then the target, and records every change in one undo group, so a failed
// placement can be rolled back with a single Undo.
bool TPictureInsertForm::insertInto(cell::TCell &cell, int sheet, const QRect &selection, QString *error)
{
    const QString path = fileName();
    const QString problem = checkFile(path);
    if (!problem.isEmpty()) {
        if (error)
            *error = problem;
        return false;
    }
    if (selection.isEmpty() || sheet < 0 || sheet >= cell.GetTotalSheets()) {
        if (error)
            *error = QStringLiteral("请先选择单元格");
        return false;
    }
    cell.BeginUndoGroup(QStringLiteral("插入图片"));
    const int index = cell.AddImage(path);
    bool done = index >= 0;
    if (done && mPlacement->checkedId() == InCell) {
        // Sizing ids 0, 1 and 2 map to the styles 3, 4 and 1 passed to SetCellImage. The clamp
        // turns an unchecked group (-1) into index 0.
        static const int styles[] = {3, 4, 1};
        const int style = styles[qBound(0, mSizing->checkedId(), 2)];
        const int halign = mHorizontal->checkedId() + 1;
        const int valign = mVertical->checkedId() + 1;
        for (int row = selection.top(); row <= selection.bottom(); ++row)
            for (int col = selection.left(); col <= selection.right(); ++col) {
                int c1, r1, c2, r2;
                // The image is set only where the cell is the top-left corner of its merge range,
                // so a merged area inside the selection receives it once.
                cell.GetMergeRange(col, row, sheet, c1, r1, c2, r2);
                if (c1 == col && r1 == row)
                    cell.SetCellImage(col, row, sheet, index, style, halign, valign);
            }
    } else if (done) {
        const QString name = media::TablePictureInsert::nextFloatName(cell, selection.left(), selection.top(), sheet);
        done = cell.SetCellFloatImage(selection.left(), selection.top(), sheet, name, index) > 0;
        int x = 0, y = 0, w = 0, h = 0;
        if (done && cell.GetFloatImagePos(sheet, name, x, y, w, h) > 0) {
            // Typed sizes override the placed size. When both are given, both are used. When only
            // one is given, the other follows the placed proportions and never drops below 1:
            // placed 300×200 with width 150 gives a height of 200×150/300 = 100. When neither is
            // given, the placed size stays.
            const int wantW = mWidth->text().toInt(), wantH = mHeight->text().toInt();
            int newW = w, newH = h;
            if (wantW > 0 && wantH > 0) {
                newW = wantW;
                newH = wantH;
            } else if (wantW > 0 && w > 0) {
                newW = wantW;
                newH = qMax(1, int(qint64(h) * wantW / w));
            } else if (wantH > 0 && h > 0) {
                newH = wantH;
                newW = qMax(1, int(qint64(w) * wantH / h));
            }
            if (newW != w || newH != h)
                cell.MoveFloatImage(sheet, name, x, y, newW, newH);
        }
    }
    cell.EndUndoGroup();
    if (!done) {
        // Undo runs only when AddImage returned an index. A failed placement is reported as an
        // unreadable file.
        if (index >= 0)
            cell.Undo();
        if (error)
            *error = QStringLiteral("不是可以读取的图片文件: ") + path;
        return false;
    }
    return true;
}

// Without a target, the dialog just accepts and leaves insertion to the caller. If insertion
// fails, the message is shown and the dialog stays open.
void TPictureInsertForm::confirm()
{
    if (!target) {
        accept();
        return;
    }
    QString error;
    if (!insertInto(*target, targetSheet, targetSelection, &error)) {
        Msg::error(error);
        return;
    }
    accept();
}

} // namespace lumora
