#include "studio/control/custompanels.h"

#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kCutColor = QStringLiteral("#c62828");

int keptColumns(int columns)
{
    return std::clamp(columns, 1, CustomPanels::kMaxColumns);
}

CustomPanels::Key keyOf(const QString &action)
{
    return {QString(), action, action == QLatin1String("cut") ? kCutColor : QString()};
}

} // namespace

CustomPanels::CustomPanels(QObject *parent)
    : QObject(parent)
{
}

CustomPanels::~CustomPanels()
{
    for (const QPointer<QWidget> &own : m_ownWindows)
        delete own.data();
    delete m_window.data();
}

QWidget *CustomPanels::window()
{
    if (!m_window) {
        m_window = new QWidget(qobject_cast<QWidget *>(parent()), Qt::Window);
        m_window->setObjectName(QStringLiteral("customPanels"));
        m_window->setWindowTitle(tr("My panels"));
        m_window->resize(720, 480);
        auto *layout = new QVBoxLayout(m_window);
        m_tabs = new QTabWidget(m_window);
        layout->addWidget(m_tabs);
        rebuild();
    }
    return m_window;
}

void CustomPanels::newPanel()
{
    if (m_panels.isEmpty()) {
        Panel first{tr("Panel %1").arg(1), 4, {}, false, {}};
        for (const char *action : {"cut", "fade", "ftb", "record"})
            first.keys.append(keyOf(QLatin1String(action)));
        m_panels.append(first);
        save();
        rebuild();
    }
    QWidget *w = window();
    w->show();
    w->raise();
    w->activateWindow();
}

void CustomPanels::restore()
{
    load();
    rebuild();
    for (int i = 0; i < m_panels.size(); ++i)
        if (m_panels[i].own)
            showOwnWindow(i);
}

void CustomPanels::load()
{
    m_panels.clear();
    const QJsonDocument doc = QJsonDocument::fromJson(loader ? loader().toUtf8() : QByteArray());
    for (const QJsonValue &v : doc.object().value(QStringLiteral("panels")).toArray()) {
        const QJsonObject o = v.toObject();
        const QJsonValue columns = o.value(QStringLiteral("columns"));
        Panel p;
        p.name = o.value(QStringLiteral("name")).toString();
        p.columns = columns.isDouble() && columns.toDouble() == std::floor(columns.toDouble())
            ? keptColumns(columns.toInt())
            : 4;
        p.own = o.value(QStringLiteral("own")).toBool();
        p.geometry = QByteArray::fromBase64(o.value(QStringLiteral("geometry")).toString().toLatin1());
        for (const QJsonValue &k : o.value(QStringLiteral("keys")).toArray()) {
            const QJsonObject key = k.toObject();
            p.keys.append({key.value(QStringLiteral("label")).toString(),
                           key.value(QStringLiteral("action")).toString(),
                           key.value(QStringLiteral("color")).toString()});
        }
        m_panels.append(p);
    }
}

void CustomPanels::save()
{
    QJsonArray panels;
    for (const Panel &p : m_panels) {
        QJsonArray keys;
        for (const Key &k : p.keys)
            keys.append(QJsonObject{{QStringLiteral("label"), k.label},
                                    {QStringLiteral("action"), k.action},
                                    {QStringLiteral("color"), k.color}});
        panels.append(QJsonObject{{QStringLiteral("name"), p.name},
                                  {QStringLiteral("columns"), p.columns},
                                  {QStringLiteral("own"), p.own},
                                  {QStringLiteral("geometry"), QString::fromLatin1(p.geometry.toBase64())},
                                  {QStringLiteral("keys"), keys}});
    }
    if (saver)
        saver(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("panels"), panels}}).toJson(QJsonDocument::Compact)));
}

void CustomPanels::addPanel(const QString &name, int columns, const QStringList &actions)
{
    Panel p{name, keptColumns(columns), {}, false, {}};
    for (const QString &action : actions)
        p.keys.append(keyOf(action));
    m_panels.append(p);
    save();
    rebuild();
    if (m_tabs)
        m_tabs->setCurrentIndex(int(m_panels.size()) - 1);
}

void CustomPanels::runKey(int panel, int key)
{
    if (!runner || panel < 0 || panel >= m_panels.size() || key < 0 || key >= m_panels[panel].keys.size())
        return;
    runner(m_panels[panel].keys[key].action);
}

void CustomPanels::showOwnWindow(int panel)
{
    if (panel < 0 || panel >= m_panels.size())
        return;
    m_ownWindows.resize(m_panels.size());
    QPointer<QWidget> &own = m_ownWindows[panel];
    if (!own) {
        own = new QWidget(qobject_cast<QWidget *>(parent()), Qt::Window);
        own->setObjectName(QStringLiteral("customPanel"));
        own->setAttribute(Qt::WA_QuitOnClose, false);
        auto *layout = new QVBoxLayout(own);
        layout->addWidget(panelPage(panel));
        if (!m_panels[panel].geometry.isEmpty())
            own->restoreGeometry(m_panels[panel].geometry);
        else
            own->resize(480, 320);
    }
    own->setWindowTitle(m_panels[panel].name);
    own->show();
    own->raise();
    if (!m_panels[panel].own) {
        m_panels[panel].own = true;
        save();
    }
}

QWidget *CustomPanels::panelPage(int panel)
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    const Panel &p = m_panels[panel];
    for (int i = 0; i < p.keys.size(); ++i) {
        const Key &k = p.keys[i];
        auto *button = new QPushButton(k.label.isEmpty() ? (k.action.isEmpty() ? tr("(nothing)") : k.action) : k.label);
        button->setMinimumHeight(64);
        if (!k.color.isEmpty())
            button->setStyleSheet(QStringLiteral("background:%1;color:white;").arg(k.color));
        connect(button, &QPushButton::clicked, this, [this, panel, i] { runKey(panel, i); });
        grid->addWidget(button, i / p.columns, i % p.columns);
    }
    return page;
}

void CustomPanels::rebuild()
{
    if (!m_tabs)
        return;
    const int current = m_tabs->currentIndex();
    while (m_tabs->count() > 0) {
        QWidget *page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        delete page;
    }
    for (int i = 0; i < m_panels.size(); ++i)
        m_tabs->addTab(panelPage(i), m_panels[i].name);
    m_tabs->setCurrentIndex(std::min(current, m_tabs->count() - 1));
}
