#pragma once
// Logging category of the database layer ("vantro.db").
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(databaseLog)
