/*
 * Drives a WeatherWindow through its own controls and checks that the board it holds, the JSON it
 * sends through changed and the state of its widgets agree. Each test builds its own window, loads
 * a board with setBoard under a source number, finds controls by object name through child and
 * acts on them. Where a QSignalSpy is created matters: it counts only what is sent after that
 * point. Many expectations rest on WeatherBoard::makeDefault holding Yerevan, Gyumri and Vanadzor
 * in that order.
 */
#include "studio/graphics/weatherwindow.h"

#include "studio/graphics/weathermap.h"

#include "common/effectpackcontainer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The lookup needs both the object name and the widget class to match, so renaming a control or
// changing its type ends the whole run here with the name printed, not in a null dereference
// later.
template <typename T>
T *child(const WeatherWindow &w, const char *name)
{
    T *found = w.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

QStringList cityNames(const WeatherBoard &b)
{
    QStringList names;
    for (const auto &c : b.cities)
        names << c.name;
    return names;
}

} // namespace

class TestWeatherWindow : public QObject
{
    Q_OBJECT
private slots:
    void emptyBoardOpensWithOneCity();
    void editsSendTheWholeBoard();
    void removeAndMoveStopAtTheEnds();
    void putMapCities();
    void mapWithoutMainCitiesEmptiesTheList();
    void mapRowFollowsLayout();
    // Qt Test ties this to accentButton by the _data suffix: it fills the table, and accentButton
    // then runs once per row.
    void accentButton_data();
    void accentButton();
    void daysAheadDisableRows();
    void previewPlaysInTurn();
    void packMapListedAndChosen();
};

void TestWeatherWindow::emptyBoardOpensWithOneCity()
{
    WeatherWindow w;
    QSignalSpy changed(&w, &WeatherWindow::changed);
    // An empty list is repaired on load to a single selected city, and that repair is not reported
    // as an edit.
    w.setBoard(7, QStringLiteral(R"({"cities":[]})"));
    QCOMPARE(cityNames(w.board()), QStringList({"Yerevan"}));
    QCOMPARE(w.currentCity(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(child<QLineEdit>(w, "weatherCityName")->text(), QStringLiteral("Yerevan"));
}

void TestWeatherWindow::editsSendTheWholeBoard()
{
    WeatherWindow w;
    QSignalSpy changed(&w, &WeatherWindow::changed);
    child<QSpinBox>(w, "weatherTemperature")->setValue(-9); // no source yet: nothing leaves
    QCOMPARE(changed.count(), 0);
    QCOMPARE(w.board().cities[0].temperature, -9);
    w.setBoard(42, WeatherBoard::makeDefault().toJson());
    QCOMPARE(changed.count(), 0);
    // Selecting a row must stay silent: the count of 1 below belongs to the temperature edit
    // alone.
    child<QListWidget>(w, "weatherCities")->setCurrentRow(1);
    child<QSpinBox>(w, "weatherTemperature")->setValue(-3);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toLongLong(), 42);
    const QString sent = changed.at(0).at(1).toString();
    QCOMPARE(sent, w.board().toJson());
    QCOMPARE(WeatherBoard::fromJson(sent).cities[1].temperature, -3);
    // The list row is rebuilt on each such edit: the name, three spaces, the temperature and a
    // degree sign.
    QCOMPARE(child<QListWidget>(w, "weatherCities")->item(1)->text(), QStringLiteral("Gyumri   -3\u00B0"));
    // Keys arrive one by one and may each send a board, so only the last signal is read.
    QTest::keyClicks(child<QLineEdit>(w, "weatherDayName0"), "Fri");
    QCOMPARE(WeatherBoard::fromJson(changed.last().at(1).toString()).cities[1].forecast[0].name, QStringLiteral("Fri"));
}

void TestWeatherWindow::removeAndMoveStopAtTheEnds()
{
    WeatherWindow w;
    w.setBoard(1, WeatherBoard::makeDefault().toJson());
    QSignalSpy changed(&w, &WeatherWindow::changed);
    child<QPushButton>(w, "weatherEarlier")->click(); // the first city cannot go earlier
    QCOMPARE(changed.count(), 0);
    // The selection travels with the moved city: Yerevan goes from row 0 to 1, then to 2, where a
    // further click changes and sends nothing. That makes two signals for three clicks.
    child<QPushButton>(w, "weatherLater")->click();
    QCOMPARE(cityNames(w.board()), QStringList({"Gyumri", "Yerevan", "Vanadzor"}));
    QCOMPARE(w.currentCity(), 1);
    child<QPushButton>(w, "weatherLater")->click();
    child<QPushButton>(w, "weatherLater")->click(); // already last
    QCOMPARE(cityNames(w.board()), QStringList({"Gyumri", "Vanadzor", "Yerevan"}));
    QCOMPARE(changed.count(), 2);
    // Three cities allow two removals. The last city cannot be removed, so clicks three and four
    // send nothing and the total goes from 2 to 4.
    for (int i = 0; i < 4; ++i)
        child<QPushButton>(w, "weatherRemoveCity")->click();
    QCOMPARE(w.board().cities.size(), 1);
    QCOMPARE(changed.count(), 4);
    child<QPushButton>(w, "weatherAddCity")->click();
    QCOMPARE(cityNames(w.board()).last(), QStringLiteral("New city"));
    QCOMPARE(w.currentCity(), 1);
}

void TestWeatherWindow::putMapCities()
{
    WeatherWindow w;
    WeatherBoard b = WeatherBoard::makeDefault();
    b.layout = int(WeatherLayout::Map);
    // Stray spaces and lower case must still match the map's Gyumri. The entry keeps its place,
    // its spelling and its -11, and no second Gyumri is added.
    b.cities[1].name = QStringLiteral("  gyumri ");
    b.cities[1].temperature = -11;
    w.setBoard(3, b.toJson());
    QSignalSpy changed(&w, &WeatherWindow::changed);
    child<QPushButton>(w, "weatherMapCities")->click();
    QCOMPARE(cityNames(w.board()),
             QStringList({"Yerevan", "  gyumri ", "Vanadzor", "Ijevan", "Sevan", "Jermuk", "Goris", "Kapan", "Meghri",
                          "Armavir"}));
    QCOMPARE(w.board().cities[1], b.cities[1]);
    QCOMPARE(w.board().cities[2], b.cities[2]);
    WeatherBoard::City ijevan = WeatherBoard::newCity(QStringLiteral("Ijevan"));
    QCOMPARE(w.board().cities[3], ijevan);
    // Seven cities are added to the three present, yet the whole fill goes out as one change.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(w.currentCity(), 0);
}

void TestWeatherWindow::mapWithoutMainCitiesEmptiesTheList()
{
    WeatherWindow w;
    WeatherBoard b = WeatherBoard::makeDefault();
    b.layout = int(WeatherLayout::Map);
    b.map = QStringLiteral("world");
    w.setBoard(3, b.toJson());
    // The button drops cities that the chosen map does not list, so with none listed the board
    // ends up empty. Unlike loading an empty board, this puts no city back.
    child<QPushButton>(w, "weatherMapCities")->click();
    QVERIFY(w.board().cities.isEmpty());
    QCOMPARE(w.currentCity(), -1);
    QSignalSpy changed(&w, &WeatherWindow::changed);
    // With no current city the spin box has nothing to edit, so its new value must neither be sent
    // nor index into the empty list.
    child<QSpinBox>(w, "weatherTemperature")->setValue(33);
    QCOMPARE(changed.count(), 0);
}

void TestWeatherWindow::mapRowFollowsLayout()
{
    WeatherWindow w;
    WeatherBoard b = WeatherBoard::makeDefault();
    b.map = QStringLiteral("gone"); // not on this computer: the first map shows, the name stays
    w.setBoard(3, b.toJson());
    auto *map = child<QComboBox>(w, "weatherMap");
    QCOMPARE(map->currentIndex(), 0);
    QVERIFY(!map->isEnabled());
    // Index 3 is the map layout; the map controls are enabled only there.
    child<QComboBox>(w, "weatherLayout")->setCurrentIndex(3);
    QVERIFY(map->isEnabled() && child<QPushButton>(w, "weatherMapCities")->isEnabled()
            && child<QToolButton>(w, "weatherMoreMaps")->isEnabled());
    child<QComboBox>(w, "weatherLayout")->setCurrentIndex(1);
    QVERIFY(!map->isEnabled());
    QCOMPARE(w.board().map, QStringLiteral("gone"));
}

void TestWeatherWindow::accentButton_data()
{
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ink");
    QTest::newRow("sample") << "#ffaa1e"
                            << "#FFAA1E"
                            << "black";
    QTest::newRow("dark") << "#202060"
                          << "#202060"
                          << "white";
}

void TestWeatherWindow::accentButton()
{
    QFETCH(QString, accent);
    WeatherBoard b = WeatherBoard::makeDefault();
    b.accent = QColor(accent);
    WeatherWindow w;
    w.setBoard(3, b.toJson());
    auto *button = child<QPushButton>(w, "weatherAccent");
    // The label shows the colour in upper case, while the style sheet below keeps it in lower
    // case. The ink goes with the accent's brightness: black on #ffaa1e, white on #202060.
    QTEST(button->text(), "text");
    QFETCH(QString, ink);
    QCOMPARE(button->styleSheet(), QStringLiteral("background-color: %1; color: %2;").arg(accent, ink));
}

void TestWeatherWindow::daysAheadDisableRows()
{
    WeatherWindow w;
    w.setBoard(3, WeatherBoard::makeDefault().toJson());
    child<QSpinBox>(w, "weatherDays")->setValue(2);
    QCOMPARE(w.board().days, 2);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(child<QLineEdit>(w, qPrintable(QStringLiteral("weatherDayName%1").arg(i)))->isEnabled(), i < 2);
    // Fewer days only disable rows: with 2, rows 0 and 1 stay editable and 2 to 4 do not, but the
    // forecasts behind them are kept for when the number grows again.
    QCOMPARE(w.board().cities[0].forecast, WeatherBoard::makeDefault().cities[0].forecast);
}

void TestWeatherWindow::previewPlaysInTurn()
{
    WeatherWindow w;
    w.setBoard(3, WeatherBoard::makeDefault().toJson());
    QCOMPARE(w.preview()->cityIndex(), 0);
    child<QListWidget>(w, "weatherCities")->setCurrentRow(2);
    QCOMPARE(w.preview()->cityIndex(), 2);
    child<QCheckBox>(w, "weatherInTurn")->setChecked(true);
    // An index of -1 means the preview is not held on one city. Unticking returns it to the row
    // still selected in the list, 2.
    QCOMPARE(w.preview()->cityIndex(), -1);
    child<QCheckBox>(w, "weatherInTurn")->setChecked(false);
    QCOMPARE(w.preview()->cityIndex(), 2);
    QCOMPARE(w.preview()->size(), QSize(512, 288));
    QCOMPARE(w.preview()->board(), w.board());
}

void TestWeatherWindow::packMapListedAndChosen()
{
    QTemporaryDir dir;
    const QJsonObject doc{{"id", "lori"},
                          {"names", QJsonObject{{"en", "Lori"}}},
                          {"box", QJsonArray{44, 40.7, 45, 41.2}}};
    QFile f(dir.filePath("Downloaded.jvpmap"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(sealPack(QJsonObject{{"format", "jorv-map-pack"}, {"version", 1}, {"map", doc}}));
    f.close();
    WeatherWindow w;
    // The test never creates this folder, so the file found in it at the end shows that addMapPack
    // makes the path itself.
    const QString own = dir.filePath("studio/maps");
    w.setMapsFolders([own] { return QStringList{own}; });
    WeatherBoard b = WeatherBoard::makeDefault();
    b.layout = int(WeatherLayout::Map);
    w.setBoard(3, b.toJson());
    QSignalSpy changed(&w, &WeatherWindow::changed);
    QString why;
    QVERIFY(w.addMapPack(f.fileName(), &why));
    auto *map = child<QComboBox>(w, "weatherMap");
    QCOMPARE(map->currentText(), QStringLiteral("Lori  \u2605"));
    QCOMPARE(w.board().map, QStringLiteral("lori"));
    QCOMPARE(changed.count(), 1);
    // The installed file is named after the map's id, not after the file it came from:
    // Downloaded.jvpmap becomes lori.jvpmap.
    QVERIFY(QFile::exists(own + "/lori.jvpmap"));
    QCOMPARE(map->itemText(0), QStringLiteral("Armenia"));
}

// The class is declared in a .cpp file, so its moc output has to be included below for the slots
// to be found.
QTEST_MAIN(TestWeatherWindow)
#include "tst_weatherwindow.moc"
