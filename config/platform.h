#pragma once
// The few ways the core reaches the world outside it. The desktop application
// implements them with real clocks, message boxes and processes; tests
// replace them with fixed clocks and recorders.
#include <QDateTime>
#include <QString>

namespace vantro {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};

// Modal message boxes with an OK button.
class Prompts {
public:
    virtual ~Prompts() = default;
    // A plain message ("   Configuração Gravada ....     ").
    virtual void Message(const QString &text) = 0;
    // Information icon and a caption ("Informação do Sistema").
    virtual void Information(const QString &text, const QString &caption) = 0;
    // The standard error box; its caption is the application title.
    virtual void Error(const QString &text) = 0;
};

// Starts a script detached and never waits for it.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void Launch(const QString &scriptPath) = 0;
};

} // namespace vantro
