#pragma once
// The settings panel: takes a control's text into the live print settings
// once its edit is finished (a choice from a list, Enter, leaving the field)
// or saved, never half-typed; marks each selector whose destination cannot be
// used or names no installed printer; runs the address-box and port-panel
// rules, hands the waiter permissions and the promotion on to be stored at
// each click, and
// saves the print settings.
#include "app/backup_controls.h"
#include "app/main_window_controls.h"
#include "config/install_root.h"
#include "config/panel_settings.h"
#include "config/platform.h"
#include "config/routing.h"
#include "db/datasets.h"
#include "relay/phone_settings.h"

#include <QObject>
#include <QTimer>

#include <optional>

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
    // The routing of the settings as they are now.
    Routing CurrentRouting() const { return MakeRouting(settings_); }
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
    // An edit was finished or saved: the relay takes the settings from its
    // next cycle on.
    void Changed();
    // A person clicked a choice: it is written off the window's thread, its
    // group disabled until ShowPhoneSettingWritten.
    void PhoneSettingChosen(vantro::PhoneSetting setting, bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Bind();
    void BindFinishedEdit(QLineEdit *edit, QString &value);
    void BindSelector(QComboBox *selector, QString &value);
    // The edit of a control is done: its text counts.
    void Finished();
    void ReadControls();
    void ShowMarks();
    void ApplyAddressRule();
    void ApplyPortRule(const QString &selectorText);
    // Off the window's thread: a printer that does not answer would freeze it.
    void PrintTestPage(int printer);
    RadioGroup *GroupOf(PhoneSetting setting) const;
    PhoneSetting SettingOf(const RadioGroup *group) const;

    const MainWindowControls &c_;
    const BackupControls backup_;
    PanelSettings &settings_;
    Datasets &datasets_;
    const InstallRoot &root_;
    Prompts &prompts_;
    // Per PhoneSetting: the item the database holds, as far as the window knows.
    int storedItems_[3];
    std::optional<QStringList> installedPrinters_; // known once the selectors were filled
};

} // namespace vantro
