/*
 * Hands the arguments to runEditor, whose result becomes the exit code.
 */
#include "editor/startup/shellwindow.h"

int main(int argc, char **argv)
{
    return editor::runEditor(argc, argv);
}
