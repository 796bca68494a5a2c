#pragma once

#include "studio/workspace/workspacecontent.h"

#include <QFileSystemWatcher>
#include <QTimer>
#include <QWebEngineScript>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

// The one browser profile of every web panel, its storage in the data folder.
QWebEngineProfile *workspaceWebProfile(const QString &dataFolder);

// A web page, a local HTML graphic over a chosen background, one of the
// audience widgets, or the studio's own remote page, in a browser view.
class WebContent : public WorkspaceContent
{
    Q_OBJECT
public:
    WebContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
    ~WebContent() override;

    QJsonObject settings() const override;
    QString title() const override;

    void openAddress(const QString &text);
    void openFile(const QString &path);
    void showWidget();
    void showRemote();
    void applyBackground();
    void zoomBy(double step);
    void setBackground(int index);
    // The checkerboard's script text, and the PIN script for a remote address.
    static QString checkerSource();
    static QString pinSource(const QString &pin, const QString &remoteAddress);

    // Empty until the engine may start in this process (WebEngineGate).
    QWebEngineView *view() const { return m_view; }
    QWebEnginePage *page() const { return m_page; }
    QString remoteText() const;
    bool isRetrying() const { return m_remoteRetry.isActive(); }
    QFileSystemWatcher &watcher() { return m_watcher; }

private:
    void build();
    void showUnavailable(const QString &why);
    void addBackgroundChoice(QHBoxLayout *head, const QJsonObject &settings);
    void reloadChangedFile();

    WorkspaceStudio *m_studio = nullptr;
    QJsonObject m_heldSettings;
    QWidget *m_unavailable = nullptr;
    QLabel *m_unavailableLabel = nullptr;
    QPushButton *m_bringBack = nullptr;
    QWebEngineView *m_view = nullptr;
    QWebEnginePage *m_page = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QString m_url;
    QString m_filePath;
    QLabel *m_fileLabel = nullptr;
    QFileSystemWatcher m_watcher;
    QComboBox *m_widgetBox = nullptr;
    QComboBox *m_backgroundBox = nullptr;
    int m_background = 0;
    QWebEngineScript m_checkerScript;
    QLabel *m_remoteLabel = nullptr;
    QTimer m_remoteRetry;
};

WorkspaceContent *makeWebContent(int kind, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent);
