/*
 * Builds a dialog with a page list beside a stack of pages, holds the device links as members and
 * keeps settings as JSON text in the database. The constructor reads the stored MIDI bindings,
 * builds the pages and only then connects the links and runs the first refreshes, which need the
 * page widgets. The save methods rebuild a whole setting from memory and pass it to storeJson, so
 * an entry gone from memory also goes from the store. Without a database, reads give empty values
 * and writes do nothing.
 */
#include "studio/ui/control/controlwindow.h"

#include "common/logevent.h"
#include "common/look.h"
#include "common/toolwindow.h"
#include "platform/secretstore.h"
#include "studio/app/database.h"
#include "studio/control/remoteserver.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QTime>
#include <QVBoxLayout>

namespace {

constexpr int kWindowWidth = 980;
constexpr int kWindowHeight = 640;
constexpr int kSidebarWidth = 176;
constexpr int kPageRowHeight = 44;
const QString kMidiKey = QStringLiteral("control/midi");

} // namespace

ControlWindow::ControlWindow(Database *database, QWidget *parent)
    : QDialog(parent, Qt::Window),
      m_database(database),
      m_remoteServer(std::make_unique<RemoteServer>())
{
    setObjectName(QStringLiteral("controlwindow"));
    setWindowTitle(tr("Control"));
    resize(kWindowWidth, kWindowHeight);
    m_actions = controlActions();
    const QJsonObject stored = storedObject(kMidiKey);
    // A stored value that is not text still enters the table, as an empty string.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        m_bindings.insert(it.key(), it.value().toString());

    auto *sidebar = new QFrame;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    sidebar->setFixedWidth(kSidebarWidth);
    auto *sideLayout = new QVBoxLayout(sidebar);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    m_w.pages = new QListWidget;
    m_w.pages->setObjectName(QStringLiteral("pages"));
    sideLayout->addWidget(m_w.pages);
    // Names and builders are matched by position alone: row 4, "Remote control", shows what
    // buildRemotePage returns. A page added, removed or moved here needs the same change in the
    // builder list below.
    for (const QString &name :
         {tr("MIDI and buttons"), tr("PTZ cameras"), tr("Tally"), tr("Audio inputs"), tr("Remote control"),
          tr("Switchers and panels"), tr("Hardware"), tr("IP, GPI and timecode")}) {
        auto *item = new QListWidgetItem(name, m_w.pages);
        item->setSizeHint(QSize(0, kPageRowHeight));
    }
    m_w.stack = new QStackedWidget;
    using Builder = QWidget *(ControlWindow::*)();
    for (Builder build :
         {&ControlWindow::buildMidiPage, &ControlWindow::buildPtzPage, &ControlWindow::buildTallyPage,
          &ControlWindow::buildAudioInputsPage, &ControlWindow::buildRemotePage, &ControlWindow::buildSwitchersPage,
          &ControlWindow::buildHardwarePage, &ControlWindow::buildSignalsPage})
        m_w.stack->addWidget((this->*build)());
    connect(m_w.pages, &QListWidget::currentRowChanged, m_w.stack, &QStackedWidget::setCurrentIndex);
    m_w.pages->setCurrentRow(0);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar, 0);
    layout->addWidget(m_w.stack, 1);

    connect(&m_midiIn, &MidiInput::received, this, &ControlWindow::handleControl);
    // This writes to a label in m_w, so it has to stay after the page builders.
    updateMidiStatus();
    loadPtzCameras();
    applyTally();
    connect(m_remoteServer.get(), &RemoteServer::devicesChanged, this, &ControlWindow::refreshRemoteStatus);
    connect(m_remoteServer.get(), &RemoteServer::pinGuessingSeen, this, &ControlWindow::showRemoteGuessing);
    applyRemoteSettings();
    applyPanels();
}

ControlWindow::~ControlWindow()
{
    // The members go before the page widgets and before QObject drops the
    // connections: nothing a link or a widget says on its way out may reach
    // a handler that reads a member already gone.
    for (QObject *link : std::initializer_list<QObject *>{&m_midiIn, &m_atem, &m_panels, &m_hid, &m_switcher,
                                                          m_remoteServer.get(), &m_joystickTimer, &m_gpio, &m_nmos,
                                                          &m_ltcIn, &m_ltcOut, &m_signalsTimer})
        link->disconnect(this);
    // The search is recursive, so it also reaches the widgets inside the stacked pages.
    for (QWidget *w : findChildren<QWidget *>())
        w->blockSignals(true);
}

QJsonObject ControlWindow::storedObject(const QString &key) const
{
    if (!m_database)
        return {};
    // A missing setting, broken JSON or a stored array all end as an empty object, so callers need
    // no error path.
    return QJsonDocument::fromJson(m_database->setting(key, QString()).toString().toUtf8()).object();
}

QJsonArray ControlWindow::storedArray(const QString &key) const
{
    if (!m_database)
        return {};
    return QJsonDocument::fromJson(m_database->setting(key, QString()).toString().toUtf8()).array();
}

void ControlWindow::storeJson(const QString &key, const QJsonObject &value)
{
    if (m_database)
        m_database->setSetting(key, QJsonDocument(value).toJson(QJsonDocument::Compact));
}

void ControlWindow::storeJson(const QString &key, const QJsonArray &value)
{
    if (m_database)
        m_database->setSetting(key, QJsonDocument(value).toJson(QJsonDocument::Compact));
}

// Gives the caller the value to put under the member when it saves the object at this key. The
// problem pointer is written on both paths and must not be null; empty text there means the secret
// was protected.
QJsonValue ControlWindow::secretToStore(const QString &key, const QString &member, const QString &plain,
                                        QString *problem) const
{
    QString stored;
    QString why;
    if (platform::SecretStore::protectText(plain, &stored, &why)) {
        problem->clear();
        return stored;
    }
    *problem = tr("Not stored, so it lasts only until the studio closes: %1").arg(why);
    logEvent(LogLevel::Error, QStringLiteral("control"),
             QStringLiteral("The %1 of %2 was not stored, the one stored before is kept: %3").arg(member, key, why));
    // Returning the old value keeps a save of the other fields from erasing the stored secret. If
    // none was stored the result is undefined, which QJsonObject leaves out on insert.
    return storedObject(key).value(member);
}

void ControlWindow::showPage(int page)
{
    m_w.pages->setCurrentRow(page);
    showToolWindow(this);
}

QPixmap ControlWindow::pagePicture(int page)
{
    // The picture is taken without showing the window, but the chosen page stays current
    // afterwards.
    m_w.pages->setCurrentRow(page);
    ensurePolished();
    return grab();
}

// Both values go into one arg call, so a "%1" inside the found text is not replaced in turn.
QString ControlWindow::lookedAgain(const QString &found)
{
    // The time tells a look that finds the same as the one before it from a key that did nothing.
    return tr("Looked again at %1: %2").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")), found);
}

void ControlWindow::setStatusColor(QLabel *label, const QColor &color)
{
    // This replaces the label's whole style sheet, and name() drops alpha: pure red gives "color:
    // #ff0000;".
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

void ControlWindow::saveMidi()
{
    QJsonObject table;
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it)
        table.insert(it.key(), it.value());
    storeJson(kMidiKey, table);
}

void ControlWindow::savePtz()
{
    QJsonArray cameras;
    for (const PtzCamera &c : std::as_const(m_ptzCameras))
        cameras.append(QJsonObject{{QStringLiteral("name"), c.name},
                                   {QStringLiteral("host"), c.host},
                                   {QStringLiteral("port"), c.port},
                                   {QStringLiteral("protocol"), c.protocol}});
    storeJson(QStringLiteral("control/ptz"), cameras);
}

void ControlWindow::saveAudioInputs()
{
    // The list is stored before the signal, so a receiver that reads the setting finds the new
    // one.
    storeJson(QStringLiteral("control/audioInputs"), m_audioInputList);
    emit audioInputsChanged(m_audioInputList);
}

void ControlWindow::setAirFlags(bool live, bool recording)
{
    // Repeated calls with unchanged flags stop here and do not refresh the lights.
    if (live == m_live && recording == m_recording)
        return;
    m_live = live;
    m_recording = recording;
    refreshLights();
}

void ControlWindow::updateMidiStatus()
{
    QString text = linkStatusText(QStringLiteral("midi"));
    // The second line appears only with the buttons enabled and at least one label: "A" and "B"
    // give "USB buttons: A, B".
    if (m_hid.enabled() && !m_hid.labels().isEmpty())
        text += QLatin1Char('\n') + tr("USB buttons: %1").arg(m_hid.labels().join(QStringLiteral(", ")));
    m_w.midiDevices->setText(text);
}
