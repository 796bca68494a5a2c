// The presentation converter against stand-in office and pdftoppm scripts on
// the search path: the arguments each program gets, the slides it leaves,
// and the failures that name what to install.
#include "studio/app/presentations.h"
#include "tests/support/tempdatadir.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

// The office converter: writes "<base>.pdf" into --outdir unless told to fail.
const char kOffice[] = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a" >> "$STANDIN_LOG.office"; done
[ "$STANDIN_FAIL" = office ] && exit 1
out=""; prev=""; last=""
for a in "$@"; do [ "$prev" = --outdir ] && out="$a"; prev="$a"; last="$a"; done
b="${last##*/}"; b="${b%.*}"
printf '%%PDF-1.4\n' > "$out/$b.pdf"
)";

// pdftoppm: one copy of the stand-in picture per page, "<prefix>-NN.png".
const char kPages[] = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a" >> "$STANDIN_LOG.pages"; done
[ "$STANDIN_FAIL" = pages ] && exit 2
for a in "$@"; do prefix="$a"; done
i=1
while [ $i -le "$STANDIN_PAGES" ]; do
  /bin/cp "$STANDIN_PNG" "$prefix-$(printf %02d $i).png"
  i=$((i + 1))
done
)";

// The file is closed, and so flushed, before it becomes executable and anything can run it.
void writeScript(const QString &path, const char *text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Reads back an argument log, one argument per line. A log that cannot be opened gives an empty
// list, so a program that never ran shows up as a failed comparison. Empty arguments would be
// dropped and not counted.
QStringList lines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestPresentations : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void slidesFromAPresentation();
    void failures_data();
    void failures();

private:
    // The search path as it was before the test, which replaces it whole.
    QByteArray m_path;
};

void TestPresentations::init()
{
    m_path = qgetenv("PATH");
}

void TestPresentations::cleanup()
{
    // Runs after each test and each data row, also after a failed one. STANDIN_FAIL has to go
    // because slidesFromAPresentation() does not set it and would otherwise inherit a failure from
    // an earlier row.
    qputenv("PATH", m_path);
    qunsetenv("STANDIN_FAIL");
}

void TestPresentations::slidesFromAPresentation()
{
    testsupport::TempDataDir dir;
    const QString bin = dir.subdir(QStringLiteral("bin"));
    writeScript(bin + "/soffice", kOffice);
    writeScript(bin + "/pdftoppm", kPages);
    const QString png = dir.filePath(QStringLiteral("page.png"));
    QVERIFY(QImage(16, 9, QImage::Format_RGB32).save(png));
    // The search path is this folder alone, so an office suite installed on the machine cannot be
    // picked up. That is also why the pdftoppm script calls cp by its full path.
    qputenv("PATH", bin.toUtf8());
    qputenv("STANDIN_LOG", dir.filePath(QStringLiteral("log")).toUtf8());
    qputenv("STANDIN_PNG", png.toUtf8());
    qputenv("STANDIN_PAGES", "10");
    // A name a shell would split or run stays one argument.
    const QString presentation = dir.filePath(QStringLiteral("Quarter 3; it's $(x).pptx"));
    // Opening for writing creates an empty file, which is enough: the office script uses only its
    // name.
    QFile(presentation).open(QIODevice::WriteOnly);
    const QString folder = dir.subdir(QStringLiteral("slides/Quarter 3-1"));

    PresentationConverter converter(presentation, folder);
    QSignalSpy finished(&converter, &PresentationConverter::finished);
    converter.start();
    // wait() needs a signal that comes after this point, so it also shows that the work goes on
    // after start() has returned.
    QVERIFY(finished.wait(20000));
    QCOMPARE(converter.failure(), QString());
    QCOMPARE(finished.size(), 1);

    const QStringList office = lines(dir.filePath(QStringLiteral("log.office")));
    // Two fixed switches, the profile and five conversion arguments: 2 + 1 + 5 = 8. A presentation
    // name split at its spaces would give more.
    QCOMPARE(office.size(), 8);
    QCOMPARE(office.mid(0, 2), (QStringList{"--headless", "--norestore"}));
    // Only the start is compared, as the profile's place is up to the converter. With a profile of
    // its own, LibreOffice does not hand the job to a copy already running.
    QVERIFY2(office[2].startsWith(QStringLiteral("-env:UserInstallation=file://")), qPrintable(office[2]));
    QCOMPARE(office.mid(3), (QStringList{"--convert-to", "pdf", "--outdir", folder, presentation}));
    // The office script cuts the folder and the last extension off the name and adds .pdf, as the
    // real program does.
    const QString pdf = folder + QStringLiteral("/Quarter 3; it's $(x).pdf");
    // The order matters: the PDF, then the prefix. "slide" becomes slide-01.png to slide-10.png.
    QCOMPARE(lines(dir.filePath(QStringLiteral("log.pages"))),
             (QStringList{"-png", "-scale-to-x", "1920", "-scale-to-y", "1080", pdf, folder + "/slide"}));

    // Ten slides; the PDF and the office profile are gone.
    const QStringList slides = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(slides.size(), 10);
    // Sorting by name keeps the page order only because the numbers are padded; slide-10 would
    // otherwise come before slide-2.
    QVERIFY(slides[8].endsWith(QStringLiteral("slide-09.png")));
    QVERIFY(slides[9].endsWith(QStringLiteral("slide-10.png")));
    // Hidden entries and folders count too, so a leftover profile would make this more than ten.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 10);
}

void TestPresentations::failures_data()
{
    QTest::addColumn<QStringList>("programs"); // the stand-ins on the search path
    QTest::addColumn<QString>("fail");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("atOnce"); // finished already inside start()

    // A missing office suite is reported inside start() itself. A missing pdftoppm is reported
    // only after start() has returned, hence false in the next row.
    QTest::newRow("no office suite") << QStringList{"pdftoppm"} << ""
                                     << "libreoffice-impress" << true;
    QTest::newRow("no pdftoppm") << QStringList{"soffice"} << ""
                                 << "poppler-utils" << false;
    QTest::newRow("the office fails") << QStringList{"soffice", "pdftoppm"} << "office"
                                      << "could not convert" << false;
    QTest::newRow("pdftoppm fails") << QStringList{"soffice", "pdftoppm"} << "pages"
                                    << "could not draw" << false;
}

void TestPresentations::failures()
{
    QFETCH(QStringList, programs);
    QFETCH(QString, fail);
    testsupport::TempDataDir dir;
    const QString bin = dir.subdir(QStringLiteral("bin"));
    for (const QString &p : std::as_const(programs))
        writeScript(bin + "/" + p, p == QLatin1String("soffice") ? kOffice : kPages);
    qputenv("PATH", bin.toUtf8());
    qputenv("STANDIN_LOG", dir.filePath(QStringLiteral("log")).toUtf8());
    qputenv("STANDIN_FAIL", fail.toUtf8());
    // With no pages the pdftoppm script's loop never runs, so STANDIN_PNG is not needed here.
    qputenv("STANDIN_PAGES", "0");
    const QString presentation = dir.filePath(QStringLiteral("show.pptx"));
    QFile(presentation).open(QIODevice::WriteOnly);

    PresentationConverter converter(presentation, dir.subdir(QStringLiteral("slides/show-1")));
    QSignalSpy finished(&converter, &PresentationConverter::finished);
    converter.start();
    // Must directly follow start(): once the event loop runs, a late signal could no longer be
    // told from one sent at once.
    QTEST(finished.size() == 1, "atOnce");
    // wait() looks for a further signal, so after a failure reported at once it would run into its
    // timeout.
    if (finished.isEmpty())
        QVERIFY(finished.wait(20000));
    QFETCH(QString, failure);
    QVERIFY2(converter.failure().contains(failure), qPrintable(converter.failure()));
    // Gives a second finished signal time to arrive; a failure must be reported exactly once.
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!converter.running());
}

QTEST_MAIN(TestPresentations)
#include "tst_presentations.moc"
