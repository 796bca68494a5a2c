// The plug-in folders of the settings reach the program's mix: an export
// from the command line hears an effect kept in a folder the settings name,
// and passes over a copy of it kept anywhere else.
#include "editor/audio/vst3host.h"
#include "editor/model/project.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <cmath>

using namespace editor;

namespace {

// The loudest sample of a sound file, in dB, as ffmpeg measures it.
double maxVolume(const QString &path)
{
    QProcess p;
    p.start(testsupport::findProgram(QStringLiteral("ffmpeg")),
            {QStringLiteral("-hide_banner"), QStringLiteral("-nostats"), QStringLiteral("-i"), path,
             QStringLiteral("-af"), QStringLiteral("volumedetect"), QStringLiteral("-f"), QStringLiteral("null"),
             QStringLiteral("-")});
    if (!p.waitForFinished(60000))
        return NAN;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("max_volume:\\s*(-?[0-9.]+) dB"))
                                          .match(QString::fromUtf8(p.readAllStandardError()));
    return m.hasMatch() ? m.captured(1).toDouble() : NAN;
}

} // namespace

class TstPluginFolderSetting : public QObject
{
    Q_OBJECT
private slots:
    void exportHearsTheSettingsFolders_data();
    void exportHearsTheSettingsFolders();
};

void TstPluginFolderSetting::exportHearsTheSettingsFolders_data()
{
    QTest::addColumn<QString>("where"); // "mine": a folder the settings name; "elsewhere": none
    QTest::addColumn<double>("peakDb");
    // A 0.5 sine peaks at -6 dB; "JORV Test Gain" at a quarter of its control halves it.
    QTest::newRow("a folder of the settings") << "mine" << -12.04;
    QTest::newRow("a copy outside every folder is passed over") << "elsewhere" << -6.02;
}

void TstPluginFolderSetting::exportHearsTheSettingsFolders()
{
    QFETCH(QString, where);
    QFETCH(double, peakDb);
    if (testsupport::findProgram(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    const QList<Vst3Info> found = scanVst3({QStringLiteral(JORV_BIN_DIR "/testplugins")}, nullptr);
    QCOMPARE(found.size(), 1);
    testsupport::TempDataDir home;
    const QString mine = home.subdir(QStringLiteral("mine"));
    home.subdir(QStringLiteral("elsewhere"));
    const QString module = home.filePath(where + QStringLiteral("/gain.so"));
    QVERIFY(QFile::copy(found.first().path, module));
    {
        QSettings ini(QDir(home.subdir(QStringLiteral("data"))).filePath(QStringLiteral("editor.ini")),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("vst3/folders"), QStringList{mine});
    }

    const QString tone = home.filePath(QStringLiteral("tone.wav"));
    QVERIFY(testsupport::makeToneWav(tone, 1000.0, 2.0, 0.5));
    Project p;
    Media m;
    m.path = tone;
    m.hasAudio = true;
    m.durationUs = 2000000;
    const int32_t media = p.addMedia(m);
    Clip c;
    c.id = p.takeId();
    c.media = media;
    c.track = p.trackIds(1).constFirst();
    c.length = 50;
    p.clips.append(c);
    PluginSlot slot;
    slot.path = module;
    slot.cid = found.first().cid;
    slot.params = {{1u, 0.25}};
    p.master.plugins = {slot};
    const QString project = home.filePath(QStringLiteral("film.jorvedit"));
    QFile file(project);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(p.writeDocument());
    file.close();

    const QString out = home.filePath(QStringLiteral("film.wav"));
    const testsupport::ProgramRun r =
        testsupport::runProgram(QStringLiteral("JorvEditor"), {QStringLiteral("--export"), out, project}, home, 120000);
    QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
    const double peak = maxVolume(out);
    QVERIFY2(std::abs(peak - peakDb) < 0.3, qPrintable(QString::number(peak)));
}

QTEST_MAIN(TstPluginFolderSetting)
#include "tst_pluginfoldersetting.moc"
