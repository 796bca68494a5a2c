#pragma once

#include "editor/library/catalogue.h"
#include "editor/library/catalogueinstaller.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QListView;
class QPushButton;
class QTabBar;

namespace editor {

class MarketplaceCards;

// The marketplace: the catalogue's entries as cards on a Montage and a Live
// tab, opened to show their parts, installed into the data folder. Without a
// catalogue address (JORV_MARKETPLACE_URL, else "marketplace/url" of
// editor.ini) it runs in test mode on <data>/marketplace-test. The catalogue
// is read while the window is made.
class MarketplaceWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MarketplaceWindow(const QString &dataFolder, QWidget *parent = nullptr);
    ~MarketplaceWindow() override;

    // The marketplace window open in this process, or null.
    static MarketplaceWindow *current();

    const QList<CatalogueEntry> &entries() const { return m_entries; }
    bool isTestMode() const { return !m_source.isRemote(); }
    bool usesTestCatalogue() const { return isTestMode(); }
    QString testFolder() const;
    QString dataFolder() const { return m_dataFolder; }
    // Why the catalogue could not be read; empty when it was.
    QString catalogueError() const { return m_catalogueError; }

    int cardCount() const;
    // 2 when the Live tab is current, else 1.
    int currentProgram() const;
    // 2 the Live tab, anything else the Montage tab; kept in editor.ini.
    void showProgram(int program);
    // An entry with parts or a folder shows its inside; any other index
    // (-1 too) returns to the top list.
    void openEntry(int index);
    int openedEntry() const { return m_opened; }
    // Switches to a tab that serves the entry and selects its card.
    void selectEntry(int index);
    int currentCard() const;
    // True when the entry was not installed before and is installed now.
    // While one install runs the Install key is off and a second is refused.
    bool installEntry(int index);
    bool isInstalling() const { return m_installing; }
    // Whether the Install key offers to install (false: off, reading Installed).
    bool installOffered() const;
    // Takes an installed entry's packs or maps out of the data folder again;
    // true when it was installed and is not now. The Uninstall key does it.
    bool uninstallEntry(int index);
    bool uninstallOffered() const;
    // Stops the running install at once; nothing of it is left behind.
    void cancelInstall();
    QString statusText() const;
    // What an installed pack's note tells: the studio lists every pack but
    // uses only what it can of it, so no more is promised for it.
    static QString packInstalledText(const QString &name);

signals:
    void packInstalled(const QString &name);
    void mapInstalled(const QString &name);

private:
    void rebuildCards();
    bool serves(int index, int program) const;
    int cardOf(int entryIndex) const;
    void setStatus(const QString &text);
    // The entry the Install key acts on: the opened entry, else the current card's.
    int keyEntry() const;
    // Install, or Installed and off for an entry in the data folder already.
    void updateInstallKey();

    QString m_dataFolder;
    CatalogueSource m_source;
    QList<CatalogueEntry> m_entries;
    QString m_catalogueError;
    int m_opened = -1;
    bool m_filling = false;
    bool m_installing = false;
    bool m_cancelRequested = false;
    QTabBar *m_tabs = nullptr;
    MarketplaceCards *m_model = nullptr;
    QListView *m_cards = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_install = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_uninstall = nullptr;
};

} // namespace editor
