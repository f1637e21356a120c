// The start-up sequence: the creation handler runs inside the window's
// construction, the show handler when the window is first shown.
#include "app/form_palms.h"

#include "app/settings_panel.h"
#include "bill/item_grouping.h"
#include "config/config_files.h"
#include "db/connections.h"
#include "db/schema_upgrade.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainterPath>

namespace vantro {

namespace {

// NULL, or no row at all, reads as 0.
long long FirstRowInteger(const Query &query, const QString &column)
{
    return query.Eof() ? 0 : query.FieldByName(column).AsInteger();
}

QString FirstRowText(const Query &query, const QString &column)
{
    return query.Eof() ? QString() : query.FieldByName(column).AsText();
}

int SecondItemUnless(const QString &flag)
{
    return flag == QStringLiteral("S") ? 0 : 1;
}

} // namespace

void TFormPalms::FormCreate()
{
    web_.Create();
    SetDatabaseLogin(datasets_, LoadDatabaseLogin(services_.root));
    const QString serverAddress = ServerAddress(services_.root);
    SetDatabaseStrings(datasets_, services_.root, serverAddress);
    ConnectDatabases(datasets_, services_.root, serverAddress, services_.prompts, [this] { FormClose(); });

    for (QLineEdit *field : controls_.addressFields + controls_.portFields)
        field->clear();
    datasets_.LogonP.Connect();

    Query &empresa = datasets_.Empresa;
    empresa.Close();
    empresa.Clear();
    empresa.Add(QStringLiteral("select * from empresa"));
    empresa.Open();
    scc4_ = FirstRowInteger(empresa, QStringLiteral("SCC4"));
    billOptions_.establishmentName = ReadEstablishmentName(datasets_);

    RunSchemaUpgrade(datasets_, scc4_);
    QApplication::setApplicationDisplayName(QStringLiteral("Interface Vantro Tablet"));

    panel_->FillSelectors(services_.printers.PrinterNames());
    controls_.Edit22->setText(QStringLiteral("7"));
    controls_.Edit28->setText(QStringLiteral("8"));
    const LineFile saved = ReadLineFile(PrinterSettingsPath(services_.root));
    if (saved.exists) {
        ApplyPrinterSettings(saved.lines, settings_);
        panel_->ShowSettings();
    }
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

    Query &empresa = datasets_.Empresa;
    empresa.Open();
    scc5_ = FirstRowInteger(empresa, QStringLiteral("SCC5"));
    scc4_ = FirstRowInteger(empresa, QStringLiteral("SCC4"));
    billOptions_.mergeSwitch = MergeSwitch(scc5_);

    datasets_.Fechar.Open();
    datasets_.Promocao.Close();
}

} // namespace vantro
