// Every text that the editor or the studio marks for translation reaches the
// Armenian and the Russian catalogue: each program's whole source tree is
// read, folder by folder, as the compiler reads its string literals.
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>

namespace {

// Names of chart readings ("Studio.Memory MB", "Poll.%1"): a namespace word,
// a dot and the reading. The charts keep them as keys, so they are no words
// to translate.
bool isReadingKey(const QString &text)
{
    static const QRegularExpression key(QStringLiteral("^[A-Z][a-z]+\\.[^\\s.]"));
    return key.match(text).hasMatch();
}

// Blanks out comments, so that a text named in a comment is not asked for,
// and keeps string literals (also raw ones) whole.
QString withoutComments(const QString &source)
{
    QString out;
    out.reserve(source.size());
    const qsizetype n = source.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < n ? source.at(i + 1) : QChar();
        if (c == u'/' && next == u'/') {
            const qsizetype end = source.indexOf(u'\n', i);
            i = end < 0 ? n : end;
            out += u' ';
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out += u' ';
            out += QString(source.mid(i, stop - i).count(u'\n'), u'\n');
            i = stop;
        } else if (c == u'R' && next == u'"'
                   && (i == 0 || !(source.at(i - 1).isLetterOrNumber() || source.at(i - 1) == u'_'))) {
            const qsizetype open = source.indexOf(u'(', i);
            const QString close = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = source.indexOf(close, open);
            const qsizetype stop = end < 0 ? n : end + close.size();
            out += source.mid(i, stop - i);
            i = stop;
        } else if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && source.at(j) != c && source.at(j) != u'\n')
                j += source.at(j) == u'\\' ? 2 : 1;
            const qsizetype stop = std::min(j + 1, n);
            out += source.mid(i, stop - i);
            i = stop;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// The bytes a run of adjacent literals stands for, escapes resolved as the
// compiler resolves them; the catalogue is keyed by their UTF-8 reading.
QString literalText(const QString &literals)
{
    static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    QByteArray bytes;
    for (auto pieces = piece.globalMatch(literals); pieces.hasNext();) {
        const QString body = pieces.next().captured(1);
        for (qsizetype i = 0; i < body.size();) {
            if (body.at(i) != u'\\') {
                qsizetype j = i;
                while (j < body.size() && body.at(j) != u'\\')
                    ++j;
                bytes += body.mid(i, j - i).toUtf8();
                i = j;
                continue;
            }
            const QChar e = i + 1 < body.size() ? body.at(i + 1) : QChar();
            const auto digits = [&](qsizetype from, qsizetype most, int base) {
                qsizetype k = from;
                while (k < body.size() && k - from < most) {
                    bool ok = false;
                    QString(body.at(k)).toInt(&ok, base);
                    if (!ok)
                        break;
                    ++k;
                }
                return k - from;
            };
            if (e == u'n' || e == u't' || e == u'r') {
                bytes += e == u'n' ? '\n' : e == u't' ? '\t' : '\r';
                i += 2;
            } else if (e == u'u' || e == u'U') {
                const qsizetype len = e == u'u' ? 4 : 8;
                const char32_t code = body.mid(i + 2, len).toUInt(nullptr, 16);
                bytes += QString::fromUcs4(&code, 1).toUtf8();
                i += 2 + len;
            } else if (e == u'x') {
                const qsizetype len = digits(i + 2, 8, 16);
                bytes += char(body.mid(i + 2, len).toUInt(nullptr, 16));
                i += 2 + len;
            } else if (e.isDigit() && e < u'8') {
                const qsizetype len = digits(i + 1, 3, 8);
                bytes += char(body.mid(i + 1, len).toUInt(nullptr, 8));
                i += 1 + len;
            } else {
                bytes += e.toLatin1();
                i += 2;
            }
        }
    }
    return QString::fromUtf8(bytes);
}

// The texts a source file marks: tr(), QT_TR_NOOP(), QT_TRANSLATE_NOOP(),
// QCoreApplication::translate() with literal texts, and the file's own
// one-argument macros over those (#define T(text) QT_TRANSLATE_NOOP(...)).
QStringList markedTexts(const QString &source)
{
    const QString code = withoutComments(source);
    const QString lits = QStringLiteral("((?:(?:u8)?\"(?:[^\"\\\\\\n]|\\\\.)*\"\\s*)+)");
    const QString context = QStringLiteral("(?:\"(?:[^\"\\\\\\n]|\\\\.)*\"|[A-Za-z_][\\w:]*)");
    static const QRegularExpression macro(
        QStringLiteral("#\\s*define\\s+(\\w+)\\(\\s*(\\w+)\\s*\\)\\s+(?:QT_TRANSLATE_NOOP\\(\\s*%1\\s*,\\s*\\2\\s*\\)|"
                       "QT_TR_NOOP\\(\\s*\\2\\s*\\)|tr\\(\\s*\\2\\s*\\))")
            .arg(context));
    QStringList calls = {
        QStringLiteral("\\btr\\(\\s*") + lits,
        QStringLiteral("\\bQT_TR_NOOP\\(\\s*") + lits,
        QStringLiteral("\\bQT_TRANSLATE_NOOP\\(\\s*%1\\s*,\\s*").arg(context) + lits,
        QStringLiteral("\\b(?:QCoreApplication::|qApp->)translate\\(\\s*%1\\s*,\\s*").arg(context) + lits,
    };
    for (auto m = macro.globalMatch(code); m.hasNext();)
        calls << QStringLiteral("\\b%1\\(\\s*").arg(m.next().captured(1)) + lits;
    const QRegularExpression call(calls.join(u'|'));
    QStringList texts;
    for (auto m = call.globalMatch(code); m.hasNext();) {
        const QRegularExpressionMatch hit = m.next();
        for (int g = 1; g <= hit.lastCapturedIndex(); ++g) {
            if (hit.capturedStart(g) >= 0) {
                texts << literalText(hit.captured(g));
                break;
            }
        }
    }
    return texts;
}

// The editor's self-test modes print a report that scripts and CI read line
// by line, so it stays in English whatever the interface language.
// A translation: a text, or for a counted text the language's plural forms, each filled.
bool isTranslated(const QJsonValue &entry)
{
    if (entry.isString())
        return !entry.toString().isEmpty();
    if (!entry.isArray() || entry.toArray().isEmpty())
        return false;
    const QJsonArray forms = entry.toArray();
    return std::all_of(forms.begin(), forms.end(), [](const QJsonValue &f) { return !f.toString().isEmpty(); });
}

bool isReportSource(const QString &path)
{
    return path.startsWith(QLatin1String("editor/selftest/"));
}

QJsonObject catalogue(const QString &language)
{
    QFile f(QStringLiteral(":/i18n/%1.json").arg(language));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// A text marked for translation and the source file that marks it.
struct MarkedText
{
    QString file;
    QString text;
};

// The marked texts of the program's sources under the roots, the self-test
// reports left out; empty when a root holds no source or a file cannot be read.
QList<MarkedText> programTexts(const QStringList &roots)
{
    const QString sourceDir = QStringLiteral(JORV_SOURCE_DIR "/");
    QList<MarkedText> texts;
    for (const QString &root : roots) {
        QStringList files;
        QDirIterator it(sourceDir + root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(sourceDir.size());
        files.sort();
        if (files.isEmpty())
            return {};
        for (const QString &name : std::as_const(files)) {
            if (isReportSource(name))
                continue;
            QFile f(sourceDir + name);
            if (!f.open(QIODevice::ReadOnly))
                return {};
            for (const QString &text : markedTexts(QString::fromUtf8(f.readAll())))
                texts.append({name, text});
        }
    }
    return texts;
}

} // namespace

class TestProgramTexts : public QObject
{
    Q_OBJECT
private slots:
    void scannerReadsMarks_data();
    void scannerReadsMarks();
    void everyTextTranslated_data();
    void everyTextTranslated();
    void countedTextsHaveTheirForms_data();
    void countedTextsHaveTheirForms();
};

void TestProgramTexts::scannerReadsMarks_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("tr") << "x->setText(tr(\"Open\"));" << QStringList{"Open"};
    QTest::newRow("class tr") << "editor::Panel::tr(\"Open\")" << QStringList{"Open"};
    QTest::newRow("plural and comment argument") << "tr(\"%n clip(s)\", \"\", n)" << QStringList{"%n clip(s)"};
    QTest::newRow("joined literals") << "tr(\"Save the \"\n   \"film\")" << QStringList{"Save the film"};
    QTest::newRow("escapes") << "tr(\"A \\\"B\\\"\\nC\\u00e9\\xc2\\xb0\")" << QStringList{"A \"B\"\nC\u00e9\u00b0"};
    QTest::newRow("noop with context") << "QT_TRANSLATE_NOOP(\"editor::Mixer\", \"Bus\")" << QStringList{"Bus"};
    QTest::newRow("noop with named context") << "QT_TRANSLATE_NOOP(kContext, \"Bus\")" << QStringList{"Bus"};
    QTest::newRow("translate") << "QCoreApplication::translate(kContext, \"Gain\")" << QStringList{"Gain"};
    QTest::newRow("tr noop") << "QT_TR_NOOP(\"Gain\")" << QStringList{"Gain"};
    QTest::newRow("file macro")
        << "#define T(text) QT_TRANSLATE_NOOP(\"editor::Fx\", text)\nconst char *a = T(\"Reverb\");"
        << QStringList{"Reverb"};
    QTest::newRow("comments") << "// tr(\"Line\")\n/* tr(\"Block\") */ tr(\"Kept\") // tr(\"After\")"
                              << QStringList{"Kept"};
    QTest::newRow("comment marks in a literal") << "tr(\"a // b /* c\")" << QStringList{"a // b /* c"};
    QTest::newRow("reading key kept apart") << "tr(\"Studio.Memory MB\")" << QStringList{"Studio.Memory MB"};
    QTest::newRow("not a literal") << "tr(name); QString tr(const char *text); str(\"x\"); Nt(\"y\")" << QStringList{};
}

void TestProgramTexts::scannerReadsMarks()
{
    QFETCH(QString, source);
    QFETCH(QStringList, texts);
    QCOMPARE(markedTexts(source), texts);
}

void TestProgramTexts::everyTextTranslated_data()
{
    QTest::addColumn<QStringList>("roots");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("language");
    // The studio loads its own entries ("studio|Cut") over the shared ones;
    // the editor reads the shared entries alone. Common code shows in both.
    const QStringList editor = {QStringLiteral("editor"), QStringLiteral("common")};
    const QStringList studio = {QStringLiteral("studio"), QStringLiteral("common")};
    QTest::newRow("editor hy") << editor << QString() << "hy";
    QTest::newRow("editor ru") << editor << QString() << "ru";
    QTest::newRow("studio hy") << studio << "studio"
                               << "hy";
    QTest::newRow("studio ru") << studio << "studio"
                               << "ru";
}

void TestProgramTexts::everyTextTranslated()
{
    QFETCH(QStringList, roots);
    QFETCH(QString, program);
    QFETCH(QString, language);
    const QJsonObject table = catalogue(language);
    QVERIFY(!table.isEmpty());
    const QString own = program.isEmpty() ? QString() : program + u'|';

    int seen = 0;
    QStringList missing;
    for (const auto &[name, text] : programTexts(roots)) {
        ++seen;
        if (isReadingKey(text))
            continue;
        const bool found =
            isTranslated(table.value(text)) || (!own.isEmpty() && isTranslated(table.value(own + text)));
        if (!found)
            missing << name + QStringLiteral(": ") + text;
    }
    QVERIFY2(seen > 2000, qPrintable(QString::number(seen)));
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("%1 texts in no %2 catalogue:\n").arg(missing.size()).arg(language)
                        + missing.mid(0, 40).join(u'\n')));
}

void TestProgramTexts::countedTextsHaveTheirForms_data()
{
    QTest::addColumn<QStringList>("roots");
    QTest::newRow("editor") << QStringList{QStringLiteral("editor"), QStringLiteral("common")};
    QTest::newRow("studio") << QStringList{QStringLiteral("studio"), QStringLiteral("common")};
}

// A text that counts ("%n file(s)") takes its count through %n, and English
// has its one and many forms for it, so that no "(s)" is ever shown.
void TestProgramTexts::countedTextsHaveTheirForms()
{
    QFETCH(QStringList, roots);
    const QJsonObject english = catalogue(QStringLiteral("en"));
    static const QRegularExpression counted(QStringLiteral("\\w\\(s\\)"));
    int seen = 0;
    QStringList wrong;
    QStringList checked;
    for (const auto &[name, text] : programTexts(roots)) {
        if (!text.contains(counted) || checked.contains(text))
            continue;
        checked << text;
        ++seen;
        const QJsonArray forms = english.value(text).toArray();
        if (!text.contains(QLatin1String("%n")))
            wrong << text + QStringLiteral(": its count is no %n");
        else if (forms.size() != 2 || !isTranslated(forms)
                 || std::any_of(forms.begin(), forms.end(),
                                [](const QJsonValue &f) { return f.toString().contains(counted); }))
            wrong << text + QStringLiteral(": no English forms");
    }
    QVERIFY(seen > 5);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

QTEST_GUILESS_MAIN(TestProgramTexts)
#include "tst_programtexts.moc"
