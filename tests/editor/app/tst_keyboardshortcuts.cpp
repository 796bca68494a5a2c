/*
 * Checks how keyboard shortcuts turn into text, into a file and back. Key lists are joined and
 * split with a bar, the whole set is written as indented JSON by command id, and a file is read in
 * two steps: its "keys" object is taken out first, then applied onto an existing map of keys. The
 * cases share one small command table, so the expected counts and key texts depend on its rows.
 */
#include "editor/app/keyboardshortcuts.h"

#include <QJsonDocument>
#include <QTest>

using editor::KeyboardCommand;

namespace {

// The rows stand out of id order, so the order checks on the written file can't pass by merely
// keeping this order. Three commands share a title and have no keys, which leaves the id as the
// one thing that tells them apart. A row added here changes the counts of 6 in
// fileHasEveryCommand().
QList<KeyboardCommand> commands()
{
    return {
        {QStringLiteral("save"), QStringLiteral("Save"), QStringLiteral("File and windows"),
         {QKeySequence(QStringLiteral("Ctrl+S"))}},
        {QStringLiteral("keyboard"), QStringLiteral("Keyboard shortcuts"), QStringLiteral("File and windows"),
         {QKeySequence(QStringLiteral("Ctrl+Alt+K"))}},
        {QStringLiteral("blade"), QStringLiteral("Blade"), QStringLiteral("Edit"),
         {QKeySequence(QStringLiteral("B")), QKeySequence(QStringLiteral("Ctrl+K, Ctrl+B"))}},
        {QStringLiteral("a-none"), QStringLiteral("Nothing"), QStringLiteral("Edit"), {}},
        {QStringLiteral("b-none"), QStringLiteral("Nothing"), QStringLiteral("Edit"), {}},
        {QStringLiteral("c-none"), QStringLiteral("Nothing"), QStringLiteral("Edit"), {}},
    };
}

} // namespace

class TstKeyboardShortcuts : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void writeText();
    void defaultsRoundTrip();
    void fileHasEveryCommand();
    void importFile_data();
    void importFile();
};

// Blank pieces between bars are dropped and outer spaces trimmed, while order and duplicates are
// kept.
void TstKeyboardShortcuts::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::newRow("two") << "Q|Ctrl+B" << QStringList{"Q", "Ctrl+B"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("lone bar") << "|" << QStringList{};
    QTest::newRow("spaces and bars") << "  | |  ||" << QStringList{};
    QTest::newRow("spaces around") << " Ctrl+K |   | F2 " << QStringList{"Ctrl+K", "F2"};
    QTest::newRow("duplicate stays") << "Ctrl+K|Ctrl+K" << QStringList{"Ctrl+K", "Ctrl+K"};
    // A comma joins the steps of one chord and only the bar parts two sequences, so this text
    // gives two entries, not three.
    QTest::newRow("chords") << "Ctrl+K, Ctrl+B|Shift+F2" << QStringList{"Ctrl+K, Ctrl+B", "Shift+F2"};
    QTest::newRow("three modifiers") << "Ctrl+Alt+K" << QStringList{"Ctrl+Alt+K"};
}

void TstKeyboardShortcuts::parse()
{
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    // The result goes back to portable text, which names keys the same way on each platform and in
    // each language.
    const QList<QKeySequence> parsed = editor::parseKeys(text);
    QStringList got;
    for (const QKeySequence &k : parsed)
        got.append(k.toString(QKeySequence::PortableText));
    QCOMPARE(got, keys);
}

void TstKeyboardShortcuts::writeText()
{
    QCOMPARE(editor::keysText({QKeySequence(Qt::Key_Q), QKeySequence(Qt::CTRL | Qt::Key_B)}), QStringLiteral("Q|Ctrl+B"));
    QCOMPARE(editor::keysText({}), QString());
    QCOMPARE(editor::keysText(editor::parseKeys(QStringLiteral("Q|Ctrl+B"))), QStringLiteral("Q|Ctrl+B"));
}

void TstKeyboardShortcuts::defaultsRoundTrip()
{
    for (const KeyboardCommand &c : commands())
        QCOMPARE(editor::parseKeys(editor::keysText(c.defaultKeys)), c.defaultKeys);
}

void TstKeyboardShortcuts::fileHasEveryCommand()
{
    editor::CommandKeys keys;
    for (const KeyboardCommand &c : commands()) {
        // Commands with no keys stay out of the map, yet the file must still list them.
        if (!c.defaultKeys.isEmpty())
            keys.insert(c.id, c.defaultKeys);
    }
    const QByteArray bytes = editor::keyboardFileBytes(commands(), keys);
    QVERIFY(bytes.contains("\n    ")); // indented form
    const QJsonObject top = QJsonDocument::fromJson(bytes).object();
    QCOMPARE(top.value(QStringLiteral("app")).toString(), QStringLiteral("JORV Editor"));
    const QJsonObject k = top.value(QStringLiteral("keys")).toObject();
    QCOMPARE(k.size(), 6);
    QCOMPARE(k.value(QStringLiteral("a-none")).toString(), QString());
    // A missing member would also read as an empty string above, so the type check is what proves
    // the id is really written.
    QVERIFY(k.value(QStringLiteral("b-none")).isString());
    QCOMPARE(k.value(QStringLiteral("blade")).toString(), QStringLiteral("B|Ctrl+K, Ctrl+B"));
    // Members stand in ascending order of id.
    QVERIFY(bytes.indexOf("\"a-none\"") < bytes.indexOf("\"blade\""));
    QVERIFY(bytes.indexOf("\"keyboard\"") < bytes.indexOf("\"save\""));

    editor::CommandKeys back;
    // The count takes in the three commands whose text is empty: 6 known ids give 6.
    QCOMPARE(editor::applyKeyboardFileKeys(commands(), editor::keyboardFileKeys(bytes), &back), 6);
    // A lookup of an absent id gives an empty list, so an id left out of one map equals an id
    // stored with no keys in the other.
    for (const KeyboardCommand &c : commands())
        QCOMPARE(back.value(c.id), keys.value(c.id));
}

void TstKeyboardShortcuts::importFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("hasKeys");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("saveKeys");
    QTest::newRow("not JSON") << QByteArray("keys=1") << false << 0 << "Ctrl+S";
    QTest::newRow("array") << QByteArray("[1]") << false << 0 << "Ctrl+S";
    QTest::newRow("no keys") << QByteArray("{\"app\":\"JORV Editor\"}") << false << 0 << "Ctrl+S";
    QTest::newRow("keys not object") << QByteArray("{\"keys\":\"Ctrl+S\"}") << false << 0 << "Ctrl+S";
    // An empty object can't be told from a failed read, as both come back as an empty object.
    QTest::newRow("empty keys") << QByteArray("{\"keys\":{}}") << false << 0 << "Ctrl+S";
    // The file has keys, but none belongs to a known command, so the count is 0 and nothing
    // changes.
    QTest::newRow("unknown ids only") << QByteArray("{\"keys\":{\"zzz\":\"F1\"}}") << true << 0 << "Ctrl+S";
    // A value that is not a string still counts as applied and leaves the command with no keys.
    QTest::newRow("number value") << QByteArray("{\"keys\":{\"save\":5}}") << true << 1 << "";
    // The "app" member isn't needed, and the unknown id beside "save" is passed over, so the count
    // is 1.
    QTest::newRow("no app") << QByteArray("{\"keys\":{\"save\":\"F5|Ctrl+S\",\"zzz\":\"F1\"}}") << true << 1
                            << "F5|Ctrl+S";
}

void TstKeyboardShortcuts::importFile()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, hasKeys);
    QFETCH(int, count);
    QFETCH(QString, saveKeys);
    editor::CommandKeys keys{{QStringLiteral("save"), {QKeySequence(QStringLiteral("Ctrl+S"))}},
                             {QStringLiteral("blade"), {QKeySequence(QStringLiteral("B"))}}};
    const QJsonObject fileKeys = editor::keyboardFileKeys(file);
    QCOMPARE(!fileKeys.isEmpty(), hasKeys);
    // Without keys nothing is applied, and the map must still hold the starting Ctrl+S.
    if (hasKeys)
        QCOMPARE(editor::applyKeyboardFileKeys(commands(), fileKeys, &keys), count);
    QCOMPARE(editor::keysText(keys.value(QStringLiteral("save"))), saveKeys);
    // No row's file names "blade", so its keys must survive: an import changes the commands it
    // lists and keeps the others.
    QCOMPARE(editor::keysText(keys.value(QStringLiteral("blade"))), QStringLiteral("B"));
}

QTEST_GUILESS_MAIN(TstKeyboardShortcuts)
#include "tst_keyboardshortcuts.moc"
