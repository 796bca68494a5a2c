// Understanding typed words in English, Russian and Armenian.
#include "editor/graphics/composer/designbrain.h"

#include <QSet>
#include <QTest>

using namespace editor;

// Checks how one line of typed words becomes a request with a title, a second line, a kind, moods,
// colours, light, speed and language. The word tables are pinned first, then a data table feeds
// whole sentences through the same call and compares the resulting fields. Words that match a key
// set a field and leave the text; what remains, split at punctuation, becomes title and second
// line.
class TestDesignUnderstand : public QObject
{
    Q_OBJECT

private slots:
    void tables()
    {
        const std::vector<KeywordEntry> &keys = DesignBrain::keywords();
        QCOMPARE(int(keys.size()), 250);
        QSet<QString> seen;
        for (const KeywordEntry &e : keys)
            seen.insert(e.key);
        // The same number as the list above, so no key is in the table twice.
        QCOMPARE(int(seen.size()), 250);
        QCOMPARE(DesignBrain::fillerWords().size(), 53);
        QCOMPARE(DesignBrain::colourOf(QStringLiteral("gold")), QColor(212, 168, 70));
        // The lookup is case-sensitive and answers an unknown name with an invalid colour.
        QVERIFY(!DesignBrain::colourOf(QStringLiteral("Gold")).isValid());
        // The first letter outside Latin decides: Armenian comes before Cyrillic here, and the
        // next line turns them round.
        QCOMPARE(DesignBrain::languageOf(QString::fromUtf8("abc Լ д")), QStringLiteral("hy"));
        QCOMPARE(DesignBrain::languageOf(QString::fromUtf8("abc д Լ")), QStringLiteral("ru"));
        QCOMPARE(DesignBrain::languageOf(QStringLiteral("abc")), QStringLiteral("en"));
    }

    void understand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("moods");
        QTest::addColumn<QStringList>("colours");
        QTest::addColumn<int>("light");
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("language");
        // Decodes the literals as UTF-8, which the Armenian and Cyrillic rows need.
        const auto u = [](const char *s) { return QString::fromUtf8(s); };
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << "" << QStringList() << QStringList() << 0 << 1.0 << "en";
        // Quoted text is the title as it stands; the words outside the quotes are still read as
        // keys.
        QTest::newRow("quoted english") << u("\"JORV NEWS\" red energetic intro") << "JORV NEWS"
                                        << ""
                                        << "intro" << QStringList{"energetic"} << QStringList{"red"} << 0 << 1.0
                                        << "en";
        QTest::newRow("russian") << u("спокойный синий заголовок Добро пожаловать") << u("Добро пожаловать") << ""
                                 << "title" << QStringList{"calm"} << QStringList{"blue"} << 0 << 1.0 << "ru";
        // The comma parts title from second line, and "fast" gives the speed 0.7.
        QTest::newRow("sport") << "sport fast orange title GOAL, Final match"
                               << "GOAL"
                               << "Final match"
                               << "title" << QStringList{"sport"} << QStringList{"orange"} << 0 << 0.7 << "en";
        // With two quoted pieces the first is the title and the second the line below it.
        QTest::newRow("armenian quotes") << u("«Արամ Պետրոսյան» «Լրագրող» շքեղ ոսկե ենթագիր") << u("Արամ Պետրոսյան")
                                         << u("Լրագրող") << "lower" << QStringList{"luxury"} << QStringList{"gold"} << 0
                                         << 1.0 << "hy";
        QTest::newRow("armenian name") << u("Անի Սարգսյան") << u("Անի Սարգսյան") << ""
                                       << "" << QStringList() << QStringList() << 0 << 1.0 << "hy";
        QTest::newRow("cyrillic name") << u("Иван Петров") << u("Иван Петров") << ""
                                       << "" << QStringList() << QStringList() << 0 << 1.0 << "ru";
        // Both words mean the same colour, which is listed once.
        QTest::newRow("one colour twice") << "red scarlet"
                                          << ""
                                          << ""
                                          << "" << QStringList() << QStringList{"red"} << 0 << 1.0 << "en";
        // For speed and light the later word wins: "slow" gives 1.4 over "fast", "light" gives 1
        // over "dark".
        QTest::newRow("last speed and light") << "fast slow dark light"
                                              << ""
                                              << ""
                                              << "" << QStringList() << QStringList() << 1 << 1.4 << "en";
        // A key may carry a short ending, so "reddish" counts as red. "redevelopment" has too much
        // after "red", and the hyphenated word is not split into colours, so both stay in the
        // title.
        QTest::newRow("endings") << "reddish redevelopment blue-green"
                                 << "redevelopment blue-green"
                                 << ""
                                 << "" << QStringList() << QStringList{"red"} << 0 << 1.0 << "en";
        // Unlike speed and light, the kind is settled by the first word that names one.
        QTest::newRow("first kind") << "intro outro"
                                    << ""
                                    << ""
                                    << "intro" << QStringList() << QStringList() << 0 << 1.0 << "en";
        // A quote of blanks still takes the title's place, so the title is empty and the loose
        // word goes to the second line.
        QTest::newRow("blank quote") << u("\"   \" Привет") << "" << u("Привет") << "" << QStringList() << QStringList()
                                     << 0 << 1.0 << "ru";
        // Without a closing mark the quote is plain text, and the mark stays in the title.
        QTest::newRow("unclosed quote") << "\"Hello there"
                                        << "\"Hello there"
                                        << ""
                                        << "" << QStringList() << QStringList() << 0 << 1.0 << "en";
        QTest::newRow("longer key wins") << u("խաղաղ բացում") << ""
                                         << ""
                                         << "intro" << QStringList{"calm"} << QStringList() << 0 << 1.0 << "hy";
        // Fillers vanish, and "love" and "live" become moods in the order typed. The part "with
        // love" is then empty and is skipped, so "Tonight" becomes the second line.
        QTest::newRow("fillers and parts") << "make a design for my SHOW - with love; Tonight / live"
                                           << "SHOW"
                                           << "Tonight"
                                           << "" << QStringList{"elegant", "news"} << QStringList() << 0 << 1.0 << "en";
        // A two-letter key has to be the whole word: the second word begins with the same letters
        // but stays in the title.
        QTest::newRow("two-letter key") << u("սև սևավոր") << u("սևավոր") << ""
                                        << "" << QStringList() << QStringList{"black"} << 0 << 1.0 << "hy";
        // 398 letters and " red" make 402 characters. The text is cut to 400 before it is read, so
        // only "r" is left and no colour is found.
        QTest::newRow("past 400") << QString(398, QLatin1Char('x')) + " red" << QString(398, QLatin1Char('x')) + " r"
                                  << ""
                                  << "" << QStringList() << QStringList() << 0 << 1.0 << "en";
    }
    void understand()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, sub);
        QFETCH(QString, kind);
        QFETCH(QStringList, moods);
        QFETCH(QStringList, colours);
        QFETCH(int, light);
        QFETCH(double, speed);
        QFETCH(QString, language);
        const DesignRequest r = DesignBrain::understand(text);
        QCOMPARE(r.title, title);
        QCOMPARE(r.sub, sub);
        QCOMPARE(r.kind, kind);
        QCOMPARE(r.moods, moods);
        QCOMPARE(r.colourNames, colours);
        // Names and colours are parallel lists. A failed compare leaves the test here, before the
        // loop below indexes them.
        QCOMPARE(r.colours.size(), r.colourNames.size());
        for (int i = 0; i < colours.size(); ++i)
            QCOMPARE(r.colours.at(i), DesignBrain::colourOf(colours.at(i)));
        QCOMPARE(r.light, light);
        QCOMPARE(r.speed, speed);
        QCOMPARE(r.language, language);
    }
};

QTEST_GUILESS_MAIN(TestDesignUnderstand)
#include "tst_designunderstand.moc"
