#pragma once
// Counts, while it lives, the log lines (from any thread) that start with a
// prefix; each line still goes to the handler before it.
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace vantro::test {

class LogLineCounter {
public:
    // Lines that end with `except` are not counted.
    explicit LogLineCounter(QString prefix, QString except = {})
        : prefix_(std::move(prefix)),
          except_(std::move(except))
    {
        current_ = this;
        previous_ = qInstallMessageHandler(Handle);
    }
    ~LogLineCounter()
    {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    LogLineCounter(const LogLineCounter &) = delete;
    LogLineCounter &operator=(const LogLineCounter &) = delete;

    int Count() const { return count_; }
    void Reset() { count_ = 0; }

private:
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogLineCounter *counter = current_;
        if (message.startsWith(counter->prefix_) && (counter->except_.isEmpty() || !message.endsWith(counter->except_)))
            ++counter->count_;
        counter->previous_(type, context, message);
    }

    static inline LogLineCounter *current_ = nullptr;
    QtMessageHandler previous_ = nullptr;
    const QString prefix_, except_;
    std::atomic<int> count_{0};
};

} // namespace vantro::test
