#pragma once
// A private X server for tests that need real windows of other processes:
// find a top-level window by its title and press Return in it, as a user would.
#include <QProcess>
#include <QString>

namespace vantro::test {

class XDisplay {
public:
    XDisplay();  // starts Xvfb on a free display
    ~XDisplay(); // stops it
    bool IsRunning() const { return !name_.isEmpty(); }
    const QString &Name() const { return name_; } // ":N"
    // Id of the first top-level window with exactly this title (or one that
    // begins with it), 0 when none.
    unsigned long FindWindow(const QString &title, bool prefix = false) const;
    // The window is mapped and all its ancestors too: a person sees it.
    bool IsViewable(unsigned long window) const;
    // Focuses the window and presses and releases Return through XTest.
    bool PressReturn(unsigned long window) const;

private:
    QString Info(const QStringList &arguments) const;

    QProcess server_;
    QString name_;
};

} // namespace vantro::test
