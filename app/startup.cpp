// The start-up sequence: the creation handler runs inside the window's
// construction, the show handler when the window is first shown.
#include "app/main_window.h"

#include "app/settings_panel.h"
#include "app/startup_steps.h"
#include "config/fixed_choices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainterPath>

namespace vantro {

namespace {

int SecondItemUnless(const QString &flag)
{
    return FlagSet(flag) ? 0 : 1;
}

} // namespace

void MainWindow::StartUpAtCreation()
{
    web_.Create();
    try {
        ConnectAtStartUp(datasets_, services_.root, services_.prompts, [this] { RunCloseHandler(); });
        for (QLineEdit *field : controls_.addressFields + controls_.portFields)
            field->clear();
        scc4_ = ReadCompanyAndUpgradeSchema(datasets_, billOptions_);
    } catch (...) {
        // The rest of the start-up is skipped, but the print settings are
        // local: the first cycle that reaches the databases must send the
        // orders where they say, not to a destination "" or the default printer.
        RestorePrintSettings();
        throw;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("Interface Vantro Tablet"));
    RestorePrintSettings();

    Query &permissions = datasets_.permissionsQuery;
    permissions.SetSql(QStringLiteral("select * from fechar"));
    permissions.Open();
    const QString mayClose = permissions.FieldByName(QStringLiteral("FECHAR")).AsText();
    const QString mayReopen = permissions.FieldByName(QStringLiteral("ABRIR")).AsText();
    permissions.Close();
    panel_->SelectItem(controls_.closeBillChoice, SecondItemUnless(mayClose));
    panel_->SelectItem(controls_.reopenBillChoice, SecondItemUnless(mayReopen));

    Table &promotion = datasets_.Promocao;
    promotion.Open();
    const QString active = promotion.Eof() ? QString() : promotion.FieldByName(QStringLiteral("PROMOCAO")).AsText();
    panel_->SelectItem(controls_.promotionChoice, SecondItemUnless(active));
}

void MainWindow::RestorePrintSettings()
{
    panel_->FillSelectors(services_.printers.PrinterNames());
    controls_.feedLinesField->setText(QStringLiteral("7"));
    controls_.fontSizeField->setText(QStringLiteral("8"));
    if (RestorePrinterSettings(services_.root, settings_))
        panel_->ShowSettings();
}

void MainWindow::StartUpAtFirstShow()
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 12.5, 12.5);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    update();

    web_.StartUp();

    const CompanyOptions options = ReadShowTimeOptions(datasets_, billOptions_);
    scc5_ = options.scc5;
    scc4_ = options.scc4;
}

} // namespace vantro
