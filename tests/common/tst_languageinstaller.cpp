/*
 * Checks which language code a LanguageInstaller picks and what it loads into the application for
 * that code. Each _data method fills a table and the method of the same base name runs once for
 * each of its rows. The tests that install do so on the single QCoreApplication of the process, so
 * its translators and its "uiLanguage" property are shared between rows and tests. They therefore
 * remove their translator at the end, and publishes() also clears the property before it installs.
 */
#include "common/languageinstaller.h"
#include "common/translator.h"

#include <QCoreApplication>
#include <QTest>

class TestLanguageInstaller : public QObject
{
    Q_OBJECT
private slots:
    void englishCountsTheirWords();
    void choose_data();
    void choose();
    void publishes_data();
    void publishes();
    void qtWordsFollow_data();
    void qtWordsFollow();
};

namespace {

// As the editor picks: Russian on a Russian system, Armenian otherwise.
LanguagePolicy systemFirst()
{
    LanguagePolicy policy;
    policy.systemCodes = {QStringLiteral("ru")};
    policy.fallback = QStringLiteral("hy");
    policy.publishWithoutCatalogue = true;
    return policy;
}

} // namespace

void TestLanguageInstaller::choose_data()
{
    QTest::addColumn<bool>("useSystem");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("code");
    QTest::newRow("option wins") << true << "de" << "ru" << "ru_RU" << "de";
    QTest::newRow("stored next") << true << "" << "en" << "ru_RU" << "en";
    QTest::newRow("system listed") << true << "" << "" << "ru_RU" << "ru";
    // de_DE is a system language outside systemCodes, which holds just "ru", so the policy's
    // fallback "hy" is expected and not "de".
    QTest::newRow("system not listed") << true << "" << "" << "de_DE" << "hy";
    // A default policy has no system codes and no fallback here: with neither option nor stored
    // code the result is empty, even on a Russian system.
    QTest::newRow("no system rule") << false << "" << "" << "ru_RU" << "";
    QTest::newRow("no system rule, stored") << false << "" << "hy" << "ru_RU" << "hy";
}

void TestLanguageInstaller::choose()
{
    QFETCH(bool, useSystem);
    QFETCH(QString, option);
    QFETCH(QString, stored);
    QFETCH(QString, system);
    QFETCH(QString, code);
    const LanguageInstaller installer(useSystem ? systemFirst() : LanguagePolicy());
    QCOMPARE(installer.choose(option, stored, QLocale(system)), code);
}

void TestLanguageInstaller::publishes_data()
{
    QTest::addColumn<bool>("publishWithout");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("cut");
    QTest::newRow("catalogue, always") << true << "ru" << true << "ru"
                                       << ""
                                       << "Разрезать";
    QTest::newRow("catalogue, when installed") << false << "hy" << true << "hy"
                                               << ""
                                               << "Կտրել";
    // The code is the same as in the first row. The different word for "Cut" comes from
    // policy.program being "studio".
    QTest::newRow("the studio's own words") << false << "ru" << true << "ru"
                                            << "studio"
                                            << "Склейка";
    // The return value and the published property are separate results: English loads no
    // catalogue, so install() gives false, yet "en" is published because publishWithoutCatalogue
    // is set.
    QTest::newRow("English, always") << true << "en" << false << "en"
                                     << "studio"
                                     << "Cut";
    QTest::newRow("English, when installed") << false << "en" << false << ""
                                             << ""
                                             << "Cut";
    QTest::newRow("no catalogue, when installed") << false << "de" << false << ""
                                                  << ""
                                                  << "Cut";
    // A code that holds a path must be neither loaded nor published, although "hy" itself has a
    // catalogue.
    QTest::newRow("a path is no code") << false << "../hy" << false << ""
                                       << ""
                                       << "Cut";
}

void TestLanguageInstaller::publishes()
{
    QFETCH(bool, publishWithout);
    QFETCH(QString, code);
    QFETCH(bool, installed);
    QFETCH(QString, published);
    QFETCH(QString, program);
    QFETCH(QString, cut);
    LanguagePolicy policy;
    policy.publishWithoutCatalogue = publishWithout;
    policy.program = program;
    auto *app = QCoreApplication::instance();
    // An invalid QVariant removes the dynamic property. Without this, a row that expects an empty
    // value could read the code published by the row before it.
    app->setProperty("uiLanguage", QVariant());
    Translator translator;
    QCOMPARE(LanguageInstaller(policy).install(app, code, &translator), installed);
    QCOMPARE(app->property("uiLanguage").toString(), published);
    // translate() gives the source text back when no translator knows it, so a different text
    // proves that a catalogue was loaded.
    if (installed)
        QVERIFY(QCoreApplication::translate("ShellWindow", "Version %1") != QStringLiteral("Version %1"));
    QCOMPARE(QCoreApplication::translate("TransitionsArea", "Cut"), cut);
    QCoreApplication::removeTranslator(&translator);
}

// English needs no catalogue, but "1 vote" and "2 votes" come from its forms.
void TestLanguageInstaller::englishCountsTheirWords()
{
    LanguagePolicy policy;
    policy.program = QStringLiteral("studio");
    Translator translator;
    // install() returns false for English, but the translator still has to answer the counted
    // texts below.
    QVERIFY(!LanguageInstaller(policy).install(QCoreApplication::instance(), QStringLiteral("en"), &translator));
    // %n becomes the number passed last. Without the English forms the result would be "Open: 1
    // vote(s)".
    QCOMPARE(QCoreApplication::translate("AudienceWindow", "Open: %n vote(s)", nullptr, 1), QStringLiteral("Open: 1 vote"));
    QCOMPARE(QCoreApplication::translate("AudienceWindow", "Open: %n vote(s)", nullptr, 2), QStringLiteral("Open: 2 votes"));
    QCOMPARE(QCoreApplication::translate("TransitionsArea", "Cut"), QStringLiteral("Cut"));
    QCoreApplication::removeTranslator(&translator);
}

void TestLanguageInstaller::qtWordsFollow_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("lookIn");
    QTest::addColumn<QString>("files");
    // Qt's own file dialog in the language where Qt has its words, in the
    // product's own words where Qt has none (Armenian), and English again
    // after another language.
    QTest::newRow("ru") << QStringList{"ru"} << "Перейти к:"
                        << "1 файл";
    QTest::newRow("hy") << QStringList{"hy"} << "Որտեղ՝"
                        << "1 ֆայլ";
    QTest::newRow("ru, then en") << QStringList{"ru", "en"} << "Look in:"
                                 << "1 file";
    // An empty code after Russian has to take the Russian words away again, not leave them
    // standing.
    QTest::newRow("ru, then none") << QStringList{"ru", ""} << "Look in:"
                                   << "1 file";
}

void TestLanguageInstaller::qtWordsFollow()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, lookIn);
    QFETCH(QString, files);
    LanguagePolicy policy;
    policy.program = QStringLiteral("editor");
    Translator translator;
    // The same translator serves every code in turn, so the words compared below are those of the
    // last one: for "ru, then en" the second call must replace what the first put in.
    for (const QString &code : codes)
        LanguageInstaller(policy).install(QCoreApplication::instance(), code, &translator);
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
    // With no language chosen either: counted words in their English forms.
    QCOMPARE(QCoreApplication::translate("editor::MediaLibrary", "%n file(s)", nullptr, 1), files);
    QCoreApplication::removeTranslator(&translator);
}

// A QCoreApplication without a GUI is enough, because the QFileDialog text is looked up by its
// context name and no dialog is made.
QTEST_GUILESS_MAIN(TestLanguageInstaller)
#include "tst_languageinstaller.moc"
