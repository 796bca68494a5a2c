#include "studio/app/database.h"
#include "studio/app/editorlink.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray sidecar(const QString &file, const QDateTime &created, const QString &format = "jorv-montage-1",
                   double duration = 1.0)
{
    return QJsonDocument(QJsonObject{{"format", format}, {"title", "Evening news"}, {"file", file},
                                     {"duration", duration}, {"width", 1920}, {"height", 1080},
                                     {"created", created.toString(Qt::ISODateWithMs)}})
        .toJson();
}

// The bytes of a film of one second, as the editor sends them.
QByteArray filmBytes(const testsupport::TempDataDir &dir)
{
    const QString path = dir.filePath("made.mp4");
    if (!QFileInfo::exists(path) && !testsupport::makeVideo(path, {}))
        return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEditorLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void publishesLinkEntry();
    void announcesCompleteNewerOnce();
    void ignored_data();
    void ignored();
    void olderThanLastIgnored();
    void takenOnlyWhole_data();
    void takenOnlyWhole();
    void anotherStudioOnTheInboxAnnouncesNothingOld();
    void montageProjectReplacesALinkNotItsTarget();

private:
    std::unique_ptr<testsupport::TempDataDir> m_dir;
};

void TestEditorLink::init()
{
    m_dir = std::make_unique<testsupport::TempDataDir>();
    QCoreApplication::setOrganizationName("Quennic");
    QCoreApplication::setApplicationName("JORV Tremola");
}

void TestEditorLink::publishesLinkEntry()
{
    qputenv("JORV_STUDIO_INBOX", QFile::encodeName(m_dir->filePath("from-env")));
    QCOMPARE(EditorLink::defaultInbox(), m_dir->filePath("from-env"));
    qunsetenv("JORV_STUDIO_INBOX");
    EditorLink link(nullptr);
    link.attach(m_dir->filePath("inbox"));
    QVERIFY(QDir(m_dir->filePath("inbox")).exists());
    QSettings settings("Quennic", "JORV Tremola");
    QCOMPARE(settings.value("Link/Inbox").toString(), m_dir->filePath("inbox"));
    QCOMPARE(settings.value("Link/Program").toString(), QCoreApplication::applicationFilePath());
    // Under the user's config folder, which the test points at itself.
    QVERIFY(settings.fileName().startsWith(m_dir->path()));
    QCOMPARE(EditorLink::defaultInbox(), m_dir->filePath("inbox"));
}

void TestEditorLink::announcesCompleteNewerOnce()
{
    Database db;
    QVERIFY(db.open(m_dir->subdir("studio"), nullptr));
    const QString inbox = m_dir->subdir("inbox");
    EditorLink link(&db);
    QSignalSpy spy(&link, &EditorLink::montageArrived);
    link.attach(inbox);
    QCOMPARE(spy.size(), 0);

    const QDateTime created = QDateTime::currentDateTime().addSecs(-5);
    // Still being written: the film is only there as ".part".
    writeFile(inbox + "/news.mp4.part", filmBytes(*m_dir));
    writeFile(inbox + "/news.json", sidecar("news.mp4", created));
    link.scan();
    QCOMPARE(spy.size(), 0);
    QVERIFY(QFile::rename(inbox + "/news.mp4.part", inbox + "/news.mp4"));
    QVERIFY(spy.wait(3000)); // the folder watch finds it
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy[0][0].toString(), QString("Evening news"));
    QCOMPARE(spy[0][1].toString(), QFileInfo(inbox + "/news.mp4").canonicalFilePath());
    QCOMPARE(spy[0][2].toDateTime(), created);
    link.scan();
    QCOMPARE(spy.size(), 1);
    // The mark is the inbox's, kept with the link entry.
    QSettings settings("Quennic", "JORV Tremola");
    settings.beginGroup("Seen");
    QStringList marks;
    for (const QString &key : settings.childKeys())
        marks << settings.value(key).toString();
    QVERIFY2(marks.contains(created.toString(Qt::ISODateWithMs)), qPrintable(marks.join(' ')));

    // A later start remembers what was seen.
    EditorLink again(&db);
    QSignalSpy spy2(&again, &EditorLink::montageArrived);
    again.attach(inbox);
    QCOMPARE(spy2.size(), 0);
}

void TestEditorLink::ignored_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("padding");
    QTest::newRow("other format") << "a.mp4" << "jorv-montage-2" << QByteArray();
    QTest::newRow("part film") << "a.mp4.part" << "jorv-montage-1" << QByteArray();
    QTest::newRow("film outside the inbox") << "../outside.mp4" << "jorv-montage-1" << QByteArray();
    QTest::newRow("absolute film outside") << "@outside" << "jorv-montage-1" << QByteArray();
    QTest::newRow("oversize sidecar") << "a.mp4" << "jorv-montage-1" << QByteArray(70 * 1024, ' ');
}

void TestEditorLink::ignored()
{
    QFETCH(QString, file);
    QFETCH(QString, format);
    QFETCH(QByteArray, padding);
    const QString inbox = m_dir->subdir("inbox");
    writeFile(inbox + "/a.mp4", "film");
    writeFile(inbox + "/a.mp4.part", "film");
    writeFile(m_dir->filePath("outside.mp4"), "film");
    if (file == "@outside")
        file = m_dir->filePath("outside.mp4");
    QByteArray json = sidecar(file, QDateTime::currentDateTime(), format);
    json.insert(json.size() - 2, padding);
    writeFile(inbox + "/a.json", json);
    EditorLink link(nullptr);
    QSignalSpy spy(&link, &EditorLink::montageArrived);
    link.attach(inbox);
    link.scan();
    QCOMPARE(spy.size(), 0);
}

void TestEditorLink::olderThanLastIgnored()
{
    // The mark a data folder kept before inboxes kept their own.
    Database db;
    QVERIFY(db.open(m_dir->subdir("studio"), nullptr));
    const QDateTime now = QDateTime::currentDateTime();
    db.setSetting("editor/last", now.toString(Qt::ISODateWithMs));
    const QString inbox = m_dir->subdir("inbox");
    writeFile(inbox + "/old.mp4", filmBytes(*m_dir));
    writeFile(inbox + "/old.json", sidecar("old.mp4", now.addSecs(-60)));
    writeFile(inbox + "/new.mp4", filmBytes(*m_dir));
    writeFile(inbox + "/new.json", sidecar("new.mp4", now.addSecs(1)));
    EditorLink link(&db);
    QSignalSpy spy(&link, &EditorLink::montageArrived);
    link.attach(inbox);
    QCOMPARE(spy.size(), 1);
    QVERIFY(spy[0][1].toString().endsWith("/new.mp4"));
}

void TestEditorLink::takenOnlyWhole_data()
{
    QTest::addColumn<int>("keptPercent"); // of the film's bytes, at first
    QTest::addColumn<double>("duration"); // the sidecar's
    QTest::addColumn<bool>("completed");  // the rest written afterwards
    QTest::newRow("whole") << 100 << 1.0 << false;
    QTest::newRow("truncated at 40 %") << 40 << 1.0 << false;
    QTest::newRow("truncated at 90 %") << 90 << 1.0 << false;
    QTest::newRow("longer in its sidecar") << 100 << 10.0 << false;
    QTest::newRow("still being written") << 40 << 1.0 << true;
}

void TestEditorLink::takenOnlyWhole()
{
    QFETCH(int, keptPercent);
    QFETCH(double, duration);
    QFETCH(bool, completed);
    const QByteArray film = filmBytes(*m_dir);
    QVERIFY(!film.isEmpty());
    const qsizetype kept = film.size() * keptPercent / 100;
    const QString inbox = m_dir->subdir("inbox");
    writeFile(inbox + "/cut.mp4", film.left(kept));
    writeFile(inbox + "/cut.json", sidecar("cut.mp4", QDateTime::currentDateTime(), "jorv-montage-1", duration));
    EditorLink link(nullptr);
    QSignalSpy spy(&link, &EditorLink::montageArrived);
    link.attach(inbox);
    QCOMPARE(spy.size(), keptPercent == 100 && duration == 1.0 ? 1 : 0);
    if (!completed)
        return;
    QFile f(inbox + "/cut.mp4");
    QVERIFY(f.open(QIODevice::Append));
    f.write(film.mid(kept));
    f.close();
    // Written in place, with no change of the folder's entries: found again by time.
    QVERIFY(spy.wait(10000));
    QCOMPARE(spy.size(), 1);
}

void TestEditorLink::anotherStudioOnTheInboxAnnouncesNothingOld()
{
    const QString inbox = m_dir->subdir("inbox");
    writeFile(inbox + "/old.mp4", filmBytes(*m_dir));
    writeFile(inbox + "/old.json", sidecar("old.mp4", QDateTime::currentDateTime().addSecs(-600)));
    for (const char *data : {"first", "second"}) {
        Database db;
        QVERIFY(db.open(m_dir->subdir(data), nullptr));
        EditorLink link(&db);
        QSignalSpy spy(&link, &EditorLink::montageArrived);
        link.attach(inbox);
        QCOMPARE(spy.size(), data == QByteArray("first") ? 1 : 0);
    }
}

// A link put at the project's name in a shared recordings folder goes; the
// file it pointed at stays the user's.
void TestEditorLink::montageProjectReplacesALinkNotItsTarget()
{
    const QString recordings = m_dir->subdir("recordings");
    const QString own = m_dir->filePath("notes.txt");
    writeFile(own, "the user's own words");
    writeFile(recordings + "/show.mp4", "film");
    QVERIFY(QFile::link(own, recordings + "/show.jorvedit"));
    const QString project = writeMontageProject(recordings + "/show.mp4", "Show", QSize(1280, 720), 25, 2000000);
    QCOMPARE(project, recordings + "/show.jorvedit");
    QVERIFY(!QFileInfo(project).isSymLink());
    QFile written(project);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(written.readAll()).object().value("sequenceName").toString(), QStringLiteral("Show"));
    QFile kept(own);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the user's own words"));
}

QTEST_GUILESS_MAIN(TestEditorLink)
#include "tst_editorlink.moc"
