#include "marketplace/marketplacestartup.h"

#include "common/languageinstaller.h"
#include "common/look.h"
#include "common/translator.h"
#include "editor/ui/editorlook.h"
#include "platform/signalquit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLabel>
#include <QMainWindow>

#include <cstdio>

namespace {
constexpr const char kVersion[] = "0.2.0";
}

int runMarketplace(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quennic"));
    QApplication::setApplicationName(QStringLiteral("JORV Marketplace"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    setLookVariant(LookVariant::Editor);
    applyLook(&app, false, false);
    editorStyleSheet(&app);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("JORV Marketplace: effect packs and weather maps for the editor and the studio."));
    parser.addHelpOption();
    const QCommandLineOption versionOption(QStringLiteral("version"), QStringLiteral("Prints the version and exits."));
    const QCommandLineOption languageOption(QStringLiteral("language"), QStringLiteral("Interface language code (hy, ru, en)."), QStringLiteral("code"));
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"), QStringLiteral("The editor's data folder to install into."), QStringLiteral("folder"));
    const QCommandLineOption grabOption(QStringLiteral("grab"), QStringLiteral("Writes a picture of the window to a file and exits."), QStringLiteral("file"));
    const QCommandLineOption openOption(QStringLiteral("open"), QStringLiteral("Opens the item with this identifier."), QStringLiteral("id"));
    const QCommandLineOption listOption(QStringLiteral("list"), QStringLiteral("Prints the catalogue and exits."));
    const QCommandLineOption forOption(QStringLiteral("for"), QStringLiteral("The program the marketplace was opened for (editing)."), QStringLiteral("use"));
    parser.addOptions({versionOption, languageOption, dataDirOption, grabOption, openOption, listOption, forOption});
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 1;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(versionOption)) {
        std::printf("JORV Marketplace %s\n", kVersion);
        return 0;
    }

    // Only the option counts: the editor that starts the marketplace names its own language.
    Translator translator;
    LanguagePolicy languagePolicy;
    languagePolicy.publishWithoutCatalogue = true;
    LanguageInstaller(languagePolicy).install(&app, parser.value(languageOption), &translator);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("JORV Marketplace"));
    auto *label = new QLabel(QStringLiteral("JORV Marketplace %1").arg(QString::fromLatin1(kVersion)));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(960, 640);
    window.show();

    platform::quitOnTerminationSignals();
    return app.exec();
}
