// The inspector: format edits, the marker list and the selection summary.
#include "editor/ui/panels/inspectorpanel.h"
#include "tests/support/projectbuilder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

using namespace editor;
using namespace testsupport;

namespace {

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

void choose(QComboBox *box, const QVariant &data)
{
    const int index = box->findData(data);
    QVERIFY(index >= 0);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

} // namespace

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
        QCOMPARE(changes.size(), 3);
        QCOMPARE(size->currentData().toSize(), QSize(720, 576));
        QCOMPARE(rate->currentData().toInt(), 48);
        QVERIFY(safe->isChecked());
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
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("00:00:00:25"));
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("end"));

        QSignalSpy seeks(&panel, &InspectorPanel::seekRequested);
        emit list->itemClicked(list->topLevelItem(1), 0);
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().first().toLongLong(), 500);

        QSignalSpy renames(&panel, &InspectorPanel::markerRenamed);
        list->topLevelItem(1)->setText(1, QStringLiteral("credits"));
        QCOMPARE(renames.size(), 1);
        QCOMPARE(renames.first(), QVariantList({1, QStringLiteral("credits")}));
        // The time column is not a name.
        list->topLevelItem(0)->setText(0, QStringLiteral("x"));
        QCOMPARE(renames.size(), 1);

        QSignalSpy removals(&panel, &InspectorPanel::markerRemoved);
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
        QCOMPARE(renames.size(), 1);
    }

    void summary_data()
    {
        QTest::addColumn<QList<int>>("picks");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing") << QList<int> {} << QStringList {QStringLiteral("No clip selected")};
        QTest::newRow("one clip") << QList<int> {1}
                                  << QStringList {QStringLiteral("take.mov"), QStringLiteral("Track V1, from 00:00:03:00"),
                                                  QStringLiteral("Length 00:00:01:00"),
                                                  QStringLiteral("Source in 00:00:00:10")};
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
        selection.insert(9999); // not a clip: left out
        panel.showSelection(p, selection);
        QCOMPARE(panel.summary().split(QLatin1Char('\n')), lines);
    }
};

QTEST_MAIN(TestInspectorPanel)
#include "tst_inspectorpanel.moc"
