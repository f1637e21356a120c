#pragma once
// Private to db/*.cpp: the Firebird object API and the few helpers every
// wrapper needs (status handling, error conversion).
#include "db/database_error.h"

#include <firebird/Interface.h>

#include <QString>
#include <memory>

namespace vantro::fb {

Firebird::IMaster *Master();
Firebird::IUtil *Util();
Firebird::IProvider *Provider();

// An interface reference released with the scope.
struct Release {
    template <typename T>
    void operator()(T *handle) const
    {
        handle->release();
    }
};
template <typename T>
using Handle = std::unique_ptr<T, Release>;

// A status vector that throws FbException on error; disposed with the scope.
class Status {
public:
    Status() : wrapper_(Master()->getStatus()) {}
    ~Status() { wrapper_.dispose(); }
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;
    Firebird::ThrowStatusWrapper *operator&() { return &wrapper_; }

private:
    Firebird::ThrowStatusWrapper wrapper_;
};

// The error of a failed call as isql prints it, with its SQL code, SQLSTATE
// and the statement that was running.
DatabaseError ErrorFrom(Firebird::IStatus *status, const QString &statement);

// Runs a sequence of client calls and turns a client failure into DatabaseError.
template <typename F>
decltype(auto) Guarded(const QString &statement, F &&calls)
{
    try {
        return calls();
    } catch (const Firebird::FbException &e) {
        throw ErrorFrom(e.getStatus(), statement);
    }
}

// Runs a call whose failure nobody could report (destructors): true when it
// succeeded.
template <typename F>
bool Quietly(F &&call) noexcept
{
    Firebird::CheckStatusWrapper status(Master()->getStatus());
    call(&status);
    const bool ok = !(status.getState() & Firebird::IStatus::STATE_ERRORS);
    status.dispose();
    return ok;
}

} // namespace vantro::fb
