/*
 * Checks a tool-choosing dialog from the outside: its rows, groups, search, drag data and the
 * result of a click. Context lookups are registered once, before the first test, and each test
 * then builds its own page on that shared context. The list is found by object name, and two
 * helpers go from a tool's title to its row and from the row to its drag data. Row counts include
 * the group headings, so they run higher than the tool counts.
 */
#include "common/look.h"
#include "editor/ui/panels/toolspage.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

QListWidgetItem *row(QListWidget *list, const QString &title)
{
    // Compares the title role, not the shown text; the first match wins and an absent title gives
    // null.
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(editor::ToolsPage::kTitleRole).toString() == title)
            return list->item(i);
    return nullptr;
}

QByteArray dragOf(QListWidget *list, const QString &title)
{
    // A tool that cannot be dragged yields null mime data, which becomes "none", so it differs
    // from data with an empty payload. The caller owns the mime data, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(qobject_cast<editor::ToolList *>(list)->mimeData({row(list, title)}));
    return data ? data->data(QStringLiteral("application/x-jorv-effect")) : QByteArray("none");
}

} // namespace

class TestToolsPage : public QObject
{
    Q_OBJECT

    std::shared_ptr<editor::EditorContext> m_context = std::make_shared<editor::EditorContext>();

private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
        // Only rotoscoping gets a number; its 7 comes back in the drag data as tool:7.
        m_context->registerAdvancedToolLookup([](const QString &id) { return id == QLatin1String("rotoscoping") ? 7 : -1; });
        m_context->registerTransitionCatalogue([] {
            return QList<editor::TransitionRef>{{"dip-black", "dip", QColor(0, 0, 0)}, {"dip-white", "dip", QColor(255, 255, 255)}};
        });
    }

    void everything()
    {
        editor::ToolsPage page(m_context);
        QCOMPARE(page.objectName(), QStringLiteral("toolsWindow"));
        QCOMPARE(page.toolCount(), 96);
        QCOMPARE(page.availableToolCount(), 96);
        QCOMPARE(page.shownToolCount(), 96);
        auto *list = page.findChild<QListWidget *>(QStringLiteral("toolsList"));
        // 96 tools and 6 headings.
        QCOMPARE(list->count(), 102);
        QCOMPARE(list->item(0)->text(), QStringLiteral("EDITING"));
        QCOMPARE(list->item(0)->flags(), Qt::NoItemFlags);
    }

    void groupAndSearch()
    {
        editor::ToolsPage page(m_context);
        auto *groups = page.findChild<QListWidget *>(QStringLiteral("toolsGroups"));
        auto *list = page.findChild<QListWidget *>(QStringLiteral("toolsList"));
        QCOMPARE(groups->item(0)->text(), QStringLiteral("Every tool"));
        groups->setCurrentRow(3);
        QCOMPARE(list->count(), 15);
        QCOMPARE(list->item(0)->text(), QStringLiteral("COLOUR GRADING"));
        page.setSearch(QStringLiteral("glow"));
        // One heading and one tool. Group row 3 was chosen before, yet the match stands under
        // another heading, so a search is not held to the group.
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->item(0)->text(), QStringLiteral("EFFECTS AND COMPOSITING"));
        QCOMPARE(list->item(1)->text(), QStringLiteral("Glow"));
        page.setSearch(QStringLiteral("LUMA"));
        QCOMPARE(page.shownToolCount(), 1);
        // Tool keys such as fx:Effects start this way, but the search does not look at keys. With
        // no match the headings go too.
        page.setSearch(QStringLiteral("fx:"));
        QCOMPARE(list->count(), 0);
        page.setSearch(QStringLiteral("zzz"));
        QCOMPARE(list->count(), 0);
    }

    void drags()
    {
        editor::ToolsPage page(m_context);
        auto *list = page.findChild<QListWidget *>(QStringLiteral("toolsList"));
        QCOMPARE(dragOf(list, QStringLiteral("Rotoscoping")), QByteArray("tool:7"));
        QCOMPARE(dragOf(list, QStringLiteral("Dip to white")), QByteArray("transition:dip-white"));
        QCOMPARE(dragOf(list, QStringLiteral("Dip to black")), QByteArray("transition:dip-black"));
        QCOMPARE(dragOf(list, QStringLiteral("Glow")), QByteArray("none"));
        QCOMPARE(dragOf(list, QStringLiteral("Multi-track timeline")), QByteArray("none"));
        QCOMPARE(list->dragDropMode(), QAbstractItemView::DragOnly);
    }

    void clicking()
    {
        editor::ToolsPage page(m_context);
        auto *list = page.findChild<QListWidget *>(QStringLiteral("toolsList"));
        page.show();
        // Row 0 is a heading: a click on it chooses nothing and leaves the page open.
        emit list->itemClicked(list->item(0));
        QVERIFY(page.chosenKey().isEmpty());
        QVERIFY(page.isVisible());
        // The title must match in case as well.
        QVERIFY(!page.clickTool(QStringLiteral("glow")));
        QVERIFY(page.clickTool(QStringLiteral("Glow")));
        QCOMPARE(page.chosenKey(), QStringLiteral("fx:Effects"));
        QCOMPARE(page.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestToolsPage)
#include "tst_toolspage.moc"
