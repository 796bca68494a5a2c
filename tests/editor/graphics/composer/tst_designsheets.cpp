// The real program's --designsheets: eight sheets of composed designs and a
// design file per request, which --render then draws.
#include "editor/graphics/designs/designcode.h"
#include "editor/model/project.h"
#include "tests/support/programrun.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>

using namespace editor;

// Runs the real program twice and checks what it leaves on disk. The first run writes the sheets
// and design files; one of those files is then loaded, put on a clip in a small project, saved,
// and drawn by the second run. The steps build on each other, so they form one test and share one
// temporary data folder.
class TestDesignSheets : public QObject
{
    Q_OBJECT

private slots:
    void sheets()
    {
        testsupport::TempDataDir home;
        // Nothing here creates these two nested folders; that is left to the program.
        const QString folder = home.filePath(QStringLiteral("sheets/deeper"));
        const testsupport::ProgramRun run =
            testsupport::runProgram(QStringLiteral("JorvEditor"), {QStringLiteral("--designsheets"), folder}, home);
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.isEmpty());
        for (int j = 0; j < 8; ++j) {
            // The number is padded to two digits: design-00 to design-07.
            const QString name = QStringLiteral("design-%1").arg(j, 2, 10, QLatin1Char('0'));
            const QImage sheet(QDir(folder).filePath(name + QStringLiteral(".png")));
            QCOMPARE(sheet.width(), 1536);
            // A strip of 30 px and eight rows of 240 px: 1950 px.
            QCOMPARE(sheet.height(), 30 + 8 * 240);
            QVERIFY(QFile::exists(QDir(folder).filePath(name + QStringLiteral("-1.jvcode"))));
        }
        // The news intro's design file is drawn by --render.
        DesignCode code;
        QString why;
        QVERIFY2(DesignCode::load(QDir(folder).filePath(QStringLiteral("design-01-1.jvcode")), &code, &why),
                 qPrintable(why));
        QVERIFY(!code.layers.isEmpty());
        Project p;
        p.size = QSize(640, 360);
        p.fps = 25;
        Media m;
        m.generator = QStringLiteral("jvcode");
        m.hasVideo = true;
        m.still = true;
        const int32_t media = p.addMedia(m);
        Clip c;
        c.id = p.takeId();
        c.media = media;
        c.track = p.trackIds(0).at(1);
        // The length is in seconds and the clip counts frames, so the factor must match the fps
        // set above. The cast drops a part frame: 4.18 s would give 104 frames, not 104.5.
        c.length = qint64(code.length * 25);
        c.fx->designCode = DesignCode::toJson(code);
        p.clips.append(c);
        p.sortClips();
        const QString projectPath = home.filePath(QStringLiteral("design.jorvedit"));
        QFile f(projectPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(p.writeDocument());
        // Closing writes out what is still buffered, before the other process opens the file.
        f.close();
        const QString out = home.filePath(QStringLiteral("frame.png"));
        const testsupport::ProgramRun render =
            testsupport::runProgram(QStringLiteral("JorvEditor"),
                                    {QStringLiteral("--render"), out, QStringLiteral("--at"), QStringLiteral("50"),
                                     projectPath},
                                    home);
        QCOMPARE(render.out, QStringLiteral("OK render\n"));
        const QImage frame(out);
        // An image that failed to load has no size, so this also catches a missing frame.
        QCOMPARE(frame.size(), QSize(640, 360));
        // Every fourth pixel both ways gives 160 x 90 = 14400 samples. More than 100 of them must
        // be brighter than near black, which an empty frame would not reach.
        int lit = 0;
        for (int y = 0; y < frame.height(); y += 4)
            for (int x = 0; x < frame.width(); x += 4)
                lit += qGray(frame.pixel(x, y)) > 30;
        QVERIFY(lit > 100);
    }
};

// No GUI application is needed in this process: the drawing is done by the program it starts, and
// QImage can read files without one.
QTEST_GUILESS_MAIN(TestDesignSheets)
#include "tst_designsheets.moc"
