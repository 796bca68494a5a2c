#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace platform {
class PluginProcessor;
class PluginView;
} // namespace platform

namespace editor {

class PluginViewWidget;

// One listed effect: the library, its class id, name, maker and kind.
struct Vst3Info
{
    QString path;
    QString cid;
    QString name;
    QString vendor;
    QString subCategories;
};

struct Vst3Param
{
    uint32_t id = 0;
    QString title;
    QString units;
    int32_t stepCount = 0;
    bool readOnly = false;
};

// The folders to scan: each plug-in standard's own, then the user's extra
// folders (empty ones and repeats skipped, compared exactly).
QStringList vst3Folders(const QStringList &extra);
// The plug-in standards this build hosts, as shown to the user: "LADSPA, LV2".
QString pluginFormatNames();
// Every effect in the folders and their subfolders, sorted by maker and then
// name without regard to case. Libraries that cannot be read add their
// message to errors.
QList<Vst3Info> scanVst3(const QStringList &folders, QStringList *errors);
// Whether a library path lies inside one of the folders.
bool insideFolders(const QString &path, const QStringList &folders);

// One running effect. Sound is processed in place, interleaved stereo at
// 48 kHz, on the caller's thread, in blocks of at most 4096 frames;
// parameters are normalised 0..1 over each control's range.
class Vst3Instance
{
public:
    static std::unique_ptr<Vst3Instance> load(const QString &path, const QString &cid, bool withController,
                                              QString *error);
    ~Vst3Instance();

    std::function<void(uint32_t, double)> onParameterEdited;
    std::function<void()> onEditEnded;
    std::function<void()> onParametersChanged;

    void process(float *samples, int frames);
    // Reaches the plug-in with the next processed block.
    void setParameter(uint32_t id, double normalised);
    QList<Vst3Param> parameters() const;
    QString parameterText(uint32_t id, double normalised) const;
    double controllerValue(uint32_t id) const;
    void setControllerValue(uint32_t id, double normalised);
    QByteArray state() const;
    void setState(const QByteArray &component, const QByteArray &controller);

    // The plug-in's own editor, when it was loaded with its controller and has
    // one: what the user changes there reaches the instance and its callbacks.
    std::unique_ptr<platform::PluginView> editorView();
    // That editor in a widget of the parent, or null; GUI thread only. Made
    // with the widgets, so that this library needs none.
    PluginViewWidget *createEditorView(QWidget *parent);

private:
    Vst3Instance() = default;
    void applyPending();

    // Shared with the GUI-thread jobs, so that one that runs late still finds it whole.
    std::shared_ptr<platform::PluginProcessor> m_processor;
    std::vector<float> m_in[2], m_out[2];
    std::vector<std::pair<uint32_t, float>> m_pending;
    std::vector<float> m_scratchIn, m_scratchOut;
    bool m_withController = false;
};

} // namespace editor
