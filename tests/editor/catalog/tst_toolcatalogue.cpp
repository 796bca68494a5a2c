/*
 * Checks the list of tools by its counts, keys and titles, and checks how a key is resolved to the
 * tool or transition it stands for. Resolving goes through two callbacks held by the shared
 * context, which initTestCase registers before the first test. The list itself is fetched without
 * the context.
 */
#include "editor/catalog/toolcatalogue.h"

#include "common/translator.h"

#include <QCoreApplication>
#include <QTest>

class TestToolCatalogue : public QObject
{
    Q_OBJECT

    editor::EditorContext m_context;

private slots:
    void initTestCase()
    {
        // Gives the position in the list, or -1 for an unknown id. Rotoscoping is at position 1,
        // which is why its key resolves to "tool:1".
        m_context.registerAdvancedToolLookup([](const QString &id) {
            const QStringList tools = {"grade", "rotoscoping", "secondaryGrade", "hdrGrade", "skinTone", "colourMatch"};
            return int(tools.indexOf(id));
        });
        // Two entries share the kind "dip" and differ in id and colour, so the resolver has to
        // choose between them by the variant at the end of the key.
        m_context.registerTransitionCatalogue([] {
            return QList<editor::TransitionRef>{
                {"t-dissolve", "dissolve", QColor(0, 0, 0)},
                {"t-dip-black", "dip", QColor(0, 0, 0)},
                {"t-dip-white", "dip", QColor(255, 255, 255)},
            };
        });
    }

    void shape()
    {
        const auto groups = editor::toolCatalogue();
        QCOMPARE(groups.size(), 6);
        int total = 0;
        for (const auto &g : groups)
            for (const auto &t : g.tools) {
                QVERIFY(!t.key.isEmpty());
                ++total;
            }
        QCOMPARE(total, 96);
        QCOMPARE(editor::toolCatalogueSize(), 96);
        // These add up to the 96 above: 22 + 18 + 14 + 15 + 12 + 15. A new tool changes the total
        // and one of these.
        const QList<int> sizes = {22, 18, 14, 15, 12, 15};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(int(groups[i].tools.size()), sizes[i]);
        QCOMPARE(groups[2].key, QStringLiteral("colour"));
        QCOMPARE(groups[2].title, QStringLiteral("Colour grading"));
    }

    void resolve_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tool") << "tool:rotoscoping" << "tool:1";
        QTest::newRow("tool unknown") << "tool:nothing" << "";
        QTest::newRow("tool case") << "Tool:rotoscoping" << "";
        QTest::newRow("dip") << "trans:dip" << "transition:t-dip-black";
        QTest::newRow("dip white") << "trans:dip:white" << "transition:t-dip-white";
        // An unknown variant falls back to the black dip instead of resolving to nothing.
        QTest::newRow("dip other variant") << "trans:dip:blue" << "transition:t-dip-black";
        QTest::newRow("trans unknown") << "trans:morph" << "";
        QTest::newRow("trans empty kind") << "trans:" << "";
        // Keys that begin with cmd or fx resolve to an empty string here.
        QTest::newRow("cmd") << "cmd:nest" << "";
        QTest::newRow("fx") << "fx:Color" << "";
    }
    void resolve()
    {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(editor::resolveToolKey(m_context, key), expected);
    }

    void titlesFollowTheLanguage()
    {
        Translator ru;
        QVERIFY(ru.load(QStringLiteral("ru")));
        QCoreApplication::installTranslator(&ru);
        // The list is fetched again after each change of translator, since titles follow the
        // language in force at the call. Keys must stay the same in any language, because they
        // identify the tool.
        const auto groups = editor::toolCatalogue();
        QCOMPARE(groups[5].title, QStringLiteral("Переходы"));
        QCOMPARE(groups[5].key, QStringLiteral("transitions"));
        QCOMPARE(groups[5].tools[1].title, QStringLiteral("Затемнение через чёрный"));
        QCOMPARE(groups[5].tools[1].key, QStringLiteral("trans:dip"));
        QCoreApplication::removeTranslator(&ru);
        QCOMPARE(editor::toolCatalogue()[5].title, QStringLiteral("Transitions"));
    }

    void unregisteredResolvesToNothing()
    {
        // Empty callbacks take the place of the registered ones, and resolving must then give an
        // empty string without calling them.
        m_context.registerAdvancedToolLookup({});
        m_context.registerTransitionCatalogue({});
        QCOMPARE(editor::resolveToolKey(m_context, QStringLiteral("tool:rotoscoping")), QString());
        QCOMPARE(editor::resolveToolKey(m_context, QStringLiteral("trans:dip")), QString());
        // Puts both callbacks back, so that a test added after this one finds the context as
        // initTestCase left it.
        initTestCase();
    }
};

// Nothing here draws, and QColor works without a GUI application.
QTEST_GUILESS_MAIN(TestToolCatalogue)
#include "tst_toolcatalogue.moc"
