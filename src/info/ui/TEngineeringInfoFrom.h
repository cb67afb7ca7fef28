#pragma once

#include <QDialog>
#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace lumora {

class TInfoServer;

// The engineering information dialog: the nine facts almost every form header needs, asked for
// right after a new project is made and stored as information items of one project item.
//
// Each field shows the first line of its item's value; the alternatives below it are kept when
// the field is written. A field whose item does not exist in the project is read-only (nothing
// would store it). "确认(&O)" writes the nine in one transaction and reads them back; when the
// write fails the message is shown and the dialog stays open with the typing.
class TEngineeringInfoFrom : public QDialog
{
    Q_OBJECT

public:
    // One field: its label, its control's name and the item it shows.
    struct Field {
        const char *label;
        const char *control;
        const char *item;
    };
    static const QList<Field> &fields();
    // The structure types offered ("框排架结构 " keeps its trailing space).
    static const QStringList &structureTypes();

    TEngineeringInfoFrom(TInfoServer &info, int pjid, QWidget *parent = nullptr);

    // The control of field `index` (a QLineEdit, or the structure-type QComboBox).
    QWidget *control(int index) const { return mControls.value(index); }
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

    // Writes the fields; true when they were stored (the dialog then closes with OK).
    bool confirm();

private:
    void readFields();
    QString text(int index) const;
    void setText(int index, const QString &text);

    TInfoServer &mInfo;
    int mPjid = 0;
    QList<QWidget *> mControls;
    QList<QString> mValues; // each item's whole value as read, for its alternatives
    QList<bool> mExists;
};

} // namespace lumora
