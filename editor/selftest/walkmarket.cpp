// The marketplace window opened from the editor in test mode: the city
// collection as one pack, a pack opened and closed, the maker's collections,
// the programs each entry serves and the two tabs. The window stays open.
#include "editor/library/catalogue.h"
#include "editor/library/catalogueinstaller.h"
#include "editor/library/marketplacewindow.h"
#include "editor/selftest/walkrun.h"
#include "editor/selftest/walkthrough.h"
#include "editor/ui/panels/toolsarea.h"
#include "editor/ui/shell/editorwindow.h"

#include <QCoreApplication>

namespace editor {

bool catalogueAddressSet(const WalkRun &run)
{
    return catalogueSourceFor(run.dataFolder).isRemote();
}

MarketplaceWindow *openMarketplaceHere(EditorWindow &window)
{
    // The walk-through looks at the window of this process, never a program of its own.
    const QByteArray kept = qgetenv("JORV_MARKETPLACE_INPROCESS");
    const bool had = qEnvironmentVariableIsSet("JORV_MARKETPLACE_INPROCESS");
    qputenv("JORV_MARKETPLACE_INPROCESS", "1");
    window.tools()->openMarketplace();
    if (had)
        qputenv("JORV_MARKETPLACE_INPROCESS", kept);
    else
        qunsetenv("JORV_MARKETPLACE_INPROCESS");
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    return MarketplaceWindow::current();
}

void walkMarketplace(WalkRun &run)
{
    // A configured catalogue would be asked over the network: the run stays off it.
    if (catalogueAddressSet(run)) {
        run.check(false, QStringLiteral("a catalogue address is set"));
        return;
    }
    MarketplaceWindow *m = openMarketplaceHere(*run.window);
    run.check(m && m->isVisible() && m->isTestMode(), QStringLiteral("the Marketplace opens in test mode"));

    const QList<CatalogueEntry> entries = m ? m->entries() : QList<CatalogueEntry>();
    int city = -1;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).id == QLatin1String("jorv-corvale"))
            city = i;
    const int parts = city >= 0 ? int(entries.at(city).parts.size()) : 0;
    run.check(city >= 0 && parts >= 12 && cityCollectionEntries(entries) == 1,
              QStringLiteral("the Corvale collection is one pack (%1 effects)").arg(parts));

    if (m && city >= 0) {
        const int before = m->cardCount();
        m->openEntry(city);
        pumpEventsThrice();
        const int inside = m->cardCount();
        m->openEntry(-1);
        run.check(inside == parts && m->cardCount() == before,
                  QStringLiteral("a pack opens to show its %1 effects, and closes again").arg(inside));
    }
    run.check(m && makerEntriesInCollections(entries), QStringLiteral("Quennic's packs are in their collections"));
    if (!m)
        return;

    bool maps = true;
    for (const CatalogueEntry &e : entries)
        if (e.isMap())
            maps = maps && catalogueEntryPrograms(e) == 2;
    run.check(maps && entryPrograms(*m, QStringLiteral("jorv-lantern")) == 1
                  && entryPrograms(*m, QStringLiteral("jorv-tallies")) == 1
                  && entryPrograms(*m, QStringLiteral("jorv-corvale")) == 3
                  && entryPrograms(*m, QStringLiteral("jorv-desk9")) == 3,
              QStringLiteral("weather maps are for the live studio, motion packs for montage, the on-air collections "
                             "for both"));

    m->showProgram(2);
    QCoreApplication::processEvents();
    const int live = m->cardCount();
    m->showProgram(1);
    QCoreApplication::processEvents();
    const int montage = m->cardCount();
    run.check(m->currentProgram() == 1 && live == topEntriesFor(*m, 2) && montage == topEntriesFor(*m, 1) && live >= 1
                  && live < montage,
              QStringLiteral("the Montage tab shows %1 packs, the Live tab %2").arg(montage).arg(live));
}

} // namespace editor
