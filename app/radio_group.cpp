/*
 * Builds a styled group box holding two radio buttons in one exclusive QButtonGroup, reports the
 * user's choices through itemClicked and lets code set or clear the choice quietly.
 */
#include "app/radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace vantro {

RadioGroup::RadioGroup(const QString &name, const QString &title, const QString &first, const QString &second,
                       QWidget *parent)
    : QGroupBox(title, parent),
      buttons_(new QButtonGroup(this))
{
    setObjectName(name);
    // The style is scoped to this box's object name, so groups with different names don't restyle
    // each other's border or title.
    setStyleSheet(QStringLiteral("#%1 { background: rgb(247, 247, 247); border: 1px solid #9aa7ba; border-radius: 3px;"
                                 " margin-top: 7px; padding-top: 2px; }"
                                 "#%1::title { subcontrol-origin: margin; left: 7px; padding: 0 3px; }")
                      .arg(name));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 6, 2);
    layout->setSpacing(0);
    const QString texts[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        items_[i] = new QRadioButton(texts[i], this);
        items_[i]->setObjectName(name + QStringLiteral("Item%1").arg(i));
        buttons_->addButton(items_[i], i);
        layout->addWidget(items_[i]);
        // toggled fires for the button losing the check and for the one gaining it; only the
        // gaining one emits, so one switch yields one itemClicked.
        connect(items_[i], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked)
                emit itemClicked(i);
        });
    }
}

int RadioGroup::ItemIndex() const
{
    return items_[0]->isChecked() ? 0 : items_[1]->isChecked() ? 1 : -1;
}

QString RadioGroup::ItemText() const
{
    const int index = ItemIndex();
    return index < 0 ? QString() : items_[index]->text();
}

void RadioGroup::SetItemIndex(int index)
{
    if (index < 0) {
        // An exclusive group keeps one item checked.
        buttons_->setExclusive(false);
        for (QRadioButton *item : items_)
            item->setChecked(false);
        // Exclusivity returns at once, so a later click again unchecks the other item.
        buttons_->setExclusive(true);
        return;
    }
    // Blocking the chosen button's signals silences its toggled lambda; the other button's
    // toggled(false) still fires but emits nothing.
    const QSignalBlocker blocker(items_[index]);
    items_[index]->setChecked(true);
}

} // namespace vantro
