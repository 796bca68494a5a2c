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
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTest>

#include <memory>

namespace {

// The error an encoder gives: "size 0" opened with no picture size, "after
// its end" given a picture once flushed, "code N" the code itself for those
// that no encoder here can be brought to give (no memory, a missing encoder).
int encoderFailureOf(const QString &what)
{
    // The five characters of "code " are skipped, so "code -12" gives -12. Text that is no number
    // gives 0, which the caller's check for a negative error turns into a failed row.
    if (what.startsWith(QLatin1String("code ")))
        return what.mid(5).toInt();
    const AVCodec *encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
    // Zero is no error code, so a build of FFmpeg without this encoder fails the row at the
    // caller's check instead of comparing words for an error that never happened.
    if (!encoder)
        return 0;
    // avcodec_free_context() wants the address of a pointer, so the deleter hands it the address
    // of its own parameter. The context is then freed on whichever return is taken below.
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext *)> codec(avcodec_alloc_context3(encoder),
                                                                      [](AVCodecContext *c) {
                                                                          avcodec_free_context(&c);
                                                                      });
    codec->pix_fmt = AV_PIX_FMT_YUV420P;
    codec->time_base = {1, 25};
    // Of the cases that reach here, "size 0" alone leaves the picture without a size, which
    // avcodec_open2() turns down. Otherwise the encoder gets 64 by 64 and is expected to open.
    const bool sized = what != QLatin1String("size 0");
    codec->width = sized ? 64 : 0;
    codec->height = sized ? 64 : 0;
    int err = avcodec_open2(codec.get(), encoder, nullptr);
    // A successful open goes on only for "after its end". For "size 0" the result of the open is
    // itself the answer.
    if (err < 0 || what != QLatin1String("after its end"))
        return err;
    std::unique_ptr<AVFrame, void (*)(AVFrame *)> frame(av_frame_alloc(), [](AVFrame *f) { av_frame_free(&f); });
    // Format, width and height must be set before av_frame_get_buffer(), which works out from them
    // how much memory the picture needs.
    frame->format = codec->pix_fmt;
    frame->width = codec->width;
    frame->height = codec->height;
    // Sending a null frame tells the encoder that no more pictures follow. The real frame sent
    // next is then refused with the end-of-file error, which is the one wanted. An error in either
    // preparing step is returned as it is.
    if ((err = av_frame_get_buffer(frame.get(), 0)) < 0 || (err = avcodec_send_frame(codec.get(), nullptr)) < 0)
        return err;
    return avcodec_send_frame(codec.get(), frame.get());
}

// The error FFmpeg gives for reading, writing or reaching `address`.
int failureOf(OpenFailure::Way way, const QString &address)
{
    // For Encode the address is no place to open but the name of a case, so it must not reach the
    // URL code below.
    if (way == OpenFailure::Way::Encode)
        return encoderFailureOf(address);
    const QByteArray url = address.toUtf8();
    if (way == OpenFailure::Way::Read) {
        AVFormatContext *format = nullptr;
        const int err = avformat_open_input(&format, url.constData(), nullptr, nullptr);
        // On failure avformat_open_input() has already freed the context and left the pointer
        // null, which avformat_close_input() accepts. The one call therefore serves both outcomes.
        avformat_close_input(&format);
        return err;
    }
    AVIOContext *io = nullptr;
    // Connect opens for reading and sends nothing: a refused TCP connection already shows as the
    // error of the open.
    int err = avio_open2(&io, url.constData(), way == OpenFailure::Way::Write ? AVIO_FLAG_WRITE : AVIO_FLAG_READ,
                         nullptr, nullptr);
    if (err < 0)
        return err;
    // Opening /dev/full succeeds and the full disk shows when bytes are written, so 65536 bytes
    // are pushed through.
    const QByteArray bytes(1 << 16, 'x');
    if (way == OpenFailure::Way::Write) {
        avio_write(io, reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()));
        // avio_write() returns nothing and may keep bytes in its buffer. The flush forces them
        // out, so that a failed write is recorded in the context's error field.
        avio_flush(io);
    }
    // The error has to be read before avio_closep(), which frees the context and sets the pointer
    // to null.
    err = io->error;
    avio_closep(&io);
    return err;
}

// Why Qt did not open `path` for reading or writing, in the user's words.
QString qtFailureOf(OpenFailure::Way way, const QString &path)
{
    // QSaveFile makes its temporary file beside the target, so a missing folder or a read-only
    // disk already fails at open(). An empty string means the file did open, and it matches no
    // row's words.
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
        // The enumeration travels as an int, which QTest can store without a metatype declaration.
        // The test casts it back.
        QTest::addColumn<int>("way");
        // %1: the test's folder, %2: a port nobody listens on, %3: a disk mounted read-only
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("throughQt"); // Qt's files rather than FFmpeg
        using W = OpenFailure::Way;
        // The last two members have defaults, so most rows leave them out. A row that gives a code
        // must still spell out false for throughQt, because the values are taken in order.
        const struct
        {
            W way;
            const char *address, *language, *words;
            bool throughQt = false;
            int code = 0; // the code itself, for "code"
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
            {W::Encode, "size 0", "en", "these settings are not accepted"},
            {W::Encode, "size 0", "ru", "эти настройки не принимаются"},
            {W::Encode, "size 0", "hy", "այս կարգավորումները չեն ընդունվում"},
            {W::Encode, "after its end", "en", "the encoder had already finished"},
            {W::Encode, "after its end", "ru", "кодировщик уже завершил работу"},
            {W::Encode, "after its end", "hy", "կոդավորիչն արդեն ավարտել էր աշխատանքը"},
            {W::Encode, "code", "en", "this build has no encoder or container for it", false,
             AVERROR_ENCODER_NOT_FOUND},
            {W::Encode, "code", "ru", "в этой сборке нет для него кодировщика или контейнера", false,
             AVERROR_ENCODER_NOT_FOUND},
            {W::Encode, "code", "hy", "այս կառուցվածքում դրա համար կոդավորիչ կամ կոնտեյներ չկա", false,
             AVERROR_ENCODER_NOT_FOUND},
            {W::Encode, "code", "ru", "не хватает памяти", false, AVERROR(ENOMEM)},
            {W::Encode, "code", "hy", "հիշողությունը բավարար չէ", false, AVERROR(ENOMEM)},
            {W::Encode, "code", "ru", "кодировщик получил данные, которые не может принять", false,
             AVERROR_INVALIDDATA},
            {W::Encode, "code", "hy", "կոդավորիչը ստացավ տվյալներ, որոնք չի կարող ընդունել", false,
             AVERROR_INVALIDDATA},
            {W::Encode, "code", "ru", "внутренняя ошибка медиабиблиотеки", false, AVERROR_BUG},
            {W::Encode, "code", "en", "the media library met an internal fault", false, AVERROR_BUG},
            // A code with no words of its own follows the lead in the library's words alone.
            {W::Encode, "code", "en", "Unknown error occurred", false, AVERROR_UNKNOWN},
        };
        for (const auto &r : rows) {
            // A code other than 0 replaces the address: AVERROR(ENOMEM), -12 on Linux, becomes
            // "code -12", the form encoderFailureOf() takes apart. It also keeps the names of
            // these rows distinct.
            const QString address = r.code ? QStringLiteral("code %1").arg(r.code) : QString::fromUtf8(r.address);
            QTest::addRow("%s %s %d%s", r.language, qPrintable(address), int(r.way), r.throughQt ? " qt" : "")
                << int(r.way) << address << QString::fromLatin1(r.language) << QString::fromUtf8(r.words)
                << r.throughQt;
        }
    }
    void causesInTheUsersWords()
    {
        QFETCH(int, way);
        QFETCH(QString, address);
        QFETCH(QString, language);
        QFETCH(QString, words);
        QFETCH(bool, throughQt);
        // Written anew for each row, though one row reads it. Closing it puts the bytes on disk
        // before FFmpeg probes them.
        QFile junk(m_dir.filePath(QStringLiteral("junk.mp4")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        // Declared out here so that the disk outlives the block below and is still there when the
        // write to it is tried.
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
        // English is the language of the source texts and needs no catalogue. For the others a
        // catalogue that does not load ends the row here.
        if (language != QLatin1String("en")) {
            QVERIFY(catalogue.load(language, QStringLiteral("studio")));
            QCoreApplication::installTranslator(&catalogue);
        }
        // Qt's rows have no FFmpeg code, so 0 stands in and the next check lets them pass. Their
        // failure is made inside qtFailureOf().
        const int err = throughQt ? 0 : failureOf(OpenFailure::Way(way), target);
        QVERIFY2(throughQt || err < 0, qPrintable(target));
        const QString said =
            throughQt ? qtFailureOf(OpenFailure::Way(way), target) : OpenFailure::reason(err, OpenFailure::Way(way));
        // An encoder's reason is read after the lead the recorder gives it.
        const QString line = QCoreApplication::translate("StreamEncoder", "Video encoding failed: %1").arg(said);
        // Both strings are already built in the row's language, so the catalogue can go before the
        // comparisons, which leave the function when they fail.
        QCoreApplication::removeTranslator(&catalogue);
        QCOMPARE(said, words);
        // Russian and Armenian lines may hold no Latin letter, so a lead left in English or
        // FFmpeg's own English text fails the row even when the reason itself is right.
        if (way == int(OpenFailure::Way::Encode) && language != QLatin1String("en"))
            QVERIFY2(!line.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(line));
    }
};

// Installing a translator needs an application object, but no window is shown, so the test runs
// without a display.
QTEST_GUILESS_MAIN(TestOpenFailure)
#include "tst_openfailure.moc"
