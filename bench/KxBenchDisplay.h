#pragma once

// A benchmark that needs an X server of its own starts itself again under run-xvfb.sh (the
// path the program was built with, KX_RUN_XVFB): the first start never returns from here.

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace kxbench {

// Returns only in the run on the new display (marked by the environment variable `marker`);
// a failed start prints why and ends the program with 1.
inline void onDisplayOfItsOwn(
    int argc, char **argv, const char *runXvfb, const char *marker, const char *screen)
{
    if (qEnvironmentVariableIsSet(marker))
        return;
    qputenv(marker, "1");
    std::vector<char *> arguments { const_cast<char *>(runXvfb), const_cast<char *>(screen) };
    for (int i = 0; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    execv(runXvfb, arguments.data());
    std::perror("run-xvfb.sh");
    std::exit(1);
}

} // namespace kxbench
