// The user guides shipped beside the program, as the feature list reads them.
#include "editor/catalog/featureguide.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>

using editor::FeatureTopic;

namespace {

const char *const kLanguages[] = {"en", "ru", "hy"};

QString guidePath(const QString &folder, const QString &language)
{
    return folder + QLatin1Char('/') + language + QStringLiteral(".html");
}

// The guide's text, or an empty text when it is missing or not UTF-8.
QString readGuide(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QStringDecoder decode(QStringDecoder::Utf8);
    const QString text = decode(bytes);
    return decode.hasError() ? QString() : text;
}

QList<FeatureTopic> topicsOf(const QString &language)
{
    return editor::parseFeatureGuide(readGuide(guidePath(QStringLiteral(JORV_SOURCE_DIR "/docs/manual"), language)));
}

QStringList idsOf(const QList<FeatureTopic> &topics)
{
    QStringList ids;
    for (const FeatureTopic &t : topics)
        ids.append(t.id);
    return ids;
}

} // namespace

class TestUserGuide : public QObject
{
    Q_OBJECT
private slots:
    void eachGuide_data()
    {
        QTest::addColumn<QString>("language");
        for (const char *language : kLanguages)
            QTest::newRow(language) << QString::fromLatin1(language);
    }

    void eachGuide()
    {
        QFETCH(QString, language);
        const QString html = readGuide(guidePath(QStringLiteral(JORV_SOURCE_DIR "/docs/manual"), language));
        QVERIFY2(!html.isEmpty(), "the guide is missing or not UTF-8");
        const QList<FeatureTopic> topics = editor::parseFeatureGuide(html);
        QVERIFY2(editor::featureCount(topics) >= 140, qPrintable(QString::number(editor::featureCount(topics))));
        QVERIFY(topics.size() >= 18);

        // Every group shows all of its topics, and no topic falls under "More".
        const QStringList ids = idsOf(topics);
        for (const editor::FeatureGroup &group : editor::featureGroups())
            for (const QString &id : group.topicIds)
                QVERIFY2(ids.contains(id), qPrintable(id));
        for (const FeatureTopic &t : topics) {
            QVERIFY2(editor::featureGroupOf(t.id) < editor::featureGroups().size(), qPrintable(t.id));
            // "In the guide" opens the guide at the heading with the topic's id: it must be there, once.
            const QString heading = QStringLiteral("<h2 id=\"%1\">").arg(t.id);
            QCOMPARE(html.count(heading), 1);
            QVERIFY(!t.title.isEmpty());
            // Every item carries a bold lead with its closing mark, so no title is cut short.
            for (const editor::FeatureItem &f : t.features) {
                QVERIFY2(!f.title.isEmpty() && !f.title.contains(QChar(0x2026)),
                         qPrintable(t.id + QLatin1Char(' ') + f.title));
                QVERIFY2(!f.text.isEmpty(), qPrintable(t.id + QLatin1Char(' ') + f.title));
            }
        }

        // The walk-through's search for the cut key finds it in the keys table, and not everywhere.
        const auto keys = std::find_if(topics.begin(), topics.end(),
                                       [](const FeatureTopic &t) { return t.id == QLatin1String("keys"); });
        QVERIFY(keys != topics.end());
        QVERIFY(std::any_of(keys->features.begin(), keys->features.end(),
                            [](const editor::FeatureItem &f) { return f.title == QLatin1String("Ctrl+K"); }));
        int matching = 0;
        for (const FeatureTopic &t : topics)
            for (const editor::FeatureItem &f : t.features)
                if (QString(f.title + QLatin1Char(' ') + editor::featurePlainText(f.text))
                        .contains(QLatin1String("Ctrl+K"), Qt::CaseInsensitive))
                    ++matching;
        QVERIFY(matching > 0 && matching < editor::featureCount(topics));
    }

    void translationsMatchTheEnglish()
    {
        const QList<FeatureTopic> english = topicsOf(QStringLiteral("en"));
        QVERIFY(!english.isEmpty());
        for (const char *language : {"ru", "hy"}) {
            const QList<FeatureTopic> other = topicsOf(QString::fromLatin1(language));
            QCOMPARE(idsOf(other), idsOf(english));
            for (int i = 0; i < english.size(); ++i) {
                QVERIFY2(other[i].features.size() == english[i].features.size(),
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(language), english[i].id)));
                QVERIFY(other[i].title != english[i].title);
            }
        }
    }

    // The build puts the guide beside the program, where the editor window looks first.
    void copiedBesideTheProgram_data() { eachGuide_data(); }

    void copiedBesideTheProgram()
    {
        QFETCH(QString, language);
        const QString built = readGuide(guidePath(QStringLiteral(JORV_BIN_DIR "/manual"), language));
        QVERIFY(!built.isEmpty());
        QCOMPARE(built, readGuide(guidePath(QStringLiteral(JORV_SOURCE_DIR "/docs/manual"), language)));
    }
};

QTEST_MAIN(TestUserGuide)
#include "tst_userguide.moc"
