#pragma once
// Log categories of the relay: one line per event on standard error, which a
// service manager's journal keeps. QT_LOGGING_RULES selects what is shown.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(relayLog)
