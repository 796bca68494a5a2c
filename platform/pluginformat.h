#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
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
};

// One of Linux's own plug-in standards. Libraries are opened once per
// process and never closed.
class PluginFormat
{
public:
    virtual ~PluginFormat() = default;
    // Where the standard's plug-ins are installed, from its environment variable or its defaults.
    virtual QStringList defaultFolders() const = 0;
    // Whether a file found in a folder is a library of this format.
    virtual bool owns(const QString &path) const = 0;
    // The effects of a library; instruments (no sound in) are left out.
    virtual QList<PluginClassInfo> listClasses(const QString &path, QString *error) const = 0;
    virtual std::unique_ptr<PluginProcessor> instantiate(const QString &path, const QString &cid, double sampleRate,
                                                         QString *error) const = 0;
};

// Every format this build knows (LADSPA).
const QList<const PluginFormat *> &pluginFormats();
// The format whose class ids look like this one, or null.
const PluginFormat *pluginFormatOf(const QString &cid);

} // namespace platform
