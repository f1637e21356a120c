#pragma once
// The settings panel: keeps the live print settings equal to what the
// controls show, runs the address-box and port-panel rules, hands the
// waiter permissions and the promotion on to be stored at each click, and
// saves the print settings.
#include "app/main_window_controls.h"
#include "config/install_root.h"
#include "config/panel_settings.h"
#include "config/platform.h"
#include "db/datasets.h"
#include "relay/phone_settings.h"

#include <QObject>
#include <QTimer>

namespace vantro {

class SettingsPanel final : public QObject {
    Q_OBJECT
public:
    SettingsPanel(const MainWindowControls &controls, PanelSettings &settings, Datasets &datasets,
                  const InstallRoot &root, Prompts &prompts, QObject *parent);

    // Puts the settings into the controls.
    void ShowSettings();
    // The installed printers, then the fixed destinations (the kitchen monitor
    // for kitchen selectors only); each selector's text stays.
    void FillSelectors(const QStringList &printers);
    // Chooses an item from the program (the start-up, before the window
    // shows); a change stores it at once on the window's connection. Errors
    // go to the caller.
    void SelectItem(RadioGroup *group, int index);
    // How the write of a clicked choice ended: its group takes clicks again;
    // after a failure it goes back to what the database holds and the error
    // is shown.
    void ShowPhoneSettingWritten(const vantro::PhoneSettingOutcome &outcome);
    // Confirmar/Gravar.
    void Save();

    QTimer *const addressRuleTimer; // address-box rule, once a selector had the focus

signals:
    // The settings changed: the relay takes them from its next cycle on.
    void Changed();
    // A person clicked a choice: it is written off the window's thread, its
    // group disabled until ShowPhoneSettingWritten.
    void PhoneSettingChosen(vantro::PhoneSetting setting, bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Bind();
    void ApplyAddressRule();
    void ApplyPortRule(const QString &selectorText);
    // Off the window's thread: a printer that does not answer would freeze it.
    void PrintTestPage(int printer);
    RadioGroup *GroupOf(PhoneSetting setting) const;
    PhoneSetting SettingOf(const RadioGroup *group) const;

    const MainWindowControls &c_;
    PanelSettings &settings_;
    Datasets &datasets_;
    const InstallRoot &root_;
    Prompts &prompts_;
    // Per PhoneSetting: the item the database holds, as far as the window knows.
    int storedItems_[3];
};

} // namespace vantro
