#pragma once
// A titled box with two exclusive choices, item 0 and item 1, that may start
// with neither chosen.
#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

namespace vantro {

class RadioGroup final : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &name, const QString &title, const QString &first, const QString &second, QWidget *parent);

    int ItemIndex() const; // -1 when neither is chosen
    QString ItemText() const;
    // Chooses an item (-1: neither) without emitting itemClicked.
    void SetItemIndex(int index);

signals:
    // The user chose the item that was not chosen before.
    void itemClicked(int index);

private:
    QButtonGroup *buttons_;
    QRadioButton *items_[2];
};

} // namespace vantro
