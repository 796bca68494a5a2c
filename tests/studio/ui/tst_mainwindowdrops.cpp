// Files dropped on the main window and the simulated pointer input of the
// test switches: the file drop, the monitor drag and the divider drags.
#include "studio/app/database.h"
#include "studio/ui/mainwindow.h"
#include "studio/ui/previewwidget.h"
#include "tests/support/tempdatadir.h"

#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>

namespace {

// Notes every mouse event a widget receives.
class MouseLog : public QObject
{
public:
    struct Entry
    {
        QEvent::Type type;
        QPointF at;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
    };
    QList<Entry> entries;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove
            || e->type() == QEvent::MouseButtonRelease) {
            auto *m = static_cast<QMouseEvent *>(e);
            entries.append({e->type(), m->position(), m->buttons(), m->modifiers()});
        }
        return false;
    }
};

} // namespace

class TestMainWindowDrops : public QObject
{
    Q_OBJECT
private slots:
    void droppedFilesBecomeSources();
    void textIsRefused();
    void monitorDragIsPressEightMovesRelease();
    void dividersMove();
};

void TestMainWindowDrops::droppedFilesBecomeSources()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.subdir(QStringLiteral("data")), nullptr));
    db.addScene(QStringLiteral("Studio"));
    const QString picture = dir.filePath(QStringLiteral("Logo.PNG"));
    QImage(16, 16, QImage::Format_RGB32).save(picture, "PNG");
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    QFile(pdf).open(QIODevice::WriteOnly);
    const QString film = dir.filePath(QStringLiteral("clip.mkv"));
    QFile(film).open(QIODevice::WriteOnly);
    MainWindow w(&db);
    w.selectRow(0);
    simulateFileDrop(&w, picture);
    simulateFileDrop(&w, film);
    QList<Source> sources = w.scenes().first().sources;
    QCOMPARE(sources.size(), 2);
    QCOMPARE(sources[0].kind, int(SourceKind::Image));
    QCOMPARE(sources[0].name, QStringLiteral("Logo"));
    QVERIFY(sources[0].path != picture); // copied into the media folder
    QVERIFY(QFileInfo::exists(sources[0].path));
    QCOMPARE(sources[1].kind, int(SourceKind::VideoFile));
    QCOMPARE(sources[1].rect, QRectF(0, 0, 1, 1));
    QVERIFY(sources[1].visible);

    // A picture and a PDF together: the picture is added, the PDF named.
    w.addDroppedFiles({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(pdf), QUrl::fromLocalFile(dir.path())});
    QCOMPARE(w.scenes().first().sources.size(), 3);
    QCOMPARE(w.statusBar()->currentMessage(),
             QStringLiteral("Only pictures and videos can be added: notes.pdf, %1").arg(QFileInfo(dir.path()).fileName()));
}

void TestMainWindowDrops::textIsRefused()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    db.addScene(QStringLiteral("Studio"));
    MainWindow w(&db);
    w.selectRow(0);
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::NoButton, Qt::NoModifier);
    enter.setAccepted(false);
    QCoreApplication::sendEvent(&w, &enter);
    QVERIFY(!enter.isAccepted());
    // Nothing selected: a drop adds nothing and says nothing.
    w.selectRow(-1);
    const QString picture = dir.filePath(QStringLiteral("a.png"));
    QImage(8, 8, QImage::Format_RGB32).save(picture, "PNG");
    w.addDroppedFiles({QUrl::fromLocalFile(picture)});
    QCOMPARE(w.scenes().first().sources.size(), 0);
}

void TestMainWindowDrops::monitorDragIsPressEightMovesRelease()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    w.resize(1600, 900);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    PreviewWidget *program = w.monitorNamed(QStringLiteral("program"));
    QCOMPARE(w.monitorNamed(QStringLiteral("anything")), w.previewMonitor());
    MouseLog log;
    program->installEventFilter(&log);
    simulateMonitorDrag(program, QPointF(0.5, 0.5), QPointF(0.5, 0.5), true);
    QCOMPARE(log.entries.size(), 10);
    const QRectF picture = program->pictureRect();
    const QPointF centre(picture.left() + picture.width() * 0.5, picture.top() + picture.height() * 0.5);
    QCOMPARE(log.entries.first().type, QEvent::MouseButtonPress);
    QCOMPARE(log.entries.last().type, QEvent::MouseButtonRelease);
    QCOMPARE(log.entries.last().buttons, Qt::NoButton);
    for (const auto &e : log.entries) {
        QCOMPARE(e.at, centre);
        QCOMPARE(e.modifiers, Qt::ShiftModifier);
    }
    log.entries.clear();
    simulateMonitorDrag(program, QPointF(0, 0), QPointF(1, 0.5), false);
    QCOMPARE(log.entries[4].at, QPointF(picture.left() + picture.width() * 0.5, picture.top() + picture.height() * 0.25));
    QCOMPARE(log.entries[4].buttons, Qt::LeftButton);
    QCOMPARE(log.entries[4].modifiers, Qt::NoModifier);
}

void TestMainWindowDrops::dividersMove()
{
    testsupport::TempDataDir dir;
    Database db;
    QVERIFY(db.open(dir.path(), nullptr));
    MainWindow w(&db);
    w.resize(1800, 1000);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSplitter *monitors = w.splitter(QStringLiteral("monitors5"));
    QVERIFY(monitors);
    const QList<int> before = monitors->sizes();
    w.dragDividers();
    const QList<int> after = monitors->sizes();
    QVERIFY2(after[0] > before[0], qPrintable(QStringLiteral("%1 -> %2").arg(before[0]).arg(after[0])));
}

QTEST_MAIN(TestMainWindowDrops)
#include "tst_mainwindowdrops.moc"
