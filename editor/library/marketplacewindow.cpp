/*
 * Shows the catalogue as one list of cards and runs installs and uninstalls from it. m_entries is
 * filled once in the constructor, and indexes into it identify entries throughout. The current tab
 * and m_opened decide what rebuildCards puts into the model, so both must be set before it runs.
 * The model's reset and each change of the current card lead to updateInstallKey, which sets the
 * keys from the data folder. An install waits in an event loop inside installEntry, so other slots
 * can run meanwhile, and m_installing holds back a second install or an uninstall.
 */
#include "editor/library/marketplacewindow.h"
#include "editor/library/marketplacecards.h"

#include "common/outsidetext.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QVBoxLayout>

namespace editor {

namespace {

QPointer<MarketplaceWindow> &currentWindow()
{
    // The QPointer turns null by itself once the window is deleted.
    static QPointer<MarketplaceWindow> window;
    return window;
}

QString settingsPath(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("editor.ini"));
}

} // namespace

MarketplaceWindow::MarketplaceWindow(const QString &dataFolder, QWidget *parent)
    : QWidget(parent),
      m_dataFolder(dataFolder)
{
    setObjectName(QStringLiteral("marketplace"));
    setWindowTitle(tr("JORV Marketplace"));
    // A window made later takes the place of an earlier one here.
    currentWindow() = this;

    const QSettings settings(settingsPath(dataFolder), QSettings::IniFormat);
    m_source = catalogueSourceFor(dataFolder);
    // A failed load may have left some entries behind, so the list is emptied and the status line
    // tells why.
    if (!m_source.load(&m_entries, nullptr, &m_catalogueError))
        m_entries.clear();

    auto *column = new QVBoxLayout(this);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("programTabs"));
    m_tabs->addTab(tr("Montage"));
    m_tabs->addTab(tr("Live"));
    column->addWidget(m_tabs);
    m_model = new MarketplaceCards(this);
    m_cards = new QListView;
    m_cards->setObjectName(QStringLiteral("cards"));
    m_cards->setViewMode(QListView::IconMode);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setMovement(QListView::Static);
    m_cards->setGridSize(QSize(200, 80));
    // Holds because the model gives the same size hint for each row.
    m_cards->setUniformItemSizes(true);
    m_cards->setWordWrap(true);
    m_cards->setModel(m_model);
    column->addWidget(m_cards, 1);
    auto *row = new QHBoxLayout;
    m_back = new QPushButton(tr("Back"));
    m_install = new QPushButton(tr("Install"));
    m_install->setObjectName(QStringLiteral("primary"));
    m_cancel = new QPushButton(tr("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelInstall"));
    m_cancel->setEnabled(false);
    m_uninstall = new QPushButton(tr("Uninstall"));
    m_uninstall->setObjectName(QStringLiteral("uninstall"));
    m_uninstall->setEnabled(false);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    row->addWidget(m_back);
    row->addWidget(m_status, 1);
    row->addWidget(m_cancel);
    row->addWidget(m_uninstall);
    row->addWidget(m_install);
    column->addLayout(row);
    if (!m_catalogueError.isEmpty())
        setStatus(tr("The catalogue could not be read: %1").arg(m_catalogueError));
    else if (m_entries.isEmpty())
        setStatus(tr("The catalogue is empty."));

    // "live" or "editing"; files of earlier builds hold 2 or 1.
    const QString stored = settings.value(QStringLiteral("marketplace/program")).toString();
    // Set before currentChanged is connected, so restoring the tab neither writes the setting back
    // nor builds the cards early.
    m_tabs->setCurrentIndex(stored == QLatin1String("live") || stored == QLatin1String("2") ? 1 : 0);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_filling)
            showProgram(tab == 1 ? 2 : 1);
    });
    // Cards open from the top list alone. Part cards carry the index of the entry that is open
    // already, so activating one would just open it again.
    connect(m_cards, &QListView::activated, this, [this](const QModelIndex &index) {
        if (m_opened < 0)
            openEntry(m_model->entryAt(index.row()));
    });
    connect(m_back, &QPushButton::clicked, this, [this] { openEntry(-1); });
    connect(m_install, &QPushButton::clicked, this, [this] { installEntry(keyEntry()); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &MarketplaceWindow::updateInstallKey);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_cards->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &MarketplaceWindow::updateInstallKey);
    connect(m_cancel, &QPushButton::clicked, this, &MarketplaceWindow::cancelInstall);
    connect(m_uninstall, &QPushButton::clicked, this, [this] { uninstallEntry(keyEntry()); });
    resize(960, 640);
    // Comes after the connections, so that the first reset of the model sets the keys too.
    rebuildCards();
}

MarketplaceWindow::~MarketplaceWindow()
{
    // A newer window may have registered itself since, and its entry must stay.
    if (currentWindow() == this)
        currentWindow() = nullptr;
}

MarketplaceWindow *MarketplaceWindow::current()
{
    return currentWindow();
}

QString MarketplaceWindow::testFolder() const
{
    return marketplaceTestFolder(m_dataFolder);
}

int MarketplaceWindow::cardCount() const
{
    return m_model->rowCount();
}

int MarketplaceWindow::currentProgram() const
{
    return m_tabs->currentIndex() == 1 ? 2 : 1;
}

int MarketplaceWindow::currentCard() const
{
    return m_cards->currentIndex().isValid() ? m_cards->currentIndex().row() : -1;
}

QString MarketplaceWindow::statusText() const
{
    return m_status->text();
}

void MarketplaceWindow::showProgram(int program)
{
    // m_filling makes the currentChanged handler ignore this change, which would otherwise call
    // showProgram again from within.
    m_filling = true;
    m_tabs->setCurrentIndex(program == 2 ? 1 : 0);
    m_filling = false;
    QSettings settings(settingsPath(m_dataFolder), QSettings::IniFormat);
    // Read back from the tab, so any program other than 2 is stored as "editing".
    settings.setValue(QStringLiteral("marketplace/program"),
                      currentProgram() == 2 ? QStringLiteral("live") : QStringLiteral("editing"));
    m_opened = -1;
    rebuildCards();
}

bool MarketplaceWindow::serves(int index, int program) const
{
    // Programs are bits: an entry with 3 is served on both tabs, while one with 2 gives 2 & 1 = 0
    // and stays off the Montage tab.
    return index >= 0 && index < m_entries.size() && (catalogueEntryPrograms(m_entries[index]) & program) != 0;
}

int MarketplaceWindow::cardOf(int entryIndex) const
{
    return m_model->rowOf(entryIndex);
}

void MarketplaceWindow::openEntry(int index)
{
    // An entry with neither parts nor folder role has no inside to show, so it is handled like -1
    // and closes what is open.
    const bool opens = index >= 0 && index < m_entries.size()
                       && (!m_entries[index].parts.isEmpty() || m_entries[index].isFolder());
    if (opens) {
        m_opened = index;
        rebuildCards();
        if (m_model->rowCount() > 0)
            m_cards->setCurrentIndex(m_model->index(0));
        return;
    }
    // Remembered before it is cleared: rebuildCards needs m_opened at -1 for the top list, and the
    // card just left is to be selected there.
    const int left = m_opened;
    m_opened = -1;
    // openEntry can be called for an entry the current tab does not serve. The tab then follows
    // the entry, and m_filling keeps this switch out of editor.ini.
    if (left >= 0 && !serves(left, currentProgram())) {
        m_filling = true;
        m_tabs->setCurrentIndex(serves(left, 2) ? 1 : 0);
        m_filling = false;
    }
    rebuildCards();
    const int row = cardOf(left);
    if (row >= 0)
        m_cards->setCurrentIndex(m_model->index(row));
}

void MarketplaceWindow::selectEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_opened = -1;
    if (!serves(index, currentProgram())) {
        m_filling = true;
        m_tabs->setCurrentIndex(serves(index, 2) ? 1 : 0);
        m_filling = false;
    }
    rebuildCards();
    // -1 for an entry that lies in a folder, since the top list has no card for it; the tab is
    // right then, but nothing gets selected.
    const int row = cardOf(index);
    if (row >= 0) {
        m_cards->setCurrentIndex(m_model->index(row));
        m_cards->scrollTo(m_model->index(row));
    }
}

bool MarketplaceWindow::installEntry(int index)
{
    if (m_installing || index < 0 || index >= m_entries.size())
        return false;
    // A copy: the fetch waits in an event loop, and the entry must outlive it.
    const CatalogueEntry entry = m_entries[index];
    if (isEntryInstalled(entry, m_dataFolder)) {
        setStatus(tr("%1 is installed already.").arg(entry.name));
        return false;
    }
    m_installing = true;
    // Cleared for each run, or a cancel from the last install would stop this one at the start.
    m_cancelRequested = false;
    m_install->setEnabled(false);
    m_cancel->setEnabled(true);
    setStatus(tr("Installing %1...").arg(entry.name));
    InstallBounds bounds;
    // Reads the flag afresh on each call, so a Cancel click handled in the event loop during the
    // fetch is seen by the running install.
    bounds.cancelled = [this] { return m_cancelRequested; };
    QStringList names;
    QString why;
    const bool installed = installCatalogueEntry(entry, m_source, m_dataFolder, &names, &why, bounds);
    // Cleared before updateInstallKey and rebuildCards, as the key would stay off while the flag
    // is set.
    m_installing = false;
    m_cancel->setEnabled(false);
    if (!installed) {
        updateInstallKey();
        setStatus(tr("%1 was not installed: %2").arg(entry.name, why));
        return false;
    }
    // The cards say so now, and the key no longer offers it.
    const QModelIndex current = m_cards->currentIndex();
    // The reset drops the current card. The row number alone is carried over, and it still means
    // the same card because neither the entries nor the opened one change here.
    rebuildCards();
    if (current.isValid() && current.row() < m_model->rowCount())
        m_cards->setCurrentIndex(m_model->index(current.row()));
    setStatus(tr("%1 is installed.").arg(entry.name));
    // Emitted last, when cards, keys and status are final, so a connected slot finds the window in
    // its finished state.
    if (entry.isMap())
        emit mapInstalled(entry.name);
    else
        emit packInstalled(entry.name);
    return true;
}

bool MarketplaceWindow::uninstallEntry(int index)
{
    // Refused during an install as well, since both change the same data folder.
    if (m_installing || index < 0 || index >= m_entries.size())
        return false;
    const CatalogueEntry entry = m_entries[index];
    QString why;
    if (!uninstallCatalogueEntry(entry, m_dataFolder, nullptr, &why)) {
        setStatus(tr("%1 was not uninstalled: %2").arg(entry.name, why));
        updateInstallKey();
        return false;
    }
    const QModelIndex current = m_cards->currentIndex();
    rebuildCards();
    if (current.isValid() && current.row() < m_model->rowCount())
        m_cards->setCurrentIndex(m_model->index(current.row()));
    updateInstallKey();
    setStatus(entry.isMap() ? tr("%1 is uninstalled.").arg(entry.name)
                            : tr("%1 is uninstalled. Clips made with it keep their settings and looks.")
                                  .arg(entry.name));
    return true;
}

bool MarketplaceWindow::uninstallOffered() const
{
    return m_uninstall->isEnabled();
}

void MarketplaceWindow::cancelInstall()
{
    // Just sets the flag. The installEntry call still on the stack ends the run and resets the
    // keys.
    if (m_installing)
        m_cancelRequested = true;
}

void MarketplaceWindow::rebuildCards()
{
    m_back->setEnabled(m_opened >= 0);
    QList<MarketplaceCards::Card> cards;
    if (m_opened >= 0) {
        const CatalogueEntry &entry = m_entries[m_opened];
        // Children are matched by the folder's id and carry their own index, so the Install key
        // acts on the chosen child.
        if (entry.isFolder()) {
            for (int i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i].folder == entry.id)
                    cards.append({m_entries[i].name, QString(), i});
            }
        } else {
            cards.reserve(entry.parts.size());
            // Each part carries the index of the opened entry: parts are shown one by one but
            // installed together.
            for (const QJsonValue &part : entry.parts)
                cards.append({part.toObject().value(QStringLiteral("name")).toString(), QString(), m_opened});
        }
    } else {
        const int program = currentProgram();
        const InstalledEntries installed(m_dataFolder);
        for (int i = 0; i < m_entries.size(); ++i) {
            // An entry in a folder appears when that folder is opened, not beside it.
            if (!m_entries[i].folder.isEmpty() || !serves(i, program))
                continue;
            const CatalogueEntry &e = m_entries[i];
            // What is bought already is not offered at its price again.
            const QString offer = installed.contains(e)
                ? tr("Installed")
                : QStringLiteral("%1 %2").arg(QString::number(e.price, 'f', 2), e.currency);
            // Both values go into one arg call, so a "%2" inside a name stays as it is. A price of
            // 4.5 in EUR reads "4.50 EUR" on the second line.
            cards.append({QStringLiteral("%1\n%2").arg(e.name, offer), e.description, i});
        }
    }
    // The reset runs updateInstallKey before this returns, at a time when no card is current.
    m_model->setCards(std::move(cards));
}

QString MarketplaceWindow::packInstalledText(const QString &name)
{
    return tr("%1 is in My effects, where JORV Editor finds it. JORV Tremola lists it among its effect packs with "
              "what it can use of it.")
        .arg(name);
}

int MarketplaceWindow::keyEntry() const
{
    // With a folder open the current child counts, not the folder. With no current card,
    // entryAt(-1) gives -1, which installEntry and uninstallEntry refuse.
    return m_opened >= 0 && !m_entries.value(m_opened).isFolder() ? m_opened : m_model->entryAt(currentCard());
}

bool MarketplaceWindow::installOffered() const
{
    return m_install->isEnabled();
}

void MarketplaceWindow::updateInstallKey()
{
    const int entry = keyEntry();
    const bool done = entry >= 0 && entry < m_entries.size() && isEntryInstalled(m_entries[entry], m_dataFolder);
    m_install->setText(done ? tr("Installed") : tr("Install"));
    // The current card can change during an install and bring control here, so the flag is tested
    // again to keep both keys off.
    m_install->setEnabled(!done && !m_installing);
    m_uninstall->setEnabled(done && !m_installing);
}

void MarketplaceWindow::setStatus(const QString &text)
{
    // The line quotes the catalogue's names and the reasons its parts gave.
    setOutsideText(m_status, text);
}

} // namespace editor
