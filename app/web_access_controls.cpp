/*
 * Puts the web server's state into the window's own widgets: the port field's text is read and
 * written as is, the connection code becomes a pixmap with its URL as tooltip, and the button's
 * font, text colour and caption follow the look it is given.
 */
#include "app/web_access_controls.h"

#include "app/qr_image.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vantro {

QString WebAccessControls::PortText() const
{
    return controls_.webPortField->text();
}

void WebAccessControls::SetPortText(const QString &port)
{
    controls_.webPortField->setText(port);
}

void WebAccessControls::SetAddressLabel(const QString &text)
{
    controls_.addressLabel->setText(text);
}

void WebAccessControls::SetConnectionCode(const QString &url, const QrMatrix &code)
{
    controls_.connectionCode->setPixmap(QPixmap::fromImage(FitQrImage(QrImage(code))));
    controls_.connectionCode->setToolTip(url);
}

void WebAccessControls::SetButtonLook(const WebButtonLook &look)
{
    QPushButton *button = controls_.webButton;
    QFont font;
    // The look's family comes first; the two others take its place where it is not installed.
    font.setFamilies({QString::fromLatin1(WebButtonLook::kFontFamily), QStringLiteral("Liberation Sans"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(WebButtonLook::kFontPointSize);
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    // With no colour in the look, the text takes the application's window-text colour rather than
    // the button's current one, so a colour set by an earlier look does not linger.
    palette.setColor(QPalette::ButtonText, look.colour ? QColor(look.colour->red, look.colour->green, look.colour->blue)
                                                       : QApplication::palette().color(QPalette::WindowText));
    button->setPalette(palette);
    button->setText(look.caption);
}

} // namespace vantro
