#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace lumora {

// The picture page of the editor window: one picture file, scaled to fit the page with its
// aspect ratio kept and centred on the workspace colour. Pictures are decoded with a bound on
// their size; a missing or damaged file is reported and the previous picture stays.
class PictureFitView : public QWidget
{
    Q_OBJECT

public:
    // Pictures with more pixels than this are refused (about a 100-megapixel photograph).
    static constexpr qint64 kMaxPixels = 120LL * 1000 * 1000;

    explicit PictureFitView(QWidget *parent = nullptr);

    // Shows the picture file. The name is kept in PicFileName even when it cannot be shown.
    // A missing file gives "没有找到文件:" and the name; an unreadable one a message saying
    // so; both return false and keep the picture shown before.
    bool ShowPic(const QString &fileName);

    QString PicFileName;
    const QImage &image() const { return mImage; }
    // Where the picture is drawn in the widget at its present size; empty without a picture.
    QRect imageRect() const;

    // Decodes a picture file within the size bound; a null image with `error` otherwise.
    static QImage decode(const QString &fileName, QString *error);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage mImage;
    QPixmap mScaled;  // the picture at the size last drawn, so repaints do not rescale it
};

} // namespace lumora
