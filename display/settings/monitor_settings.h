#pragma once
// The kitchen display's settings, ROOT/bares/PortaMonitor.ini, line-positional
// like the other files:
//   line 0  the port the display is served on (default 8090)
//   line 1  minutes after which a card turns yellow (default 5)
//   line 2  minutes after which a card turns red (default 10)
//   line 3  days of card history kept (default 120, at least 90: the
//           reports compare months)
//   line 4  seconds a card may go unseen by every screen of its station
//           before it prints on the station's backup printer (default 20;
//           0: never)
//   line 5  cooks working in parallel at each station, for the ready-time
//           estimates: one number for every station ("2", the default) or
//           one per station from 1 ("3;2;1;1"), each 1 to 20
//   line 6  the address screens and phones reach this machine at, for a
//           machine on several networks (default: chosen from its network
//           interfaces; read by address/server_address.h)
//   line 7  years of the times report's daily summaries kept (default 5,
//           1 to 50; never fewer days than the history)
// A missing line or file gives the default; a wrong value gives the default
// and a log line.
#include "config/install_root.h"

#include <vector>

namespace vantro {

inline constexpr int kMinimumHistoryDays = 90;

struct MonitorSettings {
    int port = 8090;
    int yellowMinutes = 5;
    int redMinutes = 10;
    int historyDays = 120;
    int paperAfterSeconds = 20;
    std::vector<int> cooks{2}; // station 1 first; a station beyond the list has the last one's
    int summaryYears = 5;
};

QString MonitorSettingsPath(const InstallRoot &root);
MonitorSettings ReadMonitorSettings(const InstallRoot &root);

} // namespace vantro
