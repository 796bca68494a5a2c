// The main() of a benchmark program that needs only a Qt application with
// the font system; a program that needs more defines its own main() and
// this one is then not linked in.
#include "bench/support/benchsupport.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
