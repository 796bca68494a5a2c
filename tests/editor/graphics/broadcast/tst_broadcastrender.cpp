// The editor program renders broadcast graphics: a project with colour bars
// and a name strap over them, drawn by --render.
#include "editor/graphics/broadcast/rundown.h"
#include "editor/model/project.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QFile>
#include <QImage>
#include <QTest>

using namespace editor;

class TstBroadcastRender : public QObject
{
    Q_OBJECT

private slots:
    void rendersBarsAndStrap();
};

void TstBroadcastRender::rendersBarsAndStrap()
{
    testsupport::TempDataDir home;
    Project p;
    p.size = QSize(320, 180);
    p.fps = 25;
    const QList<int32_t> video = p.trackIds(0);
    QVERIFY(addBroadcastClip(p, 11, 0, 50, video.at(0), QStringLiteral("\n")));
    QVERIFY(addBroadcastClip(p, 4, 0, 50, video.at(1), QStringLiteral("Ani Hakobyan\nReporter")));
    const QString project = home.filePath(QStringLiteral("graphics.jorvedit"));
    QFile f(project);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(p.writeDocument());
    f.close();
    const QString out = home.filePath(QStringLiteral("frame.png"));
    const testsupport::ProgramRun r = testsupport::runProgram(QStringLiteral("JorvEditor"),
                                                              {QStringLiteral("--render"), out, QStringLiteral("--at"),
                                                               QStringLiteral("20"), project},
                                                              home);
    QCOMPARE(r.out, QStringLiteral("OK render\n"));
    const QImage frame(out);
    QCOMPARE(frame.size(), QSize(320, 180));
    // The bars: white at the left, black at the right, black under them.
    QCOMPARE(QColor(frame.pixel(5, 5)), QColor(255, 255, 255));
    QCOMPARE(QColor(frame.pixel(315, 5)), QColor(0, 0, 0));
    // The strap's accent bar, scaled to the picture (1920 / 320).
    const QColor accent(frame.pixel(17, 150));
    QVERIFY2(std::abs(accent.red() - 245) < 8 && std::abs(accent.green() - 166) < 8 && std::abs(accent.blue() - 35) < 8,
             qPrintable(accent.name()));
}

QTEST_GUILESS_MAIN(TstBroadcastRender)
#include "tst_broadcastrender.moc"
