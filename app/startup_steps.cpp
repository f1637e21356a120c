/*
 * Each step reads the install files or the empresa table and writes into the datasets, settings or
 * bill options it is given. The window's creation handler runs ConnectAtStartUp,
 * ReadCompanyAndUpgradeSchema and then RestorePrinterSettings; its show handler runs
 * ReadShowTimeOptions.
 */
#include "app/startup_steps.h"

#include "bill/item_grouping.h"
#include "config/backup_settings.h"
#include "config/config_files.h"
#include "config/database_login.h"
#include "db/connections.h"
#include "upgrade/schema_upgrade.h"

namespace vantro {

void ConnectAtStartUp(Datasets &datasets, const InstallRoot &root, Prompts &prompts,
                      const std::function<void()> &closeHandler)
{
    SetDatabaseLogin(datasets, LoadDatabaseLogin(root));
    // The address is read once and given to both following calls, so the strings and the
    // connections use the same one.
    const QString serverAddress = ServerAddress(root);
    SetDatabaseStrings(datasets, root, serverAddress);
    ConnectDatabases(datasets, root, serverAddress, prompts, closeHandler);
}

long long ReadCompanyAndUpgradeSchema(Datasets &datasets, BillOptions &bill)
{
    Query &empresa = datasets.Empresa;
    // Close and Clear first, so the query carries only this SQL whatever it held before.
    empresa.Close();
    empresa.Clear();
    empresa.Add(QStringLiteral("select * from empresa"));
    empresa.Open();
    const long long scc4 = empresa.FieldByName(QStringLiteral("SCC4")).AsInteger();
    bill.establishmentName = ReadEstablishmentName(datasets);
    // The upgrade runs after SCC4 and the name were read, and is given SCC4.
    RunSchemaUpgrade(datasets, scc4);
    return scc4;
}

bool RestorePrinterSettings(const InstallRoot &root, PanelSettings &settings)
{
    // The backup settings are applied even when ImpPalm.INI is missing.
    ApplyBackupSettings(ReadLineFile(BackupSettingsPath(root)).lines, settings);
    const LineFile saved = ReadLineFile(PrinterSettingsPath(root));
    if (saved.exists)
        ApplyPrinterSettings(saved.lines, settings);
    return saved.exists;
}

CompanyOptions ReadShowTimeOptions(Datasets &datasets, BillOptions &bill)
{
    Query &empresa = datasets.Empresa;
    // The SQL is not set again: this reuses the query text that ReadCompanyAndUpgradeSchema left.
    empresa.Open();
    CompanyOptions options;
    options.scc5 = empresa.FieldByName(QStringLiteral("SCC5")).AsInteger();
    options.scc4 = empresa.FieldByName(QStringLiteral("SCC4")).AsInteger();
    bill.mergeEqualItems = MergesEqualItems(options.scc5);
    return options;
}

} // namespace vantro
