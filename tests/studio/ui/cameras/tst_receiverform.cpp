/*
 * Exercises the settings of a receiver, the RTMP or SRT address on which the studio waits for a
 * camera, along with its internet dialog and its place in the sources window. A listener address
 * goes into the form, a test changes protocol, port or key as a person would, and the form gives
 * back a new address through addressChanged and listener(). Settings are kept in memory and time
 * comes from a clock moved by hand where a timeout matters, while free ports and network addresses
 * are those of the computer running the tests. Expected values that depend on it are therefore
 * asked for at run time.
 */
#include "studio/engine/receiver.h"
#include "studio/model/studioclock.h"
#include "studio/ui/cameras/receiverform.h"
#include "studio/ui/cameras/receiverinternet.h"
#include "studio/ui/content/sourceswindow.h"
#include "tests/support/mediafixtures.h"
#include "tests/support/memorysettings.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Holds a form with all it asks for. The settings are declared before the form and so outlive it,
// which matters when the form goes with its dialog still open.
struct Form
{
    testsupport::MemorySettings settings;
    ReceiverForm form;
    // Connected before the constructor body runs, so an addressChanged sent by setListener() would
    // be counted too. Tests that expect one change thus also show that loading an address sends
    // none.
    QSignalSpy changed{&form, &ReceiverForm::addressChanged};
    // Ports held by other receivers. The form asks through the callback, so a test can fill the
    // list after construction.
    QList<int> taken;
    // Age of the last frame in milliseconds; -1 means that no frame has ever come.
    qint64 age = -1;
    explicit Form(const QString &address)
    {
        // Settings and callbacks come first, so that whatever setListener() reads while it fills
        // the form is already in place.
        form.setSettings(&settings);
        form.takenPorts = [this] { return taken; };
        form.lastFrameAge = [this] { return age; };
        form.setListener(address);
    }
    template <typename T>
    T *find(const char *name)
    {
        // Null when no child of that type has the name, and the callers here use the result
        // unchecked.
        return form.findChild<T *>(QLatin1String(name));
    }
    QString status() { return find<QLabel>("receiverStatus")->text(); }
    void chooseProtocol(bool srt)
    {
        auto *box = find<QComboBox>("receiverProtocol");
        // Entry 0 is RTMP and entry 1 is SRT. Setting the index from code does not send activated,
        // which Qt keeps for a choice made by a person, so it is sent by hand.
        box->setCurrentIndex(srt ? 1 : 0);
        emit box->activated(box->currentIndex());
    }
    void typeKey(const QString &text)
    {
        auto *key = find<QLineEdit>("receiverKey");
        // setText() does not send editingFinished either; without the next line the form would not
        // take over the key.
        key->setText(text);
        emit key->editingFinished();
    }
};

} // namespace

class TestReceiverForm : public QObject
{
    Q_OBJECT
private slots:
    void rtmpToSrtProbesAndMakesAPassphrase();
    void passphraseLengths_data();
    void passphraseLengths();
    void streamKeys();
    void fullRangeKeepsTheAddress();
    void statusAge_data();
    void statusAge();
    void overTheInternet();
    void internetDialogClosedOrLeftOpen();
    void qrCodeReadsBack();
    void sourcesWindowShowsItForListeners();
    void receiveRowInTheForm();
    void internetAdvice_data();
    void internetAdvice();
    void findAgainstASilentServer();
    void firewallAdviceStartsNoProgram();
    void serverAddressReadsWhole_data();
    void serverAddressReadsWhole();
};

void TestReceiverForm::serverAddressReadsWhole_data()
{
    QTest::addColumn<bool>("srt");
    QTest::newRow("RTMP") << false;
    QTest::newRow("SRT") << true;
}

// The form shown at the size it asks for: the server's address, typed into a
// camera from it, stands whole in its field, none of it scrolled away.
void TestReceiverForm::serverAddressReadsWhole()
{
    QFETCH(bool, srt);
    Form f(receiver::listenerUrl(srt, srt ? receiver::kSrtFirstPort : 1935, "cam1", QString()));
    f.form.adjustSize();
    f.form.show();
    // The field has its final width only after the window is laid out and shown, so measuring
    // earlier would compare against a provisional size.
    QVERIFY(QTest::qWaitForWindowExposed(&f.form));
    auto *server = f.find<QLineEdit>("receiverServer");
    QVERIFY(server && !server->text().isEmpty());
    QStyleOptionFrame opt;
    opt.initFrom(server);
    // The room inside the frame of the field, as the style draws it. The text fits when its
    // advance in the field's font is no wider; otherwise the failure names both widths.
    const QRect room = server->style()->subElementRect(QStyle::SE_LineEditContents, &opt, server);
    const int need = server->fontMetrics().horizontalAdvance(server->text());
    QVERIFY2(need <= room.width(), qPrintable(QStringLiteral("%1: %2 > %3").arg(server->text()).arg(need).arg(room.width())));
}

void TestReceiverForm::rtmpToSrtProbesAndMakesAPassphrase()
{
    Form f(receiver::listenerUrl(false, 1935, "cam1", QString()));
    QString why;
    // Asks which port the form would pick by itself, then declares it taken. The form has to move
    // on to a later port, still inside the range, and the exact number depends on the computer.
    const int free = receiver::probePort(true, {}, &why);
    f.taken = {free}; // another scene's receiver has it
    f.chooseProtocol(true);
    // One choice sends one change, although protocol, port and passphrase all become new.
    QCOMPARE(f.changed.size(), 1);
    const QString address = f.changed.first().first().toString();
    const QUrl url(address);
    QCOMPARE(url.scheme(), QStringLiteral("srt"));
    QVERIFY(url.port() > free && url.port() < receiver::kSrtFirstPort + receiver::kPortRange);
    const QString passphrase = receiver::srtPassphrase(address);
    QCOMPARE(passphrase.size(), 16);
    // The key length is written out at the end of the address: 16 bytes, which is AES-128 in SRT.
    QVERIFY(address.endsWith(QLatin1String("&pbkeylen=16")));
    QCOMPARE(f.form.listener(), address);
    QCOMPARE(f.find<QLineEdit>("receiverKey")->text(), passphrase); // in clear in the form
    QVERIFY(f.find<QLineEdit>("receiverServer")->text().endsWith(QStringLiteral(":%1").arg(url.port())));
}

// Both edges of the range SRT allows for a passphrase, 10 to 79 characters, are tried from inside
// and outside. Length 0 is a case of its own: it switches encryption off.
void TestReceiverForm::passphraseLengths_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("9") << 9 << false;
    QTest::newRow("10") << 10 << true;
    QTest::newRow("79") << 79 << true;
    QTest::newRow("80") << 80 << false;
    QTest::newRow("emptied: no encryption") << 0 << true;
}

void TestReceiverForm::passphraseLengths()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);
    const QString old = QStringLiteral("oldpassphrase1");
    // Starts from a valid passphrase, so that a refusal has something to fall back to.
    Form f(receiver::listenerUrl(true, 9007, QString(), old));
    const QString typed(length, QLatin1Char('k'));
    f.typeKey(typed);
    if (accepted) {
        // An accepted length sends one change and is stored as typed. For length 0 both sides are
        // empty, and the placeholder then warns that anyone can send.
        QCOMPARE(f.changed.size(), 1);
        QCOMPARE(receiver::srtPassphrase(f.form.listener()), typed);
        QVERIFY(!f.status().contains(QLatin1String("10 to 79")));
        if (length == 0)
            QCOMPARE(f.find<QLineEdit>("receiverKey")->placeholderText(), QStringLiteral("None: anyone can send"));
    } else {
        // A refused length changes nothing outside the form: no signal, the same address, and the
        // field goes back to the old passphrase with the reason in red below.
        QCOMPARE(f.changed.size(), 0);
        QCOMPARE(receiver::srtPassphrase(f.form.listener()), old);
        QCOMPARE(f.find<QLineEdit>("receiverKey")->text(), old);
        QCOMPARE(f.status(), QStringLiteral("The password must be 10 to 79 characters."));
        QVERIFY(f.find<QLabel>("receiverStatus")->styleSheet().contains(QLatin1String("#ff5a4f")));
    }
}

void TestReceiverForm::streamKeys()
{
    Form f(receiver::listenerUrl(false, 1940, "cam1", QString()));
    // Characters that do not belong in a key are dropped, not refused: the space, the exclamation
    // mark and the hash go, and "mycam1" is left.
    f.typeKey(QStringLiteral("my cam!#1"));
    QCOMPARE(receiver::listenerStreamKey(f.form.listener()), QStringLiteral("mycam1"));
    // Emptying means something else here than for SRT, where it removes the passphrase: a stream
    // key is part of the address path.
    f.typeKey(QString()); // an emptied key keeps the one before
    QCOMPARE(receiver::listenerStreamKey(f.form.listener()), QStringLiteral("mycam1"));

    // A new RTMP receiver gets a key nobody can guess, shown in the form and its code.
    Form third(receiver::listenerUrl(true, 9010, QString(), QStringLiteral("passphrase12")));
    third.chooseProtocol(false);
    const QString key = receiver::listenerStreamKey(third.form.listener());
    // Exactly 16 characters, all from the alphabet also used for passphrases. The alphabet is put
    // into the character class as it stands, so a bracket or a caret in it would change the
    // pattern.
    QVERIFY2(QRegularExpression(QStringLiteral("^[%1]{16}$").arg(QString::fromLatin1(receiver::kPassphraseAlphabet))).match(key).hasMatch(),
             qPrintable(key));
    QCOMPARE(QUrl(third.form.listener()).scheme(), QStringLiteral("rtmp"));
    QCOMPARE(third.find<QLineEdit>("receiverKey")->text(), key);
    // The code property holds the text drawn in the QR picture, so it can be checked without
    // reading the picture.
    QVERIFY(third.find<QLabel>("receiverQr")->property("code").toString().endsWith(QLatin1String("/live/") + key));
    // The same starting address must give a different key, which shows that the key is not worked
    // out from the address.
    Form fourth(receiver::listenerUrl(true, 9010, QString(), QStringLiteral("passphrase12")));
    fourth.chooseProtocol(false);
    QVERIFY(receiver::listenerStreamKey(fourth.form.listener()) != key);

    // A receiver stored before keeps its key through a change of port.
    Form stored(receiver::listenerUrl(false, 1943, QStringLiteral("cam1"), QString()));
    // The spin box reports a value set from code too, so no signal has to be sent by hand here.
    stored.find<QSpinBox>("receiverPort")->setValue(1944);
    QCOMPARE(stored.form.listener(), receiver::listenerUrl(false, 1944, QStringLiteral("cam1"), QString()));
    QCOMPARE(stored.find<QLineEdit>("receiverKey")->text(), QStringLiteral("cam1"));
}

void TestReceiverForm::fullRangeKeepsTheAddress()
{
    const QString before = receiver::listenerUrl(false, 1950, "cam1", QString());
    Form f(before);
    // Takes each port from the first up to, but not including, first plus range, which leaves the
    // search nothing to offer.
    for (int p = receiver::kSrtFirstPort; p < receiver::kSrtFirstPort + receiver::kPortRange; ++p)
        f.taken.append(p);
    f.chooseProtocol(true);
    // The switch to SRT is given up as a whole: no signal, and the receiver goes on with its RTMP
    // address.
    QCOMPARE(f.changed.size(), 0);
    QCOMPARE(f.form.listener(), before);
    QVERIFY(f.status().contains(QLatin1String("No free port")));
}

void TestReceiverForm::statusAge_data()
{
    // A frame younger than 2000 ms counts as sending, so 1999 does and 2000 does not. The -1 for
    // no frame is below the limit as well and has to be told apart from a fresh one.
    QTest::addColumn<qint64>("age");
    QTest::addColumn<bool>("sending");
    QTest::newRow("fresh") << qint64(0) << true;
    QTest::newRow("1999 ms") << qint64(1999) << true;
    QTest::newRow("2000 ms") << qint64(2000) << false;
    QTest::newRow("never") << qint64(-1) << false;
}

void TestReceiverForm::statusAge()
{
    QFETCH(qint64, age);
    QFETCH(bool, sending);
    Form f(receiver::listenerUrl(false, 1941, "cam1", QString()));
    f.age = age;
    // The form reads the age when it is refreshed, so the value set above shows only after this
    // call.
    f.form.refreshReceiver();
    QCOMPARE(f.status(),
             sending ? QStringLiteral("The camera is sending.") : QStringLiteral("Waiting for the camera..."));
}

void TestReceiverForm::overTheInternet()
{
    Form f(receiver::listenerUrl(true, 9011, QString(), QString()));
    // Written straight into the settings, which tells the form nothing; the refresh makes it read
    // them.
    f.settings.values.insert("receiver/internet", true);
    f.form.refreshReceiver();
    // Without a public host the field shows a placeholder in its place but already the right port.
    QCOMPARE(f.find<QLineEdit>("receiverServer")->text(), QStringLiteral("srt://(internet address):9011"));
    QVERIFY(f.find<QLabel>("hint")->text().startsWith(QLatin1String("Without a password")));
    QVERIFY(f.find<QLabel>("hint")->styleSheet().contains(QLatin1String("#e0b040")));
    f.settings.values.insert("receiver/publicHost", "studio.example.org");
    // The key has 14 characters and is accepted. Taking it over redraws the form, and the host
    // stored just before appears without a separate refresh.
    f.typeKey(QStringLiteral("longenoughpass"));
    QCOMPARE(f.find<QLineEdit>("receiverServer")->text(), QStringLiteral("srt://studio.example.org:9011"));
    QVERIFY(f.find<QLabel>("hint")->text().startsWith(QLatin1String("Only a camera with this password")));
    // The warning colour has to go along with the warning, not only the text.
    QVERIFY(f.find<QLabel>("hint")->styleSheet().isEmpty());

    // An RTMP receiver over the internet is steered to SRT with a password.
    Form rtmp(receiver::listenerUrl(false, 1937, QStringLiteral("cam1"), QString()));
    rtmp.settings.values.insert("receiver/internet", true);
    rtmp.form.refreshReceiver();
    const QString hint = rtmp.find<QLabel>("hint")->text();
    QVERIFY2(hint.startsWith(QLatin1String("RTMP has no password")) && hint.contains(QLatin1String("use SRT with a password")),
             qPrintable(hint));
    QVERIFY(rtmp.find<QLabel>("hint")->styleSheet().contains(QLatin1String("#e0b040")));
}

void TestReceiverForm::internetDialogClosedOrLeftOpen()
{
    // Held by pointer so that the form can be destroyed in the middle of the test, with its dialog
    // open.
    auto f = std::make_unique<Form>(receiver::listenerUrl(true, 9013, QString(), QString()));
    f->settings.values.insert("receiver/internet", true);
    f->form.refreshReceiver();
    f->find<QPushButton>("receiverInternet")->click();
    auto *dialog = f->form.findChild<QDialog *>("receiverInternetDialog");
    QVERIFY(dialog && dialog->isVisible());
    // Closed by its window's close key, the address typed reaches the form at once.
    dialog->findChild<QLineEdit *>("publicHost")->setText(QStringLiteral("studio.example.org"));
    QVERIFY(dialog->close());
    QCOMPARE(f->find<QLineEdit>("receiverServer")->text(), QStringLiteral("srt://studio.example.org:9013"));
    // Left open while the studio quits, it goes with the form and touches nothing of it.
    f->find<QPushButton>("receiverInternet")->click();
    QVERIFY(f->form.findChild<QDialog *>("receiverInternetDialog"));
    // Destroys the form with the dialog open. There is nothing to compare afterwards: a dialog
    // that wrote back into the dying form would show as a crash.
    f.reset();
}

void TestReceiverForm::qrCodeReadsBack()
{
    const QString zbar = testsupport::findProgram("zbarimg");
    if (zbar.isEmpty())
        QSKIP("zbarimg is not installed");
    // The space and the ampersand are there on purpose. Unescaped, the ampersand would end the
    // passphrase and begin another parameter, so they must appear as %20 and %26.
    Form f(receiver::listenerUrl(true, 9012, QString(), QStringLiteral("Qr-pass phrase&1")));
    const QString lan = receiver::lanAddresses();
    auto *qr = f.find<QLabel>("receiverQr");
    const QString expected = QStringLiteral("srt://%1:9012?passphrase=Qr-pass%20phrase%261").arg(lan);
    QCOMPARE(qr->property("code").toString(), expected);
    QTemporaryDir dir;
    const QString file = dir.filePath("qr.png");
    // Enlarged to give the reader enough pixels per module. The default scaling picks the nearest
    // pixel and keeps the edges hard.
    QVERIFY(qr->pixmap().toImage().scaled(336, 336).save(file));
    QProcess p;
    p.start(zbar, {"--quiet", "--raw", file});
    QVERIFY(p.waitForFinished(20000));
    // With --raw the program prints the content alone, and trimming takes off the line end.
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), expected);
    QVERIFY(expected.contains(lan)); // the LAN address, not loopback unless there is none
}

void TestReceiverForm::sourcesWindowShowsItForListeners()
{
    auto layer = [](qint64 id, const QString &path) {
        Source s;
        s.id = id;
        s.kind = int(SourceKind::Network);
        s.name = QStringLiteral("Phone %1").arg(id);
        s.path = path;
        return s;
    };
    QString why;
    // probePort() finds this port free, so the stored address of the first layer is the only thing
    // that marks it as taken. The form must learn that from the other layers of the scene.
    const int first = receiver::probePort(true, {}, &why);
    // The second layer shares the scene with a receiver already on the first free port.
    const QList<Source> layers{layer(1, receiver::listenerUrl(true, first, QString(), "passphrase-one")),
                               layer(2, receiver::listenerUrl(false, 1960, "cam2", QString())),
                               layer(3, QStringLiteral("rtsp://10.0.0.9/stream"))};
    SourcesWindow w;
    QSignalSpy changed(&w, &SourcesWindow::sourceChanged);
    // The last argument is the index of the chosen layer: 1 is the RTMP receiver.
    w.setScene(QStringLiteral("Cameras"), layers, 1);
    w.show();
    auto *form = w.receiverForm();
    QTRY_VERIFY(form->isVisible());
    auto *protocol = form->findChild<QComboBox *>("receiverProtocol");
    protocol->setCurrentIndex(1);
    emit protocol->activated(1);
    QCOMPARE(changed.size(), 1);
    // The signal carries the whole layer as its second argument, with the new address in its path.
    const Source written = changed.first().at(1).value<Source>();
    QVERIFY(written.path.startsWith(QLatin1String("srt://0.0.0.0:")));
    QVERIFY(QUrl(written.path).port() != first);
    // The Address edit follows the form even though its row belongs to layers that are fetched.
    QCOMPARE(w.findChild<QLineEdit *>("sourceAddress")->text(), written.path);
    w.setScene(QStringLiteral("Cameras"), layers, 2);
    QTRY_VERIFY(!form->isVisible()); // a camera that is fetched has no Receive section
}

void TestReceiverForm::receiveRowInTheForm()
{
    auto layer = [](qint64 id, int kind, const QString &path) {
        Source s;
        s.id = id;
        s.kind = kind;
        s.name = QStringLiteral("Layer %1").arg(id);
        s.path = path;
        return s;
    };
    const QString rtsp = QStringLiteral("rtsp://10.0.0.9/stream");
    const QList<Source> layers{layer(1, int(SourceKind::Network),
                                     receiver::listenerUrl(true, 9050, QString(), "passphrase-one")),
                               layer(2, int(SourceKind::Network), rtsp), layer(3, int(SourceKind::Text), QString()),
                               layer(4, int(SourceKind::Slideshow), QString()),
                               layer(5, int(SourceKind::Network), receiver::listenerUrl(false, 1990, "cam5", {}))};
    // Made with new because the test ends by deleting it while the Receive section is still on
    // show.
    auto *w = new SourcesWindow;
    w->setScene(QStringLiteral("Cameras"), layers, 0);
    w->resize(760, 620); // narrow enough for the hint to wrap
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto *form = w->findChild<QFormLayout *>();
    QVERIFY(form);
    ReceiverForm *receive = w->receiverForm();
    // The row is the widget around the edit, and the form layout shows or hides that widget, not
    // the edit itself.
    QWidget *addressRow = w->findChild<QLineEdit *>("sourceAddress")->parentWidget();
    QCOMPARE(form->indexOf(receive) >= 0, true); // a row of the form itself
    QCOMPARE(qobject_cast<QLabel *>(form->labelForField(receive))->text(), QStringLiteral("Receive"));
    auto *hint = receive->findChild<QLabel *>("hint");

    // Rows come and go as layers of different kinds are chosen, three times over.
    const struct
    {
        int index;
        bool receiving;
        bool address;
    } steps[] = {{0, true, false}, {1, false, true}, {2, false, false}, {3, false, false}, {4, true, false}};
    for (int round = 0; round < 3; ++round)
        for (const auto &step : steps) {
            w->selectLayer(step.index);
            QCoreApplication::processEvents();
            QCOMPARE(form->isRowVisible(receive), step.receiving);
            QCOMPARE(form->isRowVisible(addressRow), step.address);
            // No row may make its height depend on its width, not even the one with the wrapped
            // hint. The check of the hint's height below makes sure that its text still gets the
            // room it needs.
            for (int i = 0; i < form->count(); ++i)
                QVERIFY2(!form->itemAt(i)->hasHeightForWidth(), qPrintable(QString::number(i)));
            if (step.receiving) {
                // Waits, because the section and the height of the hint may settle only after
                // further events.
                QTRY_VERIFY(receive->isVisible());
                QTRY_VERIFY(hint->height() >= hint->heightForWidth(hint->width()));
            }
        }

    // Leaving the Address edit with a listener address turns the row into Receive.
    w->selectLayer(1);
    // Layer 1 was a fetched camera until now. The address typed decides which row is shown, not
    // the kind of the layer, which stays Network.
    auto *address = w->findChild<QLineEdit *>("sourceAddress");
    address->setText(receiver::listenerUrl(false, 1991, "cam2", {}));
    emit address->editingFinished();
    QVERIFY(form->isRowVisible(receive));
    QVERIFY(!form->isRowVisible(addressRow));
    QCOMPARE(receive->listener(), address->text());

    // The window goes while the section is shown.
    w->resize(520, 620);
    QCoreApplication::processEvents();
    delete w;
}

void TestReceiverForm::internetAdvice_data()
{
    QTest::addColumn<QString>("listener");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("advice");
    // The advice names this computer, so the expected text is put together from the address found
    // when the test runs.
    const QString lan = receiver::lanAddresses();
    const QString srt = receiver::listenerUrl(true, 9013, QString(), QString());
    const QString rtmp = receiver::listenerUrl(false, 1942, "cam1", QString());
    QTest::newRow("empty") << srt << ""
                           << "Enter the address, or press Find.";
    // Protocol and port come from the listener address: SRT runs over UDP and RTMP over TCP, and
    // forwarding the wrong one in the router would let nothing through.
    QTest::newRow("name, SRT") << srt << "studio.example.org"
                               << QStringLiteral("In the router (or ask the network administrator): forward UDP port "
                                                 "9013 to this computer, %1.")
                                      .arg(lan);
    QTest::newRow("name, RTMP") << rtmp << "studio.example.org"
                                << QStringLiteral("In the router (or ask the network administrator): forward TCP port "
                                                  "1942 to this computer, %1.")
                                       .arg(lan);
    // A private, a shared provider and a link-local address. None can be reached from the
    // internet, so the advice on forwarding a port is replaced by this one.
    for (const char *a : {"192.168.1.10", "100.64.0.1", "169.254.1.1"})
        QTest::newRow(a)
            << srt << QString::fromLatin1(a)
            << "This address is not on the internet. Ask the internet provider for a fixed public IP address.";
}

void TestReceiverForm::internetAdvice()
{
    QFETCH(QString, listener);
    QFETCH(QString, host);
    QFETCH(QString, advice);
    // Declared before parent, so the settings still exist when the dialog is destroyed along with
    // its parent.
    testsupport::MemorySettings settings;
    settings.values.insert("receiver/publicHost", host);
    QWidget parent;
    ReceiverInternet *dialog = ReceiverInternet::open(&parent, &settings, listener);
    QCOMPARE(dialog->findChild<QLabel *>("routerAdvice")->text(), advice);
    // The firewall line is advice only: no button that would start a program.
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        QVERIFY(!b->text().contains(QLatin1String("Firewall")));
    auto *edit = dialog->findChild<QLineEdit *>("publicHost");
    // The spaces around the address are cut before it is stored, as they easily come along when it
    // is pasted.
    edit->setText(QStringLiteral("  203.0.113.9 "));
    emit edit->editingFinished();
    QCOMPARE(settings.values.value("receiver/publicHost").toString(), QStringLiteral("203.0.113.9"));
}

void TestReceiverForm::findAgainstASilentServer()
{
    // The system completes the connection by itself, so the request goes out and then waits, and
    // only the timeout can end it.
    QTcpServer silent; // takes connections and never answers
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    testsupport::MemorySettings settings;
    settings.values.insert("receiver/publicHost", "198.51.100.1");
    // Points the lookup at the local server, so no outside service is asked.
    settings.values.insert(ReceiverInternet::kServiceKey,
                           QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    // Shared with the dialog, which measures its timeout on this clock and not on real time.
    auto clock = std::make_shared<ManualClock>();
    QWidget parent;
    ReceiverInternet *dialog =
        ReceiverInternet::open(&parent, &settings, receiver::listenerUrl(true, 9014, {}, {}), clock);
    auto *find = dialog->findChild<QPushButton *>("findAddress");
    find->click();
    QVERIFY(!find->isEnabled());
    // Real time passes while the clock stands still, so the search must still be running.
    QTest::qWait(400);
    QVERIFY(!find->isEnabled());
    // One millisecond short of the limit. The wait afterwards gives the dialog real time to look
    // at the clock and still find nothing to do; the last millisecond then ends the search.
    clock->advance(ReceiverInternet::kFindTimeoutMs - 1);
    QTest::qWait(300);
    QVERIFY(!find->isEnabled());
    clock->advance(1);
    QTRY_VERIFY_WITH_TIMEOUT(find->isEnabled(), 2000);
    QCOMPARE(dialog->findChild<QLabel *>("routerAdvice")->text(),
             QStringLiteral("The address could not be found. Is this computer on the internet?"));
    // A failed search keeps the address that was there, both in the field and in the settings.
    QCOMPARE(dialog->findChild<QLineEdit *>("publicHost")->text(), QStringLiteral("198.51.100.1"));
    QCOMPARE(settings.values.value("receiver/publicHost").toString(), QStringLiteral("198.51.100.1"));
}

void TestReceiverForm::firewallAdviceStartsNoProgram()
{
    // Every firewall, privilege or shell tool on the path only leaves a mark.
    QTemporaryDir tools;
    const QString mark = tools.filePath(QStringLiteral("started"));
    // Each name gets a script that appends its own name to the mark file. The script names its
    // shell by full path and needs only the built-in echo, so it works with the changed PATH too.
    for (const char *name : {"ufw", "gufw", "firewall-cmd", "iptables", "nft", "netsh", "pkexec", "sudo", "su", "runas",
                             "sh", "bash", "xdg-open"}) {
        QFile tool(tools.filePath(QLatin1String(name)));
        QVERIFY(tool.open(QIODevice::WriteOnly));
        tool.write(QStringLiteral("#!/bin/sh\necho \"$0\" >> '%1'\n").arg(mark).toUtf8());
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    // Replaces the path and does not extend it, so a program looked up by name can only be one of
    // the scripts.
    qputenv("PATH", tools.path().toUtf8());
    testsupport::MemorySettings settings;
    settings.values.insert("receiver/publicHost", "studio.example.org");
    QWidget parent;
    QElapsedTimer opening;
    opening.start();
    ReceiverInternet *dialog = ReceiverInternet::open(&parent, &settings, receiver::listenerUrl(true, 9015, {}, {}));
    const qint64 openMs = opening.elapsed();
    QTest::qWait(300);
    // Results are put into variables first and checked at the end. A failed QVERIFY leaves the
    // function at once, and before PATH is restored that would leave the scripts in place for
    // later tests.
    const QString firewall = dialog->findChild<QLabel *>("firewallAdvice")->text();
    const bool noProcess = dialog->findChildren<QProcess *>().isEmpty();
    dialog->close();
    // Gives a program started on closing the time to leave its mark before the path is put back.
    QTest::qWait(100);
    qputenv("PATH", path);
    QVERIFY2(openMs < 1000, qPrintable(QString::number(openMs))); // nothing blocks the window
    QVERIFY(firewall.contains(QLatin1String("ufw")));
    QVERIFY(noProcess);
    QVERIFY2(!QFile::exists(mark), qPrintable(mark));
}

QTEST_MAIN(TestReceiverForm)
#include "tst_receiverform.moc"
