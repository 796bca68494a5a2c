/*
 * Drives a subtitles panel through its public calls and its child widgets and checks the cue, the
 * source and the status text that come out. Texts enter through loadText, load or openPath, and
 * the mode then decides what moves the current cue: the Next and Previous steps, a video's
 * position or the panel's own clock. Each test builds its own panel, so no state passes from one
 * to the next. Several widgets are found by their place among the children of their class, so a
 * new combo box, spin box or button in the panel can shift what those tests touch.
 */
#include "studio/graphics/subtitlespanel.h"
#include "tests/support/residentmemory.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One-second cues with one-second gaps: 1 to 2 s, 3 to 4 s and 5 to 6 s. The tests lean on this
// layout, for example 3500 ms falls in the second cue and 2500 ms in a gap.
const QString kTimed =
    QStringLiteral("1\n00:00:01,000 --> 00:00:02,000\nOne\n\n2\n00:00:03,000 --> 00:00:04,000\nTwo\n\n"
                   "3\n00:00:05,000 --> 00:00:06,000\nThree\n");
// The same three texts without times, so indexes and words match kTimed while the panel takes it
// as a text to step by hand.
const QString kPlain = QStringLiteral("One\nTwo\nThree");

// An SRT of count cues, a second each.
QString manyCues(int count)
{
    QString text;
    text.reserve(qsizetype(count) * 48);
    for (int i = 0; i < count; ++i) {
        const QString at = formatClock(qint64(i) * 1000) + QStringLiteral(",000");
        text += QString::number(i + 1) + QLatin1Char('\n') + at + QStringLiteral(" --> ") + at.left(9)
            + QStringLiteral("500\nLine ") + QString::number(i) + QStringLiteral("\n\n");
    }
    return text;
}

// The panel's first QSpinBox. The QDoubleSpinBox fields are another class and are not counted, and
// value(0) gives null instead of asserting when there is none.
QSpinBox *shiftBox(SubtitlesPanel &p)
{
    return p.findChildren<QSpinBox *>().value(0);
}

} // namespace

class TestSubtitlesPanel : public QObject
{
    Q_OBJECT
private slots:
    void start()
    {
        SubtitlesPanel p;
        QCOMPARE(p.source().id, -5);
        QCOMPARE(p.source().kind, int(SourceKind::Subtitles));
        QCOMPARE(p.source().rect, QRectF(0, 0, 1, 1));
        QVERIFY(!p.source().visible);
        // For this source the path holds the key of the look and not a file's path.
        QCOMPARE(p.source().path, SubtitleLook().key());
        QCOMPARE(p.source().fontPct, 8.0);
        QCOMPARE(p.statusText(), QStringLiteral("No subtitles yet"));
        QCOMPARE(p.mode(), SubtitlesPanel::Mode::ByHand);
        QCOMPARE(p.current(), -1);
        QCOMPARE(p.findChild<QPushButton *>(QStringLiteral("subtitlesOnAir"))->text(), QStringLiteral("Put on air"));
    }

    // Next, Previous, Clear and a typed line behave alike in every mode.
    void stepping_data()
    {
        QTest::addColumn<int>("mode");
        // The numbers are those setModeAndVideo takes: 0 by hand, 1 follow a video, 2 clock.
        QTest::newRow("by hand") << 0;
        QTest::newRow("follow a video") << 1;
        QTest::newRow("clock") << 2;
    }
    void stepping()
    {
        QFETCH(int, mode);
        SubtitlesPanel p;
        // Loading picks a mode by itself, so the wanted mode is set after it and not before.
        p.loadText(mode == 0 ? kPlain : kTimed, QStringLiteral("news.srt"));
        p.setModeAndVideo(mode, QString());
        p.setOnAir(true);
        QSignalSpy changed(&p, &SubtitlesPanel::changed);
        p.previous(); // nothing current: the first
        QCOMPARE(p.current(), 0);
        p.previous(); // the first stays first
        QCOMPARE(p.current(), 0);
        QCOMPARE(p.source().text, QStringLiteral("One"));
        QVERIFY(p.source().visible);
        p.next();
        p.next();
        QCOMPARE(p.current(), 2);
        p.next(); // past the last: nothing
        QCOMPARE(p.current(), -1);
        QVERIFY(p.source().text.isEmpty());
        QVERIFY(!p.source().visible);
        // With nothing current Next begins again at the first cue, so the list goes round with one
        // empty step: 2, -1, 0.
        p.next();
        QCOMPARE(p.current(), 0);
        // Clear takes the words away but remembers the place, unlike running past the end: cue 0
        // was current, so the next step gives cue 1.
        p.clear();
        QVERIFY(p.cleared());
        QVERIFY(p.source().text.isEmpty());
        p.next(); // after the one that was current
        QCOMPARE(p.current(), 1);
        QCOMPARE(p.source().text, QStringLiteral("Two"));
        p.typeLine(QStringLiteral("  Breaking  "));
        QCOMPARE(p.source().text, QStringLiteral("Breaking"));
        // With the clock running a tick would choose a cue by time, which is the case where the
        // typed line has to win.
        if (mode == 2) {
            p.startClock();
            p.tick();
        }
        p.tick();
        QCOMPARE(p.source().text, QStringLiteral("Breaking")); // a typed line stays while the tick runs
        // An empty line takes the typed one away; the steps below show that Clear and Next drop it
        // too.
        p.typeLine(QString());
        QCOMPARE(p.typed(), QString());
        p.typeLine(QStringLiteral("again"));
        p.clear();
        QVERIFY(p.typed().isEmpty());
        p.typeLine(QStringLiteral("once more"));
        p.next();
        QVERIFY(p.typed().isEmpty());
        // A lower bound and not an exact count, so an extra signal from a step or a tick does not
        // fail the test.
        QVERIFY(changed.count() >= 12);
        p.setOnAir(false);
        QVERIFY(!p.source().visible);
    }

    void typedLineField()
    {
        SubtitlesPanel p;
        auto *line = p.findChild<QLineEdit *>(QStringLiteral("subtitlesTyped"));
        line->setText(QStringLiteral(" typed "));
        // Return hands over the trimmed text and empties the field. That is why the second Return,
        // on an empty field, removes the line, and with no cues loaded nothing is left to show.
        QTest::keyClick(line, Qt::Key_Return);
        QCOMPARE(p.source().text, QStringLiteral("typed"));
        QVERIFY(line->text().isEmpty());
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(p.source().text.isEmpty());
    }

    void onAirButton()
    {
        SubtitlesPanel p;
        p.loadText(kPlain, QStringLiteral("a.txt"));
        // The cue is chosen while off air, and the button alone then makes it visible.
        p.next();
        auto *button = p.findChild<QPushButton *>(QStringLiteral("subtitlesOnAir"));
        button->click();
        QVERIFY(p.onAir());
        QVERIFY(p.source().visible);
        QCOMPARE(button->text(), QStringLiteral("Take off air"));
        QVERIFY(button->styleSheet().contains(QStringLiteral("#c62828")));
        button->click();
        QVERIFY(!p.onAir());
        QCOMPARE(p.current(), 0); // off air keeps the current cue
        QVERIFY(button->styleSheet().isEmpty());
    }

    void loadSwitchesMode()
    {
        SubtitlesPanel p;
        // A text with times moves the panel from by hand to following a video, and one without
        // times moves it back.
        p.loadText(kTimed, QStringLiteral("a.srt"));
        QCOMPARE(p.mode(), SubtitlesPanel::Mode::FollowVideo);
        p.loadText(kPlain, QString());
        QCOMPARE(p.mode(), SubtitlesPanel::Mode::ByHand);
        // A clock mode already chosen is kept when a timed text comes in.
        p.setModeAndVideo(2, QString());
        p.loadText(kTimed, QStringLiteral("a.srt"));
        QCOMPARE(p.mode(), SubtitlesPanel::Mode::Clock);
    }

    void statusLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("status");
        QTest::newRow("a file") << kTimed << "news.srt" << QStringLiteral("news.srt  \u00B7  3 subtitle(s)");
        // An empty file name is shown as "Pasted text".
        QTest::newRow("pasted") << kPlain << "" << QStringLiteral("Pasted text  \u00B7  3 subtitle(s)");
        // Blank text gives no cues, and the file name is then left out of the status.
        QTest::newRow("nothing") << "  "
                                 << "x.srt"
                                 << "No subtitles yet";
    }
    void statusLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, status);
        SubtitlesPanel p;
        p.loadText(text, name);
        QCOMPARE(p.statusText(), status);
    }

    void listRows()
    {
        SubtitlesPanel p;
        // A cue without its number line is still taken. Its row shows the start without
        // milliseconds and joins the lines with a slash.
        p.loadText(QStringLiteral("00:01:02,000 --> 00:01:03,000\nTwo\nlines"), QStringLiteral("a.srt"));
        auto *list = p.findChild<QListWidget *>(QStringLiteral("subtitlesList"));
        QCOMPARE(list->item(0)->text(), QStringLiteral("00:01:02   Two  /  lines"));
        p.loadText(kPlain, QString());
        // Without times a row shows its number counted from 1, so the row at index 2 starts with
        // "3.".
        QCOMPARE(list->item(2)->text(), QStringLiteral("3.   Three"));
        // Space and Esc in the list.
        list->setFocus();
        // Space steps like Next, so with nothing current it lands on the first cue; Esc acts as
        // Clear.
        QTest::keyClick(list, Qt::Key_Space);
        QCOMPARE(p.current(), 0);
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(p.cleared());
    }

    void followVideo()
    {
        SubtitlesPanel p;
        // What the provider below reports for video:2, in milliseconds; -1 stands for no position
        // and comes back from position() as it is.
        qint64 at = -1;
        p.setVideoProviders(
            [] {
                return QList<QPair<QString, QString>>{{"Scene › Film", "video:1"}, {"Other › B", "video:2"}};
            },
            [&at](const QString &id) { return id == QLatin1String("video:2") ? at : -1; });
        p.loadText(kTimed, QStringLiteral("a.srt"));
        p.setModeAndVideo(1, QStringLiteral("video:2"));
        QCOMPARE(p.videoSource(), QStringLiteral("video:2"));
        at = 3500;
        p.tick();
        QCOMPARE(p.current(), 1);
        // 3500 - 1000 = 2500 ms, between the first cue's end at 2000 and the second's start at
        // 3000. The new shift counts at once, without another tick.
        shiftBox(p)->setValue(-1000);
        QCOMPARE(p.position(), 2500);
        QCOMPARE(p.current(), -1); // the gap
        at = -1;
        p.tick();
        QCOMPARE(p.position(), -1);
        // A source that has gone: the first item is shown, the id kept.
        p.setModeAndVideo(1, QStringLiteral("video:9"));
        // The second combo box is the list of videos.
        QCOMPARE(p.findChildren<QComboBox *>().at(1)->currentIndex(), 0);
        QCOMPARE(p.videoSource(), QStringLiteral("video:9"));
        QCOMPARE(p.toJson().value("video").toString(), QStringLiteral("video:9"));
        // With no videos to offer, the list still holds one entry that says so.
        p.setVideoProviders([] { return QList<QPair<QString, QString>>{}; }, {});
        QCOMPARE(p.findChildren<QComboBox *>().at(1)->currentText(), QStringLiteral("No video source in the scenes"));
    }

    // The clock: Start, Stop, row activated with the shift, Next without it.
    void clockMode()
    {
        SubtitlesPanel p;
        p.loadText(kTimed, QStringLiteral("a.srt"));
        p.setModeAndVideo(2, QString());
        p.tick();
        QCOMPARE(p.current(), -1); // at 0 the first cue (1 s) is not current
        p.startClock();
        QVERIFY(p.started());
        // Nothing here calls tick(): the wait only runs the event loop, so the panel has to move
        // on by itself. The cue is due after 1 s and the rest of the 3 s is margin.
        QTRY_COMPARE_WITH_TIMEOUT(p.current(), 0, 3000);
        p.toggleClock(); // Stop freezes the position
        const qint64 frozen = p.position();
        QTest::qWait(200);
        QCOMPARE(p.position(), frozen);
        p.toggleClock();
        // The clock goes on from where it stopped. The margin of 150 ms is below the 200 ms
        // waited, so a clock that had kept counting while stopped would fail.
        QVERIFY(p.position() >= frozen && p.position() < frozen + 150);

        shiftBox(p)->setValue(500);
        p.activateRow(1);
        // 3000 + 500 = 3500 ms. The clock keeps running between the calls, hence the 60 ms of
        // tolerance here and below.
        QVERIFY(qAbs(p.position() - 3500) < 60); // the row: its start plus the shift
        p.next();
        QVERIFY(qAbs(p.position() - 5000) < 60); // Next: the cue's start
        QCOMPARE(p.current(), 2);
        p.previous();
        QVERIFY(qAbs(p.position() - 3000) < 60);
        p.fromTheBeginning();
        // The limit leaves room for the shift of 500 ms and the same 60 ms.
        QVERIFY(p.position() < 560);
        // Leaving the clock mode stops the clock.
        p.setModeAndVideo(0, QString());
        QVERIFY(!p.started());
    }

    void loadDocument()
    {
        SubtitlesPanel p;
        QSignalSpy changed(&p, &SubtitlesPanel::changed);
        // An empty state is ignored and sends no signal.
        p.load({});
        QCOMPARE(changed.count(), 0);
        p.setOnAir(true);
        p.load({{"text", kPlain},
                {"file", "a.txt"},
                {"current", 99},
                {"style", "sub|0|5|bottom|55|#ffffff"},
                {"shift", 700}});
        // 99 is past the end and becomes the last cue, index 2.
        QCOMPARE(p.current(), 2);
        // The edge field stops at 40, but the look keeps the 55 it was given and toJson writes it
        // back unchanged, so showing a state must not alter it.
        QCOMPARE(p.findChildren<QDoubleSpinBox *>().at(1)->value(), 40.0);
        QCOMPARE(p.look().edgePercent, 55.0);
        QCOMPARE(p.shift(), 700);
        // Being on air is not part of the saved state, and load leaves it as it was.
        QVERIFY(p.onAir());
        QCOMPARE(p.source().text, QStringLiteral("Three"));
        QCOMPARE(p.source().path, QStringLiteral("sub|0|5|bottom|55|#ffffff"));
        // The whole object is compared, so a key added to the saved state has to be added here as
        // well.
        QCOMPARE(p.toJson(),
                 (QJsonObject{{"text", kPlain},
                              {"file", "a.txt"},
                              {"mode", 0},
                              {"video", ""},
                              {"shift", 700},
                              {"style", "sub|0|5|bottom|55|#ffffff"},
                              {"current", 2}}));
        // Mode 7 is brought down to the last one, the clock, and the missing shift falls back to 0
        // instead of keeping 700.
        p.load({{"text", kTimed}, {"mode", 7}, {"current", 1}});
        QCOMPARE(p.mode(), SubtitlesPanel::Mode::Clock);
        QCOMPARE(p.current(), -1); // the tick chooses in the clock mode
        QCOMPARE(p.shift(), 0);
        QVERIFY(changed.count() >= 2);
    }

    void lookControls()
    {
        SubtitlesPanel p;
        p.setDesign(3);
        QCOMPARE(p.look().design, 3);
        // A design out of range is ignored and the earlier one stays.
        p.setDesign(9);
        QCOMPARE(p.look().design, 3);
        p.findChildren<QComboBox *>().at(3)->setCurrentIndex(1); // Place: Top
        QVERIFY(p.look().top);
        QCOMPARE(p.source().path, p.look().key());
        // The colour button is taken as the last push button of the panel, so a button added after
        // it would be picked instead.
        auto *colour = p.findChildren<QPushButton *>().last();
        QCOMPARE(colour->text(), QStringLiteral("#FFFFFF"));
        QCOMPARE(colour->styleSheet(), QStringLiteral("background-color: #ffffff; color: black;"));
        p.load({{"style", "sub|2|6|bottom|7|#102030"}});
        QCOMPARE(colour->text(), QStringLiteral("#102030"));
        // The lettering turns from black to white on a dark colour, so the code stays readable on
        // its own button.
        QCOMPARE(colour->styleSheet(), QStringLiteral("background-color: #102030; color: white;"));
        // The preview is recognised by its size alone, 384x108; if the panel changes that size, it
        // has to change here too.
        const QLabel *preview = nullptr;
        for (const QLabel *l : p.findChildren<QLabel *>())
            if (l->size() == QSize(384, 108))
                preview = l;
        QVERIFY(preview);
        const QImage shown = preview->pixmap().toImage();
        QCOMPARE(shown.size(), QSize(384, 108));
        QCOMPARE(shown.pixelColor(0, 0), QColor(70, 96, 128));
        p.refreshPreview();
        // Counts the pixels that have exactly the look's colour. Softened letter edges are blends
        // and do not count, so the limit is low. No cue is loaded, so the words are the preview's
        // own.
        int letters = 0;
        const QImage again = preview->pixmap().toImage();
        for (int y = 0; y < again.height(); ++y)
            for (int x = 0; x < again.width(); ++x)
                letters += again.pixelColor(x, y) == QColor(0x10, 0x20, 0x30);
        QVERIFY(letters > 20);
    }

    // A million cues, by each way the panel takes a text: it holds the first
    // 20,000, says so, and stays far from the gigabyte the whole list took.
    void aMillionCues_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("loaded text") << "text";
        QTest::newRow("studio file's panel state") << "state";
        QTest::newRow("file within the size limit") << "file";
    }
    void aMillionCues()
    {
        QFETCH(QString, way);
        QTemporaryDir dir;
        // The file has to stay within kMaxSubtitleFileBytes to be opened at all, so it gets fewer
        // cues, still far more than the 20,000 kept.
        const QString text = manyCues(way == QLatin1String("file") ? 150000 : 1000000);
        QString path;
        if (way == QLatin1String("file")) {
            // The file closes at the end of this block, before openPath reads it.
            QFile f(dir.filePath("many.srt"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
            QVERIFY(f.size() <= kMaxSubtitleFileBytes);
            path = f.fileName();
        }
        // Measured once the text exists, so its own memory is left out and only what the panel
        // adds is counted; the limit below is 300 MiB.
        const qint64 before = testsupport::residentKib();
        SubtitlesPanel p;
        if (way == QLatin1String("text"))
            p.loadText(text, QStringLiteral("many.srt"));
        else if (way == QLatin1String("state"))
            p.load({{QStringLiteral("text"), text}, {QStringLiteral("file"), QStringLiteral("many.srt")}});
        else
            QVERIFY(p.openPath(path));
        const qint64 grown = testsupport::residentKib() - before;
        QVERIFY2(grown < 300 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(grown)));
        QCOMPARE(p.cues().size(), 20000);
        QCOMPARE(p.findChild<QListWidget *>()->count(), 20000);
        QCOMPARE(p.cues().last().text, QStringLiteral("Line 19999"));
        QCOMPARE(p.statusText(),
                 QStringLiteral("many.srt  \u00B7  20000 subtitle(s)  \u00B7  only the first 20000 are kept"));
        // The kept text is cut as well: the first 20,000 cues take at most 48 characters each,
        // under a million in all, while a million cues make about 50 million.
        QVERIFY(p.text().size() <= 2 * 1024 * 1024);
        qInfo("%lld KiB above the start", grown);
    }

    void files()
    {
        QTemporaryDir dir;
        SubtitlesPanel p;
        p.loadText(kPlain, QStringLiteral("kept.txt"));
        QFile big(dir.filePath("big.srt"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the limit, the smallest file that has to be refused.
        big.write(QByteArray(kMaxSubtitleFileBytes + 1, 'a'));
        big.close();
        QVERIFY(!p.openPath(big.fileName()));
        QCOMPARE(p.statusText(), QStringLiteral("This file cannot be read"));
        // A refused file changes the status but leaves the cues loaded before it.
        QCOMPARE(p.cues().size(), 3);
        QFile good(dir.filePath("news.srt"));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write(kTimed.toUtf8());
        good.close();
        QVERIFY(p.openPath(good.fileName()));
        // Only the last part of the path is kept as the name.
        QCOMPARE(p.fileName(), QStringLiteral("news.srt"));
        QCOMPARE(p.cues().size(), 3);
    }
};

// The panel is a widget and needs a QApplication, which QTEST_MAIN creates when the test is built
// with Qt Widgets.
QTEST_MAIN(TestSubtitlesPanel)
#include "tst_subtitlespanel.moc"
