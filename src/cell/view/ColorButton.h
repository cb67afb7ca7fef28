#pragma once

#include <QPushButton>

class QComboBox;

namespace lumora::cell {

// A button showing a colour of the control (0x00BBGGRR, -1 the default colour). Its menu
// offers the default ("自动", or the text given) and the colour dialog; colorChanged tells of
// a new choice.
class ColorButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ColorButton(const QString &defaultText = QString(), QWidget *parent = nullptr);

    int color() const { return mColor; }
    void setColor(int color);

signals:
    void colorChanged(int color);

private:
    void choose();

    int mColor = -1;
    QString mDefaultText;
};

// The line styles of the control (1 … 9) in a combo box, each with its name.
void fillLineStyles(QComboBox *box);

} // namespace lumora::cell
