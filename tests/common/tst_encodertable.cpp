/*
 * Checks the order in which encoderCandidates offers encoder names for a backend and a codec. Each
 * row spells out the whole list, so an added, missing or moved name fails. The backend asked for
 * leads, the others follow as fallbacks, and the software encoder closes the list unless it was
 * the one asked for.
 */
#include "common/encodertable.h"

#include <QTest>

class TstEncoderTable : public QObject
{
    Q_OBJECT
private slots:
    void candidates_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<int>("codec");
        QTest::addColumn<QStringList>("expected");
        const QStringList autoH264{"h264_nvenc", "h264_amf", "h264_qsv", "libx264"};
        const QStringList autoHevc{"hevc_nvenc", "hevc_amf", "hevc_qsv", "libx265"};
        QTest::newRow("auto h264") << "auto" << int(CodecH264) << autoH264;
        QTest::newRow("auto hevc") << "auto" << int(CodecHevc) << autoHevc;
        // The chosen encoder moves to the front and is not repeated further down.
        QTest::newRow("qsv h264") << "qsv" << int(CodecH264)
                                  << QStringList{"h264_qsv", "h264_nvenc", "h264_amf", "libx264"};
        // The vaapi encoder is offered only on request; the automatic lists leave it out.
        QTest::newRow("vaapi h264")
            << "vaapi" << int(CodecH264)
            << QStringList{"h264_vaapi", "h264_nvenc", "h264_amf", "h264_qsv", "libx264"};
        QTest::newRow("mf is vaapi")
            << "mf" << int(CodecH264)
            << QStringList{"h264_vaapi", "h264_nvenc", "h264_amf", "h264_qsv", "libx264"};
        QTest::newRow("software h264")
            << "software" << int(CodecH264)
            << QStringList{"libx264", "h264_nvenc", "h264_amf", "h264_qsv"};
        QTest::newRow("software hevc")
            << "software" << int(CodecHevc)
            << QStringList{"libx265", "hevc_nvenc", "hevc_amf", "hevc_qsv"};
        QTest::newRow("other case") << "NVENC" << int(CodecH264) << autoH264;
        // An unknown backend is no error: it gets the automatic order, as an empty one does.
        QTest::newRow("unknown") << "cuda" << int(CodecH264) << autoH264;
        QTest::newRow("empty") << "" << int(CodecHevc) << autoHevc;
    }
    void candidates()
    {
        QFETCH(QString, backend);
        QFETCH(int, codec);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const char *name : encoderCandidates(backend, codec))
            got << QString::fromLatin1(name);
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(TstEncoderTable)
#include "tst_encodertable.moc"
