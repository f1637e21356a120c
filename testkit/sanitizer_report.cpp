// Linked into every program of the sanitizer build. UBSan writes its reports
// to standard error only, where a test that starts the program may never look;
// the one-line summary of every sanitizer report also goes into the folder
// VANTRO_SANITIZER_REPORTS names, which the test's runner checks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

void WriteLine(int fd, const char *line)
{
    [[maybe_unused]] const ssize_t written = write(fd, line, std::strlen(line));
    [[maybe_unused]] const ssize_t ended = write(fd, "\n", 1);
}

} // namespace

// Plain system calls only: the sanitizer is in the middle of its report.
extern "C" void __sanitizer_report_error_summary(const char *summary)
{
    WriteLine(STDERR_FILENO, summary);
    const char *folder = std::getenv("VANTRO_SANITIZER_REPORTS");
    if (!folder)
        return;
    char path[4096];
    if (std::snprintf(path, sizeof path, "%s/summary.%d", folder, int(getpid())) >= int(sizeof path))
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    WriteLine(fd, summary);
    close(fd);
}
