/*
 * Checks the output settings window against a real database in a temporary folder: what it shows,
 * what it stores and what it reads back. A test may first write a record, then makes the window
 * from the database, finds the controls by object name and works them as an operator would. An
 * edit goes into the window's record, is announced by changed() and is stored protected under
 * "output/external", with a key file that init() places in the same folder. The record type and
 * the helpers for labels and passphrases are also tested without a window. Windows hold a plain
 * pointer to the database, so each must be gone before cleanup().
 */
#include "studio/ui/onair/outputswindow.h"

#include "common/translator.h"
#include "platform/secretstore.h"
#include "studio/app/database.h"
#include "tests/support/loglines.h"
#include "tests/support/nosecretkey.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

class TstOutputsWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void freshStudio();
    void firstSaveStoresTheScreenProtected();
    void readsStoredRates_data();
    void readsStoredRates();
    void goneScreenFallsBack();
    void readingBadRecords_data();
    void readingBadRecords();
    void outputSize_data();
    void outputSize();
    void serverRowsGetPortsAndPassphrases();
    void callerRowOpensItsAddressForEditing_data();
    void callerRowOpensItsAddressForEditing();
    void listenerRowStartsWithAPassphraseAndWarnsWithout();
    void rtmpListenerHasNoReceiverBox();
    void overTheInternetAsksForSetup();
    void setRowSourceEdges();
    void sameScenesRebuildOnce();
    void removedSceneIsShownAndKept();
    void removingTheOnlyRowHidesTheBox();
    void rowStates_data();
    void rowStates();
    void tableEditsAreTrimmedAndSaved();
    void sourceLabels_data();
    void sourceLabels();
    void passphraseAlphabet();
    void unprotectableRecordIsNotStored();
    void unprotectableRecordKeepsTheStoredOne();
    void translated_data();
    void translated();

private:
    // The window takes over the stored record while it is built, so a test that wants a certain
    // record must write it before this call.
    std::unique_ptr<OutputWindow> makeWindow();
    // Columns, as the tests use them: 0 the tick for on, 1 the name, 2 the list with the source, 3
    // the address, 4 the state.
    static QTableWidget *table(OutputWindow *w) { return w->findChild<QTableWidget *>("outputTable"); }
    // The tests ask isHidden() and not isVisible(): in a window that was never shown, isVisible()
    // is false for every child, while isHidden() tells whether the box itself was hidden.
    static QGroupBox *box(OutputWindow *w) { return w->findChild<QGroupBox *>("serverBox"); }
    static QString field(OutputWindow *w, const char *name) { return w->findChild<QLineEdit *>(name)->text(); }

    std::unique_ptr<testsupport::TempDataDir> m_dir;
    std::unique_ptr<Database> m_db;
};

// Each test gets its own folder, key file and database. The path of the key is set before the
// database opens, and a test may point it elsewhere later.
void TstOutputsWindow::init()
{
    m_dir = std::make_unique<testsupport::TempDataDir>();
    qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir->filePath("secret.key")));
    m_db = std::make_unique<Database>();
    QString error;
    QVERIFY2(m_db->open(m_dir->path(), &error), qPrintable(error));
}

// The database is let go before its folder is deleted. Taking the variable away also undoes a path
// that a test has set itself.
void TstOutputsWindow::cleanup()
{
    m_db.reset();
    m_dir.reset();
    qunsetenv("JORV_SECRET_KEY_FILE");
}

std::unique_ptr<OutputWindow> TstOutputsWindow::makeWindow()
{
    return std::make_unique<OutputWindow>(m_db.get());
}

void TstOutputsWindow::freshStudio()
{
    auto w = makeWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("Output settings"));
    QCOMPARE(table(w.get())->rowCount(), 0);
    QCOMPARE(table(w.get())->columnCount(), 5);
    QVERIFY(!w->findChild<QCheckBox *>("screenOn")->isChecked());
    auto *screens = w->findChild<QComboBox *>("screenList");
    // With two or more screens the second one is proposed, otherwise the list stands at its first
    // entry.
    QCOMPARE(screens->currentIndex(), screens->count() >= 2 ? 1 : 0);
    QCOMPARE(w->findChild<QComboBox *>("screenSource")->currentData().toString(), QStringLiteral("program"));
    QCOMPARE(w->findChild<QComboBox *>("resolution")->currentText(), QStringLiteral("As the broadcast"));
    QCOMPARE(w->findChild<QSpinBox *>("videoKbps")->value(), 8000);
    QCOMPARE(w->findChild<QComboBox *>("audioKbps")->currentData().toInt(), 192);
    QCOMPARE(w->findChild<QLabel *>("status")->text(), QStringLiteral("Output is off."));
    QCOMPARE(w->findChild<QPushButton *>("outputToggle")->text(), QStringLiteral("Start output"));
    QVERIFY(box(w.get())->isHidden());
    // Building the window is no edit: the record still equals a default one, even though the
    // screen list already shows a choice.
    QCOMPARE(w->outputs(), ExternalOutputs());
}

// The first edit writes a complete record, including the screen that was only proposed until then.
// The address carries a passphrase, so the record must not be readable in the database.
void TstOutputsWindow::firstSaveStoresTheScreenProtected()
{
    auto w = makeWindow();
    QSignalSpy changed(w.get(), &OutputWindow::changed);
    w->addOutput(QStringLiteral("Hall"), QStringLiteral("srt://0.0.0.0:9300?mode=listener&passphrase=abcdefghjk12"));
    QCOMPARE(changed.count(), 1);
    auto *screens = w->findChild<QComboBox *>("screenList");
    QVERIFY(screens->count() > 0);
    const QString current = screens->currentData().toString(); // the offscreen screen may be unnamed
    QCOMPARE(w->outputs().screen, current);

    const QByteArray stored = m_db->setting("output/external").toByteArray();
    QVERIFY(platform::SecretStore::isProtected(stored));
    // Looks for the word itself in the stored bytes: if the address had been written in clear, it
    // would be there.
    QVERIFY(!stored.contains("passphrase"));
    QCOMPARE(loadExternalOutputs(m_db.get()), w->outputs());
    OutputWindow again(m_db.get());
    // A second window on the same database must arrive at an equal record, which proves that the
    // stored form can be read back in full.
    QCOMPARE(again.outputs(), w->outputs());
}

// The rates are brought into range on reading: video from 500 to 80000, audio from 64 to 320. So
// 100 becomes 500 and 500 becomes 320. For an audio rate such as 64 or 96 the list shows 128,
// while the record keeps the value it had.
void TstOutputsWindow::readsStoredRates_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("audio");
    QTest::addColumn<int>("shownAudio");
    QTest::newRow("low") << R"({"videoKbps":100,"audioKbps":32})" << 500 << 64 << 128;
    QTest::newRow("high") << R"({"videoKbps":90000,"audioKbps":500})" << 80000 << 320 << 320;
    QTest::newRow("unlisted audio") << R"({"audioKbps":96})" << 8000 << 96 << 128;
}

void TstOutputsWindow::readsStoredRates()
{
    QFETCH(QString, json);
    QFETCH(int, video);
    QFETCH(int, audio);
    QFETCH(int, shownAudio);
    m_db->setSetting("output/external", json.toUtf8()); // written in clear by older data
    auto w = makeWindow();
    QCOMPARE(w->outputs().videoKbps, video);
    QCOMPARE(w->outputs().audioKbps, audio);
    QCOMPARE(w->findChild<QSpinBox *>("videoKbps")->value(), video);
    QCOMPARE(w->findChild<QComboBox *>("audioKbps")->currentData().toInt(), shownAudio);
}

// A stored screen that is not connected now must not be lost: the list falls back to its usual
// proposal, but the record keeps the old name and the other screen settings are taken over.
void TstOutputsWindow::goneScreenFallsBack()
{
    m_db->setSetting("output/external", QByteArray(R"({"screen":"HDMI-9 gone","screenOn":true,"screenSource":"preview"})"));
    auto w = makeWindow();
    auto *screens = w->findChild<QComboBox *>("screenList");
    QCOMPARE(screens->currentIndex(), screens->count() >= 2 ? 1 : 0);
    QVERIFY(w->findChild<QCheckBox *>("screenOn")->isChecked());
    QCOMPARE(w->findChild<QComboBox *>("screenSource")->currentData().toString(), QStringLiteral("preview"));
    QCOMPARE(w->outputs().screen, QStringLiteral("HDMI-9 gone")); // kept until the operator picks
}

void TstOutputsWindow::readingBadRecords_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::newRow("not json") << QByteArray("garbage") << 0 << 0;
    QTest::newRow("array") << QByteArray("[1,2]") << 0 << 0;
    QTest::newRow("empty object") << QByteArray("{}") << 0 << 0;
    // Each field is judged alone: the wrong type costs only the network rows, and the height
    // beside them is still read.
    QTest::newRow("network not an array") << QByteArray(R"({"network":{"on":true},"height":720})") << 0 << 720;
    // The object in the list becomes one row with default values, the bare 5 is skipped, hence one
    // row. The height "x" gives 0, and the number 1 does not count as true.
    QTest::newRow("wrong types") << QByteArray(R"({"network":[{"on":"yes","name":3},5],"height":"x","screenOn":1})") << 1 << 0;
}

void TstOutputsWindow::readingBadRecords()
{
    QFETCH(QByteArray, json);
    QFETCH(int, rows);
    QFETCH(int, height);
    const ExternalOutputs o = ExternalOutputs::fromJson(json);
    QCOMPARE(o.network.size(), rows);
    QCOMPARE(o.height, height);
    QVERIFY(!o.screenOn);
    QCOMPARE(o.screenSource, QStringLiteral("program"));
    QCOMPARE(o.videoKbps, 8000);
    QCOMPARE(o.audioKbps, 192);
    // A field of the wrong type falls back to its default, so nothing of "yes" or 3 may be left in
    // the row.
    for (const NetworkOutput &r : o.network)
        QCOMPARE(r, NetworkOutput());
}

void TstOutputsWindow::outputSize_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<QSize>("programme");
    QTest::addColumn<QSize>("expected");
    // Height 0 means no size of its own: the programme size is passed on unchanged.
    QTest::newRow("as the broadcast") << 0 << QSize(1920, 1080) << QSize(1920, 1080);
    QTest::newRow("programme height") << 1080 << QSize(1920, 1080) << QSize(1920, 1080);
    QTest::newRow("720") << 720 << QSize(1920, 1080) << QSize(1280, 720);
    // The width keeps the shape of the programme: 1080 * 1080 / 1920 = 607.5, taken down to the
    // even number 606.
    QTest::newRow("odd width rounds down") << 1080 << QSize(1080, 1920) << QSize(606, 1080);
}

void TstOutputsWindow::outputSize()
{
    QFETCH(int, height);
    QFETCH(QSize, programme);
    QFETCH(QSize, expected);
    ExternalOutputs o;
    o.height = height;
    QCOMPARE(o.outputSize(programme), expected);
}

// Two server rows in a row must not share a port or a passphrase, and the box below the table must
// belong to the row added last.
void TstOutputsWindow::serverRowsGetPortsAndPassphrases()
{
    auto w = makeWindow();
    // Asked before any row exists, since the first free port depends on what else runs on the
    // computer.
    const int first = OutputWindow::freeServerPort({});
    w->addFromMenu(OutputWindow::AddServer);
    w->addFromMenu(OutputWindow::AddServer);
    const QList<NetworkOutput> rows = w->outputs().network;
    QCOMPARE(rows.size(), 2);
    QStringList passphrases;
    QList<int> ports;
    for (const NetworkOutput &row : rows) {
        const QUrl url(row.address);
        ports.append(url.port());
        QVERIFY(row.address.startsWith(QStringLiteral("srt://0.0.0.0:%1?mode=listener&passphrase=").arg(url.port())));
        QVERIFY(row.address.endsWith(QLatin1String("&pbkeylen=16")));
        QCOMPARE(row.name, QStringLiteral("Server %1").arg(url.port()));
        const QString pass = QUrlQuery(url).queryItemValue("passphrase", QUrl::FullyDecoded);
        QCOMPARE(pass.size(), 16);
        // The leading :: is needed because this class has a test of the same name, which would
        // hide the free function.
        for (QChar c : pass)
            QVERIFY(::passphraseAlphabet().contains(c));
        passphrases.append(pass);
    }
    QCOMPARE(ports.at(0), first);
    QVERIFY(ports.at(1) > ports.at(0));
    // The exact second port is compared only if the first one is the usual start and 9102 is free
    // too; another program may hold either of them.
    if (first == OutputWindow::kFirstServerPort && OutputWindow::freeServerPort(rows.mid(0, 1)) == 9102)
        QCOMPARE(ports.at(1), 9102);
    QVERIFY(passphrases.at(0) != passphrases.at(1));

    // The second row is selected: the box hands out its address, password and link.
    QCOMPARE(table(w.get())->currentRow(), 1);
    QVERIFY(!box(w.get())->isHidden());
    // The host part differs from computer to computer, so only the port at the end is compared.
    QVERIFY(field(w.get(), "receiverAddress").endsWith(QStringLiteral(":%1").arg(ports.at(1))));
    QCOMPARE(field(w.get(), "receiverPassword"), passphrases.at(1));
    // The label keeps its link as a property, so the link can be compared without decoding the
    // picture.
    const QString link = w->findChild<QLabel *>("receiverQr")->property("link").toString();
    QCOMPARE(link, field(w.get(), "receiverAddress") + "?passphrase=" + passphrases.at(1));
    QVERIFY(w->findChild<QLabel *>("passphraseWarning")->isHidden());

    const QImage qr = w->findChild<QLabel *>("receiverQr")->pixmap().toImage();
    QCOMPARE(qr.size(), QSize(96, 96));
    // The corner belongs to the white margin around the code; the loops then stop at the first
    // black pixel, which proves that the picture is not blank.
    QCOMPARE(qr.pixelColor(0, 0), QColor(Qt::white));
    bool dark = false;
    for (int y = 0; y < qr.height() && !dark; ++y)
        for (int x = 0; x < qr.width() && !dark; ++x)
            dark = qr.pixelColor(x, y) == QColor(Qt::black);
    QVERIFY(dark);
    w->findChild<QPushButton *>("copyPassword")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), passphrases.at(1));
    w->findChild<QPushButton *>("copyAddress")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), field(w.get(), "receiverAddress"));
}

// An address that sends to somebody else needs the operator to fill in the target, so its cell
// opens for typing. A listener or server row comes with a complete address and stays closed.
void TstOutputsWindow::callerRowOpensItsAddressForEditing_data()
{
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("editing");
    QTest::newRow("SRT caller") << int(OutputWindow::AddSrtCaller) << true;
    QTest::newRow("UDP") << int(OutputWindow::AddUdp) << true;
    QTest::newRow("RTMP") << int(OutputWindow::AddRtmp) << true;
    QTest::newRow("SRT listener") << int(OutputWindow::AddSrtListener) << false;
    QTest::newRow("server") << int(OutputWindow::AddServer) << false;
}

void TstOutputsWindow::callerRowOpensItsAddressForEditing()
{
    QFETCH(int, entry);
    QFETCH(bool, editing);
    auto w = makeWindow();
    w->show();
    w->addFromMenu(entry);
    QTableWidget *t = table(w.get());
    QCOMPARE(t->currentRow(), 0);
    // The address cell is the current one in either case; only the open editor makes the
    // difference.
    QCOMPARE(t->currentColumn(), 3);
    // A table puts the editor of a cell into its viewport, so a line edit found there means that
    // typing can start.
    QCOMPARE(t->viewport()->findChild<QLineEdit *>() != nullptr, editing); // the cell's editor
}

void TstOutputsWindow::listenerRowStartsWithAPassphraseAndWarnsWithout()
{
    auto w = makeWindow();
    w->addFromMenu(OutputWindow::AddSrtListener);
    const NetworkOutput row = w->outputs().network.value(0);
    QCOMPARE(row.name, QStringLiteral("SRT"));
    QVERIFY(row.address.startsWith(QLatin1String("srt://0.0.0.0:9000?mode=listener&passphrase=")));
    auto *warning = w->findChild<QLabel *>("passphraseWarning");
    QVERIFY(warning->isHidden());

    // The operator takes the passphrase out of the address.
    table(w.get())->item(0, 3)->setText(QStringLiteral(" srt://0.0.0.0:9000?mode=listener "));
    QCOMPARE(w->outputs().network.value(0).address, QStringLiteral("srt://0.0.0.0:9000?mode=listener"));
    QVERIFY(!box(w.get())->isHidden());
    QVERIFY(!warning->isHidden());
    auto *password = w->findChild<QLineEdit *>("receiverPassword");
    QVERIFY(password->text().isEmpty());
    QCOMPARE(password->placeholderText(), QStringLiteral("None: anyone can connect"));
    const QString link = w->findChild<QLabel *>("receiverQr")->property("link").toString();
    // Without a passphrase the link ends at the port, with no empty passphrase part behind it.
    QVERIFY(!link.contains("?passphrase="));
    QVERIFY(link.endsWith(":9000"));

    // SRT asks for at least 10 characters: "short" has 5 and keeps the warning, "longenough1" has
    // 11 and removes it.
    table(w.get())->item(0, 3)->setText(QStringLiteral("srt://0.0.0.0:9000?mode=listener&passphrase=short"));
    QVERIFY(!warning->isHidden());
    table(w.get())->item(0, 3)->setText(QStringLiteral("srt://0.0.0.0:9000?mode=listener&passphrase=longenough1"));
    QVERIFY(warning->isHidden());
}

// The row is selected and its address listens, yet the box stays away: it is meant for SRT
// receivers, not for every listening address.
void TstOutputsWindow::rtmpListenerHasNoReceiverBox()
{
    auto w = makeWindow();
    w->addOutput(QStringLiteral("Local"), QStringLiteral("rtmp://0.0.0.0:1936/live/x"));
    QCOMPARE(table(w.get())->currentRow(), 0);
    QVERIFY(box(w.get())->isHidden());
}

void TstOutputsWindow::overTheInternetAsksForSetup()
{
    auto w = makeWindow();
    w->addOutput(QStringLiteral("S"), QStringLiteral("srt://0.0.0.0:9150?mode=listener"));
    auto *internetSetup = w->findChild<QPushButton *>("internetSetup");
    QVERIFY(internetSetup->isHidden());
    auto *where = w->findChild<QComboBox *>("serverWhere");
    where->setCurrentIndex(1);
    // Qt sends activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // signal is sent by hand.
    emit where->activated(1);
    // With no public host yet, the setup opens by itself for the row's port.
    auto *setup = w->findChild<QDialog *>("receiverInternetDialog");
    QVERIFY(setup);
    QVERIFY(setup->isVisible());
    QVERIFY(m_db->setting("receiver/internet").toBool());
    QVERIFY(!internetSetup->isHidden());
    // Until a public host is known, a text in brackets holds its place in the address; the port is
    // already that of the row.
    QCOMPARE(field(w.get(), "receiverAddress"), QStringLiteral("srt://(internet address):9150"));

    // The host typed there reaches the box when the setup is closed.
    auto *host = setup->findChild<QLineEdit *>("publicHost");
    QVERIFY(host);
    host->setText(QStringLiteral(" studio.example.org "));
    // Closing takes the host over without its blanks, so the address in the box must have changed
    // as soon as close() returns.
    QVERIFY(setup->close());
    QCOMPARE(field(w.get(), "receiverAddress"), QStringLiteral("srt://studio.example.org:9150"));
    // The dialog is deleted through the event loop after it closes, so its absence has to be
    // waited for.
    QTRY_VERIFY(!w->findChild<QDialog *>("receiverInternetDialog"));

    // The index of the list is still 1 here; the window goes by the number the signal carries.
    emit where->activated(0);
    QVERIFY(!w->findChild<QDialog *>("receiverInternetDialog"));
    QVERIFY(internetSetup->isHidden());
    QVERIFY(!field(w.get(), "receiverAddress").contains("example"));

    // The key opens it again; the window can go while it is open.
    emit where->activated(1);
    // The host is known by now, so choosing the internet opens nothing by itself; only the key
    // does.
    QVERIFY(!w->findChild<QDialog *>("receiverInternetDialog"));
    internetSetup->click();
    QVERIFY(w->findChild<QDialog *>("receiverInternetDialog"));
    // The window is destroyed with the dialog still open. Reaching the end of the test without a
    // crash is what is checked.
    w.reset();
}

void TstOutputsWindow::setRowSourceEdges()
{
    auto w = makeWindow();
    w->setScenes({{4, QStringLiteral("News")}});
    for (int i = 0; i < 3; ++i)
        w->addOutput(QStringLiteral("R%1").arg(i), QStringLiteral("udp://127.0.0.1:500%1").arg(i));
    // Row -1 is the screen. Its record takes the scene, while its list goes on showing Program.
    w->setRowSource(-1, QStringLiteral("scene:4"));
    QCOMPARE(w->outputs().screenSource, QStringLiteral("scene:4"));
    QCOMPARE(w->findChild<QComboBox *>("screenSource")->currentText(), QStringLiteral("Program"));

    w->setRowSource(1, QStringLiteral("scene:4"));
    QCOMPARE(w->outputs().network.at(1).source, QStringLiteral("scene:4"));
    // The list lives in the cell, and a rebuilt table would replace it. The pointer is used again
    // further down, which holds because the call in between causes no rebuild.
    auto *sends = qobject_cast<QComboBox *>(table(w.get())->cellWidget(1, 2));
    QCOMPARE(sends->currentText(), QStringLiteral("Scene: News"));

    QSignalSpy changed(w.get(), &OutputWindow::changed);
    const ExternalOutputs before = w->outputs();
    const int refreshes = w->refreshCount();
    // There are only the rows 0 to 2, so row 7 must change no record, send no signal and rebuild
    // nothing.
    w->setRowSource(7, QStringLiteral("preview"));
    QCOMPARE(w->outputs(), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(w->refreshCount(), refreshes);

    // Picking in a row's list writes that row.
    sends->setCurrentIndex(sends->findData("preview"));
    QCOMPARE(w->outputs().network.at(1).source, QStringLiteral("preview"));
    QCOMPARE(changed.count(), 1);
}

// Lists of scenes are compared by content: the same list again costs no rebuild, while a new name
// counts as a change even when the number is the same (2, from "B" to "C").
void TstOutputsWindow::sameScenesRebuildOnce()
{
    auto w = makeWindow();
    const QList<SceneChoice> scenes{{1, QStringLiteral("A")}, {2, QStringLiteral("B")}};
    const int before = w->refreshCount();
    w->setScenes(scenes);
    w->setScenes(scenes);
    QCOMPARE(w->refreshCount(), before + 1);
    w->setScenes({{1, QStringLiteral("A")}, {2, QStringLiteral("C")}});
    QCOMPARE(w->refreshCount(), before + 2);
}

// A row keeps the source it was given when the scene disappears. The list says so openly, and the
// record still holds "scene:3" where a silent change to Program would send another picture.
void TstOutputsWindow::removedSceneIsShownAndKept()
{
    auto w = makeWindow();
    w->setScenes({{3, QStringLiteral("Studio")}});
    w->addOutput(QStringLiteral("A"), QStringLiteral("udp://127.0.0.1:5000"));
    w->setRowSource(0, QStringLiteral("scene:3"));
    w->setScenes({});
    auto *sends = qobject_cast<QComboBox *>(table(w.get())->cellWidget(0, 2));
    QCOMPARE(sends->currentText(), QStringLiteral("Scene that was removed"));
    QCOMPARE(w->outputs().network.at(0).source, QStringLiteral("scene:3"));
}

void TstOutputsWindow::removingTheOnlyRowHidesTheBox()
{
    auto w = makeWindow();
    w->addFromMenu(OutputWindow::AddServer);
    QVERIFY(!box(w.get())->isHidden());
    // Works on the current row, which is the one just added. The removal is stored too, as the
    // read from the database at the end shows.
    w->findChild<QPushButton *>("removeOutput")->click();
    QCOMPARE(w->outputs().network.size(), 0);
    QCOMPARE(table(w.get())->rowCount(), 0);
    QVERIFY(box(w.get())->isHidden());
    QCOMPARE(loadExternalOutputs(m_db.get()).network.size(), 0);
}

// State 1 is connecting, 2 sending, 3 stopping and 4 failed. In state 1 the address decides the
// words: a listener waits for a receiver, a caller connects. Stopping already reads "Off" in grey.
void TstOutputsWindow::rowStates_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    const QColor grey(170, 176, 184);
    QTest::newRow("listener connecting") << "srt://0.0.0.0:9000?mode=listener" << 1 << "Waiting for the receiver..." << grey;
    QTest::newRow("caller connecting") << "srt://10.0.0.2:9000" << 1 << "Connecting..." << grey;
    QTest::newRow("sending") << "udp://10.0.0.2:5000" << 2 << "Sending" << QColor(20, 200, 90);
    QTest::newRow("failed") << "udp://10.0.0.2:5000" << 4 << "Failed" << QColor(232, 32, 46);
    QTest::newRow("stopping") << "udp://10.0.0.2:5000" << 3 << "Off" << grey;
}

void TstOutputsWindow::rowStates()
{
    QFETCH(QString, address);
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    auto w = makeWindow();
    w->addOutput(QStringLiteral("A"), address);
    w->setRunning(true);
    QCOMPARE(w->findChild<QPushButton *>("outputToggle")->text(), QStringLiteral("Stop output"));
    QCOMPARE(w->findChild<QPushButton *>("outputToggle")->property("lit").toBool(), true);
    w->setRowState(0, state, QStringLiteral("detail words"));
    w->setRowState(5, 2, QString()); // no such row: nothing to show
    // The pointer is read again after setRunning(false), so a state must change the cell in place
    // and not build the table anew.
    QTableWidgetItem *cell = table(w.get())->item(0, 4);
    QCOMPARE(cell->text(), text);
    QCOMPARE(cell->foreground().color(), color);
    QCOMPARE(cell->toolTip(), QStringLiteral("detail words"));
    QCOMPARE(w->outputs().network.at(0).address, address); // a state is no edit

    QSignalSpy toggle(w.get(), &OutputWindow::toggleRequested);
    w->findChild<QPushButton *>("outputToggle")->click();
    QCOMPARE(toggle.count(), 1);
    w->setRunning(false);
    // Stopping the output clears the state of the row, although nobody set a new state for it.
    QCOMPARE(cell->text(), QStringLiteral("Off"));
    QCOMPARE(w->findChild<QPushButton *>("outputToggle")->text(), QStringLiteral("Start output"));
}

void TstOutputsWindow::tableEditsAreTrimmedAndSaved()
{
    auto w = makeWindow();
    w->addOutput(QString(), QStringLiteral("udp://10.0.0.2:5000"));
    QSignalSpy changed(w.get(), &OutputWindow::changed);
    table(w.get())->item(0, 1)->setText(QStringLiteral("  Hall  "));
    table(w.get())->item(0, 0)->setCheckState(Qt::Unchecked);
    // One signal for the name and one for the tick: each edit is announced once, also when
    // trimming changes the text again.
    QCOMPARE(changed.count(), 2);
    const NetworkOutput row = w->outputs().network.at(0);
    QCOMPARE(row.name, QStringLiteral("Hall"));
    QVERIFY(!row.on);
    QCOMPARE(loadExternalOutputs(m_db.get()).network.value(0), row);

    // Screen and quality controls write the record too.
    w->findChild<QComboBox *>("resolution")->setCurrentIndex(4); // 1280 x 720
    w->findChild<QSpinBox *>("videoKbps")->setValue(6000);
    // The entry at index 4 is 320, as the stored record shows below.
    w->findChild<QComboBox *>("audioKbps")->setCurrentIndex(4);
    w->findChild<QCheckBox *>("screenOn")->setChecked(true);
    // Read from the database and not from the window, so a control that changed only the window
    // would be noticed.
    const ExternalOutputs o = loadExternalOutputs(m_db.get());
    QCOMPARE(o.height, 720);
    QCOMPARE(o.videoKbps, 6000);
    QCOMPARE(o.audioKbps, 320);
    QVERIFY(o.screenOn);
}

// The part after "scene:" is looked up among the numbers of the scenes. A number not in the list
// and a text that is no number both count as a removed scene, and any other unknown source is
// shown as Program.
void TstOutputsWindow::sourceLabels_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("label");
    QTest::newRow("program") << "program" << "Program";
    QTest::newRow("preview") << "preview" << "Preview";
    QTest::newRow("scene") << "scene:2" << "Scene: Interview";
    QTest::newRow("removed scene") << "scene:9" << "Scene that was removed";
    QTest::newRow("not a number") << "scene:x" << "Scene that was removed";
    QTest::newRow("other") << "whatever" << "Program";
}

void TstOutputsWindow::sourceLabels()
{
    QFETCH(QString, source);
    QFETCH(QString, label);
    QCOMPARE(sourceLabel(source, {{1, "Opening"}, {2, "Interview"}}), label);
}

void TstOutputsWindow::passphraseAlphabet()
{
    const QString alphabet = ::passphraseAlphabet();
    // 26 small letters, 26 capitals and 10 digits make 62; without the seven that are easily
    // confused (i, l, o, 0, 1, I, O) 55 are left.
    QCOMPARE(alphabet.size(), 55);
    for (QChar c : QStringLiteral("ilo01IO"))
        QVERIFY(!alphabet.contains(c));
    // A set drops repeated characters, so the same size proves that none stands in the alphabet
    // twice.
    QCOMPARE(QSet<QChar>(alphabet.begin(), alphabet.end()).size(), 55);
    QCOMPARE(randomPassphrase(16).size(), 16);
}

void TstOutputsWindow::unprotectableRecordIsNotStored()
{
    // No folder can be made under /proc, so no key can be written and protecting the record fails.
    // This replaces the path from init() before the window exists.
    qputenv("JORV_SECRET_KEY_FILE", "/proc/no-such-folder/secret.key");
    auto w = makeWindow();
    w->addFromMenu(OutputWindow::AddServer);
    QVERIFY(!w->findChild<QLabel *>("storeWarning")->isHidden());
    // Nothing at all is stored, because the record holds a passphrase and must not be written in
    // clear.
    QVERIFY(m_db->setting("output/external").isNull());
    QCOMPARE(w->outputs().network.size(), 1); // kept for this run
}

// A failed store must not damage the good record from before. The first row is stored with a
// working key, the second is added while there is none.
void TstOutputsWindow::unprotectableRecordKeepsTheStoredOne()
{
    auto w = makeWindow();
    w->addOutput(QStringLiteral("Hall"), QStringLiteral("srt://0.0.0.0:9300?mode=listener&passphrase=abcdefghjk12"));
    const ExternalOutputs before = w->outputs();
    const QByteArray stored = m_db->setting("output/external").toByteArray();
    {
        // The key is missing only inside this block; after it the window made at the end can read
        // the protected record again.
        testsupport::NoSecretKey noKey;
        QVERIFY(noKey.isValid());
        testsupport::LogLines log(testsupport::LogLines::Levels::Shown);
        // Empties the list, so the lines taken later come from adding the second row alone.
        log.taken(); // what was logged before the test
        w->addOutput(QStringLiteral("Foyer"),
                     QStringLiteral("srt://0.0.0.0:9301?mode=listener&passphrase=mnpqrstuvw34"));
        // Refused: the record stored before stays, and the window and the event log say so.
        QVERIFY(!w->findChild<QLabel *>("storeWarning")->isHidden());
        QCOMPARE(m_db->setting("output/external").toByteArray(), stored);
        const QStringList lines = log.taken().filter("Outputs: ");
        QVERIFY(!lines.isEmpty()); // one a store that was tried
        for (const QString &line : lines) {
            // The line starts with its level, tells that the earlier settings are kept and names
            // the folder of the missing key.
            QVERIFY2(line.startsWith("2 Outputs: The output settings were not stored, the ones stored before are "
                                     "kept: ")
                         && line.contains(noKey.folder()),
                     qPrintable(line));
            // The log may give the reason but never the passphrase of the row that was refused.
            QVERIFY(!line.contains("mnpqrstuvw34"));
        }
    }
    OutputWindow again(m_db.get());
    // The window in use has both rows, but a new one knows only the first, the last that could be
    // stored.
    QCOMPARE(again.outputs(), before);
}

void TstOutputsWindow::translated_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::newRow("ru") << "ru" << QStringLiteral("Настройки вывода") << QStringLiteral("Вывод выключен.");
    QTest::newRow("hy") << "hy" << QStringLiteral("Արտածման կարգավորումներ") << QStringLiteral("Արտածումն անջատված է։");
}

void TstOutputsWindow::translated()
{
    QFETCH(QString, code);
    QFETCH(QString, title);
    QFETCH(QString, status);
    Translator translator;
    QVERIFY(translator.load(code));
    // The translator is installed only while the window is built. Its texts are set at that moment
    // and stay translated, while a label asked for after the removal comes in English again.
    QCoreApplication::installTranslator(&translator);
    auto w = makeWindow();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(w->windowTitle(), title);
    QCOMPARE(w->findChild<QLabel *>("status")->text(), status);
    QCOMPARE(sourceLabel("scene:9", {}), QStringLiteral("Scene that was removed")); // translator gone again
}

QTEST_MAIN(TstOutputsWindow)
#include "tst_outputswindow.moc"
