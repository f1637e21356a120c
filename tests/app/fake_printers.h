/*
 * Stands in for the print system in tests. It reports a fixed list of printer names and records
 * each print job's printer, lines and point size, returning the running job count as the job's
 * number. Follow always reports a default JobState.
 */
#pragma once
// Installed printers without CUPS: the names in a fixed order, each job kept.
#include "print/print_system.h"

namespace vantro::test {

class FakePrinters final : public PrintSystem {
public:
    explicit FakePrinters(QStringList names = {QStringLiteral("CAIXA 01"), QStringLiteral("COZINHA QUENTE")})
        : names(std::move(names))
    {
    }
    QStringList PrinterNames() const override { return names; }
    // The last name is the default; with an empty list, value(-1) gives an empty string.
    QString DefaultPrinter() const override { return names.value(names.size() - 1); }
    int Print(const QString &printer, const QStringList &lines, const QString &, int pointSize) override
    {
        jobs.append({printer, lines, pointSize});
        return int(jobs.size());
    }
    JobState Follow(const QString &, int) const override { return {}; }

    struct Job {
        QString printer;
        QStringList lines;
        int pointSize;
    };
    QStringList names;
    QList<Job> jobs;
};

} // namespace vantro::test
