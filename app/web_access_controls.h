#pragma once
// The main window's controls that the phones' web server controller drives:
// the port field, the address label, the QR code and the on/off button.
#include "app/main_window_controls.h"
#include "phones/web_access.h"

namespace vantro {

class WebAccessControls final : public WebAccessView {
public:
    explicit WebAccessControls(const MainWindowControls &controls) : controls_(controls) {}

    QString PortText() const override;
    void SetPortText(const QString &port) override;
    void SetAddressLabel(const QString &text) override;
    void SetConnectionCode(const QString &url, const QrMatrix &code) override;
    void SetButtonLook(const WebButtonLook &look) override;

private:
    const MainWindowControls &controls_;
};

} // namespace vantro
