#include "studio/app/studiostartup.h"

int main(int argc, char **argv)
{
    return runStudio(argc, argv);
}
