// Why a file or address did not open, or took no more, as the user reads it:
// each common cause made for real through FFmpeg or Qt's files (a file that is not there,
// a folder that is not there, a full disk, a disk mounted read-only, a port
// nobody answers on, bytes that are no media) in each language.
#include "common/openfailure.h"
#include "common/translator.h"
#include "tests/support/freeport.h"
#include "tests/support/smalldisk.h"
#include "tests/support/tempdatadir.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QSaveFile>
#include <QTest>

#include <memory>

namespace {

// The error FFmpeg gives for reading, writing or reaching `address`.
int failureOf(OpenFailure::Way way, const QString &address)
{
    const QByteArray url = address.toUtf8();
    if (way == OpenFailure::Way::Read) {
        AVFormatContext *format = nullptr;
        const int err = avformat_open_input(&format, url.constData(), nullptr, nullptr);
        avformat_close_input(&format);
        return err;
    }
    AVIOContext *io = nullptr;
    int err = avio_open2(&io, url.constData(), way == OpenFailure::Way::Write ? AVIO_FLAG_WRITE : AVIO_FLAG_READ,
                         nullptr, nullptr);
    if (err < 0)
        return err;
    const QByteArray bytes(1 << 16, 'x');
    if (way == OpenFailure::Way::Write) {
        avio_write(io, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
        avio_flush(io);
    }
    err = io->error;
    avio_closep(&io);
    return err;
}

// Why Qt did not open `path` for reading or writing, in the user's words.
QString qtFailureOf(OpenFailure::Way way, const QString &path)
{
    if (way == OpenFailure::Way::Write) {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) ? QString() : OpenFailure::reason(file, way);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString() : OpenFailure::reason(file, way);
}

} // namespace

class TestOpenFailure : public QObject
{
    Q_OBJECT
    testsupport::TempDataDir m_dir;

private slots:
    void causesInTheUsersWords_data()
    {
        QTest::addColumn<int>("way");
        // %1: the test's folder, %2: a port nobody listens on, %3: a disk mounted read-only
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("throughQt"); // Qt's files rather than FFmpeg
        using W = OpenFailure::Way;
        const struct
        {
            W way;
            const char *address, *language, *words;
            bool throughQt = false;
        } rows[] = {
            {W::Read, "%1/gone.wav", "en", "the file cannot be found"},
            {W::Read, "%1/gone.wav", "ru", "файл не найден"},
            {W::Read, "%1/junk.mp4", "hy", "սա ընթեռնելի ձայն, պատկեր կամ տեսանյութ չէ"},
            {W::Write, "file:%1/no folder/take.mp4", "en", "its folder cannot be found"},
            {W::Write, "file:%1/no folder/take.mp4", "hy", "դրա թղթապանակը չի գտնվել"},
            {W::Write, "file:/dev/full", "ru", "диск заполнен"},
            {W::Connect, "tcp://127.0.0.1:%2", "en", "the connection was refused"},
            {W::Connect, "tcp://127.0.0.1:%2", "ru", "в соединении отказано"},
            {W::Read, "%1/gone.json", "hy", "ֆայլը չի գտնվել", true},
            {W::Write, "%1/no folder/studio.zip", "ru", "его папка не найдена", true},
            {W::Write, "file:%3/take.mp4", "en", "the disk is read-only"},
            {W::Write, "file:%3/take.mp4", "ru", "диск доступен только для чтения"},
            {W::Write, "file:%3/take.mp4", "hy", "սկավառակը միայն կարդալու համար է"},
            {W::Write, "%3/studio.zip", "en", "the disk is read-only", true},
            {W::Write, "%3/studio.zip", "ru", "диск доступен только для чтения", true},
            {W::Write, "%3/studio.zip", "hy", "սկավառակը միայն կարդալու համար է", true},
        };
        for (const auto &r : rows)
            QTest::addRow("%s %s %d%s", r.language, r.address, int(r.way), r.throughQt ? " qt" : "")
                << int(r.way) << QString::fromUtf8(r.address) << QString::fromLatin1(r.language)
                << QString::fromUtf8(r.words) << r.throughQt;
    }
    void causesInTheUsersWords()
    {
        QFETCH(int, way);
        QFETCH(QString, address);
        QFETCH(QString, language);
        QFETCH(QString, words);
        QFETCH(bool, throughQt);
        QFile junk(m_dir.filePath(QStringLiteral("junk.mp4")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        std::unique_ptr<testsupport::SmallDisk> readOnly;
        if (address.contains(QLatin1String("%3"))) {
            readOnly = std::make_unique<testsupport::SmallDisk>(testsupport::SmallDisk::ReadOnly);
            if (!readOnly->why().isEmpty())
                QSKIP(qPrintable(readOnly->why()));
            if (!readOnly->mounted())
                QSKIP("a read-only disk needs a mount, which is refused here");
        }
        const QString target = QString(address)
                                   .replace(QLatin1String("%1"), m_dir.path())
                                   .replace(QLatin1String("%2"), QString::number(testsupport::freeTcpPort()))
                                   .replace(QLatin1String("%3"), readOnly ? readOnly->path() : QString());
        Translator catalogue;
        if (language != QLatin1String("en")) {
            QVERIFY(catalogue.load(language, QStringLiteral("studio")));
            QCoreApplication::installTranslator(&catalogue);
        }
        const int err = throughQt ? 0 : failureOf(OpenFailure::Way(way), target);
        QVERIFY2(throughQt || err < 0, qPrintable(target));
        const QString said =
            throughQt ? qtFailureOf(OpenFailure::Way(way), target) : OpenFailure::reason(err, OpenFailure::Way(way));
        QCoreApplication::removeTranslator(&catalogue);
        QCOMPARE(said, words);
    }
};

QTEST_GUILESS_MAIN(TestOpenFailure)
#include "tst_openfailure.moc"
