// Every text the editor windows and catalogues show has an Armenian and a
// Russian entry.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// The compiler turns a "\\uXXXX" in a literal into the character itself, so
// the catalogue is keyed by the character.
static QString decodeUniversalNames(QString text)
{
    // Matches a backslash, the letter u and four hex digits, as they stand in a source file that
    // is read as plain text.
    static const QRegularExpression name(QStringLiteral("\\\\u([0-9a-fA-F]{4})"));
    // The six characters of a name shrink to one, so older match positions no longer fit the text.
    // Each search therefore starts again from where the last replacement was made: a name at
    // position 3 is replaced there and the next search begins at 3.
    for (auto m = name.match(text); m.hasMatch(); m = name.match(text, m.capturedStart()))
        text.replace(m.capturedStart(), m.capturedLength(), QChar(char16_t(m.captured(1).toUShort(nullptr, 16))));
    return text;
}

class TestUiTexts : public QObject
{
    Q_OBJECT
private slots:
    void everyTextTranslated_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("hy") << "hy";
        QTest::newRow("ru") << "ru";
    }
    void everyTextTranslated()
    {
        QFETCH(QString, language);
        QFile catalogue(QStringLiteral(":/i18n/%1.json").arg(language));
        QVERIFY(catalogue.open(QIODevice::ReadOnly));
        const QJsonObject table = QJsonDocument::fromJson(catalogue.readAll()).object();
        // Text that does not parse gives an empty object, so a broken catalogue fails here and not
        // at the first text looked up.
        QVERIFY(!table.isEmpty());

        // Takes a call, an optional context such as "editor::Name", and then one or more string
        // literals side by side, captured together. The word boundary keeps out functions whose
        // names merely end in tr, and a call that starts with a variable does not match.
        static const QRegularExpression call(
            QStringLiteral("(?:\\btr|QT_TRANSLATE_NOOP)\\(\\s*(?:\"editor::\\w+\",\\s*)?((?:\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)"));
        static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
        int seen = 0;
        for (const char *folder : {"editor/ui", "editor/catalog"}) {
            QDir dir(QStringLiteral(JORV_SOURCE_DIR "/") + QString::fromLatin1(folder));
            for (const QString &name : dir.entryList({QStringLiteral("*.cpp")}, QDir::Files)) {
                QFile f(dir.filePath(name));
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QString source = QString::fromUtf8(f.readAll());
                auto calls = call.globalMatch(source);
                while (calls.hasNext()) {
                    QString text;
                    auto pieces = piece.globalMatch(calls.next().captured(1));
                    // Neighbouring literals are joined as the compiler joins them, since the
                    // catalogue is keyed by the whole text.
                    while (pieces.hasNext())
                        text += pieces.next().captured(1);
                    text.replace(QStringLiteral("\\n"), QStringLiteral("\n")).replace(QStringLiteral("\\\""), QStringLiteral("\""));
                    text = decodeUniversalNames(text);
                    ++seen;
                    QVERIFY2(!table.value(text).toString().isEmpty(), qPrintable(name + QStringLiteral(": ") + text));
                }
            }
        }
        // If the pattern or the folders stopped matching, the loops would check nothing and pass.
        // This floor makes that fail.
        QVERIFY(seen > 200);
    }
};

QTEST_GUILESS_MAIN(TestUiTexts)
#include "tst_uitexts.moc"
