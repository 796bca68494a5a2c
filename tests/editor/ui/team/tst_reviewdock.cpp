// The Review dock of the editor's window on a 1366x768 laptop screen under a
// window manager (openbox on a private screen): open on its start page, as
// narrow as that page lets it, it widens to the team's wider page however
// team work comes in, so that page stands whole in it.
#include "common/look.h"
#include "editor/model/document.h"
#include "editor/startup/shellwindow.h"
#include "editor/ui/panels/panelsarea.h"
#include "editor/ui/shell/editorlook.h"
#include "editor/ui/shell/editorwindow.h"
#include "editor/ui/shell/filesarea.h"
#include "editor/ui/shell/layoutsarea.h"
#include "editor/ui/team/comparedialog.h"
#include "editor/ui/team/reviewpanel.h"
#include "tests/editor/ui/windowfixture.h"
#include "tests/support/loadbound.h"
#include "tests/support/settled.h"
#include "tests/support/teamfolder.h"
#include "tests/support/windowmanager.h"

#include <QApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QScrollArea>
#include <QTest>

using namespace editor;

namespace {

constexpr QSize kScreen(1366, 768);

} // namespace

class TstReviewDock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
        editorStyleSheet(qApp);
    }
    void widensForTeamWork_data()
    {
        QTest::addColumn<bool>("started"); // by its start key, else a team project opened
        QTest::newRow("team work started") << true;
        QTest::newRow("a team project opened") << false;
    }
    void widensForTeamWork()
    {
        QFETCH(bool, started);
        WindowFixture f;
        const QString film = f.dir.path() + QStringLiteral("/film.jorvedit");
        f.saveAnswer = film;
        openMainWindow(f.w());
        QVERIFY(QTest::qWaitForWindowExposed(&f.w()));
        ReviewPanel *panel = f.w().panels()->review();
        QDockWidget *dock = f.w().layoutsArea()->dock(QStringLiteral("review"));
        auto *scroll = dock ? qobject_cast<QScrollArea *>(dock->widget()) : nullptr;
        QVERIFY(panel && scroll);
        f.w().panels()->showReview(0);
        const auto place = [dock] { return dock->geometry(); };
        testsupport::settled(place);
        QVERIFY(dock->isVisible());
        // Made as narrow as its start page lets it, as by the splitter beside it.
        f.w().resizeDocks({dock}, {panel->leastWidth() + dock->width() - scroll->viewport()->width()}, Qt::Horizontal);
        testsupport::settled(place);
        const int before = scroll->viewport()->width();

        if (started) {
            WrapButton *start = nullptr;
            for (WrapButton *key : panel->findChildren<WrapButton *>())
                if (key->isVisible() && key->objectName() == QLatin1String("primary"))
                    start = key;
            QVERIFY(start);
            start->click();
            QVERIFY(QFileInfo::exists(f.dir.path() + QStringLiteral("/film.jorvteam/team.json")));
        } else {
            QString why;
            QVERIFY2(writeProjectFile(film, Project(), why), qPrintable(why));
            testsupport::writeTeam(film, {QStringLiteral("Aram"), QStringLiteral("owner")});
            QVERIFY(f.w().filesArea()->openProject(film));
        }
        // The team's page is wider than the dock was: the dock has to widen.
        QVERIFY2(panel->leastWidth() > before,
                 qPrintable(QStringLiteral("the page needs %1, the dock showed %2").arg(panel->leastWidth()).arg(before)));
        const auto whole = [&] { return dock->isVisible() && scroll->viewport()->width() >= panel->leastWidth(); };
        QVERIFY2(QTest::qWaitFor(whole, testsupport::boundUnderLoad(10000)),
                 qPrintable(QStringLiteral("the dock shows %1 of the %2 the page needs")
                                .arg(scroll->viewport()->width())
                                .arg(panel->leastWidth())));
    }
};

int main(int argc, char **argv)
{
    return testsupport::runUnderManager(kScreen, [&] {
        QApplication app(argc, argv);
        app.setAttribute(Qt::AA_Use96Dpi, true);
        TstReviewDock test;
        return QTest::qExec(&test, argc, argv);
    });
}

#include "tst_reviewdock.moc"
