/*
 * Keeps the live print settings and the panel's controls in step. Bind connects each control so
 * that a finished edit writes its text straight into the matching settings field, refreshes the
 * marks and emits Changed. ShowSettings and ReadControls copy the whole set between settings and
 * controls, one direction each. FillSelectors rebuilds every selector's items and remembers the
 * installed printers that MarkText checks against. Phone-choice clicks leave through
 * PhoneSettingChosen and come back through ShowPhoneSettingWritten, which keeps storedItems_ in
 * line with the database.
 */
#include "app/settings_panel.h"

#include "app/radio_group.h"
#include "config/backup_settings.h"
#include "config/config_files.h"
#include "config/fixed_choices.h"
#include "config/text.h"
#include "print/dispatch.h"
#include "print/test_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QThread>
#include <QToolButton>

#include <memory>

namespace vantro {

namespace {

const QString kSaved = QStringLiteral("   Configuração Gravada ....     ");

// What a selector's mark says; empty when its destination is fine.
QString MarkText(const Destination &destination, const std::optional<QStringList> &installed)
{
    // A refusal wins over every other check: its own text is the mark, whatever the destination's
    // kind.
    if (destination.Refused())
        return destination.refusal;
    // No mark for a non-printer destination, an empty text, or before FillSelectors ran (installed
    // is then empty, so nothing is known to compare with); the match ignores case, so "epson"
    // matches "EPSON".
    if (destination.kind != DestinationKind::Printer || destination.text.isEmpty() || !installed
        || installed->contains(destination.text, Qt::CaseInsensitive))
        return {};
    return QStringLiteral("Impressora \"%1\" não instalada neste computador").arg(destination.text);
}

} // namespace

SettingsPanel::SettingsPanel(const MainWindowControls &controls, PanelSettings &settings, Datasets &datasets,
                             const InstallRoot &root, Prompts &prompts, QObject *parent)
    : QObject(parent),
      addressRuleTimer(new QTimer(this)),
      c_(controls),
      backup_(BuildBackupControls(controls.portPanel->parentWidget())),
      settings_(settings),
      datasets_(datasets),
      root_(root),
      prompts_(prompts),
      storedItems_{controls.closeBillChoice->ItemIndex(), controls.reopenBillChoice->ItemIndex(),
                   controls.promotionChoice->ItemIndex()}
{
    addressRuleTimer->setObjectName(QStringLiteral("Timer1"));
    // The timer repeats every 400 ms, since it is not single-shot, until Save stops it.
    addressRuleTimer->setInterval(400);
    connect(addressRuleTimer, &QTimer::timeout, this, &SettingsPanel::ApplyAddressRule);
    // Bind before ShowSettings, so the texts are shown with the connections already in place.
    Bind();
    ShowSettings();
}

void SettingsPanel::BindFinishedEdit(QLineEdit *edit, QString &value)
{
    // value refers to a field of settings_ itself, so the lambda writes into the live settings;
    // editingFinished comes on Enter or when the field loses the focus, not on each keystroke.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, &value] {
        value = edit->text();
        Finished();
    });
}

// A choice from the list or a typed text once its edit is finished.
void SettingsPanel::BindSelector(QComboBox *selector, QString &value)
{
    const auto take = [this, selector, &value] {
        value = selector->currentText();
        Finished();
    };
    // activated comes only from a person's choice in the list, not from setCurrentText, so showing
    // or refilling the selectors writes nothing back.
    connect(selector, &QComboBox::activated, this, take);
    connect(selector->lineEdit(), &QLineEdit::editingFinished, this, take);
}

void SettingsPanel::Bind()
{
    // Five slots: n is the same position in every control array and every settings array.
    for (int n = 0; n < 5; ++n) {
        QComboBox *selector = c_.selectors[n];
        BindSelector(selector, settings_.destinations[n]);
        selector->installEventFilter(this);
        BindFinishedEdit(c_.portFields[n], settings_.portPaths[n]);
        BindFinishedEdit(c_.addressFields[n], settings_.networkAddresses[n]);
        // n is captured by value, so each button tests its own slot.
        connect(c_.testPortButtons[n], &QToolButton::clicked, this, [this, n] { PrintTestPage(n); });
    }
    for (int n = 0; n < 5; ++n) {
        BindSelector(backup_.selectors[n], settings_.backupDestinations[n]);
        BindFinishedEdit(backup_.portFields[n], settings_.backupPortPaths[n]);
    }
    BindFinishedEdit(backup_.failoverField, settings_.failoverSeconds);
    BindFinishedEdit(backup_.checkField, settings_.checkSeconds);
    BindFinishedEdit(c_.feedLinesField, settings_.feedLines);
    BindFinishedEdit(c_.fontSizeField, settings_.fontSize);
    connect(c_.groupItemsBox, &QCheckBox::toggled, this, [this](bool checked) {
        settings_.groupItems = checked;
        Finished();
    });

    for (RadioGroup *group : {c_.closeBillChoice, c_.promotionChoice, c_.reopenBillChoice}) {
        // The click does not touch settings_: the group is disabled until the write's outcome
        // returns, and item 0 stands for on.
        connect(group, &RadioGroup::itemClicked, this, [this, group](int index) {
            group->setEnabled(false);
            emit PhoneSettingChosen(SettingOf(group), index == 0);
        });
    }
}

void SettingsPanel::ShowSettings()
{
    for (int n = 0; n < 5; ++n) {
        c_.selectors[n]->setCurrentText(settings_.destinations[n]);
        c_.portFields[n]->setText(settings_.portPaths[n]);
        c_.addressFields[n]->setText(settings_.networkAddresses[n]);
        backup_.selectors[n]->setCurrentText(settings_.backupDestinations[n]);
        backup_.portFields[n]->setText(settings_.backupPortPaths[n]);
    }
    backup_.failoverField->setText(settings_.failoverSeconds);
    backup_.checkField->setText(settings_.checkSeconds);
    c_.feedLinesField->setText(settings_.feedLines);
    c_.fontSizeField->setText(settings_.fontSize);
    // Unlike the setText calls above, which emit no finished-edit signal, setChecked emits toggled
    // when the state changes, so this line can run Finished and emit Changed.
    c_.groupItemsBox->setChecked(settings_.groupItems);
    ShowMarks();
}

// Copies every control at once, so text that was typed but never finished also counts; Save uses
// it before writing.
void SettingsPanel::ReadControls()
{
    for (int n = 0; n < 5; ++n) {
        settings_.destinations[n] = c_.selectors[n]->currentText();
        settings_.portPaths[n] = c_.portFields[n]->text();
        settings_.networkAddresses[n] = c_.addressFields[n]->text();
        settings_.backupDestinations[n] = backup_.selectors[n]->currentText();
        settings_.backupPortPaths[n] = backup_.portFields[n]->text();
    }
    settings_.failoverSeconds = backup_.failoverField->text();
    settings_.checkSeconds = backup_.checkField->text();
    settings_.feedLines = c_.feedLinesField->text();
    settings_.fontSize = c_.fontSizeField->text();
    settings_.groupItems = c_.groupItemsBox->isChecked();
}

void SettingsPanel::Finished()
{
    ShowMarks();
    emit Changed();
}

void SettingsPanel::ShowMarks()
{
    // Marks come from the routing built out of settings_, not from the controls, so a half-typed
    // text is only marked once finished.
    const Routing routing = CurrentRouting();
    const auto show = [](QLabel *mark, const QString &text) {
        mark->setToolTip(text);
        mark->setVisible(!text.isEmpty());
    };
    for (int n = 0; n < 5; ++n) {
        show(c_.destinationMarks[n], MarkText(routing.destinations[n], installedPrinters_));
        const std::optional<Destination> &backup = routing.backups[std::size_t(n)];
        // A slot with no routed backup gets an empty text, which hides its mark.
        show(backup_.marks[n], backup ? MarkText(*backup, installedPrinters_) : QString());
    }
}

void SettingsPanel::FillSelectors(const QStringList &printers)
{
    for (int n = 0; n < 5; ++n) {
        // n > 0 gives every slot but the first the other set of fixed texts.
        const QStringList items = printers + FixedDestinationTexts(n > 0);
        // A backup may be none: an empty first item.
        for (QComboBox *selector : {c_.selectors[n], backup_.selectors[n]}) {
            // clear() would lose the selector's text, so it is kept and put back as edit text with
            // no item selected; a saved printer that is no longer installed thus stays shown
            // though no item matches it.
            const QString text = selector->currentText();
            selector->clear();
            // Only the backup selector gets the extra empty first item.
            selector->addItems(selector == c_.selectors[n] ? items : QStringList{QString()} + items);
            selector->setCurrentIndex(-1);
            selector->setEditText(text);
        }
    }
    // Kept only after the selectors were refilled; from here on MarkText compares printer names.
    installedPrinters_ = printers;
    ShowMarks();
}

bool SettingsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Any selector's focus starts the timer once; it is not restarted while running and only Save
    // stops it.
    if (event->type() == QEvent::FocusIn && !addressRuleTimer->isActive()) {
        addressRuleTimer->start();
    } else if (event->type() == QEvent::FocusOut) {
        // Opening the selector's own list is not leaving it.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            ApplyPortRule(static_cast<QComboBox *>(watched)->currentText());
    }
    // The base result is returned, so the event still reaches the selector.
    return QObject::eventFilter(watched, event);
}

void SettingsPanel::ApplyAddressRule()
{
    bool anyShown = false;
    for (int n = 0; n < 5; ++n) {
        // Only the prefix is tested, case-sensitively: "PS 2" shows the box, "ps 2" does not.
        const bool show = c_.selectors[n]->currentText().startsWith(QStringLiteral("PS"));
        c_.addressBoxes[n]->setVisible(show);
        anyShown = anyShown || show;
    }
    // The panel only carries the boxes; empty, it would cover the code for nothing.
    c_.addressPanel->setVisible(anyShown);
}

void SettingsPanel::ApplyPortRule(const QString &selectorText)
{
    // This only shows the panel; hiding it again is left to Save.
    if (KindOf(selectorText) == DestinationKind::Port)
        c_.portPanel->show();
}

void SettingsPanel::PrintTestPage(int printer)
{
    struct Outcome {
        QString error;
        QString warning;
    };
    QToolButton *button = c_.testPortButtons[printer];
    // The button stays disabled until the thread ends, so one slot never has two test writes at
    // once.
    button->setEnabled(false);
    const QString path = c_.portFields[printer]->text();
    // Shared by the thread, which writes it, and the finished handler, which reads it only after
    // the thread has ended.
    auto outcome = std::make_shared<Outcome>();
    QThread *sender = QThread::create([path, outcome] {
        // A std::exception becomes the error text; a warning from a write that worked is kept
        // alongside the success.
        try {
            outcome->warning = WriteToPort(path, TestPageLines(path)).warning;
        } catch (const std::exception &error) {
            outcome->error = QString::fromUtf8(error.what());
        }
    });
    // With this as context the handler runs on the panel's thread, where the prompts and the
    // button may be touched.
    connect(sender, &QThread::finished, this, [this, button, sender, outcome, path] {
        // deleteLater, not delete: the thread object is still emitting finished.
        sender->deleteLater();
        button->setEnabled(true);
        if (!outcome->error.isEmpty())
            prompts_.Error(outcome->error);
        else
            prompts_.Message(QStringLiteral("Página de teste enviada para %1").arg(path)
                             + (outcome->warning.isEmpty() ? QString() : QStringLiteral(". ") + outcome->warning));
    });
    sender->start();
}

RadioGroup *SettingsPanel::GroupOf(PhoneSetting setting) const
{
    // SettingOf is the inverse; both send any group or setting other than the two bill permissions
    // to the promotion.
    switch (setting) {
    case PhoneSetting::WaiterMayClose:
        return c_.closeBillChoice;
    case PhoneSetting::WaiterMayReopen:
        return c_.reopenBillChoice;
    case PhoneSetting::Promotion:
        break;
    }
    return c_.promotionChoice;
}

PhoneSetting SettingsPanel::SettingOf(const RadioGroup *group) const
{
    return group == c_.closeBillChoice    ? PhoneSetting::WaiterMayClose
           : group == c_.reopenBillChoice ? PhoneSetting::WaiterMayReopen
                                          : PhoneSetting::Promotion;
}

void SettingsPanel::SelectItem(RadioGroup *group, int index)
{
    // Re-selecting the item the group already shows stores nothing and leaves storedItems_ as it
    // was.
    if (group->ItemIndex() == index)
        return;
    group->SetItemIndex(index);
    const PhoneSetting setting = SettingOf(group);
    storedItems_[int(setting)] = index; // as just read from the database
    StorePhoneSetting(datasets_.LogonP, setting, index == 0);
}

void SettingsPanel::ShowPhoneSettingWritten(const PhoneSettingOutcome &outcome)
{
    RadioGroup *group = GroupOf(outcome.setting);
    int &stored = storedItems_[int(outcome.setting)];
    group->setEnabled(true);
    // On success the stored item follows what was written: on is item 0, off is item 1.
    if (outcome.error.isEmpty()) {
        stored = outcome.on ? 0 : 1;
        return;
    }
    // Showing the choice that was not stored would tell the staff the phones follow it.
    if (outcome.held)
        stored = *outcome.held ? 0 : 1;
    group->SetItemIndex(stored);
    prompts_.Error(outcome.error);
}

void SettingsPanel::Save()
{
    // With the panels closed and the timer stopped, the address rule runs again only after a
    // selector next gets the focus.
    c_.portPanel->hide();
    for (QWidget *box : c_.addressBoxes)
        box->hide();
    c_.addressPanel->hide();
    backup_.openButton->setChecked(false);
    addressRuleTimer->stop();
    // A feed-lines text that is not a whole number is saved as 7.
    if (!WholeNumber(c_.feedLinesField->text()))
        c_.feedLinesField->setText(QStringLiteral("7"));
    ReadControls();
    // What the controls show counts even when the file cannot be written.
    const auto handOver = qScopeGuard([this] { Finished(); });
    // If either save throws, the guard still runs Finished, the exception goes on to the caller,
    // and neither ShowSettings nor the saved message runs.
    SavePrinterSettings(root_, settings_);
    SaveBackupSettings(root_, settings_);
    ShowSettings(); // the seconds as saved
    prompts_.Message(kSaved);
}

} // namespace vantro
