// The workspace window against a stand-in studio record: sections held in
// panels and let go, the studio's close, and the visibility signal.
#include "studio/workspace/workspacewindow.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

class TestWorkspaceWindow : public QObject
{
    Q_OBJECT
private slots:
    void holdsWhatTheStudioHandsOver();
    void giveBackOnlyWhatAPanelHolds();
    void studioCloseReturnsEverySectionOnce();
    void destructorReturnsSectionsUnlessClosed();
    void visibility();
};

namespace {

// A studio with two sections, "bank" and "mixer"; it logs every call.
struct FakeStudio
{
    QWidget home;
    QPointer<QLabel> bank = new QLabel(QStringLiteral("bank"), &home);
    QPointer<QLabel> mixer = new QLabel(QStringLiteral("mixer"), &home);
    QStringList log;

    WorkspaceStudio record(const QString &folder = QStringLiteral("/data"))
    {
        WorkspaceStudio s;
        s.sections = [] {
            return QList<QPair<QString, QString>>{{"bank", "Scene pictures"}, {"mixer", "Audio mixer"}};
        };
        s.takeSection = [this](const QString &name) -> QWidget * {
            log.append(QStringLiteral("take ") + name);
            QWidget *w = name == QLatin1String("bank") ? bank.data()
                : name == QLatin1String("mixer")       ? mixer.data()
                                                       : nullptr;
            if (w)
                w->setParent(nullptr);
            return w;
        };
        s.giveBackSection = [this](const QString &name) {
            log.append(QStringLiteral("give ") + name);
            QWidget *w = name == QLatin1String("bank") ? bank.data() : mixer.data();
            w->setParent(&home);
        };
        s.dataFolder = folder;
        return s;
    }
};

} // namespace

void TestWorkspaceWindow::holdsWhatTheStudioHandsOver()
{
    FakeStudio studio;
    WorkspaceWindow window(studio.record());
    QVERIFY(!window.parent());
    QCOMPARE(window.holdSection(QStringLiteral("mixer")), studio.mixer.data());
    QVERIFY(window.isAncestorOf(studio.mixer));
    QCOMPARE(window.holdSection(QStringLiteral("mixer")), studio.mixer.data()); // asked once only
    QCOMPARE(studio.log, QStringList{"take mixer"});
    QVERIFY(!window.holdSection(QStringLiteral("ticker")));
    QCOMPARE(window.heldSections(), QStringList{"mixer"});
    // The panel carries the section's title.
    auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("workspacePanels"));
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 1);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Audio mixer"));

    // A record without the function hands nothing over.
    WorkspaceWindow bare{WorkspaceStudio{}};
    QVERIFY(!bare.holdSection(QStringLiteral("bank")));
}

void TestWorkspaceWindow::giveBackOnlyWhatAPanelHolds()
{
    FakeStudio studio;
    WorkspaceWindow window(studio.record());
    window.holdSection(QStringLiteral("bank"));
    window.holdSection(QStringLiteral("mixer"));
    QLabel stranger;
    QVERIFY(!window.giveBack(&stranger));
    QVERIFY(window.giveBack(studio.bank));
    QVERIFY(!window.isAncestorOf(studio.bank));
    QVERIFY(studio.bank); // let go, not deleted
    QCOMPARE(window.heldSections(), QStringList{"mixer"});
    QVERIFY(!window.giveBack(studio.bank));
    QCOMPARE(window.findChild<QTabWidget *>()->count(), 1);
}

void TestWorkspaceWindow::studioCloseReturnsEverySectionOnce()
{
    FakeStudio studio;
    {
        WorkspaceWindow window(studio.record());
        window.holdSection(QStringLiteral("bank"));
        window.holdSection(QStringLiteral("mixer"));
        studio.log.clear();
        window.saveOnClose();
        QCOMPARE(studio.log, (QStringList{"give bank", "give mixer"}));
        QVERIFY(window.studio().dataFolder.isEmpty());
        QVERIFY(window.heldSections().isEmpty());
        QCOMPARE(studio.bank->parentWidget(), &studio.home);
        window.saveOnClose(); // a second close does nothing
        QCOMPARE(studio.log.size(), 2);
    }
    QCOMPARE(studio.log.size(), 2); // nor does the destructor after it
    QVERIFY(studio.bank && studio.mixer);
}

void TestWorkspaceWindow::destructorReturnsSectionsUnlessClosed()
{
    FakeStudio studio;
    {
        WorkspaceWindow window(studio.record());
        window.holdSection(QStringLiteral("mixer"));
    }
    QCOMPARE(studio.log, (QStringList{"take mixer", "give mixer"}));
    QCOMPARE(studio.mixer->parentWidget(), &studio.home);

    // With no folder the studio has closed it for good already: nothing goes back.
    FakeStudio closed;
    {
        WorkspaceWindow window(closed.record(QString()));
        window.holdSection(QStringLiteral("bank"));
        window.saveOnClose();
    }
    QCOMPARE(closed.log, QStringList{"take bank"});
}

void TestWorkspaceWindow::visibility()
{
    FakeStudio studio;
    WorkspaceWindow window(studio.record());
    QVERIFY(!window.testAttribute(Qt::WA_QuitOnClose));
    QSignalSpy spy(&window, &WorkspaceWindow::visibilityChanged);
    window.show();
    window.hide();
    window.show();
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
    QCOMPARE(spy.at(2).at(0).toBool(), true);
}

QTEST_MAIN(TestWorkspaceWindow)
#include "tst_workspacewindow.moc"
