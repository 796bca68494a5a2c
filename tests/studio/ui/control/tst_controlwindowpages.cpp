// The control window's frame and pages: what a fresh database opens on and
// stores at start-up, the switchers page's stored choices, the status lines,
// the PTZ camera list and the audio input rows.
#include "platform/secretstore.h"
#include "studio/app/database.h"
#include "studio/control/remoteserver.h"
#include "studio/ui/control/controlwindow.h"
#include "tests/support/freeport.h"
#include "tests/support/tempdatadir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

// Gives each test a ControlWindow over a database in a temporary directory. The order of the
// members matters: the window holds a pointer to the database, and the database lives in the
// directory, so they are built from top to bottom and destroyed from bottom to top. Settings
// passed in stand for what an earlier run left behind, and the helpers then read the database back
// or reach into the window's pages to see what it made of them.
struct Control
{
    testsupport::TempDataDir dir;
    Database db;
    std::unique_ptr<ControlWindow> window;
    // Evaluated before the constructor body sets the variable, so the first fixture sees true and
    // a second one, built while the first lives, sees false. The destructor unsets the variable
    // just for the owner; otherwise the inner fixture would take the key away from the outer one.
    bool ownKey = !qEnvironmentVariableIsSet("JORV_SECRET_KEY_FILE"); // a second window shares the first one's
    explicit Control(const QHash<QString, QByteArray> &settings = {})
    {
        // Has to come before the window is made, because its start-up already protects a fresh PIN
        // with this key.
        if (ownKey)
            qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(dir.filePath("secret.key")));
        QVERIFY(db.open(dir.path(), nullptr));
        // Written before the window exists: it picks up its stored choices while it is being
        // constructed.
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            db.setSetting(it.key(), it.value());
        window = std::make_unique<ControlWindow>(&db);
    }
    ~Control()
    {
        if (ownKey)
            qunsetenv("JORV_SECRET_KEY_FILE");
    }
    QJsonObject object(const QString &key) const
    {
        // A missing key, or text that is not a JSON object, comes back as an empty object, so a
        // test can poll isEmpty() until the key is stored.
        return QJsonDocument::fromJson(db.setting(key).toByteArray()).object();
    }
    // The row is both the place in the page list and the index in the stack, so the ControlWindow
    // page constants can be passed directly.
    QWidget *page(int row) const { return window->findChild<QStackedWidget *>()->widget(row); }
    // Compares the whole text and returns the first match on the page, or null when there is none.
    // With several equal buttons the caller gets the first one.
    template <typename T>
    T *widgetWithText(int row, const QString &text) const
    {
        for (T *w : page(row)->findChildren<T *>())
            if (w->text() == text)
                return w;
        return nullptr;
    }
    // Told apart from the page's other line edits by its placeholder, so a changed placeholder
    // makes this return null.
    QLineEdit *password() const
    {
        for (QLineEdit *e : page(ControlWindow::SwitchersPage)->findChildren<QLineEdit *>())
            if (e->placeholderText() == "Password")
                return e;
        return nullptr;
    }
    // Tests pick from this list by position, so a spin box added earlier on a page shifts their
    // indexes.
    QList<QSpinBox *> spins(int row) const { return page(row)->findChildren<QSpinBox *>(); }
};

QByteArray json(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// A port free on every address, as the remote server listens; another
// program may still take it before the server does.
int freePort()
{
    return testsupport::freeTcpPort();
}

} // namespace

class TestControlWindowPages : public QObject
{
    Q_OBJECT
private slots:
    // Nothing is stored beforehand, so the values checked here are the window's own defaults,
    // first on screen and then as written to the database.
    void freshDatabase()
    {
        Control c;
        QCOMPARE(c.window->size(), QSize(980, 640));
        QCOMPARE(c.window->windowTitle(), "Control");
        auto *pages = c.window->findChild<QListWidget *>("pages");
        QStringList rows;
        for (int i = 0; i < pages->count(); ++i)
            rows.append(pages->item(i)->text());
        QCOMPARE(rows,
                 (QStringList{"MIDI and buttons", "PTZ cameras", "Tally", "Audio inputs", "Remote control",
                              "Switchers and panels", "Hardware", "IP, GPI and timecode"}));
        QCOMPARE(pages->currentRow(), 0);
        QCOMPARE(c.window->findChild<QStackedWidget *>()->currentIndex(), 0);
        QCOMPARE(c.window->findChild<QFrame *>("sidebar")->width(), 176);
        auto *table = c.window->findChild<QTableWidget *>();
        QCOMPARE(table->rowCount(), 110);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), "Action");
        QCOMPARE(table->horizontalHeaderItem(2)->text(), "");
        QCOMPARE(table->horizontalHeaderItem(3)->text(), "");
        QCOMPARE(table->item(0, 0)->text(), "Cut");
        // Has to move the list selection and the stack together; the two checks below would catch
        // one of them lagging behind.
        c.window->showPage(ControlWindow::TallyPage);
        QCOMPARE(pages->currentRow(), 2);
        QCOMPARE(c.window->findChild<QStackedWidget *>()->currentIndex(), 2);

        // The apply operations stored their keys with the defaults.
        QCOMPARE(c.object("control/tally"), (QJsonObject{{"enabled", false}, {"host", ""}, {"port", 5727}}));
        const QJsonObject remote = c.object("control/remote");
        QCOMPARE(remote.value("enabled"), QJsonValue(false));
        QCOMPARE(remote.value("port").toInt(), 8740);
        const QString pin = c.window->remotePin();
        // Six digits without a leading zero, so the PIN keeps its length when it is handled as a
        // number: 100000 to 999999.
        QVERIFY(QRegularExpression("^[1-9][0-9]{5}$").match(pin).hasMatch());
        // Two halves of one rule: the stored text does not show the PIN, and the same key file
        // turns it back into the PIN the window reports.
        QVERIFY(!remote.value("pin").toString().contains(pin));
        QCOMPARE(platform::SecretStore::unprotectText(remote.value("pin").toString()), pin);
        const QJsonObject panels = c.object("control/panels");
        QCOMPARE(panels.value("atem"), QJsonValue(false));
        QCOMPARE(panels.value("atemHost").toString(), "");
        QCOMPARE(panels.value("atemMode").toInt(), 0);
        QCOMPARE(panels.value("switcherPort").toInt(), 8023);
        QCOMPARE(panels.value("switcherModel").toInt(), 0);
        const char *kinds[] = {"tsl", "ross", "skaarhoj", "commands"};
        const int ports[] = {8900, 7788, 9923, 8722};
        // The two arrays are paired by index, so i = 1 expects "ross" to be off on port 7788. The
        // whole object is compared, which means an additional member would fail too.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(panels.value(kinds[i]).toObject(), (QJsonObject{{"on", false}, {"port", ports[i]}}));
        // The signal links start on the first turn of the event loop.
        QTRY_VERIFY(!c.object("control/signals").isEmpty());
        // Read again after the wait, as the object was still allowed to be empty before it.
        const QJsonObject signalLinks = c.object("control/signals");
        QCOMPARE(signalLinks.value("nmos"), QJsonValue(false));
        QCOMPARE(signalLinks.value("nmosPort").toInt(), 8770);
        QCOMPARE(signalLinks.value("gpoPort").toInt(), 9911);
        QCOMPARE(signalLinks.value("gpo").toArray(), (QJsonArray{0, 0, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(signalLinks.value("ltcRate").toDouble(), 25.0);
        QCOMPARE(signalLinks.value("recordTc").toInt(), 0);
        // QUuid gives a null id for text it cannot parse, so this checks that a well-formed id was
        // stored, without knowing its value.
        QVERIFY(!QUuid::fromString(signalLinks.value("nodeId").toString()).isNull());
        QVERIFY(c.password()->isEnabled());
        // The second argument is the fallback for a key that does not exist. Getting it back shows
        // that start-up wrote nothing under control/midi.
        QCOMPARE(c.db.setting("control/midi", QStringLiteral("absent")).toString(), "absent");
        QCOMPARE(c.window->linkStatusText("atem"), "Off: turn it on on the Switchers and panels page");
        QCOMPARE(c.window->linkStatusText("ptz"), "Off: add a camera on the PTZ cameras page");
        QCOMPARE(c.window->linkStatusText("mos"), "Newsroom, MOS link");
        // An unknown link name gives an empty line.
        QCOMPARE(c.window->linkStatusText("other"), "");
    }

    // Each row stores just the members it is about and leaves the others to their defaults. Model
    // 1 without a port gets 62000 and no password, while a stored port of 9000 is kept. ATEM mode
    // 5 falls back to 0, and the row with mode 2 shows that a known mode is not reset along with
    // it.
    void storedSwitcherChoices_data()
    {
        QTest::addColumn<QJsonObject>("panels");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("password");
        QTest::addColumn<int>("storedAtemMode");
        QTest::newRow("Panasonic without a port") << QJsonObject{{"switcherModel", 1}} << 62000 << false << 0;
        QTest::newRow("Roland with its port") << QJsonObject{{"switcherPort", 9000}} << 9000 << true << 0;
        QTest::newRow("an unknown ATEM mode") << QJsonObject{{"atemMode", 5}} << 8023 << true << 0;
        QTest::newRow("both ways") << QJsonObject{{"atemMode", 2}} << 8023 << true << 2;
    }
    void storedSwitcherChoices()
    {
        QFETCH(QJsonObject, panels);
        QFETCH(int, port);
        QFETCH(bool, password);
        QFETCH(int, storedAtemMode);
        // Constructing the window also writes the settings back, so the values read below are the
        // corrected ones and not the ones passed in.
        Control c({{"control/panels", json(panels)}});
        const QJsonObject stored = c.object("control/panels");
        QCOMPARE(stored.value("switcherPort").toInt(), port);
        QCOMPARE(stored.value("atemMode").toInt(), storedAtemMode);
        auto *passwordField = c.password();
        QCOMPARE(passwordField->echoMode(), QLineEdit::Password);
        QCOMPARE(passwordField->isEnabled(), password);
    }

    void choosingPanasonicResetsThePort()
    {
        Control c;
        // The second combo box and the first spin box of the page, by position: the model and the
        // switcher port.
        auto *model = c.page(ControlWindow::SwitchersPage)->findChildren<QComboBox *>().at(1);
        auto *port = c.spins(ControlWindow::SwitchersPage).at(0);
        // Neither model's default, so the 62000 below can come just from the choice of model.
        port->setValue(9000);
        model->setCurrentIndex(1);
        // Qt emits activated() for a user's choice and not for setCurrentIndex(), so the test
        // emits it itself to run the handler.
        emit model->activated(1);
        QCOMPARE(port->value(), 62000);
        QCOMPARE(c.object("control/panels").value("switcherPort").toInt(), 62000);
        QCOMPARE(c.object("control/panels").value("switcherModel").toInt(), 1);
    }

    void passwordIsStoredProtected()
    {
        Control c;
        // The last word is the password; the address and the port stand before it.
        c.window->testCommand("switcher 0 127.0.0.1 1 0 s3cret");
        const QString stored = c.object("control/panels").value("switcherPassword").toString();
        QVERIFY(!stored.contains("s3cret"));
        QCOMPARE(platform::SecretStore::unprotectText(stored), "s3cret");
        // A second window with its own database, given nothing but the stored panels object. It
        // can read the password because it shares the key file of c, which must therefore outlive
        // it.
        Control again({{"control/panels", json(c.object("control/panels"))}});
        QCOMPARE(again.password()->text(), "s3cret");
    }

    void panelStatusLines()
    {
        Control c;
        QTcpServer other;
        // Port 0 lets the system choose, and keeping the socket open makes that port busy for the
        // panel listener below.
        QVERIFY(other.listen(QHostAddress::AnyIPv4, 0));
        const int free = freePort();
        const int held = other.serverPort();
        // The number after panelon is the listener's index in the order tsl, ross, skaarhoj,
        // commands: 3 is "commands" on the held port, 1 is "ross" on the free one.
        c.window->testCommand(QStringLiteral("panelon 3 %1").arg(held));
        c.window->testCommand(QStringLiteral("panelon 1 %1").arg(free));
        auto *page = c.page(ControlWindow::SwitchersPage);
        QLabel *busy = nullptr;
        QLabel *listening = nullptr;
        // Finds the two status labels by their text, as they have no names to look up. Both must
        // be present at once, so one listener's failure may not overwrite the other's line.
        for (QLabel *l : page->findChildren<QLabel *>()) {
            if (l->text().startsWith("Port is busy: "))
                busy = l;
            if (l->text() == "Listening")
                listening = l;
        }
        QVERIFY(busy && listening);
        QCOMPARE(busy->styleSheet(), "color: #e8202e;");
        QCOMPARE(listening->styleSheet(), "color: #14c85a;");
        QCOMPARE(c.window->linkStatusText("ross"), QStringLiteral("Listening on port %1").arg(free));
        // A listener that could not take its port counts as off in this line; the reason is shown
        // on the page itself.
        QCOMPARE(c.window->linkStatusText("commands"), "Off: turn it on on the Switchers and panels page");
        const QJsonObject stored = c.object("control/panels");
        QCOMPARE(stored.value("ross").toObject(), (QJsonObject{{"on", true}, {"port", free}}));
        // Freed and applied again: listening.
        other.close();
        // The same command with the same port must try to listen again, although nothing in the
        // settings has changed since the failure.
        c.window->testCommand(QStringLiteral("panelon 3 %1").arg(held));
        QCOMPARE(c.window->linkStatusText("commands"), QStringLiteral("Listening on port %1").arg(held));
    }

    void ptzCameraList()
    {
        // The first camera has no port or protocol, and the second element is a number instead of
        // an object. Neither may make the list fail to load.
        Control c({{"control/ptz", R"([{"name":"Left","host":"127.0.0.1"},7])"}});
        auto *page = c.page(ControlWindow::PtzPage);
        auto *choice = page->findChildren<QComboBox *>().at(0);
        auto *protocol = page->findChildren<QComboBox *>().at(1);
        auto *port = page->findChild<QSpinBox *>();
        QCOMPARE(choice->count(), 2); // a damaged element is a camera with empty fields
        // The stored camera named no port, so this is the default for protocol 0.
        QCOMPARE(port->value(), 52381);
        c.widgetWithText<QPushButton>(ControlWindow::PtzPage, "Add camera")->click();
        QCOMPARE(choice->count(), 3);
        QCOMPARE(choice->currentText(), "Camera 3");
        protocol->setCurrentIndex(2);
        // Emitted by hand, as setCurrentIndex() alone does not count as a user's choice. Protocol
        // 2 replaces the port with its own default, 80.
        emit protocol->activated(2);
        QCOMPARE(port->value(), 80);
        QJsonArray stored = QJsonDocument::fromJson(c.db.setting("control/ptz").toByteArray()).array();
        QCOMPARE(stored.size(), 3);
        // The new camera was stored as soon as it was added and edited, with its host still empty.
        QCOMPARE(stored[2].toObject(),
                 (QJsonObject{{"name", "Camera 3"}, {"host", ""}, {"port", 80}, {"protocol", 2}}));
        QCOMPARE(c.window->linkStatusText("ptz"), "3 camera(s) set up");
        // Three cameras less two leaves one, so the next one added is number 2.
        c.widgetWithText<QPushButton>(ControlWindow::PtzPage, "Delete")->click();
        c.widgetWithText<QPushButton>(ControlWindow::PtzPage, "Delete")->click();
        c.widgetWithText<QPushButton>(ControlWindow::PtzPage, "Add camera")->click();
        QCOMPARE(choice->currentText(), "Camera 2"); // counted from the list, not the names
        c.widgetWithText<QPushButton>(ControlWindow::PtzPage, "Delete")->click();
        // Deleting the last camera must also put the fields back to their defaults, not leave the
        // deleted camera's values in them.
        c.widgetWithText<QPushButton>(ControlWindow::PtzPage, "Delete")->click();
        QCOMPARE(choice->count(), 0);
        QCOMPARE(port->value(), 52381);
        QCOMPARE(protocol->currentIndex(), 0);
        // With an empty list the chosen index is -1, and the speed is the default of 50.
        QCOMPARE(c.window->ptzState(), (QJsonObject{{"cameras", QJsonArray{}}, {"camera", -1}, {"speed", 50}}));
        QCOMPARE(c.window->ptzAction("ptz.zoom", {}), "no-camera");
        // Even an action that does not exist gets this answer: having no camera outranks a wrong
        // name.
        QCOMPARE(c.window->ptzAction("ptz.bogus", {}), "no-camera");
    }

    void audioInputRows()
    {
        // The ids 0, 5 and 7 differ from the row numbers after the first, so a mix-up of id and
        // index shows.
        Control c({{"control/audioInputs",
                    R"([{"id":0,"device":"A"},{"id":5,"device":"B","split":true},{"id":7,"device":"C"}])"}});
        auto *page = c.page(ControlWindow::AudioInputsPage);
        // Searches anew at each call, because the set of buttons changes when a row is deleted.
        const auto deletes = [page] {
            QList<QPushButton *> out;
            for (QPushButton *b : page->findChildren<QPushButton *>())
                if (b->text() == "Delete")
                    out.append(b);
            return out;
        };
        QCOMPARE(deletes().size(), 3);
        // The devices are not on this computer: each row says so and keeps its id.
        QList<QComboBox *> choices = page->findChildren<QComboBox *>();
        // Each row has two combo boxes, the device and then the channels. Row r has them at 2r and
        // 2r + 1, so index 3 is the channel choice of the second row, the one stored with split.
        QCOMPARE(choices.at(0)->currentText(), "Not connected");
        QCOMPARE(choices.at(3)->currentText(), "Separate channels");
        QSignalSpy changed(c.window.get(), &ControlWindow::audioInputsChanged);
        // Takes out the middle row, id 5, so that the row after it has to move up.
        deletes().at(1)->click();
        QCOMPARE(c.window->audioInputs().size(), 2);
        // The list itself is already shorter, but the signal may come on a later turn of the event
        // loop, hence the wait.
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(deletes().size(), 2);
        const QJsonArray stored = QJsonDocument::fromJson(c.db.setting("control/audioInputs").toByteArray()).array();
        QCOMPARE(stored.size(), 2);
        // The remaining row keeps its id of 7 and is not renumbered to its new place.
        QCOMPARE(stored[1].toObject().value("id").toInt(), 7);
        // The third row now acts on index 1.
        choices = page->findChildren<QComboBox *>();
        // Now 2 * 1 + 1 is the channel choice of id 7. Had its handler kept the old index 2, the
        // change would miss the element checked below.
        choices.at(3)->setCurrentIndex(1);
        emit choices.at(3)->activated(1);
        QCOMPARE(c.window->audioInputs().at(1).toObject(), (QJsonObject{{"id", 7}, {"device", "C"}, {"split", true}}));
    }

    void remoteStateLine()
    {
        Control c;
        auto *state = c.window->findChild<QLabel *>("remoteStatus");
        QCOMPARE(state->text(), "Off");
        QCOMPARE(c.window->findChild<QLabel *>("remoteAddresses")->text(), "");
        QTcpServer taken;
        // Kept open for the whole test, so the first attempt is sure to meet a busy port.
        QVERIFY(taken.listen(QHostAddress::AnyIPv4, 0));
        c.window->testCommand(QStringLiteral("remote %1 246810").arg(taken.serverPort()));
        QCOMPARE(state->text(),
                 QStringLiteral("Port %1 is in use by another program. Choose another port.").arg(taken.serverPort()));
        QCOMPARE(state->styleSheet(), "color: #e8202e;");
        // Tests running beside this one take ports too: a probed port may be gone by the time the server asks.
        int port = 0;
        // Stops at the first port the server gets, and port then still holds that number for the
        // last check. After five failures the comparison below fails with the last status text.
        for (int attempt = 0; attempt < 5 && state->text() != QLatin1String("Waiting for a phone or tablet");
             ++attempt) {
            port = freePort();
            c.window->testCommand(QStringLiteral("remote %1 246810").arg(port));
        }
        QCOMPARE(state->text(), "Waiting for a phone or tablet");
        QCOMPARE(c.window->remoteServer()->pin(), "246810");
        // The page's own field follows the port set by the command.
        QCOMPARE(c.window->findChild<QSpinBox *>("remotePort")->value(), port);
    }
};

QTEST_MAIN(TestControlWindowPages)
#include "tst_controlwindowpages.moc"
