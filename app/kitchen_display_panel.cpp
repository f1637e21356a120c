/*
 * Lays out the kitchen display's panel in one column: a title, the QR code, the address text, the
 * screen count, the station list and the new-code button. It starts idle, with the button disabled
 * and zero screens shown. Follow connects it to a KitchenDisplayHost; from then on the host's
 * signals refresh the code, the count and the stations, and the button asks the host for a new
 * code. ShowUnavailable puts a reason in the address line instead.
 */
#include "app/kitchen_display_panel.h"

#include "address/qr_matrix.h"
#include "app/qr_image.h"
#include "display/server/kitchen_display_host.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantro {

KitchenDisplayPanel::KitchenDisplayPanel(QWidget *parent)
    : QWidget(parent),
      code_(new QLabel(this)),
      address_(new QLabel(this)),
      screens_(new QLabel(this)),
      stations_(new QLabel(this)),
      newCode_(new QPushButton(QStringLiteral("Novo código"), this))
{
    setObjectName(QStringLiteral("kitchenDisplayPanel"));
    code_->setObjectName(QStringLiteral("monitorCode"));
    address_->setObjectName(QStringLiteral("monitorAddress"));
    screens_->setObjectName(QStringLiteral("monitorScreens"));
    stations_->setObjectName(QStringLiteral("monitorStations"));
    // Rich text lets ShowStations colour the stations that no screen watches.
    stations_->setTextFormat(Qt::RichText);
    newCode_->setObjectName(QStringLiteral("newMonitorCode"));
    address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    address_->setWordWrap(true);
    // The button stays disabled until Follow gives it a host to renew the code.
    newCode_->setEnabled(false);
    auto *title = new QLabel(QStringLiteral("<b>Monitor da cozinha</b><br>Leia o código com a tela da cozinha."), this);
    title->setWordWrap(true);
    stations_->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(title);
    layout->addWidget(code_, 0, Qt::AlignHCenter);
    layout->addWidget(address_);
    layout->addWidget(screens_);
    layout->addWidget(stations_);
    layout->addWidget(newCode_, 0, Qt::AlignLeft);
    layout->addStretch(1);
    ShowScreens(0);
}

void KitchenDisplayPanel::Follow(KitchenDisplayHost &host)
{
    newCode_->setEnabled(true);
    connect(newCode_, &QPushButton::clicked, &host, &KitchenDisplayHost::RenewCode);
    // Qt removes this connection when either the host or this panel is destroyed, so the captured
    // host reference is not used after the host is gone.
    connect(&host, &KitchenDisplayHost::CodeChanged, this, [this, &host] { ShowAddress(host); });
    connect(&host, &KitchenDisplayHost::ScreensChanged, this, &KitchenDisplayPanel::ShowScreens);
    connect(&host, &KitchenDisplayHost::StationsChanged, this, &KitchenDisplayPanel::ShowStations);
    // Shows the current code at once, without waiting for the first CodeChanged.
    ShowAddress(host);
}

void KitchenDisplayPanel::ShowUnavailable(const QString &reason)
{
    address_->setText(QStringLiteral("Monitor da cozinha indisponível: ") + reason);
}

void KitchenDisplayPanel::ShowAddress(const KitchenDisplayHost &host)
{
    const QString url = host.PairingUrl();
    // A QR code is encoded from the pairing URL on every change and fitted to 180 by 180 pixels.
    code_->setPixmap(QPixmap::fromImage(FitQrImage(QrImage(EncodeQr(url)), QSize(180, 180))));
    code_->setToolTip(url);
    address_->setText(QStringLiteral("Endereço:\n%1\nParear:\n%2").arg(host.Address(), url));
}

void KitchenDisplayPanel::ShowScreens(int connected)
{
    screens_->setText(QStringLiteral("Telas conectadas: %1").arg(connected));
}

void KitchenDisplayPanel::ShowStations(const QList<StationWatchState> &stations)
{
    QStringList lines;
    for (const StationWatchState &station : stations) {
        // The station text is escaped before the colouring markup wraps it, so it cannot add
        // markup to the rich-text label.
        const QString line = StationSummary(station).toHtmlEscaped();
        lines << (station.Watched() ? line
                                    : QStringLiteral("<span style=\"color:#c00000\"><b>%1</b></span>").arg(line));
    }
    // An empty station list leaves the label blank.
    stations_->setText(lines.join(QStringLiteral("<br>")));
}

} // namespace vantro
