// The assistant self-test run by the real editor program against its own
// made-up server: every check passes, and the user's assistant settings are
// the same afterwards, also when the run is killed half-way.
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "tests/support/programrun.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/tempdatadir.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTest>

#include <signal.h>

using namespace editor;
using namespace testsupport;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives this text instead of empty bytes, so settings that a run
    // deletes compare unequal to what was read before it.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

struct Setup
{
    // Members are initialised in the order they are declared, and the paths below are built from
    // home and data, so home has to stay first.
    TempDataDir home;
    QString data = home.subdir(QStringLiteral("data"));
    QString ini = data + QStringLiteral("/editor.ini");
    QString project = home.filePath(QStringLiteral("film.jorvedit"));

    Setup()
    {
        Project p;
        const int32_t m = addFile(p, 500);
        p.media.last().path = home.filePath(QStringLiteral("interview-take.mp4"));
        put(p, m, V1, 0, 100);
        QString why;
        writeProjectFile(project, p, why);
        QSettings user(ini, QSettings::IniFormat);
        user.setValue(QStringLiteral("assistant/on"), true);
        user.setValue(QStringLiteral("assistant/hideNames"), true);
        user.setValue(QStringLiteral("assistant/key"), QStringLiteral("dXNlcnMgb3duIGtleQ=="));
        user.setValue(QStringLiteral("assistant/spent/") + QDate::currentDate().toString(QStringLiteral("yyyy-MM")),
                      1.5);
        // The values have to be on disk when the constructor returns, because both tests read the
        // file's bytes as their baseline before they start the program.
        user.sync();
    }
    QStringList args() const
    {
        return {QStringLiteral("--data-dir"), data, QStringLiteral("--assistanttest"), project};
    }
};

} // namespace

class TstAssistantTest : public QObject
{
    Q_OBJECT
private slots:
    void everyCheckPasses();
    void aKilledRunLeavesTheUsersSettings();
};

void TstAssistantTest::everyCheckPasses()
{
    Setup s;
    const QByteArray before = readAll(s.ini);
    QProcess p;
    QProcessEnvironment e = programEnvironment(s.home);
    // An outside address in the variable is never used.
    e.insert(QStringLiteral("JORV_ASSISTANT_URL"), QStringLiteral("http://example.org:8080"));
    p.setProcessEnvironment(e);
    const ProgramRun r = runToEnd(p, QStringLiteral(JORV_BIN_DIR "/JorvEditor"), s.args(), 120000);
    QCOMPARE(r.code, 0);
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.filter(QRegularExpression(QStringLiteral("^FAIL"))).isEmpty(), qPrintable(r.out));
    // A lower bound, so checks added to the mode do not break this test.
    QVERIFY(lines.filter(QRegularExpression(QStringLiteral("^ok   "))).size() >= 39);
    QCOMPARE(lines.last(), QStringLiteral("all passed"));
    // The comparison is by bytes, so putting back equal values in another layout would fail as
    // well.
    QCOMPARE(readAll(s.ini), before);
}

void TstAssistantTest::aKilledRunLeavesTheUsersSettings()
{
    Setup s;
    const QByteArray before = readAll(s.ini);
    QProcess p;
    p.setProcessEnvironment(programEnvironment(s.home));
    p.start(QStringLiteral(JORV_BIN_DIR "/JorvEditor"), s.args());
    QByteArray out;
    // The macro evaluates its condition again on every try, so each try appends what has arrived
    // since; the awaited text may come in pieces.
    QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("ok   turned on with a key"), 60000);
    ::kill(pid_t(p.processId()), SIGKILL);
    // SIGKILL cannot be caught, so the program gets no chance to put anything back on its way out:
    // the user's file has to be right at the moment of the kill.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(readAll(s.ini), before);
}

QTEST_GUILESS_MAIN(TstAssistantTest)
#include "tst_assistanttest.moc"
