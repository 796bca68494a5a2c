// The export dialog, unshown: settings to controls and back, the rules that
// move choices, the output path, the notes line and the frame shapes.
#include "editor/export/renderdialog.h"

#include "tests/support/projectbuilder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace editor;

// Lets roundTrip carry whole EncodeSettings values in a data column, which QTest stores by
// metatype. The macro has to stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(editor::EncodeSettings)

namespace {

// 25 fps and one 60-second clip.
Project minuteProject(QSize size = {1920, 1080})
{
    Project p;
    p.size = size;
    p.fps = 25;
    // 1500 frames at 25 fps are 60 seconds, the length behind the expected figures in
    // sizeEstimate.
    const int32_t m = testsupport::addFile(p, 1500);
    testsupport::put(p, m, testsupport::V1, 0, 1500);
    return p;
}

// QVERIFY2 returns from the function it stands in, so a missing entry fails the test but ends only
// this helper and the caller runs on.
void chooseData(QComboBox *combo, const QVariant &value)
{
    const int i = combo->findData(value);
    QVERIFY2(i >= 0, qPrintable(value.toString()));
    // Setting the index makes the box emit its change signal as a user's choice would, which is
    // what sets the dialog's rules going. Choosing the entry that is already current emits
    // nothing.
    combo->setCurrentIndex(i);
}

} // namespace

// A dialog is built on a project, an output path and a private settings file, but never shown. The
// tests push settings in through applySettings or work the controls themselves, then read the
// outcome from makeJob, the controls and the notes line. Most tests therefore check the whole way
// from controls to the job the exporter would get. The dialog holds a plain pointer to m_store, so
// the store has to outlive every dialog; each one is a local of its test and gone before the next
// init.
class TestRenderDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void followsSuffixAndRemembers();
    void roundTrip_data();
    void roundTrip();
    void rate_data();
    void rate();
    void size_data();
    void size();
    void soundBitRateNearest_data();
    void soundBitRateNearest();
    void soundCodecMovesChoices_data();
    void soundCodecMovesChoices();
    void transparencyTakesProResToFourFour();
    void transparencyAndHdrNeverTogether();
    void pathGetsSuffix_data();
    void pathGetsSuffix();
    void sizeEstimate_data();
    void sizeEstimate();
    void limitsNamed_data();
    void limitsNamed();
    void frameShapes_data();
    void frameShapes();

private:
    std::unique_ptr<RenderDialog> make(const QString &output, const Project &project = minuteProject());

    // Members are destroyed in reverse order, so the settings file is closed before its directory
    // is removed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QSettings> m_store;
};

// Runs before each test and before each data row, so nothing a dialog remembers can leak into the
// next row.
void TestRenderDialog::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<QSettings>(m_dir->filePath(QStringLiteral("editor.ini")), QSettings::IniFormat);
}

std::unique_ptr<RenderDialog> TestRenderDialog::make(const QString &output, const Project &project)
{
    // The path is given with the platform's separators, as a user would see it in the field. With
    // no parent widget the returned pointer is the dialog's only owner.
    return std::make_unique<RenderDialog>(project, QStringLiteral("Holiday"), QDir::toNativeSeparators(output),
                                          m_store.get(), nullptr);
}

void TestRenderDialog::followsSuffixAndRemembers()
{
    // These have to be stored before the dialog is built, since it picks them up as it opens.
    m_store->setValue(QStringLiteral("export/author"), QStringLiteral("Ana"));
    m_store->setValue(QStringLiteral("export/background"), false);
    m_store->setValue(QStringLiteral("export/markOpacity"), 40);
    // A remembered preset that no longer exists: the output path's suffix decides.
    m_store->setValue(QStringLiteral("export/lastPreset"), QStringLiteral("gone-1080"));
    auto d = make(m_dir->filePath(QStringLiteral("cut.mov")));
    QCOMPARE(d->formatBox()->currentData().toString(), QStringLiteral("mov"));
    const EncodeSettings j = d->makeJob();
    // The .mov suffix leads to a whole set of choices, not just the container: ProRes HQ with
    // 24-bit sound.
    QCOMPARE(j.codec, QStringLiteral("prores"));
    QCOMPARE(j.profile, QStringLiteral("hq"));
    QCOMPARE(j.audioCodec, QStringLiteral("pcm24"));
    QCOMPARE(j.path, m_dir->filePath(QStringLiteral("cut.mov")));
    QCOMPARE(j.metadata.value(QStringLiteral("artist")), QStringLiteral("Ana"));
    QCOMPARE(j.metadata.value(QStringLiteral("title")), QStringLiteral("Holiday"));
    // A field left blank is missing from the metadata altogether and not written as an empty tag.
    QVERIFY(!j.metadata.contains(QStringLiteral("genre")));
    QCOMPARE(j.background, false);
    // The remembered opacity is carried even though neither a text nor a picture is set as the
    // mark.
    QCOMPARE(j.watermarkOpacity, 40);
    QVERIFY(j.watermarkText.isEmpty() && j.watermarkImage.isEmpty());
}

void TestRenderDialog::roundTrip_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<EncodeSettings>("settings");
    // Holds what the dialog fills in by itself, the project's name as title and the current year
    // as date. Without them the comparison of whole jobs in roundTrip would fail on every row.
    const auto base = [] {
        EncodeSettings s;
        s.background = true;
        s.metadata = {{QStringLiteral("title"), QStringLiteral("Holiday")},
                      {QStringLiteral("date"), QString::number(QDate::currentDate().year())}};
        return s;
    };
    EncodeSettings hdr = base();
    hdr.codec = QStringLiteral("hevc");
    hdr.hdr = QStringLiteral("pq");
    // Not a round figure, so a control that snapped to steps would be found out.
    hdr.hdrPeak = 2003;
    hdr.rateMode = QStringLiteral("cbr");
    hdr.videoKbps = 40000;
    hdr.encoder = QStringLiteral("software");
    // The rate is stored as a whole number plus a flag: 60 with `ntsc` means 59.94.
    hdr.fps = 60;
    hdr.ntsc = true;
    hdr.size = QSize(3840, 2160);
    hdr.channels = 6;
    hdr.audioKbps = 384;
    hdr.webPage = QStringLiteral("player");
    QTest::newRow("hdr film") << "mp4" << hdr;

    EncodeSettings web = base();
    web.codec = QStringLiteral("vp9");
    web.audioCodec = QStringLiteral("opus");
    web.audioKbps = 128;
    web.rateMode = QStringLiteral("quality");
    web.quality = 55;
    web.webPage = QStringLiteral("loop");
    web.size = QSize(1000, 1500);
    web.reframe = QStringLiteral("blur");
    // This row marks the film with a picture and the last row with a text, so both kinds make the
    // trip.
    web.watermarkImage = QStringLiteral("/pictures/logo.png");
    web.watermarkPosition = 2;
    web.watermarkOpacity = 50;
    web.watermarkSize = 20;
    web.metadata.insert(QStringLiteral("genre"), QStringLiteral("Travel"));
    QTest::newRow("web loop") << "webm" << web;

    EncodeSettings master = base();
    master.codec = QStringLiteral("prores");
    master.profile = QStringLiteral("4444xq");
    master.alpha = true;
    master.audioCodec = QStringLiteral("pcm24");
    master.sampleRate = 96000;
    master.channels = 8;
    master.watermarkText = QStringLiteral("Draft");
    // An own size with even sides. The dialog takes odd sides down to even ones, as size_data
    // shows, and an odd size would not come back as it was given.
    master.size = QSize(1234, 700);
    master.reframe = QStringLiteral("fill");
    QTest::newRow("alpha master") << "mov" << master;
}

void TestRenderDialog::roundTrip()
{
    QFETCH(QString, container);
    QFETCH(EncodeSettings, settings);
    // Starts as .mkv, a container no row uses, so each row has to move both the format box and the
    // suffix.
    auto d = make(m_dir->filePath(QStringLiteral("start.mkv")));
    d->applySettings(container, settings);
    QCOMPARE(d->formatBox()->currentData().toString(), container);
    // The file keeps the field's name and takes the container's suffix.
    settings.path = m_dir->filePath(QStringLiteral("start.") + container);
    const EncodeSettings j = d->makeJob();
    // Comparing the JSON checks every setting that toJson writes in one go, and a failure prints
    // both sides.
    QCOMPARE(j.toJson(), settings.toJson());
}

void TestRenderDialog::rate_data()
{
    // The rate box's data is ten times the rate, plus 1 for the 1000/1001 variant: 30 with the
    // flag gives 301 and a plain 50 gives 500. 0 means the project's rate.
    QTest::addColumn<int>("fps");
    QTest::addColumn<bool>("ntsc");
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("jobFps");
    QTest::addColumn<bool>("jobNtsc");
    // 25 is the project's own rate, so it lands on entry 0 and not on a fixed 25.
    QTest::newRow("as the project") << 25 << false << 0 << 25 << false;
    // A rate of 0 counts as not set and also follows the project, but the job still gets the real
    // 25 and never a 0.
    QTest::newRow("unset rate") << 0 << false << 0 << 25 << false;
    QTest::newRow("29.97") << 30 << true << 301 << 30 << true;
    QTest::newRow("23.976") << 24 << true << 241 << 24 << true;
    QTest::newRow("50") << 50 << false << 500 << 50 << false;
}

void TestRenderDialog::rate()
{
    QFETCH(int, fps);
    QFETCH(bool, ntsc);
    QFETCH(int, item);
    auto d = make(m_dir->filePath(QStringLiteral("a.mp4")));
    EncodeSettings s;
    s.fps = fps;
    s.ntsc = ntsc;
    d->applySettings(QStringLiteral("mp4"), s);
    QCOMPARE(d->rateBox()->currentData().toInt(), item);
    // The entry names the rate it stands for, taken from the project that minuteProject builds.
    if (item == 0)
        QCOMPARE(d->rateBox()->currentText(), QStringLiteral("As the project (25)"));
    const EncodeSettings j = d->makeJob();
    QTEST(j.fps, "jobFps");
    QTEST(j.ntsc, "jobNtsc");
}

void TestRenderDialog::size_data()
{
    QTest::addColumn<QSize>("project");
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("item");
    QTest::addColumn<QSize>("job");
    // Two sizes serve as markers in the box: -1 by -1 for an own size typed into the width and
    // height fields, 0 by 0 for the project's size. 1001 by 17 goes down to the even 1000 by 16.
    QTest::newRow("own odd size") << QSize(1920, 1080) << QSize(1001, 17) << QSize(-1, -1) << QSize(1000, 16);
    QTest::newRow("project size") << QSize(1920, 1080) << QSize(1920, 1080) << QSize(0, 0) << QSize(1920, 1080);
    QTest::newRow("listed size") << QSize(1920, 1080) << QSize(1080, 1350) << QSize(1080, 1350) << QSize(1080, 1350);
    // Sides are made even but never less than 2: 3 goes down to 2 and 1 goes up to 2. The invalid
    // size asked for means the project's.
    QTest::newRow("tiny project") << QSize(3, 1) << QSize() << QSize(0, 0) << QSize(2, 2);
}

void TestRenderDialog::size()
{
    QFETCH(QSize, project);
    QFETCH(QSize, asked);
    auto d = make(m_dir->filePath(QStringLiteral("a.mp4")), minuteProject(project));
    EncodeSettings s;
    s.size = asked;
    d->applySettings(QStringLiteral("mp4"), s);
    QTEST(d->sizeBox()->currentData().toSize(), "item");
    // isHidden() tells whether the field itself was hidden. isVisible() would be false for every
    // control here, because the dialog is never shown.
    QCOMPARE(!d->widthBox()->isHidden(), d->sizeBox()->currentData().toSize() == QSize(-1, -1));
    QTEST(d->makeJob().size, "job");
}

void TestRenderDialog::soundBitRateNearest_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("chosen");
    QTest::newRow("200") << 200 << 192;
    // 224 is 32 away from both 192 and 256, and the entry that comes first in the list wins.
    QTest::newRow("tie keeps the earlier") << 224 << 192;
    QTest::newRow("288") << 288 << 256;
    // Outside the list the nearest entry is its end: 96 is the lowest and 512 the highest.
    QTest::newRow("below all") << 32 << 96;
    QTest::newRow("above all") << 1000 << 512;
}

void TestRenderDialog::soundBitRateNearest()
{
    QFETCH(int, asked);
    auto d = make(m_dir->filePath(QStringLiteral("a.mp4")));
    EncodeSettings s;
    s.audioKbps = asked;
    d->applySettings(QStringLiteral("mp4"), s);
    // The job carries the rate of the chosen entry and not the figure asked for, which is lost
    // once it has been applied.
    QTEST(d->makeJob().audioKbps, "chosen");
}

void TestRenderDialog::soundCodecMovesChoices_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("movedChannels");
    QTest::addColumn<int>("movedRate");
    // Opus has no 44.1 kHz, so the rate moves to 48 kHz while the channels stay as they were.
    QTest::newRow("opus leaves 44.1") << "aac" << 2 << 44100 << "opus" << 2 << 48000;
    QTest::newRow("mp3 leaves 7.1") << "aac" << 8 << 48000 << "mp3" << 2 << 48000;
    // AC-3 goes up to 5.1, so eight channels drop to six and not all the way to stereo as they do
    // for MP3.
    QTest::newRow("ac3 takes 7.1 to 5.1") << "aac" << 8 << 48000 << "ac3" << 6 << 48000;
    // Both choices are out of reach for MP3, so one change of codec has to move channels and rate
    // together.
    QTest::newRow("96 kHz only for aac") << "aac" << 6 << 96000 << "mp3" << 2 << 48000;
    QTest::newRow("192 kHz only uncompressed") << "pcm24" << 2 << 192000 << "aac" << 2 << 48000;
    // The counterpart to the rows above: a codec that can carry the choices must leave them alone.
    QTest::newRow("flac keeps everything") << "pcm24" << 8 << 192000 << "flac" << 8 << 192000;
}

void TestRenderDialog::soundCodecMovesChoices()
{
    QFETCH(QString, from);
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(QString, to);
    // Matroska is used because each codec the rows name can be chosen in it, so only the codec's
    // own limits move the choices.
    auto d = make(m_dir->filePath(QStringLiteral("a.mkv")));
    EncodeSettings s;
    s.audioCodec = from;
    s.channels = channels;
    s.sampleRate = rate;
    d->applySettings(QStringLiteral("mkv"), s);
    // Shows that the starting point was really taken before the codec changes. Otherwise a row
    // could pass because applySettings had already lowered the values.
    QCOMPARE(d->makeJob().channels, channels);
    QCOMPARE(d->makeJob().sampleRate, rate);
    chooseData(d->audioCodecBox(), to);
    const EncodeSettings j = d->makeJob();
    QCOMPARE(j.audioCodec, to);
    QTEST(j.channels, "movedChannels");
    QTEST(j.sampleRate, "movedRate");
}

void TestRenderDialog::transparencyTakesProResToFourFour()
{
    auto d = make(m_dir->filePath(QStringLiteral("a.mov")));
    EncodeSettings s;
    s.codec = QStringLiteral("prores");
    s.profile = QStringLiteral("hq");
    d->applySettings(QStringLiteral("mov"), s);
    QCOMPARE(d->profileBox()->currentText(), QStringLiteral("422 HQ"));
    // 422 HQ carries no transparency, yet the box can be ticked: ticking it is what moves the
    // profile on to 4444.
    QVERIFY(d->alphaBox()->isEnabled());
    d->alphaBox()->setChecked(true);
    const EncodeSettings j = d->makeJob();
    QCOMPARE(j.profile, QStringLiteral("4444"));
    QVERIFY(j.alpha);
    QVERIFY(j.hdr.isEmpty());
    // Entry 0 of the HDR box stands for no HDR, the same state the empty string gives in the job.
    QCOMPARE(d->hdrBox()->currentIndex(), 0);
    QVERIFY(d->notesLabel()->text().contains(QStringLiteral("stays transparent")));
}

void TestRenderDialog::transparencyAndHdrNeverTogether()
{
    auto d = make(m_dir->filePath(QStringLiteral("a.mp4")));
    // Goes through every codec of every format as a user could. The inner loop asks for its count
    // afresh after each change of format, so a codec list that depends on the format is still
    // walked to its end.
    for (int f = 0; f < d->formatBox()->count(); ++f) {
        d->formatBox()->setCurrentIndex(f);
        for (int c = 0; c < d->videoCodecBox()->count(); ++c) {
            d->videoCodecBox()->setCurrentIndex(c);
            const QString codec = d->videoCodecBox()->currentData().toString();
            // Checks which boxes are enabled and not their values: if the two can never be used
            // together, a job cannot end up with both.
            QVERIFY2(!(d->alphaBox()->isEnabled() && d->hdrBox()->isEnabled()), qPrintable(codec));
        }
    }
    // HDR chosen clears a ticked box on a codec that has both off-switches.
    chooseData(d->formatBox(), QStringLiteral("mp4"));
    // The order matters, because each choice decides what the next box offers: the format first,
    // then a codec that can do HDR, then HDR itself.
    chooseData(d->videoCodecBox(), QStringLiteral("hevc"));
    chooseData(d->hdrBox(), QStringLiteral("pq"));
    QVERIFY(d->nitsBox()->isEnabled());
    // No peak was set, so the note shows the dialog's starting value of 1000 nits.
    QVERIFY(d->notesLabel()->text().contains(QStringLiteral("reach 1000 nits")));
    // Moving to H.264 has to reset the HDR choice and not merely disable it, or the job would
    // still ask for HDR.
    chooseData(d->videoCodecBox(), QStringLiteral("h264"));
    QCOMPARE(d->hdrBox()->currentIndex(), 0);
    QVERIFY(d->makeJob().hdr.isEmpty());
}

void TestRenderDialog::pathGetsSuffix_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no suffix") << "folder/My film"
                               << "mov"
                               << "prores"
                               << "folder/My film.mov";
    // An empty codec leaves the one the format brings, so this row tests the change of format
    // alone.
    QTest::newRow("suffix replaced") << "folder/clip.mp4"
                                     << "webm"
                                     << ""
                                     << "folder/clip.webm";
    // For single pictures the suffix follows the codec and not the format: "tiff" writes .tif.
    QTest::newRow("picture format") << "folder/shot"
                                    << "sequence"
                                    << "tiff"
                                    << "folder/shot.tif";
    // With no name to go on, the path is put together from the home folder and the project's name,
    // plus the suffix.
    QTest::newRow("empty field") << ""
                                 << "mov"
                                 << "prores"
                                 << "<home>/Holiday.mov";
}

void TestRenderDialog::pathGetsSuffix()
{
    QFETCH(QString, field);
    QFETCH(QString, format);
    QFETCH(QString, codec);
    QFETCH(QString, expected);
    const QString folder = m_dir->path();
    // The temporary directory is made anew for each row by init, so the table can hold only a
    // placeholder for it.
    field.replace(QLatin1String("folder"), folder);
    expected.replace(QLatin1String("folder"), folder).replace(QLatin1String("<home>"), QDir::homePath());
    auto d = make(m_dir->filePath(QStringLiteral("start.mp4")));
    d->fileBox()->setText(QDir::toNativeSeparators(field));
    chooseData(d->formatBox(), format);
    if (!codec.isEmpty()) {
        // Choosing the format has already put a suffix on the path. Setting the raw text again
        // makes the change of codec do that work on its own as well.
        d->fileBox()->setText(QDir::toNativeSeparators(field));
        chooseData(d->videoCodecBox(), codec);
    }
    // The field shows the platform's separators while the job's path has forward slashes, so the
    // two are compared in different forms.
    QCOMPARE(d->fileName(), QDir::toNativeSeparators(expected));
    QCOMPARE(d->makeJob().path, expected);
}

void TestRenderDialog::sizeEstimate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("rateMode");
    QTest::addColumn<int>("channels");
    QTest::addColumn<QString>("estimate");
    // 48000 samples x 2 channels x 24 bits are 2.304 Mbit/s; over 60 seconds and divided by 8 that
    // is 17.28 MB. The 192 kbit/s set in the test must not count for uncompressed sound.
    QTest::newRow("24-bit sound only") << "wav"
                                       << "none"
                                       << "pcm24"
                                       << "vbr" << 2 << "About 17 MB.";
    // 32 bits a sample make it 3.072 Mbit/s, or 23.04 MB.
    QTest::newRow("float sound only") << "wav"
                                      << "none"
                                      << "pcm32f"
                                      << "vbr" << 2 << "About 23 MB.";
    // 12000 and 192 kbit/s together, times 60 and divided by 8, are 91.44 MB.
    QTest::newRow("film at a bit rate") << "mp4"
                                        << "h264"
                                        << "aac"
                                        << "vbr" << 2 << "About 91 MB.";
    // The same 192 kbit/s is asked for as in the row above, so the step from 91 to 93 shows that
    // six channels are counted at a higher sound rate than two.
    QTest::newRow("surround counted") << "mp4"
                                      << "h264"
                                      << "aac"
                                      << "cbr" << 6 << "About 93 MB.";
    // At constant quality the size depends on the pictures, so no figure may be shown.
    QTest::newRow("constant quality") << "mp4"
                                      << "h264"
                                      << "aac"
                                      << "quality" << 2 << "";
    QTest::newRow("ProRes has no estimate") << "mov"
                                            << "prores"
                                            << "pcm24"
                                            << "vbr" << 2 << "";
}

// The video and audio codecs the current data row names.
static EncodeSettings rowCodecs()
{
    // QFETCH looks a column up by name in the current row, so it also works in a helper. A test
    // that calls this needs columns called "video" and "audio" in its table.
    EncodeSettings s;
    QFETCH(QString, video);
    s.codec = video;
    QFETCH(QString, audio);
    s.audioCodec = audio;
    return s;
}

void TestRenderDialog::sizeEstimate()
{
    QFETCH(QString, format);
    QFETCH(QString, estimate);
    auto d = make(m_dir->filePath(QStringLiteral("a.") + format));
    EncodeSettings s = rowCodecs();
    QFETCH(QString, rateMode);
    s.rateMode = rateMode;
    QFETCH(int, channels);
    s.channels = channels;
    s.videoKbps = 12000;
    s.audioKbps = 192;
    // A tall frame: a film would be noted as another shape, sound never.
    s.size = QSize(1080, 1920);
    d->applySettings(format, s);
    const QString notes = d->notesLabel()->text();
    // An empty expectation means that no estimate appears at all, not that its text is blank.
    if (estimate.isEmpty())
        QVERIFY2(!notes.contains(QStringLiteral("About")), qPrintable(notes));
    else
        QVERIFY2(notes.contains(estimate), qPrintable(notes));
    // Checked in both directions: 1080 by 1920 against a 1920 by 1080 project must raise the note
    // for a film and must not for sound alone.
    QCOMPARE(notes.contains(QStringLiteral("Another shape")), s.codec != QLatin1String("none"));
}

void TestRenderDialog::limitsNamed_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<QString>("said");
    QTest::newRow("flac in mp4") << "mp4"
                                 << "h264"
                                 << "flac" << 48000 << "Apple Lossless";
    QTest::newRow("mxf at 96 kHz") << "mxf"
                                   << "dnxhr"
                                   << "pcm24" << 96000 << "MXF sound is at 48000 Hz";
    // A row where nothing needs changing, which keeps the notes from naming limits that do not
    // apply.
    QTest::newRow("flac in mkv") << "mkv"
                                 << "h264"
                                 << "flac" << 96000 << "";
}

// The notes name what the exporter will change, from the exporter's own rule.
void TestRenderDialog::limitsNamed()
{
    QFETCH(QString, format);
    auto d = make(m_dir->filePath(QStringLiteral("a.") + format));
    EncodeSettings s = rowCodecs();
    QFETCH(int, sampleRate);
    s.sampleRate = sampleRate;
    // The project's own size, so nothing about the picture's shape is added to the notes.
    s.size = QSize(1920, 1080);
    d->applySettings(format, s);
    // The job still holds what was chosen. The dialog announces the change in its notes, and
    // normalise is what carries it out.
    QCOMPARE(d->makeJob().audioCodec, s.audioCodec);
    QCOMPARE(d->makeJob().sampleRate, sampleRate);
    QStringList expected;
    // The expected wording is taken from normalise itself, so the dialog cannot drift away from
    // what the exporter does.
    normalise(d->makeJob(), &expected);
    const QString notes = d->notesLabel()->text();
    QFETCH(QString, said);
    // Guards the loop below: if normalise had nothing to say, the loop would check nothing and a
    // row that expects a note would pass that part unnoticed.
    QCOMPARE(expected.isEmpty(), said.isEmpty());
    for (const QString &e : std::as_const(expected))
        QVERIFY2(notes.contains(e), qPrintable(notes));
    if (!said.isEmpty())
        QVERIFY2(notes.contains(said), qPrintable(notes));
}

void TestRenderDialog::frameShapes_data()
{
    // The index of the button in shapeButtons(): 0 is 16:9, 1 is 9:16, 2 is 1:1 and 3 is 4:5.
    QTest::addColumn<int>("button");
    QTest::addColumn<QSize>("item");
    QTest::addColumn<QSize>("job");
    QTest::addColumn<QString>("reframe");
    // Each shape brings its own way of filling the frame. The tall one gets a blurred surround,
    // while the two nearer to square are filled.
    QTest::newRow("9:16") << 1 << QSize(1080, 1920) << QSize(1080, 1920) << "blur";
    QTest::newRow("1:1") << 2 << QSize(1080, 1080) << QSize(1080, 1080) << "fill";
    QTest::newRow("4:5") << 3 << QSize(1080, 1350) << QSize(1080, 1350) << "fill";
    // 16:9 is the project's own shape, so it goes back to the project-size entry, marked 0 by 0,
    // and to a plain fit.
    QTest::newRow("16:9") << 0 << QSize(0, 0) << QSize(1920, 1080) << "fit";
}

void TestRenderDialog::frameShapes()
{
    QFETCH(int, button);
    auto d = make(m_dir->filePath(QStringLiteral("a.mp4")));
    QVERIFY(d->shapeButtons().at(0)->isChecked());
    // Start from another shape so that 16:9 has something to undo.
    d->shapeButtons().at(button == 0 ? 2 : 0)->click();
    // click() goes through the button's own handling, so the checked state and the dialog's
    // reaction both follow as they would from a mouse.
    d->shapeButtons().at(button)->click();
    QTEST(d->sizeBox()->currentData().toSize(), "item");
    const EncodeSettings j = d->makeJob();
    QTEST(j.size, "job");
    QTEST(j.reframe, "reframe");
    // Just the clicked button may be checked, so the one clicked before it must have been
    // released.
    for (int i = 0; i < d->shapeButtons().size(); ++i)
        QCOMPARE(d->shapeButtons().at(i)->isChecked(), i == button);
}

// The dialog is made of widgets, so main() needs a full QApplication, which this macro sets up
// when the widgets module is in use.
QTEST_MAIN(TestRenderDialog)
#include "tst_renderdialog.moc"
