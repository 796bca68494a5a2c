#include "editor/library/marketplacewindow.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QVBoxLayout>

namespace editor {

namespace {

QPointer<MarketplaceWindow> &currentWindow()
{
    static QPointer<MarketplaceWindow> window;
    return window;
}

constexpr int kEntryRole = Qt::UserRole + 1;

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
    currentWindow() = this;

    const QSettings settings(settingsPath(dataFolder), QSettings::IniFormat);
    QString address = qEnvironmentVariable("JORV_MARKETPLACE_URL");
    if (address.isEmpty())
        address = settings.value(QStringLiteral("marketplace/url")).toString();
    m_source = address.isEmpty() ? CatalogueSource::folder(testFolder()) : CatalogueSource::remote(QUrl(address));
    if (!m_source.load(&m_entries, nullptr, &m_catalogueError))
        m_entries.clear();

    auto *column = new QVBoxLayout(this);
    m_tabs = new QTabBar;
    m_tabs->setObjectName(QStringLiteral("programTabs"));
    m_tabs->addTab(tr("Montage"));
    m_tabs->addTab(tr("Live"));
    column->addWidget(m_tabs);
    m_cards = new QListWidget;
    m_cards->setObjectName(QStringLiteral("cards"));
    m_cards->setViewMode(QListView::IconMode);
    m_cards->setResizeMode(QListView::Adjust);
    m_cards->setGridSize(QSize(200, 80));
    m_cards->setWordWrap(true);
    column->addWidget(m_cards, 1);
    auto *row = new QHBoxLayout;
    m_back = new QPushButton(tr("Back"));
    m_install = new QPushButton(tr("Install"));
    m_install->setObjectName(QStringLiteral("primary"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    row->addWidget(m_back);
    row->addWidget(m_status, 1);
    row->addWidget(m_install);
    column->addLayout(row);
    if (!m_catalogueError.isEmpty())
        setStatus(tr("The catalogue could not be read: %1").arg(m_catalogueError));
    else if (m_entries.isEmpty())
        setStatus(tr("The catalogue is empty."));

    m_tabs->setCurrentIndex(settings.value(QStringLiteral("marketplace/program"), 1).toInt() == 2 ? 1 : 0);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_filling)
            showProgram(tab == 1 ? 2 : 1);
    });
    connect(m_cards, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        if (m_opened < 0)
            openEntry(item->data(kEntryRole).toInt());
    });
    connect(m_back, &QPushButton::clicked, this, [this] { openEntry(-1); });
    connect(m_install, &QPushButton::clicked, this, [this] {
        const QListWidgetItem *item = m_cards->currentItem();
        installEntry(m_opened >= 0 && !m_entries.value(m_opened).isFolder() ? m_opened
                     : item                                                 ? item->data(kEntryRole).toInt()
                                                                            : -1);
    });
    resize(960, 640);
    rebuildCards();
}

MarketplaceWindow::~MarketplaceWindow()
{
    if (currentWindow() == this)
        currentWindow() = nullptr;
}

MarketplaceWindow *MarketplaceWindow::current()
{
    return currentWindow();
}

QString MarketplaceWindow::testFolder() const
{
    return m_dataFolder + QStringLiteral("/marketplace-test");
}

int MarketplaceWindow::cardCount() const
{
    return m_cards->count();
}

int MarketplaceWindow::currentProgram() const
{
    return m_tabs->currentIndex() == 1 ? 2 : 1;
}

int MarketplaceWindow::currentCard() const
{
    return m_cards->currentRow();
}

QString MarketplaceWindow::statusText() const
{
    return m_status->text();
}

void MarketplaceWindow::showProgram(int program)
{
    m_filling = true;
    m_tabs->setCurrentIndex(program == 2 ? 1 : 0);
    m_filling = false;
    QSettings settings(settingsPath(m_dataFolder), QSettings::IniFormat);
    settings.setValue(QStringLiteral("marketplace/program"), currentProgram());
    m_opened = -1;
    rebuildCards();
}

bool MarketplaceWindow::serves(int index, int program) const
{
    return index >= 0 && index < m_entries.size() && (catalogueEntryPrograms(m_entries[index]) & program) != 0;
}

int MarketplaceWindow::cardOf(int entryIndex) const
{
    for (int row = 0; row < m_cards->count(); ++row) {
        if (m_cards->item(row)->data(kEntryRole).toInt() == entryIndex)
            return row;
    }
    return -1;
}

void MarketplaceWindow::openEntry(int index)
{
    const bool opens = index >= 0 && index < m_entries.size()
                       && (!m_entries[index].parts.isEmpty() || m_entries[index].isFolder());
    if (opens) {
        m_opened = index;
        rebuildCards();
        if (m_cards->count() > 0)
            m_cards->setCurrentRow(0);
        return;
    }
    const int left = m_opened;
    m_opened = -1;
    if (left >= 0 && !serves(left, currentProgram())) {
        m_filling = true;
        m_tabs->setCurrentIndex(serves(left, 2) ? 1 : 0);
        m_filling = false;
    }
    rebuildCards();
    const int row = cardOf(left);
    if (row >= 0)
        m_cards->setCurrentRow(row);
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
    const int row = cardOf(index);
    if (row >= 0) {
        m_cards->setCurrentRow(row);
        m_cards->scrollToItem(m_cards->item(row));
    }
}

bool MarketplaceWindow::installEntry(int index)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    const CatalogueEntry &entry = m_entries[index];
    if (isEntryInstalled(entry, m_dataFolder)) {
        setStatus(tr("%1 is installed already.").arg(entry.name));
        return false;
    }
    QStringList names;
    QString why;
    if (!installCatalogueEntry(entry, m_source, m_dataFolder, &names, &why)) {
        setStatus(tr("%1 was not installed: %2").arg(entry.name, why));
        return false;
    }
    setStatus(tr("%1 is installed.").arg(entry.name));
    if (entry.isMap())
        emit mapInstalled(entry.name);
    else
        emit packInstalled(entry.name);
    return true;
}

void MarketplaceWindow::rebuildCards()
{
    m_cards->clear();
    m_back->setEnabled(m_opened >= 0);
    if (m_opened >= 0) {
        const CatalogueEntry &entry = m_entries[m_opened];
        if (entry.isFolder()) {
            for (int i = 0; i < m_entries.size(); ++i) {
                if (m_entries[i].folder == entry.id) {
                    auto *item = new QListWidgetItem(m_entries[i].name, m_cards);
                    item->setData(kEntryRole, i);
                }
            }
        } else {
            for (int i = 0; i < entry.parts.size(); ++i) {
                auto *item = new QListWidgetItem(entry.parts[i].toObject().value(QStringLiteral("name")).toString(), m_cards);
                item->setData(kEntryRole, m_opened);
            }
        }
        return;
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        if (!m_entries[i].folder.isEmpty() || !serves(i, currentProgram()))
            continue;
        const CatalogueEntry &e = m_entries[i];
        auto *item = new QListWidgetItem(
            QStringLiteral("%1\n%2 %3").arg(e.name, QString::number(e.price, 'f', 2), e.currency), m_cards);
        item->setToolTip(e.description);
        item->setData(kEntryRole, i);
    }
}

void MarketplaceWindow::setStatus(const QString &text)
{
    m_status->setText(text);
}

} // namespace editor
