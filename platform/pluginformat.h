#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// One effect a plug-in library offers.
struct PluginClassInfo
{
    QString path; // the library file
    QString cid;  // "ladspa:" + the unique id
    QString name;
    QString vendor;
    QString subCategories;
};

// One control port of a running plug-in, in the plug-in's own units.
struct PluginControl
{
    uint32_t index = 0;
    QString name;
    float low = 0;
    float high = 1;
    float defaultValue = 0;
    bool logarithmic = false;
    bool integer = false;
    bool toggled = false;
    bool output = false;
};

// A plug-in's own editor, which the plug-in draws itself into a native window
// of the host's. GUI thread only.
class PluginView
{
public:
    virtual ~PluginView() = default;
    // The editor's size before it is attached, when the plug-in tells it.
    virtual bool initialSize(int *width, int *height) const = 0;
    // Called when the plug-in asks for another size; answers whether the host
    // took it. An empty function stops the requests reaching the host.
    virtual void setResizeHandler(std::function<bool(int, int)> handler) = 0;
    // Puts the editor into the native window; false when the plug-in refuses.
    virtual bool attach(quintptr nativeWindow) = 0;
    // Takes the editor out of its window before the window goes.
    virtual void removed() = 0;
    // The host gave the editor this size.
    virtual void sizeChanged(int width, int height) = 0;
    // Lets the editor handle its window's events; called about 30 times a second.
    virtual void idle() = 0;

    // The user moved a control in the editor.
    std::function<void(uint32_t, float)> onControlEdited;
};

// A running plug-in. Audio runs on the caller's thread in blocks of at most
// kMaxBlock frames, one buffer per channel.
class PluginProcessor
{
public:
    static constexpr int kMaxBlock = 4096;
    virtual ~PluginProcessor() = default;
    virtual const QList<PluginControl> &controls() const = 0;
    virtual int inputChannels() const = 0;
    virtual int outputChannels() const = 0;
    virtual void setControl(uint32_t index, float value) = 0;
    virtual float control(uint32_t index) const = 0;
    virtual void run(const float *const *inputs, float *const *outputs, int frames) = 0;
    // The control values, as text the plug-in reads back.
    virtual QByteArray state() const = 0;
    virtual void setState(const QByteArray &state) = 0;
    // The plug-in's own editor for a native window of the X Window System, or
    // null when it has none this host can show.
    virtual std::unique_ptr<PluginView> createX11View() { return nullptr; }

    // The plug-in set its own controls to other values, restoring a state of
    // its own; runs on the thread that restored it.
    std::function<void()> onControlsChanged;
};

// One of Linux's own plug-in standards. Libraries are opened once per
// process and never closed.
class PluginFormat
{
public:
    virtual ~PluginFormat() = default;
    // The standard's own short name ("LADSPA", "LV2").
    virtual QString name() const = 0;
    // Where the standard's plug-ins are installed, from its environment variable or its defaults.
    virtual QStringList defaultFolders() const = 0;
    // Whether a file found in a folder is a library of this format.
    virtual bool owns(const QString &path) const = 0;
    // The effects of a library; instruments (no sound in) are left out.
    virtual QList<PluginClassInfo> listClasses(const QString &path, QString *error) const = 0;
    virtual std::unique_ptr<PluginProcessor> instantiate(const QString &path, const QString &cid, double sampleRate,
                                                         QString *error) const = 0;
};

// Every format this build knows (LADSPA and LV2).
const QList<const PluginFormat *> &pluginFormats();
// A plug-in maker as shown: any e-mail address ("Name <a@b>", "a@b") left out.
QString makerName(const QString &maker);
// The format whose class ids look like this one, or null.
const PluginFormat *pluginFormatOf(const QString &cid);

} // namespace platform
