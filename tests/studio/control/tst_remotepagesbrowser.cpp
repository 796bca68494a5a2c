// The remote page in a real browser on the real studio: headless Chromium,
// driven through chromedriver, works a studio started with the web remote
// on a free port; each check reads the studio's own state back.
#include "studio/app/database.h"
#include "studio/control/remoteserver.h"
#include "studio/newsroom/newsroom.h"
#include "studio/ui/control/controlwindow.h"
#include "studio/ui/links/newsroomlinkarea.h"
#include "studio/ui/links/remotearea.h"
#include "studio/ui/links/stationswindow.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "tests/support/freeport.h"
#include "tests/support/studiolayers.h"
#include "tests/support/tempdatadir.h"
#include "tests/support/webbrowser.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>

#include <memory>

namespace {

constexpr int kWaitMs = 20000;
const QString kPin = QStringLiteral("246810");
const QString kTrap = QStringLiteral("<img src=x onerror=window.hacked=1>");

} // namespace

class TestRemotePagesBrowser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void lockScreen();
    void stationPicker();
    void tabRowFitsAPhone_data();
    void tabRowFitsAPhone();
    void programKeySwitchesTheStudio();
    void tbarDrag();
    void directionKeyRelease();
    void talkMessageShowsOnce();
    void newsroomPage();
    void newsroomSavesKeepWordsSavedMeanwhile();
    void newPinOnTheStudio();
    void tooManyWrongPins(); // last: the lockout holds this computer's address for a minute

private:
    QString page(const QString &host = QStringLiteral("127.0.0.1")) const
    {
        return QStringLiteral("http://%1:%2/").arg(host).arg(m_server->port());
    }
    QString js(const QString &body) { return m_browser->script(body).toVariant().toString(); }
    // A tap on the element under a selector, found and clicked in one step, so
    // a redraw of the page between finding and clicking cannot lose it.
    void tap(const QString &css)
    {
        QCOMPARE(m_browser
                     ->script(QStringLiteral("const e = document.querySelector(arguments[0]);"
                                             "if (!e) return false; e.click(); return true;"),
                              {css})
                     .toBool(),
                 true);
    }
    // Six digits on the keypad, as a finger types them.
    void typePin(const QString &digits)
    {
        const QStringList keys = m_browser->elements("#keypad button");
        QCOMPARE(keys.size(), 12);
        for (const QChar d : digits)
            m_browser->click(keys.at(d == QLatin1Char('0') ? 10 : d.digitValue() - 1));
    }
    bool shown(const QString &id)
    {
        return js(QStringLiteral("return document.getElementById('%1').classList.contains('hidden') ? 'no' : 'yes'")
                      .arg(id))
            == QLatin1String("yes");
    }
    QString lockText() { return m_browser->text(m_browser->elements("#lockText").value(0)); }
    int filledDots() { return int(m_browser->elements("#dots i.f").size()); }

    testsupport::TempDataDir m_dir;
    Database m_db;
    QList<qint64> m_ids;
    std::unique_ptr<MainWindow> m_window;
    RemoteServer *m_server = nullptr;
    std::unique_ptr<testsupport::WebBrowser> m_browser;
};

void TestRemotePagesBrowser::initTestCase()
{
    QVERIFY(m_db.open(m_dir.path(), nullptr));
    const QList<QPair<QString, QColor>> scenes{{QStringLiteral("Red"), Qt::red},
                                               {kTrap, Qt::green},
                                               {QStringLiteral("Blue"), Qt::blue}};
    for (const auto &[name, colour] : scenes) {
        m_ids.append(m_db.addScene(name));
        m_db.addSource(m_ids.last(), testsupport::solidLayer(colour));
    }
    m_db.setSetting(QStringLiteral("output/height"), 360);
    m_db.setSetting(QStringLiteral("control/ptz"), QStringLiteral(R"([{"name":"Left","host":"127.0.0.1"}])"));
    const int port = testsupport::freeTcpPort();
    QVERIFY(port > 0);
    m_db.setSetting(QStringLiteral("control/remote"),
                    QStringLiteral(R"({"enabled":true,"port":%1,"pin":"%2"})").arg(port).arg(kPin));
    m_window = std::make_unique<MainWindow>(&m_db);
    m_server = m_window->findChild<ControlWindow *>()->remoteServer();
    QTRY_VERIFY(m_server->isListening());
    m_browser = std::make_unique<testsupport::WebBrowser>();
    QString why;
    if (!m_browser->start(&why))
        QFAIL(qPrintable(why));
}

void TestRemotePagesBrowser::cleanupTestCase()
{
    m_browser.reset();
    m_window.reset();
}

void TestRemotePagesBrowser::lockScreen()
{
    m_browser->open(page());
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->elements("#keypad button").size(), 12, kWaitMs);
    QCOMPARE(lockText(), QStringLiteral("Enter the PIN shown in JORV Tremola: Control › Remote control"));
    typePin(QStringLiteral("111111")); // the sixth digit submits without OK
    QTRY_COMPARE_WITH_TIMEOUT(lockText(),
                              QStringLiteral("Wrong PIN. Look at Control › Remote control on the studio computer."),
                              kWaitMs);
    QCOMPARE(filledDots(), 0);
    QCOMPARE(js("return String(localStorage.getItem('jorv.pin'))"), QStringLiteral("null"));
    typePin(kPin);
    QTRY_VERIFY_WITH_TIMEOUT(!shown("lock"), kWaitMs);
    QVERIFY(shown("picker")); // no station stored yet
    QCOMPARE(js("return localStorage.getItem('jorv.pin')"), kPin);
}

// A journalist signs in, sees a story whose slug is markup as its characters,
// saves a script from the editor, and a changed PIN sends the page back to
// its sign-in form.
void TestRemotePagesBrowser::newsroomPage()
{
    Newsroom *news = m_window->newsroomLink()->newsroom();
    News::Person ann;
    ann.id = QStringLiteral("p1");
    ann.name = QStringLiteral("Ann");
    news->staff().append(ann);
    News::Rundown *show = news->addRundown(QStringLiteral("Evening"), QDate::currentDate(), QTime(19, 0), 1800);
    const QString slug = kTrap + QStringLiteral(" Flood");
    News::Story *story = news->addStory(show, -1, slug, QStringLiteral("Ann"));
    story->reporter = QStringLiteral("Ann");
    const QString id = story->id;

    m_browser->open(page() + QStringLiteral("newsroom"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("signin"), kWaitMs); // the shared PIN alone does not sign in
    m_browser->type(m_browser->elements("#name").value(0), QStringLiteral("Ann"));
    m_browser->type(m_browser->elements("#pin").value(0), kPin);
    m_browser->click(m_browser->elements("#signinButton").value(0));
    QStringList rows;
    QTRY_COMPARE_WITH_TIMEOUT((rows = m_browser->elements(".story .slug")).size(), 1, kWaitMs);
    QCOMPARE(m_browser->text(rows.at(0)), slug);
    QCOMPARE(js("return String(window.hacked) + ' ' + document.querySelectorAll('#list img').length"),
             QStringLiteral("undefined 0"));
    QCOMPARE(js("return localStorage.getItem('jorv.newsName')"), QStringLiteral("Ann"));
    tap(".story");
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->elements("#field-script").isEmpty(), kWaitMs);
    m_browser->type(m_browser->elements("#field-script").value(0), QStringLiteral("Water rises [pause] fast"));
    QCOMPARE(m_browser->text(m_browser->elements("#editor .meta").value(0)).section(QLatin1Char(','), 0, 0),
             QStringLiteral("3 words"));                              // bracketed instructions are not read
    m_browser->click(m_browser->elements("#editor button").value(1)); // Save
    QTRY_COMPARE_WITH_TIMEOUT(news->findStory(id) ? news->findStory(id)->script : QString(),
                              QStringLiteral("Water rises [pause] fast"), kWaitMs);
    js("localStorage.setItem('jorv.pin', '999999'); return '';");
    m_browser->open(page() + QStringLiteral("newsroom"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("signin"), kWaitMs);
    QCOMPARE(m_browser->text(m_browser->elements("#signinError").value(0)), QStringLiteral("Wrong PIN."));
    QCOMPARE(js("return String(localStorage.getItem('jorv.pin'))"), QStringLiteral("null"));
    // The right PIN again (the name is kept) opens the list and clears the address's count.
    m_browser->type(m_browser->elements("#pin").value(0), kPin);
    m_browser->click(m_browser->elements("#signinButton").value(0));
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->elements(".story .slug").size(), 1, kWaitMs);
}

// A journalist's save never puts back words the desk saved while the story
// was open on the page: a field left as opened keeps the desk's words, and a
// field changed on both sides is saved over only when the journalist agrees.
void TestRemotePagesBrowser::newsroomSavesKeepWordsSavedMeanwhile()
{
    Newsroom *news = m_window->newsroomLink()->newsroom();
    if (!news->personByName(QStringLiteral("Ann"))) {
        News::Person ann;
        ann.id = QStringLiteral("p1");
        ann.name = QStringLiteral("Ann");
        news->staff().append(ann);
    }
    News::Rundown *show = news->addRundown(QStringLiteral("Late"), QDate::currentDate(), QTime(22, 0), 900);
    News::Story *story = news->addStory(show, -1, QStringLiteral("Dam"), QStringLiteral("Ann"));
    story->reporter = QStringLiteral("Ann");
    story->script = QStringLiteral("first");
    const QString id = story->id;
    const auto stored = [news, id] { return news->findStory(id) ? *news->findStory(id) : News::Story(); };

    m_browser->open(page() + QStringLiteral("newsroom"));
    if (QTest::qWaitFor([this] { return shown("signin"); }, 3000)) {
        m_browser->type(m_browser->elements("#name").value(0), QStringLiteral("Ann"));
        m_browser->type(m_browser->elements("#pin").value(0), kPin);
        m_browser->click(m_browser->elements("#signinButton").value(0));
    }
    const QString row = QStringLiteral(".story[data-story=\"%1\"]").arg(id);
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->elements(row).isEmpty(), kWaitMs);
    tap(row);
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->elements("#field-notes").isEmpty(), kWaitMs);
    // The desk saves other words while the page shows "first".
    news->findStory(id)->script = QStringLiteral("the desk's words");
    news->touch();
    m_browser->type(m_browser->elements("#field-notes").value(0), QStringLiteral("call back"));
    m_browser->click(m_browser->elements("#editor button").value(1)); // Save
    QTRY_COMPARE_WITH_TIMEOUT(stored().notes, QStringLiteral("call back"), kWaitMs);
    QCOMPARE(stored().script, QStringLiteral("the desk's words"));

    // Both change the script: the journalist is asked, and a no saves nothing.
    js("window.asked = 0; window.confirm = () => { ++window.asked; return false; }; return '';");
    m_browser->type(m_browser->elements("#field-script").value(0), QStringLiteral(" and mine"));
    m_browser->click(m_browser->elements("#editor button").value(1));
    QTRY_COMPARE_WITH_TIMEOUT(js("return String(window.asked)"), QStringLiteral("1"), kWaitMs);
    QCOMPARE(stored().script, QStringLiteral("the desk's words"));
    QVERIFY(m_browser->text(m_browser->elements("#error").value(0)).startsWith(QLatin1String("Someone saved")));
    const QString mine = js("return document.getElementById('field-script').value");
    QCOMPARE(mine, QStringLiteral("first and mine")); // the journalist's words are still there
    // A yes saves them over the desk's.
    js("window.confirm = () => { ++window.asked; return true; }; return '';");
    m_browser->click(m_browser->elements("#editor button").value(1));
    QTRY_COMPARE_WITH_TIMEOUT(stored().script, mine, kWaitMs);
    QCOMPARE(js("return String(window.asked)"), QStringLiteral("2"));
}

// A phone working with the kept PIN is told that the studio drew a new one,
// not that a PIN it never typed was wrong.
void TestRemotePagesBrowser::newPinOnTheStudio()
{
    m_browser->open(page());
    QTRY_VERIFY_WITH_TIMEOUT(!shown("lock"), kWaitMs);
    QPushButton *newPin = nullptr;
    for (QPushButton *key : m_window->findChild<ControlWindow *>()->findChildren<QPushButton *>())
        if (key->text() == QStringLiteral("New PIN"))
            newPin = key;
    QVERIFY(newPin);
    newPin->click();
    QTRY_COMPARE_WITH_TIMEOUT(lockText(),
                              QStringLiteral("The PIN has changed on the studio computer. Enter the new PIN from "
                                             "Control › Remote control."),
                              kWaitMs);
    QCOMPARE(js("return String(localStorage.getItem('jorv.pin'))"), QStringLiteral("null"));
    // A PIN typed now and refused is wrong; the new one lets the phone in again.
    typePin(kPin);
    QTRY_VERIFY_WITH_TIMEOUT(lockText().startsWith(QStringLiteral("Wrong PIN.")), kWaitMs);
    const auto *shownPin = m_window->findChild<ControlWindow *>()->findChild<QLabel *>(QStringLiteral("remotePin"));
    QVERIFY(shownPin && shownPin->text() != kPin);
    typePin(shownPin->text());
    QTRY_VERIFY_WITH_TIMEOUT(!shown("lock"), kWaitMs);
}

// Another origin keeps no PIN, so the page starts locked; the fifth wrong PIN
// locks the address, and then even the right one is refused.
void TestRemotePagesBrowser::tooManyWrongPins()
{
    m_browser->open(page(QStringLiteral("127.0.0.2")));
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->elements("#keypad button").size(), 12, kWaitMs);
    for (int i = 0; i < 5; ++i) {
        typePin(QStringLiteral("000000"));
        QTRY_COMPARE_WITH_TIMEOUT(filledDots(), 0, kWaitMs); // answered: the dots are cleared
        QTRY_VERIFY_WITH_TIMEOUT(lockText().startsWith(QStringLiteral("Wrong PIN.")), kWaitMs);
    }
    typePin(kPin);
    QTRY_COMPARE_WITH_TIMEOUT(lockText(), QStringLiteral("Too many wrong PINs. Wait a minute and try again."), kWaitMs);
    QCOMPARE(js("return String(localStorage.getItem('jorv.pin'))"), QStringLiteral("null"));
}

void TestRemotePagesBrowser::tabRowFitsAPhone_data()
{
    QTest::addColumn<QString>("language");
    for (const char *code : {"en", "ru", "hy"})
        QTest::newRow(code) << QString::fromLatin1(code);
}

// On a phone 430 px wide a director's page shows every tab in view, the last
// ("More") too, without scrolling the row, in each language.
void TestRemotePagesBrowser::tabRowFitsAPhone()
{
    QFETCH(QString, language);
    const QVariant before = qApp->property("uiLanguage");
    qApp->setProperty("uiLanguage", language);
    m_browser->resize(430, 900);
    m_browser->open(page());
    js(QStringLiteral("localStorage.setItem('jorv.pin', '%1');"
                      "localStorage.setItem('jorv.station', JSON.stringify({name: 'Phone', role: 'director'}));")
           .arg(kPin));
    m_browser->open(page());
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->elements("#tabs button").size() >= 7, kWaitMs);
    const QString out = js(QStringLiteral(
        "const nav = document.getElementById('tabs'); const room = document.documentElement.clientWidth;"
        "const out = [];"
        "if (nav.scrollWidth > nav.clientWidth + 1) out.push('the row scrolls: ' + nav.scrollWidth + ' > ' + "
        "nav.clientWidth);"
        "for (const b of nav.querySelectorAll('button')) { const r = b.getBoundingClientRect();"
        "  if (r.left < 0 || r.right > room + 0.5 || b.scrollWidth > b.clientWidth + 1)"
        "    out.push(b.textContent + ' at ' + Math.round(r.left) + '..' + Math.round(r.right) + ' of ' + room); }"
        "return out.join('; ');"));
    if (const QString folder = qEnvironmentVariable("JORV_WINDOW_PICTURES"); !folder.isEmpty()) {
        QFile picture(QStringLiteral("%1/%2-remote-phone.png").arg(folder, language));
        if (picture.open(QIODevice::WriteOnly))
            picture.write(m_browser->screenshot());
    }
    m_browser->resize(1280, 800);
    qApp->setProperty("uiLanguage", before);
    QVERIFY2(out.isEmpty(), qPrintable(out));
}

void TestRemotePagesBrowser::stationPicker()
{
    m_browser->open(page());
    QTRY_VERIFY_WITH_TIMEOUT(shown("picker"), kWaitMs);
    const QString name = QStringLiteral("Sound Սոֆի desk");
    m_browser->type(m_browser->elements("#stationName").value(0), name);
    m_browser->click(m_browser->elements("#roles button").value(1)); // sound
    QCOMPARE(js("return localStorage.getItem('jorv.station')"),
             QStringLiteral(R"({"name":"%1","role":"sound"})").arg(name));
    auto *table = m_window->findChild<StationsWindow *>()->findChild<QTableWidget *>(QStringLiteral("stationsTable"));
    QTRY_COMPARE_WITH_TIMEOUT(table->item(0, 0) ? table->item(0, 0)->text() : QString(), name, kWaitMs);
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Sound"));
    // A sound station sees the audio and more tabs, and only the sound parts.
    QTRY_COMPARE_WITH_TIMEOUT(js("return Array.from(document.querySelectorAll('#tabs button'))"
                                 ".map(b => b.dataset.tab).join(' ')"),
                              QStringLiteral("audio more"), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->elements(".strip").isEmpty(), kWaitMs);
    m_browser->click(m_browser->elements("#tabs button").value(1));
    QTRY_COMPARE_WITH_TIMEOUT(js("return Array.from(document.querySelectorAll('[data-part]'))"
                                 ".map(b => b.dataset.part).join(' ')"),
                              QStringLiteral("fx aout"), kWaitMs);
    // The studio's controls as the page draws them: a key and a slider of the sound processing.
    tap("[data-part=fx]");
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->elements("[data-section=fx] button[data-id=enabled]").size(), 1, kWaitMs);
    const auto master = [this] { return m_window->soundDesk()->channelFx().value(QStringLiteral("master")); };
    const bool wasOn = master().on;
    tap("[data-section=fx] button[data-id=enabled]");
    QTRY_COMPARE_WITH_TIMEOUT(master().on, !wasOn, kWaitMs);
    js("const r = document.querySelector('[data-section=fx] input[data-id=trim]');"
       "r.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));"
       "for (const v of [3, 6, 9]) { r.value = v; r.dispatchEvent(new Event('input', { bubbles: true })); }"
       "return '';");
    QTRY_COMPARE_WITH_TIMEOUT(master().trim, 9, kWaitMs);
}

void TestRemotePagesBrowser::programKeySwitchesTheStudio()
{
    m_browser->click(m_browser->elements("#chip").value(0));
    QTRY_VERIFY_WITH_TIMEOUT(shown("picker"), kWaitMs);
    m_browser->click(m_browser->elements("#roles button").value(0)); // director
    QStringList keys;
    QTRY_COMPARE_WITH_TIMEOUT((keys = m_browser->elements("[data-row=program] button")).size(), 3, kWaitMs);
    // A scene's name is shown as its characters and runs nothing.
    QCOMPARE(m_browser->text(keys.at(1)), QStringLiteral("2 ") + kTrap);
    QCOMPARE(js("return String(window.hacked) + ' ' + document.querySelectorAll('[data-row] img').length"),
             QStringLiteral("undefined 0"));
    tap("[data-row=program] [data-index=\"2\"]");
    QTRY_COMPARE_WITH_TIMEOUT(m_window->sceneState()->programSceneId(), m_ids[2], kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(js("return document.querySelector('[data-row=program] [data-index=\"2\"]').className")
                                 .contains("lit"),
                             kWaitMs);
    // The programme picture the phone is served turns blue, and the page shows it.
    const auto blue = [this] {
        const QImage picture = QImage::fromData(m_window->remote()->remotePicture(QStringLiteral("program")));
        return !picture.isNull() && picture.pixelColor(picture.width() / 2, picture.height() / 2).blue() > 200
            && picture.pixelColor(picture.width() / 2, picture.height() / 2).red() < 60;
    };
    QTRY_VERIFY_WITH_TIMEOUT(blue(), kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(js("return String(document.querySelector('img[data-picture=program]').naturalWidth > 0)")
                                 == QLatin1String("true"),
                             kWaitMs);
}

void TestRemotePagesBrowser::tbarDrag()
{
    auto *bar = m_window->findChild<QSlider *>(QStringLiteral("tBar"));
    QVERIFY(bar && bar->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->elements("#tbar:enabled").isEmpty(), kWaitMs);
    // Counts the T-bar requests in flight as the page sends them.
    js(R"(
        window.tbarLog = { inFlight: 0, most: 0, sent: [] };
        const plain = window.fetch;
        window.fetch = function (url, options) {
          if (!options || !options.body || options.body.indexOf('"tbar"') < 0) return plain.apply(this, arguments);
          tbarLog.inFlight++;
          tbarLog.most = Math.max(tbarLog.most, tbarLog.inFlight);
          tbarLog.sent.push(JSON.parse(options.body).value);
          return plain.apply(this, arguments).finally(() => { tbarLog.inFlight--; });
        };
        const t = document.getElementById('tbar');
        t.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
        for (let v = 10; v <= 640; v += 30) { t.value = v; t.dispatchEvent(new Event('input', { bubbles: true })); }
        return '';)");
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 640, kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(js("return String(tbarLog.inFlight)"), QStringLiteral("0"), kWaitMs);
    QCOMPARE(js("return String(tbarLog.most)"), QStringLiteral("1"));
    QCOMPARE(js("return String(tbarLog.sent[tbarLog.sent.length - 1])"), QStringLiteral("640"));
    QVERIFY(js("return String(tbarLog.sent.length)").toInt() < 22); // positions passed over are not sent
    js("document.getElementById('tbar').dispatchEvent(new PointerEvent('pointerup', { bubbles: true })); return '';");
}

void TestRemotePagesBrowser::directionKeyRelease()
{
    js(R"(
        window.actionLog = [];
        const plain = window.fetch;
        window.fetch = function (url, options) {
          if (String(url) === '/api/action') actionLog.push(options.body);
          return plain.apply(this, arguments);
        };
        return '';)");
    m_browser->click(m_browser->elements("#tabs button[data-tab=camera]").value(0));
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->elements("[data-pan]").size(), 8, kWaitMs);
    m_browser->press(m_browser->elements("[data-pan=\"1\"][data-tilt=\"1\"]").value(0), 300);
    ControlWindow *control = m_window->findChild<ControlWindow *>();
    const auto move = [control] {
        const ControlWindow::PtzMove m = control->lastPtzMove();
        return QStringLiteral("%1 %2,%3").arg(m.what).arg(m.a).arg(m.b);
    };
    QTRY_COMPARE_WITH_TIMEOUT(move(), QStringLiteral("drive 0,0"), kWaitMs);
    QCOMPARE(js("return actionLog.filter(b => b.indexOf('ptz.drive') >= 0)"
                ".map(b => JSON.parse(b)).map(b => b.pan + ',' + b.tilt).join(' ')"),
             QStringLiteral("1,1 0,0"));
}

void TestRemotePagesBrowser::talkMessageShowsOnce()
{
    QSignalSpy said(m_server, &RemoteServer::stationSaid);
    m_server->sendMessage(QString(), QStringLiteral("<b>Wrap</b> up"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("message"), kWaitMs);
    QCOMPARE(m_browser->text(m_browser->elements("#messageText").value(0)), QStringLiteral("<b>Wrap</b> up"));
    QVERIFY(m_browser->elements("#message b").isEmpty());
    m_browser->click(m_browser->elements("#messageOk").value(0));
    QTRY_COMPARE_WITH_TIMEOUT(said.size(), 1, kWaitMs);
    QCOMPARE(said.at(0).at(2).toString(), QStringLiteral("OK"));
    QVERIFY(!shown("message"));
    // After a reload the page has seen that number: it does not show the message again.
    m_browser->open(page());
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->elements("[data-row=program] button").size(), 3, kWaitMs);
    QTest::qWait(1000); // a few polls
    QVERIFY(!shown("message"));
}

QTEST_MAIN(TestRemotePagesBrowser)
#include "tst_remotepagesbrowser.moc"
