/*
 * Checks how WeatherBoard turns JSON text into a board, fills in or bounds what is absent or out
 * of range, and writes the text back, along with the names and date lines shown on it. Unreadable
 * text gives the whole sample board from makeDefault, while a readable object is judged field by
 * field. Expected values are mostly literals, so a change to the sample or to a limit shows up
 * here. The last two cases alter process-wide state, the uiLanguage property and TZ, and put it
 * back before they compare.
 */
#include "studio/graphics/weatherboard.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <cstdlib>
#include <ctime>

class TestWeatherBoard : public QObject
{
    Q_OBJECT
private slots:
    void sampleForUnreadable_data();
    void sampleForUnreadable();
    void sampleBoard();
    void fields_data();
    void fields();
    void cities();
    void accent_data();
    void accent();
    void roundTrip();
    void writesEveryKeySorted();
    void names_data();
    void names();
    void texts();
    void dateFollowsTimeZone();
};

void TestWeatherBoard::sampleForUnreadable_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << "weather";
    QTest::newRow("array") << "[1,2]";
    // An object without members is valid JSON but still gives the sample. One with just a name
    // does not: it is read as a single city, as in the "humidity absent" row.
    QTest::newRow("empty object") << "{}";
    QTest::newRow("empty text") << "";
}

void TestWeatherBoard::sampleForUnreadable()
{
    QFETCH(QString, text);
    const WeatherBoard b = WeatherBoard::fromJson(text);
    QCOMPARE(b, WeatherBoard::makeDefault());
    QCOMPARE(b.cities.size(), 3);
}

void TestWeatherBoard::sampleBoard()
{
    const WeatherBoard b = WeatherBoard::makeDefault();
    QCOMPARE(b.map, QStringLiteral("armenia"));
    QCOMPARE(b.accent, QColor(255, 170, 30));
    QCOMPARE(b.seconds, 8);
    QCOMPARE(b.days, 4);
    QVERIFY(b.showParts);
    QStringList names;
    for (const auto &c : b.cities)
        names << c.name;
    QCOMPARE(names, QStringList({"Yerevan", "Gyumri", "Vanadzor"}));
    const WeatherBoard::City &g = b.cities.at(1);
    QCOMPARE(g.condition, 2);
    // The order is temperature, high, low, humidity, wind. In the braces below, a Part is
    // condition then temperature, and a Day is name, condition, high, low.
    QCOMPARE(QList<int>({g.temperature, g.high, g.low, g.humidity, g.wind}), QList<int>({17, 19, 8, 40, 18}));
    QCOMPARE(g.parts[0], (WeatherBoard::Part{7, 10}));
    QCOMPARE(g.parts[2], (WeatherBoard::Part{3, 13}));
    const WeatherBoard::City &v = b.cities.at(2);
    QCOMPARE(v.humidity, 72);
    QCOMPARE(v.parts[1], (WeatherBoard::Part{4, 20}));
    // The sample forecast does not depend on the city's name, so an unnamed new city has the same
    // one.
    QCOMPARE(v.forecast, WeatherBoard::newCity(QString()).forecast);
    const WeatherBoard::City n = WeatherBoard::newCity(QStringLiteral("X"));
    QCOMPARE(n.parts[2], (WeatherBoard::Part{9, 19}));
    QCOMPARE(n.forecast[1], (WeatherBoard::Day{{}, 4, 22, 13}));
    QCOMPARE(n.forecast[4], (WeatherBoard::Day{{}, 0, 24, 12}));
}

// key, JSON value, then what the field reads as.
void TestWeatherBoard::fields_data()
{
    // Rows for the board carry an empty "cities", which makes them a readable board without
    // cities. Rows for a city put its members at the root, where the object is taken as the one
    // city.
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected");
    // Seconds are held within 2 to 600 and days within 0 to 5; a whole number outside goes to the
    // nearer limit.
    QTest::newRow("seconds 1") << R"({"seconds":1,"cities":[]})"
                               << "seconds" << 2;
    QTest::newRow("seconds 1000") << R"({"seconds":1000,"cities":[]})"
                                  << "seconds" << 600;
    QTest::newRow("days 9") << R"({"days":9,"cities":[]})"
                            << "days" << 5;
    QTest::newRow("days -1") << R"({"days":-1,"cities":[]})"
                             << "days" << 0;
    QTest::newRow("layout 7") << R"({"layout":7,"cities":[]})"
                              << "layout" << 3;
    QTest::newRow("background text") << R"({"background":"2","cities":[]})"
                                     << "background" << 0;
    // A fraction is not rounded: 2.5 counts as unreadable and gives the default of 4, not 2 or 3.
    QTest::newRow("days 2.5") << R"({"days":2.5,"cities":[]})"
                              << "days" << 4;
    // 5e10 does not fit an int, so it gives the default of 8 and not the upper limit of 600.
    QTest::newRow("seconds too big for 32 bits") << R"({"seconds":5e10,"cities":[]})"
                                                 << "seconds" << 8;
    QTest::newRow("condition 12") << R"({"name":"A","condition":12})"
                                  << "condition" << 9;
    QTest::newRow("condition -3") << R"({"name":"A","condition":-3})"
                                  << "condition" << 0;
    // A city's unreadable number becomes 0, not the sample's temperature, unlike a board's field,
    // which returns to its default.
    QTest::newRow("temperature 21.5") << R"({"name":"A","temperature":21.5})"
                                      << "temperature" << 0;
    QTest::newRow("temperature -40") << R"({"name":"A","temperature":-40})"
                                     << "temperature" << -40;
    QTest::newRow("humidity absent") << R"({"name":"A"})"
                                     << "humidity" << 0;
    // The number 0 is not taken as false, so showParts keeps its default of true.
    QTest::newRow("showParts not boolean") << R"({"showParts":0,"cities":[]})"
                                           << "showParts" << 1;
    QTest::newRow("fahrenheit") << R"({"fahrenheit":true,"cities":[]})"
                                << "fahrenheit" << 1;
}

void TestWeatherBoard::fields()
{
    QFETCH(QString, json);
    QFETCH(QString, field);
    const WeatherBoard b = WeatherBoard::fromJson(json);
    // value(0) gives a default City when the list is empty, which the board rows rely on;
    // cities[0] would be out of range for them.
    const WeatherBoard::City c = b.cities.value(0);
    const QHash<QString, int> got{{"seconds", b.seconds},      {"days", b.days},
                                  {"layout", b.layout},        {"background", b.background},
                                  {"condition", c.condition},  {"temperature", c.temperature},
                                  {"humidity", c.humidity},    {"showParts", b.showParts},
                                  {"fahrenheit", b.fahrenheit}};
    // A field name that is not a key above reads as 0, so a row for another field needs an entry
    // there too.
    QTEST(got.value(field), "expected");
}

void TestWeatherBoard::cities()
{
    // An empty list that is present means no cities. Only when "cities" is absent is the root
    // itself read as one.
    QVERIFY(WeatherBoard::fromJson(R"({"cities":[]})").cities.isEmpty());
    // The root is the one city; its other numbers are 0, parts and days the sample's.
    const WeatherBoard one = WeatherBoard::fromJson(R"({"name":"Oslo","temperature":-4})");
    QCOMPARE(one.cities.size(), 1);
    QCOMPARE(one.cities[0].name, QStringLiteral("Oslo"));
    QCOMPARE(one.cities[0].temperature, -4);
    QCOMPARE(one.cities[0].high, 0);
    QCOMPARE(one.cities[0].wind, 0);
    QCOMPARE(one.cities[0].parts, WeatherBoard::newCity(QString()).parts);
    QCOMPARE(one.cities[0].forecast, WeatherBoard::newCity(QString()).forecast);
    // "city" is accepted in place of "name". Entries that are no objects or have a name that is
    // not text still count as cities, with an empty name, so three come out.
    const WeatherBoard b = WeatherBoard::fromJson(
        R"({"cities":[{"city":"Goris","parts":[{"condition":6,"temperature":-2}],
            "forecast":[{"name":" Fri ","condition":3,"high":5,"low":1},{},{},{},{},{"name":"sixth"}]},
            {"name":7}, 5]})");
    QCOMPARE(b.cities.size(), 3);
    QCOMPARE(b.cities[0].name, QStringLiteral("Goris"));
    QCOMPARE(b.cities[0].parts[0], (WeatherBoard::Part{6, -2}));
    // Parts that the list leaves out keep the values of a new city, here 0 and 26.
    QCOMPARE(b.cities[0].parts[1], (WeatherBoard::Part{0, 26}));
    QCOMPARE(b.cities[0].forecast[0], (WeatherBoard::Day{" Fri ", 3, 5, 1}));
    // An empty forecast object is different from an absent one: it sets the day to zeros rather
    // than keeping the sample's.
    QCOMPARE(b.cities[0].forecast[1], (WeatherBoard::Day{{}, 0, 0, 0}));
    QCOMPARE(b.cities[1].name, QString());
    QCOMPARE(b.cities[2].name, QString());
    // The stored name keeps its spaces and only the label trims them. A day without a name takes
    // the calendar's, counted from its index.
    QCOMPARE(WeatherBoard::dayLabel(b.cities[0], 0, false), QStringLiteral("Fri"));
    QCOMPARE(WeatherBoard::dayLabel(b.cities[0], 1, true), weatherDayName(1, true));
    // "map": absent keeps armenia, present but empty stays empty, not text gives empty.
    QCOMPARE(WeatherBoard::fromJson(R"({"cities":[]})").map, QStringLiteral("armenia"));
    QCOMPARE(WeatherBoard::fromJson(R"({"cities":[],"map":""})").map, QString());
    QCOMPARE(WeatherBoard::fromJson(R"({"cities":[],"map":3})").map, QString());
}

void TestWeatherBoard::accent_data()
{
    // The value is pasted into the JSON as it stands, so texts bring their own quotes, and 12
    // without them is a number.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("red keyword") << "\"red\"" << QColor(255, 0, 0);
    QTest::newRow("short hex") << "\"#0f0\"" << QColor(0, 255, 0);
    QTest::newRow("not a colour") << "\"reddish\"" << QColor(255, 170, 30);
    QTest::newRow("number") << "12" << QColor(255, 170, 30);
    // Qt reads hex colours of 3, 6, 8, 9 or 12 digits; five fit none of these, so the default
    // accent stays.
    QTest::newRow("five digits") << "\"#12345\"" << QColor(255, 170, 30);
}

void TestWeatherBoard::accent()
{
    QFETCH(QString, value);
    const WeatherBoard b = WeatherBoard::fromJson(QStringLiteral("{\"cities\":[],\"accent\":%1}").arg(value));
    QTEST(b.accent, "expected");
    if (value == QLatin1String("\"red\""))
        QVERIFY(b.toJson().contains(QLatin1String("\"accent\":\"#ff0000\"")));
}

void TestWeatherBoard::roundTrip()
{
    // The board's plain fields are moved off their defaults, so a field lost in writing or reading
    // would come back as the default and make the comparison fail. The heading keeps its outer
    // spaces, since trimming belongs to headingText.
    WeatherBoard b = WeatherBoard::makeDefault();
    b.layout = 2;
    b.background = 1;
    b.heading = QStringLiteral(" Погода ");
    b.date = QStringLiteral("Friday");
    b.fahrenheit = true;
    b.days = 5;
    b.showParts = false;
    b.seconds = 30;
    // An empty map has to be written as an empty text; if the key were left out, reading would
    // bring armenia back.
    b.map = QString();
    b.cities[1].forecast[3].name = QStringLiteral("Sun");
    b.cities[2].temperature = -12;
    const QString text = b.toJson();
    const WeatherBoard back = WeatherBoard::fromJson(text);
    QCOMPARE(back, b);
    QCOMPARE(back.toJson(), text);
    // The accent is written without alpha, so 100 is lost and the colour comes back opaque.
    b.accent = QColor(10, 20, 30, 100);
    QCOMPARE(WeatherBoard::fromJson(b.toJson()).accent, QColor(10, 20, 30));
}

void TestWeatherBoard::writesEveryKeySorted()
{
    const QString text = WeatherBoard::makeDefault().toJson();
    // QJsonObject keeps its keys sorted, which makes the text the same for equal boards and lets
    // roundTrip compare texts.
    QVERIFY(text.startsWith(QLatin1String("{\"accent\":\"#ffaa1e\",\"background\":0,\"cities\":[{\"condition\":0,"
                                          "\"forecast\":[{\"condition\":1,\"high\":26,\"low\":14,\"name\":\"\"}")));
    QVERIFY(text.endsWith(QLatin1String("\"date\":\"\",\"days\":4,\"fahrenheit\":false,\"heading\":\"\",\"layout\":0,"
                                        "\"map\":\"armenia\",\"seconds\":8,\"showParts\":true}")));
    QVERIFY(!text.contains(QLatin1String("\"city\"")));
    const QJsonObject city = QJsonDocument::fromJson(text.toUtf8()).object().value("cities").toArray().at(0).toObject();
    QCOMPARE(city.keys(),
             QStringList({"condition", "forecast", "high", "humidity", "low", "name", "parts", "temperature", "wind"}));
    QCOMPARE(city.value("parts").toArray().size(), 3);
    // Five days are written although the board shows four, so raising days later finds the fifth
    // still there.
    QCOMPARE(city.value("forecast").toArray().size(), 5);
}

void TestWeatherBoard::names_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("expected"); // condition, layout, background, part
    // Indexes outside the range take the first or the last name, so -1 reads as 0, and 10 gives
    // the last entry of each of the four lists.
    QTest::newRow("-1") << -1 << QStringList{"Sunny", "Whole board", "Sky of the weather", "Morning"};
    QTest::newRow("1") << 1 << QStringList{"Partly cloudy", "Strip at the foot", "Dark studio", "Afternoon"};
    QTest::newRow("10") << 10 << QStringList{"Clear night", "Map", "Over the picture", "Evening"};
}

void TestWeatherBoard::names()
{
    QFETCH(int, index);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    QTEST((QStringList{weatherConditionName(index), weatherLayoutName(index), weatherBackgroundName(index),
                       weatherPartName(index)}),
          "expected");
}

void TestWeatherBoard::texts()
{
    WeatherBoard b;
    QCOMPARE(b.headingText(), QStringLiteral("WEATHER"));
    b.heading = QStringLiteral("  Forecast \t");
    QCOMPARE(b.headingText(), QStringLiteral("Forecast"));
    b.date = QStringLiteral("  Tomorrow  ");
    QCOMPARE(b.dateText(), QStringLiteral("Tomorrow"));
    // A date of spaces counts as unset, so the line shows today in the form "Thursday, 2 July".
    b.date = QStringLiteral("   ");
    const QDate today = QDate::currentDate();
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QCOMPARE(b.dateText(),
             QStringLiteral("%1, %2 %3")
                 .arg(english.dayName(today.dayOfWeek()))
                 .arg(today.day())
                 .arg(english.monthName(today.month())));
    // Index 0 is tomorrow, not today, and index 1 the day after.
    QCOMPARE(weatherDayName(0, false), english.standaloneDayName(today.addDays(1).dayOfWeek()));
    QCOMPARE(weatherDayName(1, true), english.standaloneDayName(today.addDays(2).dayOfWeek(), QLocale::ShortFormat));
    // The language is looked up on each call. It is cleared before the checks because a failing
    // QCOMPARE returns at once and would leave Russian set for the next case.
    qApp->setProperty("uiLanguage", QStringLiteral("ru"));
    const QString russian = weatherDayName(0, false);
    qApp->setProperty("uiLanguage", QVariant());
    // Qt gives Russian day names in lower case, so the first letter has to be raised by
    // weatherDayName itself.
    QCOMPARE(russian, russian.at(0).toUpper() + russian.mid(1));
    QVERIFY(russian != english.standaloneDayName(today.addDays(1).dayOfWeek()));
}

// The local calendar date decides "today", so the line follows TZ.
void TestWeatherBoard::dateFollowsTimeZone()
{
    const QByteArray saved = qgetenv("TZ");
    const auto local = [](const char *zone) {
        qputenv("TZ", zone);
        // The C library may keep the old zone until tzset() makes it read TZ again.
        tzset();
        return WeatherBoard().dateText();
    };
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    const QString east = local("Pacific/Kiritimati"); // UTC+14
    // Etc names have their sign reversed: GMT+12 lies twelve hours behind UTC, not ahead.
    const QString west = local("Etc/GMT+12");         // UTC-12
    // Works out the expected line from UTC alone, without TZ. At 11:00 UTC on 2 July, 14 hours
    // more is 01:00 on 3 July, and 12 hours less is 23:00 on 1 July.
    const auto dateIn = [&](int hours) {
        const QDate d = now.addSecs(hours * 3600).date();
        return QStringLiteral("%1, %2 %3")
            .arg(english.dayName(d.dayOfWeek()))
            .arg(d.day())
            .arg(english.monthName(d.month()));
    };
    // TZ is restored before the comparisons, since a failing one leaves the function and would
    // keep the wrong zone for the rest of the process.
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
    QCOMPARE(east, dateIn(14));
    QCOMPARE(west, dateIn(-12));
    QVERIFY(east != west); // 26 hours apart: always another day
}

QTEST_GUILESS_MAIN(TestWeatherBoard)
#include "tst_weatherboard.moc"
