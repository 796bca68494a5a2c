#pragma once

// A real main window on its own data folder and a clock that moves only when
// told to, for the scripted commands' tests; "%d" in a command is the folder.
#include "studio/app/database.h"
#include "studio/scripted/uitestcommands.h"
#include "studio/model/studioclock.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/scenes/scenestatearea.h"
#include "studio/ui/shell/mainwindow.h"

#include "tests/support/freeport.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <functional>

struct UiTestStudio
{
    testsupport::TempDataDir dir;
    Database db;
    StudioContext context;
    std::shared_ptr<ManualClock> clock;
    std::unique_ptr<MainWindow> main;

    // What a test puts in the database before the window opens.
    using Fill = std::function<void(Database &db, const testsupport::TempDataDir &dir)>;
    static QDateTime newYearNoon() { return QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc()); }

    // Scenes of those names, each with one solid colour.
    explicit UiTestStudio(const QStringList &scenes = {}, const QDateTime &now = newYearNoon())
        : UiTestStudio(
              [scenes](Database &db, const testsupport::TempDataDir &) {
                  for (const QString &name : scenes) {
                      Source s;
                      s.kind = int(SourceKind::SolidColor);
                      s.name = name;
                      s.color = Qt::darkGreen;
                      s.visible = true;
                      db.addSource(db.addScene(name), s);
                  }
              },
              now)
    {
    }
    explicit UiTestStudio(const Fill &fill, const QDateTime &now = newYearNoon())
        : clock(std::make_shared<ManualClock>(0, now))
    {
        if (!db.open(dir.subdir(QStringLiteral("data")), nullptr))
            QFAIL("the database does not open");
        // The audience page on a port of its own, beside a running studio.
        db.setSetting(QStringLiteral("audience/pagePort"), testsupport::freeTcpPort());
        fill(db, dir);
        context.setClock(clock);
        main = std::make_unique<MainWindow>(&db, &context);
        main->show();
        main->restoreWorkspaceWindows();
    }
    QString path(const QString &text) const { return QString(text).replace(QStringLiteral("%d"), dir.path()); }
    // With turnMs, the loop turns that long after each command, as between two timers.
    void run(const QStringList &commands, int turnMs = 0)
    {
        for (const QString &c : commands) {
            runUiTestCommand(*main, path(c));
            if (turnMs > 0)
                QTest::qWait(turnMs);
        }
    }
    // The chained handler that answers the text: 2 or 3, 0 for neither.
    int handler(const QString &command)
    {
        if (runUiTestCommand2(*main, command))
            return 2;
        return runUiTestCommand3(*main, command) ? 3 : 0;
    }
    qint64 sceneId(int n) const { return main->sceneState()->scenes().value(n).id; }
    // The file's lines without their line ends.
    QStringList lines(const QString &file) const
    {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList all = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        all.removeLast(); // after the last line end
        return all;
    }
    // What a written file holds: "(no file)", a picture's "WxH", or its lines joined by "|".
    QString file(const QString &name) const
    {
        const QString path = dir.filePath(name);
        if (!QFile::exists(path))
            return QStringLiteral("(no file)");
        const QImage picture(path);
        if (!picture.isNull())
            return QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height());
        return lines(name).join(QLatin1Char('|'));
    }
};

// A state against its expectation: equal, or matching it as a wildcard pattern when it holds "*".
inline bool uiStateMatches(const QString &state, const QString &expected)
{
    if (!expected.contains(QLatin1Char('*')))
        return state == expected;
    return state != QLatin1String("(no file)")
           && QRegularExpression::fromWildcard(expected, Qt::CaseSensitive,
                                               QRegularExpression::UnanchoredWildcardConversion)
                  .match(state)
                  .hasMatch();
}
