#include "app/application.h"

int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    TProgram program;
    program.createWindows();
    return program.run();
}
