#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace kxbench {

// A display of its own: the first start runs the program again under run-xvfb.sh (the marker
// variable tells the second start it has one). Returns only in the second start; false when
// the server could not be started.
inline bool runOnDisplayOfItsOwn(int argc, char **argv, const char *runXvfb, const char *marker,
    const char *screen = "1280x1024")
{
    if (qEnvironmentVariableIsSet(marker))
        return true;
    qputenv(marker, "1");
    std::vector<char *> arguments { const_cast<char *>(runXvfb), const_cast<char *>(screen) };
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(runXvfb, arguments.data());
    std::perror("run-xvfb.sh");
    return false;
}

} // namespace kxbench
