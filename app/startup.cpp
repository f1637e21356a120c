// The start-up sequence: the creation handler runs inside the window's
// construction, the show handler when the window is first shown.
#include "app/form_palms.h"

#include "app/settings_panel.h"
#include "app/startup_steps.h"
#include "config/fixed_choices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainterPath>

namespace vantro {

namespace {

QString FirstRowText(const Query &query, const QString &column)
{
    return query.Eof() ? QString() : query.FieldByName(column).AsText();
}

int SecondItemUnless(const QString &flag)
{
    return FlagSet(flag) ? 0 : 1;
}

} // namespace

void TFormPalms::FormCreate()
{
    web_.Create();
    ConnectAtStartUp(datasets_, services_.root, services_.prompts, [this] { FormClose(); });

    for (QLineEdit *field : controls_.addressFields + controls_.portFields)
        field->clear();
    datasets_.LogonP.Connect();

    scc4_ = ReadCompanyAndUpgradeSchema(datasets_, billOptions_);
    QApplication::setApplicationDisplayName(QStringLiteral("Interface Vantro Tablet"));

    panel_->FillSelectors(services_.printers.PrinterNames());
    controls_.Edit22->setText(QStringLiteral("7"));
    controls_.Edit28->setText(QStringLiteral("8"));
    if (RestorePrinterSettings(services_.root, settings_))
        panel_->ShowSettings();
    datasets_.LogonP.Connect();

    Query &permissions = datasets_.QAbrir;
    permissions.SetSql(QStringLiteral("select * from fechar"));
    permissions.Open();
    const QString mayClose = FirstRowText(permissions, QStringLiteral("FECHAR"));
    const QString mayReopen = FirstRowText(permissions, QStringLiteral("ABRIR"));
    permissions.Close();
    panel_->SelectItem(controls_.RadioGroup1, SecondItemUnless(mayClose));
    panel_->SelectItem(controls_.RadioGroup3, SecondItemUnless(mayReopen));

    Table &promotion = datasets_.Promocao;
    promotion.Open();
    const QString active = promotion.Eof() ? QString() : promotion.FieldByName(QStringLiteral("PROMOCAO")).AsText();
    panel_->SelectItem(controls_.RadioGroup2, SecondItemUnless(active));
}

void TFormPalms::FormShow()
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), 12.5, 12.5);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    update();

    web_.StartUp();

    const CompanyOptions options = ReadShowTimeOptions(datasets_, billOptions_);
    scc5_ = options.scc5;
    scc4_ = options.scc4;

    datasets_.Fechar.Open();
    datasets_.Promocao.Close();
}

} // namespace vantro
