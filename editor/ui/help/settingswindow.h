#pragma once

#include "editor/model/editorcontext.h"

#include <QString>

#include <functional>
#include <memory>

class QDialog;
class QSettings;
class QWidget;

namespace editor {

// What the Settings window needs of the editor window. The window
// implements it; every control acts at once through it.
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;

    virtual QWidget *settingsParent() = 0;
    // The window's settings object on editor.ini.
    virtual QSettings &editorSettings() = 0;

    virtual void setLanguage(const QString &code) = 0;
    virtual bool hasTeam() const = 0;
    virtual QString teamUser() const = 0;
    // Sets the team work's user name; returns the name the team now has.
    virtual QString setTeamUser(const QString &name) = 0;

    virtual bool isMagnetic() const = 0;
    virtual void runCommand(const QString &id) = 0;
    // The proxy key above the timeline, when the layout has one.
    virtual void setProxyKeyChecked(bool on) = 0;
    virtual void setUseProxies(bool use, bool announce) = 0;
    // The program monitor's frame-strip key and mask editor.
    virtual void setFrameStripChecked(bool on) = 0;
    virtual void setShowMotionPath(bool on) = 0;

    virtual void saveKeyboardShortcuts() = 0;
    virtual void savePerformanceSettings() = 0;
    virtual void showSystemRequirements() = 0;
    virtual void standardLayout() = 0;
    virtual void editingLayout() = 0;
    virtual void updatesAvailable() = 0;

    // The open Settings window, or null; set while it is shown.
    virtual void setOpenSettingsWindow(QDialog *window) = 0;
};

// Builds the Settings window on the page with that id (the first page for
// an empty or unknown id), runs it modally and destroys it. "Add a
// folder..." asks the context's folder chooser, without one the system's
// folder dialog.
void showSettingsWindow(SettingsHost &host, const QString &page, std::shared_ptr<const EditorContext> context = {});
// The window as showSettingsWindow builds it, not yet shown.
QDialog *buildSettingsWindow(SettingsHost &host, const QString &page,
                             std::shared_ptr<const EditorContext> context = {});

} // namespace editor
