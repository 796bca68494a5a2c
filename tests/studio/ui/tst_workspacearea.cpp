// The workspace area alone: section places and named layouts over stub panels.
#include "studio/ui/workspacearea.h"

#include "studio/app/database.h"
#include "studio/ui/extrascreenwindow.h"
#include "tests/support/tempdatadir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSplitter>
#include <QTest>

#include <memory>

namespace {

// A window with the shell's five sections in its splitters, and the area over them.
struct Shell
{
    // Members are destroyed in reverse order, so the area goes first, while the window and the
    // database it was given pointers to still exist, and the database goes before its directory.
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    QList<QSplitter *> splitters;
    QWidget *panels[6] = {};
    QStringList opened; // the tool windows the area asked the shell to open
    std::unique_ptr<WorkspaceArea> area;

    Shell()
    {
        QVERIFY(db.open(dir.path(), nullptr));
        // Only this splitter is given a parent here; the others and the panels get theirs from
        // addWidget, so the window ends up owning the whole tree.
        auto *sections = new QSplitter(Qt::Vertical, &window);
        auto *work = new QSplitter(Qt::Horizontal);
        auto *inner = new QSplitter(Qt::Vertical);
        auto *bottom = new QSplitter(Qt::Horizontal);
        const char *names[] = {"bank", "monitors", "keys", "rundown", "mixer", "system"};
        for (int i = 0; i < 6; ++i) {
            panels[i] = new QWidget;
            panels[i]->setObjectName(QString::fromLatin1(names[i]));
        }
        sections->addWidget(panels[0]);
        inner->addWidget(panels[1]);
        inner->addWidget(panels[2]);
        bottom->addWidget(panels[3]);
        bottom->addWidget(panels[4]);
        inner->addWidget(bottom);
        work->addWidget(inner);
        work->addWidget(panels[5]);
        sections->addWidget(work);
        // The order fixes the names: the bottom splitter is index 0 and becomes "splitter0", the
        // key the layout test looks for in the saved object.
        splitters = {bottom, sections, work, inner};
        for (int i = 0; i < splitters.size(); ++i)
            splitters[i]->setObjectName(QStringLiteral("splitter%1").arg(i));

        WorkspaceArea::Host host;
        // The written return type hands out the member itself; without it the lambda would deduce
        // a plain QList and return a copy.
        host.splitters = [this]() -> const QList<QSplitter *> & { return splitters; };
        host.splitter = [](const QString &) { return nullptr; };
        host.rundownRisen = [] { return false; };
        host.sceneRowsPage = [] { return 0; };
        host.setSceneRows = [](bool) {};
        // Hiding is carried out for real, since the layout test reads isHidden() on the panels
        // after a restore.
        host.setSectionHidden = [](QWidget *section, bool hidden) { section->setHidden(hidden); };
        host.updateLowerSplitter = [] {};
        host.tickerPage = [] { return nullptr; };
        host.openToolWindow = [this](QWidget *w) { opened.append(w->windowTitle()); };
        host.windowClosing = [] { return false; };
        host.requestSave = [] {};
        area =
            std::make_unique<WorkspaceArea>(WorkspaceArea::Services{&window, &db, nullptr, nullptr}, std::move(host));
        // Screen 2 is added before screen 3, so screen 3's key is at index 1 of screenKeys(). The
        // keys are made checkable because a plain button ignores setChecked, and the title is what
        // ends up in the opened list.
        for (int number : {2, 3}) {
            auto *screen = new ExtraScreenWindow(number);
            screen->setWindowTitle(QStringLiteral("Screen %1").arg(number));
            auto *key = new QPushButton(&window);
            key->setCheckable(true);
            area->addExtraScreen(screen, key);
        }
        // The keys panel fills two of the fields, yet the area is expected to count six sections.
        area->registerSections({panels[0], panels[1], panels[2], panels[3], panels[4], panels[5], panels[2], nullptr,
                                nullptr, sections, work, inner, bottom, nullptr});
        window.show();
        area->restoreSectionPlaces(); // none stored: from here places are shown and saved
    }
    ~Shell()
    {
        // A check that fails midway returns from the test with the mixer still on screen 3, so the
        // pages are released before the extra screens are deleted.
        area->releaseScreen3Pages();
        area->deleteExtraScreens();
    }
    // Gives the stored JSON as text, so the tests compare it letter by letter.
    QString storedPlaces() const { return db.setting(QStringLiteral("layout/places"), QString()).toString(); }
};

} // namespace

class TestWorkspaceArea : public QObject
{
    Q_OBJECT
private slots:
    void placementGoesAndComesHome_data();
    void placementGoesAndComesHome();
    void namedLayoutsKeepHiddenSections();
};

void TestWorkspaceArea::placementGoesAndComesHome_data()
{
    // Each row pairs a place with the JSON it must leave in the database. Sections at home are not
    // listed, so moving the mixer alone stores one key.
    QTest::addColumn<WorkspaceArea::SectionPlace>("place");
    QTest::addColumn<QString>("stored");
    QTest::newRow("frame") << WorkspaceArea::SectionPlace::Frame << R"({"mixer":"window"})";
    QTest::newRow("screen 3") << WorkspaceArea::SectionPlace::Screen3 << R"({"mixer":"screen3"})";
}

void TestWorkspaceArea::placementGoesAndComesHome()
{
    QFETCH(WorkspaceArea::SectionPlace, place);
    QFETCH(QString, stored);
    Shell shell;
    WorkspaceArea &area = *shell.area;
    QWidget *mixer = shell.panels[4];
    QSplitter *bottom = shell.splitters[0];
    QCOMPARE(area.sections().size(), 6);
    QVERIFY(area.sectionAtHome(mixer));

    area.placeSection(QStringLiteral("mixer"), place, true);
    QCOMPARE(area.sectionPlace(QStringLiteral("mixer")), place);
    // An index of -1 means the mixer was taken out of the splitter, not just hidden in it.
    QCOMPARE(bottom->indexOf(mixer), -1);
    QCOMPARE(shell.storedPlaces(), stored);
    if (place == WorkspaceArea::SectionPlace::Frame) {
        QWidget *frame = area.sectionFrame(QStringLiteral("mixer"));
        QVERIFY(frame && frame->isAncestorOf(mixer));
        QCOMPARE(frame->windowTitle(), QStringLiteral("JORV Tremola - Audio mixer"));
    } else {
        QVERIFY(area.screen3()->hasPage(mixer));
        QVERIFY(area.screenKeys().at(1)->isChecked());
        // The list must match as a whole: one request to open screen 3, and none for screen 2.
        QCOMPARE(shell.opened, QStringList{QStringLiteral("Screen 3")});
    }

    // Home again at its place after the rundown, and nothing left stored.
    area.bringSectionHome(mixer);
    QVERIFY(area.sectionAtHome(mixer));
    QCOMPARE(bottom->indexOf(mixer), 1);
    QCOMPARE(shell.storedPlaces(), QStringLiteral("{}"));
}

void TestWorkspaceArea::namedLayoutsKeepHiddenSections()
{
    Shell shell;
    WorkspaceArea &area = *shell.area;
    shell.panels[0]->hide(); // the scene pictures
    shell.panels[4]->hide(); // the mixer
    area.saveWorkspace(QStringLiteral("Talk"));
    const QJsonObject saved = area.loadWorkspaces().value(QLatin1String("Talk")).toObject();
    // JSON arrays compare in order, so the bank must come before the mixer, as in the list of
    // panels.
    QCOMPARE(saved.value(QLatin1String("hidden")).toArray(),
             (QJsonArray{QStringLiteral("bank"), QStringLiteral("mixer")}));
    // Both extra screens are recorded although neither was opened in this test.
    QCOMPARE(saved.value(QLatin1String("screens")).toArray().size(), 2);
    QVERIFY(saved.contains(QLatin1String("splitter0")));

    // Only the bank is shown again, so the restore has to hide one panel and leave the mixer
    // hidden, without touching the rundown.
    shell.panels[0]->show();
    area.restoreWorkspace(saved);
    QVERIFY(shell.panels[0]->isHidden());
    QVERIFY(shell.panels[4]->isHidden());
    QVERIFY(!shell.panels[3]->isHidden());

    area.deleteWorkspace(QStringLiteral("Talk"));
    QVERIFY(area.loadWorkspaces().isEmpty());
}

QTEST_MAIN(TestWorkspaceArea)
#include "tst_workspacearea.moc"
