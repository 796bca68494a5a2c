#include "studio/sources/webpageinput.h"

#include "studio/sources/capturehub.h"
#include "studio/sources/webenginegate.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdio>

namespace {

constexpr QSize kDefaultPageSize(1280, 720);

QUrl toUrl(const QString &address)
{
    const QString a = address.trimmed();
    if (QDir::isAbsolutePath(a))
        return QUrl::fromLocalFile(a);
    return QUrl::fromUserInput(a);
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
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(m_setup.size.isValid() ? m_setup.size : kDefaultPageSize);
    m_view->show();
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        const QString now = url.toString();
        if (!now.isEmpty() && toUrl(m_loaded) != url)
            emit addressChanged(now);
    });
    m_timer.start();
    load(m_loaded);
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
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(m_view->size());
    view->show();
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
    if (m_setup.onPicture)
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
