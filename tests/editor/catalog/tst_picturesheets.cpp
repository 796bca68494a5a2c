/*
 * Registers sources that return plain one-colour pictures, lets the sheet writers turn them into
 * PNG files in a temporary folder, and reads the files back to check names, counts, sizes and
 * single pixels. The context is a member shared by the whole class, and a source stays registered
 * after its test ends. Qt Test runs the slots in the order they are declared, so the test that
 * needs an empty context has to stay first.
 */
#include "editor/catalog/picturesheets.h"

#include <QDir>
#include <QTemporaryDir>
#include <QPainter>
#include <QTest>

namespace {

QImage solid(QSize size, QColor c)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

} // namespace

class TestPictureSheets : public QObject
{
    Q_OBJECT

    editor::EditorContext m_context;

private slots:
    void missingSourcesMakeNothing()
    {
        QTemporaryDir dir;
        QVERIFY(!editor::hasToolSheetSource(m_context));
        QVERIFY(!editor::writeToolSheets(m_context, dir.path() + "/a"));
        QVERIFY(!editor::writeDesignSheets(m_context, dir.path() + "/a"));
        QVERIFY(!editor::writeMotionSheets(m_context, dir.path() + "/a"));
        // A writer without a source must not even create its folder.
        QVERIFY(!QDir(dir.path() + "/a").exists());
    }

    void toolSheets()
    {
        editor::ToolSheetSource s;
        // Group 0 holds tools 0 to 2 and any other group holds tools 3 and 4. The first index goes
        // out through the pointer and the count is the return value.
        s.toolsInGroup = [](int group, int *first) { *first = group == 0 ? 0 : 3; return group == 0 ? 3 : 2; };
        s.toolTitle = [](int i) { return QStringLiteral("Tool %1").arg(i); };
        // The picture before the effect is optional: the pointer is null when the caller does not
        // want it.
        s.toolSample = [](int, QSize size, double, QImage *before) {
            if (before)
                *before = solid(size, Qt::blue);
            return solid(size, Qt::red);
        };
        m_context.registerToolSheetSource(s);
        QTemporaryDir dir;
        // Neither level of this folder exists yet, so the writer has to create the whole path.
        const QString folder = dir.path() + "/deep/sheets";
        QVERIFY(editor::writeToolSheets(m_context, folder));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList({"colour.png", "vfx.png"}));
        const QImage color(folder + "/colour.png");
        // Three tools give three rows of 204 px. Blue near the left edge and red at x 330 show the
        // picture before the tool standing left of the picture after it.
        QCOMPARE(color.size(), QSize(1280, 3 * 204));
        QCOMPARE(QColor(color.pixel(10, 10)), QColor(Qt::blue));
        QCOMPARE(QColor(color.pixel(330, 10)), QColor(Qt::red));
        QCOMPARE(QColor(color.pixel(1279, 200)), QColor(30, 30, 34));
    }

    void designSheets()
    {
        editor::DesignSheetSource s;
        QStringList seen;
        s.compose = [&seen](const QString &request, int seed) {
            // Logs a dash for an empty request and an x for any other, followed by the seed. The
            // first call must be the empty request with seed 7, the last a filled one with seed
            // 14.
            seen.append(QStringLiteral("%1@%2").arg(request.isEmpty() ? "-" : "x").arg(seed));
            QList<editor::DesignSample> list;
            if (request.isEmpty())
                return list;
            editor::DesignSample d;
            d.kind = QStringLiteral("intro");
            d.name = QStringLiteral("Bold");
            d.seconds = 3;
            d.code = "{}";
            // Green appears only when no background was passed, so the pixel check below can tell
            // whether an intro was given one.
            d.preview = [](QSize size, double, const QImage &bg) { return bg.isNull() ? solid(size, Qt::green) : bg; };
            list << d << d;
            return list;
        };
        s.samplePicture = [](QSize size) { return solid(size, Qt::gray); };
        m_context.registerDesignSheetSource(s);
        QTemporaryDir dir;
        QVERIFY(editor::writeDesignSheets(m_context, dir.path()));
        QCOMPARE(seen.first(), QStringLiteral("-@7"));
        QCOMPARE(seen.last(), QStringLiteral("x@14"));
        const QStringList pngs = QDir(dir.path()).entryList({"design-??.png"}, QDir::Files);
        QCOMPARE(pngs.size(), 8);
        QCOMPARE(pngs.first(), QStringLiteral("design-00.png"));
        QCOMPARE(pngs.last(), QStringLiteral("design-07.png"));
        // The empty request yields no samples: its sheet is still written, but no code file goes
        // with it.
        QVERIFY(!QFile::exists(dir.path() + "/design-00-1.jvcode"));
        QVERIFY(QFile::exists(dir.path() + "/design-01-1.jvcode"));
        const QImage one(dir.path() + "/design-01.png");
        // A 30 px strip plus one row of 240 px for each of the two samples.
        QCOMPARE(one.size(), QSize(1536, 30 + 2 * 240));
        QCOMPARE(QColor(one.pixel(100, 100)), QColor(Qt::green)); // intro: no background picture
        QCOMPARE(editor::designSampleRequests().size(), 8);
    }

    void motionSheets()
    {
        editor::MotionSheetSource s;
        // Category 5 is empty and the other categories have seven kinds, starting at ten times the
        // category number.
        s.kindsIn = [](int category, int *first) { *first = category * 10; return category == 5 ? 0 : 7; };
        s.name = [](int kind) { return QStringLiteral("Kind %1").arg(kind); };
        s.seconds = [](int) { return 4.0; };
        s.preview = [](int, QSize size, double, const QImage &bg, const QString &) {
            return bg.isNull() ? solid(size, Qt::yellow) : bg;
        };
        m_context.registerMotionSheetSource(s);
        QTemporaryDir dir;
        QVERIFY(editor::writeMotionSheets(m_context, dir.path()));
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 28);
        for (const char *n : {"00.png", "23.png", "news-upright.png", "bounce.png", "london.png", "barcharts.png"})
            QVERIFY2(files.contains(QString::fromLatin1(n)), n);
        // The same seven kinds are laid out in three ways: wrapped onto two rows, side by side in
        // seven columns of 270 px, and one below another in seven rows.
        QCOMPARE(QImage(dir.path() + "/00.png").size(), QSize(1920, 2 * 244));
        QCOMPARE(QImage(dir.path() + "/news-upright.png").size(), QSize(7 * 270, 508));
        QCOMPARE(QImage(dir.path() + "/bounce.png").size(), QSize(1920, 7 * 238));
        // An empty category still gets its sheet.
        QVERIFY(QFile::exists(dir.path() + "/05.png"));
    }
};

QTEST_MAIN(TestPictureSheets)
#include "tst_picturesheets.moc"
