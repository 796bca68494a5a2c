// The audience page, the chat page and the overlay widgets in a real browser:
// headless Chromium, driven through chromedriver, loads them from the hub's
// own page server; each check reads the page and the hub's state back.
#include "studio/audience/audiencehub.h"
#include "tests/support/englishforms.h"
#include "tests/support/freeport.h"
#include "tests/support/memorysettings.h"
#include "tests/support/webbrowser.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// An upper limit and not a delay: QTRY checks its expression again between turns of the event loop
// and goes on as soon as it matches.
constexpr int kWaitMs = 20000;

// The text of every element under a selector, joined by '|' (hidden ones too).
const QString kTexts =
    QStringLiteral("return [...document.querySelectorAll(arguments[0])].map(e => e.textContent).join('|');");

} // namespace

// One hub and one browser serve the whole run, and Qt Test calls the slots in the order they are
// declared. Comments, votes and what is on air carry over from test to test; init() clears only
// the three JSON objects. Checks therefore often compare the end of a list, or a count taken
// beforehand, instead of assuming an empty hub.
class TestAudiencePageBrowser : public QObject
{
    Q_OBJECT
    testsupport::EnglishForms m_english; // as the studio starts in English
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void votingByClick();
    void commentNotes();
    void chatPageShowsTextAsText();
    void chatPageFollowsTheBottom();
    void commentsWidgetShowsTheNewest();
    void dataWidget_data();
    void dataWidget();
    void headlinesRotate();
    void pollAndCaptionWidgets();
    void accent_data();
    void accent();

private:
    // Reads the page once, without waiting, so callers wrap it in QTRY when the page still has to
    // catch up. The selector travels as a script argument and needs no quoting. No match gives an
    // empty string.
    QString texts(const QString &css) { return m_browser->script(kTexts, QJsonArray{css}).toString(); }
    // Brings a plain result to text: true becomes "true", the number 3 becomes "3", and a script
    // that returns nothing gives an empty string.
    QString js(const QString &body) { return m_browser->script(body).toVariant().toString(); }
    // Counts n from zero and looks the elements up afresh on each call, since a handle kept from
    // before a redraw may no longer be in the page. QVERIFY returns from this helper only, so
    // after a failed lookup the calling test still runs on.
    void clickNth(const QString &css, int n)
    {
        const QStringList found = m_browser->elements(css);
        QVERIFY(found.size() > n);
        m_browser->click(found.at(n));
    }
    // The query comes without its '?' and goes into the address as it stands, so the caller
    // percent-encodes what needs it.
    QString widget(const QString &name, const QString &query = QString()) const
    {
        return m_hub->widgetUrl(name) + (query.isEmpty() ? QString() : QLatin1Char('?') + query);
    }

    // Declared ahead of the hub, which keeps it in use: members are destroyed in reverse order, so
    // the settings outlive the hub.
    testsupport::MemorySettings m_settings; // the page's own port
    std::unique_ptr<AudienceHub> m_hub;
    std::unique_ptr<testsupport::WebBrowser> m_browser;
    // The data provider reads these three at each call, so a test changes what an open page shows
    // by assigning to them.
    QJsonObject m_data;
    QJsonObject m_fields;
    QJsonObject m_captions;
};

void TestAudiencePageBrowser::initTestCase()
{
    const quint16 port = testsupport::freeTcpPort();
    QVERIFY(port > 0);
    m_settings.values.insert(QStringLiteral("audience/pagePort"), port);
    m_hub = std::make_unique<AudienceHub>(&m_settings);
    // With no network interfaces to choose from, the page address comes out on the loopback host,
    // which the poll widget check relies on.
    m_hub->setInterfaces([] { return QList<QNetworkInterface>(); });
    // The shape the main window serves at /data.json.
    m_hub->setDataProvider([this] {
        // Comments come from the hub itself, so addComment() is enough to reach a widget; the
        // other three keys carry what the running test has set.
        return QJsonObject{{"data", m_data},
                           {"fields", m_fields},
                           {"audience", m_hub->recentCommentsJson()},
                           {"captions", m_captions}};
    });
    QVERIFY(m_hub->startAudiencePage());
    m_browser = std::make_unique<testsupport::WebBrowser>();
    QString why;
    if (!m_browser->start(&why))
        QFAIL(qPrintable(why));
}

void TestAudiencePageBrowser::cleanupTestCase()
{
    // The browser goes first, so no open page is still asking the server for data while it stops.
    m_browser.reset();
    m_hub->stopAudiencePage();
}

void TestAudiencePageBrowser::init()
{
    m_data = m_fields = m_captions = QJsonObject();
}

void TestAudiencePageBrowser::votingByClick()
{
    m_hub->openPoll(QStringLiteral("Which colour?"),
                    {QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")});
    m_browser->open(m_hub->pageAddress());
    const QString buttons = QStringLiteral("#opts button");
    const QString enabled = QStringLiteral("return document.querySelectorAll('#opts button:enabled').length;");
    // Not voted yet: plain buttons, no results.
    QTRY_COMPARE_WITH_TIMEOUT(texts(buttons), QStringLiteral("1. Red|2. Green|3. Blue"), kWaitMs);
    QCOMPARE(texts("#q"), QStringLiteral("Which colour?"));
    QCOMPARE(texts("#pn"), QStringLiteral("0 votes"));
    QCOMPARE(js(enabled), QStringLiteral("3"));

    // Index 1 is Green. The hub's count is awaited first, then the page, whose textContent joins
    // label and percentage without a space.
    clickNth(buttons, 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_hub->votes(), (QList<int>{0, 1, 0}), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(texts(buttons), QStringLiteral("1. Red0%|2. Green100%|3. Blue0%"), kWaitMs);
    QCOMPARE(texts("#opts button.chosen"), QStringLiteral("2. Green100%"));
    QCOMPARE(texts("#pn"), QStringLiteral("1 vote"));
    QCOMPARE(js(enabled), QStringLiteral("0"));

    // A second click in the same round sends nothing; the next state the page
    // reads shows only the vote made elsewhere.
    clickNth(buttons, 0);
    // Another voter name makes this a separate vote, so Green and Blue hold one of two each, 50%.
    // Waiting for these figures also gives a click on Red time to arrive before the hub's counts
    // are checked.
    m_hub->vote(2, QStringLiteral("elsewhere"));
    QTRY_COMPARE_WITH_TIMEOUT(texts(buttons), QStringLiteral("1. Red0%|2. Green50%|3. Blue50%"), kWaitMs);
    QCOMPARE(m_hub->votes(), (QList<int>{0, 1, 1}));

    // Zeroing the votes starts a new round: the buttons come back and count again.
    m_hub->resetVotes();
    QTRY_COMPARE_WITH_TIMEOUT(js(enabled), QStringLiteral("3"), kWaitMs);
    QCOMPARE(texts(buttons), QStringLiteral("1. Red|2. Green|3. Blue"));
    // The same browser may vote again, and only this vote counts in the new round.
    clickNth(buttons, 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_hub->votes(), (QList<int>{0, 0, 1}), kWaitMs);

    m_hub->closePoll();
    QTRY_COMPARE_WITH_TIMEOUT(texts("#pn"), QStringLiteral("The poll is closed. 1 vote"), kWaitMs);
    QCOMPARE(texts(buttons), QStringLiteral("1. Red0%|2. Green0%|3. Blue100%"));
}

void TestAudiencePageBrowser::commentNotes()
{
    m_hub->setCommentsOpen(true);
    m_browser->open(m_hub->pageAddress());
    QTRY_COMPARE_WITH_TIMEOUT(js("return document.getElementById('cm').hidden;"), QStringLiteral("false"), kWaitMs);
    const qsizetype before = m_hub->comments().size();
    const QString send = QStringLiteral("#s");

    // A blank comment sends nothing: had it been sent, the next one would be refused as too soon.
    m_browser->type(m_browser->elements("#t").value(0), QStringLiteral("   "));
    clickNth(send, 0);
    js("document.getElementById('t').value = '';");

    m_browser->type(m_browser->elements("#n").value(0), QStringLiteral("Ann"));
    m_browser->type(m_browser->elements("#t").value(0), QStringLiteral("Hello & welcome"));
    clickNth(send, 0);
    QTRY_COMPARE_WITH_TIMEOUT(texts("#cn"), QStringLiteral("Thank you, the studio got it."), kWaitMs);
    QCOMPARE(js("return document.getElementById('t').value;"), QString());
    QCOMPARE(m_hub->comments().size(), before + 1);
    QCOMPARE(m_hub->comments().constLast().author, QStringLiteral("Ann"));
    QCOMPARE(m_hub->comments().constLast().text, QStringLiteral("Hello & welcome"));
    // Platform 0 marks a comment written on the audience page; 1, 2 and 3 show up elsewhere as
    // YouTube, Twitch and Kick.
    QCOMPARE(m_hub->comments().constLast().platform, 0);

    m_browser->type(m_browser->elements("#t").value(0), QStringLiteral("again"));
    clickNth(send, 0);
    QTRY_COMPARE_WITH_TIMEOUT(texts("#cn"), QStringLiteral("Please wait a few seconds."), kWaitMs);
    QCOMPARE(m_hub->comments().size(), before + 1);

    // Closed just before the page noticed: the answer says so, then the section goes.
    m_hub->setCommentsOpen(false);
    // A click made by script works even if the section is already hidden, where the driver would
    // refuse one. The box still holds "again", so there is something to send.
    js("document.getElementById('s').click();");
    QTRY_COMPARE_WITH_TIMEOUT(texts("#cn"), QStringLiteral("Comments are closed now."), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(js("return document.getElementById('cm').hidden;"), QStringLiteral("true"), kWaitMs);
    QCOMPARE(m_hub->comments().size(), before + 1);
}

void TestAudiencePageBrowser::chatPageShowsTextAsText()
{
    m_hub->addComment(2, QStringLiteral("Ann"), QStringLiteral("<b>x</b> &"));
    m_hub->addComment(1, QStringLiteral("Bob"), QStringLiteral("Is it live?"));
    // setAir() takes a position in comments(); Ann's is second from the end because Bob's was
    // added after it.
    const int ann = m_hub->comments().size() - 2;
    m_hub->setAir(int(AirMode::Comment), ann);
    m_browser->open(m_hub->pageAddress() + QStringLiteral("chat"));
    // Only the end is compared, because comments from earlier tests come first. Ann's tags must
    // show up as characters; the next check, that the list holds no b element, proves they were
    // not parsed.
    QTRY_VERIFY_WITH_TIMEOUT(texts("#list .text").endsWith(QStringLiteral("<b>x</b> &|Is it live?")), kWaitMs);
    QVERIFY(js("return document.querySelectorAll('#list b').length;") == QStringLiteral("0"));
    QCOMPARE(texts("#list .air .author"), QStringLiteral("Ann"));
    QCOMPARE(texts("#list .air .onair"), QStringLiteral("ON AIR"));
    QCOMPARE(texts("#count"), QString::number(m_browser->elements("#list .c").size()));
    QVERIFY(m_hub->comments().constLast().question);

    // The box limits the list to questions.
    clickNth("#qs", 0);
    // The whole list is compared here, so no comment added earlier in the run may count as a
    // question. The second click below takes the filter off again.
    QTRY_COMPARE_WITH_TIMEOUT(texts("#list .text"), QStringLiteral("Is it live?"), kWaitMs);
    QCOMPARE(texts("#count"), QStringLiteral("1"));
    clickNth("#qs", 0);
    m_hub->takeOffAir();
}

void TestAudiencePageBrowser::chatPageFollowsTheBottom()
{
    // Sixty lines make the page taller than the window; without that there would be nothing to
    // scroll.
    for (int i = 0; i < 60; ++i)
        m_hub->addComment(1, QStringLiteral("Gus"), QStringLiteral("line %1").arg(i));
    m_browser->open(m_hub->pageAddress() + QStringLiteral("chat"));
    // Distance in pixels from the lower edge of the view to the end of the document, 0 at the very
    // bottom. Rounded, because scrollY can be fractional.
    const QString gap = QStringLiteral(
        "const d = document.documentElement; return Math.round(d.scrollHeight - scrollY - innerHeight);");
    const QString downHidden = QStringLiteral("return document.getElementById('down').hidden;");
    QTRY_VERIFY_WITH_TIMEOUT(texts("#list .text").endsWith(QStringLiteral("line 59")), kWaitMs);
    QCOMPARE(js(gap), QStringLiteral("0"));
    QCOMPARE(js(downHidden), QStringLiteral("true"));

    // Reading older comments: a new one does not move the view.
    js("window.scrollTo(0, 0);");
    // The button shows that the page has noticed the scroll, so it is awaited before the next
    // comment is added.
    QTRY_COMPARE_WITH_TIMEOUT(js(downHidden), QStringLiteral("false"), kWaitMs);
    m_hub->addComment(1, QStringLiteral("Gus"), QStringLiteral("line 60"));
    QTRY_VERIFY_WITH_TIMEOUT(texts("#list .text").endsWith(QStringLiteral("line 60")), kWaitMs);
    QCOMPARE(js("return Math.round(scrollY);"), QStringLiteral("0"));

    // Back at the bottom, the next comment is followed.
    clickNth("#down", 0);
    QTRY_COMPARE_WITH_TIMEOUT(js(gap), QStringLiteral("0"), kWaitMs);
    m_hub->addComment(1, QStringLiteral("Gus"), QStringLiteral("line 61"));
    QTRY_VERIFY_WITH_TIMEOUT(texts("#list .text").endsWith(QStringLiteral("line 61")), kWaitMs);
    QCOMPARE(js(gap), QStringLiteral("0"));
    QCOMPARE(js(downHidden), QStringLiteral("true"));
}

void TestAudiencePageBrowser::commentsWidgetShowsTheNewest()
{
    m_hub->addComment(1, QStringLiteral("Cat"), QStringLiteral("first"));
    m_hub->addComment(2, QStringLiteral("Dan"), QStringLiteral("second <i>"));
    m_hub->addComment(3, QStringLiteral("Eve"), QStringLiteral("third"));
    // With count=2 only the last two comments appear, older one first, whatever earlier tests left
    // behind. Fay's comment then moves the pair on by one, from Dan and Eve to Eve and Fay.
    m_browser->open(widget(QStringLiteral("comments"), QStringLiteral("count=2")));
    QTRY_COMPARE_WITH_TIMEOUT(texts(".entry .text"), QStringLiteral("second <i>|third"), kWaitMs);
    QCOMPARE(texts(".entry .author"), QStringLiteral("Dan|Eve"));
    QCOMPARE(texts(".entry .platform"), QStringLiteral("Twitch|Kick"));
    QCOMPARE(js("return document.title;"), QStringLiteral("JORV Comments"));
    m_hub->addComment(4, QStringLiteral("Fay"), QStringLiteral("fourth"));
    QTRY_COMPARE_WITH_TIMEOUT(texts(".entry .text"), QStringLiteral("third|fourth"), kWaitMs);
}

void TestAudiencePageBrowser::dataWidget_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("shown");
    // A null query stands for no text parameter at all, so the widget uses its own template.
    QTest::newRow("default template") << QString() << QStringLiteral("Yerevan 21°");
    // A name that is not among the fields stays as written, braces included, and so does a brace
    // that is not closed.
    QTest::newRow("unknown field kept") << QStringLiteral("{Weather.Place}: {Nope.Field} {Weather")
                                        << QStringLiteral("Yerevan: {Nope.Field} {Weather");
    // The value itself contains a placeholder and must come out untouched: values are put in once
    // and not expanded again.
    QTest::newRow("markup is text") << QStringLiteral("{Feed.Title}") << QStringLiteral("<i>{Weather.Place}</i>");
}

void TestAudiencePageBrowser::dataWidget()
{
    QFETCH(QString, query);
    QFETCH(QString, shown);
    m_fields = {{"Weather.Place", "Yerevan"}, {"Weather.Temperature", "21"}, {"Feed.Title", "<i>{Weather.Place}</i>"}};
    m_browser->open(widget(QStringLiteral("data"),
                           query.isNull() ? QString() : QStringLiteral("text=") + QUrl::toPercentEncoding(query)));
    QTRY_COMPARE_WITH_TIMEOUT(texts("#data"), shown, kWaitMs);
    QCOMPARE(js("return document.querySelectorAll('#data *').length;"), QStringLiteral("0"));
}

void TestAudiencePageBrowser::headlinesRotate()
{
    // QJsonObject keeps its keys sorted, so Agency comes before News and is the first source when
    // the address names none.
    m_data = {{"Agency", QJsonObject{{"values", QJsonObject()}, {"items", QJsonArray{"Late", "Later"}}}},
              {"News", QJsonObject{{"values", QJsonObject()}, {"items", QJsonArray{"One", "Two", "Three"}}}}};
    // One second per headline keeps the test short. Seeing One again after Three shows the list
    // wrapping round.
    m_browser->open(widget(QStringLiteral("headlines"), QStringLiteral("source=News&seconds=1")));
    QTRY_COMPARE_WITH_TIMEOUT(texts("#item"), QStringLiteral("One"), kWaitMs);
    QCOMPARE(texts("#tag"), QStringLiteral("News"));
    QTRY_COMPARE_WITH_TIMEOUT(texts("#item"), QStringLiteral("Two"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(texts("#item"), QStringLiteral("Three"), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(texts("#item"), QStringLiteral("One"), kWaitMs);

    // Without a source the first one is shown; without items the band empties.
    m_browser->open(widget(QStringLiteral("headlines")));
    QTRY_COMPARE_WITH_TIMEOUT(texts("#item"), QStringLiteral("Late"), kWaitMs);
    QCOMPARE(texts("#tag"), QStringLiteral("Agency"));
    m_data = QJsonObject();
    QTRY_COMPARE_WITH_TIMEOUT(js("return document.getElementById('band').hidden;"), QStringLiteral("true"), kWaitMs);
    QCOMPARE(texts("#item"), QString());
}

void TestAudiencePageBrowser::pollAndCaptionWidgets()
{
    m_hub->openPoll(QStringLiteral("Tea?"), {QStringLiteral("Yes"), QStringLiteral("No")});
    // Three voter names give three votes: 1 of 3 is 33.3, shown as 33%, and 2 of 3 is 66.7, shown
    // as 67%. The foot line starts with the total.
    m_hub->vote(0, QStringLiteral("a"));
    m_hub->vote(1, QStringLiteral("b"));
    m_hub->vote(1, QStringLiteral("c"));
    m_browser->open(widget(QStringLiteral("poll")));
    QTRY_COMPARE_WITH_TIMEOUT(texts("#rows .line"), QStringLiteral("1. Yes33%|2. No67%"), kWaitMs);
    QCOMPARE(texts("#q"), QStringLiteral("Tea?"));
    QCOMPARE(texts("#foot"), QStringLiteral("3 \u2022 http://127.0.0.1:%1/").arg(m_hub->pagePort()));
    m_hub->openPoll(QString(), {});
    QTRY_COMPARE_WITH_TIMEOUT(js("return document.getElementById('panel').hidden;"), QStringLiteral("true"), kWaitMs);

    m_captions = {{"speaker", "Ann"}, {"en", "Good evening"}, {"hy", "Բարի երեկո"}};
    m_browser->open(widget(QStringLiteral("captions"), QStringLiteral("lang=hy")));
    QTRY_COMPARE_WITH_TIMEOUT(texts("#band"), QStringLiteral("Բարի երեկո"), kWaitMs);
    // Without lang the English text is used. The speaker is in the data both times, yet the band's
    // text is the caption alone.
    m_browser->open(widget(QStringLiteral("captions")));
    QTRY_COMPARE_WITH_TIMEOUT(texts("#band"), QStringLiteral("Good evening"), kWaitMs);
    m_captions = {{"speaker", "Ann"}, {"en", ""}};
    QTRY_COMPARE_WITH_TIMEOUT(js("return document.getElementById('band').hidden;"), QStringLiteral("true"), kWaitMs);
}

void TestAudiencePageBrowser::accent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("accent");
    QTest::addColumn<QString>("colour");
    const QString house = QStringLiteral("rgb(245, 166, 35)");
    QTest::newRow("six digits") << "headlines"
                                << "00ff00"
                                << "rgb(0, 255, 0)";
    // %23 is an encoded '#'; written plainly it would start the address's fragment and not reach
    // the query.
    QTest::newRow("with hash") << "headlines"
                               << "%23FF0000"
                               << "rgb(255, 0, 0)";
    QTest::newRow("three digits") << "headlines"
                                  << "00f"
                                  << "rgb(0, 0, 255)";
    // CSS itself accepts four digits, the last one as opacity, and colour names too; the widget
    // takes neither and keeps its own accent.
    QTest::newRow("four digits") << "headlines"
                                 << "abcd" << house;
    QTest::newRow("a name") << "headlines"
                            << "red" << house;
    // Decodes to f00;background:url(x). It begins like a valid colour, so the fallback shows that
    // the whole value is judged and not just its start.
    QTest::newRow("style text") << "headlines"
                                << "f00%3Bbackground%3Aurl(x)" << house;
    QTest::newRow("comments") << "comments"
                              << "0f0"
                              << "rgb(0, 255, 0)";
    QTest::newRow("poll") << "poll"
                          << "0f0"
                          << "rgb(0, 255, 0)";
    QTest::newRow("captions") << "captions"
                              << "0f0"
                              << "rgb(0, 255, 0)";
    QTest::newRow("data") << "data"
                          << "0f0;x" << house;
    QTest::newRow("poll bad") << "poll"
                              << "0f0%7D" << house;
}

void TestAudiencePageBrowser::accent()
{
    QFETCH(QString, name);
    QFETCH(QString, accent);
    QFETCH(QString, colour);
    m_browser->open(widget(name, QStringLiteral("accent=") + accent));
    // The accent as the page's style resolves it, on a probe that uses it.
    const QString resolved = QStringLiteral(
        "const p = document.createElement('i'); p.style.color = 'var(--accent)'; document.body.append(p);"
        "const c = getComputedStyle(p).color; p.remove(); return c;");
    // The probe needs the finished page, with the accent already in its style. getComputedStyle()
    // answers as rgb(), so short and long forms of a colour compare alike.
    QTRY_COMPARE_WITH_TIMEOUT(js("return document.readyState;"), QStringLiteral("complete"), kWaitMs);
    QCOMPARE(js(resolved), colour);
    if (name == QLatin1String("headlines"))
        QCOMPARE(js("return getComputedStyle(document.getElementById('tag')).backgroundColor;"), colour);
}

QTEST_MAIN(TestAudiencePageBrowser)
#include "tst_audiencepagebrowser.moc"
