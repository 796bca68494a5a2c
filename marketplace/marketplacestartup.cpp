#include "marketplace/marketplacestartup.h"

#include "common/helpversion.h"
#include "common/languageinstaller.h"
#include "common/look.h"
#include "common/outsidetext.h"
#include "common/translator.h"
#include "editor/app/batchmodes.h"
#include "editor/app/datafolder.h"
#include "editor/library/catalogueinstaller.h"
#include "editor/library/marketplacewindow.h"
#include "editor/library/myeffects.h"
#include "editor/ui/shell/editorlook.h"
#include "platform/signalquit.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr const char kVersion[] = "0.2.0";
constexpr int kGrabDelayMs = 1500;

// The option, else "language" of editor.ini, else the system's language.
QString chooseLanguage(const QCommandLineParser &parser, const QCommandLineOption &option, const QString &dataFolder)
{
    QString code;
    if (parser.isSet(option)) {
        code = parser.value(option);
    } else {
        const QSettings ini(dataFolder + QStringLiteral("/editor.ini"), QSettings::IniFormat);
        code = ini.value(QStringLiteral("language")).toString();
    }
    if (code.isEmpty())
        code = QLocale::system().language() == QLocale::Russian ? QStringLiteral("ru") : QStringLiteral("hy");
    return code;
}

// A catalogue's text on one line: control characters (line breaks too) print
// as spaces, so no entry can forge a line of its own.
QString oneLine(QString text)
{
    for (QChar &ch : text) {
        const QChar::Category c = ch.category();
        if (c == QChar::Other_Control || c == QChar::Separator_Line || c == QChar::Separator_Paragraph)
            ch = QLatin1Char(' ');
    }
    return text;
}

// Reads the catalogue the window would read, without building the window.
void printList(const QString &dataFolder)
{
    using editor::printLine;
    const editor::CatalogueSource source = editor::catalogueSourceFor(dataFolder);
    QList<editor::CatalogueEntry> entries;
    QString error;
    if (!source.load(&entries, nullptr, &error))
        entries.clear();
    printLine(QStringLiteral("data: %1").arg(dataFolder));
    const QString mine = dataFolder + QStringLiteral("/effects");
    printLine(QStringLiteral("my effects: %1 (%2 packs)").arg(mine).arg(editor::MyEffects::at(mine)->installed().size()));
    printLine(
        QStringLiteral("catalogue: %1%2")
            .arg(source.isRemote() ? QString() : QStringLiteral("test, "), editor::marketplaceTestFolder(dataFolder)));
    for (const editor::CatalogueEntry &e : std::as_const(entries))
        printLine(QStringLiteral("  %1  %2  %3 %4  %5 effects")
                      .arg(oneLine(e.id), oneLine(e.name), QString::number(e.price, 'f', 2), oneLine(e.currency))
                      .arg(std::max<qsizetype>(e.parts.size(), 1)));
    // The list still ends well; the reason goes to standard error.
    if (!error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("catalogue unreadable: ") + error));
}

void nameMarketplace()
{
    QCoreApplication::setApplicationName(QStringLiteral("JORV Marketplace"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quennic"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
}

// The marketplace's options, added to a parser by describe().
struct MarketplaceOptions
{
    const QCommandLineOption language{QStringLiteral("language"),
                                      QStringLiteral("Interface language for this run: hy, ru or en."),
                                      QStringLiteral("code")};
    const QCommandLineOption dataDir{QStringLiteral("data-dir"),
                                     QStringLiteral(
                                         "JORV Editor's data folder; bought packs go into its \"effects\" folder."),
                                     QStringLiteral("folder")};
    const QCommandLineOption grab{QStringLiteral("grab"),
                                  QStringLiteral("Open, save a picture of the window to this file, and quit."),
                                  QStringLiteral("png")};
    const QCommandLineOption open{QStringLiteral("open"),
                                  QStringLiteral(
                                      "Open this pack of the catalogue at once (its place in the list, from 0)."),
                                  QStringLiteral("index")};
    const QCommandLineOption list{QStringLiteral("list"),
                                  QStringLiteral("Print the catalogue and where things are kept, and quit.")};
    const QCommandLineOption
        forProgram{QStringLiteral("for"),
                   QStringLiteral("The tab to open: editing (JORV Editor's montage packs) or live (JORV Tremola's)."),
                   QStringLiteral("program")};

    void describe(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(
            QStringLiteral("JORV Marketplace: effect packs for JORV Editor and JORV Tremola."));
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOptions({language, dataDir, grab, open, list, forProgram});
    }
};

} // namespace

int runMarketplace(int argc, char **argv)
{
    const MarketplaceOptions options;
    if (asksForHelpOrVersion(argc, argv)) {
        QCoreApplication core(argc, argv);
        nameMarketplace();
        QCommandLineParser parser;
        options.describe(parser);
        parser.process(core); // prints the answer (or the parser's error) and ends the program
    }
    QApplication app(argc, argv);
    nameMarketplace();
    setLookVariant(LookVariant::Editor);
    applyLook(&app, false, false);
    editorStyleSheet(&app);

    QCommandLineParser parser;
    options.describe(parser);
    parser.process(app);

    const QString dataFolder = editor::resolveDataDir(parser.value(options.dataDir));

    const QString code = chooseLanguage(parser, options.language, dataFolder);
    std::unique_ptr<Translator> translator;
    if (code != QLatin1String("en")) {
        translator = std::make_unique<Translator>();
        LanguagePolicy policy;
        policy.publishWithoutCatalogue = true;
        LanguageInstaller(policy).install(&app, code, translator.get());
    }
    app.setProperty("uiLanguage", code);

    if (parser.isSet(options.list)) {
        printList(dataFolder);
        return 0;
    }
    editor::MarketplaceWindow window(dataFolder);
    window.setWindowTitle(editor::MarketplaceWindow::tr("JORV Marketplace"));
    QObject::connect(&window, &editor::MarketplaceWindow::packInstalled, &window, [&window](const QString &name) {
        outsideTextMessage(&window, QMessageBox::Information, editor::MarketplaceWindow::tr("JORV Marketplace"),
                           editor::MarketplaceWindow::packInstalledText(name));
    });
    QObject::connect(&window, &editor::MarketplaceWindow::mapInstalled, &window, [&window](const QString &name) {
        outsideTextMessage(&window, QMessageBox::Information, editor::MarketplaceWindow::tr("JORV Marketplace"),
                           editor::MarketplaceWindow::tr(
                               "The weather map %1 is ready: JORV Tremola finds it among its weather maps.")
                               .arg(name));
    });
    if (parser.isSet(options.forProgram))
        window.showProgram(parser.value(options.forProgram) == QLatin1String("live") ? 2 : 1);
    window.show();
    if (parser.isSet(options.open))
        window.openEntry(parser.value(options.open).toInt());
    int grabResult = 0;
    if (parser.isSet(options.grab)) {
        const QString file = parser.value(options.grab);
        QTimer::singleShot(kGrabDelayMs, &window, [&window, &grabResult, file] {
            if (!window.grab().save(file)) {
                std::fprintf(stderr, "%s\n", qPrintable(QStringLiteral("The picture could not be saved: ") + file));
                grabResult = 1;
            }
            QCoreApplication::quit();
        });
    }
    platform::quitOnTerminationSignals();
    const int result = app.exec();
    return result != 0 ? result : grabResult;
}
