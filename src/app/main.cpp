#include "app/application.h"

#include <cstdio>
#include <exception>

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TProgram program;
    try {
        program.createWindows();
    } catch (const std::exception &e) {
        // The window's own start-up guards each of its steps; this is only reached when
        // the window could not be built at all.
        std::fprintf(stderr, "zentavor: cannot start: %s\n", e.what());
        return 1;
    }
    return program.run();
}
