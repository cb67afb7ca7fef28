#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace lumora {

// "选择组卷目录模板文件": chooses the volume-structured project template a new project is
// made from, among the ".psm" files of the volume folder.
class TFRSelectVolFile : public QDialog
{
    Q_OBJECT

public:
    explicit TFRSelectVolFile(const QStringList &files, QWidget *parent = nullptr);

    // The ".psm" files of `folder`, full paths in name order.
    static QStringList templatesIn(const QString &folder);

    // The chosen file; empty when none is selected.
    QString selectedFile() const;
    QListWidget *ListBox1() const { return mList; }

private:
    QListWidget *mList;
};

} // namespace lumora
