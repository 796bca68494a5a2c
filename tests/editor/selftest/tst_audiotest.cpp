/*
 * Checks the audio self-test from two sides: by running the built editor with --audiotest, and by
 * calling audioTest() and its helpers inside this process. One program run is made up front, and
 * several tests then read its printed lines and the folder of sounds and projects it left, so they
 * depend on that run. ffmpeg and Python's wave module serve as independent readers for loudness,
 * levels and headers. The remaining tests use folders of their own and hand in broken or moved
 * modules, a changed sound or computed samples whose results can be worked out by hand.
 */
#include "editor/audio/vst3host.h"
#include "editor/audio/wavfile.h"
#include "editor/model/document.h"
#include "editor/selftest/audiotest.h"
#include "tests/editor/selftest/editormode.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/streamcapture.h"

#include <QLibrary>
#include <QtEndian>
#include <QtTest>

#include <cmath>

namespace {

// Holds the test effect, jorv-test-gain.so. The tests that render or scan with it pass this folder
// as the whole list of places to look in.
const QString kTestPlugins = QStringLiteral(JORV_BIN_DIR "/testplugins");

QStringList checkLines(const QStringList &lines)
{
    // Both prefixes are five characters wide. Lines with other beginnings, such as the summary and
    // the "skip" lines, drop out, and the order is kept, which the position checks rely on.
    return lines.filter(QRegularExpression(QStringLiteral("^(ok   |FAIL )")));
}

QString lineStarting(const QStringList &lines, const QString &prefix)
{
    for (const QString &l : lines)
        if (l.startsWith(prefix))
            return l;
    // No match gives an empty string, which fails a later startsWith() and makes bracketed()
    // return NaN.
    return {};
}

// The number inside the last brackets of a label.
double bracketed(const QString &line)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([-0-9.]+)[^()]*\\)$")).match(line);
    // "(33)" gives 33 and "(1 found, 0 failed)" gives 1. Without a number the result is NaN, and
    // since no <= with NaN holds, a check using it fails instead of passing by chance.
    return m.hasMatch() ? m.captured(1).toDouble() : NAN;
}

QString ffmpegSays(const QStringList &args)
{
    QProcess p;
    p.start(testsupport::findProgram(QStringLiteral("ffmpeg")),
            QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostats")} + args);
    if (!p.waitForFinished(60000))
        return {};
    // ffmpeg writes its log, and with it the figures its filters report, to standard error. A
    // time-out gives an empty text instead, from which ffmpegFigure() makes NaN.
    return QString::fromUtf8(p.readAllStandardError());
}

double ffmpegFigure(const QString &text, const QString &pattern)
{
    const QRegularExpressionMatch m = QRegularExpression(pattern).match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : NAN;
}

double ebur128Integrated(const QString &wav)
{
    const QString text = ffmpegSays({QStringLiteral("-i"), wav, QStringLiteral("-af"), QStringLiteral("ebur128"),
                                     QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    // ebur128 also logs running values marked I: while it reads. Tying the pattern to the
    // "Integrated loudness:" heading picks the final figure from the summary.
    return ffmpegFigure(text, QStringLiteral("Integrated loudness:\\s*\\n\\s*I:\\s*(-?[0-9.]+) LUFS"));
}

// astats' overall peak and RMS levels in dB.
std::pair<double, double> astatsLevels(const QString &wav)
{
    // Switching off the per-channel figures leaves the overall block, so the first match of each
    // pattern is the overall value.
    const QString text =
        ffmpegSays({QStringLiteral("-i"), wav, QStringLiteral("-af"), QStringLiteral("astats=measure_perchannel=none"),
                    QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    return {ffmpegFigure(text, QStringLiteral("Peak level dB: (-?[0-9.]+)")),
            ffmpegFigure(text, QStringLiteral("RMS level dB: (-?[0-9.]+)"))};
}

editor::Project readProject(const QString &path)
{
    QFile file(path);
    editor::Project p;
    QString error;
    // A project that cannot be read costs only a warning here and is returned anyway, so the
    // callers compare a count of buses, media or plug-ins before they reach into a list.
    if (!file.open(QIODevice::ReadOnly) || !editor::readProjectDocument(file.readAll(), p, error))
        qWarning("%s: %s", qPrintable(path), qPrintable(error));
    return p;
}

// Name and length in seconds. The length fixes the exact file size: 4 s of 48000 frames at 4 bytes
// each, plus the 44-byte header, is 768,044 bytes.
const QList<std::pair<const char *, int>> kSounds = {
    {"sine440.wav", 4}, {"sine1000.wav", 4}, {"sine448.wav", 4},   {"sine-23.wav", 10},
    {"speech.wav", 4},  {"camera.wav", 20},  {"recorder.wav", 15}, {"silence.wav", 15},
};

} // namespace

// Qt Test runs the slots in the order they are declared, after initTestCase(). The first run's
// result and its folder are shared, and theProgramPassesEveryCheckTwice() runs the mode on that
// same folder again, so the tests after it read what the second run left.
class TstAudioTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void theProgramPassesEveryCheckTwice();
    void theTestSoundsAreCanonicalWavs();
    void itRunsBeforeTheLaterModes();
    void theRenderedMixAgreesWithFfmpeg();
    void withoutTheTestEffectOneChangedSoundFails();
    void theEffectFolderBesideACopiedProgram_data();
    void theEffectFolderBesideACopiedProgram();
    void slotsLoadOnlyFromTheScannedFolders_data();
    void slotsLoadOnlyFromTheScannedFolders();
    void wavSamplesRoundAndClamp();
    void measuresOfAMix_data();
    void measuresOfAMix();

private:
    testsupport::TempDataDir m_home;
    QString m_folder;
    testsupport::EditorModeRun m_run;
};

// A failed check here makes Qt Test skip the other test functions, so a missing test effect is
// reported once and not as a row of odd failures.
void TstAudioTest::initTestCase()
{
    QVERIFY2(QFileInfo(kTestPlugins).isDir(), "the test effect is built beside the program");
    // Its parents do not exist yet.
    m_folder = m_home.filePath(QStringLiteral("sound/checks/here"));
    m_run = testsupport::runEditorMode(m_home, {QStringLiteral("--audiotest"), m_folder});
}

void TstAudioTest::theProgramPassesEveryCheckTwice()
{
    QCOMPARE(m_run.code, 0);
    const QStringList lines = checkLines(m_run.lines);
    // 29 checks run with or without the test effect; the other 10 are the plug-in block, which
    // needs it.
    QCOMPARE(lines.size(), 29 + 10);
    QCOMPARE(testsupport::countStarting(lines, QStringLiteral("ok   ")), lines.size());
    QCOMPARE(testsupport::countStarting(m_run.lines, QStringLiteral("skip ")), 0);
    QCOMPARE(m_run.lines.last(), QStringLiteral("all audio checks passed"));
    // 0.1414 is 0.2 / sqrt(2), the RMS level of a sine of amplitude 0.2.
    QCOMPARE(lines.first(), QStringLiteral("ok   a sound plays as it is (0.1414)"));
    QVERIFY(lines.contains(QStringLiteral("ok   sync by sound finds the recorder 33 frames late (33)")));
    // The lines name the standard the effect is a module of: it hands out a LADSPA descriptor.
    QLibrary module(kTestPlugins + QStringLiteral("/jorv-test-gain.so"));
    // resolve() loads the module first and returns null if either the file or the symbol is
    // missing; errorString() then tells which.
    QVERIFY2(module.resolve("ladspa_descriptor"), qPrintable(module.errorString()));
    QVERIFY(lines.contains(QStringLiteral("ok   LADSPA: the test effect is found (1 found, 0 failed)")));
    QVERIFY(lines.filter(QStringLiteral("VST")).isEmpty());
    // A load without an error ends its label with the blank before the error text.
    QVERIFY(lines.contains(QStringLiteral("ok   LADSPA: a copy with its controls opens ")));
    // The plug-in block sits between sync and surround.
    const qsizetype silence = lines.indexOf(QStringLiteral("ok   and refuses silence"));
    // The ten plug-in lines fill the places silence + 1 to silence + 10. Were the silence line
    // missing, indexOf() would give -1 and this would compare the very first line, which fails.
    QCOMPARE(lines.at(silence + 1), QStringLiteral("ok   LADSPA: the test effect is found (1 found, 0 failed)"));
    QCOMPARE(lines.at(silence + 10), QStringLiteral("ok   a missing LADSPA effect does not stop the sound"));
    QVERIFY(lines.at(silence + 11).startsWith(QLatin1String("ok   5.1: the LFE keeps 40 Hz (")));

    // The editor's loudness reading agrees with ffmpeg's.
    const double ours = bracketed(lineStarting(lines, QStringLiteral("ok   1 kHz at -23 dBFS reads -23 LUFS (")));
    const double peer = ebur128Integrated(m_folder + QStringLiteral("/sine-23.wav"));
    QVERIFY2(std::abs(ours - peer) <= 0.2, qPrintable(QStringLiteral("%1 against %2").arg(ours).arg(peer)));

    const auto again = testsupport::runEditorMode(m_home, {QStringLiteral("--audiotest"), m_folder});
    QCOMPARE(again.code, 0);
    // Equal lines mean equal printed figures too, so the mode has to give the same results over
    // the files of an earlier run.
    QCOMPARE(again.lines, m_run.lines);
}

void TstAudioTest::theTestSoundsAreCanonicalWavs()
{
    QStringList expected = {QStringLiteral("mixer-demo.jorvedit"), QStringLiteral("surround-demo.jorvedit"),
                            QStringLiteral("vst-demo.jorvedit")};
    QString script =
        QStringLiteral("import sys, wave\nfor name in sys.argv[1:]:\n"
                       "    w = wave.open(name, 'rb')\n"
                       "    print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())\n");
    QStringList paths;
    for (const auto &[name, seconds] : kSounds) {
        expected.append(QLatin1String(name));
        const QString path = m_folder + QLatin1Char('/') + QLatin1String(name);
        paths.append(path);
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), name);
        // The offsets are those of a plain 44-byte header: format tag at 20 (1 is PCM), channels
        // at 22, rate at 24, bits per sample at 34, data size at 40. An extra chunk before the
        // samples would move "data" away from 36.
        const QByteArray h = f.read(44);
        QCOMPARE(h.left(4), QByteArray("RIFF"));
        QCOMPARE(h.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(h.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint16>(h.constData() + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(h.constData() + 22), quint16(2));
        QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 24), 48000u);
        QCOMPARE(qFromLittleEndian<quint16>(h.constData() + 34), quint16(16));
        QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 40), quint32(4 * 48000 * seconds));
        QCOMPARE(f.size(), qint64(44 + 4 * 48000 * seconds));
    }
    // Nothing else is written into the folder.
    QStringList written = QDir(m_folder).entryList(QDir::Files);
    // The listing and kSounds come in different orders, so both sides are sorted; the comparison
    // is then only about which files exist.
    written.sort();
    expected.sort();
    QCOMPARE(written, expected);

    // Python's reader takes them as they are.
    const QString python = testsupport::findProgram(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QProcess p;
    p.start(python, QStringList{QStringLiteral("-c"), script} + paths);
    QVERIFY(p.waitForFinished(60000));
    const QStringList read = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Checked before the loop, since a script that stops at a bad file prints fewer lines and
    // read.at(i) would run past the end.
    QCOMPARE(read.size(), kSounds.size());
    for (qsizetype i = 0; i < kSounds.size(); ++i)
        QCOMPARE(read.at(i), QStringLiteral("2 2 48000 %1").arg(48000 * kSounds.at(i).second));

    // sine-23 peaks at -23 dBFS; the voice is 0.3 and silent outside 1.5 .. 3 s.
    const auto [peak23, rms23] = astatsLevels(m_folder + QStringLiteral("/sine-23.wav"));
    QVERIFY2(std::abs(peak23 + 23) < 0.01, qPrintable(QString::number(peak23)));
    // A sine's RMS level lies 3.01 dB below its peak: -23 - 3.01 = -26.01.
    QVERIFY2(std::abs(rms23 + 26.01) < 0.02, qPrintable(QString::number(rms23)));
    QFile speech(m_folder + QStringLiteral("/speech.wav"));
    QVERIFY(speech.open(QIODevice::ReadOnly));
    const QByteArray s = speech.readAll();
    // Reads the left channel: 44 header bytes, then 4 bytes a frame with the left sample first.
    const auto sample = [&s](int frame) { return qFromLittleEndian<qint16>(s.constData() + 44 + 4 * frame); };
    // Frame 72000 is 1.5 s, so 71999 is the last silent one. Frame 72012 lies 12 frames later, a
    // quarter of the 48-frame period of 1 kHz, where the sine is at its top: 0.3 * 32767 rounds to
    // 9830.
    QCOMPARE(sample(71999), qint16(0));
    QCOMPARE(sample(72012), qint16(std::lround(0.3 * std::sin(2 * M_PI * 1000 * 72012 / 48000.0) * 32767)));
    QCOMPARE(sample(144000), qint16(0));
}

void TstAudioTest::itRunsBeforeTheLaterModes()
{
    // Of two modes only the earlier of the dispatch order runs.
    const QString qc = m_home.filePath(QStringLiteral("qc"));
    const QString sound = m_home.filePath(QStringLiteral("sound2"));
    // --qctest comes first on the command line, so the result shows that the program's own order
    // decides and not the order of the arguments.
    const auto run =
        testsupport::runEditorMode(m_home, {QStringLiteral("--qctest"), qc, QStringLiteral("--audiotest"), sound});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.lines.last(), QStringLiteral("all audio checks passed"));
    QVERIFY(!QFileInfo::exists(qc));
    QVERIFY(QFileInfo::exists(sound + QStringLiteral("/sine440.wav")));
}

void TstAudioTest::theRenderedMixAgreesWithFfmpeg()
{
    // The demonstration projects as the mixer opens them.
    const editor::Project mixer = readProject(m_folder + QStringLiteral("/mixer-demo.jorvedit"));
    QCOMPARE(mixer.buses.size(), 1);
    QVERIFY(!mixer.buses.first().muted);
    QCOMPARE(mixer.buses.first().volume, -4.0);
    QCOMPARE(mixer.trackIds(1).size(), 3);
    const editor::Track *extra = mixer.track(mixer.trackIds(1).last());
    QVERIFY(extra->solo);
    QCOMPARE(extra->volume, 3.5);
    const editor::Project surround = readProject(m_folder + QStringLiteral("/surround-demo.jorvedit"));
    QCOMPARE(surround.media.size(), 2);
    QVERIFY(surround.track(surround.trackIds(1).at(1))->dialogue);

    // The plug-in project's mix: the test effect at half gain on the master.
    const editor::Project vst = readProject(m_folder + QStringLiteral("/vst-demo.jorvedit"));
    QCOMPARE(vst.master.plugins.size(), 1);
    QCOMPARE(vst.master.plugins.first().name, QStringLiteral("JORV Test Gain"));
    const std::vector<float> mix = editor::renderMix(vst, {kTestPlugins});
    // Interleaved stereo: 2 channels * 4 s * 48000 frames = 384,000 values.
    QCOMPARE(mix.size(), size_t(2 * 4 * 48000));
    const double rms = editor::measureRms(mix, 0, 4, 0);
    // toPcm16() takes raw bytes and their sample format, so the length given here is in bytes,
    // four for each float, and not in samples.
    QByteArray pcm =
        editor::toPcm16(QByteArray(reinterpret_cast<const char *>(mix.data()), qsizetype(mix.size() * sizeof(float))),
                        QAudioFormat::Float);
    const QString wav = m_home.filePath(QStringLiteral("vst-mix.wav"));
    QVERIFY(editor::writeWavFile(wav, pcm, 48000, 2));
    const auto [peak, peerRms] = astatsLevels(wav);
    // measureRms() was asked for channel 0 alone, while astats reports over both channels, so the
    // figures agree only if left and right are equally loud.
    QVERIFY2(std::abs(peerRms - 20 * std::log10(rms)) < 0.05,
             qPrintable(QStringLiteral("%1 against %2").arg(peerRms).arg(20 * std::log10(rms))));
    // 20 * log10(0.1) is -20 dB, the peak of a sound of amplitude 0.2 after the half gain.
    QVERIFY2(std::abs(peak - 20 * std::log10(0.1)) < 0.05, qPrintable(QString::number(peak)));
}

void TstAudioTest::withoutTheTestEffectOneChangedSoundFails()
{
    // In this test program's folder there is no test effect: the block is
    // skipped. A 470 Hz tone in place of 448 Hz corrects to another note.
    QTemporaryDir dir;
    testsupport::StreamCapture out(stdout);
    // The second argument swaps one sound, by file name, for a function from seconds to a left and
    // a right value. In equal temperament at A = 440 Hz, 448 Hz is nearest to 440 but 470 Hz is
    // nearest to 466.2, so the corrected pitch misses the note that the check expects.
    const int code = editor::audioTest(dir.path(), {{QStringLiteral("sine448.wav"), [](double t) {
                                                         const double v = 0.2 * std::sin(2 * M_PI * 470 * t);
                                                         return std::make_pair(v, v);
                                                     }}});
    const QStringList lines = QString::fromUtf8(out.take()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(code, 1);
    const QStringList checks = checkLines(lines);
    QCOMPARE(checks.size(), 29);
    QCOMPARE(testsupport::countStarting(checks, QStringLiteral("FAIL ")), 1);
    QVERIFY(lineStarting(checks, QStringLiteral("FAIL ")).startsWith(QLatin1String("FAIL pitch correction: 448 -> ")));
    const qsizetype skip = lines.indexOf(
        QStringLiteral("skip plug-in checks (LADSPA, LV2): the test effect is only beside the program in the build "
                       "folder"));
    // Being above 0 also makes lines.at(skip - 1) below a valid index.
    QVERIFY(skip > 0);
    QCOMPARE(lines.at(skip - 1), QStringLiteral("ok   and refuses silence"));
    QVERIFY(lines.at(skip + 1).startsWith(QLatin1String("ok   5.1: ")));
    QCOMPARE(lines.last(), QStringLiteral("1 FAILED"));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("vst-demo.jorvedit"))));
}

void TstAudioTest::theEffectFolderBesideACopiedProgram_data()
{
    QTest::addColumn<bool>("withEffect");
    QTest::addColumn<int>("code");
    // 39 is the full 29 + 10. When the effect is not found, the plug-in block stops after its
    // first, failed line: 29 + 1 = 30.
    QTest::addColumn<int>("checks");
    QTest::addColumn<QString>("foundLine");
    // An unreadable module beside it is counted, not blamed.
    QTest::newRow("the effect and a broken module")
        << true << 0 << 39 << "ok   LADSPA: the test effect is found (1 found, 1 failed)";
    // With no effect found, every standard the host could have run it by.
    QTest::newRow("only a broken module")
        << false << 1 << 30 << "FAIL LADSPA, LV2: the test effect is found (0 found, 1 failed)";
}

void TstAudioTest::theEffectFolderBesideACopiedProgram()
{
    QFETCH(bool, withEffect);
    QFETCH(int, code);
    QFETCH(int, checks);
    QFETCH(QString, foundLine);
    testsupport::TempDataDir home;
    const QString program = home.filePath(QStringLiteral("JorvEditor"));
    // The mode looks for testplugins beside the program, so a copy in a fresh folder lets each row
    // decide what lies there.
    QVERIFY(QFile::copy(QStringLiteral(JORV_BIN_DIR "/JorvEditor"), program));
    const QString effects = home.subdir(QStringLiteral("testplugins"));
    // The copy gets another file name, so the first row also shows that the effect is found by
    // what the module holds and not by what the file is called.
    if (withEffect)
        QVERIFY(QFile::copy(kTestPlugins + QStringLiteral("/jorv-test-gain.so"), effects + QStringLiteral("/gain.so")));
    QFile broken(effects + QStringLiteral("/broken.so"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // These bytes are no shared library, so loading the module fails and the scan reports 1 failed
    // in both rows.
    broken.write("not a library");
    broken.close();

    QProcess p;
    p.setProcessEnvironment(testsupport::programEnvironment(home));
    const testsupport::ProgramRun r =
        testsupport::runToEnd(p, program,
                              {QStringLiteral("--data-dir"), home.subdir(QStringLiteral("data")),
                               QStringLiteral("--audiotest"), home.filePath(QStringLiteral("out"))},
                              120000);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(r.code, code);
    QCOMPARE(checkLines(lines).size(), checks);
    QVERIFY2(lines.contains(foundLine), qPrintable(r.out));
    // A block that ends early still lets the surround checks and the summary run.
    QVERIFY(lineStarting(lines, QStringLiteral("ok   5.1: ")).size() > 0);
    QCOMPARE(lines.last(), code == 0 ? QStringLiteral("all audio checks passed") : QStringLiteral("1 FAILED"));
    QCOMPARE(QFileInfo::exists(home.filePath(QStringLiteral("out/vst-demo.jorvedit"))), withEffect);
}

void TstAudioTest::slotsLoadOnlyFromTheScannedFolders_data()
{
    QTest::addColumn<QString>("where"); // "inside", "outside", "missing"
    // A gain of 1.0 is the tone unchanged: a slot that is passed over lets the sound through and
    // does not silence it.
    QTest::addColumn<double>("gain");
    QTest::newRow("the scanned folder") << "inside" << 0.5;
    QTest::newRow("a copy elsewhere is passed over") << "outside" << 1.0;
    QTest::newRow("a missing module is passed over") << "missing" << 1.0;
}

void TstAudioTest::slotsLoadOnlyFromTheScannedFolders()
{
    QFETCH(QString, where);
    QFETCH(double, gain);
    QTemporaryDir dir;
    const QString module = kTestPlugins + QStringLiteral("/jorv-test-gain.so");
    QVERIFY(QFile::exists(module));
    editor::PluginSlot slot;
    slot.path = module;
    // The copy is the same module byte for byte, and the class id set below is that of the scanned
    // one, so only the place of the file can make the difference.
    if (where == QLatin1String("outside")) {
        slot.path = dir.filePath(QStringLiteral("jorv-test-gain.so"));
        QVERIFY(QFile::copy(module, slot.path));
    } else if (where == QLatin1String("missing")) {
        slot.path = kTestPlugins + QStringLiteral("/gone.so");
    }
    const QList<editor::Vst3Info> found = editor::scanVst3({kTestPlugins}, nullptr);
    QCOMPARE(found.size(), 1);
    slot.cid = found.first().cid;
    // The first row expects this setting of parameter 1 to halve the sound.
    slot.params = {{1u, 0.25}};
    const QString tone = editor::makeStereoWav(dir.path(), QStringLiteral("tone.wav"), 2, [](double t) {
        const double v = 0.2 * std::sin(2 * M_PI * 440 * t);
        return std::make_pair(v, v);
    });
    editor::SoundProject s = editor::buildProjectFromSounds({tone});
    s.project.master.plugins = {slot};
    // The window from 0.5 to 1.5 s stays clear of both ends of the 2 s tone. An unchanged tone
    // measures 0.2 / sqrt(2) = 0.1414 and a halved one 0.0707, far more apart than the 0.002
    // allowed.
    const double level = editor::measureRms(editor::renderMix(s.project, {kTestPlugins}), 0.5, 1.5, 0);
    QVERIFY2(std::abs(level - gain * 0.2 / std::sqrt(2.0)) < 0.002, qPrintable(QString::number(level)));
}

void TstAudioTest::wavSamplesRoundAndClamp()
{
    QTemporaryDir dir;
    const QList<double> values = {0.5, -0.5, 1.5, -2, 0.25 / 32767, -0.5 / 32767};
    const QString path = editor::makeStereoWav(dir.path(), QStringLiteral("steps.wav"), 0.125, [&](double t) {
        // t is in seconds; rounding t * 48000 gives the frame number back even where the division
        // left t a hair too small.
        const int i = int(std::lround(t * 48000));
        const double v = i < values.size() ? values.at(i) : 0.0;
        return std::make_pair(v, -v);
    });
    QCOMPARE(path, QDir(dir.path()).absoluteFilePath(QStringLiteral("steps.wav")));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // 0.125 s * 48000 = 6000 frames of 4 bytes after the header.
    QCOMPARE(b.size(), 44 + 4 * 6000);
    // 0.5 * 32767 = 16383.5 becomes 16384, and -0.5 becomes -1. 1.5 and -2 clamp to 32767 and
    // -32767, not -32768, so the negated right channel mirrors the left exactly.
    const QList<qint16> left = {16384, -16384, 32767, -32767, 0, -1}; // halves away from zero
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(qFromLittleEndian<qint16>(b.constData() + 44 + 4 * i), left.at(i));
        QCOMPARE(qFromLittleEndian<qint16>(b.constData() + 46 + 4 * i), qint16(-left.at(i)));
    }
    // A file of 4 s is 4,000,000 µs long; a fifth sound gets a track of its own.
    const QString four = editor::makeStereoWav(dir.path(), QStringLiteral("four.wav"), 4,
                                               [](double) { return std::make_pair(0.0, 0.0); });
    const editor::SoundProject s = editor::buildProjectFromSounds({four, four, path});
    QCOMPARE(s.project.media.first().durationUs, qint64(4000000));
    QCOMPARE(s.project.media.last().durationUs, qint64(125000));
    QCOMPARE(s.tracks.at(0), s.project.trackIds(1).at(0));
    QCOMPARE(s.tracks.at(1), s.project.trackIds(1).at(1));
    QCOMPARE(s.project.trackIds(1).size(), 3);
    // 4 s making 100 frames means 25 frames a second; 0.125 s is then 3.125 frames and gives a
    // clip of 3.
    QCOMPARE(s.project.clip(s.clips.at(0))->length, qint64(100));
    QCOMPARE(s.project.clip(s.clips.at(2))->length, qint64(3));
}

void TstAudioTest::measuresOfAMix_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("rms");
    // The wave flips every 240 frames and starts high, so it rises at frames 480, 960 .. 47520,
    // which is 99 times in the second. Only rises count; with the falls it would be 199. From 0.5
    // s on there are 49 rises, and 49 / 0.5 s = 98.
    QTest::addColumn<double>("crossings");
    // One second of a 100 Hz square wave of amplitude 0.5 on the left, 0 on the right.
    QTest::newRow("whole") << 0.0 << 1.0 << 0.5 << 99.0;
    // A crossing on the first frame is not counted: its frame before lies outside.
    QTest::newRow("half") << 0.5 << 1.0 << 0.5 << 98.0;
    // The two measures treat the missing last second differently: RMS averages over the samples
    // that exist, while the crossings are divided by the length asked for, 1.5 s.
    QTest::newRow("past the end counts only what is there") << 0.5 << 2.0 << 0.5 << 49 / 1.5;
    // A range with no samples has to give 0, not the NaN of a division by nothing.
    QTest::newRow("nothing there") << 3.0 << 4.0 << 0.0 << 0.0;
}

void TstAudioTest::measuresOfAMix()
{
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(double, rms);
    QFETCH(double, crossings);
    std::vector<float> mix(2 * 48000, 0.0f);
    for (int i = 0; i < 48000; ++i)
        mix[size_t(2 * i)] = (i / 240) % 2 == 0 ? 0.5f : -0.5f;
    QCOMPARE(editor::measureRms(mix, from, to, 0), rms);
    QCOMPARE(editor::measureRms(mix, from, to, 1), 0.0);
    QCOMPARE(editor::zeroCrossingRate(mix, from, to), crossings);
    // The limit itself still counts as near: a difference of exactly 0.25 passes at 0.25.
    QVERIFY(editor::isNear(1.0, 1.25, 0.25) && !editor::isNear(1.0, 1.25, 0.2));
}

QTEST_MAIN(TstAudioTest)
#include "tst_audiotest.moc"
