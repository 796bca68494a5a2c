// The audience window unshown: the source editor over the data hub, the
// poll and comments over the audience hub, and the widgets tab.
#include "studio/audience/audiencewindow.h"

#include "studio/audience/audiencehub.h"
#include "studio/audience/datahub.h"
#include "studio/audience/weatherfetch.h"
#include "tests/support/englishforms.h"
#include "tests/support/freeport.h"
#include "tests/support/memorysettings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using testsupport::MemorySettings;

namespace {

// The settings entry where the data hub keeps its sources as JSON text; the fixture counts its
// writes and reads it back.
const char kSourcesKey[] = "data/sources";

// Twitch pointed at a closed local port: its socket exists, so it counts as
// connected. The audience page asks for a free port of its own.
MemorySettings closedTwitch()
{
    MemorySettings settings;
    settings.values.insert(QStringLiteral("audience/services"), QStringLiteral(R"({"twitchChat":"127.0.0.1:1"})"));
    settings.values.insert(QStringLiteral("audience/pagePort"), testsupport::freeTcpPort());
    return settings;
}

// Two hubs over one settings table and the window over them.
struct Fixture
{
    // The order of these members matters: both hubs hold a pointer to the settings, so the
    // settings are built first and destroyed last.
    MemorySettings settings = closedTwitch();
    DataHub data{&settings};
    AudienceHub audience{&settings};
    std::unique_ptr<AudienceWindow> window;

    // Sources are appended before the window is built, so the window opens with them listed and
    // the first one current.
    explicit Fixture(const QList<DataSource> &sources = {})
    {
        for (const DataSource &s : sources)
            data.appendSource(s);
        window = std::make_unique<AudienceWindow>(&data, &audience);
    }
    ~Fixture()
    {
        // The window points at both hubs and goes before them. The page is stopped afterwards,
        // which gives its port back if a test left it running.
        window.reset();
        if (audience.isPageRunning())
            audience.stopAudiencePage();
    }
    // Looks a widget up by type and object name. Callers use the pointer unchecked, so the warning
    // is what tells which name or type did not match.
    template <typename T>
    T *find(const char *name) const
    {
        T *w = window->findChild<T *>(QLatin1String(name));
        if (!w)
            qWarning("no widget %s", name);
        return w;
    }
    QListWidget *list() const { return find<QListWidget>("sourceList"); }
    // Counts the saves of the source list so far. Tests compare two readings, as building the
    // fixture may already have saved.
    int writes() const { return settings.writes.value(QLatin1String(kSourcesKey)); }
    // The sources as stored.
    QJsonArray stored() const
    {
        return QJsonDocument::fromJson(settings.values.value(QLatin1String(kSourcesKey)).toString().toUtf8()).array();
    }
};

// Makes a source with a name and a kind, leaving the other fields at their defaults; tests set
// address, place or values on top.
DataSource source(const QString &name, int kind)
{
    DataSource s;
    s.name = name;
    s.kind = kind;
    s.on = false; // never fetched by the hub's own timer
    return s;
}

} // namespace

class TestAudienceWindow : public QObject
{
    Q_OBJECT
    testsupport::EnglishForms m_english; // as the studio starts in English
private slots:
    void keysGreyWithNothingToActOn();
    void formByKind_data();
    void formByKind();
    void nameIsCleaned_data();
    void nameIsCleaned();
    void placeLookUp_data();
    void placeLookUp();
    void addAndRemove();
    void valuesAndCopy();
    void failedSource();
    void refreshKeys();
    void comments();
    void chatConnect();
    void pollBars_data();
    void pollBars();
    void pollRefused();
    void pollOnAir();
    void widgets();
    void busyPagePort_data();
    void busyPagePort();
};

// One row for each of the six kinds. The weather takes a place instead of an address, only JSON
// and sports have a mapping, and only news and rundown have the ticker box. An empty help text
// means that the help label is hidden.
void TestAudienceWindow::formByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("address");
    QTest::addColumn<bool>("place");
    QTest::addColumn<bool>("mapping");
    QTest::addColumn<bool>("ticker");
    QTest::addColumn<QString>("help");
    const QString weather = QStringLiteral(
        "The weather of the place, from the Norwegian Meteorological Institute (MET Norway), free and without a "
        "key, refreshed at most every 10 minutes. Data: MET Norway, CC BY 4.0.");
    QTest::newRow("news") << int(DataKind::News) << true << false << false << true << QString();
    QTest::newRow("json") << int(DataKind::Json) << true << false << true << false << dataMappingHint(DataKind::Json);
    QTest::newRow("table") << int(DataKind::Table) << true << false << false << false
                           << QStringLiteral("A CSV file, an Excel (.xlsx) or OpenDocument (.ods) workbook, or a Google "
                                             "Sheets link; the first row names the fields. Cells are read as the file "
                                             "stores them: a date may come as its day number and a result unrounded.");
    QTest::newRow("weather") << int(DataKind::Weather) << false << true << false << false << weather;
    QTest::newRow("sports") << int(DataKind::Sports) << true << false << true << false
                            << dataMappingHint(DataKind::Sports);
    QTest::newRow("rundown") << int(DataKind::Rundown) << true << false << false << true << QString();
}

void TestAudienceWindow::formByKind()
{
    QFETCH(int, kind);
    QFETCH(bool, address);
    QFETCH(bool, place);
    QFETCH(bool, mapping);
    QFETCH(bool, ticker);
    QFETCH(QString, help);
    // A source of another kind, changed through the kind box.
    Fixture f({source(QStringLiteral("Weather"), kind == DataKind::Weather ? DataKind::News : DataKind::Weather)});
    auto *kindBox = f.find<QComboBox>("sourceKind");
    QCOMPARE(kindBox->count(), 6);
    QCOMPARE(kindBox->itemText(DataKind::Rundown), dataKindName(DataKind::Rundown));
    // The box's index is used as the kind number, so the order of its items must match DataKind. A
    // combo box signals only a real change, which is why the fixture starts with another kind:
    // News for the weather row, Weather for the others.
    kindBox->setCurrentIndex(kind);
    QCOMPARE(f.data.sources().at(0).kind, kind);
    // The change must reach the stored list at once, without a separate save.
    QCOMPARE(f.stored().at(0).toObject().value("kind").toInt(), kind);
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for
    // everything here, as the window is never shown.
    QCOMPARE(!f.find<QLineEdit>("sourceAddress")->isHidden(), address);
    QCOMPARE(!f.find<QWidget>("sourcePlace")->isHidden(), place);
    QCOMPARE(!f.find<QPlainTextEdit>("sourceMapping")->isHidden(), mapping);
    QCOMPARE(!f.find<QCheckBox>("sourceTicker")->isHidden(), ticker);
    auto *helpLabel = f.find<QLabel>("sourceHelp");
    QCOMPARE(helpLabel->text(), help);
    QCOMPARE(!helpLabel->isHidden(), !help.isEmpty());
    // Loading the same source again shows the same form.
    f.window->loadSourceForm(0);
    QCOMPARE(!f.find<QWidget>("sourcePlace")->isHidden(), place);
}

void TestAudienceWindow::nameIsCleaned_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    // Spaces, dot and braces are dropped and the rest is joined. The name becomes the first part
    // of a {Name.Field} token, where the dot and braces have a meaning of their own.
    QTest::newRow("spaces, dot and braces") << "Weather. Today {1}"
                                            << "WeatherToday1";
    QTest::newRow("tab and spaces") << "\tPrice  Now "
                                    << "PriceNow";
    // Cleaning " {.} . " leaves an empty string, and then the source keeps the name it had.
    QTest::newRow("nothing left keeps the old name") << " {.} . "
                                                     << "Old";
}

void TestAudienceWindow::nameIsCleaned()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    Fixture f({source(QStringLiteral("Old"), DataKind::Json)});
    auto *field = f.find<QLineEdit>("sourceName");
    QCOMPARE(field->text(), QStringLiteral("Old"));
    field->setText(typed);
    // setText() does not emit editingFinished, and the name is taken over on that signal, so the
    // test sends it by hand.
    emit field->editingFinished();
    QCOMPARE(f.data.sources().at(0).name, name);
    QCOMPARE(f.stored().at(0).toObject().value("name").toString(), name);
    // The list row follows the cleaned name, not the typed one, with the kind's name after a
    // middle dot.
    QCOMPARE(f.list()->item(0)->text(), name + QStringLiteral("  \u00b7  ") + dataKindName(DataKind::Json));
    // The field keeps what was typed until the form is loaded again.
    QCOMPARE(field->text(), typed);
    f.window->loadSourceForm(0);
    QCOMPARE(field->text(), name);
}

void TestAudienceWindow::placeLookUp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("known");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    double lat = 0;
    double lon = 0;
    // The expected numbers come from parsePlace itself, so the "gYUMRI" row checks that the window
    // uses the look-up and ignores case, not where the town lies.
    QVERIFY(parsePlace(QStringLiteral("Gyumri"), lat, lon));
    QTest::newRow("numbers") << "40.5; 44.1" << true << 40.5 << 44.1;
    QTest::newRow("name in any case") << "gYUMRI" << true << lat << lon;
    QTest::newRow("unknown") << "Atlantis" << false << 0.0 << 0.0;
}

void TestAudienceWindow::placeLookUp()
{
    QFETCH(QString, typed);
    QFETCH(bool, known);
    QFETCH(double, lat);
    QFETCH(double, lon);
    DataSource weather = source(QStringLiteral("Weather"), DataKind::Weather);
    // Neither number occurs in the rows, so a place that was not taken over can be told from one
    // that was.
    weather.lat = 1.5;
    weather.lon = 2.5;
    Fixture f({weather});
    // Read after the fixture is built, so only saves caused by the look-up are counted.
    const int before = f.writes();
    auto *city = f.find<QLineEdit>("sourceCity");
    city->setText(typed);
    emit city->editingFinished();
    const DataSource &s = f.data.sources().at(0);
    if (known) {
        QCOMPARE(s.lat, lat);
        QCOMPARE(s.lon, lon);
        // QCOMPARE allows doubles only a tiny relative difference, so the boxes must keep as many
        // decimals as the looked-up place has. A box that rounded harder would fail here.
        QCOMPARE(f.find<QDoubleSpinBox>("sourceLat")->value(), lat);
        QCOMPARE(f.find<QDoubleSpinBox>("sourceLon")->value(), lon);
        QCOMPARE(f.writes(), before + 1); // saved once for both boxes
    } else {
        // An unknown place changes neither the source nor the boxes and saves nothing.
        QCOMPARE(s.lat, 1.5);
        QCOMPARE(s.lon, 2.5);
        QCOMPARE(f.find<QDoubleSpinBox>("sourceLat")->value(), 1.5);
        QCOMPARE(f.writes(), before);
    }
    // The city text is never kept.
    f.window->loadSourceForm(0);
    QVERIFY(city->text().isEmpty());
}

void TestAudienceWindow::addAndRemove()
{
    Fixture f({source("A", DataKind::Json), source("B", DataKind::Table), source("C", DataKind::Weather)});
    QListWidget *list = f.list();
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->currentRow(), 0);
    f.find<QPushButton>("sourceAdd")->click();
    QCOMPARE(f.data.sources().size(), 4);
    // This reference points into the hub's list and may dangle once the list changes, so the new
    // source is checked before anything is removed.
    const DataSource &added = f.data.sources().at(3);
    // The number is the count after adding: three sources were there, so the new one is Source4.
    QCOMPARE(added.name, QStringLiteral("Source4"));
    QCOMPARE(added.kind, int(DataKind::News));
    QCOMPARE(added.refresh, 60);
    // A new source starts switched off; it has to be turned on before "Refresh all" includes it.
    QVERIFY(!added.on);
    QCOMPARE(f.stored().size(), 4);
    QCOMPARE(list->currentRow(), 3);
    QCOMPARE(f.find<QLineEdit>("sourceName")->text(), QStringLiteral("Source4"));
    QVERIFY(!f.find<QCheckBox>("sourceOn")->isChecked());

    // Removing the last row lands on the new last row and tells every user of the values.
    QSignalSpy changed(&f.data, &DataHub::changed);
    f.find<QPushButton>("sourceRemove")->click();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.data.sources().size(), 3);
    QCOMPARE(f.stored().size(), 3);
    QCOMPARE(list->count(), 3);
    // Row 3 of 0 to 3 was removed, so the selection falls back to row 2, which is C.
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(f.find<QLineEdit>("sourceName")->text(), QStringLiteral("C"));
    // A removal in the middle keeps the index.
    list->setCurrentRow(0);
    f.find<QPushButton>("sourceRemove")->click();
    // Removing A moves B up into row 0. The row number stays the same while the source behind it
    // changes, so the form has to be loaded again regardless; the name field below proves that it
    // was.
    QCOMPARE(f.data.sources().at(0).name, QStringLiteral("B"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(f.find<QLineEdit>("sourceName")->text(), QStringLiteral("B"));
    // Names need not be unique: two sources left, so the next is Source3 again.
    f.find<QPushButton>("sourceAdd")->click();
    QCOMPARE(f.data.sources().last().name, QStringLiteral("Source3"));

    // Emptied, the form is off and "Remove" does nothing.
    while (!f.data.sources().isEmpty())
        f.find<QPushButton>("sourceRemove")->click();
    QCOMPARE(list->count(), 0);
    QVERIFY(!f.find<QLineEdit>("sourceName")->isEnabled());
    QVERIFY(!f.find<QWidget>("sourcePlace")->isEnabled());
    // Both counts are taken with the list already empty, so the extra click must add neither a
    // save nor a signal.
    const int writes = f.writes();
    changed.clear();
    f.find<QPushButton>("sourceRemove")->click();
    QCOMPARE(f.writes(), writes);
    QCOMPARE(changed.size(), 0);
}

void TestAudienceWindow::valuesAndCopy()
{
    Fixture f({source("News", DataKind::News), source("Weather", DataKind::Weather)});
    // Writing into the hub's own list stands in for a fetch. The reference stays good because no
    // source is added or removed in this test.
    DataSource &weather = f.data.sources()[1];
    weather.values.insert(QStringLiteral("Temperature"), QStringLiteral("12"));
    // Holds both kinds of line end. The table shows a value on one line, so "\n" and "\r\n" each
    // turn into one separator, and no stray "\r" may stay behind.
    weather.values.insert(QStringLiteral("Sky"), QStringLiteral("Clear\nWarm\r\nDry"));
    weather.status = QStringLiteral("Updated");
    f.list()->setCurrentRow(1);
    auto *table = f.find<QTableWidget>("sourceValues");
    QCOMPARE(table->rowCount(), 2);
    // In field-name order.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("{Weather.Sky}"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Clear  \u00b7  Warm  \u00b7  Dry"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("{Weather.Temperature}"));
    auto *status = f.find<QLabel>("sourceStatus");
    QCOMPARE(status->text(), QStringLiteral("Updated"));
    // A fetch's new values show on the hub's change.
    weather.values.insert(QStringLiteral("Wind"), QStringLiteral("3"));
    // Still two rows: the table does not watch the values but is filled again when the hub signals
    // a change.
    QCOMPARE(table->rowCount(), 2);
    emit f.data.changed();
    QCOMPARE(table->rowCount(), 3);
    // Sky, Temperature, Wind: the new field sorts last and so lands in row 2.
    QCOMPARE(table->item(2, 0)->text(), QStringLiteral("{Weather.Wind}"));

    // A double click on either cell should give the token. Column 1 holds the value "12", yet the
    // clipboard gets {Weather.Temperature}, ready to be pasted into a text.
    emit table->cellDoubleClicked(1, 1); // the value cell of Temperature
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("{Weather.Temperature}"));
    QCOMPARE(status->text(), QStringLiteral("Copied {Weather.Temperature}"));

    // Another source shows its own values.
    f.list()->setCurrentRow(0);
    // News has no values, so the table empties, and the "Copied" line must not carry over to
    // another source.
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(status->text().isEmpty());
}

void TestAudienceWindow::failedSource()
{
    DataSource on = source("On", DataKind::Json);
    on.on = true;
    Fixture f({on, source("Off", DataKind::Json), source("Broken", DataKind::Json)});
    // Sets the failure by hand, as a failed fetch would leave it, then sends the hub's signal so
    // the window picks it up.
    f.data.sources()[2].failed = true;
    f.data.sources()[2].status = QStringLiteral("Not reached: example.org");
    emit f.data.changed();
    QListWidget *list = f.list();
    QCOMPARE(list->item(0)->foreground().color(), f.window->palette().color(QPalette::Text));
    QCOMPARE(list->item(1)->foreground().color(), QColor(130, 130, 130));
    // This source is switched off as well as failed, as source() leaves it off. Red wins over the
    // grey of an off source, so a failure is not hidden.
    QCOMPARE(list->item(2)->foreground().color(), QColor(239, 83, 80));
    list->setCurrentRow(2);
    auto *status = f.find<QLabel>("sourceStatus");
    QCOMPARE(status->text(), QStringLiteral("Not reached: example.org"));
    // The same red as in the list: ef, 53 and 50 in hex are 239, 83 and 80.
    QCOMPARE(status->styleSheet(), QStringLiteral("color: #ef5350;"));
    list->setCurrentRow(1);
    // A source that has not failed must clear the red left by the one shown before.
    QVERIFY(status->styleSheet().isEmpty());
    // A source added elsewhere shows up with the next change.
    f.data.appendSource(source("Later", DataKind::Table));
    emit f.data.changed();
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->item(3)->text(), QStringLiteral("Later  \u00b7  ") + dataKindName(DataKind::Table));
}

void TestAudienceWindow::refreshKeys()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("rates.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"USD": 390.5})");
    // Closing writes the buffered text out, so the hub reads the whole file.
    file.close();
    DataSource on = source("Rates", DataKind::Json);
    // A plain path of a local file serves as the address, so the test needs no server.
    on.address = file.fileName();
    on.on = true;
    // The two sources read the same file and differ only in name and switch, so a difference in
    // their values can come only from the switch.
    DataSource off = on;
    off.name = QStringLiteral("Idle");
    off.on = false;
    Fixture f({off, on});
    // "Refresh all" fetches the sources that are on, and only those.
    f.find<QPushButton>("sourceRefreshAll")->click();
    // Checked straight after the click: a local file is read within it, so there is no wait. The
    // off source at row 0 has neither values nor a status, which shows that it was not even tried.
    QVERIFY(f.data.sources().at(0).values.isEmpty());
    QVERIFY(f.data.sources().at(0).status.isEmpty());
    // The JSON number 390.5 is kept as text, in the same form as in the file.
    QCOMPARE(f.data.sources().at(1).values.value("USD"), QStringLiteral("390.5"));
    f.list()->setCurrentRow(1);
    auto *table = f.find<QTableWidget>("sourceValues");
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("{Rates.USD}"));
    // "Refresh now" fetches the current source, on or off.
    f.list()->setCurrentRow(0);
    f.find<QPushButton>("sourceRefreshNow")->click();
    // The table fills without a new selection, since the refreshed source is the one on show.
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("{Idle.USD}"));
    QCOMPARE(f.find<QLabel>("sourceStatus")->text(), f.data.sources().at(0).status);
}

void TestAudienceWindow::comments()
{
    Fixture f;
    // In the hub's numbering 2 is Twitch and 1 is YouTube.
    f.audience.addComment(2, QStringLiteral("Ann"), QStringLiteral("first"));
    f.audience.addComment(1, QStringLiteral("Bob"), QStringLiteral("second"));
    auto *list = f.find<QListWidget>("commentList");
    QCOMPARE(list->count(), 2);
    const AudienceComment &c = f.audience.comments().at(0);
    // A row reads as time, name, platform and text. The time is taken from the comment itself, so
    // the test does not depend on the clock.
    QCOMPARE(list->item(0)->text(), c.time.toString("HH:mm") + QStringLiteral("  Ann (Twitch): first"));
    // An older comment selected stays selected; "Comment on air" puts that one on air.
    list->setCurrentRow(0);
    f.audience.addComment(2, QStringLiteral("Cy"), QStringLiteral("third"));
    QCOMPARE(list->count(), 3);
    // Row 0 was not the last of the two, so it counts as chosen by hand and the arrival of a third
    // comment leaves it alone. Otherwise the comment about to be put on air could change under the
    // user's hand.
    QCOMPARE(list->currentRow(), 0);
    f.find<QPushButton>("commentAir")->click();
    QCOMPARE(f.audience.airMode(), int(AirMode::Comment));
    // The index counts within the hub's comments, which run in the same order as the rows, so row
    // 0 is Ann's comment.
    QCOMPARE(f.audience.onAirIndex(), 0);
    QCOMPARE(list->item(0)->foreground().color(), AudienceHub::accentColour());
    // With the last one selected the list follows the newest.
    list->setCurrentRow(2);
    f.audience.addComment(2, QStringLiteral("Dee"), QStringLiteral("fourth"));
    // Row 2 was the last one. When a fourth comment arrives the selection is dropped, and does not
    // move to row 3.
    QCOMPARE(list->currentRow(), -1);
    // The page's comments box starts from the hub and sets it.
    auto *pageComments = f.find<QCheckBox>("pageComments");
    QVERIFY(pageComments->isChecked());
    // setChecked() emits the box's signal just as a click would, so the hub is told at once.
    pageComments->setChecked(false);
    QVERIFY(!f.audience.commentsOpen());
    f.find<QPushButton>("commentsClear")->click();
    QCOMPARE(list->count(), 0);
    // Clearing the comments says nothing about the chats; with none connected the status line
    // keeps its resting text.
    QCOMPARE(f.find<QLabel>("chatStatus")->text(), QStringLiteral("No chat connected."));
}

void TestAudienceWindow::keysGreyWithNothingToActOn()
{
    Fixture f;
    const auto on = [&f](const char *name) { return f.find<QPushButton>(name)->isEnabled(); };
    // With no source, comment, poll or item on air, none of these keys has anything to act on. The
    // name is passed as the failure message, so a failure tells which key was enabled.
    for (const char *name : {"commentAir", "commentTakeOff", "commentsClear", "pollZero", "pollTakeOff",
                             "sourceRefreshAll", "sourceRefreshNow", "sourceRowBack", "sourceRowOn"})
        QVERIFY2(!on(name), name);
    f.audience.addComment(2, QStringLiteral("Ann"), QStringLiteral("first"));
    QVERIFY(on("commentsClear"));
    QVERIFY(!on("commentAir")); // no comment chosen yet
    f.find<QListWidget>("commentList")->setCurrentRow(0);
    QVERIFY(on("commentAir"));
    f.find<QPushButton>("commentAir")->click();
    QVERIFY(on("commentTakeOff"));
    // The poll tab's take-off key is enabled too, though a comment is on air: it depends on there
    // being something on air, not on the kind of item.
    QVERIFY(on("pollTakeOff"));
    f.find<QPushButton>("commentTakeOff")->click();
    // With nothing on air any more the key greys again at once.
    QVERIFY(!on("commentTakeOff"));
    f.find<QPushButton>("commentsClear")->click();
    QVERIFY(!on("commentsClear"));
}

void TestAudienceWindow::chatConnect()
{
    Fixture f;
    auto *status = f.find<QLabel>("chatStatus");
    auto *channel = f.find<QLineEdit>("twitchChannel");
    auto *connectButton = f.find<QPushButton>("chatConnect");
    auto *disconnectButton = f.find<QPushButton>("chatDisconnect");
    // It ends every platform's chat, also those connected elsewhere, so it is never greyed.
    QVERIFY(disconnectButton->isEnabled());
    disconnectButton->click();
    // The click is answered even with no chat, so the user can see that the key did something.
    QCOMPARE(status->text(), QStringLiteral("No chat was connected: there was nothing to disconnect."));
    // Connect with every field empty says what it needs.
    connectButton->click();
    QCOMPARE(status->text(),
             QStringLiteral("Nothing to connect: enter the YouTube API key and live video, or a Twitch channel."));
    channel->setText(QStringLiteral("somechannel"));
    connectButton->click();
    // Read right after the click, before the event loop can report the refused connection. The
    // address leads to a closed port, but the socket's existence is enough to count as connected.
    QVERIFY(f.audience.isConnected(2));
    QVERIFY(disconnectButton->isEnabled());
    QVERIFY(f.audience.statusText(1).isEmpty()); // YouTube untouched with both of its fields empty
    QVERIFY(status->text().startsWith(QStringLiteral("Twitch: ")));
    // Only the video given: the hub asks for both, which the status line shows first.
    f.find<QLineEdit>("youTubeVideo")->setText(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"));
    connectButton->click();
    // One filled field of the two is enough for the window to ask the hub for YouTube, and the
    // hub's own message then says what is missing. Both fields empty, as above, leave YouTube out.
    QCOMPARE(f.audience.statusText(1), QStringLiteral("Enter the API key and the live video."));
    // The line joins the platforms that have something to say, YouTube before Twitch.
    QVERIFY(status->text().startsWith(
        QStringLiteral("YouTube: Enter the API key and the live video.   \u00b7   Twitch: ")));
    // An empty channel lets Twitch go.
    channel->clear();
    // Connect applies the form as it stands, so for a platform already connected an emptied field
    // means disconnect.
    connectButton->click();
    QVERIFY(!f.audience.isConnected(2));
    // The video field is still filled, so YouTube's message stays while Twitch drops out of the
    // line.
    QCOMPARE(status->text(), QStringLiteral("YouTube: Enter the API key and the live video."));
    channel->setText(QStringLiteral("somechannel"));
    connectButton->click();
    QVERIFY(f.audience.isConnected(2));
    disconnectButton->click();
    QVERIFY(!f.audience.isConnected(2));
    // The resting text may come a moment after the click, so this check keeps the event loop
    // running and tries again.
    QTRY_COMPARE(status->text(), QStringLiteral("No chat connected."));
    QVERIFY(disconnectButton->isEnabled());
}

// The bars and texts lists hold six entries, one for each answer field of the form, because
// pollBars reads them by field number. Fields without an answer expect 0 and an empty text.
void TestAudienceWindow::pollBars_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QList<int>>("votes"); // the answer of each vote
    QTest::addColumn<QList<int>>("bars");
    QTest::addColumn<QStringList>("texts");
    // Without votes a share would be a division by zero; the bars of real answers show "0 %" and a
    // count of 0, while unused ones stay blank.
    QTest::newRow("none yet") << QStringList{"Yes", "No"} << QList<int>{} << QList<int>{0, 0, 0, 0, 0, 0}
                              << QStringList{"0 % \u00b7 0", "0 % \u00b7 0", "", "", "", ""};
    // A third is 33.3 %, shown as 33. The three add up to 99, and no bar is raised to make it 100.
    QTest::newRow("thirds") << QStringList{"A", "B", "C"} << QList<int>{0, 1, 2} << QList<int>{33, 33, 33, 0, 0, 0}
                            << QStringList{"33 % \u00b7 1", "33 % \u00b7 1", "33 % \u00b7 1", "", "", ""};
    // Two votes of three are 66.7 %, which shows as 67: shares are rounded to the nearest number,
    // not cut off.
    QTest::newRow("one and two") << QStringList{"A", "B"} << QList<int>{0, 1, 1} << QList<int>{33, 67, 0, 0, 0, 0}
                                 << QStringList{"33 % \u00b7 1", "67 % \u00b7 2", "", "", "", ""};
}

void TestAudienceWindow::pollBars()
{
    QFETCH(QStringList, answers);
    QFETCH(QList<int>, votes);
    QFETCH(QList<int>, bars);
    QFETCH(QStringList, texts);
    Fixture f;
    f.find<QLineEdit>("pollQuestion")->setText(QStringLiteral("Which?"));
    // value(i) gives an empty string past the end of the list, so fields beyond the row's answers
    // are emptied too. Whatever the form started with cannot slip into the poll. Field names count
    // from 1, hence i + 1.
    for (int i = 0; i < AudienceWindow::kAnswers; ++i)
        f.find<QLineEdit>(qPrintable(QStringLiteral("pollAnswer%1").arg(i + 1)))->setText(answers.value(i));
    f.find<QPushButton>("pollOpen")->click();
    QVERIFY(f.audience.pollOpen());
    // The hub gets only the filled fields, so the empty ones do not become options.
    QCOMPARE(f.audience.options(), answers);
    // A new name for each vote, so none of them can be taken for a second vote by the same viewer.
    for (int i = 0; i < votes.size(); ++i)
        f.audience.vote(votes.at(i), QStringLiteral("viewer%1").arg(i));
    for (int i = 0; i < AudienceWindow::kAnswers; ++i) {
        auto *bar = f.find<QProgressBar>(qPrintable(QStringLiteral("pollBar%1").arg(i + 1)));
        // There is no wait between voting and reading: the bars must follow the hub's votes at
        // once.
        QCOMPARE(bar->value(), bars.at(i));
        QCOMPARE(bar->format(), texts.at(i));
    }
    auto *result = f.find<QLabel>("pollResult");
    // Zero takes the plural as well: "Open: 0 votes".
    QCOMPARE(result->text(), QStringLiteral("Open: %1 votes").arg(votes.size()));
    if (!votes.isEmpty()) { // one vote less for a moment: the count in the singular
        f.audience.resetVotes();
        f.audience.vote(0, QStringLiteral("one"));
        QCOMPARE(result->text(), QStringLiteral("Open: 1 vote"));
        f.audience.resetVotes();
        // The same names vote again after the reset and must count again, so a reset has to forget
        // who voted as well as the numbers. The closed total below would be too low otherwise.
        for (int i = 0; i < votes.size(); ++i)
            f.audience.vote(votes.at(i), QStringLiteral("viewer%1").arg(i));
    }
    f.find<QPushButton>("pollClose")->click();
    // Closing keeps the votes and changes only the word in front of them.
    QCOMPARE(result->text(), QStringLiteral("Closed: %1 votes").arg(votes.size()));
    f.find<QPushButton>("pollZero")->click();
    // Zeroing works on a closed poll too.
    QCOMPARE(f.find<QProgressBar>("pollBar1")->value(), 0);
}

void TestAudienceWindow::pollRefused()
{
    Fixture f;
    f.find<QLineEdit>("pollQuestion")->setText(QStringLiteral("Which?"));
    // Emptied so that nothing the form starts with counts as an answer.
    for (const char *name : {"pollAnswer2", "pollAnswer3", "pollAnswer5", "pollAnswer6"})
        f.find<QLineEdit>(name)->clear();
    f.find<QLineEdit>("pollAnswer1")->setText(QStringLiteral("Only"));
    // Only spaces count as no answer. That leaves "Only" as the single real one, below the two a
    // poll needs.
    f.find<QLineEdit>("pollAnswer4")->setText(QStringLiteral("   "));
    f.find<QPushButton>("pollOpen")->click();
    QVERIFY(!f.audience.pollOpen());
    QCOMPARE(f.find<QLabel>("pollResult")->text(), QStringLiteral("A poll needs a question and at least two answers."));
    // A later start shows the poll the hub holds.
    AudienceWindow again(&f.data, &f.audience);
    // The refused poll was still handed to the hub, so a second window over the same hubs starts
    // with its question and answer. A half-written poll is not lost when the window is built
    // again.
    QCOMPARE(again.findChild<QLineEdit *>("pollQuestion")->text(), QStringLiteral("Which?"));
    QCOMPARE(again.findChild<QLineEdit *>("pollAnswer1")->text(), QStringLiteral("Only"));
    QVERIFY(again.findChild<QLineEdit *>("pollAnswer2")->text().isEmpty());
}

void TestAudienceWindow::pollOnAir()
{
    Fixture f;
    // Opened on the hub and not through the form, so the test covers only the air key.
    f.audience.openPoll(QStringLiteral("Which?"), {QStringLiteral("A"), QStringLiteral("B")});
    f.audience.addComment(2, QStringLiteral("Ann"), QStringLiteral("hello"));
    auto *air = f.find<QPushButton>("pollAir");
    QVERIFY(air->styleSheet().isEmpty());
    // Putting the poll on air also starts the audience page, on the free port from closedTwitch();
    // the fixture stops it at the end.
    air->click();
    QCOMPARE(f.audience.airMode(), int(AirMode::Poll));
    // The key turns red while its poll is on air, and an empty style sheet means the normal look.
    QCOMPARE(air->styleSheet(), QStringLiteral("background-color: #c62828; color: white;"));
    f.find<QPushButton>("pollTakeOff")->click();
    QVERIFY(air->styleSheet().isEmpty());
    // Puts the poll back on air, so that the comment below has something to replace.
    air->click();
    QVERIFY(!air->styleSheet().isEmpty());
    // Another item on air returns the key to normal.
    auto *list = f.find<QListWidget>("commentList");
    list->setCurrentRow(0);
    f.find<QPushButton>("commentAir")->click();
    // Only one item is on air at a time, so the comment takes the poll's place and the poll key
    // must notice without being pressed itself.
    QVERIFY(air->styleSheet().isEmpty());
}

void TestAudienceWindow::widgets()
{
    Fixture f;
    auto *tabs = f.window->findChild<QTabWidget *>();
    QCOMPARE(tabs->count(), 4);
    QCOMPARE(tabs->tabText(3), QStringLiteral("Widgets"));
    f.window->showTab(3);
    QCOMPARE(tabs->currentIndex(), 3);
    QStringList titles;
    QStringList addresses;
    // The hints show their words as written.
    bool ownWidgets = false;
    // The label is found by its words. If none matched, the checks inside would not run and the
    // test would pass for nothing, which is what the flag below prevents.
    for (QLabel *label : f.window->findChildren<QLabel *>())
        if (label->text().contains(QStringLiteral("/widgets/<file name>"))) {
            ownWidgets = true;
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->wordWrap());
            QCOMPARE(label->styleSheet(), QStringLiteral("color: #9aa0aa;"));
        }
    QVERIFY(ownWidgets);
    // With no owner's handler, the key only starts the page.
    f.find<QPushButton>("widgetAdd_poll")->click();
    // Set only after the first click, so the lists hold just the two later ones: a click without a
    // handler is neither an error nor kept for later.
    f.window->addToScene = [&](const QString &title, const QString &address) {
        titles << title;
        addresses << address;
    };
    f.find<QPushButton>("widgetAdd_poll")->click();
    f.find<QPushButton>("widgetAdd_data")->click();
    QCOMPARE(titles, QStringList({"Poll", "Data"}));
    // The scene gets the same addresses the hub gives out, so both must be built in one place.
    QCOMPARE(addresses, QStringList({f.audience.widgetUrl("poll"), f.audience.widgetUrl("data")}));

    // "Copy address" starts the page too, and the "Audience page" box follows it.
    f.audience.stopAudiencePage();
    auto *page = f.find<QCheckBox>("audiencePage");
    // The page was stopped on the hub, not through the box. This brings the box and the address
    // line up to date before they are checked.
    f.window->fillStatus();
    QVERIFY(!page->isChecked());
    QCOMPARE(f.find<QLabel>("pageAddress")->text(), QStringLiteral("off"));
    f.find<QPushButton>("widgetCopy_headlines")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), f.audience.widgetUrl("headlines"));
    // Copying an address is of use only if something answers there, so the key starts the page as
    // well.
    QVERIFY(f.audience.isPageRunning());
    QVERIFY(page->isChecked());
    QCOMPARE(f.find<QLabel>("pageAddress")->text(), f.audience.pageAddress());
    // Unchecking the box stops the page.
    page->setChecked(false);
    // The box works both ways: it shows whether the page runs, and unchecking it stops the page.
    QVERIFY(!f.audience.isPageRunning());
    QCOMPARE(f.find<QLabel>("pageAddress")->text(), QStringLiteral("off"));
    // Copying an address must not call addToScene, so the count is still the two from before.
    QCOMPARE(titles.size(), 2);
}

// The page can be started from the box or by putting something on air, and both ways must report a
// busy port alike.
void TestAudienceWindow::busyPagePort_data()
{
    QTest::addColumn<QString>("key"); // what starts the page
    QTest::newRow("audience page box") << "audiencePage";
    QTest::newRow("poll on air") << "pollAir";
}

void TestAudienceWindow::busyPagePort()
{
    QFETCH(QString, key);
    Fixture f;
    // Read from the hub, so the other server takes exactly the port the page will ask for.
    const quint16 port = f.audience.pagePort();
    QTcpServer other; // another program on the page's port
    // Must listen before the page is started. The page then finds its port taken, and a failure to
    // listen is told with the server's own error.
    QVERIFY2(other.listen(QHostAddress::AnyIPv4, port), qPrintable(other.errorString()));
    f.audience.openPoll(QStringLiteral("Which?"), {QStringLiteral("A"), QStringLiteral("B")});
    auto *box = f.find<QCheckBox>("audiencePage");
    auto *status = f.find<QLabel>("chatStatus");
    const QString busy = QStringLiteral("The audience page is off: port %1 is used by another program.").arg(port);
    if (key == QLatin1String("audiencePage"))
        box->click();
    else
        f.find<QPushButton>("pollAir")->click();
    QVERIFY(!f.audience.isPageRunning());
    // The click checked the box, but the page did not start, so the box has to go back by itself;
    // it shows the page's state, not the user's wish.
    QVERIFY(!box->isChecked());
    QCOMPARE(f.find<QLabel>("pageAddress")->text(), QStringLiteral("off"));
    QCOMPARE(f.audience.pageStatus(), busy);
    // The message takes over the chat status line, so it is seen whichever key was pressed.
    QCOMPARE(status->text(), busy);
    // Once the port is free, the next start listens and the line is clear again.
    other.close();
    // The box is unchecked at this point in both rows, so the click checks it and starts the page.
    // No new window or hub is needed after the failure.
    box->click();
    QVERIFY(f.audience.isPageRunning());
    QVERIFY(box->isChecked());
    QVERIFY(f.audience.pageStatus().isEmpty());
    // The busy message must not outlive its cause: the line returns to its resting text once the
    // page runs.
    QCOMPARE(status->text(), QStringLiteral("No chat connected."));
}

QTEST_MAIN(TestAudienceWindow)
#include "tst_audiencewindow.moc"
