#pragma once

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>

#include <functional>

namespace lumora {

// Pieces the sheet dialogs share: number boxes that take digits only and stay in range, the
// unit box of row heights and column widths, and the row of an acting and a closing button.
namespace SheetDialogParts {

inline QSpinBox *numberBox(int minimum, int maximum, int value, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(minimum, qMax(minimum, maximum));
    box->setValue(qBound(minimum, value, qMax(minimum, maximum)));
    return box;
}

// "0.1毫米" (size type 0) and "象素" (size type 1, the default).
inline QComboBox *unitBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItem(QStringLiteral("0.1毫米"));
    box->addItem(QStringLiteral("象素"));
    box->setCurrentIndex(1);
    return box;
}

inline QHBoxLayout *okCancel(QDialog *dialog, const QString &act, const QString &close,
                             const std::function<void()> &run)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *ok = new QPushButton(act, dialog);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(close, dialog);
    cancel->setObjectName(QStringLiteral("CloseButton"));
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(ok, &QPushButton::clicked, dialog, run);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

} // namespace SheetDialogParts

} // namespace lumora
