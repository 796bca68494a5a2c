/*
 * Runs the update checks and opens the help windows. Both check methods end in Updater::onTimer,
 * and the results come back through the signals that updater() connects. m_manualUpdateCheck tells
 * a check the user asked for, which must be answered with a message, from the one at start-up,
 * which stays quiet when there is nothing new. A non-empty m_readyVersion means an update can be
 * installed: showUpdateBanner fills it and installUpdate tests it. The text from manualPath feeds
 * both the feature list, which is kept once made, and the guide window, which is built anew for
 * each call.
 */
#include "editor/ui/help/helparea.h"

#include "common/openaddress.h"
#include "common/toolwindow.h"
#include "editor/app/updater.h"
#include "editor/export/studiolink.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/help/featurelist.h"
#include "editor/ui/help/helpwindows.h"
#include "editor/ui/shell/filesarea.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace editor {

namespace {
const char kProgramVersion[] = "0.2.0";
} // namespace

HelpArea::HelpArea(Services services, Host host, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_host(std::move(host))
{
}

// Must be called before a check can find an update, since showUpdateBanner uses the button without
// testing it.
void HelpArea::setUpdateButton(QPushButton *button)
{
    m_updateButton = button;
    connect(m_updateButton, &QPushButton::clicked, this, &HelpArea::installUpdate);
}

void HelpArea::checkForUpdates()
{
    if (StudioLink::isStudioInstalled(m_programFolder))
        return;
    // updater() creates the object on first use, so m_updater can be used directly on the next
    // line. Without feeds the start-up check ends here without a word.
    if (!updater()->feeds().isEmpty())
        m_updater->onTimer();
}

void HelpArea::checkForUpdatesNow()
{
    if (StudioLink::isStudioInstalled(m_programFolder)) {
        m_host.ask(tr("Updates"),
                   tr("This copy of JORV Editor came with JORV Tremola and is updated together with it."),
                   QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (!updater()->feeds().isEmpty()) {
        // Set before the check starts, so that its result is already known to be one the user
        // waits for.
        m_manualUpdateCheck = true;
        m_host.showStatus(tr("Looking for a new version..."));
        m_updater->onTimer();
        return;
    }
    m_host.ask(tr("Updates"), tr("Automatic updates are turned off in this copy."), QMessageBox::Ok, QMessageBox::Ok);
}

Updater *HelpArea::updater()
{
    // The connections stand inside this branch so that they are made once; outside it, each call
    // would add another and every message would come repeatedly.
    if (!m_updater) {
        m_updater =
            new Updater(Updater::feedUrls(), m_services.dataFolder + QStringLiteral("/updates"), m_services.window);
        connect(m_updater, &Updater::checkFinished, this, &HelpArea::updateCheckFinished);
        connect(m_updater, &Updater::updateReady, this, &HelpArea::showUpdateBanner);
        connect(m_updater, &Updater::downloadStarted, this, [this](const QString &version) {
            m_host.showStatus(tr("Downloading JORV Editor %1...").arg(version));
        });
        connect(m_updater, &Updater::downloadProgress, this,
                [this](int percent) { m_host.showStatus(tr("Downloading the update: %1%").arg(percent)); });
        connect(m_updater, &Updater::downloadFailed, this, [this](const QString &version) {
            // The status line is the whole answer to a failed download, so the request counts as
            // answered and a later background check opens no message.
            m_manualUpdateCheck = false;
            m_host.showStatus(tr("JORV Editor %1 could not be downloaded; it will be tried again later").arg(version));
        });
    }
    return m_updater;
}

void HelpArea::updateCheckFinished(bool reached)
{
    if (!m_manualUpdateCheck)
        return;
    // Cleared before the message opens, so a result arriving while it is open is not taken for a
    // second answer.
    m_manualUpdateCheck = false;
    if (reached)
        m_host.ask(tr("Updates"),
                   tr("You have the latest version of JORV Editor (%1).").arg(QLatin1String(kProgramVersion)),
                   QMessageBox::Ok, QMessageBox::Ok);
    else
        m_host.ask(tr("Updates"),
                   tr("The update server could not be reached. Check the internet connection and try again."),
                   QMessageBox::Ok, QMessageBox::Ok);
}

void HelpArea::showUpdateBanner(const QString &version, const QString &)
{
    m_updateButton->setText(tr("UPDATE %1").arg(version));
    m_updateButton->setToolTip(tr("JORV Editor %1 is downloaded and checked. Click to install it").arg(version));
    m_updateButton->show();
    // Has to be set before installUpdate below, which returns at once while the version is empty.
    m_readyVersion = version;
    m_host.showStatus(tr("JORV Editor %1 is ready to install").arg(version));
    // The user asked for this check, so the question comes at once.
    if (m_manualUpdateCheck) {
        m_manualUpdateCheck = false;
        installUpdate();
    }
}

void HelpArea::installUpdate()
{
    if (!m_updater || m_readyVersion.isEmpty())
        return;
    const QString title = tr("Update JORV Editor");
    const QString text = tr("JORV Editor %1 is ready. Install it now?").arg(m_readyVersion);
    bool yes = false;
    // With a question asker in the context the question goes through the host; otherwise a box
    // with its own button texts is built here. Closing that box without pressing "Install now"
    // counts as no.
    if (m_services.context->questionAsker()) {
        yes = m_host.ask(title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    } else {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, m_services.window);
        QPushButton *now = box.addButton(tr("Install now"), QMessageBox::YesRole);
        box.addButton(tr("Later"), QMessageBox::NoRole);
        box.setDefaultButton(now);
        box.exec();
        yes = box.clickedButton() == now;
    }
    // install() runs after a yes and not otherwise, and the message appears when it returns false.
    if (yes && !m_updater->install())
        m_host.ask(title, tr("The installer could not be started."), QMessageBox::Ok, QMessageBox::Ok);
}

void HelpArea::openBesideProgram(const QString &fileName)
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName;
    if (!QFileInfo::exists(path)) {
        m_host.showStatus(tr("%1 is not beside the program; it comes with the installed editor").arg(fileName));
        return;
    }
    openAddress(QUrl::fromLocalFile(path), nullptr);
}

QString HelpArea::manualPath() const
{
    const QString program = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    const QString language = qApp->property("uiLanguage").toString();
    QStringList codes;
    if (!language.isEmpty())
        codes << language;
    // English is added unless it is already the language. For "de" the codes are de, en; for "en"
    // or an unset language just en.
    if (language != QLatin1String("en"))
        codes << QStringLiteral("en");
    // The language is the outer loop, so a translated guide in the second folder wins over an
    // English one in the first. For "de" the order is manual/de.html, ../docs/manual/de.html, then
    // the same two places for en.
    for (const QString &code : std::as_const(codes)) {
        for (const char *folder : {"/manual/", "/../docs/manual/"}) {
            QFile f(program + QLatin1String(folder) + code + QStringLiteral(".html"));
            if (f.open(QIODevice::ReadOnly))
                return QString::fromUtf8(f.readAll());
        }
    }
    return {};
}

void HelpArea::showUserGuide()
{
    // The list is made after the guide has been read, so a failed attempt leaves the pointer null
    // and the next call tries again.
    if (!m_featureList) {
        const QString guide = manualPath();
        if (guide.isEmpty()) {
            m_host.showStatus(tr("The user guide is not beside the program; it comes with the installed editor"));
            return;
        }
        m_featureList = new FeatureList(guide, m_services.window);
        connect(m_featureList, &FeatureList::guideRequested, this,
                [this](const QString &section) { openUserGuide(section); });
    }
    showToolWindow(m_featureList);
}

void HelpArea::openUserGuide(const QString &section)
{
    const QString guide = manualPath();
    if (guide.isEmpty()) {
        m_host.showStatus(tr("The user guide is not beside the program; it comes with the installed editor"));
        return;
    }
    // The window lives on the stack until exec() returns. It is also the timer's context object,
    // so the call that holds a reference to it is dropped if the window goes first.
    UserGuideWindow window(guide, m_services.window);
    // Scrolled once the window has its size, so the heading lands at the top.
    if (!section.isEmpty())
        QTimer::singleShot(0, &window, [&window, section] { window.showSection(section); });
    window.exec();
}

void HelpArea::showAbout()
{
    const QString version = m_services.context->programVersion().isEmpty() ? QCoreApplication::applicationVersion()
                                                                           : m_services.context->programVersion();
    AboutDialog about(version, m_services.window);
    // Capturing the local box by reference works because exec() below keeps it alive while its
    // buttons can be pressed. The box is accepted first, so it no longer blocks the feature list;
    // the notices leave it open.
    connect(&about, &AboutDialog::featuresRequested, this, [this, &about] {
        about.accept();
        showUserGuide();
    });
    connect(&about, &AboutDialog::noticesRequested, this,
            [this] { openBesideProgram(QStringLiteral("THIRD-PARTY-NOTICES.txt")); });
    about.exec();
}

void HelpArea::showSystemRequirements()
{
    // The disk that matters is the one holding the open project; with no file path yet, the data
    // folder stands in for it.
    const QString folder = m_services.files->filePath().isEmpty()
        ? m_services.dataFolder
        : QFileInfo(m_services.files->filePath()).absolutePath();
    SystemRequirementsDialog dialog(measureMachine(folder), m_services.window);
    dialog.exec();
}

} // namespace editor
