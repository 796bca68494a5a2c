#include "studio/sources/webpageinput.h"

#include "studio/sources/capturehub.h"
#include "studio/sources/webenginegate.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include <cstdio>
#include <utility>

namespace {

constexpr QSize kDefaultPageSize(1280, 720);
constexpr int kStillLoadingMs = 5000;
constexpr int kShownProgress = 50; // percent
constexpr int kAborted = -3; // the engine's code for a load that a newer one replaced

QUrl toUrl(const QString &address)
{
    const QString a = address.trimmed();
    if (QDir::isAbsolutePath(a))
        return QUrl::fromLocalFile(a);
    return QUrl::fromUserInput(a);
}

// Qt maps a shown top-level again when it remakes its native window (as it
// does when the page's drawing surface is added after the first show), even
// with WA_DontShowOnScreen: such a window is taken off the screen at once.
class OffScreenGuard : public QObject
{
public:
    explicit OffScreenGuard(QWidget *view)
        : QObject(view)
    {
        view->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WinIdChange)
            QTimer::singleShot(0, this, [this, view = static_cast<QWidget *>(watched)] { unmap(view); });
        return false;
    }

private:
    static void unmap(QWidget *view)
    {
        const QWindow *native = view->windowHandle();
        if (!native || !native->isVisible() || !view->isVisible())
            return;
        view->hide(); // unmaps
        view->show(); // drawn again, off the screen
    }
};

// A page view that is drawn and grabbed but never mapped: the page is made
// before the first show so that its surface is there when the window is.
void showOffScreen(QWebEngineView *view, bool clear)
{
    view->setAttribute(Qt::WA_DontShowOnScreen);
    // Shown for Qt, though never on the screen: it must not keep the studio
    // running once its windows have closed.
    view->setAttribute(Qt::WA_QuitOnClose, false);
    // A clear page grabs with its see-through parts, not the window colour.
    view->setAttribute(Qt::WA_TranslucentBackground, clear);
    new OffScreenGuard(view);
    view->show();
}

} // namespace

// A page that keeps the windows it opens as further offscreen pages.
class StudioWebPage : public QWebEnginePage
{
public:
    StudioWebPage(QWebEngineProfile *profile, WebPageInput *owner, QObject *parent)
        : QWebEnginePage(profile, parent)
        , m_owner(owner)
    {
    }

protected:
    QWebEnginePage *createWindow(WebWindowType) override { return m_owner->makePopup(); }

private:
    WebPageInput *m_owner;
};

WebPageInput::WebPageInput(const BrowserInputSetup &setup, QObject *parent)
    : BrowserInput(parent),
      m_setup(setup),
      m_loaded(setup.address)
{
    m_timer.setInterval(CaptureHub::kSlowDrawMs);
    connect(&m_timer, &QTimer::timeout, this, &WebPageInput::draw);
    // Nothing of the engine is made before the gate lets this process start it.
    WebEngineGate::instance().ask(this, [this](bool usable, const QString &why) {
        if (m_view)
            return;
        if (usable)
            start();
        else // queued: the hub listens once it has this input
            QMetaObject::invokeMethod(
                this, [this, why] { emit failed(why); }, Qt::QueuedConnection);
    });
}

void WebPageInput::start()
{
    // Each page keeps its own cookies and cache, named by a hash of its id so
    // that the id never becomes part of a path.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(m_setup.captureId.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    if (!m_setup.storageFolder.isEmpty()) {
        m_profile = new QWebEngineProfile(QStringLiteral("page-") + key, this);
        m_profile->setPersistentStoragePath(QDir(m_setup.storageFolder).filePath(QStringLiteral("pages/") + key));
        m_profile->setCachePath(QDir(m_setup.storageFolder).filePath(QStringLiteral("cache/") + key));
    } else {
        m_profile = new QWebEngineProfile(this); // off the record
    }
    m_view = new QWebEngineView();
    auto *page = new StudioWebPage(m_profile, this, m_view);
    m_view->setPage(page);
    // A page on air plays its sound without anyone clicking it first.
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    page->setAudioMuted(m_muted);
    if (m_setup.clearBackground)
        page->setBackgroundColor(Qt::transparent);
    m_view->resize(m_setup.size.isValid() ? m_setup.size : kDefaultPageSize);
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        const QString now = url.toString();
        if (!now.isEmpty() && toUrl(m_loaded) != url)
            emit addressChanged(now);
    });
    // A page that keeps loading (a stream in it, a request that never ends)
    // is shown as far as it has come once its document is mostly in; one
    // still waiting for its server is not.
    m_stillLoading.setSingleShot(true);
    m_stillLoading.setInterval(kStillLoadingMs);
    connect(&m_stillLoading, &QTimer::timeout, this, [this] {
        if (m_progress >= kShownProgress)
            m_drawable = true;
        else
            m_stillLoading.start();
    });
    connect(page, &QWebEnginePage::loadProgress, this, [this](int percent) { m_progress = percent; });
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
            m_stillLoading.start();
        } else if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            m_stillLoading.stop();
            setDrawable(true, QString());
        } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus
                   && info.errorDomain() != QWebEngineLoadingInfo::NoErrorDomain && info.errorCode() != kAborted) {
            m_stillLoading.stop();
            setDrawable(false, tr("the page did not load (%1)").arg(info.errorString()));
        }
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                m_stillLoading.stop();
                setDrawable(false, tr("the page's process ended with code %1").arg(code));
            });
    m_timer.start();
    load(m_loaded);
    showOffScreen(m_view, m_setup.clearBackground);
}

void WebPageInput::setDrawable(bool drawable, const QString &why)
{
    const QString before = std::exchange(m_failure, drawable ? QString() : why);
    m_drawable = drawable;
    if (!drawable && why != before)
        emit failed(why);
}

WebPageInput::~WebPageInput()
{
    m_timer.stop();
    for (const QPointer<QWebEngineView> &p : std::as_const(m_popups))
        delete p.data();
    delete m_view; // the pages go before their profile
}

QWebEnginePage *WebPageInput::makePopup()
{
    constexpr int kMaxPopups = 8; // a page opening windows in a loop stays bounded
    m_popups.removeAll(nullptr);
    if (!m_view || m_popups.size() >= kMaxPopups)
        return nullptr;
    auto *view = new QWebEngineView();
    auto *page = new StudioWebPage(m_profile, this, view);
    view->setPage(page);
    view->resize(m_view->size());
    // Shown once the engine has made the page it hands over.
    QTimer::singleShot(0, view, [view, clear = m_setup.clearBackground] { showOffScreen(view, clear); });
    connect(page, &QWebEnginePage::windowCloseRequested, view, &QObject::deleteLater);
    m_popups.append(view);
    return page;
}

QList<QWebEngineView *> WebPageInput::popups() const
{
    QList<QWebEngineView *> out;
    for (const QPointer<QWebEngineView> &p : m_popups)
        if (p)
            out.append(p.data());
    return out;
}

void WebPageInput::reload()
{
    if (m_view)
        m_view->reload();
}

void WebPageInput::load(const QString &address)
{
    m_loaded = address;
    if (m_view && !address.trimmed().isEmpty())
        m_view->load(toUrl(address));
}

void WebPageInput::setDrawInterval(int ms)
{
    m_timer.setInterval(qMax(1, ms));
}

void WebPageInput::setMuted(bool muted)
{
    m_muted = muted;
    if (m_view)
        m_view->page()->setAudioMuted(muted);
}

QString WebPageInput::address() const
{
    return m_view ? m_view->url().toString() : m_loaded;
}

QImage WebPageInput::grabPicture() const
{
    if (!m_view)
        return {};
    const QImage picture = m_view->grab().toImage();
    return picture.convertToFormat(m_setup.clearBackground ? QImage::Format_ARGB32_Premultiplied
                                                           : QImage::Format_RGB32);
}

void WebPageInput::draw()
{
    // Until a page has loaded, and after it fails, the layer keeps what it
    // showed last (nothing at first) instead of the view's empty colour.
    if (m_setup.onPicture && m_drawable)
        m_setup.onPicture(grabPicture());
}

void installWebPageInputs()
{
    CaptureHub::setBrowserInputFactory([](const BrowserInputSetup &setup, QObject *parent) -> BrowserInput * {
        return new WebPageInput(setup, parent);
    });
}

int runWebEngineCheck(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // as the studio starts it
    QApplication app(argc, argv);
    QWebEngineProfile profile; // off the record: the check leaves nothing behind
    QWebEnginePage page(&profile);
    int code = 1;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &app, [&code](bool ok) {
        if (ok)
            std::fprintf(stdout, "%s\n", WebEngineGate::kReadyLine);
        std::fflush(stdout);
        code = ok ? 0 : 1;
        QCoreApplication::quit();
    });
    QObject::connect(&page, &QWebEnginePage::renderProcessTerminated, &app,
                     [](QWebEnginePage::RenderProcessTerminationStatus, int exitCode) {
                         std::fprintf(stderr, "[check:ERROR:page] The page process ended with code %d.\n", exitCode);
                         QCoreApplication::exit(1);
                     });
    page.setHtml(QStringLiteral("<!doctype html><p>check</p>"));
    QTimer::singleShot(WebEngineGate::kCheckMs, &app, [] { QCoreApplication::exit(2); });
    app.exec();
    return code;
}
