// The control window's list of audio inputs: ids, storage and announcements.
#include "studio/app/database.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/support/tempdatadir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// An entry without a numeric id comes out as -1, so a lost id fails the comparison instead of
// passing as id 0.
QList<int> idsOf(const QJsonArray &inputs)
{
    QList<int> ids;
    for (const QJsonValue &v : inputs)
        ids.append(v.toObject().value(QLatin1String("id")).toInt(-1));
    return ids;
}

// Goes to the database instead of asking the window, so a test sees what was really saved. Text
// that is no JSON array gives an empty list.
QJsonArray storedList(const Database &db)
{
    return QJsonDocument::fromJson(db.setting(QStringLiteral("control/audioInputs")).toString().toUtf8()).array();
}

// The window keeps working on db through a pointer, so the member order matters: destruction runs
// backwards, window first, then database, then its directory.
struct Control
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<ControlWindow> window;
    // An empty stored text or a negative next writes no setting at all, so the window meets a
    // missing key and not an empty value. Both are written before the window is made, so they are
    // there however early it reads them.
    Control(const QString &stored, int next)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        if (!stored.isEmpty())
            db.setSetting(QStringLiteral("control/audioInputs"), stored);
        if (next >= 0)
            db.setSetting(QStringLiteral("control/audioInputNext"), next);
        window = std::make_unique<ControlWindow>(&db);
    }
};

} // namespace

class TestControlWindowAudioInputs : public QObject
{
    Q_OBJECT
private slots:
    void missingIdsTakeTheirPositionUnsaved();
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // per row.
    void addGivesAFreshId_data();
    void addGivesAFreshId();
    void removeById_data();
    void removeById();
    void removedIdIsNotGivenAgain();
};

void TestControlWindowAudioInputs::missingIdsTakeTheirPositionUnsaved()
{
    const QString stored = QStringLiteral(R"([{"device":"A"},{"device":"B","split":true}])");
    Control c(stored, -1);
    // Entries without an id are numbered by position: A gets 0, B gets 1.
    QCOMPARE(idsOf(c.window->audioInputList()), (QList<int>{0, 1}));
    QCOMPARE(c.window->audioInputs().at(1).toObject(), (QJsonObject{{"id", 1}, {"device", "B"}, {"split", true}}));
    // Compared as raw text: filling in ids on load must not write the list back.
    QCOMPARE(c.db.setting(QStringLiteral("control/audioInputs")).toString(), stored);
}

void TestControlWindowAudioInputs::addGivesAFreshId_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("next");
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<int>("storedNext");
    QTest::newRow("nothing stored") << QString() << -1 << QList<int>{0} << 1;
    // The counter lags behind the list. Giving 2 would be free here, but the new id has to lie
    // above the highest one, 3, so it is 4 and the counter is saved as 5.
    QTest::newRow("ids 0 and 3, counter 2") << QStringLiteral(R"([{"id":0,"device":"A"},{"id":3,"device":"B"}])") << 2
                                            << QList<int>{0, 3, 4} << 5;
    // The counter wins when it is ahead: 7 is given although 2 is unused, since the ids between
    // may have belonged to removed inputs.
    QTest::newRow("counter above the ids") << QStringLiteral(R"([{"id":1,"device":"A"}])") << 7 << QList<int>{1, 7} << 8;
    // Positions 0 and 1 count as taken ids, so the new input gets 2. The add also saves the
    // filled-in ids, as the stored list is compared with the announced one.
    QTest::newRow("no ids: after the positions") << QStringLiteral(R"([{"device":"A"},{"device":"B"}])") << -1
                                                 << QList<int>{0, 1, 2} << 3;
    // Text that can't be parsed acts as an empty list and is replaced by the first add.
    QTest::newRow("unreadable setting") << QStringLiteral("not json") << -1 << QList<int>{0} << 1;
}

void TestControlWindowAudioInputs::addGivesAFreshId()
{
    QFETCH(QString, stored);
    QFETCH(int, next);
    QFETCH(QList<int>, ids);
    QFETCH(int, storedNext);
    Control c(stored, next);
    QSignalSpy changed(c.window.get(), &ControlWindow::audioInputsChanged);
    c.window->addAudioInput(QStringLiteral("usb-desk"), true);
    QCOMPARE(changed.size(), 1);
    // The signal carries the whole new list, not just the added entry.
    const QJsonArray announced = changed.first().first().toJsonArray();
    QCOMPARE(idsOf(announced), ids);
    QCOMPARE(announced.last().toObject(), (QJsonObject{{"id", ids.last()}, {"device", "usb-desk"}, {"split", true}}));
    QCOMPARE(storedList(c.db), announced);
    QCOMPARE(c.window->audioInputList(), announced);
    QCOMPARE(c.db.setting(QStringLiteral("control/audioInputNext")).toInt(), storedNext);
}

void TestControlWindowAudioInputs::removeById_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<int>>("left");
    QTest::addColumn<QStringList>("devices");
    // The stored list: ids 0, 4, 4, 9 on devices A, B, C, D.
    QTest::newRow("the first") << 0 << QList<int>{4, 4, 9} << QStringList{"B", "C", "D"};
    QTest::newRow("a doubled id: the first only") << 4 << QList<int>{0, 4, 9} << QStringList{"A", "C", "D"};
    QTest::newRow("the last") << 9 << QList<int>{0, 4, 4} << QStringList{"A", "B", "C"};
    // The empty list is the mark for "nothing may change" that removeById() branches on, so a row
    // that removes the last remaining input can't be written this way.
    QTest::newRow("unknown: nothing") << 7 << QList<int>{} << QStringList{};
}

void TestControlWindowAudioInputs::removeById()
{
    QFETCH(int, id);
    QFETCH(QList<int>, left);
    QFETCH(QStringList, devices);
    const QString stored = QStringLiteral(
        R"([{"id":0,"device":"A"},{"id":4,"device":"B"},{"id":4,"device":"C"},{"id":9,"device":"D"}])");
    Control c(stored, -1);
    QSignalSpy changed(c.window.get(), &ControlWindow::audioInputsChanged);
    c.window->removeAudioInput(id);
    if (left.isEmpty()) {
        QCOMPARE(changed.size(), 0);
        // An unknown id must not even rewrite the setting in another format, hence the comparison
        // with the exact text.
        QCOMPARE(c.db.setting(QStringLiteral("control/audioInputs")).toString(), stored);
        QCOMPARE(c.window->audioInputList().size(), 4);
        return;
    }
    QCOMPARE(changed.size(), 1);
    QCOMPARE(idsOf(storedList(c.db)), left);
    QStringList got;
    for (const QJsonValue &v : c.window->audioInputs())
        got.append(v.toObject().value(QLatin1String("device")).toString());
    // The ids alone can't tell which of the two 4s went; the devices A, C, D show that it was B,
    // the earlier one.
    QCOMPARE(got, devices);
}

void TestControlWindowAudioInputs::removedIdIsNotGivenAgain()
{
    Control c(QString(), -1);
    c.window->addAudioInput(QStringLiteral("A"), false);
    c.window->addAudioInput(QStringLiteral("A"), true); // the same device twice: two inputs
    c.window->removeAudioInput(1);
    c.window->addAudioInput(QStringLiteral("B"), false);
    // Id 1 was freed, yet B gets 2: an id kept elsewhere for a removed input must not come to mean
    // another one.
    QCOMPARE(idsOf(c.window->audioInputList()), (QList<int>{0, 2}));
    // Across a restart too.
    c.window = std::make_unique<ControlWindow>(&c.db);
    // Leaves id 0 alone in the list. Highest id plus one would now give 1; C gets 3 because the
    // new window takes the counter from the database.
    c.window->removeAudioInput(2);
    c.window->addAudioInput(QStringLiteral("C"), false);
    QCOMPARE(idsOf(c.window->audioInputList()), (QList<int>{0, 3}));
}

QTEST_MAIN(TestControlWindowAudioInputs)
#include "tst_controlwindowaudioinputs.moc"
