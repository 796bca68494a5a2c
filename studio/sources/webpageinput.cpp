#include "studio/sources/webpageinput.h"

#include "studio/sources/capturehub.h"

#include <QCryptographicHash>
#include <QDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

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
    : BrowserInput(parent)
    , m_setup(setup)
{
    // Each page keeps its own cookies and cache, named by a hash of its id so
    // that the id never becomes part of a path.
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(setup.captureId.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
    if (!setup.storageFolder.isEmpty()) {
        m_profile = new QWebEngineProfile(QStringLiteral("page-") + key, this);
        m_profile->setPersistentStoragePath(QDir(setup.storageFolder).filePath(QStringLiteral("pages/") + key));
        m_profile->setCachePath(QDir(setup.storageFolder).filePath(QStringLiteral("cache/") + key));
    } else {
        m_profile = new QWebEngineProfile(this); // off the record
    }
    m_view = new QWebEngineView();
    auto *page = new StudioWebPage(m_profile, this, m_view);
    m_view->setPage(page);
    // A page on air plays its sound without anyone clicking it first.
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    if (setup.clearBackground)
        page->setBackgroundColor(Qt::transparent);
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(setup.size.isValid() ? setup.size : kDefaultPageSize);
    m_view->show();
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl &url) {
        const QString now = url.toString();
        if (!now.isEmpty() && toUrl(m_loaded) != url)
            emit addressChanged(now);
    });
    m_timer.setInterval(CaptureHub::kSlowDrawMs);
    connect(&m_timer, &QTimer::timeout, this, &WebPageInput::draw);
    m_timer.start();
    load(setup.address);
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
    if (m_popups.size() >= kMaxPopups)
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
    m_view->reload();
}

void WebPageInput::load(const QString &address)
{
    m_loaded = address;
    if (!address.trimmed().isEmpty())
        m_view->load(toUrl(address));
}

void WebPageInput::setDrawInterval(int ms)
{
    m_timer.setInterval(qMax(1, ms));
}

void WebPageInput::setMuted(bool muted)
{
    m_view->page()->setAudioMuted(muted);
}

QString WebPageInput::address() const
{
    return m_view->url().toString();
}

QImage WebPageInput::grabPicture() const
{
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
