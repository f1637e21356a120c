/*
 * Runs a private Xvfb server for the lifetime of an XDisplay and drives it with outside tools. The
 * constructor reads the display number the server prints. If nothing arrives within 10 s, name_
 * stays empty, and IsRunning reports that. FindWindow and IsViewable parse the text of xwininfo,
 * which Info runs against that display. PressReturn talks to the server directly through libX11
 * and XTest, loaded at run time.
 */
#include "x_display.h"

#include <QRegularExpression>

#include <dlfcn.h>

namespace vantro::test {

XDisplay::XDisplay()
{
    // -displayfd 1: the server picks a free display and prints its number.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    // The first line holds the display number; a ':' is put in front of it to form the display
    // name.
    if (server_.waitForReadyRead(10000))
        name_ = QLatin1Char(':') + QString::fromLatin1(server_.readLine()).trimmed();
}

XDisplay::~XDisplay()
{
    // Waits at most 5 s for the server to stop after it is asked to terminate.
    server_.terminate();
    server_.waitForFinished(5000);
}

QString XDisplay::Info(const QStringList &arguments) const
{
    QProcess info;
    // Titles come out as UTF-8 only under a locale the system has.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this locale, non-ASCII titles such as "Informação do Sistema" could not be matched.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    info.setProcessEnvironment(env);
    info.start(QStringLiteral("xwininfo"), QStringList{QStringLiteral("-display"), name_} + arguments);
    info.waitForFinished(5000);
    return QString::fromUtf8(info.readAllStandardOutput());
}

unsigned long XDisplay::FindWindow(const QString &title, bool prefix) const
{
    // Matches a tree line such as 0x1a00003 "Title": ("class". With prefix, any characters up to
    // the closing quote may follow the title. The title is regex-escaped so that its punctuation
    // matches literally.
    const QRegularExpression line(QStringLiteral("^\\s*(0x[0-9a-f]+) \"%1%2\": \\(\"")
                                      .arg(QRegularExpression::escape(title),
                                           prefix ? QStringLiteral("[^\"]*") : QString()),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(Info({QStringLiteral("-root"), QStringLiteral("-tree")}));
    // The first matching line wins. Its hexadecimal id is parsed in base 16, and 0 means no window
    // was found.
    return match.hasMatch() ? match.captured(1).toULong(nullptr, 16) : 0;
}

bool XDisplay::IsViewable(unsigned long window) const
{
    // Window 0 is rejected without running xwininfo at all.
    return window != 0
           && Info({QStringLiteral("-id"), QString::number(window)}).contains(QStringLiteral("Map State: IsViewable"));
}

bool XDisplay::PressReturn(unsigned long window) const
{
    // libX11 and libXtst are opened at run time: the test needs no X development files.
    void *x11 = dlopen("libX11.so.6", RTLD_NOW);
    void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
    // If either library is missing, or the display below cannot be opened, nothing is pressed and
    // false is returned.
    if (!x11 || !xtst)
        return false;
    using Display = void;
    auto openDisplay = reinterpret_cast<Display *(*)(const char *)>(dlsym(x11, "XOpenDisplay"));
    auto setInputFocus = reinterpret_cast<int (*)(Display *, unsigned long, int, unsigned long)>(
        dlsym(x11, "XSetInputFocus"));
    auto keysymToKeycode = reinterpret_cast<unsigned char (*)(Display *, unsigned long)>(
        dlsym(x11, "XKeysymToKeycode"));
    auto sync = reinterpret_cast<int (*)(Display *, int)>(dlsym(x11, "XSync"));
    auto closeDisplay = reinterpret_cast<int (*)(Display *)>(dlsym(x11, "XCloseDisplay"));
    auto fakeKey = reinterpret_cast<int (*)(Display *, unsigned, int, unsigned long)>(dlsym(xtst, "XTestFakeKeyEvent"));
    Display *display = openDisplay(name_.toLatin1().constData());
    if (!display)
        return false;
    constexpr unsigned long kReturn = 0xff0d; // XK_Return
    constexpr int kRevertToParent = 2;
    setInputFocus(display, window, kRevertToParent, 0);
    // Flushes the focus change to the server before the key events are sent, so they reach this
    // window.
    sync(display, 0);
    const unsigned keycode = keysymToKeycode(display, kReturn);
    // A press and then a release, each delayed 50 ms by XTest.
    fakeKey(display, keycode, 1, 50);
    fakeKey(display, keycode, 0, 50);
    sync(display, 0);
    closeDisplay(display);
    return true;
}

} // namespace vantro::test
