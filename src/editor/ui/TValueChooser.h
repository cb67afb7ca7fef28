#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace lumora {

// The term chooser "请选择术语" (non-modal, one per editor window, at the screen's left edge 100
// pixels down): the value lines found for one key. "选取" (or a double click) hands the
// selected line on as the current cell's whole text and closes; "编辑" opens the project
// information on the key (when the program provides that dialog) and takes its lines
// afterwards; "关闭" closes.
class TValueChooser : public QDialog
{
    Q_OBJECT

public:
    explicit TValueChooser(QWidget *parent = nullptr);

    void bind(const QString &key, const QStringList &lines);
    QString key() const { return mKey; }
    QStringList lines() const;
    void showAtLeftEdge();
    QListWidget *list() const { return mList; }
    QPushButton *chooseButton() const { return mChoose; }
    QPushButton *editButton() const { return mEdit; }

signals:
    void chosen(const QString &text);

private:
    void choose();
    void edit();
    void updateButtons();

    QString mKey;
    QListWidget *mList = nullptr;
    QPushButton *mChoose = nullptr;
    QPushButton *mEdit = nullptr;
};

} // namespace lumora
