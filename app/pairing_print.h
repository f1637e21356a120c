#pragma once
// vantro-interface --pairing: the kitchen display's pairing address and its
// QR code on the terminal, for a machine whose service has no window to show
// them. The code is read from its file, never made here: a file made by
// another user than the program's would lock the program out.
#include "config/install_root.h"

#include <QTextStream>

namespace vantro {

// Exit status 0 when the address was printed; 1 with the reason otherwise.
// colours: draw the code black on white with terminal colours, whatever the
// terminal's own (a phone's camera reads dark modules on light).
int PrintPairing(const InstallRoot &root, QTextStream &out, bool colours);

} // namespace vantro
