// The main window's layouts, Workspace menu and section placement.
#include "studio/app/database.h"
#include "studio/ui/extrascreenwindow.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/videolayoutpanel.h"
#include "tests/support/tempdatadir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {

struct Studio
{
    testsupport::TempDataDir dir;
    Database db;
    explicit Studio(bool standardAtStart = false)
    {
        QVERIFY(db.open(dir.path(), nullptr));
        db.addScene(QStringLiteral("S1"));
        db.addScene(QStringLiteral("S2"));
        if (!standardAtStart)
            db.setSetting(QStringLiteral("layout/bottom4"), QStringLiteral("AAAA"));
    }
    std::unique_ptr<MainWindow> window()
    {
        auto w = std::make_unique<MainWindow>(&db);
        w->setSceneDialogs({}, {}, [this](const QString &, QString *text) { return *text = name, true; });
        return w;
    }
    QString name;
};

QStringList texts(const QMenu *menu)
{
    QStringList out;
    for (QAction *a : menu->actions())
        out.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

QAction *actionOf(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

QWidget *section(MainWindow &w, const char *name)
{
    return w.findChild<QWidget *>(QString::fromLatin1(name));
}

} // namespace

class TestMainWindowLayouts : public QObject
{
    Q_OBJECT
private slots:
    void layoutJsonRoundTrip();
    void keysRowHiddenIsEmptyName();
    void namedLayoutsSavedAppliedDeleted();
    void standardSavedAndReset();
    void builtinStandardOnAShownWindow();
    void audioFocusHidesTheBank();
    void montageMenu();
    void frameWindowTwice();
    void closingTheFrameBringsItHome();
    void lowerSplitterFollowsItsSections();
    void screen3AndBack();
    void placesRoundTrip();
    void videoLayoutsAndPlaces();
    void blackBackgroundClearsPictureAndVideo();
    void draggedDividersMakeTheBankTaller();
};

void TestMainWindowLayouts::layoutJsonRoundTrip()
{
    Studio s;
    auto w = s.window();
    const QJsonObject layout = w->workspaceJson();
    for (const char *name : {"sections5", "work1", "inner1", "monitors5", "bottom4", "keysRow"})
        QVERIFY2(layout.value(QLatin1String(name)).isString(), name);
    QCOMPARE(layout.value("screens").toArray().size(), 2);
    QVERIFY(layout.value("hidden").toArray().isEmpty());
    w->setSectionHidden(section(*w, "bank"), true);
    w->setSectionHidden(section(*w, "scenes"), true);
    const QJsonObject hidden = w->workspaceJson();
    QCOMPARE(hidden.value("hidden").toArray(), (QJsonArray{"bank", "scenes"}));
    w->restoreWorkspace(layout);
    QVERIFY(!section(*w, "bank")->isHidden());
    QVERIFY(!section(*w, "scenes")->isHidden());
    w->restoreWorkspace(hidden);
    QVERIFY(section(*w, "bank")->isHidden());
    QVERIFY(section(*w, "scenes")->isHidden());
    QVERIFY(!section(*w, "mixer")->isHidden());
}

void TestMainWindowLayouts::keysRowHiddenIsEmptyName()
{
    Studio s;
    auto w = s.window();
    QWidget *keys = w->splitter(QStringLiteral("inner1"))->widget(1);
    w->setSectionHidden(keys, true);
    const QJsonObject layout = w->workspaceJson();
    QCOMPARE(layout.value("hidden").toArray(), QJsonArray{QString()});
    w->setSectionHidden(keys, false);
    w->restoreWorkspace(layout);
    QVERIFY(keys->isHidden());
}

void TestMainWindowLayouts::namedLayoutsSavedAppliedDeleted()
{
    Studio s;
    auto w = s.window();
    QMenu menu;
    w->fillLayoutMenu(&menu);
    QCOMPARE(texts(&menu).mid(0, 5),
             (QStringList{"Standard", "Save this window as Standard", "Audio focus", "-", "Save current as..."}));
    QVERIFY(!actionOf(&menu, QStringLiteral("Delete")));

    w->setSectionHidden(section(*w, "mixer"), true);
    s.name = QStringLiteral("  Talk  ");
    actionOf(&menu, QStringLiteral("Save current as..."))->trigger();
    QVERIFY(w->loadWorkspaces().contains(QStringLiteral("Talk")));
    w->setSectionHidden(section(*w, "mixer"), false);

    w->fillLayoutMenu(&menu);
    QAction *talk = actionOf(&menu, QStringLiteral("Talk"));
    QVERIFY(talk);
    talk->trigger();
    QVERIFY(section(*w, "mixer")->isHidden());
    QMenu *remove = actionOf(&menu, QStringLiteral("Delete"))->menu();
    QCOMPARE(texts(remove), QStringList{"Talk"});
    remove->actions().first()->trigger();
    QVERIFY(w->loadWorkspaces().isEmpty());
    w->fillLayoutMenu(&menu);
    QVERIFY(!actionOf(&menu, QStringLiteral("Talk")));

    // The section entries follow what is shown.
    QVERIFY(!actionOf(&menu, QStringLiteral("Audio mixer"))->isChecked());
    actionOf(&menu, QStringLiteral("Audio mixer"))->setChecked(true);
    QVERIFY(!section(*w, "mixer")->isHidden());
    QVERIFY(actionOf(&menu, QStringLiteral("Windows and panels: where each one is"))->menu());
}

void TestMainWindowLayouts::standardSavedAndReset()
{
    Studio s;
    auto w = s.window();
    w->setSectionHidden(section(*w, "bank"), true);
    w->saveStandardLayout();
    QMenu menu;
    w->fillLayoutMenu(&menu);
    QVERIFY(actionOf(&menu, QStringLiteral("Standard as it came")));
    w->setSectionHidden(section(*w, "bank"), false);
    w->applyStandardLayout();
    QVERIFY(section(*w, "bank")->isHidden());
    actionOf(&menu, QStringLiteral("Standard as it came"))->trigger();
    QVERIFY(!section(*w, "bank")->isHidden());
    QVERIFY(s.db.setting(QStringLiteral("layout/standardSaved")).toByteArray().isEmpty());
    w->fillLayoutMenu(&menu);
    QVERIFY(!actionOf(&menu, QStringLiteral("Standard as it came")));
}

void TestMainWindowLayouts::builtinStandardOnAShownWindow()
{
    Studio s(true);
    auto w = s.window();
    w->resize(1600, 1000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // The first start gets the Standard: in the end the rundown has risen.
    QTRY_VERIFY(w->rundownRisen());
    QSplitter *sections = w->splitter(QStringLiteral("sections5"));
    const int H = sections->height();
    int bank = H * 127 / 938;
    bank = bank <= 100 ? 100 : bank;
    QVERIFY(std::abs(sections->sizes()[0] - bank) <= 2);
    QCOMPARE(w->splitter(QStringLiteral("inner1"))->sizes()[1], 0);
    QVERIFY(!w->findChild<QWidget *>(QStringLiteral("bank"))->isHidden());
    QCOMPARE(s.db.setting(QStringLiteral("layout/rundownGrid")).toBool(), true);
}

void TestMainWindowLayouts::audioFocusHidesTheBank()
{
    Studio s;
    auto w = s.window();
    w->resize(1600, 1000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->setSectionHidden(section(*w, "scenes"), true);
    w->applyAudioFocus();
    QVERIFY(section(*w, "bank")->isHidden());
    QVERIFY(!section(*w, "scenes")->isHidden());
    // 220 px unless the rundown card needs more.
    QCOMPARE(w->splitter(QStringLiteral("bottom4"))->sizes()[0],
             std::max(220, section(*w, "scenes")->minimumSizeHint().width()));
}

void TestMainWindowLayouts::montageMenu()
{
    Studio s;
    auto w = s.window();
    std::unique_ptr<QMenu> menu(w->montageMenu());
    QCOMPARE(texts(menu.get()),
             (QStringList{"The air (Program)", "-", "Scene: S1", "Scene: S2", "-", "Open JORV Editor"}));
    QCOMPARE(menu->actions()[0]->data().toLongLong(), 0);
    QCOMPARE(menu->actions()[3]->data().toLongLong(), w->scenes()[1].id);
    QVERIFY(!menu->actions().last()->data().isValid());
}

void TestMainWindowLayouts::frameWindowTwice()
{
    Studio s;
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    w->placeSection(QStringLiteral("system"), MainWindow::SectionPlace::Frame, true);
    QWidget *frame = w->sectionFrame(QStringLiteral("system"));
    QVERIFY(frame && frame->isVisible());
    QCOMPARE(frame->windowTitle(), QStringLiteral("JORV Tremola - System"));
    QVERIFY(frame->width() >= 480 && frame->height() >= 300);
    QVERIFY(frame->isAncestorOf(section(*w, "control")));
    w->placeSection(QStringLiteral("system"), MainWindow::SectionPlace::Frame, true);
    QCOMPARE(w->sectionFrame(QStringLiteral("system")), frame);
    QCOMPARE(s.db.setting(QStringLiteral("layout/places")).toString(), QStringLiteral("{\"system\":\"window\"}"));
}

void TestMainWindowLayouts::closingTheFrameBringsItHome()
{
    Studio s;
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    w->placeSection(QStringLiteral("rundown"), MainWindow::SectionPlace::Frame, true);
    QWidget *frame = w->sectionFrame(QStringLiteral("rundown"));
    frame->close();
    QTRY_COMPARE(w->sectionPlace(QStringLiteral("rundown")), MainWindow::SectionPlace::Home);
    QCOMPARE(w->splitter(QStringLiteral("bottom4"))->indexOf(section(*w, "scenes")), 0);
    QCOMPARE(s.db.setting(QStringLiteral("layout/places")).toString(), QStringLiteral("{}"));
    // The frame's geometry stays stored after it went home.
    QVERIFY(!s.db.setting(QStringLiteral("layout/frame/rundown")).toString().isEmpty());
}

void TestMainWindowLayouts::lowerSplitterFollowsItsSections()
{
    Studio s;
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    QSplitter *bottom = w->splitter(QStringLiteral("bottom4"));
    // The frames take the section names: keep the sections' own widgets.
    QWidget *mixer = section(*w, "mixer");
    QWidget *scenes = section(*w, "scenes");
    w->placeSection(QStringLiteral("rundown"), MainWindow::SectionPlace::Frame, false);
    QVERIFY(!bottom->isHidden());
    w->placeSection(QStringLiteral("mixer"), MainWindow::SectionPlace::Frame, false);
    QVERIFY(bottom->isHidden());
    w->placeSection(QStringLiteral("mixer"), MainWindow::SectionPlace::Home, false);
    QVERIFY(!bottom->isHidden());
    QCOMPARE(bottom->indexOf(mixer), 0);
    w->placeSection(QStringLiteral("rundown"), MainWindow::SectionPlace::Home, false);
    QCOMPARE(bottom->indexOf(scenes), 0);
    QCOMPARE(bottom->indexOf(mixer), 1);
}

void TestMainWindowLayouts::screen3AndBack()
{
    Studio s;
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    auto *screen = static_cast<ExtraScreenWindow *>(w->extraScreens()[1]);
    QWidget *bank = section(*w, "bank");
    std::unique_ptr<QMenu> menu(w->placementMenu(QStringLiteral("bank")));
    QCOMPARE(texts(menu.get()), (QStringList{"Scene pictures", "In the main window", "Take out into a separate window",
                                             "On Screen 3"}));
    actionOf(menu.get(), QStringLiteral("On Screen 3"))->trigger();
    QCOMPARE(w->sectionPlace(QStringLiteral("bank")), MainWindow::SectionPlace::Screen3);
    QVERIFY(screen->isVisible());
    QVERIFY(screen->pages() && screen->pages()->indexOf(bank) == 0);
    QCOMPARE(screen->pages()->tabText(0), QStringLiteral("Scene pictures"));
    // Closing the tab sends it back to its place.
    emit screen->pages()->tabCloseRequested(0);
    QCOMPARE(w->sectionPlace(QStringLiteral("bank")), MainWindow::SectionPlace::Home);
    QCOMPARE(w->splitter(QStringLiteral("sections5"))->indexOf(bank), 0);
    QVERIFY(screen->placeholder());
}

void TestMainWindowLayouts::placesRoundTrip()
{
    Studio s;
    {
        auto w = s.window();
        w->show();
        w->restoreWorkspaceWindows();
        w->placeSection(QStringLiteral("mixer"), MainWindow::SectionPlace::Screen3, true);
        w->placeSection(QStringLiteral("system"), MainWindow::SectionPlace::Frame, true);
        const QJsonObject places =
            QJsonDocument::fromJson(s.db.setting(QStringLiteral("layout/places")).toString().toUtf8()).object();
        QCOMPARE(places, (QJsonObject{{"mixer", "screen3"}, {"system", "window"}}));
        w->extraScreens()[1]->hide();
        w->placeSection(QStringLiteral("system"), MainWindow::SectionPlace::Home, true);
        w->placeSection(QStringLiteral("system"), MainWindow::SectionPlace::Frame, true);
    }
    auto w = s.window();
    w->show();
    w->restoreWorkspaceWindows();
    QCOMPARE(w->sectionPlace(QStringLiteral("mixer")), MainWindow::SectionPlace::Screen3);
    QCOMPARE(w->sectionPlace(QStringLiteral("system")), MainWindow::SectionPlace::Frame);
    // Restored quietly: Screen 3 is not brought forward.
    QVERIFY(!w->extraScreens()[1]->isVisible());
    QVERIFY(w->sectionFrame(QStringLiteral("system"))->isVisible());
}

void TestMainWindowLayouts::videoLayoutsAndPlaces()
{
    Studio s;
    auto w = s.window();
    w->setVideoLayout(20, true);
    QCOMPARE(w->videoLayout(), 13);
    QCOMPARE(s.db.setting(QStringLiteral("layout/video")).toInt(), 13);
    w->setVideoLayout(-1, false);
    QCOMPARE(w->videoLayout(), 0);
    const VideoLayout::Places swapped{1, 0, 3, 2};
    w->setLayoutPlaces(14, swapped);
    QCOMPARE(s.db.setting(QStringLiteral("layout/places14")), QVariant());
    w->setLayoutPlaces(4, swapped);
    QCOMPARE(w->layoutPlaces(4), swapped);
    QCOMPARE(s.db.setting(QStringLiteral("layout/places4")).toString(), QStringLiteral("1,0,3,2"));
    w->setLayoutAnimation(250);
    QCOMPARE(s.db.setting(QStringLiteral("layout/animationMs")).toInt(), 250);
    // The layout keys choose through the same path.
    emit w->layoutKeysPanel()->layoutChosen(4);
    QCOMPARE(w->videoLayout(), 4);
    w.reset();
    auto again = s.window();
    QCOMPARE(again->videoLayout(), 4);
    QCOMPARE(again->layoutPlaces(4), swapped);
}

void TestMainWindowLayouts::blackBackgroundClearsPictureAndVideo()
{
    Studio s;
    s.db.setSetting(QStringLiteral("layout/backgroundFile"), QStringLiteral("/tmp/none.png"));
    s.db.setSetting(QStringLiteral("layout/backgroundVideo"), QStringLiteral("waves"));
    s.db.setSetting(QStringLiteral("layout/backgroundColor"), QStringLiteral("#336699"));
    auto w = s.window();
    emit w->layoutKeysPanel()->blackBackgroundChosen();
    QCOMPARE(w->layoutBackgroundColor(), QColor(Qt::black));
    QCOMPARE(s.db.setting(QStringLiteral("layout/backgroundFile")).toString(), QString());
    QCOMPARE(s.db.setting(QStringLiteral("layout/backgroundVideo")).toString(), QString());
    QCOMPARE(s.db.setting(QStringLiteral("layout/backgroundColor")).toString(), QStringLiteral("#000000"));
}

void TestMainWindowLayouts::draggedDividersMakeTheBankTaller()
{
    Studio s;
    auto w = s.window();
    w->resize(1600, 1000);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QWidget *bank = section(*w, "bank");
    const int before = bank->height();
    const int rundown = section(*w, "scenes")->width();
    w->dragDividers();
    QTRY_VERIFY(bank->height() > before + 60);
    QVERIFY(section(*w, "scenes")->width() > rundown + 150);
    QVERIFY(w->writeScreensReport().startsWith(QStringLiteral("bank visible=1 %1x%2").arg(bank->width()).arg(bank->height())));
}

QTEST_MAIN(TestMainWindowLayouts)
#include "tst_mainwindowlayouts.moc"
