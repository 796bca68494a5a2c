/*
 * Shows a browser view for one of four kinds of panel: a web address, a local HTML file, an
 * audience widget or the studio's remote page. The constructor only asks the gate; build() makes
 * the view, page and controls once the engine may run, and showUnavailable() fills the panel until
 * then. Until m_view exists the settings are handed back as they came, and the methods that load
 * or change a page return at once. Backgrounds and the remote's PIN reach the page as named
 * scripts, which take effect at the next load.
 */
#include "studio/workspace/webcontent.h"

#include "studio/sources/webenginegate.h"
#include "studio/workspace/workspacestudio.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <algorithm>

namespace {

constexpr int kWebKind = 1;
constexpr int kHtmlKind = 2;
constexpr int kWidgetKind = 3;
constexpr int kRemoteKind = 14;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 5;
// Last index of kBackgrounds, whose five colours run from 0 to 4. The colours, the entries of the
// background box and this number must change together.
constexpr int kLastBackground = 4;
constexpr int kReloadMs = 150;
constexpr int kRemoteRetryMs = 2000;
constexpr char kCheckerName[] = "jorv-background";
constexpr char kPinName[] = "jorv-pin";

// The page background of each choice, in the box's order.
const QColor kBackgrounds[] = {Qt::transparent, Qt::black, QColor(0, 177, 64), QColor(128, 128, 128), Qt::white};

// A text as a JSON string literal, escaped as compact JSON writes it.
QString jsonString(const QString &text)
{
    // A JSON document needs an array or object around the text, so it is wrapped in an array and
    // the two brackets are cut off again. For the text a"b the array is ["a\"b"], 8 bytes, and the
    // middle 6 are the literal with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

void removeScripts(QWebEnginePage *page, const char *name)
{
    // Inserting a script does not replace one of the same name, so old copies are removed first or
    // they would pile up. The loop runs over the list find() returned, not over the collection
    // being changed.
    for (const QWebEngineScript &s : page->scripts().find(QString::fromLatin1(name)))
        page->scripts().remove(s);
}

} // namespace

QWebEngineProfile *workspaceWebProfile(const QString &dataFolder)
{
    // Made on the first call and shared from then on, so only the first caller's folder counts
    // while the profile lives. The application object owns it; the QPointer turns null if it is
    // destroyed, and the next call would make a new one.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QStringLiteral("workspace"), QCoreApplication::instance());
        profile->setPersistentStoragePath(QDir(dataFolder).filePath(QStringLiteral("workspace-web")));
        profile->setCachePath(QDir(dataFolder).filePath(QStringLiteral("workspace-web/cache")));
        profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
    }
    return profile;
}

WebContent::WebContent(int kindNumber, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent),
      m_studio(studio),
      m_heldSettings(settings)
{
    kind = kindNumber;
    // The layout is made here, before any answer, because both showUnavailable() and build() add
    // to it.
    flatColumn(this);
    // Nothing of the engine is made before the gate lets this process start it.
    WebEngineGate::instance().ask(this, [this](bool usable, const QString &why) {
        // The gate can answer more than once, for instance first no and then yes after the button
        // was used. Once the view exists, further answers are ignored, so build() runs only once.
        if (m_view)
            return;
        if (usable)
            build();
        else
            showUnavailable(why);
    });
}

void WebContent::showUnavailable(const QString &why)
{
    // The notice is built on the first refusal; later ones only renew the reason and the button.
    if (!m_unavailable) {
        m_unavailable = new QWidget(this);
        auto *box = new QVBoxLayout(m_unavailable);
        m_unavailableLabel = new QLabel(m_unavailable);
        m_unavailableLabel->setWordWrap(true);
        m_unavailableLabel->setAlignment(Qt::AlignCenter);
        m_unavailableLabel->setStyleSheet(QStringLiteral("color: #ef5350;"));
        m_bringBack = new QPushButton(tr("Start the web engine"), m_unavailable);
        connect(m_bringBack, &QPushButton::clicked, this, [this] {
            m_bringBack->hide(); // until the engine answers again
            WebEngineGate::instance().release();
        });
        box->addStretch();
        box->addWidget(m_unavailableLabel);
        box->addWidget(m_bringBack, 0, Qt::AlignCenter);
        box->addStretch();
        layout()->addWidget(m_unavailable);
    }
    m_unavailableLabel->setText(tr("This panel shows no page: the web engine cannot start (%1).").arg(why));
    // The button is offered only in the HeldBack state, the one its release() call is meant for.
    m_bringBack->setVisible(WebEngineGate::instance().state() == WebEngineGate::State::HeldBack);
}

void WebContent::build()
{
    if (m_unavailable) { // later: its button may be what brought the engine back
        m_unavailable->hide();
        m_unavailable->deleteLater();
        m_unavailable = nullptr;
        m_unavailableLabel = nullptr;
        m_bringBack = nullptr;
    }
    const QJsonObject settings = m_heldSettings;
    // The cast relies on flatColumn() in the constructor having installed a vertical box layout.
    auto *column = static_cast<QVBoxLayout *>(layout());
    QHBoxLayout *head = headRow(this, column);
    WorkspaceStudio *studio = m_studio;
    m_view = new QWebEngineView(this);
    // The page is a child of the view and is deleted with it, while the profile is shared with the
    // other web panels.
    m_page = new QWebEnginePage(workspaceWebProfile(studio ? studio->dataFolder : QString()), m_view);
    m_view->setPage(m_page);
    // Made once for all kinds, but each branch below adds it to the head row at its own place.
    QToolButton *reload = smallToolButton(QStringLiteral("⟳"), tr("Load again"));
    reload->setParent(this);
    connect(reload, &QToolButton::clicked, m_view, &QWebEngineView::reload);
    auto button = [this, head](const QString &text, const QString &tip) {
        QToolButton *b = smallToolButton(text, tip);
        b->setParent(this);
        head->addWidget(b);
        return b;
    };

    if (kind == kWebKind) {
        connect(button(QStringLiteral("◀"), tr("Back")), &QToolButton::clicked, m_view, &QWebEngineView::back);
        connect(button(QStringLiteral("▶"), tr("Forward")), &QToolButton::clicked, m_view, &QWebEngineView::forward);
        head->addWidget(reload);
        m_addressEdit = new QLineEdit(this);
        m_addressEdit->setPlaceholderText(tr("Web address, for example https://example.org"));
        connect(m_addressEdit, &QLineEdit::returnPressed, this, [this] { openAddress(m_addressEdit->text()); });
        head->addWidget(m_addressEdit, 1);
        connect(button(QStringLiteral("−"), tr("Smaller")), &QToolButton::clicked, this, [this] { zoomBy(-0.1); });
        connect(button(QStringLiteral("+"), tr("Larger")), &QToolButton::clicked, this, [this] { zoomBy(0.1); });
        connect(m_view, &QWebEngineView::urlChanged, this, [this](const QUrl &url) {
            // An address being typed is not overwritten when the page moves on, but m_url follows
            // in any case, so title and settings match the page.
            if (!m_addressEdit->hasFocus())
                m_addressEdit->setText(url.toString());
            m_url = url.toString();
            emit changed();
        });
        // A missing zoom counts as 1.0, and a saved one is held between 0.25 and 5.
        m_view->setZoomFactor(std::clamp(settings.value(QStringLiteral("zoom")).toDouble(1.0), kMinZoom, kMaxZoom));
        if (const QString url = settings.value(QStringLiteral("url")).toString(); !url.isEmpty())
            openAddress(url);
    } else if (kind == kHtmlKind) {
        auto *choose = new QPushButton(tr("HTML file..."), this);
        connect(choose, &QPushButton::clicked, this, [this] {
            const QString file = QFileDialog::getOpenFileName(this, tr("HTML graphics"), QFileInfo(m_filePath).absolutePath(),
                                                              tr("Web pages (*.html *.htm)"));
            if (!file.isEmpty())
                openFile(file);
        });
        head->addWidget(choose);
        m_fileLabel = new QLabel(this);
        m_fileLabel->setStyleSheet(QStringLiteral("color: #9aa6b8;"));
        head->addWidget(m_fileLabel, 1);
        addBackgroundChoice(head, settings);
        head->addWidget(reload);
        m_filePath = settings.value(QStringLiteral("file")).toString();
        // Each change notice reloads 150 ms later, which leaves a save that replaces the file time
        // to put the new one in place. With this object as context, a pending reload is dropped if
        // the panel is destroyed.
        connect(&m_watcher, &QFileSystemWatcher::fileChanged, this,
                [this] { QTimer::singleShot(kReloadMs, this, &WebContent::reloadChangedFile); });
        if (!m_filePath.isEmpty())
            openFile(m_filePath);
    } else if (kind == kWidgetKind) {
        m_widgetBox = new QComboBox(this);
        if (studio && studio->widgetNames)
            m_widgetBox->addItems(studio->widgetNames());
        m_widgetBox->setToolTip(tr("The studio's widgets and your own from the widgets folder: they show the live data, "
                                   "the poll and the comments"));
        connect(m_widgetBox, &QComboBox::activated, this, &WebContent::showWidget);
        head->addWidget(m_widgetBox, 1);
        addBackgroundChoice(head, settings);
        head->addWidget(reload);
        // A saved name that is no longer in the list leaves the box on its first entry. The box
        // sends no activated signal for this, hence the direct call of showWidget() below.
        if (const QString widget = settings.value(QStringLiteral("widget")).toString(); !widget.isEmpty())
            m_widgetBox->setCurrentText(widget);
        showWidget();
    } else {
        m_remoteLabel = new QLabel(this);
        m_remoteLabel->setStyleSheet(QStringLiteral("color: #9aa6b8;"));
        head->addWidget(m_remoteLabel, 1);
        auto *control = new QPushButton(tr("Control..."), this);
        control->setToolTip(tr("The remote is turned on in the Control window"));
        connect(control, &QPushButton::clicked, this, [this] {
            if (m_studio && m_studio->openControl)
                m_studio->openControl();
        });
        head->addWidget(control);
        head->addWidget(reload);
        m_remoteRetry.setInterval(kRemoteRetryMs);
        // Connected before the first showRemote(), which may start this timer itself.
        connect(&m_remoteRetry, &QTimer::timeout, this, &WebContent::showRemote);
        showRemote();
    }
    column->addWidget(m_view, 1);
    // From here on title and settings come from the live controls instead of the held settings.
    emit changed();
}

WebContent::~WebContent()
{
    // The page goes before the shared profile may.
    delete m_view;
}

QJsonObject WebContent::settings() const
{
    // A panel whose engine never started thus saves its address, file or widget unchanged.
    if (!m_view)
        return m_heldSettings; // kept as they came until the page can be made
    switch (kind) {
    case kWebKind:
        return {{QStringLiteral("url"), m_url}, {QStringLiteral("zoom"), m_view->zoomFactor()}};
    case kHtmlKind:
        return {{QStringLiteral("file"), m_filePath}, {QStringLiteral("background"), m_background}};
    case kWidgetKind:
        return {{QStringLiteral("widget"), m_widgetBox->currentText()}, {QStringLiteral("background"), m_background}};
    default:
        // The remote panel stores nothing, as its address and PIN are asked from the studio each
        // time.
        return {};
    }
}

QString WebContent::title() const
{
    if (!m_view)
        return kindName(kind);
    if (kind == kWebKind) {
        if (m_url.isEmpty())
            return kindName(kind);
        // A page on a host is titled by that host. A local file has none and gives its file name,
        // and a folder address ending in a slash gives its whole local path.
        const QUrl url(m_url);
        if (const QString host = url.host(QUrl::FullyDecoded); !host.isEmpty())
            return host;
        if (const QString name = url.fileName(QUrl::FullyDecoded); !name.isEmpty())
            return name;
        return url.toLocalFile();
    }
    if (kind == kHtmlKind)
        return m_filePath.isEmpty() ? kindName(kind) : QFileInfo(m_filePath).fileName();
    if (kind == kWidgetKind)
        return tr("Widget: %1").arg(m_widgetBox->currentText());
    return kindName(kind);
}

QString WebContent::checkerSource()
{
    // The style element is looked up by its id first, so running the script twice in a document
    // does not add a second one. Each 24 px tile is split into quarters of alternating colour,
    // which gives squares of 12 px.
    return QStringLiteral(
        "(function(){var s=document.getElementById('jorv-bg')||document.createElement('style');s.id='jorv-bg';"
        "s.textContent='html{background:repeating-conic-gradient(#3a3f48 0 25%,#2a2e35 0 50%) 0 0/24px 24px}';"
        "(document.head||document.documentElement).appendChild(s);})();");
}

QString WebContent::pinSource(const QString &pin, const QString &remoteAddress)
{
    // Only the remote's own page is given the PIN: a page it navigates to never receives it.
    const QUrl remote(remoteAddress);
    // Path, query, fragment, user info and trailing slash are cut off, leaving scheme, host and
    // port as location.origin writes them. A slash left at the end would make the === test fail on
    // the right page too.
    const QString origin = remote.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
                               .toString(QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
    // Both values go in as JSON literals, so a quote in the PIN cannot end the string early. They
    // are passed in one arg() call because chained calls would also replace a %2 that stood inside
    // the first value. The catch keeps an error from localStorage out of the page.
    return QStringLiteral("try{if(location.origin===%2)localStorage.setItem('jorv.pin',%1)}catch(e){}")
        .arg(jsonString(pin), jsonString(origin));
}

void WebContent::addBackgroundChoice(QHBoxLayout *head, const QJsonObject &settings)
{
    m_backgroundBox = new QComboBox(this);
    m_backgroundBox->addItems({tr("Checkerboard"), tr("Black"), tr("Green"), tr("Grey"), tr("White")});
    m_backgroundBox->setToolTip(tr("What is seen through the see-through parts of the graphics"));
    // A saved index of 9 becomes 4, and a missing one 0, the checkerboard. The limit matters
    // because applyBackground() uses the number as an array index.
    m_background = std::clamp(settings.value(QStringLiteral("background")).toInt(), 0, kLastBackground);
    m_backgroundBox->setCurrentIndex(m_background);
    connect(m_backgroundBox, &QComboBox::activated, this, &WebContent::setBackground);
    head->addWidget(m_backgroundBox);
    m_checkerScript.setName(QString::fromLatin1(kCheckerName));
    m_checkerScript.setInjectionPoint(QWebEngineScript::DocumentReady);
    m_checkerScript.setWorldId(QWebEngineScript::ApplicationWorld);
    // The script must be complete before applyBackground() below, which may insert it at once.
    m_checkerScript.setSourceCode(checkerSource());
    applyBackground();
}

void WebContent::setBackground(int index)
{
    if (!m_view)
        return;
    m_background = std::clamp(index, 0, kLastBackground);
    // Keeps the box in step when the call comes from code; this does not fire activated, so there
    // is no loop.
    if (m_backgroundBox)
        m_backgroundBox->setCurrentIndex(m_background);
    applyBackground();
    emit changed();
}

void WebContent::applyBackground()
{
    if (!m_view)
        return;
    m_page->setBackgroundColor(kBackgrounds[m_background]);
    // The checkerboard script is taken out in every case and put back only for choice 0, whose
    // page colour is transparent. Scripts run while a page loads, so without the reload at the end
    // the page on show would keep its old pattern.
    removeScripts(m_page, kCheckerName);
    if (m_background == 0)
        m_page->scripts().insert(m_checkerScript);
    m_view->reload();
}

void WebContent::openAddress(const QString &text)
{
    if (!m_view)
        return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // Fills in what a user leaves out, so a bare host name gets a scheme. The completed address is
    // what the field shows and the settings store. The field exists only in a panel of kind 1.
    const QUrl url = QUrl::fromUserInput(trimmed);
    m_url = url.toString();
    m_addressEdit->setText(m_url);
    m_view->load(url);
    emit changed();
}

void WebContent::zoomBy(double step)
{
    if (!m_view)
        return;
    // Stepping down from 0.3 would give 0.2 and stops at 0.25 instead.
    m_view->setZoomFactor(std::clamp(m_view->zoomFactor() + step, kMinZoom, kMaxZoom));
    emit changed();
}

void WebContent::openFile(const QString &path)
{
    if (!m_view)
        return;
    m_filePath = path;
    m_fileLabel->setText(QFileInfo(path).fileName());
    m_fileLabel->setToolTip(path);
    // Only the current file is watched, so a change to one chosen earlier does not reload the
    // page. A path that does not exist is still kept and saved, but not watched.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (QFileInfo::exists(path))
        m_watcher.addPath(path);
    m_view->load(QUrl::fromLocalFile(path));
    emit changed();
}

void WebContent::reloadChangedFile()
{
    if (!m_view)
        return;
    // An editor that saves by replacing the file ends the watch.
    if (!m_watcher.files().contains(m_filePath) && QFileInfo::exists(m_filePath))
        m_watcher.addPath(m_filePath);
    m_view->reload();
}

void WebContent::showWidget()
{
    if (!m_view)
        return;
    // With no widget in the box or no address function nothing is loaded, yet the change is still
    // reported.
    if (!m_widgetBox->currentText().isEmpty() && m_studio && m_studio->widgetAddress)
        m_view->load(QUrl(m_studio->widgetAddress(m_widgetBox->currentText())));
    emit changed();
}

QString WebContent::remoteText() const
{
    return m_remoteLabel ? m_remoteLabel->text() : QString();
}

void WebContent::showRemote()
{
    if (!m_view)
        return;
    const QString address = m_studio && m_studio->remoteAddress ? m_studio->remoteAddress() : QString();
    // While the remote is off the view is hidden and the timer calls this method again every 2
    // seconds. The first address found stops the timer and loads the page.
    if (address.isEmpty()) {
        m_remoteLabel->setText(tr("The remote is off. Turn it on in Control."));
        m_view->hide();
        m_remoteRetry.start();
        return;
    }
    m_remoteRetry.stop();
    m_view->show();
    m_remoteLabel->setText(tr("The studio's remote page"));
    // A non-empty address can only have come from m_studio, so the pointer is not tested again.
    const QString pin = m_studio->remotePin ? m_studio->remotePin() : QString();
    QWebEngineScript script;
    script.setName(QString::fromLatin1(kPinName));
    // Runs before the page's own scripts, so the PIN is already in localStorage when they look for
    // it.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setSourceCode(pinSource(pin, address));
    // An earlier script may hold an old PIN or address, so it is replaced before the page loads.
    removeScripts(m_page, kPinName);
    m_page->scripts().insert(script);
    m_view->load(QUrl(address));
}

WorkspaceContent *makeWebContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
{
    return new WebContent(kind, studio, settings, parent);
}
