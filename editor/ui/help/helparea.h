#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QPushButton;
class QWidget;

namespace editor {

class EditorContext;
class FeatureList;
class FilesArea;
class Updater;

// The Help menu's work: the update check, the header's banner of a
// downloaded update and its installer, the user guide, the feature list,
// the about box and the system requirements.
class HelpArea : public QObject
{
    Q_OBJECT
public:
    // Not owned: the window (parent of the updater and the help windows),
    // its context and the files area whose folder the requirements measure.
    struct Services
    {
        QWidget *window = nullptr;
        std::shared_ptr<const EditorContext> context;
        FilesArea *files = nullptr;
        QString dataFolder;
    };
    // What it needs of the shell: questions and notices.
    struct Host
    {
        std::function<int(const QString &, const QString &, int, int)> ask;
        std::function<void(const QString &)> showStatus;
    };

    HelpArea(Services services, Host host, QObject *parent = nullptr);

    // The header key that shows a downloaded update; built by the shell's header bar.
    void setUpdateButton(QPushButton *button);
    // The check at start-up; none where the studio is installed, which updates the editor with it.
    void checkForUpdates();
    void checkForUpdatesNow();
    void updateCheckFinished(bool reached);
    void showUpdateBanner(const QString &version, const QString &notes);
    // Asks to install the update the banner shows and starts its installer.
    void installUpdate();
    void openBesideProgram(const QString &fileName);
    // The user guide's HTML text in the interface language, else English; empty without a guide.
    QString manualPath() const;
    // The feature list, made once and kept; the notice when there is no guide.
    void showUserGuide();
    // The guide window, modal, scrolled to the section when one is given.
    void openUserGuide(const QString &section);
    void showAbout();
    FeatureList *featureList() const { return m_featureList; }
    void showSystemRequirements();
    // Where the studio program would stand; the editor's own folder when empty.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

private:
    Updater *updater();

    Services m_services;
    Host m_host;
    QString m_programFolder;
    Updater *m_updater = nullptr;
    QPushButton *m_updateButton = nullptr;
    bool m_manualUpdateCheck = false;
    QString m_readyVersion;
    FeatureList *m_featureList = nullptr;
};

} // namespace editor
