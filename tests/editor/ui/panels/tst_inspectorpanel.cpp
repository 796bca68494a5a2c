// The inspector: format and HDR mastering edits, the marker list and the
// selection summary.
#include "editor/ui/panels/inspectorpanel.h"
#include "tests/support/projectbuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

using namespace editor;
using namespace testsupport;

namespace {

// The expected numbers further down are read off this project. Its clips keep the order they are
// put in: index 0 on V1 at frames 0 to 100, index 1 on V1 at 150 to 200 with source in point 10,
// index 2 on A1 at 0 to 100. At 50 fps frame 150 reads 00:00:03:00 and frame 25 reads 00:00:00:25,
// so a changed rate, length or order here changes the strings in markers() and summary_data().
Project sample()
{
    Project p;
    p.size = QSize(1280, 720);
    p.fps = 50;
    const int32_t m = addFile(p, 1000);
    put(p, m, V1, 0, 100);
    put(p, m, V1, 150, 50, 10);
    put(p, m, A1, 0, 100);
    p.addMarker(25, QStringLiteral("start"));
    p.addMarker(500, QStringLiteral("end"));
    return p;
}

// Picks an entry as a user would, by the data it carries and not by its text or row.
void choose(QComboBox *box, const QVariant &data)
{
    const int index = box->findData(data);
    // findData() gives -1 when no entry holds the data. QVERIFY then returns from this helper
    // alone: the failure is recorded, but the calling test runs on with the old choice.
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    // Qt sends activated() for a user's choice and not for setCurrentIndex(), so it is sent by
    // hand. A panel listening to it would otherwise miss the edit.
    emit box->activated(index);
}

} // namespace

// Each slot builds its own panel and project, so the slots share no state and can run in any
// order. The test plays the window's part: showSelection() is the way in, the panel's signals are
// the way out, and an accepted edit is written to the test's own project and shown again.
class TestInspectorPanel : public QObject
{
    Q_OBJECT
private slots:
    void format()
    {
        InspectorPanel panel;
        const Project p = sample();
        panel.showSelection(p, {});
        auto *size = panel.findChild<QComboBox *>(QStringLiteral("inspectorSize"));
        auto *rate = panel.findChild<QComboBox *>(QStringLiteral("inspectorRate"));
        auto *safe = panel.findChild<QCheckBox *>(QStringLiteral("inspectorSafe"));
        QVERIFY(size && rate && safe);
        QCOMPARE(size->currentData().toSize(), QSize(1280, 720));
        QCOMPARE(rate->currentData().toInt(), 50);
        QVERIFY(!safe->isChecked());

        // The signal carries the whole format and not just the edited field. No new project is
        // shown between the three edits, so each expected value keeps the earlier ones: 3840x2160
        // still at 50, then at 25, then with the safe box on.
        QSignalSpy changes(&panel, &InspectorPanel::formatChanged);
        choose(size, QSize(3840, 2160));
        choose(rate, 25);
        safe->setChecked(true);
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes.at(0).first().value<ProjectFormat>(), (ProjectFormat {QSize(3840, 2160), 50, false}));
        QCOMPARE(changes.at(1).first().value<ProjectFormat>(), (ProjectFormat {QSize(3840, 2160), 25, false}));
        QCOMPARE(changes.at(2).first().value<ProjectFormat>(), (ProjectFormat {QSize(3840, 2160), 25, true}));

        // Showing a project is not a change, and an unusual format is offered too.
        Project odd = p;
        odd.size = QSize(720, 576);
        odd.fps = 48;
        odd.broadcastSafe = true;
        panel.showSelection(odd, {});
        // The count is still the 3 user edits. A panel that reported its own filling of the two
        // combo boxes would raise it here.
        QCOMPARE(changes.size(), 3);
        QCOMPARE(size->currentData().toSize(), QSize(720, 576));
        QCOMPARE(rate->currentData().toInt(), 48);
        QVERIFY(safe->isChecked());
    }

    // In the input columns an empty text or a 0 means that the field is left alone, while the two
    // check boxes are set in every row. An empty wantPrimaries means that the result describes no
    // mastering display.
    void mastering_data()
    {
        QTest::addColumn<bool>("fromGraded"); // the project shown already sets its mastering
        QTest::addColumn<bool>("display");
        QTest::addColumn<QString>("primaries");
        QTest::addColumn<int>("peak");
        QTest::addColumn<bool>("light");
        QTest::addColumn<int>("maxCll");
        QTest::addColumn<int>("maxFall");
        QTest::addColumn<QString>("wantPrimaries");
        QTest::addColumn<int>("wantPeak");
        QTest::addColumn<int>("wantMaxCll");
        QTest::addColumn<int>("wantMaxFall");
        // Ticking the display box on a project without mastering fills in p3 and a peak of 1000;
        // the light levels stay 0 because their own box is off.
        QTest::newRow("display ticked") << false << true << "" << 0 << false << 0 << 0 << "p3" << 1000 << 0 << 0;
        QTest::newRow("BT.2020 display at 4000")
            << false << true << "bt2020" << 4000 << false << 0 << 0 << "bt2020" << 4000 << 0 << 0;
        // The two halves are independent: light levels start at 1000 and 400 while the primaries
        // stay empty.
        QTest::newRow("light levels ticked")
            << false << false << "" << 0 << true << 0 << 0 << "" << 1000 << 1000 << 400;
        // MaxCLL is set to 300 first, then 500 is asked of MaxFALL. A frame's average cannot be
        // brighter than its brightest pixel, so the result is 300 and 300.
        QTest::newRow("MaxFALL held to MaxCLL")
            << false << false << "" << 0 << true << 300 << 500 << "" << 1000 << 300 << 300;
        // Starts from bt709, 1500, 800 and 200. Switching off clears the primaries and light
        // levels and brings the peak back to 1000, so nothing of the old grade lingers.
        QTest::newRow("both switched off") << true << false << "" << 0 << false << 0 << 0 << "" << 1000 << 0 << 0;
        // Both boxes are already ticked, so setting them again changes nothing. MaxCLL going from
        // 800 to 650 is the one edit, and the 200 of MaxFALL stays because it is below 650.
        QTest::newRow("graded, light levels changed")
            << true << true << "" << 0 << true << 650 << 0 << "bt709" << 1500 << 650 << 200;
    }

    // The fields as the user sets them, in order; the last value handed to
    // the window is the project's mastering; showing a project is no change.
    void mastering()
    {
        QFETCH(bool, fromGraded);
        QFETCH(bool, display);
        QFETCH(QString, primaries);
        QFETCH(int, peak);
        QFETCH(bool, light);
        QFETCH(int, maxCll);
        QFETCH(int, maxFall);
        QFETCH(QString, wantPrimaries);
        QFETCH(int, wantPeak);
        QFETCH(int, wantMaxCll);
        QFETCH(int, wantMaxFall);
        InspectorPanel panel;
        Project p = sample();
        if (fromGraded)
            p.mastering = HdrMastering{QStringLiteral("bt709"), 0.01, 1500, 800, 200};
        // The spy is attached before the first showSelection(), so a signal sent while the fields
        // are being filled would be counted.
        QSignalSpy changes(&panel, &InspectorPanel::masteringChanged);
        panel.showSelection(p, {});
        QCOMPARE(changes.size(), 0);
        auto *displayBox = panel.findChild<QCheckBox *>(QStringLiteral("inspectorMasteringDisplay"));
        auto *primariesBox = panel.findChild<QComboBox *>(QStringLiteral("inspectorMasteringPrimaries"));
        auto *peakBox = panel.findChild<QSpinBox *>(QStringLiteral("inspectorMasteringPeak"));
        auto *blackBox = panel.findChild<QDoubleSpinBox *>(QStringLiteral("inspectorMasteringBlack"));
        auto *lightBox = panel.findChild<QCheckBox *>(QStringLiteral("inspectorLightLevels"));
        auto *cllBox = panel.findChild<QSpinBox *>(QStringLiteral("inspectorMaxCll"));
        auto *fallBox = panel.findChild<QSpinBox *>(QStringLiteral("inspectorMaxFall"));
        QVERIFY(displayBox && primariesBox && peakBox && blackBox && lightBox && cllBox && fallBox);
        // The fields of each half can be used just while its box is ticked; a project without
        // mastering starts with both halves off.
        QCOMPARE(displayBox->isChecked(), fromGraded);
        QCOMPARE(peakBox->isEnabled(), fromGraded);
        QCOMPARE(cllBox->isEnabled(), fromGraded);
        if (fromGraded) {
            QCOMPARE(primariesBox->currentData().toString(), QStringLiteral("bt709"));
            QCOMPARE(peakBox->value(), 1500);
            QCOMPARE(blackBox->value(), 0.01);
            QCOMPARE(cllBox->value(), 800);
            QCOMPARE(fallBox->value(), 200);
        }

        displayBox->setChecked(display);
        QCOMPARE(peakBox->isEnabled(), display);
        if (!primaries.isEmpty())
            choose(primariesBox, primaries);
        if (peak > 0)
            peakBox->setValue(peak);
        // The box comes before the values: ticking it brings in the starting levels of 1000 and
        // 400, which the row's own numbers then replace.
        lightBox->setChecked(light);
        QCOMPARE(cllBox->isEnabled(), light);
        if (maxCll > 0)
            cllBox->setValue(maxCll);
        if (maxFall > 0)
            fallBox->setValue(maxFall);
        // Guards changes.last(), which must not be called on an empty list.
        QVERIFY(changes.size() > 0);
        const auto got = changes.last().first().value<HdrMastering>();
        QCOMPARE(got.primaries, wantPrimaries);
        QCOMPARE(got.maxLuminance, wantPeak);
        QCOMPARE(got.maxCll, wantMaxCll);
        QCOMPARE(got.maxFall, wantMaxFall);
        // Each value handed over is new.
        for (qsizetype i = 1; i < changes.size(); ++i)
            QVERIFY(changes.at(i).first().value<HdrMastering>() != changes.at(i - 1).first().value<HdrMastering>());
        // The window's answer shown again is no change.
        const qsizetype before = changes.size();
        // The panel already holds these values, so showing them back must stay silent; otherwise
        // an edit and its answer could set each other off.
        p.mastering = got;
        panel.showSelection(p, {});
        QCOMPARE(changes.size(), before);
    }

    void markers()
    {
        InspectorPanel panel;
        Project p = sample();
        panel.showSelection(p, {});
        auto *list = panel.findChild<QTreeWidget *>(QStringLiteral("inspectorMarkers"));
        auto *remove = panel.findChild<QPushButton *>(QStringLiteral("inspectorRemoveMarker"));
        QVERIFY(list && remove);
        QCOMPARE(list->topLevelItemCount(), 2);
        // Column 0 holds the time and column 1 the name. The marker on frame 25 stays below one
        // second at 50 fps.
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("00:00:00:25"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("end"));

        QSignalSpy seeks(&panel, &InspectorPanel::seekRequested);
        // The signal is sent without a mouse. The seek must carry the marker's own frame, 500, and
        // not its row.
        emit list->itemClicked(list->topLevelItem(1), 0);
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().first().toLongLong(), 500);

        QSignalSpy renames(&panel, &InspectorPanel::markerRenamed);
        // Setting an item's text makes the tree report a changed item, as an edit in place does.
        // The rename names the marker by its index in the project, here 1.
        list->topLevelItem(1)->setText(1, QStringLiteral("credits"));
        QCOMPARE(renames.size(), 1);
        QCOMPARE(renames.first(), QVariantList({1, QStringLiteral("credits")}));
        // The time column is not a name.
        list->topLevelItem(0)->setText(0, QStringLiteral("x"));
        QCOMPARE(renames.size(), 1);

        QSignalSpy removals(&panel, &InspectorPanel::markerRemoved);
        // The itemClicked() sent above is just a signal and makes no row current, so there is
        // still nothing to remove.
        QVERIFY(!remove->isEnabled());
        list->setCurrentItem(list->topLevelItem(0));
        QVERIFY(remove->isEnabled());
        remove->click();
        QCOMPARE(removals.size(), 1);
        QCOMPARE(removals.first().first().toInt(), 0);

        // The window's answer comes back as a new list.
        p.markers.removeFirst();
        panel.showSelection(p, {});
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("end"));
        // Filling the list again sets item texts too; the count staying at 1 shows that this is
        // not taken for a rename.
        QCOMPARE(renames.size(), 1);
    }

    // The picks are indexes into the clips of sample(), not clip ids; summary() turns them into
    // ids.
    void summary_data()
    {
        QTest::addColumn<QList<int>>("picks");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing") << QList<int> {} << QStringList {QStringLiteral("No clip selected")};
        // Clip 1 starts at 150, is 50 long and has in point 10: at 50 fps that is 3 seconds, 1
        // second and 10 frames.
        QTest::newRow("one clip") << QList<int> {1}
                                  << QStringList {QStringLiteral("take.mov"), QStringLiteral("Track V1, from 00:00:03:00"),
                                                  QStringLiteral("Length 00:00:01:00"),
                                                  QStringLiteral("Source in 00:00:00:10")};
        // V1 and A1 make two tracks, and the last end is 200, or 4 seconds. The lengths are added
        // up even where clips lie over each other: 100 + 50 + 100 = 250 frames, or 5 seconds.
        QTest::newRow("three clips") << QList<int> {0, 1, 2}
                                     << QStringList {QStringLiteral("3 clip(s) selected"),
                                                     QStringLiteral("On 2 track(s), from 00:00:00:00 to 00:00:04:00"),
                                                     QStringLiteral("Together 00:00:05:00")};
    }
    void summary()
    {
        QFETCH(QList<int>, picks);
        QFETCH(QStringList, lines);
        InspectorPanel panel;
        const Project p = sample();
        QSet<int32_t> selection;
        for (int i : picks)
            selection.insert(p.clips.at(i).id);
        // It goes into every row, so the first row also proves that a selection holding nothing
        // but an unknown id reads as no selection, and the second that it does not turn one clip
        // into two.
        selection.insert(9999); // not a clip: left out
        panel.showSelection(p, selection);
        QCOMPARE(panel.summary().split(QLatin1Char('\n')), lines);
    }
};

QTEST_MAIN(TestInspectorPanel)
#include "tst_inspectorpanel.moc"
