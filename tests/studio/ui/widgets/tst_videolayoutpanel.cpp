/*
 * Drives the panel for choosing a video layout through its menus and keys, much as a user would.
 * The tests look up an entry by its text, trigger it, and compare the emitted signal and the
 * panel's new state. The show methods push state in from outside and must not emit, while choosing
 * an entry must both emit and update the panel. Layouts, videos and scenes count from 0 in the
 * code and the signals, but the menus number videos and scenes from 1.
 */
#include "studio/ui/widgets/videolayoutpanel.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// Needed for the table columns of this type and for reading the places back out of the recorded
// signal.
Q_DECLARE_METATYPE(VideoLayout::Places)

namespace {

// Flattens a menu into text, so that one comparison covers entries, order and separators. A
// separator with a title becomes "## " and the title, a bare one becomes "--".
QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        out.append(a->isSeparator() ? (a->text().isEmpty() ? QStringLiteral("--") : QLatin1String("## ") + a->text())
                                    : a->text());
    return out;
}

// Finds the first entry whose text matches exactly, or gives null. Texts that include a choice,
// such as "Video 3: Map", change with it, so a lookup must use the current wording.
QAction *named(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// Every test builds its own panel, so what one of them chooses cannot reach the next.
class TestVideoLayoutPanel : public QObject
{
    Q_OBJECT
private slots:
    void keyMenus_data();
    void keyMenus();
    void placesEntries_data();
    void placesEntries();
    void invalidPlacesDrawEachVideoInItsQuad();
    void sceneMenus();
    void chosenOnesStayChosen();
    void showMethods();
    void backgroundVideos();
};

void TestVideoLayoutPanel::keyMenus_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QStringList>("entries");
    const QString swap12 = "Swap video 1 and video 2";
    // One video has nothing to change places with, so its menu stops after the first two entries.
    QTest::newRow("full screen") << 0 << QStringList{"One video, full screen", "Put on air"};
    QTest::newRow("two videos") << 1 << QStringList{"Side by side",
                                                    "Put on air",
                                                    "## Places of the videos",
                                                    swap12,
                                                    "Back to the first places",
                                                    "--",
                                                    "Shape of this key..."};
    // Four videos give 4 * 3 / 2 = 6 pairs to swap. The entry that turns them round is here but
    // not in the row for two videos, where a turn and the swap would be the same.
    QTest::newRow("four videos") << 5 << QStringList{"Four in a grid",           "Put on air",
                                                     "## Places of the videos",  swap12,
                                                     "Swap video 1 and video 3", "Swap video 1 and video 4",
                                                     "Swap video 2 and video 3", "Swap video 2 and video 4",
                                                     "Swap video 3 and video 4", "Turn all the videos one place round",
                                                     "Back to the first places", "--",
                                                     "Shape of this key..."};
}

void TestVideoLayoutPanel::keyMenus()
{
    QFETCH(int, layout);
    QFETCH(QStringList, entries);
    VideoLayoutPanel panel;
    // keyMenu() builds a menu for the caller, which has to delete it. The unique_ptr does that,
    // also when a check ends the test early.
    std::unique_ptr<QMenu> menu(panel.keyMenu(layout));
    QCOMPARE(texts(menu.get()), entries);
    QVERIFY(!menu->actions().first()->isEnabled());
    // The full screen layout has no such entry, hence the test for null.
    if (QAction *back = named(menu.get(), "Back to the first places"))
        QVERIFY(!back->isEnabled()); // the first places already
    QSignalSpy chosen(&panel, &VideoLayoutPanel::layoutChosen);
    named(menu.get(), "Put on air")->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toInt(), layout);
    // Triggering the entry must change the panel itself and not just emit the signal.
    QCOMPARE(panel.currentLayout(), layout);
    if (QAction *shape = named(menu.get(), "Shape of this key...")) {
        QSignalSpy edit(&panel, &VideoLayoutPanel::shapeEditWanted);
        shape->trigger();
        QCOMPARE(edit.first().first().toInt(), layout);
    }
}

void TestVideoLayoutPanel::placesEntries_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<VideoLayout::Places>("before");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<VideoLayout::Places>("after");
    // Position in the list is the video, and the value is its place, both from 0. Here each video
    // is in its own place.
    const VideoLayout::Places first{0, 1, 2, 3};
    // Each of the three videos moves on by one, and the last wraps round: 0, 1, 2 becomes 1, 2, 0.
    // The fourth value is not used by this layout and stays 3.
    QTest::newRow("turn three round") << 4 << first << "Turn all the videos one place round"
                                      << VideoLayout::Places{1, 2, 0, 3};
    QTest::newRow("turn again") << 4 << VideoLayout::Places{1, 2, 0, 3} << "Turn all the videos one place round"
                                << VideoLayout::Places{2, 0, 1, 3};
    QTest::newRow("swap 2 and 4") << 5 << first << "Swap video 2 and video 4" << VideoLayout::Places{0, 3, 2, 1};
    // The entry swaps videos, not places: from {1, 2, 0, 3} the values of video 1 and video 3
    // change over, which gives {0, 2, 1, 3}.
    QTest::newRow("swap after a turn") << 10 << VideoLayout::Places{1, 2, 0, 3} << "Swap video 1 and video 3"
                                       << VideoLayout::Places{0, 2, 1, 3};
    QTest::newRow("back") << 1 << VideoLayout::Places{1, 0, 2, 3} << "Back to the first places" << first;
}

void TestVideoLayoutPanel::placesEntries()
{
    QFETCH(int, layout);
    QFETCH(VideoLayout::Places, before);
    QFETCH(QString, entry);
    QFETCH(VideoLayout::Places, after);
    VideoLayoutPanel panel;
    // The places must be set before the menu is built, because "Back to the first places" is
    // enabled only when there is something to go back from.
    panel.showPlaces(layout, before);
    std::unique_ptr<QMenu> menu(panel.keyMenu(layout));
    QSignalSpy chosen(&panel, &VideoLayoutPanel::placesChosen);
    QAction *action = named(menu.get(), entry);
    // Checked for null first, and for being enabled because trigger() does nothing on a disabled
    // action.
    QVERIFY(action && action->isEnabled());
    action->trigger();
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().at(0).toInt(), layout);
    QCOMPARE(chosen.first().at(1).value<VideoLayout::Places>(), after);
    QCOMPARE(panel.places(layout), after);
}

void TestVideoLayoutPanel::invalidPlacesDrawEachVideoInItsQuad()
{
    // Only as many values count as the layout has videos, and those must be different places
    // within that number. {2, 0, 1, 0} passes for three because its last 0 is not looked at, while
    // {0, 0, 1, 2} repeats 0 among the first three.
    QCOMPARE(VideoLayoutPanel::validPlaces({0, 0, 1, 2}, 3), false);
    QCOMPARE(VideoLayoutPanel::validPlaces({2, 0, 1, 0}, 3), true);
    QCOMPARE(VideoLayoutPanel::validPlaces({1, 0, 1, 1}, 2), true);
    VideoLayoutPanel panel;
    panel.resize(700, 120);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *key = panel.findChild<LayoutKey *>("layoutKey1"); // side by side: video 1 left, video 2 right
    const auto colourLeftAndRight = [key] {
        const QImage shot = key->grab().toImage();
        // Positions come from the image and not from the key, since on a scaled screen the image
        // has more pixels. In an image 100 px wide the samples are at columns 27 and 73.
        return std::pair{QColor(shot.pixel(shot.width() / 4 + 2, shot.height() / 2 - 6)),
                         QColor(shot.pixel(shot.width() * 3 / 4 - 2, shot.height() / 2 - 6))};
    };
    auto [left, right] = colourLeftAndRight();
    QCOMPARE(left.rgb(), layoutVideoColor(0).rgb());
    QCOMPARE(right.rgb(), layoutVideoColor(1).rgb());
    panel.showPlaces(1, {1, 0, 2, 3}); // swapped
    std::tie(left, right) = colourLeftAndRight();
    QCOMPARE(left.rgb(), layoutVideoColor(1).rgb());
    QCOMPARE(right.rgb(), layoutVideoColor(0).rgb());
    panel.showPlaces(1, {0, 0, 2, 3}); // not valid: each video in its own quad
    std::tie(left, right) = colourLeftAndRight();
    QCOMPARE(left.rgb(), layoutVideoColor(0).rgb());
    QCOMPARE(right.rgb(), layoutVideoColor(1).rgb());
}

void TestVideoLayoutPanel::sceneMenus()
{
    VideoLayoutPanel panel;
    // The numbers are the scenes chosen to join, for video 3 and for video 4. -1 stands for no
    // choice, which the menu words as the Preview row or the next scene.
    panel.showScenes({}, -1, -1, -1);
    // The pointer is kept for the whole test, so showScenes() has to refill this same menu and not
    // replace it.
    QMenu *menu = panel.secondSceneMenu();
    QCOMPARE(texts(menu),
             (QStringList{"## Scene that joins the one on air", "Same as the Preview row", "--",
                          "Video 3: the next scene", "Video 4: the next scene"}));
    QCOMPARE(texts(menu->actions().at(3)->menu()), (QStringList{"The next scene after the ones above", "--"}));
    auto *key = panel.findChild<SecondSceneKey *>("secondSceneKey");
    QCOMPARE(key->label(), QStringLiteral("PVW"));
    QCOMPARE(key->toolTip(), QStringLiteral("Scene that joins the one on air: Same as the Preview row"));

    // Scene 5 is not among the three names. The key still shows its number, 5 + 1 = 6, and the
    // tooltip ends without a name.
    panel.showScenes({"Studio", "Guest", "Map"}, 5, 2, -1);
    QCOMPARE(key->label(), QStringLiteral("6"));
    QCOMPARE(key->toolTip(), QStringLiteral("Scene that joins the one on air: "));
    panel.showScenes({"Studio", "Guest", "Map"}, 1, 2, -1);
    QCOMPARE(texts(menu),
             (QStringList{"## Scene that joins the one on air", "Same as the Preview row", "--", "1  Studio",
                          "2  Guest", "3  Map", "Video 3: Map", "Video 4: the next scene"}));
    QVERIFY(named(menu, "2  Guest")->isChecked());
    QVERIFY(!named(menu, "Same as the Preview row")->isChecked());
    QSignalSpy second(&panel, &VideoLayoutPanel::secondSceneChosen);
    QSignalSpy video(&panel, &VideoLayoutPanel::videoSceneChosen);
    named(menu, "3  Map")->trigger();
    // The entry says 3 and the signal carries 2, the scene's index.
    QCOMPARE(second.first().first().toInt(), 2);
    QMenu *fourth = named(menu, "Video 4: the next scene")->menu();
    named(fourth, "1  Studio")->trigger();
    // Both values count from 0: video 4 is 3 and scene 1 is 0.
    QCOMPARE(video.first(), (QList<QVariant>{3, 0}));
    QVERIFY(named(named(menu, "Video 3: Map")->menu(), "3  Map")->isChecked());
}

// What is chosen shows as chosen: the layout on air is the one lit key, a
// menu's choice is its one ticked entry, and chosen again each stays so.
void TestVideoLayoutPanel::chosenOnesStayChosen()
{
    VideoLayoutPanel panel;
    panel.resize(700, 80);
    panel.show();
    QSignalSpy layout(&panel, &VideoLayoutPanel::layoutChosen);
    // Collects every lit key instead of asking about one, so a second key left lit would be
    // noticed.
    const auto lit = [&panel] {
        QList<int> out;
        for (LayoutKey *k : panel.findChildren<LayoutKey *>())
            if (k->isChecked())
                out << k->layout();
        return out;
    };
    auto *key3 = panel.findChild<LayoutKey *>("layoutKey3");
    // A plain checkable button would go dark on the second click. The key has to stay lit and
    // still report its layout again, hence the count of 2.
    for (int press = 0; press < 2; ++press) {
        QTest::mouseClick(key3, Qt::LeftButton);
        QCOMPARE(lit(), QList<int>{3});
    }
    QCOMPARE(layout.count(), 2);
    QCOMPARE(layout.last().first().toInt(), 3);

    QMenu *menu = panel.secondSceneMenu();
    const auto ticked = [](const QMenu *m) {
        QStringList out;
        for (const QAction *a : m->actions())
            if (a->isChecked())
                out << a->text();
        return out;
    };
    panel.showScenes({"Studio", "Guest"}, -1, -1, 1);
    QSignalSpy second(&panel, &VideoLayoutPanel::secondSceneChosen);
    // This entry is already the current choice. Picking it again must keep the tick and emit as
    // usual.
    named(menu, "Same as the Preview row")->trigger();
    QCOMPARE(ticked(menu), QStringList{"Same as the Preview row"});
    QCOMPARE(second.count(), 1);
    named(menu, "2  Guest")->trigger();
    QCOMPARE(ticked(menu), QStringList{"2  Guest"});
    // Looked up while video 3 still has no scene. The pointer is then used on, although the
    // entry's text changes with the choice.
    QMenu *third = named(menu, "Video 3: the next scene")->menu();
    named(third, "The next scene after the ones above")->trigger();
    QCOMPARE(ticked(third), QStringList{"The next scene after the ones above"});
    named(third, "1  Studio")->trigger();
    QCOMPARE(ticked(third), QStringList{"1  Studio"});
    QMenu *fourth = named(menu, "Video 4: Guest")->menu();
    // Video 4 was set by showScenes(), and the choices made for the other menus must not have
    // touched it.
    QCOMPARE(ticked(fourth), QStringList{"2  Guest"});

    QMenu *bg = panel.backgroundMenu();
    QSignalSpy black(&panel, &VideoLayoutPanel::blackBackgroundChosen);
    QAction *blackEntry = named(bg, "Black");
    QVERIFY(blackEntry->isChecked()); // a studio starts on black
    blackEntry->trigger();
    QVERIFY(blackEntry->isChecked());
    panel.showBlackBackground(false);
    QVERIFY(!blackEntry->isChecked());
    blackEntry->trigger();
    // Two triggers make two signals. showBlackBackground(false) in between took the tick away
    // without adding one.
    QCOMPARE(black.count(), 2);
}

void TestVideoLayoutPanel::showMethods()
{
    VideoLayoutPanel panel;
    QVERIFY(panel.findChild<LayoutKey *>("layoutKey0")->isChecked());
    panel.showLayout(7);
    int checked = 0;
    // A lit key for layout 7 adds 1 and any other lit key adds 100, so a sum of 1 means that 7 is
    // lit and nothing else.
    for (LayoutKey *k : panel.findChildren<LayoutKey *>())
        checked += k->isChecked() ? (k->layout() == 7 ? 1 : 100) : 0;
    QCOMPARE(checked, 1);
    // There is no key for 14, so the one lit before goes dark and no other takes over.
    panel.showLayout(14);
    for (LayoutKey *k : panel.findChildren<LayoutKey *>())
        QVERIFY(!k->isChecked());
    // Numbers outside the layouts are ignored. The loop then shows that they have not changed the
    // places of a real one.
    panel.showPlaces(14, {1, 0, 2, 3});
    panel.showPlaces(-1, {1, 0, 2, 3});
    for (int l = 0; l < VideoLayoutPanel::kLayouts; ++l)
        QCOMPARE(panel.places(l), VideoLayout::kIdentityPlaces);

    QMenu *bg = panel.backgroundMenu();
    QSignalSpy animation(&panel, &VideoLayoutPanel::animationChosen);
    const auto checkedEntries = [bg] {
        QStringList out;
        for (QAction *a : bg->actions())
            if (a->isCheckable() && a->isChecked())
                out.append(a->text());
        return out;
    };
    panel.showAnimation(700);
    QCOMPARE(checkedEntries(), (QStringList{"Black", "0.7 s"}));
    // No entry stands for 500 ms, so no time is ticked. Black has its own tick and keeps it.
    panel.showAnimation(500);
    QCOMPARE(checkedEntries(), QStringList{"Black"}); // no animation entry
    QVERIFY(animation.isEmpty()); // show methods never emit
    named(bg, "2.0 s")->trigger();
    QCOMPARE(animation.first().first().toInt(), 2000);
    QCOMPARE(texts(bg).mid(4), (QStringList{"## Animation", "No animation", "0.3 s", "0.7 s", "1.0 s", "2.0 s"}));
}

void TestVideoLayoutPanel::backgroundVideos()
{
    VideoLayoutPanel panel;
    QMenu *videos = panel.findChild<QMenu *>("backgroundVideos");
    QVERIFY(videos);
    // The list is filled when the menu is about to open, so the test sends that signal by hand
    // instead of opening the menu.
    emit videos->aboutToShow();
    QCOMPARE(texts(videos), (QStringList{"No background videos in this version", "--", "Color of the video..."}));
    QVERIFY(!videos->actions().first()->isEnabled());
    // Set after the panel was made, and picked up the next time the menu opens. Each pair is the
    // title shown and the path that the signal carries.
    panel.backgroundVideos = [] { return QList<QPair<QString, QString>>{{"Blue studio", "/b/blue_studio.mp4"}}; };
    emit videos->aboutToShow();
    QCOMPARE(texts(videos), (QStringList{"Blue studio", "--", "Color of the video..."}));
    QSignalSpy chosen(&panel, &VideoLayoutPanel::videoBackgroundChosen);
    videos->actions().first()->trigger();
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("/b/blue_studio.mp4"));
}

QTEST_MAIN(TestVideoLayoutPanel)
#include "tst_videolayoutpanel.moc"
