#pragma once

#include <QDialog>
#include <QPointer>

class CaptureHub;
class QLabel;
class QLineEdit;
class QWebEngineView;
class WebPageInput;

// The page-control window of a web-page source: its address, back and reload,
// and text commands for automation.
class BrowserControlWindow : public QDialog
{
    Q_OBJECT
public:
    explicit BrowserControlWindow(CaptureHub *hub, QWidget *parent = nullptr);

    // Releases the page it controlled and takes the one of captureId.
    void openFor(const QString &captureId, const QString &name);
    QString sourceId() const { return m_sourceId; }

    // One command on the page: "click x y", "rclick x y", "move x y",
    // "wheel x y delta", "key name", "type text", "back", "open address",
    // "picture path", "state path", "windows path", "close", and "popup" before
    // any of these to run it on the newest window the page opened. False with a
    // message on failure.
    bool runPageCommand(const QString &command, QString *error = nullptr);

private:
    bool runOn(WebPageInput *page, QWebEngineView *view, const QString &command, QString *error);
    WebPageInput *page() const;
    void refresh();

    CaptureHub *m_hub;
    QString m_sourceId;
    QLineEdit *m_address;
    QLabel *m_status;
};
