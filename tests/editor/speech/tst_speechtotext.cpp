/*
 * Checks the way from a sequence to subtitle cues: writing its sound as a 16 kHz mono WAV, finding
 * a recognizer and its model on disk, downloading a model, and running the recognizer. A small
 * HTTP server on the loopback address plays the download site, and a shell script written by the
 * test plays the recognizer, so no network or installed program is needed. The tests share a
 * temporary data folder, a folder beside the test program and two environment variables. cleanup()
 * clears what the search and download rows depend on, so that no row sees what another left.
 */
#include "editor/speech/speechtotext.h"

#include "editor/render/mediareader.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/residentmemory.h"
#include "tests/support/tempdatadir.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

using namespace editor;
using namespace testsupport;

namespace {

// Answers every request with one body, with or without a length, or 404.
class ModelServer : public QTcpServer
{
public:
    QByteArray body;
    // When false, a good reply carries no Content-Length. Its end is then the closing of the
    // connection, as HTTP/1.0 allows, and the client cannot learn the total from the server.
    bool announceLength = true;
    // Any value but 200 is answered as a 404 with an empty body.
    int status = 200;

    // Listens as soon as it is built, so url() can be used at once. The three fields above are
    // read when a request arrives, so a test may set them after construction, as long as it does
    // so before the download starts.
    ModelServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    if (!s->readAll().contains("\r\n\r\n") || s->property("answered").toBool())
                        return;
                    // The mark stays on the socket, so request bytes that arrive later do not set
                    // off a second reply.
                    s->setProperty("answered", true);
                    QByteArray head = status == 200 ? "HTTP/1.0 200 OK\r\n" : "HTTP/1.0 404 Not Found\r\n";
                    if (announceLength || status != 200)
                        head += "Content-Length: " + QByteArray::number(status == 200 ? body.size() : 0) + "\r\n";
                    head += "Connection: close\r\n\r\n";
                    s->write(head);
                    if (status != 200) {
                        // The socket closes only after the bytes still waiting have been written,
                        // so the head is not cut off.
                        s->disconnectFromHost();
                        return;
                    }
                    // In two parts, so that progress is seen before the end.
                    const qsizetype half = body.size() / 2;
                    s->write(body.left(half));
                    // The socket is the timer's context object: if the client hangs up within the
                    // 150 ms, as it may after a stop, deleting the socket also cancels the second
                    // part. The 300003 bytes used by download() go out as 150001 and then 150002.
                    QTimer::singleShot(150, s, [this, s, half] {
                        s->write(body.mid(half));
                        s->disconnectFromHost();
                    });
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system choose a free port, so runs side by side do not collide.
        // serverPort() gives the chosen one only after this call.
        listen(QHostAddress::LocalHost, 0);
    }
    // The path plays no part in the answer. The name a model is stored under comes from
    // SpeechModel::fileName, which downloadKeepsTheOldModel() changes while keeping this address.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/ggml-tiny.bin").arg(serverPort()); }
};

// toHex() gives lowercase digits, the form a model's digest must have to match; download() turns
// it to uppercase to get a mismatch.
QByteArray sha(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// Makes the missing folders, then a file of `size` bytes. A failed QVERIFY here leaves only this
// helper: the test is marked as failed but its caller runs on.
void writeFile(const QString &path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(int(size), 'x'));
}

// A stand-in recognizer: notes its arguments, prints progress, writes the SRT
// file at the output base unless told otherwise, and ends with `code`.
QString standIn(const QString &folder, const QString &body, int code = 0)
{
    const QString path = QDir(folder).filePath(QStringLiteral("recognizer.sh"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    // The arguments are saved one per line before the loop, because `shift` uses them up while
    // looking for the value after -of. The two-argument arg() fills in folder and body in one
    // pass, and the second arg() then fills in the exit code. A body holding a percent sign
    // followed by a digit would be taken for a place marker by that second call.
    f.write(QStringLiteral("#!/bin/sh\n"
                           "printf '%s\\n' \"$@\" > '%1/args.txt'\n"
                           "out=''\n"
                           "while [ $# -gt 0 ]; do [ \"$1\" = -of ] && out=\"$2\"; shift; done\n"
                           "%2\n"
                           "exit %3\n")
                .arg(folder, body)
                .arg(code)
                .toUtf8());
    // Closing writes out the buffered text, so the script is complete before it is made executable
    // and started.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A good run: progress lines on the output and two subtitles in the file at "$out", which the
// script around it has set. The half second between 55% and 100% gives the reader time to report
// 0.55 by itself. The SRT has CR LF line ends and a subtitle of two lines, so both have to be
// handled in reading.
const char kSrtBody[] = "echo 'whisper_init: loading model'\n"
                        "echo 'progress = 10%'\n"
                        "echo 'progress = 55%'\n"
                        "sleep 0.5\n"
                        "printf '1\\r\\n00:00:01,000 --> 00:00:02,500\\r\\nHello there\\r\\n\\r\\n"
                        "2\\r\\n00:00:03,020 --> 00:00:04,000\\r\\nSecond line\\r\\nand more\\r\\n' > \"$out.srt\"\n"
                        "echo 'progress = 100%'";

} // namespace

// Qt Test calls the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the slot of the same name, and cleanup() runs after each row, not just after each
// slot.
class TestSpeechToText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void wavSizes_data();
    void wavSizes();
    void wavSamplesAndFailures();
    void finding_data();
    void finding();
    void download_data();
    void download();
    void downloadKeepsTheOldModel();
    void recognizerRun();
    void recognizerFailures_data();
    void recognizerFailures();

private:
    // whisperFolder() lists the program's folder first and the data folder last; finding() checks
    // that order, and both helpers rest on it. The first lies outside the temporary folder, so it
    // has to be removed by hand.
    QString programFolder() const { return whisperFolder(m_data.path()).constFirst(); }
    QString dataFolder() const { return whisperFolder(m_data.path()).constLast(); }
    TempDataDir m_data;
};

void TestSpeechToText::initTestCase()
{
    // The program's own folder is beside this test; a run that was cut short may have left it.
    QDir(programFolder()).removeRecursively();
}

void TestSpeechToText::cleanupTestCase()
{
    QDir(programFolder()).removeRecursively();
}

void TestSpeechToText::cleanup()
{
    // Leftovers would change later rows. A recognizer left in "elsewhere" would turn the row about
    // missing files into one where the file exists, and a model left in "models" would look like
    // the result of a download that failed.
    QDir(programFolder()).removeRecursively();
    QDir(dataFolder()).removeRecursively();
    for (const char *folder : {"elsewhere", "models"})
        QDir(m_data.filePath(QLatin1String(folder))).removeRecursively();
    // While set, these variables take precedence over both folders, so a row that does not set
    // them must find them empty.
    qunsetenv("JORV_WHISPER");
    qunsetenv("JORV_WHISPER_MODEL");
}

void TestSpeechToText::wavSizes_data()
{
    // The sound is made at 48000 frames a second and every three frames become one sample. A video
    // frame is 48000 / fps sound frames, rounded down: 80 frames at 25 fps are 80 x 1920 = 153600
    // sound frames, or 51200 samples. At 24000 fps one frame has two sound frames, too few for a
    // single sample.
    QTest::addColumn<int>("fps");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("samples");
    QTest::newRow("one frame at 25 fps: 1920 frames, 640 samples") << 25 << 1 << 640;
    QTest::newRow("a rate below 1 counts as 1") << 0 << 1 << 16000;
    QTest::newRow("48000 / 7 = 6857: two frames dropped") << 7 << 1 << 2285;
    QTest::newRow("several seconds") << 25 << 80 << 51200;
    QTest::newRow("N = 2: header only") << 24000 << 1 << 0;
}

void TestSpeechToText::wavSizes()
{
    QFETCH(int, fps);
    QFETCH(int, frames);
    QFETCH(int, samples);
    Project p;
    put(p, addFile(p, 100), V1, 0, frames);
    p.fps = fps;
    const QString path = m_data.filePath(QStringLiteral("speech.wav"));
    QString why;
    // The empty function shows that progress reporting is optional.
    QVERIFY2(writeSequenceWav(p, path, {}, &why), qPrintable(why));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A 44-byte header, then two bytes a sample: 640 samples make 1324 bytes in all.
    QCOMPARE(bytes.size(), 44 + 2 * samples);
    QCOMPARE(bytes.left(4), QByteArray("RIFF"));
    QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
    // The RIFF size leaves out the first eight bytes of the file. For 640 samples it is 1316,
    // while the data size at offset 40 is 1280.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(2 * samples + 36));
    // From here on the format block: 16 bytes long, plain PCM, one channel, 16000 samples a
    // second, 32000 bytes a second, two bytes a sample and 16 bits.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 16), 16u);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 20), 1);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 22), 1);
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), 16000u);
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 28), 32000u);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 32), 2);
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 34), 16);
    QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 40), quint32(2 * samples));
}

void TestSpeechToText::wavSamplesAndFailures()
{
    // A steady 0.5 on both sides settles at 0.5 x 32767 = 16383.5, rounded away from zero.
    const QString dc = m_data.filePath(QStringLiteral("dc.wav"));
    {
        QFile f(dc);
        QVERIFY(f.open(QIODevice::WriteOnly));
        const int frames = 48000 * 3;
        // The header is laid out by hand, with its fields at the offsets that wavSizes() reads.
        QByteArray h(44, '\0');
        memcpy(h.data(), "RIFF", 4);
        qToLittleEndian<quint32>(frames * 4 + 36, h.data() + 4);
        memcpy(h.data() + 8, "WAVEfmt ", 8);
        qToLittleEndian<quint32>(16, h.data() + 16);
        qToLittleEndian<quint16>(3, h.data() + 20); // float samples
        qToLittleEndian<quint16>(2, h.data() + 22);
        qToLittleEndian<quint32>(48000, h.data() + 24);
        qToLittleEndian<quint32>(48000 * 8, h.data() + 28);
        qToLittleEndian<quint16>(8, h.data() + 32);
        qToLittleEndian<quint16>(32, h.data() + 34);
        memcpy(h.data() + 36, "data", 4);
        qToLittleEndian<quint32>(frames * 8, h.data() + 40);
        f.write(h);
        std::vector<float> values(size_t(frames) * 2, 0.5f);
        f.write(reinterpret_cast<const char *>(values.data()), qint64(values.size() * 4));
    }
    Project p;
    // 50 frames at the project's 25 fps are two seconds, less than the three seconds in the file,
    // so the steady level lasts to the end and 32000 samples come out.
    put(p, p.addMedia(mediaFromInfo(dc, openMediaFile(dc))), A1, 0, 50);
    const QString path = m_data.filePath(QStringLiteral("dc16.wav"));
    QString why;
    QList<double> fractions;
    QVERIFY2(writeSequenceWav(
                 p, path, [&](double f) { return fractions << f, true; }, &why),
             qPrintable(why));
    QCOMPARE(fractions, (QList<double>{0.5, 1.0}));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.size(), 44 + 2 * 32000);
    // The filter before the thinning starts from silence and goes 0.6 of the remaining way at each
    // sound frame: 0.6, then 0.84, then 0.936 of the input. The first sample is the mean of those
    // three: 0.5 x 0.792 x 32767 = 12975.7, rounded to 12976.
    QCOMPARE(qFromLittleEndian<qint16>(bytes.constData() + 44),
             qint16(std::lround(0.5 * (0.6 + 0.84 + 0.936) / 3 * 32767)));
    QCOMPARE(qFromLittleEndian<qint16>(bytes.constData() + bytes.size() - 2), qint16(16384));
    // The next call writes to the same path, so the reader lets go of it first.
    f.close();

    // A stop deletes the file.
    QVERIFY(!writeSequenceWav(
        p, path, [](double) { return false; }, &why));
    QCOMPARE(why, QStringLiteral("Stopped."));
    QVERIFY(!QFileInfo::exists(path));
    // The stopped run has removed the file, so the check below shows that an empty sequence does
    // not create one.
    QVERIFY(!writeSequenceWav(Project(), path, {}, &why));
    QCOMPARE(why, QStringLiteral("This sequence is empty"));
    QVERIFY(!QFileInfo::exists(path));
    // The writer does not make missing folders; it reports the full path it could not create.
    const QString bad = m_data.filePath(QStringLiteral("no/such/folder/s.wav"));
    QVERIFY(!writeSequenceWav(p, bad, {}, &why));
    QCOMPARE(why, QStringLiteral("The file could not be created: %1").arg(bad));
}

void TestSpeechToText::finding_data()
{
    QTest::addColumn<QStringList>("files"); // "p:" program folder, "d:" data folder, name, size
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("model");
    QTest::newRow("nothing") << QStringList{} << QString() << QString();
    // The folder counts before the name: both names are tried in the program folder before the
    // data folder is looked at.
    QTest::newRow("main in the program folder before whisper-cli in the data folder")
        << QStringList{"p:main:1", "d:whisper-cli:1"} << "p:main" << QString();
    QTest::newRow("whisper-cli before main in one folder")
        << QStringList{"d:main:1", "d:whisper-cli:1"} << "d:whisper-cli" << QString();
    QTest::newRow("equal models: the program folder's")
        << QStringList{"p:ggml-a.bin:10", "d:ggml-b.bin:10"} << QString() << "p:ggml-a.bin";
    // The largest model wins, but only among names of the ggml kind: other.bin has 50 bytes and is
    // still passed over for the 11 of ggml-b.bin.
    QTest::newRow("a larger one in the data folder wins")
        << QStringList{"p:ggml-a.bin:10", "d:ggml-b.bin:11", "d:other.bin:50"} << QString() << "d:ggml-b.bin";
    // Files named by the environment win over both folders whatever their size: the model of 1
    // byte is taken, not the one of 5.
    QTest::newRow("the environment's program and model")
        << QStringList{"p:main:1", "d:ggml-b.bin:5", "e:prog:1", "m:ggml-x.bin:1"} << "e:prog"
        << "m:ggml-x.bin";
    QTest::newRow("missing files named by the environment are ignored")
        << QStringList{"p:main:1", "d:ggml-b.bin:5", "E:prog:0", "M:ggml-x.bin:0"} << "p:main"
        << "d:ggml-b.bin";
}

void TestSpeechToText::finding()
{
    QFETCH(QStringList, files);
    QFETCH(QString, program);
    QFETCH(QString, model);
    const QString elsewhere = m_data.subdir(QStringLiteral("elsewhere"));
    // Turns an entry into its full path. Any kind other than "p" and "d" lands in a folder the
    // search does not know, so such a file can be found only through the environment.
    auto where = [&](const QString &entry) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        const QString folder = parts[0] == "p" ? programFolder() : parts[0] == "d" ? dataFolder() : elsewhere;
        return QDir(folder).filePath(parts[1]);
    };
    for (const QString &entry : files) {
        const QString path = where(entry);
        const QString kind = entry.section(QLatin1Char(':'), 0, 0);
        if (kind.toLower() == "e")
            qputenv("JORV_WHISPER", path.toUtf8());
        if (kind.toLower() == "m")
            qputenv("JORV_WHISPER_MODEL", path.toUtf8());
        // A capital E or M sets the variable but makes no file, which gives a name that leads
        // nowhere.
        if (kind == "E" || kind == "M")
            continue;
        writeFile(path, entry.section(QLatin1Char(':'), 2).toLongLong());
    }
    const SpeechRecognizer found = whisperProgram(m_data.path());
    QCOMPARE(found.program, program.isEmpty() ? QString() : where(program));
    QCOMPARE(found.model, model.isEmpty() ? QString() : where(model));
    QCOMPARE(whisperFolder(QStringLiteral("/data")),
             (QStringList{QCoreApplication::applicationDirPath() + "/whisper", "/data/whisper"}));
}

void TestSpeechToText::download_data()
{
    QTest::addColumn<bool>("announce");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("message");
    QTest::newRow("announced length") << true << 200 << false << false << QString();
    QTest::newRow("no announced length: the model's size") << false << 200 << false << false << QString();
    // The digest is compared letter by letter, so the right digest in uppercase is refused after
    // the whole body has arrived.
    QTest::newRow("an uppercase digest never matches")
        << true << 200 << true << false << "The downloaded model is damaged (its check sum does not match); try again.";
    QTest::newRow("stopped") << true << 200 << false << true << "Stopped.";
    QTest::newRow("not found") << true << 404 << false << false << "The model could not be downloaded: ";
}

void TestSpeechToText::download()
{
    QFETCH(bool, announce);
    QFETCH(int, status);
    QFETCH(bool, upper);
    QFETCH(bool, stop);
    QFETCH(QString, message);
    ModelServer server;
    server.body = QByteArray(300000, 'g') + QByteArray("end");
    server.announceLength = announce;
    server.status = status;
    SpeechModel model;
    model.url = server.url();
    model.fileName = QStringLiteral("ggml-tiny.bin");
    model.sha256 = upper ? sha(server.body).toUpper() : sha(server.body);
    // Differs on purpose from the 300003 bytes of the body, so a reported total shows whether it
    // came from the server or from the model. A wrong size does not fail the download; the digest
    // decides.
    model.size = 777777;
    const QString folder = m_data.filePath(QStringLiteral("models/whisper"));
    QList<qint64> totals;
    qint64 lastReceived = 0;
    QString why;
    const bool ok = downloadSpeechModel(
        model, folder,
        [&](qint64 received, qint64 total) {
            totals << total;
            lastReceived = received;
            return !stop;
        },
        &why);
    QCOMPARE(ok, message.isEmpty());
    // The messages are beginnings only, because the one for 404 goes on with the network's own
    // text.
    QVERIFY2(why.startsWith(message), qPrintable(why));
    // The partial file must be gone after every outcome: renamed on success, removed on a failure
    // or a stop.
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("ggml-tiny.bin.part"))));
    const QString target = QDir(folder).filePath(QStringLiteral("ggml-tiny.bin"));
    QCOMPARE(QFileInfo::exists(target), ok);
    if (ok) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), server.body);
        QVERIFY(!totals.isEmpty());
        // Without a length the server's total is unknown until the end.
        QVERIFY(totals.contains(announce ? qint64(server.body.size()) : model.size));
        QCOMPARE(lastReceived, qint64(server.body.size()));
    }
    // Once the function has answered false it must not be called again.
    if (stop)
        QCOMPARE(totals.size(), 1);
}

void TestSpeechToText::downloadKeepsTheOldModel()
{
    ModelServer server;
    server.body = QByteArray("new model");
    const QString folder = m_data.filePath(QStringLiteral("keep"));
    // An older model of 5 bytes stands at the target; the new one has 9, so the size tells which
    // of them is there.
    writeFile(QDir(folder).filePath(QStringLiteral("ggml-tiny.bin")), 5);
    SpeechModel model{server.url(), QStringLiteral("ggml-tiny.bin"), sha("something else"), 9};
    QString why;
    QVERIFY(!downloadSpeechModel(model, folder, {}, &why));
    // The digest is checked before the target is touched, so a bad download leaves the old model
    // usable.
    QCOMPARE(QFileInfo(QDir(folder).filePath(QStringLiteral("ggml-tiny.bin"))).size(), 5);
    model.sha256 = sha(server.body);
    QVERIFY2(downloadSpeechModel(model, folder, {}, &why), qPrintable(why));
    QCOMPARE(QFileInfo(QDir(folder).filePath(QStringLiteral("ggml-tiny.bin"))).size(), 9);
    // The partial file cannot be made where a folder stands in its way.
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("ggml-x.bin.part")));
    model.fileName = QStringLiteral("ggml-x.bin");
    QVERIFY(!downloadSpeechModel(model, folder, {}, &why));
    QCOMPARE(why,
             QStringLiteral("%1 could not be written")
                 .arg(QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("ggml-x.bin.part")))));
}

void TestSpeechToText::recognizerRun()
{
    const QString work = m_data.subdir(QStringLiteral("run"));
    // Neither the model nor the sound file is made here: transcribe() hands both names on without
    // looking for the files.
    const SpeechRecognizer r{standIn(work, QString::fromLatin1(kSrtBody)),
                             m_data.filePath(QStringLiteral("ggml-m.bin"))};
    writeFile(QDir(work).filePath(QStringLiteral("speech.srt")), 3); // an old result goes first
    QList<double> fractions;
    QList<SubtitleCue> cues;
    QString why;
    QVERIFY2(transcribe(
                 r, QStringLiteral("/tmp/in.wav"), QString(), 25, work, [&](double f) { return fractions << f, true; },
                 &cues, &why),
             qPrintable(why));
    QCOMPARE(cues.size(), 2);
    QCOMPARE(cues[0].start, 25);
    QCOMPARE(cues[0].end, 63); // 2.5 s at 25 fps, halves away from zero
    QCOMPARE(cues[0].text, QStringLiteral("Hello there"));
    // 3.020 s x 25 = 75.5, rounded up to 76.
    QCOMPARE(cues[1].start, 76);
    QCOMPARE(cues[1].text, QStringLiteral("Second line\nand more"));
    QVERIFY(fractions.contains(0.55));
    QCOMPARE(fractions.last(), 1.0);
    QFile args(QDir(work).filePath(QStringLiteral("args.txt")));
    QVERIFY(args.open(QIODevice::ReadOnly));
    // The script ends each argument with a line break, so splitting leaves an empty last piece,
    // which is dropped.
    const QStringList got = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One thread is left for the rest of the machine, but at least one is used: 8 gives 7, and 1
    // gives 1.
    const int threads = std::max(QThread::idealThreadCount() - 1, 1);
    // An empty language is passed as "auto". The value after -of has no ending; the recognizer
    // adds ".srt" itself.
    QCOMPARE(got,
             (QStringList{"-m", r.model, "-f", "/tmp/in.wav", "-l", "auto", "-osrt", "-of",
                          QDir(work).filePath("speech"), "-t", QString::number(threads), "-pp", "-ml", "42", "-sow"}));
    // A second run with a named language and no progress function. The script overwrites args.txt,
    // so the file is opened anew to be read from its start.
    QVERIFY(transcribe(r, QStringLiteral("/tmp/in.wav"), QStringLiteral("hy"), 25, work, {}, &cues, &why));
    args.close();
    QVERIFY(args.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(args.readAll()).contains(QStringLiteral("-l\nhy\n")));
}

void TestSpeechToText::recognizerFailures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("message");
    // Success needs both an exit code of 0 and an SRT file. This row lacks the file, while the
    // next one writes it but ends with 3.
    QTest::newRow("exit 0 without SRT") << "echo 'no speech model here'" << 0 << false
                                        << "The speech recognizer stopped with an error.\n\nno speech model here";
    QTest::newRow("an error exit") << QString::fromLatin1(kSrtBody) << 3 << false
                                   << "The speech recognizer stopped with an error.\n\nwhisper_init";
    QTest::newRow("no output at all") << "true" << 1 << false << "The speech recognizer stopped with an error.";
    QTest::newRow("stopped") << "echo 'progress = 5%'; sleep 20" << 0 << true << "Stopped.";
    // 200 MB of output: only its end is kept, read for progress and shown.
    QTest::newRow("endless output") << "head -c 200000000 /dev/zero | tr '\\0' 'a'; echo; echo 'progress = 100%'" << 1
                                    << false << "The speech recognizer stopped with an error.\n\naaaa";
}

void TestSpeechToText::recognizerFailures()
{
    QFETCH(QString, body);
    QFETCH(int, code);
    QFETCH(bool, stop);
    QFETCH(QString, message);
    const QString work = m_data.subdir(QStringLiteral("fail"));
    const SpeechRecognizer r{standIn(work, body, code), m_data.filePath(QStringLiteral("ggml-m.bin"))};
    QList<SubtitleCue> cues;
    QString why;
    QList<double> fractions;
    QElapsedTimer clock;
    clock.start();
    // Memory is sampled at each progress report, in KiB, and its peak is compared with the level
    // before the run.
    const qint64 before = testsupport::residentKib();
    qint64 peak = before;
    QVERIFY(!transcribe(
        r, QStringLiteral("in.wav"), QStringLiteral("en"), 25, work,
        [&](double f) { return peak = std::max(peak, testsupport::residentKib()), fractions << f, !stop; }, &cues,
        &why));
    QVERIFY2(peak - before < 300 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(peak - before)));
    QVERIFY2(why.startsWith(message), qPrintable(why.left(200)));
    QVERIFY(why.size() < 1000);
    // With no output to show, the message ends there, without a blank line after it.
    if (message.endsWith(QLatin1String("error.")))
        QCOMPARE(why, message);
    // A report of 0 comes even when the recognizer prints no progress, so the list is not empty
    // here. The stopped row is left out because its last value depends on when the stop took hold.
    if (!stop)
        QCOMPARE(fractions.last(), body.contains("100%") ? 1.0 : 0.0);
    // No cues are handed over after a failure, not even in the row whose SRT file was complete.
    QVERIFY(cues.isEmpty());

    // An empty model name counts as not installed, though the program itself is there. A program
    // name that leads nowhere gets the other message below, from the failed start.
    QVERIFY(!transcribe(SpeechRecognizer{r.program, QString()}, QStringLiteral("in.wav"), QString(), 25, work, {},
                        &cues, &why));
    QCOMPARE(why, QStringLiteral("The speech recognizer is not installed."));
    QVERIFY(!transcribe(SpeechRecognizer{m_data.filePath("none"), r.model}, QStringLiteral("in.wav"), QString(), 25,
                        work, {}, &cues, &why));
    QVERIFY2(why.startsWith(QStringLiteral("The speech recognizer could not be started: ")), qPrintable(why));
}

// No window is needed, but an application object is: the sockets, timers and processes use its
// event loop, and the search uses its folder.
QTEST_GUILESS_MAIN(TestSpeechToText)
#include "tst_speechtotext.moc"
