// The reference panel: holding a picture, its caption and mode, and opening
// picture files (regular files within the allocation limit only).
#include "editor/ui/colour/referencepanel.h"

#include "editor/model/editorcontext.h"
#include "editor/ui/monitors/videoview.h"
#include "tests/support/tempdatadir.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

using namespace editor;

// The tests drive the panel through its named child widgets as well as its methods, so renaming
// referenceHold, referenceMode or referenceOpen makes findChild return null here.
class TstReferencePanel : public QObject
{
    Q_OBJECT

private slots:
    void holdsAPicture();
    void opensPictureFiles_data();
    void opensPictureFiles();
    void openButton();
};

// The hold button only sends a request. The picture has to come back from outside through
// setPicture, which is why nothing but the request is checked after the click.
void TstReferencePanel::holdsAPicture()
{
    ReferencePanel r;
    QSignalSpy changed(&r, &ReferencePanel::changed);
    QSignalSpy hold(&r, &ReferencePanel::holdRequested);
    r.findChild<QPushButton *>(QStringLiteral("referenceHold"))->click();
    QCOMPARE(hold.size(), 1);
    QCOMPARE(r.view()->placeholder(),
             QStringLiteral("Hold a frame of the program or open a picture to match colours and framing against."));
    QImage held(320, 240, QImage::Format_RGB32);
    held.fill(Qt::green);
    r.setPicture(held, QStringLiteral("00:00:04:12"));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(r.caption(), QStringLiteral("Reference: 00:00:04:12"));
    QCOMPARE(r.view()->picture().size(), QSize(320, 240));
    auto *modes = r.findChild<QComboBox *>(QStringLiteral("referenceMode"));
    QCOMPARE(modes->count(), 3);
    QCOMPARE(modes->itemText(2), QStringLiteral("Over the program, half seen"));
    QCOMPARE(r.compareMode(), modes->currentIndex());
    // Setting the mode also moves the combo box. The total of 2 is one signal for the picture and
    // one for the mode, so the moving box must not send a second.
    r.setCompareMode(2);
    QCOMPARE(changed.size(), 2);
    QCOMPARE(modes->currentIndex(), 2);
}

// The kind is also used as the file's extension. For "missing" no file is made, so the path leads
// nowhere.
void TstReferencePanel::opensPictureFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("png") << "png" << true;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("not a picture") << "text" << false;
    // Opening a fifo to read normally blocks until someone writes to it, so a panel that did not
    // test the file type first could hang here.
    QTest::newRow("fifo") << "fifo" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("over the allocation limit") << "huge" << false;
}

// A refused file must change nothing: no signal, and the earlier picture and caption still in
// place.
void TstReferencePanel::opensPictureFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, opens);
    testsupport::TempDataDir dir;
    QString path = dir.filePath(QStringLiteral("still.") + kind);
    if (kind == QLatin1String("png")) {
        QImage still(64, 48, QImage::Format_RGB32);
        still.fill(Qt::blue);
        QVERIFY(still.save(path));
    } else if (kind == QLatin1String("text")) {
        // The QFile closes at the end of this branch, which writes the text out before the panel
        // reads the file.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    } else if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("folder")) {
        path = dir.path();
    } else if (kind == QLatin1String("huge")) {
        // A tiny file that claims 20000 x 20000 pixels (1.6 GB decoded).
        path = dir.filePath(QStringLiteral("huge.pgm"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A binary PGM header gives the width, the height and the largest value. The size is thus
        // known long before the 1024 bytes that follow run out.
        f.write("P5\n20000 20000\n255\n");
        f.write(QByteArray(1024, '\x80'));
    }
    ReferencePanel r;
    // Eight by eight differs from the 64 by 48 still, so the size alone tells which picture is
    // held afterwards.
    QImage before(8, 8, QImage::Format_RGB32);
    before.fill(Qt::red);
    r.setPicture(before, QStringLiteral("x"));
    // Created after setPicture, so the signal for the first picture is not counted.
    QSignalSpy changed(&r, &ReferencePanel::changed);
    QCOMPARE(r.openPictureFile(path), opens);
    QCOMPARE(changed.size(), opens ? 1 : 0);
    QCOMPARE(r.picture().size(), opens ? QSize(64, 48) : QSize(8, 8));
    QCOMPARE(r.caption(), opens ? QStringLiteral("Reference: still.png") : QStringLiteral("Reference: x"));
}

// Registers a chooser in the context that answers without a dialog, then clicks the button once
// with no answer and once with a path.
void TstReferencePanel::openButton()
{
    testsupport::TempDataDir dir;
    const QString path = dir.filePath(QStringLiteral("frame.png"));
    QImage still(40, 30, QImage::Format_RGB32);
    still.fill(Qt::yellow);
    QVERIFY(still.save(path));
    auto services = std::make_shared<EditorContext>();
    QStringList offered;
    // The chooser captures this by reference. It is empty at the first click, which stands for a
    // cancelled dialog, and filled before the second.
    QStringList answer;
    services->registerOpenFilesChooser(
        [&](QWidget *, const QString &caption, const QString &, const QString &filter, bool several) {
            offered << caption << filter << (several ? "several" : "one");
            return answer;
        });
    ReferencePanel r;
    r.setContext(services);
    QSignalSpy changed(&r, &ReferencePanel::changed);
    auto *open = r.findChild<QPushButton *>(QStringLiteral("referenceOpen"));
    open->click(); // cancelled
    // Three entries mean that the chooser was called once, and "one" that several files are not
    // asked for.
    QCOMPARE(offered, (QStringList{"Reference picture", "Pictures (*.png *.jpg *.jpeg *.tif *.tiff *.bmp)", "one"}));
    QCOMPARE(changed.size(), 0);
    answer = {path};
    open->click();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(r.picture().size(), QSize(40, 30));
    // The caption takes the file name without its folder.
    QCOMPARE(r.caption(), QStringLiteral("Reference: frame.png"));
}

QTEST_MAIN(TstReferencePanel)
#include "tst_referencepanel.moc"
