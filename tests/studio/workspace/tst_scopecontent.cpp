// The waveform and vectorscope contents: the picture list, settings read,
// clamped and written back, measuring while active, and the readings line.
#include "studio/diagnostics/scopeview.h"
#include "studio/workspace/picturechoice.h"
#include "studio/workspace/scopecontent.h"
#include "studio/workspace/workspacestudio.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

// Checks ScopeContent as a waveform (kind 11) and as a vectorscope (kind 12) against a small
// WorkspaceStudio record whose functions are lambdas over local variables. A test changes such a
// variable, and the content sees the new value when it next asks the record. Readings are taken by
// calling measure() directly, while the last case activates the content and counts how often it
// asks for a picture.
class TestScopeContent : public QObject
{
    Q_OBJECT
private slots:
    void settings_data();
    void settings();
    void pictureList();
    void readings();
    void measuresOnlyWhileActive();
};

namespace {

// The lambdas hold the two pointers and not copies, so a test can change its inputs or picture
// afterwards, and both must outlive the record. Any key but "program" gets a null image, which
// stands for a source without a frame.
WorkspaceStudio studioWith(QList<WorkspaceStudio::Input> *inputs, QImage *picture)
{
    WorkspaceStudio s;
    s.inputs = [inputs] { return *inputs; };
    s.picture = [picture](const QString &key) { return key == "program" ? *picture : QImage(); };
    return s;
}

} // namespace

void TestScopeContent::settings_data()
{
    // "given" goes into the constructor and "saved" is the complete object expected back, so a
    // missing or extra key fails as well.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QJsonObject>("given");
    QTest::addColumn<QJsonObject>("saved");
    QTest::addColumn<QString>("title");
    QTest::newRow("waveform defaults") << 11 << QJsonObject() << QJsonObject{{"source", "program"}, {"mode", 0}}
                                       << "Waveform: Program";
    QTest::newRow("empty source") << 11 << QJsonObject{{"source", ""}} << QJsonObject{{"source", "program"}, {"mode", 0}}
                                  << "Waveform: Program";
    // The mode is clamped to 0..2 and not reset: 7 becomes 2, and -1 in the next row becomes 0.
    QTest::newRow("mode 7") << 11 << QJsonObject{{"mode", 7}, {"source", "preview"}}
                            << QJsonObject{{"source", "preview"}, {"mode", 2}} << "Waveform: Preview";
    QTest::newRow("mode -1") << 11 << QJsonObject{{"mode", -1}} << QJsonObject{{"source", "program"}, {"mode", 0}}
                             << "Waveform: Program";
    // The vectorscope saves its own keys, bars100 and zoom, in place of the mode.
    QTest::newRow("vectorscope defaults") << 12 << QJsonObject()
                                          << QJsonObject{{"source", "program"}, {"bars100", false}, {"zoom", 1}}
                                          << "Vectorscope: Program";
    // The zoom has its upper limit at 2, so 3 becomes 2.
    QTest::newRow("zoom 3, 100 % bars") << 12 << QJsonObject{{"zoom", 3}, {"bars100", true}}
                                        << QJsonObject{{"source", "program"}, {"bars100", true}, {"zoom", 2}}
                                        << "Vectorscope: Program";
    // A source that is not offered is kept, not replaced by the program, and its key serves as the
    // name in the title.
    QTest::newRow("a source gone") << 12 << QJsonObject{{"source", "camera:gone"}}
                                   << QJsonObject{{"source", "camera:gone"}, {"bars100", false}, {"zoom", 1}}
                                   << "Vectorscope: camera:gone";
    // An older layout kept a camera by its full address: it is kept and shown without the key.
    QTest::newRow("an older full address")
        << 11 << QJsonObject{{"source", "network:rtmp://0.0.0.0:1935/live/Kq7Zp2Lx9Wm4Rt8B"}}
        << QJsonObject{{"source", "network:rtmp://0.0.0.0:1935/live/****"}, {"mode", 0}} << "Waveform: Phone";
    // No input bears this key even once it is masked, so the title falls back to the key, in its
    // masked form.
    QTest::newRow("an older full address, gone")
        << 11 << QJsonObject{{"source", "network:srt://0.0.0.0:9000?mode=listener&passphrase=Hq8sOh3De4Vo3Eu5"}}
        << QJsonObject{{"source", "network:srt://0.0.0.0:9000?mode=listener&passphrase=****"}, {"mode", 0}}
        << "Waveform: network:srt://0.0.0.0:9000?mode=listener&passphrase=****";
}

void TestScopeContent::settings()
{
    QFETCH(int, kind);
    QFETCH(QJsonObject, given);
    QFETCH(QJsonObject, saved);
    QFETCH(QString, title);
    // The input's key is already masked, so an older full address can match it, and take the name
    // "Phone", only after masking.
    QList<WorkspaceStudio::Input> inputs{{"network:rtmp://0.0.0.0:1935/live/****", "Phone", false, false}};
    QImage picture;
    WorkspaceStudio studio = studioWith(&inputs, &picture);
    ScopeContent c(kind, &studio, given, nullptr);
    QCOMPARE(c.kind, kind);
    QCOMPARE(c.settings(), saved);
    QCOMPARE(c.title(), title);
    const QList<QComboBox *> lists = c.findChildren<QComboBox *>();
    // The waveform has two lists and the vectorscope three; a further combo box in the content
    // would change these counts.
    QCOMPARE(lists.size(), kind == 11 ? 2 : 3);
    // Each change of a list is saved.
    QSignalSpy changed(&c, &WorkspaceContent::changed);
    // Qt sends activated only when a user picks an item, so the test emits it by hand. This runs
    // the handlers without changing the current item.
    for (QComboBox *list : lists)
        emit list->activated(list->count() - 1);
    QCOMPARE(changed.size(), lists.size());
}

void TestScopeContent::pictureList()
{
    QList<WorkspaceStudio::Input> inputs{{"camera:1", "Camera 1", false, false}};
    QImage picture;
    WorkspaceStudio studio = studioWith(&inputs, &picture);
    ScopeContent c(11, &studio, {{"source", "camera:1"}}, nullptr);
    PictureChoice *list = c.pictureChoice();
    QCOMPARE(list->toolTip(), QStringLiteral("The picture measured"));
    // Program, Preview and the one camera.
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(0), QStringLiteral("Program"));
    QCOMPARE(list->itemText(1), QStringLiteral("Preview"));
    QCOMPARE(list->currentText(), QStringLiteral("Camera 1"));
    // An input added since appears when the list opens, the choice kept.
    inputs.prepend({"camera:0", "Camera 0", false, false});
    // The list is refilled as its popup opens. Camera 1 moves from index 2 to 3 there, so the
    // choice has to be held by key and not by position.
    c.show();
    list->showPopup();
    list->hidePopup();
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->itemText(2), QStringLiteral("Camera 0"));
    QCOMPARE(list->key(), QStringLiteral("camera:1"));
    QCOMPARE(c.title(), QStringLiteral("Waveform: Camera 1"));
    // Without the inputs service only the two buses are offered.
    WorkspaceStudio bare;
    PictureChoice alone(&bare);
    alone.fill("program");
    QCOMPARE(alone.count(), 2);
}

// Calls measure() on contents that are never activated, so each reading belongs to the picture set
// just before it.
void TestScopeContent::readings()
{
    QList<WorkspaceStudio::Input> inputs;
    // Black but for one pixel of 2500 near white: brightest 99.6 %, 0.04 % at the top.
    QImage picture(50, 50, QImage::Format_RGB32);
    picture.fill(Qt::black);
    // 254 of 255 is 99.6 %, printed as 100, and one pixel of 2500 is 0.04 %, printed as 0.0.
    picture.setPixelColor(10, 10, QColor(254, 254, 254));
    WorkspaceStudio studio = studioWith(&inputs, &picture);
    ScopeContent waveform(11, &studio, {}, nullptr);
    QCOMPARE(waveform.readout(), QString()); // nothing before the first measurement
    waveform.measure();
    QCOMPARE(waveform.scope()->brightestPercent() > 99.5, true);
    QCOMPARE(waveform.readout(), QStringLiteral("Darkest 0 % · brightest 100 % · at the top: 0.0 % of the picture"));
    ScopeContent vector(12, &studio, {}, nullptr);
    // The record reads this variable through a pointer, so the refilled picture is what the next
    // measure() gets.
    picture.fill(QColor(200, 40, 40));
    vector.measure();
    // The expected text is built from the scope's own value, so this line checks the wording and
    // rounding; the next one makes sure that a clearly red picture does not read as grey.
    QCOMPARE(vector.readout(), QStringLiteral("Saturation %1 %").arg(vector.scope()->saturationPercent(), 0, 'f', 0));
    QVERIFY(vector.scope()->saturationPercent() > 10);
    // A key without a frame, or a studio without pictures: "No picture".
    ScopeContent preview(12, &studio, {{"source", "preview"}}, nullptr);
    preview.measure();
    QCOMPARE(preview.readout(), QStringLiteral("No picture"));
    WorkspaceStudio bare;
    // The picture function of this record is empty, and calling an empty std::function throws, so
    // the content has to test it first.
    ScopeContent none(11, &bare, {}, nullptr);
    none.measure();
    QCOMPARE(none.readout(), QStringLiteral("No picture"));
}

// Counts requests for a picture instead of looking at readings. The null image it returns is
// enough, since asking is what must stop when the content is inactive.
void TestScopeContent::measuresOnlyWhileActive()
{
    int asked = 0;
    WorkspaceStudio studio;
    studio.picture = [&asked](const QString &) {
        ++asked;
        return QImage();
    };
    ScopeContent c(11, &studio, {}, nullptr);
    // qWait() processes events, so a timer running before activation would show up in the count.
    QTest::qWait(250);
    QCOMPARE(asked, 0);
    c.setActive(true);
    // Two requests prove that measuring repeats; one could come from the activation itself.
    QTRY_VERIFY(asked >= 2);
    c.setActive(false);
    const int stopped = asked;
    QTest::qWait(300);
    QCOMPARE(asked, stopped);
}

QTEST_MAIN(TestScopeContent)
#include "tst_scopecontent.moc"
