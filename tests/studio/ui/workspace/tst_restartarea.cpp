// The settings dialog's area on its own: a window to parent the dialog, the
// settings area over a test database, and a log in place of the studio.
#include "studio/ui/workspace/restartarea.h"

#include "studio/app/database.h"
#include "studio/ui/workspace/settingsarea.h"
#include "tests/support/tempdatadir.h"

#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Builds a RestartArea over a loaded SettingsArea, with callbacks that report an idle studio, no
// recording and no open tools. The tests ask it questions, give it notices and let it draw a
// settings page without showing a dialog. Questions go to handlers when these are set, while an
// unattended area answers by itself. The settings are loaded before the RestartArea receives its
// plain pointer to them, and they are declared first so that they outlive it.
struct Area
{
    testsupport::TempDataDir dir;
    Database db;
    QWidget window;
    std::unique_ptr<SettingsArea> settings;
    std::unique_ptr<RestartArea> area;
    QList<Scene> scenes;
    QStringList calls;

    Area()
    {
        QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
        settings = std::make_unique<SettingsArea>(SettingsArea::Services{&db});
        settings->load();
        RestartArea::Host host;
        // The return type is spelled out because a lambda would otherwise return a copy of the
        // list, and the reference would point to a temporary.
        host.scenes = [this]() -> const QList<Scene> & { return scenes; };
        host.studioIdle = [] { return true; };
        host.recording = [] { return false; };
        host.controlWindow = [] { return nullptr; };
        host.showStatus = [this](const QString &text, int) { calls << "status " + text; };
        host.console = [] { return nullptr; };
        host.effectsDialog = [] { return nullptr; };
        host.equalizer = [] { return nullptr; };
        area = std::make_unique<RestartArea>(RestartArea::Services{.window = &window, .settings = settings.get()},
                                             std::move(host));
    }
};

} // namespace

class TestRestartArea : public QObject
{
    Q_OBJECT
private slots:
    void questionsTakeTheirAnswers_data()
    {
        QTest::addColumn<bool>("handlers");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("handlers answer") << true << true << QStringList({"ask Interface", "inform Studio"});
        // Unattended, the answer is false, and of the notice only the text gone is shown; the
        // title Studio is dropped.
        QTest::newRow("unattended: the safe answer, the notice on the status line")
            << false << false << QStringList({"status gone"});
    }

    void questionsTakeTheirAnswers()
    {
        QFETCH(bool, handlers);
        QFETCH(bool, answer);
        QFETCH(QStringList, calls);
        Area a;
        if (handlers) {
            a.area->setQuestionHandlers(
                [&a](const QString &title, const QString &) {
                    a.calls << "ask " + title;
                    return true;
                },
                [&a](const QString &title, const QString &) { a.calls << "inform " + title; });
        } else {
            a.area->setUnattended(true);
        }
        // Holds in both rows: handlers and unattended mode each do away with message boxes.
        QVERIFY(a.area->informsWithoutBoxes());
        QCOMPARE(a.area->askQuestion(QStringLiteral("Interface"), QStringLiteral("Reopen?")), answer);
        a.area->inform(QStringLiteral("Studio"), QStringLiteral("gone"));
        QCOMPARE(a.calls, calls);
    }

    void settingsPageAsPicture()
    {
        Area a;
        // A new area has neither handlers nor unattended mode, so it would open boxes.
        QVERIFY(!a.area->informsWithoutBoxes());
        const QPixmap page = a.area->grabSettingsPage(1);
        QVERIFY(!page.isNull());
        // The size check rules out a picture taken before the page was laid out.
        QVERIFY(page.width() > 100 && page.height() > 100);
        QVERIFY(a.window.findChildren<QWidget *>().isEmpty()); // no dialog stays behind
    }
};

QTEST_MAIN(TestRestartArea)
#include "tst_restartarea.moc"
