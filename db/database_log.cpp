/*
 * Defines the database layer's logging category, where debug messages stay off by default.
 */
#include "db/database_log.h"

Q_LOGGING_CATEGORY(databaseLog, "vantro.db", QtInfoMsg)
