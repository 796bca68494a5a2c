// The intros area on its own: a bare engine, and the sound desk's intro
// state, the status line and the after-intro take written down.
#include "studio/ui/introsarea.h"

#include "studio/engine/liveengine.h"

#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct Stub
{
    LiveEngine engine{nullptr, nullptr};
    QWidget window;
    QPushButton key;
    std::unique_ptr<IntrosArea> area;
    QStringList statuses;
    QStringList states; // "playing quiet clip" per change of the desk's state
    bool playing = false;
    QList<int> afterActions;

    Stub()
    {
        IntrosArea::Host host;
        host.showStatus = [this](const QString &text, int) { statuses << text; };
        host.introClipId = [] { return QString(); };
        host.introPlaying = [this] { return playing; };
        host.setIntroState = [this](bool on, bool quiet, const QString &clip) {
            playing = on;
            states << QStringLiteral("%1 %2 %3").arg(on).arg(quiet).arg(clip);
        };
        host.refreshInputs = [] {};
        host.runAfterIntro = [this](int action) { afterActions << action; };
        host.addPlacementMenu = [](QMenu *) {};
        area = std::make_unique<IntrosArea>(IntrosArea::Services{&engine, nullptr, &window}, std::move(host));
        area->attachWindow(nullptr, &key);
    }
};

QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out << a->text();
    return out;
}

} // namespace

class TestIntrosArea : public QObject
{
    Q_OBJECT
private slots:
    void playsAnIntroAndRunsItsEnd();
    void breakingNewsPlaysTheBuiltInCard();
};

void TestIntrosArea::playsAnIntroAndRunsItsEnd()
{
    Stub s;
    IntroItem video;
    video.name = QStringLiteral("Opening film");
    video.style = 6;
    IntroItem card;
    card.name = QStringLiteral("Logo card");
    card.style = 2;
    card.quiet = true;
    card.after = 1;
    QSignalSpy changed(s.area.get(), &IntrosArea::introItemsChanged);
    s.area->setIntroItems({video, card});
    QCOMPARE(changed.count(), 1);

    s.area->playIntroAt(0);
    QCOMPARE(s.statuses, QStringList{QStringLiteral("Choose a video file for this intro first.")});
    QVERIFY(s.states.isEmpty());

    s.area->playIntroAt(1);
    QCOMPARE(s.states, QStringList{QStringLiteral("1 1 ")});
    std::unique_ptr<QMenu> menu(s.area->introMenu());
    QCOMPARE(menu->parent(), &s.window);
    QCOMPARE(texts(menu.get()).mid(0, 3), (QStringList{"Play: Opening film", "Play: Logo card", "Stop"}));
    QVERIFY(menu->actions().at(1)->isChecked());
    QSignalSpy requested(s.area.get(), &IntrosArea::introWindowRequested);
    menu->actions().at(4)->trigger();
    QCOMPARE(requested.count(), 1);

    s.area->onIntroStateChanged(true);
    QVERIFY(s.key.styleSheet().contains(QStringLiteral("#c62828")));
    s.area->onIntroStateChanged(false);
    QVERIFY(s.key.styleSheet().isEmpty());
    QCOMPARE(s.states.last(), QStringLiteral("0 0 "));
    QCOMPARE(s.afterActions, QList<int>{1});
}

void TestIntrosArea::breakingNewsPlaysTheBuiltInCard()
{
    Stub s;
    s.area->pressBreakingNews();
    QVERIFY(s.area->breakingNews());
    QVERIFY(s.area->introPlaying());
    QCOMPARE(s.states, QStringList{QStringLiteral("1 0 ")});
    const IntroItem builtIn = IntrosArea::defaultIntroItem();
    QCOMPARE(builtIn.title, QStringLiteral("BREAKING NEWS"));
    QCOMPARE(builtIn.style, 33);
}

QTEST_MAIN(TestIntrosArea)
#include "tst_introsarea.moc"
