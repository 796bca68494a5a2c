/*
 * Fills a QMenu from the tool catalogue, checks its order and group sizes, and triggers one entry
 * to see which key reaches the callback.
 */
#include "editor/ui/help/toolsmenu.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

class TestToolsMenu : public QObject
{
    Q_OBJECT
private slots:
    void menuFollowsCatalogue()
    {
        QMenu menu;
        QAction all(QStringLiteral("All tools..."));
        QStringList ran;
        editor::fillToolsMenu(&menu, &all, [&ran](const QString &key) { ran.append(key); });
        QCOMPARE(menu.objectName(), QStringLiteral("menu:tools"));
        const QList<QAction *> top = menu.actions();
        QCOMPARE(top.size(), 8); // all tools, separator, six groups
        QCOMPARE(top[0], &all);
        QVERIFY(top[1]->isSeparator());
        QCOMPARE(top[2]->menu()->title(), QStringLiteral("Editing"));
        QCOMPARE(top[7]->menu()->actions().size(), 15);
        auto *glow = menu.findChild<QAction *>(QStringLiteral("tool:Glow"));
        QVERIFY(glow);
        QVERIFY(glow->isEnabled());
        // The action is found by its tool name, but the callback receives a key: triggering
        // tool:Glow has to add fx:Effects to the list, and only once.
        glow->trigger();
        QCOMPARE(ran, QStringList({"fx:Effects"}));
    }
};

QTEST_MAIN(TestToolsMenu)
#include "tst_toolsmenu.moc"
