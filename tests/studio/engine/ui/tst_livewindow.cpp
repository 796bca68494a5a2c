/*
 * Drives the Live window as its user and its owner would: settings go in through setSettings, the
 * buttons, lists and fields are worked directly, and the results are read back from the tiles'
 * texts, the signals and settings(). The controls are found by what sets them apart, such as being
 * checkable or the length of a list, so a change of layout or of list contents can break the
 * helpers before it breaks a check. On-air behaviour is played by calling setAirState and
 * setDestinationState in the order a broadcast would report them. Dialogs are answered by timers
 * started beforehand.
 */
#include "studio/engine/ui/livewindow.h"

#include "tests/support/catalogue.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTimer>

// Lets a StreamQuality travel through a test table's column and QFETCH.
Q_DECLARE_METATYPE(StreamQuality)

class TstLiveWindow : public QObject
{
    Q_OBJECT
private:
    // Counts the window's checkable buttons in the order findChildren gives them, so the tiles'
    // switches have to come before any other checkable button. An index past the end gives null.
    static QPushButton *tileSwitch(LiveWindow &w, int i)
    {
        QList<QPushButton *> switches;
        for (QPushButton *b : w.findChildren<QPushButton *>())
            if (b->isCheckable())
                switches << b;
        return switches.value(i);
    }
    // Told apart by its 31 entries alone: adding or removing a platform makes this return null
    // until the number is changed too.
    static QComboBox *platformList(LiveWindow &w)
    {
        for (QComboBox *c : w.findChildren<QComboBox *>())
            if (c->count() == 31)
                return c;
        return nullptr;
    }
    // Told apart by its 58 entries, so the last index is 57, the one the custom quality is
    // expected at.
    static QComboBox *qualityList(LiveWindow &w)
    {
        for (QComboBox *c : w.findChildren<QComboBox *>())
            if (c->count() == 58)
                return c;
        return nullptr;
    }
    static QLineEdit *serverField(LiveWindow &w)
    {
        // The server field is the first line edit of the form.
        return w.findChildren<QLineEdit *>().value(0);
    }

private slots:
    void initialState()
    {
        LiveWindow w;
        QCOMPARE(w.windowTitle(), QString("Live"));
        QCOMPARE(w.summaryText(), QString("0 of 8 switched on"));
        QCOMPARE(w.tileStatus(0), QString("Off"));
        QVERIFY(w.findChild<QLineEdit *>("streamKey"));
        QCOMPARE(w.findChild<QLineEdit *>("streamKey")->echoMode(), QLineEdit::Password);
        // The figure and its unit held together.
        QCOMPARE(w.tileFormat(0), QString::fromUtf8("1920x1080 · 1080p30 · 6\u00a0Mbps"));
    }

    void formatLineBreaksBetweenItsParts_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *code : {"en", "ru", "hy"})
            QTest::newRow(code) << QString::fromLatin1(code);
    }

    // A card's format line, wrapped as its label wraps it at any width, breaks
    // only between the parts: never inside "6 Мбит/с".
    void formatLineBreaksBetweenItsParts()
    {
        QFETCH(QString, language);
        // Made before the window so that it is there while the window builds its texts, and
        // destroyed after it.
        const testsupport::Catalogue catalogue(language);
        QVERIFY(catalogue.loaded());
        LiveWindow w;
        BroadcastSettings b;
        b.destinations[0].enabled = true;
        w.setSettings(b);
        QLabel *format = w.findChildren<QLabel *>(QStringLiteral("destinationFormat")).value(0);
        QVERIFY(format && format->wordWrap());
        const QString text = format->text();
        const QString separator = QString::fromUtf8(" · ");
        const QStringList parts = text.split(separator);
        QVERIFY2(parts.size() >= 3, qPrintable(text));
        // Where a wrapped line may end, by the text's own line-break rules, whatever the card's width.
        QList<std::pair<qsizetype, qsizetype>> inside;
        qsizetype at = 0;
        for (const QString &part : parts) {
            inside.append({at, at + part.size()});
            at += part.size() + separator.size();
        }
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        QStringList broken;
        // The finder returns -1 after the last boundary, which ends the loop. A break exactly at a
        // part's start or end is allowed, as is one beside the dot. With parts at 0 to 9 and 12 to
        // 19, breaks at 10 and 12 pass, while one at 15 is reported with the two halves it leaves.
        for (qsizetype end = breaks.toNextBoundary(); end > 0 && end < text.size(); end = breaks.toNextBoundary())
            for (const auto &[from, to] : std::as_const(inside))
                if (end > from && end < to)
                    broken << text.mid(from, end - from) + QStringLiteral(" | ") + text.mid(end, to - end);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
    }

    void switchingATileOn()
    {
        LiveWindow w;
        BroadcastSettings b;
        b.destinations[2].key = "k"; // YouTube's server with a key: all it needs
        w.setSettings(b);
        QSignalSpy edited(&w, &LiveWindow::edited);
        QSignalSpy toggled(&w, &LiveWindow::destinationToggled);
        // One list filled by both signals shows their order, which two separate spies cannot: the
        // edit has to be reported before the switch.
        QList<QString> order;
        connect(&w, &LiveWindow::edited, [&] { order << "edited"; });
        connect(&w, &LiveWindow::destinationToggled, [&] { order << "toggled"; });
        QPushButton *sw = tileSwitch(w, 2);
        QVERIFY(sw);
        // The click also selects the tile, though nothing selected it before.
        sw->click();
        QCOMPARE(w.selected(), 2);
        QCOMPARE(sw->text(), QString("Switch off"));
        QCOMPARE(w.summaryText(), QString("1 of 8 switched on"));
        QCOMPARE(toggled.size(), 1);
        QCOMPARE(toggled.at(0).at(0).toInt(), 2);
        QCOMPARE(toggled.at(0).at(1).toBool(), true);
        QCOMPARE(order, (QList<QString>{"edited", "toggled"}));
        QCOMPARE(w.tileStatus(2), QString("Ready"));
    }

    void platformChangesServer()
    {
        LiveWindow w;
        BroadcastSettings b;
        b.destinations[0].platform = 4; // Kick
        b.destinations[0].url = "rtmps://kick.example/app";
        w.setSettings(b);
        QComboBox *platforms = platformList(w);
        QVERIFY(platforms);
        QLineEdit *server = serverField(w);
        QCOMPARE(server->text(), QString("rtmps://kick.example/app"));
        // Looked up by the platform's number kept as item data, since a position in the list need
        // not equal it.
        platforms->setCurrentIndex(platforms->findData(0)); // YouTube: fixed server
        QVERIFY(server->isReadOnly());
        QVERIFY(server->text().startsWith("rtmps://"));
        // The typed address survives a visit to a platform with a fixed server, because that
        // server is only displayed and does not replace it.
        platforms->setCurrentIndex(platforms->findData(4)); // back to Kick
        QCOMPARE(server->text(), QString("rtmps://kick.example/app"));
        platforms->setCurrentIndex(platforms->findData(5)); // TikTok: another site's address is not kept
        QCOMPARE(server->text(), QString());
        BroadcastSettings out;
        w.settings(out);
        QCOMPARE(out.destinations[0].platform, 5);
        QCOMPARE(out.destinations[0].url, QString());
    }

    // Index 0 stands for a default StreamQuality and 57 for a custom one, with the presets between
    // them, so preset row 12 counted from 0 sits at index 13. 7000 kbps matches no preset and
    // lands on the last entry, whose text then spells out the values.
    void qualityLoading_data()
    {
        QTest::addColumn<StreamQuality>("quality");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("lastText");
        QTest::newRow("row 12") << StreamQuality{1080, false, 30, 6000, 128} << 13 << "Custom...";
        QTest::newRow("custom") << StreamQuality{1080, false, 30, 7000, 128} << 57
                                << "Custom: 1080p 30 fps, 7 Mbps, AAC 128 kbps";
        QTest::newRow("same") << StreamQuality{} << 0 << "Custom...";
    }
    void qualityLoading()
    {
        QFETCH(StreamQuality, quality);
        QFETCH(int, index);
        QFETCH(QString, lastText);
        LiveWindow w;
        BroadcastSettings b;
        b.destinations[0].setQuality(quality);
        w.setSettings(b);
        QComboBox *q = qualityList(w);
        QVERIFY(q);
        QCOMPARE(q->currentIndex(), index);
        QCOMPARE(q->itemText(q->count() - 1), lastText);
    }

    void cancelledCustomQualityGoesBack()
    {
        LiveWindow w;
        w.setSettings(BroadcastSettings{});
        QComboBox *q = qualityList(w);
        // Started before the entry is chosen, because a modal dialog runs its own event loop and
        // the lines after it wait until it closes. The timer fires inside that loop and rejects
        // the dialog.
        QTimer::singleShot(200, [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(top); d && d->windowTitle() == "Custom quality")
                    d->reject();
        });
        q->setCurrentIndex(q->count() - 1);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
        // emits it itself.
        emit q->activated(q->count() - 1);
        QCOMPARE(q->currentIndex(), 0);
        BroadcastSettings out;
        w.settings(out);
        // A height of 0 in the settings shows that the cancelled choice left no custom quality
        // behind.
        QCOMPARE(out.destinations[0].qh, 0);
    }

    void savedSets()
    {
        LiveWindow w;
        BroadcastSettings b;
        b.destinations[0].enabled = true;
        b.destinations[0].key = "k0";
        w.setSettings(b);
        QSignalSpy edited(&w, &LiveWindow::edited);
        w.saveSet("Show");
        w.saveSet("Show"); // replaced, not doubled
        BroadcastSettings out;
        w.settings(out);
        QCOMPARE(out.profiles.size(), 1);
        QCOMPARE(out.profiles[0].destinations.size(), 8);
        // Both saves count as edits, although the second only replaced the first set's contents.
        QCOMPARE(edited.size(), 2);

        // A set of 3 entries resets slots 4-8.
        BroadcastSettings many;
        // All eight slots start out different from a default destination, so a slot that applySet
        // merely left alone would be noticed below.
        for (auto &d : many.destinations) {
            d.enabled = true;
            d.platform = 9;
        }
        QJsonArray three;
        for (int i = 0; i < 3; ++i) {
            LiveDestination d;
            d.platform = 7;
            three.append(destinationToJson(d));
        }
        many.profiles = {{"Three", three}};
        w.setSettings(many);
        w.applySet("Three");
        QCOMPARE(w.destination(0).platform, 7);
        // Slots are counted from 0: 3 is the first one without an entry in the set and 7 the last
        // of the window.
        QVERIFY(w.destination(3) == LiveDestination());
        QVERIFY(w.destination(7) == LiveDestination());

        // Refused while on air.
        w.setAirState(2);
        // Accepts whatever dialog the refusal may open, so that applySet cannot keep the test
        // waiting.
        QTimer::singleShot(200, [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(top); d && d->isVisible())
                    d->accept();
        });
        // The slot holds 9 and the set holds 7, so a set applied in spite of the broadcast would
        // show as 7.
        many.destinations[0].platform = 9;
        many.profiles = {{"Three", three}};
        w.setAirState(0);
        w.setSettings(many);
        w.setAirState(2);
        w.applySet("Three");
        QCOMPARE(w.destination(0).platform, 9);
    }

    // Follows one destination through a broadcast that breaks down. The same destination state 4
    // reads "Lost" while the broadcast goes on and "Failed" once the whole broadcast has failed,
    // and the reason stays in the tool tip. On air the summary counts against the switched-on
    // destinations, 1 of 1; afterwards it counts against all 8 again.
    void failedBroadcast()
    {
        LiveWindow w;
        BroadcastSettings b;
        b.destinations[0].enabled = true;
        b.destinations[0].key = "k";
        w.setSettings(b);
        w.setAirState(1);
        QCOMPARE(w.tileStatus(0), QString("Waiting"));
        w.setDestinationState(0, 2, QString());
        QCOMPARE(w.tileStatus(0), QString("ON AIR"));
        QCOMPARE(w.summaryText(), QString("ON AIR 1 of 1"));
        w.setDestinationState(0, 4, "The connection was lost: Broken pipe");
        QCOMPARE(w.tileStatus(0), QString("Lost"));
        w.setAirState(4);
        QCOMPARE(w.tileStatus(0), QString("Failed")); // as the warning below says, not "Ready"
        QCOMPARE(w.findChild<QFrame *>("destinationKey")->toolTip(), QString("The connection was lost: Broken pipe"));
        QCOMPARE(w.tileStatus(1), QString("Off"));
        QCOMPARE(w.summaryText(), QString("1 of 8 switched on"));
        bool found = false;
        for (QPushButton *p : w.findChildren<QPushButton *>())
            found = found || p->text() == "Go live on all switched on";
        QVERIFY(found);
        // Valid indices are 0 to 7. One past the end or below zero has to change nothing, so the
        // selection stays at 0.
        w.setDestinationState(9, 2, QString()); // ignored
        w.selectDestination(-1);
        QCOMPARE(w.selected(), 0);
    }

    // Stored corners outside 0 to 3 are brought to the nearest end: 7 becomes 3 and -1 becomes 0,
    // while 2 stays as it is.
    void clockCorner_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("7") << 7 << 3;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("2") << 2 << 2;
    }
    void clockCorner()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        LiveWindow w;
        BroadcastSettings b;
        b.clockCorner = stored;
        // Connected before the settings go in, so that an edit reported during filling would be
        // counted.
        QSignalSpy edited(&w, &LiveWindow::edited);
        w.setSettings(b);
        QCOMPARE(edited.size(), 0); // filling reports no edit
        BroadcastSettings out;
        w.settings(out);
        QCOMPARE(out.clockCorner, shown);
    }

    // Off air a switched-on tile says what its tool tip and the editor's
    // warning say: "Ready" only when nothing is missing.
    void readyTileKeepsWhatIsMissingBeside_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        // 0 leaves the destination's default quality in place; any other height is set as a custom
        // quality further down.
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("warning");
        QTest::newRow("fixed server without a key") << 0 << QString() << QString() << 0
                                                    << "Destination 1 (YouTube) needs a stream key in the Live window.";
        QTest::newRow("above the platform's lines")
            << 2 << QString() << "k" << 1440
            << "Facebook Live accepts up to 1080p. Choose a lower quality in the Live window.";
        // The address is a single blank, which has to count as no address at all.
        QTest::newRow("own server without an address")
            << 1 << " " << QString() << 0
            << "Destination 1 (Custom server) needs a server address in the Live window.";
        QTest::newRow("all it needs") << 1 << "rtmp://h/app" << QString() << 0 << QString();
    }
    void readyTileKeepsWhatIsMissingBeside()
    {
        QFETCH(int, platform);
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(int, height);
        QFETCH(QString, warning);
        LiveWindow w;
        BroadcastSettings b;
        LiveDestination &d = b.destinations[0];
        d.enabled = true;
        d.platform = platform;
        d.url = url;
        d.key = key;
        if (height)
            d.setQuality({height, false, 30, 6000, 160});
        w.setSettings(b);
        w.selectDestination(0);
        QCOMPARE(w.tileStatus(0), warning.isEmpty() ? QString("Ready") : QString("Not ready"));
        QCOMPARE(w.destinationProblem(0), warning);
        QCOMPARE(w.findChild<QFrame *>("destinationKey")->toolTip(), warning);
        QVERIFY(w.findChild<QFrame *>("destinationKey")
                    ->styleSheet()
                    .contains(warning.isEmpty() ? "background-color: #2a4058;" : "background-color: #6b5418;"));
        // Without a warning there is no label to look for, so the search counts as met from the
        // start.
        bool shown = warning.isEmpty();
        for (QLabel *l : w.findChildren<QLabel *>())
            shown = shown || l->text() == warning;
        QVERIFY(shown);
        // Switched off, nothing is missing.
        w.setDestinationEnabled(0, false);
        QCOMPARE(w.tileStatus(0), QString("Off"));
        QCOMPARE(w.destinationProblem(0), QString());
    }

    void typedKeyMakesItReady()
    {
        LiveWindow w;
        BroadcastSettings b;
        b.destinations[0].enabled = true;
        w.setSettings(b);
        w.selectDestination(0);
        QCOMPARE(w.tileStatus(0), QString("Not ready"));
        QVERIFY(w.findChild<QFrame *>("destinationKey")->toolTip().contains("needs a stream key"));
        auto *key = w.findChild<QLineEdit *>("streamKey");
        key->setText("abcd");
        // QLineEdit emits textEdited only for typing, not for setText, so the signal is sent by
        // hand to reach the window's handler.
        emit key->textEdited(key->text());
        QCOMPARE(w.tileStatus(0), QString("Ready"));
        QCOMPARE(w.findChild<QFrame *>("destinationKey")->toolTip(), QString());
        // No label may keep the old warning; it has to go from the editor as well as from the
        // tile.
        for (QLabel *l : w.findChildren<QLabel *>())
            QVERIFY(!l->text().contains("needs a stream key"));
    }

    void switchKeysStayAsTheStateChanges_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1024") << 1024;
        QTest::newRow("1276") << 1276;
    }

    // A tile whose state changes keeps its height: no key moves under the pointer.
    void switchKeysStayAsTheStateChanges()
    {
        QFETCH(int, width);
        LiveWindow w;
        BroadcastSettings b;
        w.setSettings(b);
        // Selected beforehand, as a click on a tile's switch also selects the tile; this way the
        // click changes only its state.
        w.selectDestination(0);
        w.resize(width, 740);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.tileStatus(0), QString("Off"));
        // Positions are taken relative to the window and kept with the sizes, so a key that moves
        // or is resized on any of the eight tiles makes the lists differ.
        const auto places = [&w] {
            QList<QRect> out;
            for (int i = 0; i < 8; ++i)
                out << QRect(tileSwitch(w, i)->mapTo(&w, QPoint(0, 0)), tileSwitch(w, i)->size());
            return out;
        };
        const QList<QRect> before = places();
        tileSwitch(w, 0)->click();
        QCOMPARE(w.tileStatus(0), QString("Not ready")); // no key yet
        // Lets layout work posted by the change run first; measured at once, the keys could still
        // be in their old places and the test would pass without proof.
        QCoreApplication::processEvents();
        QCOMPARE(places(), before);
    }

    // A destination whose server refused the last try says so on its tile,
    // as the warning below says why, until it is tried again.
    void refusedTileSaysSo()
    {
        LiveWindow w;
        BroadcastSettings b;
        b.destinations[0].enabled = true;
        b.destinations[0].platform = 1;
        b.destinations[0].url = "rtmp://h/app";
        w.setSettings(b);
        w.selectDestination(0);
        QCOMPARE(w.tileStatus(0), QString("Ready"));
        const QString why = "The server rejected the stream: Connection refused";
        w.setAirState(1);                 // connecting
        // The failure is reported while the broadcast is still connecting, and the return to idle
        // after it must not wipe out the state or its reason.
        w.setDestinationState(0, 4, why); // failed
        w.setAirState(0);                 // idle
        QCOMPARE(w.tileStatus(0), QString("Failed"));
        QCOMPARE(w.findChild<QFrame *>("destinationKey")->toolTip(), why);
        bool shown = false;
        for (QLabel *l : w.findChildren<QLabel *>())
            shown = shown || l->text() == why;
        QVERIFY(shown);
        w.setAirState(1); // tried again
        // A new state for the destination replaces the kept failure, so the tile follows the new
        // try.
        w.setDestinationState(0, 1, QString());
        QCOMPARE(w.tileStatus(0), QString("Connecting..."));
    }

    void keyFieldStoresTrimmedKey()
    {
        LiveWindow w;
        w.setSettings(BroadcastSettings{});
        w.selectDestination(0);
        auto *key = w.findChild<QLineEdit *>("streamKey");
        // The blanks around the key are dropped on the way into the settings, as they easily come
        // along when a key is pasted.
        key->setText("  abcd-1234  ");
        emit key->textEdited(key->text());
        BroadcastSettings out;
        w.settings(out);
        QCOMPARE(out.destinations[0].key, QString("abcd-1234"));
    }
};

QTEST_MAIN(TstLiveWindow)
#include "tst_livewindow.moc"
