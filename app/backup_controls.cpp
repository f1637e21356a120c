/*
 * Creates the backup-printer widgets as children of the given form, at fixed pixel positions, and
 * returns pointers to them in a BackupControls. The panel starts hidden, and its visibility
 * follows the checkable open button through a toggled connection. Each of the five rows, one per
 * destination label, gets a backup selector, a mark and a port field. The selectors and marks are
 * made by DestinationSelector and DestinationMark. Two seconds fields sit below the rows.
 */
#include "app/backup_controls.h"

#include "app/main_window_controls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace vantro {

namespace {

// Five labels, matching the five rows and the object-name suffixes 1 to 5.
const QString kRowLabels[5] = {
    QStringLiteral("Fechar Cupom"), QStringLiteral("Cozinha (1)"), QStringLiteral("Cozinha (2)"),
    QStringLiteral("Cozinha (3)"),  QStringLiteral("Cozinha (4)"),
};

// Sets the object name, which the panel's #BackupPanel style-sheet selector relies on, and the
// geometry. The widget is returned with its own type, so callers can keep using it.
template <typename Widget>
Widget *Named(Widget *widget, const QString &name, const QRect &geometry)
{
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

BackupControls BuildBackupControls(QWidget *form)
{
    BackupControls c;
    c.openButton = Named(new QToolButton(form), QStringLiteral("BackupButton"), QRect(600, 246, 80, 20));
    c.openButton->setText(QStringLiteral("Reserva..."));
    c.openButton->setCheckable(true);
    c.openButton->setToolTip(QStringLiteral("Impressoras reserva"));

    c.panel = Named(new QWidget(form), QStringLiteral("BackupPanel"), QRect(244, 52, 222, 338));
    c.panel->setStyleSheet(
        QStringLiteral("#BackupPanel { background: #fdfdf4; border: 1px solid #6d7f9c; border-radius: 6px; }"));
    // Without WA_StyledBackground, a plain QWidget does not paint the style sheet's background and
    // border.
    c.panel->setAttribute(Qt::WA_StyledBackground);
    c.panel->hide();
    auto *title = new QLabel(QStringLiteral("Impressora reserva"), c.panel);
    title->setGeometry(8, 4, 206, 18);
    title->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    for (int n = 0; n < 5; ++n) {
        // Rows are 50 pixels apart, each with its port field 24 pixels below the selector. Row 4
        // starts at 224 and its port field at 248, which clears the seconds fields at 278.
        const int top = 24 + n * 50;
        (new QLabel(kRowLabels[n], c.panel))->setGeometry(8, top, 80, 22);
        c.selectors << DestinationSelector(c.panel, QStringLiteral("BackupSelector%1").arg(n + 1),
                                           QRect(88, top, 112, 22));
        c.marks << DestinationMark(c.panel, QStringLiteral("BackupMark%1").arg(n + 1), QPoint(202, top + 3));
        c.portFields << Named(new QLineEdit(c.panel), QStringLiteral("BackupPort%1").arg(n + 1),
                              QRect(88, top + 24, 126, 22));
        c.portFields.back()->setPlaceholderText(QStringLiteral("porta"));
    }
    (new QLabel(QStringLiteral("Segundos até a reserva"), c.panel))->setGeometry(8, 278, 150, 22);
    c.failoverField = Named(new QLineEdit(c.panel), QStringLiteral("BackupAfter"), QRect(162, 278, 52, 22));
    (new QLabel(QStringLiteral("Verificar a cada (s)"), c.panel))->setGeometry(8, 306, 150, 22);
    c.checkField = Named(new QLineEdit(c.panel), QStringLiteral("PrinterCheckEvery"), QRect(162, 306, 52, 22));
    // The panel is shown while the button is checked and hidden when it is unchecked.
    QObject::connect(c.openButton, &QToolButton::toggled, c.panel, &QWidget::setVisible);
    return c;
}

} // namespace vantro
