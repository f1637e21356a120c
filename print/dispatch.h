#pragma once
// Delivers the print buffer to a print destination: a printer, a port path,
// the report viewer, the kitchen monitor or nowhere.
#include "config/panel_settings.h"
#include "print/print_buffer.h"
#include "print/print_system.h"

namespace vantro {

// The kitchen tests "Monitor Cozinha"; for the bill receipt it is a printer name.
enum class Sender { Kitchen, Bill };

// Unguarded: errors propagate to the caller.
void SendToDestination(const QString &destination, const QString &portPath, const PrintBuffer &buffer, Sender sender,
                       PrintSystem &printers, ReportViewer &viewer);
// Name looked up without regard to case and untrimmed; the default printer otherwise.
void PrintToPrinter(PrintSystem &printers, const QString &name, const QStringList &lines, const QString &fontFamily,
                    int pointSize);
// Open (truncate), Windows-1252 lines each followed by CR LF, close. An empty
// path or one longer than 259 characters is an error.
void WriteToPort(const QString &path, const QStringList &lines);

// Text of a kitchen slot's first destination: slot 0 "Nao Imprimir",
// 1..4 ComboBox2..ComboBox5, 5 ComboBox2.
QString SlotFirstDestination(int slot, const PanelSettings &settings);
// Port path paired with the selector of that first destination.
QString SlotFirstPortPath(int slot, const PanelSettings &settings);
// Feed lines, then the slot's destinations, each guarded on its own.
void SendKitchenTicket(int slot, const PanelSettings &settings, PrintBuffer &buffer, PrintSystem &printers,
                       ReportViewer &viewer);

} // namespace vantro
