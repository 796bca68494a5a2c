/*
 * Checks the Translator class and the Armenian and Russian JSON catalogues it loads from the
 * program's resources. Some tests read a catalogue directly and compare it with what the
 * translator returns, or check the file's own structure; others hold fixed wordings for one
 * language and program. A lookup is made either on the translator itself or through
 * QCoreApplication, which needs it installed first and is used where the fallback to the source
 * text or the filling in of a count matters.
 */
#include "common/translator.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class TstTranslator : public QObject
{
    Q_OBJECT
private slots:
    void knownTextIsTranslated_data();
    void knownTextIsTranslated();
    void unknownTextGivesEmpty();
    void missingCatalogueFails_data();
    void missingCatalogueFails();
    void installedTranslatorChangesTr();
    void programWordsReplaceShared_data();
    void programWordsReplaceShared();
    void everyCatalogueIsAFlatObjectOfTexts();
    void studioWindowWords_data();
    void studioWindowWords();
    void countsTakeTheLanguagesForms_data();
    void countsTakeTheLanguagesForms();
    void editorsApartInTheStudio_data();
    void editorsApartInTheStudio();
    void markedTextsTakeTheirOwnWord();
};

void TstTranslator::knownTextIsTranslated_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("hy") << QStringLiteral("hy");
    QTest::newRow("ru") << QStringLiteral("ru");
}

void TstTranslator::knownTextIsTranslated()
{
    QFETCH(QString, code);
    QFile f(QStringLiteral(":/i18n/%1.json").arg(code));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The expected pair is read straight from the resource, so the test holds no fixed wording and
    // survives edits to the catalogue.
    const QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
    Translator t;
    QVERIFY(t.load(code));
    if (table.isEmpty())
        QSKIP("catalogue has no entries yet");
    // QJsonObject keeps its keys sorted, so this is the first key in that order. Its value must be
    // a plain text, as toString() on a list of forms gives an empty string.
    const QString source = table.constBegin().key();
    QCOMPARE(t.translate("AnyContext", source.toUtf8().constData()), table.constBegin().value().toString());
    QVERIFY(!t.isEmpty());
}

void TstTranslator::unknownTextGivesEmpty()
{
    Translator t;
    QVERIFY(t.load(QStringLiteral("ru")));
    // QCOMPARE takes a null and an empty QString as equal, so this shows only that no text comes
    // back. The null source pointer on the next line must be answered the same way.
    QCOMPARE(t.translate("X", "This sentence is in no catalogue 9f2c"), QString());
    QCOMPARE(t.translate("X", nullptr), QString());
}

void TstTranslator::missingCatalogueFails_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("absent") << QStringLiteral("de");
    QTest::newRow("empty") << QString();
    // Put into the resource path as it stands, this would name :/i18n/../i18n/ru.json, which leads
    // back to the existing Russian catalogue, so load() has to refuse the code itself.
    QTest::newRow("path") << QStringLiteral("../i18n/ru");
    QTest::newRow("slash") << QStringLiteral("ru/x");
}

void TstTranslator::missingCatalogueFails()
{
    QFETCH(QString, code);
    Translator t;
    QVERIFY(!t.load(code));
    QVERIFY(t.isEmpty());
    QCOMPARE(t.translate("X", "Cancel"), QString());
}

void TstTranslator::installedTranslatorChangesTr()
{
    QFile f(QStringLiteral(":/i18n/hy.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
    if (table.isEmpty())
        QSKIP("catalogue has no entries yet");
    Translator t;
    QVERIFY(t.load(QStringLiteral("hy")));
    QCoreApplication::installTranslator(&t);
    const QByteArray source = table.constBegin().key().toUtf8();
    // QCoreApplication::translate() asks the installed translators; once t is removed, the same
    // call below gives back the source text.
    QCOMPARE(QCoreApplication::translate("Whatever", source.constData()), table.constBegin().value().toString());
    QCoreApplication::removeTranslator(&t);
    QCOMPARE(QCoreApplication::translate("Whatever", source.constData()), QString::fromUtf8(source));
}

// The studio's transition keys read as a vision mixer's cut and dissolve,
// while the editor keeps its razor and its fade.
void TstTranslator::programWordsReplaceShared_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("want");
    // With an empty program name no program's own words apply, so this row shows the shared entry
    // that the studio row below replaces.
    QTest::newRow("ru editor cut") << "ru"
                                   << ""
                                   << "Cut"
                                   << "Разрезать";
    QTest::newRow("ru studio cut") << "ru"
                                   << "studio"
                                   << "Cut"
                                   << "Склейка";
    QTest::newRow("ru studio fade") << "ru"
                                    << "studio"
                                    << "Fade"
                                    << "Наплыв";
    QTest::newRow("ru editor fade") << "ru"
                                    << "editor"
                                    << "Fade"
                                    << "Растворение";
    QTest::newRow("hy studio cut") << "hy"
                                   << "studio"
                                   << "Cut"
                                   << "Կտրուկ անցում";
    QTest::newRow("hy editor cut") << "hy"
                                   << ""
                                   << "Cut"
                                   << "Կտրել";
    // A text the studio does not replace keeps the shared word even when the studio's words are
    // loaded.
    QTest::newRow("shared text") << "ru"
                                 << "studio"
                                 << "Cancel"
                                 << "Отмена";
    // A clock source, a clock graphic and the clock of a programme are a clock, never a running time.
    QTest::newRow("ru studio clock") << "ru"
                                     << "studio"
                                     << "Clock"
                                     << "Часы";
    QTest::newRow("ru editor clock") << "ru"
                                     << "editor"
                                     << "Clock"
                                     << "Часы";
    // An entry that belongs to one program is keyed with the program's name and a bar. Such a key
    // must not be found when it is asked for as if it were a source text.
    QTest::newRow("own key not a text") << "ru"
                                        << "studio"
                                        << "studio|Cut"
                                        << "";
}

void TstTranslator::programWordsReplaceShared()
{
    QFETCH(QString, code);
    QFETCH(QString, program);
    QFETCH(QString, text);
    QFETCH(QString, want);
    Translator t;
    QVERIFY(t.load(code, program));
    QCOMPARE(t.translate("TransitionsArea", text.toUtf8().constData()), want);
}

// Each catalogue must parse, hold only text values, and both languages must
// cover the same source texts so no window is half translated.
void TstTranslator::everyCatalogueIsAFlatObjectOfTexts()
{
    QHash<QString, QJsonObject> tables;
    for (const QString &code : {QStringLiteral("hy"), QStringLiteral("ru")}) {
        QFile f(QStringLiteral(":/i18n/%1.json").arg(code));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QJsonParseError err;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        QVERIFY2(err.error == QJsonParseError::NoError, qPrintable(code + QLatin1String(": ") + err.errorString()));
        QVERIFY(doc.isObject());
        const QJsonObject obj = doc.object();
        // A counted text (%n) may list its forms: as many as the language has, each a text.
        const qsizetype forms = code == QLatin1String("ru") ? 3 : 2;
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            const QString where = code + QLatin1String(": ") + it.key();
            if (it.value().isArray()) {
                // A list is valid only under a key with %n; with no count in the text there would
                // be nothing to choose a form by.
                QVERIFY2(it.key().contains(QLatin1String("%n")), qPrintable(where));
                const QJsonArray list = it.value().toArray();
                // Russian needs exactly 3 forms and Armenian 2; a shorter list would leave some
                // counts without a word.
                QVERIFY2(list.size() == forms, qPrintable(where));
                for (const QJsonValue &form : list)
                    QVERIFY2(form.isString() && form.toString().contains(QLatin1String("%n")), qPrintable(where));
                continue;
            }
            QVERIFY2(it.value().isString() && !it.value().toString().isEmpty(), qPrintable(where));
        }
        tables.insert(code, obj);
    }
    const QStringList hyKeys = tables.value(QStringLiteral("hy")).keys();
    const QStringList ruKeys = tables.value(QStringLiteral("ru")).keys();
    // Compared both ways, so a key added to one file alone fails, and the message names the key
    // and the language it is missing from.
    for (const QString &k : hyKeys)
        QVERIFY2(ruKeys.contains(k), qPrintable(QLatin1String("missing in ru: ") + k));
    for (const QString &k : ruKeys)
        QVERIFY2(hyKeys.contains(k), qPrintable(QLatin1String("missing in hy: ") + k));
}

void TstTranslator::studioWindowWords_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    // The newsroom's story, the monitoring tiles and the words on air.
    const char *texts[] = {"BREAKING: %1",
                           "%1 words · read in %2 · in the show %3",
                           "Notes for the team, not read on air",
                           "What the anchor reads. Words in [brackets] are instructions and are not read, e.g. "
                           "[VIDEO] or [TO CAMERA 2].",
                           "Speed ",
                           "SOUND",
                           "NETWORK UPLOAD",
                           "DISK WRITING",
                           "%1 GB free",
                           "not reported by this computer",
                           "No network connected",
                           "No camera, screen, video or page is running now. Inputs show here while a scene with them "
                           "is on Program, in Preview or recorded.",
                           "DONATION",
                           "Write the running line here"};
    // Two languages by 14 texts give 28 rows. The texts are read as UTF-8 because of the middle
    // dot, and must match the catalogue's keys exactly, down to the trailing space of "Speed ".
    for (const char *code : {"hy", "ru"})
        for (const char *text : texts)
            QTest::addRow("%s %s", code, text) << QString::fromLatin1(code) << QString::fromUtf8(text);
}

void TstTranslator::studioWindowWords()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    Translator t;
    QVERIFY(t.load(code, QStringLiteral("studio")));
    const QString words = t.translate(nullptr, text.toUtf8().constData());
    QVERIFY(!words.isEmpty());
    // A word equal to its source would be an entry left untranslated.
    QVERIFY(words != text);
    // What is filled in keeps its places.
    for (const char *place : {"%1", "%2", "%3"})
        QCOMPARE(words.contains(QLatin1String(place)), text.contains(QLatin1String(place)));
}

void TstTranslator::countsTakeTheLanguagesForms_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("words");
    QTest::newRow("en 0") << "en" << 0 << "0 votes";
    QTest::newRow("en 1") << "en" << 1 << "1 vote";
    QTest::newRow("en 2") << "en" << 2 << "2 votes";
    QTest::newRow("ru 1") << "ru" << 1 << "1 голос";
    QTest::newRow("ru 3") << "ru" << 3 << "3 голоса";
    QTest::newRow("ru 5") << "ru" << 5 << "5 голосов";
    // Russian looks at the last two digits first: 11 to 14 take the third form whatever the last
    // digit, so 11 and 112 read like 5.
    QTest::newRow("ru 11") << "ru" << 11 << "11 голосов";
    // Outside 11 to 14 the last digit decides: 21 ends in 1 and reads like 1, 22 ends in 2 and
    // reads like 3.
    QTest::newRow("ru 21") << "ru" << 21 << "21 голос";
    QTest::newRow("ru 22") << "ru" << 22 << "22 голоса";
    QTest::newRow("ru 112") << "ru" << 112 << "112 голосов";
    // The Armenian noun stays the same after a number, so 1 and 7 share one word.
    QTest::newRow("hy 1") << "hy" << 1 << "1 ձայն";
    QTest::newRow("hy 7") << "hy" << 7 << "7 ձայն";
}

void TstTranslator::countsTakeTheLanguagesForms()
{
    QFETCH(QString, code);
    QFETCH(int, count);
    QFETCH(QString, words);
    Translator t;
    QVERIFY(t.load(code, QStringLiteral("studio")));
    // The lookup goes through QCoreApplication because it, not the translator, writes the count in
    // place of %n once the form is chosen: the form for 22 comes out as "22 голоса".
    QVERIFY(QCoreApplication::installTranslator(&t));
    QCOMPARE(QCoreApplication::translate("AudienceHub", "%n vote(s)", nullptr, count), words);
    // A text without forms is looked up as before.
    QCOMPARE(QCoreApplication::translate("AudienceHub", "no such text %n", nullptr, count),
             QStringLiteral("no such text %1").arg(count));
    // t is a local object and the application keeps only a pointer to it, so it is taken out
    // before the row ends and the next row installs its own.
    QCoreApplication::removeTranslator(&t);
}

void TstTranslator::editorsApartInTheStudio_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("hy") << QStringLiteral("hy");
    QTest::newRow("ru") << QStringLiteral("ru");
}

void TstTranslator::editorsApartInTheStudio()
{
    QFETCH(QString, code);
    Translator t;
    QVERIFY(t.load(code, QStringLiteral("studio")));
    const QString editor = t.translate(nullptr, "Editor");
    // Checked first, as an empty result would also differ from the other text and let the next
    // check pass.
    QVERIFY(!editor.isEmpty());
    QVERIFY(editor != t.translate(nullptr, "Video editor"));
}

// A text marked with a disambiguation takes the entry keyed with it, and
// elsewhere its usual word; a disambiguation without an entry changes nothing.
void TstTranslator::markedTextsTakeTheirOwnWord()
{
    Translator t;
    QVERIFY(t.load(QStringLiteral("ru"), QStringLiteral("studio")));
    // The three calls show the order of lookup: the entry marked "header" wins where there is one,
    // the same text without the mark takes the full wording, and a marked text with no such entry,
    // "Cancel", falls back to its usual word.
    QCOMPARE(t.translate("HeaderArea", "Output settings", "header"), QStringLiteral("Настр. вывода"));
    QCOMPARE(t.translate("OutputsWindow", "Output settings"), QStringLiteral("Настройки вывода"));
    QCOMPARE(t.translate("HeaderArea", "Cancel", "header"), QStringLiteral("Отмена"));
}

QTEST_GUILESS_MAIN(TstTranslator)
#include "tst_translator.moc"
