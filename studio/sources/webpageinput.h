#pragma once

#include "studio/sources/browserinput.h"

#include <QPointer>
#include <QTimer>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// A web page drawn offscreen by Qt WebEngine and grabbed at the hub's pace.
class WebPageInput : public BrowserInput
{
    Q_OBJECT
public:
    WebPageInput(const BrowserInputSetup &setup, QObject *parent = nullptr);
    ~WebPageInput() override;

    void reload() override;
    void load(const QString &address) override;
    void setDrawInterval(int ms) override;
    void setMuted(bool muted) override;
    QString address() const override;
    QString captureId() const override { return m_setup.captureId; }

    // Empty until the engine may start in this process (WebEngineGate).
    QWebEngineView *view() const { return m_view; }
    // Windows the page opened itself (window.open, target links), oldest first.
    QList<QWebEngineView *> popups() const;
    // The page as it is drawn now.
    QImage grabPicture() const;

private:
    void start();
    void draw();
    // A failure is told once, until the page draws again or fails otherwise.
    void setDrawable(bool drawable, const QString &why);
    QWebEnginePage *makePopup();
    friend class StudioWebPage;

    BrowserInputSetup m_setup;
    QWebEngineProfile *m_profile = nullptr;
    QWebEngineView *m_view = nullptr;
    QTimer m_timer;
    QTimer m_stillLoading;
    QString m_loaded;
    bool m_muted = false;
    bool m_drawable = false;
    int m_progress = 0;
    QString m_failure;
    QList<QPointer<QWebEngineView>> m_popups;
};

// Lets every capture hub open web pages through WebPageInput.
void installWebPageInputs();

// The studio program as the web engine's check program (its argument is
// WebEngineGate::kCheckArgument): starts the engine, loads a page and writes
// WebEngineGate::kReadyLine. Returns the exit code.
int runWebEngineCheck(int argc, char **argv);
