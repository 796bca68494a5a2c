// The user's export profiles: reading rules, the document and the store.
#include "editor/export/exportprofiles.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

// Checks how export profiles are read from JSON, parsed and written as a document, imported, and
// kept in a QSettings store. Single profiles are built from JSON text, then compared field by
// field or passed on to the document and store functions. The tests share no state, so they can
// run in any order; the one that needs a file makes its own temporary folder.
ExportPreset one(const char *json)
{
    // Text that does not parse becomes an empty object here, so a typo in a test's JSON shows up
    // as missing fields, not as a parse error.
    return profileFromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

} // namespace

class TestExportProfiles : public QObject
{
    Q_OBJECT

private slots:
    // Blank input and a "profiles" value that is not an array pass without error, while a bare
    // array, an object without "profiles" and cut-off JSON are refused. The last row shows that
    // the format marker is not required on reading.
    void notADocument_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("error");
        QTest::newRow("blanks") << QByteArray("   \n ") << false;
        QTest::newRow("array") << QByteArray("[]") << true;
        QTest::newRow("object") << QByteArray("{}") << true;
        QTest::newRow("broken") << QByteArray("{\"profiles\":") << true;
        QTest::newRow("number") << QByteArray(R"({"profiles":5})") << false;
        QTest::newRow("no marker") << QByteArray(R"({"profiles":[{"name":"A"}]})") << false;
    }

    void notADocument()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, error);
        // A preset text, so that the success rows prove the parser leaves the message alone
        // instead of clearing it.
        QString why = QStringLiteral("unchanged");
        const QList<ExportPreset> list = parseExportProfiles(bytes, &why);
        if (error) {
            QCOMPARE(why, QStringLiteral("This is not a file of JORV Editor export profiles."));
            QVERIFY(list.isEmpty());
        } else {
            QCOMPARE(why, QStringLiteral("unchanged"));
        }
    }

    // The "custom:" prefix is added unless already there, matched by case: "Custom:abc" becomes
    // "custom:Custom:abc". A missing suffix takes the trimmed name, and "avi" or upper-case "MP4"
    // falls back to "mp4".
    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("container");
        QTest::newRow("abc") << QByteArray(R"({"id":"abc","name":"A"})") << "custom:abc"
                             << "A"
                             << "A"
                             << "mp4";
        QTest::newRow("custom") << QByteArray(R"({"id":"custom:abc","name":"A","suffix":"s"})") << "custom:abc"
                                << "A"
                                << "s"
                                << "mp4";
        QTest::newRow("Custom") << QByteArray(R"({"id":"Custom:abc","name":"A"})") << "custom:Custom:abc"
                                << "A"
                                << "A"
                                << "mp4";
        QTest::newRow("trim") << QByteArray(R"({"name":"  Client A  "})") << "custom:"
                              << "Client A"
                              << "Client A"
                              << "mp4";
        QTest::newRow("avi") << QByteArray(R"({"name":"A","container":"avi"})") << "custom:"
                             << "A"
                             << "A"
                             << "mp4";
        QTest::newRow("MP4") << QByteArray(R"({"name":"A","container":"MP4"})") << "custom:"
                             << "A"
                             << "A"
                             << "mp4";
        QTest::newRow("mov") << QByteArray(R"({"name":"A","container":"mov"})") << "custom:"
                             << "A"
                             << "A"
                             << "mov";
    }

    void readingRules()
    {
        QFETCH(QByteArray, json);
        const ExportPreset p = profileFromJson(QJsonDocument::fromJson(json).object());
        QTEST(p.id, "id");
        QTEST(p.name, "name");
        QTEST(p.suffix, "suffix");
        QTEST(p.container, "container");
        // No row's JSON gives these two, so they must come from the reader itself.
        QVERIFY(!p.builtIn);
        QCOMPARE(p.group, QStringLiteral("My profiles"));
    }

    // A name of blanks counts as no name, and the 7 is not an object; both are skipped silently,
    // leaving one profile and no message.
    void namelessDropped()
    {
        QString why;
        const QList<ExportPreset> list = parseExportProfiles(R"({"profiles":[{"name":"   "},{"name":"B"},7]})", &why);
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().name, QStringLiteral("B"));
        QVERIFY(why.isEmpty());
    }

    void pathNeverWritten()
    {
        ExportPreset p = one(R"({"name":"A"})");
        p.settings.path = QStringLiteral("/tmp/x.mp4");
        QVERIFY(!profileToJson(p).value("settings").toObject().contains("path"));
    }

    // Both entries carry the same id, so keeping the ids from the document would make them
    // collide. Each new id is 43 characters long, 7 of them the prefix.
    void importGivesNewIds()
    {
        ExportPreset p = one(R"({"id":"custom:same","name":"A"})");
        const QByteArray doc = exportProfilesDocument({p, p});
        const QList<ExportPreset> in = importedProfiles(doc, nullptr);
        QCOMPARE(in.size(), 2);
        QVERIFY(in.at(0).id != in.at(1).id);
        QVERIFY(in.at(0).id.startsWith("custom:") && in.at(0).id.size() == 7 + 36);
    }

    void storeRoundTrip()
    {
        QTemporaryDir dir;
        QSettings ini(dir.filePath("editor.ini"), QSettings::IniFormat);
        QVERIFY(loadExportProfiles(ini).isEmpty());
        ExportPreset a = one(R"({"id":"custom:1","name":"First","suffix":"one","container":"mov","maxSeconds":60})");
        a.settings.codec = QStringLiteral("prores");
        a.settings.videoKbps = 9000;
        ExportPreset b = one(R"({"id":"custom:2","name":"Second"})");
        // Zero size and rate must come back as zeros, not be replaced by defaults.
        b.settings.size = QSize(0, 0);
        b.settings.fps = 0;
        saveExportProfiles(ini, {a, b});
        // Writes pending changes to the file before a second settings object reads it.
        ini.sync();
        QSettings again(dir.filePath("editor.ini"), QSettings::IniFormat);
        const QList<ExportPreset> back = loadExportProfiles(again);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back.at(0).id, a.id);
        QCOMPARE(back.at(0).suffix, QStringLiteral("one"));
        QCOMPARE(back.at(0).container, QStringLiteral("mov"));
        QCOMPARE(back.at(0).maxSeconds, 60);
        QCOMPARE(back.at(0).settings, a.settings);
        QCOMPARE(back.at(1).settings, b.settings);
        QVERIFY(!back.at(1).builtIn);
        // The space after the colon ties this check to Qt's indented JSON; the compact form would
        // not match.
        QVERIFY(exportProfilesDocument({a}).contains("\"jorvExportProfiles\": 1"));
    }
};

QTEST_GUILESS_MAIN(TestExportProfiles)
#include "tst_exportprofiles.moc"
