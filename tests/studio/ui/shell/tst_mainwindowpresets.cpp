// Sources added by preset word: the dispatcher's words and what each adds,
// the port, name and guest-slot picks and the WebRTC links.
#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/engine/receiver.h"
#include "studio/app/effectpacks.h"
#include "studio/engine/colorkey.h"
#include "studio/engine/gfx/gfxcatalogue.h"
#include "studio/engine/gfx/gfxitem.h"
#include "studio/graphics/tickerwindow.h"
#include "studio/ui/cameras/guestsarea.h"
#include "studio/ui/content/contentarea.h"
#include "studio/ui/content/sourceswindow.h"
#include "studio/engine/liveengine.h"
#include "studio/ui/onair/commandmenuarea.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/graphics/graphicsarea.h"
#include "studio/ui/graphics/studio3darea.h"
#include "studio/ui/graphics/studio3dwindow.h"
#include "studio/ui/shell/mainwindow.h"
#include "tests/support/freeport.h"
#include "tests/support/studiowindow.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/wordreader.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <cmath>

namespace {

// A studio of two scenes with the first selected; every question answered.
struct PresetStudio
{
    // Members are destroyed in reverse order, so the window goes before the database it points to,
    // and the database before the folder that holds its files.
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<MainWindow> window;
    QStringList messages;                // "<title>: <text>"
    QStringList asked;                   // titles of the questions
    QHash<QString, QString> itemAnswers; // by title; otherwise the current item
    QHash<QString, QString> textAnswers; // by title; otherwise cancelled
    // The path that the file question answers with; an empty one stands for a cancelled question.
    QString file;
    // Set by the opener installed in the constructor, which stands in for opening the real 3D
    // studio window.
    bool studio3DOpened = false;

    // Each inner list ends up in the one scene "Other", so {{a, b}} and {{a}, {b}} store the same
    // sources. They are stored before the window is made; a test that writes to the database later
    // has to call reloadScenes() for the window to show it.
    PresetStudio(const QList<QList<Source>> &otherScenes = {})
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        // A video call starts the guest server: on loopback and a free port,
        // not the one a studio running beside the test holds.
        qputenv("JORV_PELMO_BIND", "127.0.0.1");
        // QFile creates a file but not the folders above it, so the folder has to be there first.
        QDir().mkpath(dir.filePath(QStringLiteral("data/pelmo")));
        QFile links(dir.filePath(QStringLiteral("data/pelmo/links.json")));
        QVERIFY(links.open(QIODevice::WriteOnly));
        links.write(QJsonDocument(QJsonObject{{QStringLiteral("port"), testsupport::freeTcpPort()}}).toJson());
        // The file object lives until the end of the constructor, so it is closed by hand: the
        // port must be on disk before the window is made below.
        links.close();
        // The order of the two scenes matters: added() reads the first, and tests reach the second
        // as scenes().at(1).
        db.addScene(QStringLiteral("Studio"));
        const qint64 other = db.addScene(QStringLiteral("Other"));
        for (const QList<Source> &sources : otherScenes)
            for (const Source &s : sources)
                db.addSource(other, s);
        window = std::make_unique<MainWindow>(&db);
        // These answers replace the real boxes, which would wait for a user. Each question notes
        // its title before answering, so a cancelled one is in the list too.
        ContentArea::ContentDialogs d;
        d.openFile = [this](const QString &title, const QString &) {
            asked.append(title);
            return file;
        };
        // Without an answer of its own a title gets the item the program offers as current;
        // value() yields an empty string if that index is out of range.
        d.item = [this](const QString &title, const QString &, const QStringList &items, int current, QString *answer) {
            asked.append(title);
            *answer = itemAnswers.value(title, items.value(current));
            return true;
        };
        // Returning false means cancelled, and the answer string is then left untouched.
        d.text = [this](const QString &title, const QString &, const QString &, QString *answer) {
            asked.append(title);
            if (!textAnswers.contains(title))
                return false;
            *answer = textAnswers.value(title);
            return true;
        };
        // Title and text are joined into one string so that a test can compare the start of it,
        // for example "Spout: No program is sending".
        d.message = [this](bool, const QString &title, const QString &text) { messages.append(title + ": " + text); };
        window->content()->setContentDialogs(d);
        // One webcam, flagged by the third member, and two capture cards. The order counts: the
        // "sdi" word is expected to pass over the webcam and take dl1, which stands before mw2.
        window->content()->setVideoInputLister([] {
            return QList<ContentArea::VideoInputEntry>{{QStringLiteral("cam0"), QStringLiteral("Integrated Webcam"),
                                                       true},
                                                      {QStringLiteral("dl1"), QStringLiteral("DeckLink Mini Recorder")},
                                                      {QStringLiteral("mw2"), QStringLiteral("Magewell Pro Capture")}};
        });
        window->content()->setStudio3DOpener([this] { studio3DOpened = true; });
        // Presets add to the selected scene; with no row selected they do nothing, which
        // noSelectedSceneDoesNothing() checks.
        window->sceneState()->selectRow(0);
    }
    // Reads the first scene whatever row is selected. The list is a copy, so it has to be fetched
    // again after each further preset.
    QList<Source> added() const { return window->sceneState()->scenes().first().sources; }
};

// Builds a network source with no name and no place of its own. A guest has the same kind and
// differs by its path alone, so the tests pass "guest:1" here as well as rtmp and srt addresses.
Source listener(const QString &path)
{
    Source s;
    s.kind = int(SourceKind::Network);
    s.path = path;
    s.visible = false; // kept off the capture hub
    return s;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each one from the _data
// slot of the same name. Tests that need a window build a studio of their own, so sources added by
// one are not there for the next; the tests of the plain functions go without a window.
class TestMainWindowPresets : public QObject
{
    Q_OBJECT
private slots:
    void presetWords_data();
    void presetWords();
    void virtualSetKeysTheDefaultCamera();
    void presentationSlidesOnProgram();
    void sceneMicrophoneTakesTheFirstKeyOfALabel();
    void picks_data();
    void picks();
    void receiverOnEveryPortTaken();
    void guestsTakePlacesOfTheirOwn_data();
    void guestsTakePlacesOfTheirOwn();
    void newReceiversHaveSecretsOfTheirOwn();
    void webRtcLinks_data();
    void webRtcLinks();
    void noSelectedSceneDoesNothing();
    void studio3DEntryOpensTheStudioInTheScene();
    void videoCallLinkHidden_data();
    void videoCallLinkHidden();
    void videoCallDetails_data();
    void videoCallDetails();
    void videoCallDialog();
    void effectPacks_data();
    void effectPacks();
};

// A row with count 0 leaves kind, name, path and text unchecked, because presetWords() returns
// before comparing them. The message column is the start of the one expected box; when empty, no
// box at all may have come up.
void TestMainWindowPresets::presetWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // a regular expression over the whole path
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ending"); // the sources window came up
    QTest::addColumn<QString>("message");

    // The expected design is worked out from the catalogue's own count, so designs added later do
    // not break the row. With 40 designs the types would run from 1700 to 1739, and 1700 + 40 - 5
    // = 1735 is the fifth from the end.
    const QString timerName = gfxTemplateName(1700 + gfxExtendedCount(7) - 5);
    QTest::newRow("powerpoint") << "powerpoint" << 0 << 0 << ""
                                << ""
                                << "" << false << "";
    QTest::newRow("studio3d") << "studio3d" << 0 << 0 << ""
                              << ""
                              << "" << false << "";
    // The stream key is random, so the row fixes its length and letters only. The port is left
    // open too, since the pick passes over ports that are not free on this machine.
    QTest::newRow("receiver") << "receiver" << 1 << 7 << "Network camera 1"
                              << R"(rtmp://0\.0\.0\.0:\d+/live/[A-Za-z0-9]{16})"
                              << "" << true << "";
    // The port pattern allows any number from 9000 to 9999 because the first free port depends on
    // the machine. Only the start of the box text is given here; its server address is checked in
    // presetWords().
    QTest::newRow("obs") << "obs" << 1 << 7 << "OBS Studio"
                         << R"(srt://0\.0\.0\.0:9\d\d\d\?mode=listener&passphrase=[A-Za-z0-9]{16}&pbkeylen=16)"
                         << "" << true << "OBS Studio: In OBS: Settings > Stream";
    QTest::newRow("sdi: the first matching card") << "sdi" << 1 << 4 << "DeckLink Mini Recorder"
                                                  << "dl1"
                                                  << "" << true << "";
    // This row expects that no program on the test machine is sending over Spout.
    QTest::newRow("spout: none here") << "spout" << 0 << 0 << ""
                                      << ""
                                      << "" << false << "Spout: No program is sending";
    // Holds on a machine without the NDI runtime. Only the title is compared, so the wording of
    // the explanation may change.
    QTest::newRow("ndi: no runtime") << "ndi" << 0 << 0 << ""
                                     << ""
                                     << "" << false << "NDI®: ";
    // No answer is stored for the title "WebRTC", so the text question counts as cancelled: no
    // source and no box.
    QTest::newRow("webrtc cancelled") << "webrtc" << 0 << 0 << ""
                                      << ""
                                      << "" << false << "";
    // Adds a source only because presetWords() puts the microphone on the mixer first; otherwise a
    // box comes up instead.
    QTest::newRow("scenemic") << "scenemic" << 1 << 26 << "Microphone"
                              << "microphone"
                              << "" << true << "";
    QTest::newRow("gfxtimer") << "gfxtimer" << 1 << 17 << timerName << R"(\{.*"t2":"05:00".*\})"
                              << "0.05;0.93" << true << "";
    QTest::newRow("donationgoal") << "donationgoal" << 1 << 25 << "Donation goal"
                                  << "goal"
                                  << "" << true << "";
    QTest::newRow("donationlist") << "donationlist" << 1 << 25 << "Last donations"
                                  << "recent"
                                  << "Last donations" << true << "";
    // The ticker is no source of the scene: its own window opens, and the sources window stays
    // hidden.
    QTest::newRow("ticker") << "ticker" << 0 << 0 << ""
                            << ""
                            << "" << false << "";
    QTest::newRow("gfx") << "gfx" << 0 << 0 << ""
                         << ""
                         << "" << false << "";
    QTest::newRow("multiscene") << "multiscene" << 1 << 23 << "Multi-Scene"
                                << R"(\d+)"
                                << "" << true << "";
    // The name is the chosen file's name without its ending. The pattern leaves the folder open,
    // since it is a new temporary one for each studio.
    QTest::newRow("st2110") << "st2110" << 1 << 7 << "camera"
                            << R"(.*camera\.sdp)"
                            << "" << true << "";
    QTest::newRow("videocall") << "videocall" << 1 << 7 << "Guest 1"
                               << "guest:1"
                               << "" << true << "";
    // Words are matched with their case. Even a word that fits nothing brings the sources window
    // up, unlike "ticker" or "gfx", which lead elsewhere.
    QTest::newRow("a case miss adds nothing") << "Receiver" << 0 << 0 << ""
                                              << ""
                                              << "" << true << "";
    QTest::newRow("an unknown word adds nothing") << "weather" << 0 << 0 << ""
                                                  << ""
                                                  << "" << true << "";
}

// Runs one word through the same entry point as the program and compares what it leaves behind:
// the sources of the first scene, the visible windows and the boxes.
void TestMainWindowPresets::presetWords()
{
    QFETCH(QString, word);
    QFETCH(int, count);
    PresetStudio studio;
    studio.window->audioInputs()->setMicrophoneOnMixer(true);
    // The spaces around the time are there on purpose: the stored text must come out as "05:00".
    studio.textAnswers.insert(QStringLiteral("Timer"), QStringLiteral(" 05:00 "));
    studio.file = studio.dir.filePath(QStringLiteral("camera.sdp"));
    // Opening for writing creates an empty file, and the temporary object closes it at once. The
    // "st2110" row needs nothing more than a file with this name.
    QFile(studio.file).open(QIODevice::WriteOnly);
    // Hidden beforehand, so that a visible sources window afterwards can only come from the
    // preset.
    QVERIFY(!studio.window->sourcesWindow()->isVisible());

    if (word == QLatin1String("powerpoint"))
        studio.file.clear(); // the presentation question cancelled
    studio.window->content()->addSourcePreset(word);
    if (word == QLatin1String("powerpoint"))
        QCOMPARE(studio.asked, QStringList{QStringLiteral("Choose a presentation")});

    const QList<Source> added = studio.added();
    QCOMPARE(added.size(), count);
    QTEST(studio.window->sourcesWindow()->isVisible(), "ending");
    QFETCH(QString, message);
    // When a box is expected there must be exactly one, so a second, unplanned box fails the row
    // as well.
    if (message.isEmpty())
        QVERIFY2(studio.messages.isEmpty(), qPrintable(studio.messages.join('\n')));
    else
        QVERIFY2(studio.messages.size() == 1 && studio.messages.first().startsWith(message),
                 qPrintable(studio.messages.join('\n')));
    // Compared for every row, so the opener must run for "studio3d" and for no other word in the
    // table.
    QCOMPARE(studio.studio3DOpened, word == QLatin1String("studio3d"));
    if (word == QLatin1String("ticker"))
        QVERIFY(studio.window->graphics()->tickerWindow()->isVisible());
    if (count == 0)
        return;
    const Source &s = added.first();
    QTEST(s.kind, "kind");
    QTEST(s.name, "name");
    QFETCH(QString, path);
    // Anchoring makes the pattern cover the whole path; without it, extra text before or after the
    // address would go unnoticed.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(path)).match(s.path).hasMatch(),
             qPrintable(s.path));
    QTEST(s.text, "text");
    if (word == QLatin1String("videocall")) {
        // The place of a lone guest: it reaches from 0.52 to 0.96 across and from 0.1 to 0.54
        // down. More guests share the canvas differently, see guestsTakePlacesOfTheirOwn().
        QCOMPARE(s.rect, QRectF(0.52, 0.1, 0.44, 0.44));
        QCOMPARE(studio.window->guests()->videoCallSlot(), 1);
    }
    // The table can only say that the path is a number, because ids come from the database. Here
    // it must be the id of the other scene, not of the scene that shows it.
    if (word == QLatin1String("multiscene"))
        QCOMPARE(s.path, QString::number(studio.window->sceneState()->scenes().at(1).id));
    if (word == QLatin1String("gfxtimer")) {
        // The fifth design from the end is offered first; the answer is trimmed.
        QCOMPARE(GfxItem::fromJson(s.path).type, 1700 + gfxExtendedCount(7) - 5);
        QCOMPARE(GfxItem::fromJson(s.path).text2, QStringLiteral("05:00"));
    }
    if (word.startsWith(QLatin1String("donation")))
        QCOMPARE(s.color, QColor(0, 200, 120));
    if (word == QLatin1String("obs")) {
        // The box names the server with the listener's own password, and no stream key.
        const QString server = receiver::receiverLink(s.path, receiver::lanAddresses());
        QVERIFY(server.contains(QStringLiteral("?passphrase=") + receiver::srtPassphrase(s.path)));
        // The space after the address is part of the check: it proves that the link ends there and
        // that nothing more is attached to it.
        QVERIFY2(studio.messages.first().contains(QStringLiteral("Server: ") + server + QLatin1Char(' ')),
                 qPrintable(studio.messages.first()));
        QVERIFY(studio.messages.first().contains(QStringLiteral("Stream key empty")));
    }
}

namespace {

// A presentation of one big dark word a slide, in LibreOffice's flat format.
QByteArray flatPresentation(const QStringList &words)
{
    // The words go into the XML as they are, so they must not contain characters such as < or &.
    QByteArray pages;
    // Each word gets a page with one wide text box. The style "big" that it names is defined in
    // the header below: 80 pt and bold, large enough for text recognition on a video frame.
    for (const QString &word : words)
        pages += "<draw:page><draw:frame svg:x=\"2cm\" svg:y=\"6cm\" svg:width=\"24cm\" svg:height=\"5cm\">"
                 "<draw:text-box><text:p text:style-name=\"big\">"
                 + word.toUtf8() + "</text:p></draw:text-box></draw:frame></draw:page>";
    // The XML declaration has to be the very first characters of the file, so the raw string
    // starts without a line break.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" office:version="1.2"
 office:mimetype="application/vnd.oasis.opendocument.presentation">
<office:automatic-styles><style:style style:name="big" style:family="paragraph">
<style:text-properties fo:font-size="80pt" fo:font-weight="bold"/></style:style></office:automatic-styles>
<office:body><office:presentation>)"
        + pages + "</office:presentation></office:body></office:document>\n";
}

} // namespace

// A PowerPoint file written by LibreOffice itself becomes a slideshow source
// through the installed office suite and pdftoppm; on Program each slide
// shows its word, read back by tesseract, and the next slide comes by hand.
void TestMainWindowPresets::presentationSlidesOnProgram()
{
    // A missing tool fails the test instead of skipping it, so a machine without the office suite
    // cannot report success.
    for (const char *program : {"soffice", "pdftoppm", "tesseract"})
        QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(program)).isEmpty(),
                 qPrintable(QStringLiteral("%1 is not installed (see debian-packages.txt)").arg(program)));
    PresetStudio studio;
    // Three words that share no beginning, so a show that stays on one slide cannot pass for the
    // next.
    const QStringList words{QStringLiteral("HARBOUR"), QStringLiteral("LANTERN"), QStringLiteral("MEADOW")};
    const QString flat = studio.dir.filePath(QStringLiteral("Quarter.fodp"));
    QFile f(flat);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(flatPresentation(words));
    // Closing writes out the buffered text before the office process opens the file.
    f.close();
    const QString made = studio.dir.subdir(QStringLiteral("made"));
    QProcess office;
    // The private profile folder keeps this run apart from an office already open on the desktop;
    // with a shared profile the work would be handed to that instance.
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                  QStringLiteral("-env:UserInstallation=")
                      + QUrl::fromLocalFile(studio.dir.filePath(QStringLiteral("profile"))).toString(),
                  QStringLiteral("--convert-to"), QStringLiteral("pptx"), QStringLiteral("--outdir"), made, flat});
    // True here means only that the process ended within two minutes, whatever its exit code.
    // Whether the conversion worked shows in the check for the file below.
    QVERIFY(office.waitForFinished(120000));
    // The converter keeps the base name and changes the ending: Quarter.fodp becomes Quarter.pptx
    // in the output folder.
    studio.file = QDir(made).filePath(QStringLiteral("Quarter.pptx"));
    QVERIFY2(QFile::exists(studio.file), office.readAllStandardError().constData());

    QImage shown;
    // The context object of the connection. It is declared after the image, so it is destroyed
    // first and cuts the connection before the image goes away. It also makes the lambda run in
    // the test's own thread, so the image needs no lock.
    QObject frames;
    connect(studio.window->engine(), &LiveEngine::programFrameReady, &frames,
            [&shown](const QImage &frame) { shown = frame; });
    studio.window->content()->addSourcePreset(QStringLiteral("powerpoint"));
    // Waits up to two minutes with the event loop running, since turning the file into slides may
    // go on after the preset call has returned.
    QTRY_VERIFY_WITH_TIMEOUT(!studio.added().isEmpty(), 120000);
    QVERIFY2(studio.messages.isEmpty(), qPrintable(studio.messages.join('\n')));
    const Source slides = studio.added().first();
    QCOMPARE(slides.kind, int(SourceKind::Slideshow));
    QCOMPARE(slides.name, QStringLiteral("Quarter"));
    studio.window->sceneState()->cutToProgram(); // unless the scene is there already
    QVERIFY(studio.window->sceneState()->programScene());
    QCOMPARE(studio.window->sceneState()->programScene()->name, QStringLiteral("Studio"));
    // A step is taken only after the current word has been read, so each word must appear in the
    // order of the slides.
    for (const QString &word : words) {
        // Before the first frame the image is null and counts as not read yet. The word is
        // searched within the recognised text, so stray marks around it do no harm.
        const auto reads = [&] {
            return !shown.isNull()
                && testsupport::readInk(shown, shown.rect(), Qt::black, QStringLiteral("eng")).contains(word);
        };
        // Each retry reads the newest frame again, for at most 20 seconds a slide.
        QTRY_VERIFY2_WITH_TIMEOUT(reads(), qPrintable(word), 20000);
        studio.window->commandMenu()->stepSlides(1);
    }
}

// The preset adds two sources at once, the picture first and the camera second; the indexes below
// rely on that order.
void TestMainWindowPresets::virtualSetKeysTheDefaultCamera()
{
    PresetStudio studio;
    studio.file = studio.dir.filePath(QStringLiteral("set.png"));
    // A real, if tiny, picture. The chosen file lies in the temporary folder, while the added
    // source must point into the media folder.
    QImage(32, 18, QImage::Format_RGB32).save(studio.file);
    studio.window->content()->addSourcePreset(QStringLiteral("virtualset"));
    const QList<Source> added = studio.added();
    QCOMPARE(added.size(), 2);
    QCOMPARE(added[0].kind, int(SourceKind::Image));
    QCOMPARE(added[0].name, QStringLiteral("Set"));
    QVERIFY(added[0].path.startsWith(studio.db.mediaFolder()));
    QCOMPARE(added[1].kind, int(SourceKind::Camera));
    QCOMPARE(added[1].name, QStringLiteral("Camera in the set"));
    QCOMPARE(added[1].path, QStringLiteral("cam0"));
    // A key with all its default values, merely switched on. Comparing the whole key also notices
    // a changed colour or any other value that differs from the defaults.
    ColorKey key;
    key.enabled = true;
    QCOMPARE(ColorKey::fromString(added[1].text), key);

    // Without a camera the camera source keeps an empty path; a cancelled file adds nothing.
    studio.window->content()->setVideoInputLister([] { return QList<ContentArea::VideoInputEntry>(); });
    studio.window->content()->addSourcePreset(QStringLiteral("virtualset"));
    QCOMPARE(studio.added().size(), 4);
    // The second set takes indexes 2 and 3, and the camera is again the later of the two.
    QCOMPARE(studio.added()[3].path, QString());
    studio.file.clear();
    studio.window->content()->addSourcePreset(QStringLiteral("virtualset"));
    QCOMPARE(studio.added().size(), 4);
    // No capture card among the inputs: the box, nothing added.
    studio.window->content()->addSourcePreset(QStringLiteral("sdi"));
    QCOMPARE(studio.added().size(), 4);
    // Being the first message, this also proves that neither the missing camera nor the cancelled
    // file raised a box. value(0) gives an empty string if there is none, so the check fails
    // instead of reading past the end.
    QVERIFY(studio.messages.value(0).startsWith(QStringLiteral("Capture card: No SDI or HDMI capture card")));
}

// The user picks an input by its label, but the source stores the mixer's key, so two inputs with
// the same label need a rule.
void TestMainWindowPresets::sceneMicrophoneTakesTheFirstKeyOfALabel()
{
    PresetStudio studio;
    studio.window->content()->addSourcePreset(QStringLiteral("scenemic"));
    // With no input on the mixer there is nothing to choose from: the preset explains itself in a
    // box and adds nothing.
    QCOMPARE(studio.added().size(), 0);
    QVERIFY(studio.messages.value(0).startsWith(QStringLiteral("Microphone: Add the microphone to the mixer first")));
    // Both input1 and input2 are called "USB". The answer "USB" cannot tell them apart, and the
    // earlier one, input1, is taken; the label becomes the name of the source.
    studio.window->audioInputs()->setMixerInputLabels({{QStringLiteral("input1"), QStringLiteral("USB")},
                                                       {QStringLiteral("input2"), QStringLiteral("USB")},
                                                       {QStringLiteral("input3"), QStringLiteral("Line")}});
    studio.itemAnswers.insert(QStringLiteral("Microphone in this scene"), QStringLiteral("USB"));
    studio.window->content()->addSourcePreset(QStringLiteral("scenemic"));
    QCOMPARE(studio.added().size(), 1);
    QCOMPARE(studio.added()[0].path, QStringLiteral("input1"));
    QCOMPARE(studio.added()[0].name, QStringLiteral("USB"));
}

// The columns after the paths are the expected first free camera number, RTMP port, SRT port and
// guest slot for that set of sources.
void TestMainWindowPresets::picks_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("camera");
    QTest::addColumn<int>("rtmpPort");
    QTest::addColumn<int>("srtPort");
    QTest::addColumn<int>("guest");

    QTest::newRow("empty") << QStringList() << 1 << 1935 << 9001 << 1;
    // Numbers fill gaps: with 1 and 3 taken the camera gets 2. Ports are counted apart from
    // numbers, so 1935 and 1936 being used leads to 1937.
    QTest::newRow("cam1 and cam3 taken") << QStringList{"rtmp://0.0.0.0:1935/live/cam1",
                                                        "rtmp://0.0.0.0:1936/live/cam3"}
                                         << 2 << 1937 << 9001 << 1;
    // Both protocols share one set of used ports: an SRT listener on 1935 pushes the RTMP pick to
    // 1936, and the one on 9001 pushes the SRT pick to 9002.
    QTest::newRow("an SRT listener blocks its port, no name")
        << QStringList{"srt://0.0.0.0:1935?mode=listener", "srt://0.0.0.0:9001?mode=listener"} << 1 << 1936 << 9002
        << 1;
    // An address on another host is one the studio calls, not one it listens on, so neither its
    // port nor its name cam1 is taken here.
    QTest::newRow("a caller address takes nothing")
        << QStringList{"rtmp://example.org:1935/live/cam1"} << 1 << 1935 << 9001 << 1;
    QTest::newRow("guests 3 and 1 taken") << QStringList{"guest:3", "guest:1"} << 1 << 1935 << 9001 << 2;
    // With slots 1 to 8 in use the answer is 9; the function itself sets no upper end at eight.
    QTest::newRow("all guests taken") << QStringList{"guest:1", "guest:2", "guest:3", "guest:4",
                                                     "guest:5", "guest:6", "guest:7", "guest:8"}
                                      << 1 << 1935 << 9001 << 9;
}

void TestMainWindowPresets::picks()
{
    QFETCH(QStringList, paths);
    // Two scenes share the sources between them.
    QList<Scene> scenes(2);
    // Path 0 goes to the first scene, path 1 to the second, and so on in turn, so a pick that
    // looked at one scene only would give a wrong answer in the rows with several paths.
    for (int i = 0; i < paths.size(); ++i)
        scenes[i % 2].sources.append(listener(paths[i]));
    const ListenerUse use = listenerUse(scenes);
    // Calls every port free, so the result depends on the listed sources and not on what runs on
    // this machine.
    const auto free = [](int) { return true; };
    QTEST(firstFreeCameraNumber(use.names), "camera");
    // Both ends of a range belong to it: 1935 to 2034 and 9001 to 9100 are a hundred ports each.
    QTEST(pickListenerPort(1935, 2034, use.ports, free), "rtmpPort");
    QTEST(pickListenerPort(9001, 9100, use.ports, free), "srtPort");
    QTEST(firstFreeGuestSlot(scenes), "guest");
    // A port the system refuses is passed over; a range refused whole gives its first port.
    QCOMPARE(pickListenerPort(9001, 9100, {}, [](int port) { return port > 9003; }), 9004);
    QCOMPARE(pickListenerPort(9001, 9100, {}, [](int) { return false; }), 9001);
}

// Covers the fallback at the level of the whole window: a receiver is still added when its range
// is used up.
void TestMainWindowPresets::receiverOnEveryPortTaken()
{
    QList<Source> taken;
    // One listener for each port of the range: 1935 gets cam1 and 2034 gets cam100. The next free
    // number is therefore 101, and the port falls back to the first, 1935.
    for (int port = 1935; port <= 2034; ++port)
        taken.append(listener(QStringLiteral("rtmp://0.0.0.0:%1/live/cam%2").arg(port).arg(port - 1934)));
    PresetStudio studio({taken});
    studio.window->content()->addSourcePreset(QStringLiteral("receiver"));
    QCOMPARE(studio.added().size(), 1);
    QCOMPARE(studio.added()[0].name, QStringLiteral("Network camera 101"));
    QVERIFY2(studio.added()[0].path.startsWith(QLatin1String("rtmp://0.0.0.0:1935/live/")), qPrintable(studio.added()[0].path));
    QCOMPARE(receiver::listenerStreamKey(studio.added()[0].path).size(), receiver::kPassphraseLength);
    // The guest slot comes after those of other scenes.
    studio.db.addSource(studio.window->sceneState()->scenes().at(1).id, listener(QStringLiteral("guest:1")));
    studio.window->sceneState()->reloadScenes();
    studio.window->content()->addSourcePreset(QStringLiteral("videocall"));
    QCOMPARE(studio.added().last().path, QStringLiteral("guest:2"));
}

void TestMainWindowPresets::guestsTakePlacesOfTheirOwn_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one guest") << 1;
    QTest::newRow("two guests") << 2;
    QTest::newRow("three guests") << 3;
    QTest::newRow("four guests") << 4;
    // The test tells this row by its count of 7 and places guest 8 in the other scene for it.
    QTest::newRow("seven guests, one more in another scene") << 7;
}

void TestMainWindowPresets::guestsTakePlacesOfTheirOwn()
{
    QFETCH(int, count);
    // Has a place unlike the ones the preset gives, so that any change to it would show at the end
    // of the test.
    Source elsewhere = listener(QStringLiteral("guest:8"));
    elsewhere.rect = QRectF(0.1, 0.1, 0.2, 0.2);
    PresetStudio studio(count == 7 ? QList<QList<Source>>{{elsewhere}} : QList<QList<Source>>{});
    for (int i = 0; i < count; ++i)
        studio.window->content()->addSourcePreset(QStringLiteral("videocall"));
    const QList<Source> guests = studio.added();
    QCOMPARE(guests.size(), count);
    // The places depend on the final number of guests, so each new guest also moves the earlier
    // ones. Guest 1 starts at 0.52 when alone, but must stand at places[0] of guestPlaces(2) once
    // a second has come.
    const QList<QRectF> places = guestPlaces(count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(guests[i].path, QStringLiteral("guest:%1").arg(i + 1));
        QCOMPARE(guests[i].rect, places[i]);
        const QRectF r = guests[i].rect;
        QVERIFY2(QRectF(0, 0, 1, 1).contains(r), qPrintable(QStringLiteral("%1").arg(i)));
        // A 16:9 picture on the 16:9 canvas: as wide as it is high in fractions.
        QVERIFY2(std::abs(r.width() - r.height()) < 1e-9, qPrintable(QStringLiteral("%1").arg(i)));
        // Compares each pair once. QRectF::intersects() is false for rectangles that merely touch,
        // so guests may stand edge to edge.
        for (int j = 0; j < i; ++j)
            QVERIFY2(!r.intersects(guests[j].rect),
                     qPrintable(QStringLiteral("guest %1 covers guest %2").arg(i + 1).arg(j + 1)));
    }
    if (count == 1)
        QCOMPARE(guests[0].rect, QRectF(0.52, 0.1, 0.44, 0.44));
    if (count == 2) { // side by side, halfway down
        QCOMPARE(guests[0].rect.center().y(), 0.5);
        QCOMPARE(guests[1].rect.center().y(), 0.5);
        QVERIFY(guests[0].rect.right() < guests[1].rect.left());
        // Two widths above 0.49 fill more than 0.98 of the canvas, so hardly any room is left
        // unused at the sides and between them.
        QVERIFY(guests[0].rect.width() > 0.49);
    }
    // Arranging the guests of one scene must leave those of other scenes where they are.
    if (count == 7)
        QCOMPARE(studio.window->sceneState()->scenes().at(1).sources.first().rect, elsewhere.rect);
}

// New receivers get a random secret in their address, while stored ones are left alone.
void TestMainWindowPresets::newReceiversHaveSecretsOfTheirOwn()
{
    // A receiver made before keeps its key: cameras may have it already.
    Source old = listener(QStringLiteral("rtmp://0.0.0.0:1935/live/cam1"));
    old.name = QStringLiteral("Network camera 1");
    Source oldObs = listener(QStringLiteral("srt://0.0.0.0:9001?mode=listener"));
    oldObs.name = QStringLiteral("OBS Studio");
    PresetStudio studio({{old, oldObs}});
    // The order fixes the indexes used below: 0 and 1 are RTMP receivers, 2 and 3 are SRT
    // listeners for OBS.
    for (const char *preset : {"receiver", "receiver", "obs", "obs"})
        studio.window->content()->addSourcePreset(QLatin1String(preset));
    const QList<Source> added = studio.added();
    QCOMPARE(added.size(), 4);
    // Number 1 is used in the other scene, so counting goes on from 2 although this scene was
    // empty.
    QCOMPARE(added[0].name, QStringLiteral("Network camera 2"));
    // The path of the receiver just added holds a random key and nothing that says 2, so its name
    // is what keeps that number from being given twice.
    QCOMPARE(added[1].name, QStringLiteral("Network camera 3"));
    QStringList secrets;
    // The secret sits in a different part of the address for each protocol: the passphrase of an
    // srt address, the stream key at the end of an rtmp one.
    for (const Source &s : added)
        secrets << (s.path.startsWith(QLatin1String("srt://")) ? receiver::srtPassphrase(s.path)
                                                               : receiver::listenerStreamKey(s.path));
    // The alphabet goes into a character class, so a secret must be exactly 16 characters drawn
    // from it.
    const QRegularExpression unguessable(QStringLiteral("^[%1]{16}$").arg(QString::fromLatin1(receiver::kPassphraseAlphabet)));
    for (const QString &secret : std::as_const(secrets)) {
        QVERIFY2(unguessable.match(secret).hasMatch(), qPrintable(secret));
        // Each secret must occur once in the whole list, so the RTMP and SRT ones may not repeat
        // each other either.
        QCOMPARE(secrets.count(secret), 1);
    }
    QVERIFY(receiver::isValidPassphrase(secrets[2]));
    // The receivers of the other scene are as they were stored.
    const QList<Source> before = studio.window->sceneState()->scenes().at(1).sources;
    QCOMPARE(before.size(), 2);
    QCOMPARE(before[0].path, old.path);
    QCOMPARE(before[1].path, oldObs.path);
}

// The message column holds the complete box here, not just its start, and a row with a message
// expects no source.
void TestMainWindowPresets::webRtcLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // empty: the WHEP page with the link as its fragment
    QTest::addColumn<QString>("message");

    // The link already carries the option, so it must not be added a second time.
    QTest::newRow("relay with cleanoutput") << "https://vdo.ninja/?view=abc&cleanoutput"
                                            << "VDO.Ninja"
                                            << "https://vdo.ninja/?view=abc&cleanoutput"
                                            << "";
    // Shows two things: the spaces around a pasted link are dropped, and the option joins an
    // existing query with "&".
    QTest::newRow("relay with a query") << " https://vdo.ninja/?view=abc "
                                        << "VDO.Ninja"
                                        << "https://vdo.ninja/?view=abc&cleanoutput"
                                        << "";
    // Without a query the option has to start one, so it is joined with "?". The second host name
    // is treated like the first.
    QTest::newRow("relay without a query") << "https://obs.ninja/abc"
                                           << "VDO.Ninja"
                                           << "https://obs.ninja/abc?cleanoutput"
                                           << "";
    // Both "&" and "#" have a meaning of their own in an address, so this link would be cut or
    // split if it were put into the page's fragment unencoded.
    QTest::newRow("WHEP with # and &") << "https://media.example.org:8889/cam/whep?a=1&b=2#x"
                                       << "WebRTC"
                                       << ""
                                       << "";
    // A well-formed address of another scheme is turned down with the same words as plain text.
    QTest::newRow("ftp refused") << "ftp://example.org/whep"
                                 << ""
                                 << ""
                                 << "WebRTC: This is not a web address. It starts with https://";
    QTest::newRow("words refused") << "not a link"
                                   << ""
                                   << ""
                                   << "WebRTC: This is not a web address. It starts with https://";
}

void TestMainWindowPresets::webRtcLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, message);
    PresetStudio studio;
    studio.textAnswers.insert(QStringLiteral("WebRTC"), link);
    studio.window->content()->addSourcePreset(QStringLiteral("webrtc"));
    if (!message.isEmpty()) {
        QCOMPARE(studio.messages, QStringList{message});
        QCOMPARE(studio.added().size(), 0);
        return;
    }
    QCOMPARE(studio.added().size(), 1);
    const Source s = studio.added().first();
    QCOMPARE(s.kind, int(SourceKind::WebPage));
    QCOMPARE(s.name, name);
    if (!path.isEmpty()) {
        QCOMPARE(s.path, path);
        return;
    }
    // For a WHEP link the source shows a local page in the database folder, with the link itself
    // handed over in the fragment.
    const QString page = QDir(studio.db.folder()).filePath(QStringLiteral("webrtc/whep.html"));
    const QUrl url(s.path);
    QCOMPARE(url.toLocalFile(), page);
    QVERIFY(!s.path.contains(QLatin1Char('&'))); // the link is encoded whole
    // The fragment is taken in its encoded form and decoded once, so an error in the encoding
    // cannot be hidden by QUrl decoding it first. The result must be the typed link, "#x" at its
    // end included.
    QCOMPARE(QUrl::fromPercentEncoding(url.fragment(QUrl::FullyEncoded).toLatin1()), link.trimmed());
    QFile file(page);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray html = file.readAll();
    // Three marks of a working WHEP player: its title, a connection that only receives, and the
    // content type with which the offer is sent.
    QVERIFY(html.contains("<title>WHEP</title>"));
    QVERIFY(html.contains("recvonly"));
    QVERIFY(html.contains("application/sdp"));
}

void TestMainWindowPresets::noSelectedSceneDoesNothing()
{
    PresetStudio studio;
    // Row -1 clears the selection that the constructor made.
    studio.window->sceneState()->selectRow(-1);
    // One word that opens a window, one that adds a source and one that fits nothing. With a scene
    // selected even the last would bring up the sources window.
    for (const char *word : {"ticker", "donationgoal", "Receiver"})
        studio.window->content()->addSourcePreset(QLatin1String(word));
    QVERIFY(!studio.window->graphics()->tickerWindow()->isVisible());
    QVERIFY(!studio.window->sourcesWindow()->isVisible());
    QCOMPARE(studio.window->sceneState()->scenes().first().sources.size(), 0);
}

// The Sources add menu's "3D studio", chosen as a user does: the 3D studio
// window opens, and its studio is in the selected scene (once, chosen again).
void TestMainWindowPresets::studio3DEntryOpensTheStudioInTheScene()
{
    testsupport::StudioWindow s;
    // The helper has already made a window. It is dropped and made anew after the scene is added,
    // so that the new window starts with that scene in its list.
    s.window.reset();
    s.db.addScene(QStringLiteral("Talk"));
    s.window = std::make_unique<MainWindow>(&s.db, &s.context);
    s.window->show();
    s.window->sceneState()->selectRow(0);
    SourcesWindow *sources = s.window->sourcesWindow();
    s.window->openToolWindow(sources);
    auto *add = sources->findChild<QMenu *>(QStringLiteral("addSourceMenu"));
    QVERIFY(add);
    QAction *entry = nullptr;
    // The entry is found by the text a user sees, so renaming it in the menu fails the test.
    for (QAction *a : add->actions())
        if (a->text() == QLatin1String("3D studio"))
            entry = a;
    QVERIFY(entry);
    Studio3DWindow *studio3D = s.window->studio3D()->studio3DWindow();
    QVERIFY(!studio3D->isVisible());
    // Reads the scene anew at each call and counts the sources that show the very studio open in
    // the window; a 3D studio with another path is not counted.
    const auto studios = [&] {
        int n = 0;
        for (const Source &source : s.window->sceneState()->scenes().first().sources)
            n += source.kind == int(SourceKind::Studio3D) && source.path == studio3D->studioPath();
        return n;
    };
    QCOMPARE(studios(), 0);
    entry->trigger();
    QTRY_VERIFY(studio3D->isVisible());
    // Without this an empty path on both sides would count as a match in the check that follows.
    QVERIFY(!studio3D->studioPath().isEmpty());
    QCOMPARE(studios(), 1);
    // Choosing the entry again must find the studio already in the scene, so the count stays at 1.
    entry->trigger();
    QCOMPARE(studios(), 1);
}

void TestMainWindowPresets::videoCallLinkHidden_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("shown");
    // The host gives way to a fixed text and each character of the token to one bullet: "abcd1234"
    // becomes eight, "xy" two. The port stays readable.
    const QString h = hiddenAddress();
    QTest::newRow("numeric host, port, token") << "https://203.0.113.7:443/g/abcd1234"
                                               << "https://" + h + ":443/g/" + QString(8, QChar(0x2022));
    QTest::newRow("no port") << "https://studio.example.org/g/xy"
                             << "https://" + h + "/g/" + QString(2, QChar(0x2022));
    QTest::newRow("no token") << "https://10.0.0.2:8443/g/"
                              << "https://" + h + ":8443/g/";
}

void TestMainWindowPresets::videoCallLinkHidden()
{
    QFETCH(QString, link);
    QCOMPARE(hiddenAddress().size(), 15);
    QTEST(videoCallShownLink(link, false), "shown");
    QCOMPARE(videoCallShownLink(link, true), link);
}

void TestMainWindowPresets::videoCallDetails_data()
{
    // The number of the network state, turned into the enumeration in the test; the rows go
    // through 0 to 3.
    QTest::addColumn<int>("network");
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("start");
    const QString h = hiddenAddress();
    QTest::newRow("checking") << 0 << "192.168.1.5" << false << "The internet address is still being found";
    QTest::newRow("mapped") << 1 << "192.168.1.5" << false
                            << "The router opened port 8443: the link works from anywhere on the internet.";
    QTest::newRow("unmapped, hidden") << 2 << "192.168.1.5" << false
                                      << "The router did not open port 8443 by itself (no UPnP). If guests cannot join "
                                         "from outside, in the router's settings send port 8443, TCP and UDP, to this "
                                         "computer ("
            + h + "), port 7443.";
    QTest::newRow("unmapped, shown") << 2 << "192.168.1.5" << true
                                     << "The router did not open port 8443 by itself (no UPnP). If guests cannot join "
                                        "from outside, in the router's settings send port 8443, TCP and UDP, to this "
                                        "computer (192.168.1.5), port 7443.";
    // An empty local address stays empty instead of being masked, so the brackets have nothing in
    // them even while addresses are hidden.
    QTest::newRow("unmapped, no local address") << 2 << "" << false
                                                << "The router did not open port 8443 by itself (no UPnP). If guests "
                                                   "cannot join from outside, in the router's settings send port 8443, "
                                                   "TCP and UDP, to this computer (), port 7443.";
    // The words in brackets are the status message that the test sets, passed through as they are.
    QTest::newRow("local only") << 3 << "192.168.1.5" << false
                                << "The link works only for guests on this network (no UPnP).";
}

void TestMainWindowPresets::videoCallDetails()
{
    QFETCH(int, network);
    QFETCH(QString, local);
    QFETCH(bool, show);
    VideoCallStatus status;
    status.network = VideoCallStatus::Network(network);
    status.publicAddress = QStringLiteral("203.0.113.7");
    status.localAddress = local;
    status.message = QStringLiteral("no UPnP");
    status.publicPort = 8443;
    status.port = 7443;
    // The leading colons are needed: within this class the plain name would find the test slot and
    // not the function under test.
    const QString details = ::videoCallDetails(status, show);
    QFETCH(QString, start);
    QVERIFY2(details.startsWith(start), qPrintable(details));
    // The advice about the browser's warning closes the text in each network state.
    QVERIFY(details.endsWith(QStringLiteral("the guest presses Advanced, then Continue.")));
    // Looks through the whole text, not just the start that the row compares, so neither address
    // may turn up further on.
    if (!show) {
        QVERIFY(!details.contains(QStringLiteral("192.168.1.5")));
        QVERIFY(!details.contains(QStringLiteral("203.0.113.7")));
    }
}

// Plays a user through two calls of the video call box, with the provider supplying the status and
// pressing the buttons.
void TestMainWindowPresets::videoCallDialog()
{
    PresetStudio studio;
    const QString link = QStringLiteral("https://203.0.113.7:443/g/abcd1234");
    QStringList shown; // the informative text of each opening
    QStringList keys;  // the buttons each opening offered
    QList<int> renewed;
    // The buttons to press, one for each opening of the box. The list runs on across both calls
    // below, so each call uses up two.
    QStringList press{QStringLiteral("Show link"), QStringLiteral("Copy link"), QStringLiteral("New link"),
                      QStringLiteral("Close")};
    GuestsArea::VideoCallProvider provider;
    provider.status = [&](int) {
        VideoCallStatus s;
        s.link = link;
        s.network = VideoCallStatus::Network::Mapped;
        s.publicAddress = QStringLiteral("203.0.113.7");
        s.publicPort = 443;
        return s;
    };
    provider.renew = [&](int slot) { renewed << slot; };
    // Called with the box in place of a user. It notes the texts before pressing, because the
    // press may lead to the next opening.
    provider.answer = [&](QMessageBox *box) {
        shown << box->informativeText();
        QStringList texts;
        for (QAbstractButton *b : box->buttons())
            texts << b->text();
        keys << texts.join(',');
        QVERIFY(box->checkBox());
        // Once the list is used up the answer is Close, so an opening too many ends by itself and
        // shows up in the counts below.
        const QString want = press.isEmpty() ? QStringLiteral("Close") : press.takeFirst();
        // The closing button is also accepted by its role, since its text may differ with the
        // platform or language.
        for (QAbstractButton *b : box->buttons())
            if (b->text() == want || (want == QLatin1String("Close") && box->buttonRole(b) == QMessageBox::RejectRole))
                b->click();
    };
    studio.window->guests()->setVideoCallProvider(provider);
    // Show link opens again unhidden; Copy link there; then New link reopens hidden, then Close.
    studio.window->guests()->openVideoCall(3);
    // Two openings: hidden, where Show link is pressed, then unhidden, where Copy link ends the
    // call.
    QCOMPARE(shown.size(), 2);
    studio.window->guests()->openVideoCall(3);
    QCOMPARE(shown.size(), 4);
    QVERIFY(!shown[0].contains(QStringLiteral("203.0.113.7")));
    QVERIFY(shown[0].contains(QStringLiteral("/g/") + QString(8, QChar(0x2022))));
    QVERIFY(shown[1].startsWith(link));
    // The box that already shows the link must not offer to show it.
    QVERIFY(!keys[1].contains(QStringLiteral("Show link")));
    QVERIFY(keys[0].contains(QStringLiteral("Show link")));
    // The clipboard gets the real link, never the masked one.
    QCOMPARE(QGuiApplication::clipboard()->text(), link);
    // Renewed once and for the slot the box was opened with.
    QCOMPARE(renewed, QList<int>{3});
    QVERIFY(!shown[3].contains(QStringLiteral("203.0.113.7"))); // hidden again after the one showing
    QCOMPARE(studio.window->guests()->videoCallSlot(), 3);
}

void TestMainWindowPresets::effectPacks_data()
{
    QTest::addColumn<QJsonObject>("fx");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QString>("logged");
    // The %1 takes the scene's id, which is known only once the test has its database. The count
    // names keyed sources, so the picture and the screen must not be in it.
    QTest::newRow("a key, no grade") << QJsonObject{{"key", "#00ff00"}} << true << 0
                                     << "Green on the scene %1 (colour no, keyed sources 1)";
    QTest::newRow("a grade, no key") << QJsonObject{{"brightness", 20}} << false << 20
                                     << "Green on the scene %1 (colour yes, keyed sources 0)";
}

// Applies a pack to a scene with a camera, a picture and a screen, and checks what each of them
// received and what was logged.
void TestMainWindowPresets::effectPacks()
{
    QFETCH(QJsonObject, fx);
    QFETCH(bool, keyed);
    PresetStudio studio;
    const qint64 id = studio.window->sceneState()->scenes().first().id;
    Source camera;
    camera.kind = int(SourceKind::Camera);
    camera.visible = false;
    Source picture;
    picture.kind = int(SourceKind::Image);
    Source screen;
    screen.kind = int(SourceKind::Screen);
    screen.visible = false;
    // The order of adding is the order of the indexes below: 0 camera, 1 picture, 2 screen.
    for (const Source &s : {camera, picture, screen})
        studio.db.addSource(id, s);
    studio.window->sceneState()->reloadScenes(id);
    EffectPacks::Pack pack;
    pack.name = QStringLiteral("Green");
    pack.fx = fx;
    // Collects the log lines of effect packs and leaves out those of other areas. The lock is
    // there because events may be logged from other threads.
    struct Lines : LogSink
    {
        QStringList lines;
        QMutex mutex;
        void addEvent(const QDateTime &, LogLevel, const QString &area, const QString &text) override
        {
            QMutexLocker lock(&mutex);
            if (area == QLatin1String("effectpack"))
                lines << text;
        }
    } log;
    installLogSink(&log);
    QString why;
    const bool applied = studio.window->content()->applyEffectPack(pack, &why);
    // The sink is taken out before any check can leave the function; the installed pointer would
    // otherwise outlive the local object.
    installLogSink(nullptr);
    QVERIFY2(applied, qPrintable(why));
    const Scene scene = studio.window->sceneState()->scenes().first();
    QCOMPARE(ColorKey::fromString(scene.sources[0].text).enabled, keyed);
    if (keyed)
        QCOMPARE(ColorKey::fromString(scene.sources[0].text).color, QColor(0, 255, 0));
    QCOMPARE(scene.sources[1].text, QString()); // a picture is never keyed
    QCOMPARE(scene.sources[2].text, QString());
    QTEST(scene.effects.brightness, "brightness");
    QFETCH(QString, logged);
    // Compares the whole list, so applying the pack must log exactly one line.
    QCOMPARE(log.lines, QStringList{logged.arg(id)});

    // Without a scene the call must fail and give its reason, which is the text a user would see.
    studio.window->sceneState()->selectRow(-1);
    QVERIFY(!studio.window->content()->applyEffectPack(pack, &why));
    QCOMPARE(why, QStringLiteral("There is no scene in Preview."));
}

// The class is declared in a .cpp file, so the generated .moc has to be included after it for the
// signals and slots to link.
QTEST_MAIN(TestMainWindowPresets)
#include "tst_mainwindowpresets.moc"
