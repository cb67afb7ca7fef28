#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace lumora::lots {

// "设置分部分项名称及对应表格ID": the name and summary table ID the maintenance commands write
// into the inspection-lot templates. Filled with the focused node (caption, ID); the name is
// extracted from the caption between the start and end markers and recomputed whenever a
// marker changes. "不修改" beside the name or the ID keeps that column.
class TFR_FenBuFenXiangNameSet : public QDialog
{
    Q_OBJECT
public:
    explicit TFR_FenBuFenXiangNameSet(QWidget *parent = nullptr);
    void setNode(const QString &caption, int id);
    QString name() const;
    int tableId() const; // 0 when not a number
    bool keepName() const;
    bool keepId() const;
    void setStartMarker(const QString &marker);
    void setEndMarker(const QString &marker);

private:
    void recompute();

    QString mCaption;
    QLabel *mCaptionLabel = nullptr, *mIdLabel = nullptr;
    QLineEdit *mTableId = nullptr, *mName = nullptr, *mStart = nullptr, *mEnd = nullptr;
    QComboBox *mStartChoice = nullptr, *mEndChoice = nullptr;
    QCheckBox *mChinese = nullptr, *mKeepName = nullptr, *mKeepId = nullptr;
};

} // namespace lumora::lots
