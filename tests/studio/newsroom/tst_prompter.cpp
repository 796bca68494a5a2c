// The prompter over a real newsroom: what it lays out, how it scrolls on a
// manual clock, its keys and wheel, the reader's place across a rebuild and
// its mirrored picture.
#include "studio/model/studioclock.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/prompter.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWheelEvent>

// Each test function and each data row starts from init(), so clock, newsroom, rundown and
// prompter are new every time and nothing carries over from one row to the next.
class TestPrompter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void numberingAndEnd();
    void outWords_data();
    void outWords();
    void instructions_data();
    void instructions();
    void updatesAndEmpty();
    void clamps();
    void scrolling_data();
    void scrolling();
    void stall();
    void pages_data();
    void pages();
    void wheel();
    void escapeTwice();
    void placeKeptAcrossRebuild();
    void sameScriptKeepsPosition();
    void mirroredPicture();

private:
    // The story lives in the rundown's own list; callers use the pointer at once or copy the id.
    News::Story *add(const QString &slug, const QString &kind = QStringLiteral("reader"),
                     const QString &script = QString());
    // Shared by the newsroom and the prompter, and it moves only when a test advances it, which
    // makes scroll distances exact.
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<Newsroom> m_news;
    // Declared after m_news so that it is destroyed first: it is built on a raw pointer to the
    // newsroom.
    std::unique_ptr<Prompter> m_prompter;
    QString m_show;
};

void TestPrompter::init()
{
    m_clock = std::make_shared<ManualClock>();
    // The prompter of the previous test still points at the previous newsroom, so it has to go
    // before m_news is replaced below.
    m_prompter.reset();
    m_news = std::make_unique<Newsroom>(nullptr, m_clock);
    m_show = m_news->addRundown(QStringLiteral("Eve"), {}, QTime(19, 0), 1800)->id;
    m_prompter = std::make_unique<Prompter>(m_news.get(), nullptr, m_clock);
}

News::Story *TestPrompter::add(const QString &slug, const QString &kind, const QString &script)
{
    // With -1 as the place, stories line up in the order of the calls, which the numbering and
    // paging tests count on.
    News::Story *s = m_news->addStory(m_news->findRundown(m_show), -1, slug, QStringLiteral("Desk"));
    // These fields are written straight into the story without touch(), so the tests add their
    // stories first and then let setScript() lay them out.
    s->kind = kind;
    s->script = script;
    return s;
}

void TestPrompter::numberingAndEnd()
{
    // Of the five stories, the break, the killed one and the floated one get neither a heading nor
    // a number, so Fire is number 2 and not 5. Having no script, it shows its heading alone.
    add(QStringLiteral("Floods"), QStringLiteral("package"), QStringLiteral("Water rose."));
    add(QStringLiteral("Ads"), QStringLiteral("break"), QStringLiteral("not read"));
    add(QStringLiteral("Gone"))->status = QStringLiteral("killed");
    add(QStringLiteral("Later"), QStringLiteral("package"))->floated = true;
    add(QStringLiteral("Fire"), QStringLiteral("vo"));
    m_prompter->setScript(m_show);
    QCOMPARE(m_prompter->blockTexts(),
             (QStringList{"1.  FLOODS   ·   PKG", "Water rose.", "2.  FIRE   ·   VO", "— END —"}));
    QCOMPARE(m_prompter->storyOrder().size(), 2);
    // Only the break, dropped and floated ones: nothing to read.
    News::Rundown *r = m_news->findRundown(m_show);
    // Taking off Floods and Fire leaves just the three unread stories. The list is changed behind
    // the newsroom's back, hence the direct rebuild(); the end line goes too when nothing is left
    // to read.
    r->stories.removeFirst();
    r->stories.removeLast();
    m_prompter->rebuild();
    QCOMPARE(m_prompter->blockTexts(), QStringList{"No stories to read in this rundown."});
    QVERIFY(m_prompter->storyOrder().isEmpty());
}

void TestPrompter::outWords_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("shown");
    QTest::newRow("sot") << "sot" << true;
    QTest::newRow("package") << "package" << true;
    QTest::newRow("vo") << "vo" << false;
    QTest::newRow("reader") << "reader" << false;
}

void TestPrompter::outWords()
{
    QFETCH(QString, kind);
    QFETCH(bool, shown);
    // The cue is set for every kind, so the rows for vo and reader prove that it is held back by
    // kind and not because it is empty. The spaces around it are trimmed before it is put in
    // brackets.
    add(QStringLiteral("Fire"), kind, QStringLiteral("Words."))->outCue = QStringLiteral("  back to the studio ");
    m_prompter->setScript(m_show);
    QCOMPARE(m_prompter->blockTexts().contains(QStringLiteral("[OUT: back to the studio]")), shown);
}

void TestPrompter::instructions_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<QString>("line");
    QTest::newRow("shown") << true << "Good evening [smile] and welcome";
    QTest::newRow("left out, both spaces kept") << false << "Good evening  and welcome";
}

void TestPrompter::instructions()
{
    QFETCH(bool, show);
    QFETCH(QString, line);
    add(QStringLiteral("Open"), QStringLiteral("reader"), QStringLiteral("Good evening [smile] and welcome"));
    m_prompter->setScript(m_show);
    // Switched after the text has been laid out: whichever setting is the default, one of the two
    // rows needs a new layout at once, as the text is read on the next line.
    m_prompter->setShowInstructions(show);
    QCOMPARE(m_prompter->blockTexts().at(1), line);
    // Block 0 is the story's heading, so the script's first line is block 1.
    const QTextBlock block = m_prompter->document()->findBlockByNumber(1);
    // Stays an invalid colour when no run of text holds a bracket, which is what the row without
    // instructions expects. A bracket in its own colour forms a separate fragment.
    QColor bracketColor;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().text().contains(QLatin1Char('[')))
            bracketColor = it.fragment().charFormat().foreground().color();
    QCOMPARE(bracketColor, show ? QColor(90, 200, 230) : QColor());
    QCOMPARE(block.begin().fragment().charFormat().font().pixelSize(), 64);
}

void TestPrompter::updatesAndEmpty()
{
    // The empty line and the line of spaces give no blocks of their own. Updates follow the script
    // in the order they were added.
    News::Story *s = add(QStringLiteral("Storm"), QStringLiteral("reader"), QStringLiteral("One.\n\n  \nTwo."));
    m_news->addUpdate(s, QStringLiteral("Wind at 90"), QStringLiteral("Bo"));
    m_news->addUpdate(s, QStringLiteral("Roads shut"), QStringLiteral("Bo"));
    m_prompter->setScript(m_show);
    QCOMPARE(m_prompter->blockTexts(),
             (QStringList{"1.  STORM   ·   READ", "One.", "Two.", "Wind at 90", "Roads shut", "— END —"}));
    // An id that matches no rundown reads the same as a rundown with nothing to read.
    m_prompter->setScript(QStringLiteral("nothing"));
    QCOMPARE(m_prompter->blockTexts(), QStringList{"No stories to read in this rundown."});
}

void TestPrompter::clamps()
{
    // Each of the four calls changes the value even after clamping (size to 24, then 200; speed to
    // -10, then 10), so each one signals once.
    QSignalSpy state(m_prompter.get(), &Prompter::stateChanged);
    m_prompter->setFontSize(10);
    QCOMPARE(m_prompter->fontSize(), 24);
    m_prompter->setFontSize(500);
    QCOMPARE(m_prompter->fontSize(), 200);
    m_prompter->setSpeed(-15);
    QCOMPARE(m_prompter->speed(), -10);
    m_prompter->setSpeed(15);
    QCOMPARE(m_prompter->speed(), 10);
    QCOMPARE(state.size(), 4);
}

void TestPrompter::scrolling_data()
{
    QTest::addColumn<int>("speed");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // 122.88 px in 2 s is 61.44 px/s, or 20.48 px/s for each step of speed at the default text
    // size.
    QTest::newRow("speed 3") << 3 << 0.0 << 122.88;
    // 100 - 122.88 would be -22.88, so the position has to stop at the top.
    QTest::newRow("speed -3 back to 0") << -3 << 100.0 << 0.0;
    QTest::newRow("speed 0 holds") << 0 << 50.0 << 50.0;
}

void TestPrompter::scrolling()
{
    QFETCH(int, speed);
    QFETCH(double, start);
    QFETCH(double, end);
    QStringList lines;
    // Forty lines make the text far taller than the 122.88 px travelled, so the lower end never
    // cuts the distance short.
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("Line %1 of words to read").arg(i);
    add(QStringLiteral("Long"), QStringLiteral("reader"), lines.join('\n'));
    m_prompter->setScript(m_show);
    m_prompter->setSpeed(speed);
    m_prompter->setPosition(start);
    // Made after the speed and position are set, so that starting the scroll is the one signal it
    // can count.
    QSignalSpy state(m_prompter.get(), &Prompter::stateChanged);
    m_prompter->setRunning(true);
    QVERIFY(m_prompter->ticking());
    for (int i = 0; i < 125; ++i) { // 2 s of 16 ms ticks
        m_clock->advance(16);
        m_prompter->tick();
    }
    QVERIFY2(qAbs(m_prompter->position() - end) < 0.01, qPrintable(QString::number(m_prompter->position())));
    QCOMPARE(state.size(), 1); // ticks say nothing
    m_prompter->setRunning(false);
    // The ticker is asked about only after one more tick, since it is that tick which finds
    // nothing left to do.
    m_prompter->tick();
    QVERIFY(!m_prompter->ticking()); // it stops itself
}

void TestPrompter::stall()
{
    // 2000 characters without a line break, which wrap into enough lines for the position to have
    // room to move.
    add(QStringLiteral("Long"), QStringLiteral("reader"), QString(400, QLatin1Char('w')).replace('w', "word "));
    m_prompter->setScript(m_show);
    m_prompter->setRunning(true);
    // A whole second passes in one tick. Without the cap the text would jump 61.44 px; with it the
    // step is 61.44 × 0.1 = 6.144 px.
    m_clock->advance(1000);
    m_prompter->tick();
    QVERIFY(qAbs(m_prompter->position() - 6.144) < 0.001); // 61.44 px/s, at most 0.1 s worth
}

void TestPrompter::pages_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");      // the story index the position starts in
    QTest::addColumn<double>("offset"); // pixels into it
    QTest::addColumn<int>("to");
    QTest::newRow("down at the top of the first") << int(Qt::Key_PageDown) << 0 << 0.0 << 1;
    // Page up first returns to the top of the story being read. Within the first few pixels it
    // goes to the story before instead; this row and the next hold that limit between 3 and 10 px.
    QTest::newRow("up 10 px into the second") << int(Qt::Key_PageUp) << 1 << 10.0 << 1;
    QTest::newRow("up 3 px into the second") << int(Qt::Key_PageUp) << 1 << 3.0 << 0;
    // With no story after it, the last one is returned to its own top, 5 px back.
    QTest::newRow("down on the last") << int(Qt::Key_PageDown) << 2 << 5.0 << 2;
}

void TestPrompter::pages()
{
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(double, offset);
    QFETCH(int, to);
    for (const char *slug : {"one", "two", "three"})
        add(QLatin1String(slug), QStringLiteral("reader"), QStringLiteral("Some words\nand more words"));
    m_prompter->setScript(m_show);
    m_prompter->show();
    // Shown before the story tops are read, because a change of window size could lay the text out
    // again and move them.
    QVERIFY(QTest::qWaitForWindowExposed(m_prompter.get()));
    const QStringList order = m_prompter->storyOrder();
    m_prompter->setPosition(m_prompter->storyTop(order[from]) + offset);
    QTest::keyClick(m_prompter.get(), Qt::Key(key));
    QVERIFY(m_prompter->gliding() || qAbs(m_prompter->position() - m_prompter->storyTop(order[to])) < 1);
    // At most 200 ticks, 3.2 s on the manual clock, so a glide that never ends fails the check
    // below and doesn't hang the test.
    for (int i = 0; i < 200 && m_prompter->gliding(); ++i) {
        m_clock->advance(16);
        m_prompter->tick();
    }
    QVERIFY(!m_prompter->gliding());
    QCOMPARE(m_prompter->position(), m_prompter->storyTop(order[to]));
}

void TestPrompter::wheel()
{
    add(QStringLiteral("Long"), QStringLiteral("reader"), QStringLiteral("a\nb\nc\nd\ne\nf\ng"));
    m_prompter->setScript(m_show);
    // Sent straight to the widget, so the window need not be shown. A delta of 120 is one notch of
    // an ordinary wheel.
    const auto notch = [this](int delta) {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_prompter.get(), &e);
    };
    // One notch is 64 px, and turning up goes back: 100 - 64 = 36, then 36 - 64 stops at 0, then a
    // notch down gives 64.
    m_prompter->setPosition(100);
    notch(120);
    QCOMPARE(m_prompter->position(), 36.0);
    notch(120);
    QCOMPARE(m_prompter->position(), 0.0);
    notch(-120);
    QCOMPARE(m_prompter->position(), 64.0);
    // 6400 px of turning is far more than nine short blocks take up, so the position ends at its
    // upper limit, the full document height.
    for (int i = 0; i < 100; ++i)
        notch(-120);
    QCOMPARE(m_prompter->position(), m_prompter->documentHeight());
}

void TestPrompter::escapeTwice()
{
    m_prompter->showOnScreen(0);
    QVERIFY(QTest::qWaitForWindowExposed(m_prompter.get()));
    QVERIFY(m_prompter->isFullScreen());
    m_prompter->setRunning(true);
    // Made after the start, so it counts just what the two presses cause: one signal, although the
    // second press both stops and hides.
    QSignalSpy state(m_prompter.get(), &Prompter::stateChanged);
    QTest::keyClick(m_prompter.get(), Qt::Key_Escape);
    // The window system may leave full screen a little later, so this waits for it.
    QTRY_VERIFY(!m_prompter->isFullScreen());
    QVERIFY(m_prompter->isVisible());
    QTest::keyClick(m_prompter.get(), Qt::Key_Escape);
    QVERIFY(!m_prompter->isVisible());
    QVERIFY(!m_prompter->isRunning());
    QCOMPARE(state.size(), 1);
    // Any other index is a normal window.
    m_prompter->showOnScreen(-1);
    QVERIFY(m_prompter->isVisible() && !m_prompter->isFullScreen());
}

void TestPrompter::placeKeptAcrossRebuild()
{
    add(QStringLiteral("one"), QStringLiteral("reader"), QStringLiteral("a\nb\nc"));
    News::Story *two = add(QStringLiteral("two"), QStringLiteral("reader"), QStringLiteral("d\ne"));
    const QString twoId = two->id;
    m_prompter->setScript(m_show);
    m_prompter->setPosition(m_prompter->storyTop(twoId) + 20);
    // The first story grows by two lines; the reader stays 20 px into the second.
    m_news->findRundown(m_show)->stories.first().script += QStringLiteral("\nnew line\nand another");
    // touch() announces the edit, but the new layout comes later from the event loop. Eight blocks
    // (two headings, five lines and the end) become ten.
    m_news->touch();
    QTRY_COMPARE_WITH_TIMEOUT(m_prompter->blockTexts().size(), 10, 2000);
    // The top is asked for again after the rebuild, so the position must have moved down with the
    // second story.
    QCOMPARE(m_prompter->position(), m_prompter->storyTop(twoId) + 20);
    QCOMPARE(m_prompter->storyAt(m_prompter->position()), twoId);
}

void TestPrompter::sameScriptKeepsPosition()
{
    add(QStringLiteral("one"), QStringLiteral("reader"), QStringLiteral("a\nb\nc\nd"));
    m_prompter->setScript(m_show);
    m_prompter->setPosition(50);
    // Setting the script already shown must not throw the reader back to the top; only another
    // rundown starts at 0.
    m_prompter->setScript(m_show);
    QCOMPARE(m_prompter->position(), 50.0);
    const QString other = m_news->addRundown(QStringLiteral("Late"), {}, QTime(22, 0), 600)->id;
    m_prompter->setScript(other);
    QCOMPARE(m_prompter->position(), 0.0);
    QCOMPARE(m_prompter->rundownId(), other);
}

void TestPrompter::mirroredPicture()
{
    add(QStringLiteral("one"), QStringLiteral("reader"), QStringLiteral("Good evening"));
    m_prompter->setScript(m_show);
    const QSize size(1920, 1080);
    // Row 324, 30 % of the way down, crosses the red marker.
    const int line = int(0.3 * 1080);
    const QColor red(232, 32, 46);
    QImage plain = m_prompter->renderToImage(size);
    QCOMPARE(plain.size(), size);
    QCOMPARE(plain.pixelColor(12, line), red);
    // The same distance from the other edge, where the marker must not be until the picture is
    // mirrored.
    QVERIFY(plain.pixelColor(1908, line) != red);
    m_prompter->setMirror(true);
    const QImage mirrored = m_prompter->picture(size);
    QCOMPARE(mirrored.pixelColor(1908, line), red); // at the right edge, pointing left
    QVERIFY(mirrored.pixelColor(12, line) != red);
    QCOMPARE(mirrored.pixelColor(1920 - 8 - 21, line), red); // the tip, 1.4 × 21 px in
    QCOMPARE(mirrored.pixelColor(960, 5), QColor(Qt::black));
}

// The prompter is a widget, so this program needs a full application and a display platform.
QTEST_MAIN(TestPrompter)
#include "tst_prompter.moc"
