/*
 * Drives the window that brings a Zoom meeting into the studio, either as a captured window or as
 * a stream sent to a port here. Functions given by the test replace the look at the desktop and at
 * the network, and refreshWindows() and refreshAddresses() read them again. Child widgets are
 * found by object name and clicked or set as a person would, then labels, list entries and emitted
 * signals are compared. The window makes no scene itself: it emits windowRequested or
 * streamRequested, and its owner acts on them.
 */
#include "studio/ui/cameras/meetingstreamwindow.h"

#include "studio/sources/sourceids.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTime>

class TstMeetingStreamWindow : public QObject
{
    Q_OBJECT
private slots:
    void layout();
    void listsMeetingWindows_data();
    void listsMeetingWindows();
    void refreshKeepsTheChosenTitle();
    void noMeetingWindow();
    void refreshFindingNothingAgainSaysItLooked();
    void leavesOutTheStudiosOwnWindows();
    void eachPressAsksForAScene();
    void addressesFollowThePort();
    void noAddressGivesTheTemplate();
    void everyStreamRequestHasItsOwnKey();
    void listenerAddress();

private:
    // Looks the list up by object name at each use; a renamed widget gives null and the test stops
    // with a crash, not a failed comparison.
    static QComboBox *list(ZoomWindow &w) { return w.findChild<QComboBox *>("meetingWindows"); }
};

void TstMeetingStreamWindow::layout()
{
    ZoomWindow w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Zoom meeting"));
    QVERIFY(w.minimumWidth() >= 640);
    // Tall enough for the wrapped hints at its width.
    QVERIFY(w.heightForWidth(w.width()) > 0);
    // Wrapped labels need more height the narrower the window is, so the height is checked against
    // the need at the actual width.
    QVERIFY(w.height() >= w.heightForWidth(w.width()));
    QCOMPARE(w.findChildren<QLabel *>("hint").size(), 3);
    auto *port = w.findChild<QSpinBox *>("port");
    QCOMPARE(port->minimum(), 1024);
    QCOMPARE(port->maximum(), 65535);
    QCOMPARE(port->value(), 1935);
}

void TstMeetingStreamWindow::listsMeetingWindows_data()
{
    QTest::addColumn<QStringList>("raw");
    QTest::addColumn<QStringList>("listed");
    // The match ignores case and the spaces around a title are cut, so " zoom workplace " is
    // listed as "zoom workplace". Titles without the word, and blank ones, are dropped.
    QTest::newRow("zoom in any case")
        << QStringList{"Zoom Meeting", "Editor", " zoom workplace ", "Window 0x1A2B", "   "}
        << QStringList{"Zoom Meeting", "zoom workplace"};
    QTest::newRow("repeated") << QStringList{"Zoom", "Zoom"} << QStringList{"Zoom"};
}

void TstMeetingStreamWindow::listsMeetingWindows()
{
    QFETCH(QStringList, raw);
    QFETCH(QStringList, listed);
    ZoomWindow w;
    // Only the look at the desktop is replaced: the raw titles still pass through
    // cleanWindowTitles(), and the window then picks the meetings out of them.
    w.setWindowLister([raw] { return cleanWindowTitles(raw); });
    w.refreshWindows();
    QStringList shown;
    for (int i = 0; i < list(w)->count(); ++i)
        shown.append(list(w)->itemText(i));
    QCOMPARE(shown, listed);
    QVERIFY(list(w)->isEnabled());
}

void TstMeetingStreamWindow::refreshKeepsTheChosenTitle()
{
    QStringList titles{"Zoom Meeting", "Zoom Gallery"};
    ZoomWindow w;
    // Captured by reference, so assigning to titles below changes what the next refresh finds.
    w.setWindowLister([&titles] { return titles; });
    w.refreshWindows();
    // The choice is kept by title. "Zoom Gallery" is still there after the first refresh and stays
    // chosen; in the second it is gone, and the choice falls back to the first entry.
    list(w)->setCurrentIndex(1);
    w.findChild<QPushButton *>("refreshWindows")->click();
    QCOMPARE(list(w)->currentText(), QStringLiteral("Zoom Gallery"));
    titles = {"Zoom Meeting", "Zoom Other"};
    w.refreshWindows();
    QCOMPARE(list(w)->currentText(), QStringLiteral("Zoom Meeting"));
}

void TstMeetingStreamWindow::noMeetingWindow()
{
    ZoomWindow w;
    w.setWindowLister([] { return QStringList{"Editor", "Terminal"}; });
    w.refreshWindows();
    QVERIFY(!list(w)->isEnabled());
    // The disabled list carries a message as its text, so its text is a window title only while
    // the list is enabled.
    QCOMPARE(list(w)->currentText(), QStringLiteral("Zoom is not open: join the meeting, then press Refresh"));
    QSignalSpy asked(&w, &ZoomWindow::windowRequested);
    QPushButton *onAir = w.findChild<QPushButton *>("windowOnAir");
    QVERIFY(!onAir->isEnabled()); // nothing to put on air
    // click() does nothing on a disabled button, so no request may be counted.
    onAir->click();
    QCOMPARE(asked.count(), 0);
    // The button must come back through a refresh alone, without the window being opened anew.
    w.setWindowLister([] { return QStringList{"Zoom Meeting"}; });
    w.findChild<QPushButton *>("refreshWindows")->click();
    QVERIFY(onAir->isEnabled());
}

void TstMeetingStreamWindow::refreshFindingNothingAgainSaysItLooked()
{
    ZoomWindow w;
    int looks = 0;
    w.setWindowLister([&looks] {
        ++looks;
        return QStringList{"Editor"};
    });
    w.refreshWindows(); // as the owner shows it
    auto *looked = w.findChild<QLabel *>("lookedAgain");
    QVERIFY(looked);
    // A refresh called by the owner leaves this line empty; only a press of the button fills it,
    // since there the list may look the same as before.
    QVERIFY(looked->text().isEmpty());
    const int before = looks;
    // A second of margin on each side, because the label shows whole seconds while currentTime()
    // has milliseconds.
    const QTime from = QTime::currentTime().addSecs(-1);
    w.findChild<QPushButton *>("refreshWindows")->click();
    const QTime to = QTime::currentTime().addSecs(1);
    QCOMPARE(looks, before + 1);
    QCOMPARE(list(w)->currentText(), QStringLiteral("Zoom is not open: join the meeting, then press Refresh"));
    QVERIFY2(looked->text().startsWith(QStringLiteral("Looked again at ")), qPrintable(looked->text()));
    // The last word of the line is the time: "Looked again at 12:34:56" gives "12:34:56".
    const QTime at = QTime::fromString(looked->text().section(u' ', -1), QStringLiteral("HH:mm:ss"));
    QVERIFY(at.isValid());
    // Not across midnight: the test looks at a time of day.
    if (from < to)
        QVERIFY(at >= from.addMSecs(-from.msec()) && at <= to);
    // Shown again by its owner, it has just looked: the line of an older press goes.
    w.refreshWindows();
    QVERIFY(looked->text().isEmpty());
}

// The window's own title holds "Zoom": it, and any other window of the
// studio, is not offered as the meeting to put on air.
void TstMeetingStreamWindow::leavesOutTheStudiosOwnWindows()
{
    ZoomWindow w;
    QWidget other;
    other.setWindowTitle(QStringLiteral("Zoom notes"));
    // The lister hands over plain titles, so the studio's windows can be told apart by title only.
    // The second one is found although it was never shown.
    w.setWindowLister([&w] { return QStringList{w.windowTitle(), "Zoom notes", "Zoom Meeting"}; });
    w.refreshWindows();
    QCOMPARE(list(w)->count(), 1);
    QCOMPARE(list(w)->currentText(), QStringLiteral("Zoom Meeting"));
    // With nothing but its own title left, the window must behave as if no meeting were open.
    w.setWindowLister([&w] { return QStringList{w.windowTitle()}; });
    w.refreshWindows();
    QVERIFY(!list(w)->isEnabled());
    QCOMPARE(list(w)->currentText(), QStringLiteral("Zoom is not open: join the meeting, then press Refresh"));
}

void TstMeetingStreamWindow::eachPressAsksForAScene()
{
    ZoomWindow w;
    w.setWindowLister([] { return QStringList{"Zoom Meeting"}; });
    w.refreshWindows();
    QSignalSpy asked(&w, &ZoomWindow::windowRequested);
    w.findChild<QPushButton *>("windowOnAir")->click();
    // The button stays usable after a press, and each press is a request of its own that carries
    // the chosen title.
    w.findChild<QPushButton *>("windowOnAir")->click();
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.at(1).at(0).toString(), QStringLiteral("Zoom Meeting"));
}

void TstMeetingStreamWindow::addressesFollowThePort()
{
    ZoomWindow w;
    w.setAddressLister([] { return QStringList{"192.168.1.20", "10.0.0.5"}; });
    w.refreshAddresses();
    auto *label = w.findChild<QLabel *>("addresses");
    QCOMPARE(label->text(), QStringLiteral("rtmp://192.168.1.20:1935/live\nrtmp://10.0.0.5:1935/live"));
    // Changing the port rewrites the lines from the addresses already found; refreshAddresses() is
    // not called again.
    w.findChild<QSpinBox *>("port")->setValue(2000);
    QCOMPARE(label->text(), QStringLiteral("rtmp://192.168.1.20:2000/live\nrtmp://10.0.0.5:2000/live"));
    // Two lines are shown but only the first address is copied, as the clipboard text is meant for
    // one field.
    w.findChild<QPushButton *>("copyAddress")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("rtmp://192.168.1.20:2000/live"));
}

void TstMeetingStreamWindow::noAddressGivesTheTemplate()
{
    QCOMPARE(ZoomWindow::meetingAddressLines({}, 1935), QStringList{"rtmp://<IP>:1935/live"});
    // Uses the real addresses of the computer running the test, so the loop may have none to
    // check. Loopback and link-local ones must be left out, since other computers cannot send to
    // them.
    for (const QString &a : ZoomWindow::localIPv4Addresses()) {
        QVERIFY(!a.startsWith("127."));
        QVERIFY(!a.startsWith("169.254."));
    }
}

void TstMeetingStreamWindow::everyStreamRequestHasItsOwnKey()
{
    ZoomWindow w;
    auto *keyLabel = w.findChild<QLabel *>("streamKey");
    const QString shown = keyLabel->text();
    QCOMPARE(shown, w.streamKey());
    QVERIFY(shown.startsWith("zoom"));
    // The word zoom, 4 characters, and 16 more.
    QCOMPARE(shown.size(), 20);
    QSignalSpy asked(&w, &ZoomWindow::streamRequested);
    w.findChild<QSpinBox *>("port")->setValue(1940);
    w.findChild<QPushButton *>("waitForStream")->click();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toInt(), 1940);
    QCOMPARE(asked.at(0).at(1).toString(), shown); // the key the host was given
    // The first press sends the key already on show. The second makes a new one, sends it and
    // shows it, so after a press the label always names the key of the latest request.
    w.findChild<QPushButton *>("waitForStream")->click();
    QCOMPARE(asked.count(), 2);
    const QString second = asked.at(1).at(1).toString();
    QVERIFY(second != shown);
    QCOMPARE(keyLabel->text(), second);
    QVERIFY(ZoomWindow::newStreamKey() != ZoomWindow::newStreamKey());
}

void TstMeetingStreamWindow::listenerAddress()
{
    // The listener address is the one bound on every interface, unlike the lines shown to the
    // sender, and has the key as the last part of its path.
    QCOMPARE(zoomListenerAddress(1935, "zoomAbc"), QStringLiteral("rtmp://0.0.0.0:1935/live/zoomAbc"));
    QVERIFY(isMeetingStreamAddress(zoomListenerAddress(1935, ZoomWindow::newStreamKey())));
    // An address counts as a meeting's when its path is live followed by a key that starts with
    // zoom. Another key or another first part makes it an ordinary receiver.
    QVERIFY(isMeetingStreamAddress("rtmp://0.0.0.0:1935/live/zoom"));
    QVERIFY(!isMeetingStreamAddress("rtmp://0.0.0.0:1935/live/program"));
    QVERIFY(!isMeetingStreamAddress("rtmp://0.0.0.0:1935/other/zoom"));
}

QTEST_MAIN(TstMeetingStreamWindow)
#include "tst_meetingstreamwindow.moc"
