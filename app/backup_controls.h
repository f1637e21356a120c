#pragma once
// The backup printers' controls: a panel over the web area, opened from the
// "Reserva" button beside "Agrupar itens", with per destination selector a
// backup selector and its port field, and the failover and check seconds.
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace vantro {

struct BackupControls {
    QWidget *panel = nullptr;           // "BackupPanel", hidden until opened
    QToolButton *openButton = nullptr;  // "BackupButton"
    QList<QComboBox *> selectors;       // BackupSelector1..5, beside ComboBox1..5
    QList<QLabel *> marks;              // BackupMark1..5, beside a backup that cannot be used
    QList<QLineEdit *> portFields;      // BackupPort1..5
    QLineEdit *failoverField = nullptr; // "BackupAfter": seconds before failing over
    QLineEdit *checkField = nullptr;    // "PrinterCheckEvery": seconds between printer checks
};

BackupControls BuildBackupControls(QWidget *form);

} // namespace vantro
