/*
 * Defines the relay's category; debug messages stay off unless logging rules enable them.
 */
#include "relay/relay_log.h"

Q_LOGGING_CATEGORY(relayLog, "vantro.relay", QtInfoMsg)
