// A film exported with a look file that is refused, or a media file that is
// gone: the export's result names it with the reason, the film comes out as
// the render drew it (here without the look), and the monitor says the same.
#include "editor/export/exporter.h"
#include "editor/model/project.h"
#include "editor/render/mediareader.h"
#include "editor/ui/monitors/monitorpanel.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace editor;

namespace {

constexpr int kFrames = 10;

bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A 2-point table that turns every colour red, with a line of its values changed.
QByteArray redLook(const QByteArray &size = "2", const QByteArray &value = "1 0 0", int lines = 8)
{
    QByteArray text = "LUT_3D_SIZE " + size + "\n";
    for (int i = 0; i < lines; ++i)
        text += (i == 3 ? value : QByteArray("1 0 0")) + "\n";
    return text;
}

QColor middleOf(const QString &film)
{
    MediaReader reader;
    if (!reader.open(film, false))
        return {};
    const QImage p = reader.picture(200000, QSize(160, 90));
    return p.isNull() ? QColor() : p.pixelColor(80, 45);
}

} // namespace

class TestExportWithout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void namedWhereItIsUsed_data();
    void namedWhereItIsUsed();
    void aFolderThatFailsIsNamed_data();
    void aFolderThatFailsIsNamed();

private:
    QTemporaryDir m_dir;
    QString m_source;
    QString m_noisy; // pictures that do not compress, to fill a disk
};

void TestExportWithout::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testsupport::VideoSpec spec;
    spec.width = 160;
    spec.height = 90;
    spec.frames = 25;
    spec.painter = [](int) {
        QImage p(160, 90, QImage::Format_RGB32);
        p.fill(QColor(40, 90, 200));
        return p;
    };
    m_source = m_dir.filePath(QStringLiteral("blue.mkv"));
    QVERIFY(testsupport::makeVideo(m_source, spec));
    spec.painter = [](int frame) { return testsupport::noisePicture(frame, 160, 90); };
    m_noisy = m_dir.filePath(QStringLiteral("noise.mkv"));
    QVERIFY(testsupport::makeVideo(m_noisy, spec));
}

void TestExportWithout::namedWhereItIsUsed_data()
{
    QTest::addColumn<QByteArray>("look"); // the look file's text; empty: no look
    QTest::addColumn<bool>("mediaGone");  // a second clip whose file is gone
    QTest::addColumn<QString>("named");   // what the result and the monitor name; empty: nothing
    QTest::addColumn<bool>("graded");
    QTest::newRow("a usable look") << redLook() << false << QString() << true;
    QTest::newRow("a look too large") << redLook("200") << false
                                      << QStringLiteral("look.cube: This is not a 3D .cube look file.") << false;
    QTest::newRow("a look with no number") << "DOMAIN_MIN 0 nan 0\n" + redLook() << false
                                           << QStringLiteral("look.cube: This is not a 3D .cube look file.") << false;
    QTest::newRow("a look of too few lines")
        << redLook("2", "1 0 0", 5) << false << QStringLiteral("look.cube: This is not a 3D .cube look file.") << false;
    QTest::newRow("a media file that is gone")
        << QByteArray() << true << QStringLiteral("gone.mkv: the file is not there") << false;
}

void TestExportWithout::namedWhereItIsUsed()
{
    QFETCH(QByteArray, look);
    QFETCH(bool, mediaGone);
    QFETCH(QString, named);
    QFETCH(bool, graded);
    Project project;
    project.size = QSize(160, 90);
    project.fps = 25;
    Media m;
    m.path = m_source;
    m.hasVideo = true;
    m.size = project.size;
    m.fps = 25;
    m.durationUs = 1000000;
    Clip c;
    c.id = project.takeId();
    c.media = project.addMedia(m);
    c.track = project.trackIds(0).constFirst();
    c.length = kFrames;
    const QString lookPath = m_dir.filePath(QStringLiteral("look.cube"));
    if (!look.isEmpty()) {
        QVERIFY(writeText(lookPath, look));
        c.fx.edit().lut = lookPath;
    }
    project.clips.append(c);
    if (mediaGone) {
        Media gone = m;
        gone.path = m_dir.filePath(QStringLiteral("gone.mkv"));
        Clip later = c;
        later.id = project.takeId();
        later.media = project.addMedia(gone);
        later.start = kFrames;
        project.clips.append(later);
    }

    EncodeSettings s;
    s.path = m_dir.filePath(QStringLiteral("out %1.mp4").arg(QTest::currentDataTag()));
    s.size = project.size;
    s.audioCodec = QStringLiteral("none");
    QString message;
    QVERIFY2(exportRun(project, s, nullptr, {}, &message), qPrintable(message));
    if (named.isEmpty())
        QVERIFY2(!message.contains(QStringLiteral("without")), qPrintable(message));
    else
        QVERIFY2(message.contains(QStringLiteral("Rendered without: ") + named), qPrintable(message));

    // The film as the user plays it: red where the look was used, the source's blue where not.
    const QColor middle = middleOf(s.path);
    QVERIFY(middle.isValid());
    const bool red = middle.red() > 180 && middle.blue() < 70;
    const bool blue = middle.blue() > 150 && middle.red() < 90;
    QVERIFY2(graded ? red : blue, qPrintable(middle.name()));

    MonitorPanel monitor(MonitorPanel::Program);
    monitor.setProject(project);
    auto *said = monitor.findChild<QLabel *>(QStringLiteral("unusableParts"));
    QVERIFY(said);
    QCOMPARE(!said->isHidden(), !named.isEmpty());
    if (!named.isEmpty())
        QVERIFY2(said->text().contains(named), qPrintable(said->text()));
}

void TestExportWithout::aFolderThatFailsIsNamed_data()
{
    QTest::addColumn<int>("place"); // a SmallDisk kind
    QTest::addColumn<QString>("why");
    QTest::newRow("a folder that cannot be made") << int(testsupport::SmallDisk::CannotBeMade) << "";
    // Without write permission where no read-only disk can be mounted.
    QTest::newRow("a folder that cannot be written")
        << int(testsupport::SmallDisk::ReadOnly) << "there is no permission to write there";
    QTest::newRow("a disk that fills") << int(testsupport::SmallDisk::Fills) << "the disk is full";
}

// An export that cannot be written fails saying why in the user's words and leaves
// no film under the name asked for.
void TestExportWithout::aFolderThatFailsIsNamed()
{
    QFETCH(int, place);
    QFETCH(QString, why);
    testsupport::SmallDisk disk(testsupport::SmallDisk::Kind(place), 48 * 1024);
    if (!disk.why().isEmpty())
        QSKIP(qPrintable(disk.why()));
    if (place == testsupport::SmallDisk::ReadOnly && disk.mounted())
        why = QStringLiteral("the disk is read-only");
    Project project;
    project.size = QSize(160, 90);
    project.fps = 25;
    Media m;
    m.path = m_noisy;
    m.hasVideo = true;
    m.size = project.size;
    m.fps = 25;
    m.durationUs = 1000000;
    Clip c;
    c.id = project.takeId();
    c.media = project.addMedia(m);
    c.track = project.trackIds(0).constFirst();
    c.length = 25;
    project.clips.append(c);
    EncodeSettings s;
    s.path = QDir(disk.path()).filePath(QStringLiteral("film.mp4"));
    s.size = project.size;
    s.audioCodec = QStringLiteral("none");
    s.videoKbps = 20000;
    QString message;
    QVERIFY(!exportRun(project, s, nullptr, {}, &message));
    QVERIFY2(!message.isEmpty() && message.contains(why), qPrintable(message));
    QVERIFY(!QFileInfo::exists(s.path));
}

QTEST_MAIN(TestExportWithout)
#include "tst_exportwithout.moc"
