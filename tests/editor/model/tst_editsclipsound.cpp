// A clip's sound settings survive saving while switched off, as a track's and a bus's do.
#include "tst_editsfixture.h"

#include "editor/model/document.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace editor;
using namespace edits;

class TestEditsClipSound : public QObject {
    Q_OBJECT
private slots:
    void settings_data();
    void settings();
    void olderDocumentsStillRead();
};

void TestEditsClipSound::settings_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("gate");
    QTest::addColumn<int>("trim");
    // A gate of -80 is the default, as the last row's name says, so the rows cover the switch and
    // the values changed both separately and together.
    QTest::newRow("off with a gate") << false << -40 << 0;
    QTest::newRow("off with gain") << false << -80 << 3;
    QTest::newRow("on") << true << -30 << 0;
    QTest::newRow("on at defaults") << true << -80 << 0;
}

void TestEditsClipSound::settings()
{
    QFETCH(bool, on);
    QFETCH(int, gate);
    QFETCH(int, trim);
    Project p;
    const int32_t file = addFile(p, 100);
    const int32_t id = put(p, file, A1, 0, 50);
    // A reference into the clip's own effects, so the assignments below change the project and not
    // a copy.
    AudioFxSettings &s = p.clip(id)->fx->sound;
    s.on = on;
    s.gate = gate;
    s.trim = trim;
    p.clip(id)->fx->soundLook = QStringLiteral("Voice");
    // Must hold for the rows with the switch off too, as effects that count as default would not
    // be stored.
    QVERIFY(!p.clip(id)->fx->isDefault());

    Project back;
    QString error;
    QVERIFY2(readProjectDocument(p.writeDocument(), back, error), qPrintable(error));
    CHECK_CONSISTENT(back);
    QVERIFY(back.clip(id));
    QCOMPARE(back.clip(id)->fx->sound, p.clip(id)->fx->sound);
    QCOMPARE(back.clip(id)->fx->soundLook, QStringLiteral("Voice"));
    QCOMPARE(back, p);
    // The second writing has to give the same bytes, so saving a file just opened changes nothing.
    QCOMPARE(back.writeDocument(), p.writeDocument());

    // Defaults again: nothing is stored for the sound.
    p.clip(id)->fx->sound = AudioFxSettings();
    // The look's name is stored beside the settings and would keep the effects from being default
    // if it stayed.
    p.clip(id)->fx->soundLook.clear();
    QVERIFY(p.clip(id)->fx->isDefault());
    QVERIFY(writeAnimation(p.clip(id)->fx).isEmpty());
}

void TestEditsClipSound::olderDocumentsStillRead()
{
    // Written before switched-off settings were kept: "on" with the changed values only.
    Project p;
    const int32_t file = addFile(p, 100);
    const int32_t id = put(p, file, A1, 0, 50);
    // Builds the older form by editing the written JSON. Qt's JSON values are copies, so each
    // changed level is put back into the one above: the clip into the list, then the list into the
    // document.
    QJsonObject doc = QJsonDocument::fromJson(p.writeDocument()).object();
    QJsonArray clips = doc.value("clips").toArray();
    QVERIFY(!clips.isEmpty());
    QJsonObject clip = clips.at(0).toObject();
    clip.insert("fx", QJsonObject {{"sound", QJsonObject {{"on", true}, {"gate", -30}, {"ratio", 4}}}});
    clips[0] = clip;
    doc.insert("clips", clips);
    Project back;
    QString error;
    QVERIFY2(readProjectDocument(QJsonDocument(doc).toJson(), back, error), qPrintable(error));
    CHECK_CONSISTENT(back);
    const AudioFxSettings &s = back.clip(id)->fx->sound;
    QVERIFY(s.on);
    QCOMPARE(s.gate, -30);
    QCOMPARE(s.ratio, 4);
    // The text has no "expanderRatio", so the reader must fill in the default of 2, not zero.
    QCOMPARE(s.expanderRatio, 2);
}

QTEST_GUILESS_MAIN(TestEditsClipSound)
#include "tst_editsclipsound.moc"
