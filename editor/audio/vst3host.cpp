/*
 * Finds audio effects through the formats the platform layer offers and runs one of them on
 * interleaved stereo. scanVst3 lists classes, and load turns one of their ids into an instance.
 * Listing, starting and state calls are handed to the GUI thread with a time limit, while process
 * runs on its caller's thread. Values queued by setParameter wait for the next processed block,
 * whereas edits from the plug-in's window go straight to the processor. Callers speak in 0..1; the
 * processor is given values in each control's own units.
 */
#include "editor/audio/vst3host.h"

#include "editor/audio/guithreadcall.h"
#include "platform/pluginformat.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

QString trHost(const char *text)
{
    return QCoreApplication::translate("editor::Vst3", text);
}

constexpr int kBlock = platform::PluginProcessor::kMaxBlock;

const platform::PluginControl *controlOf(const platform::PluginProcessor &p, uint32_t id)
{
    for (const platform::PluginControl &c : p.controls())
        if (c.index == id)
            return &c;
    return nullptr;
}

// Maps 0..1 onto the control's range, evenly in the logarithm when both ends are positive. For
// 20..20000 and 0.5, a logarithmic control gives about 632, the geometric mean, where a linear one
// gives 10010.
float plainValue(const platform::PluginControl &c, double normalised)
{
    const double f = std::clamp(normalised, 0.0, 1.0);
    double v = (c.logarithmic && c.low > 0 && c.high > 0)
        ? std::exp(std::log(double(c.low)) * (1 - f) + std::log(double(c.high)) * f)
        : c.low + (c.high - c.low) * f;
    // Stepped controls land on whole numbers, so 0.5 over 0..3 becomes 2, since std::round takes
    // 1.5 away from zero.
    if (c.integer || c.toggled)
        v = std::round(v);
    return float(v);
}

// The inverse of plainValue, apart from its rounding. An empty or reversed range gives 0 rather
// than a division by zero, and values outside the range are held to 0 or 1.
double normalisedValue(const platform::PluginControl &c, float value)
{
    if (c.high <= c.low)
        return 0;
    if (c.logarithmic && c.low > 0 && c.high > 0 && value > 0)
        return std::clamp((std::log(double(value)) - std::log(double(c.low)))
                              / (std::log(double(c.high)) - std::log(double(c.low))),
                          0.0, 1.0);
    return std::clamp((double(value) - c.low) / (double(c.high) - c.low), 0.0, 1.0);
}

} // namespace

QStringList vst3Folders(const QStringList &extra)
{
    QStringList out;
    for (const platform::PluginFormat *f : platform::pluginFormats())
        for (const QString &folder : f->defaultFolders())
            if (!folder.isEmpty() && !out.contains(folder))
                out.append(folder);
    for (const QString &folder : extra)
        if (!folder.isEmpty() && !out.contains(folder))
            out.append(folder);
    return out;
}

QString pluginFormatNames()
{
    QStringList names;
    for (const platform::PluginFormat *f : platform::pluginFormats())
        names.append(f->name());
    return names.join(QStringLiteral(", "));
}

bool insideFolders(const QString &path, const QStringList &folders)
{
    // The canonical path has links and ".." resolved and is empty for a file that does not exist,
    // so a missing file counts as outside.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return false;
    for (const QString &folder : folders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // The added slash makes the match end at a folder name: "/a/fx" holds "/a/fx/x.so" but not
        // "/a/fx2/x.so".
        if (!root.isEmpty() && file.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

QList<Vst3Info> scanVst3(const QStringList &folders, QStringList *errors)
{
    // Paths are gathered first and kept once, so overlapping folders do not list the same plug-in
    // twice.
    QStringList paths;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir::cleanPath(it.next());
            // Nothing inside a bundle is listed on its own.
            if (path.contains(QLatin1String("/Contents/")) || path.contains(QLatin1String(".lv2/"))
                || paths.contains(path))
                continue;
            paths.append(path);
        }
    }
    QList<Vst3Info> out;
    for (const QString &path : std::as_const(paths)) {
        // These are reported and skipped before a format is asked about them.
        if (path.endsWith(QLatin1String(".vst3"), Qt::CaseInsensitive)) {
            if (errors)
                errors->append(
                    trHost(QT_TRANSLATE_NOOP("editor::Vst3", "VST 3 plug-ins cannot be loaded in this build: %1"))
                        .arg(path));
            continue;
        }
        for (const platform::PluginFormat *f : platform::pluginFormats()) {
            if (!f->owns(path))
                continue;
            // Listing runs plug-in code, which expects the GUI thread; a listing
            // that does not end in time adds nothing.
            auto why = std::make_shared<QString>();
            // Both results are shared with the job by value: when the wait runs out and this loop
            // moves on, a job that finishes later still writes to live storage.
            auto listed = std::make_shared<QList<platform::PluginClassInfo>>();
            if (!runOnGuiThread([f, path, why, listed] { *listed = f->listClasses(path, why.get()); }, 60000))
                continue;
            const QList<platform::PluginClassInfo> classes = *listed;
            // A reported reason does not discard the classes; those that were listed are still
            // added below.
            if (!why->isEmpty() && errors)
                errors->append(
                    *why == QLatin1String("load")
                        ? trHost(QT_TRANSLATE_NOOP("editor::Vst3", "The plug-in file could not be loaded: %1"))
                              .arg(path)
                        : trHost(QT_TRANSLATE_NOOP("editor::Vst3", "This is not a %1 plug-in: %2"))
                              .arg(f->name(), path));
            for (const platform::PluginClassInfo &c : classes)
                out.append({c.path, c.cid, c.name, c.vendor, c.subCategories});
        }
    }
    // Equal vendors fall through to the name; entries equal in both keep the order in which they
    // were found.
    std::stable_sort(out.begin(), out.end(), [](const Vst3Info &a, const Vst3Info &b) {
        const int v = a.vendor.compare(b.vendor, Qt::CaseInsensitive);
        return v != 0 ? v < 0 : a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

// Picks the format from the class id, starts the processor on the GUI thread at 48 kHz, then sizes
// the buffers that process uses. Each failure returns null and, when error is given, leaves a
// translated message there.
std::unique_ptr<Vst3Instance> Vst3Instance::load(const QString &path, const QString &cid, bool withController,
                                                 QString *error)
{
    const platform::PluginFormat *format = platform::pluginFormatOf(cid);
    if (!format) {
        if (error)
            *error = trHost(QT_TRANSLATE_NOOP("editor::Vst3", "The plug-in's class is not valid."));
        return nullptr;
    }
    // Set-up, state and teardown run on the GUI thread, as plug-ins expect.
    auto made = std::make_shared<std::shared_ptr<platform::PluginProcessor>>();
    auto failure = std::make_shared<QString>();
    const bool ran = runOnGuiThread([made, failure, format, path,
                                     cid] { *made = format->instantiate(path, cid, 48000.0, failure.get()); },
                                    60000);
    if (!ran) {
        if (error)
            *error = trHost(QT_TRANSLATE_NOOP("editor::Vst3", "The plug-in took too long to start."));
        return nullptr;
    }
    // Read only after the job is known to have run; on a timeout it could still be writing this
    // string.
    const QString why = *failure;
    std::shared_ptr<platform::PluginProcessor> p = *made;
    if (!p) {
        if (error)
            *error = why == QLatin1String("load")
                ? trHost(QT_TRANSLATE_NOOP("editor::Vst3", "The plug-in file could not be loaded: %1"))
                      .arg(QDir::cleanPath(path))
                : why == QLatin1String("factory")
                ? trHost(QT_TRANSLATE_NOOP("editor::Vst3", "This is not a %1 plug-in: %2"))
                      .arg(format->name(), QDir::cleanPath(path))
                : trHost(QT_TRANSLATE_NOOP("editor::Vst3", "The plug-in could not be started."));
        return nullptr;
    }
    // An effect without outputs would leave process nothing to copy back.
    if (p->outputChannels() == 0) {
        if (error)
            *error = trHost(QT_TRANSLATE_NOOP("editor::Vst3", "The plug-in has no sound output."));
        return nullptr;
    }
    std::unique_ptr<Vst3Instance> instance(new Vst3Instance);
    instance->m_processor = std::move(p);
    for (int ch = 0; ch < 2; ++ch) {
        instance->m_in[ch].assign(size_t(kBlock), 0.0f);
        instance->m_out[ch].assign(size_t(kBlock), 0.0f);
    }
    // Every channel beyond the stereo pair gets a buffer of its own.
    const int extraIn = std::max(0, instance->m_processor->inputChannels() - 2);
    // The extra channels lie end to end in one vector, kBlock samples each: with six outputs there
    // are four, and channel 5 starts at 3 * kBlock.
    const int extraOut = std::max(0, instance->m_processor->outputChannels() - 2);
    instance->m_scratchIn.assign(size_t(kBlock) * size_t(extraIn), 0.0f);
    instance->m_scratchOut.assign(size_t(kBlock) * size_t(extraOut), 0.0f);
    // Room for 64 different controls between two blocks before setParameter has to allocate.
    instance->m_pending.reserve(64);
    instance->m_withController = withController;
    // Values the plug-in restores itself are read again by the owner, as a
    // VST 3 controller's restart with changed values is.
    Vst3Instance *raw = instance.get();
    instance->m_processor->onControlsChanged = [raw] {
        if (raw->onParametersChanged)
            raw->onParametersChanged();
    };
    return instance;
}

Vst3Instance::~Vst3Instance()
{
    // The callbacks are emptied before the processor is let go, so that nothing it reports during
    // teardown reaches an owner that is dropping this instance.
    onParameterEdited = {};
    onEditEnded = {};
    onParametersChanged = {};
    m_processor->onControlsChanged = {};
    std::shared_ptr<platform::PluginProcessor> processor = std::move(m_processor);
    runOnGuiThread([processor]() mutable { processor.reset(); }, 3000);
}

// Queues a change instead of making it. Unknown ids and output controls are ignored.
void Vst3Instance::setParameter(uint32_t id, double normalised)
{
    const platform::PluginControl *c = controlOf(*m_processor, id);
    if (!c || c->output)
        return;
    const float v = plainValue(*c, normalised);
    // One entry per control, so the last value wins: 0.2 and then 0.7 before a block sends just
    // the second.
    for (auto &p : m_pending)
        if (p.first == id) {
            p.second = v;
            return;
        }
    m_pending.emplace_back(id, v);
}

void Vst3Instance::applyPending()
{
    for (const auto &[id, v] : m_pending)
        m_processor->setControl(id, v);
    // clear keeps the vector's capacity, so the room reserved in load is used again for the next
    // block.
    m_pending.clear();
}

// Replaces the samples with the plug-in's output. Queued values are applied once at the start, so
// they hold for the whole call even when it is split into several runs.
void Vst3Instance::process(float *samples, int frames)
{
    if (frames < 1)
        return;
    applyPending();
    const int nIn = m_processor->inputChannels(), nOut = m_processor->outputChannels();
    const float *inputs[16];
    float *outputs[16];
    // The first two channels use the stereo buffers and the others their part of the scratch
    // vectors, so the pointers stay the same for each run below.
    for (int i = 0; i < std::min(nIn, 16); ++i)
        inputs[i] = i < 2 ? m_in[i].data() : m_scratchIn.data() + size_t(i - 2) * kBlock;
    for (int i = 0; i < std::min(nOut, 16); ++i)
        outputs[i] = i < 2 ? m_out[i].data() : m_scratchOut.data() + size_t(i - 2) * kBlock;
    // With kBlock at 4096, a call of 10000 frames runs as 4096, 4096 and 1808.
    for (int at = 0; at < frames; at += kBlock) {
        const int n = std::min(kBlock, frames - at);
        float *s = samples + 2 * size_t(at);
        for (int j = 0; j < n; ++j) {
            // A mono effect gets the average of both sides, and one without inputs gets nothing
            // from the signal, which its output then replaces.
            if (nIn >= 2) {
                m_in[0][size_t(j)] = s[2 * j];
                m_in[1][size_t(j)] = s[2 * j + 1];
            } else if (nIn == 1) {
                m_in[0][size_t(j)] = (s[2 * j] + s[2 * j + 1]) * 0.5f;
            }
        }
        m_processor->run(inputs, outputs, n);
        for (int j = 0; j < n; ++j) {
            s[2 * j] = m_out[0][size_t(j)];
            // A mono output is copied to both sides.
            s[2 * j + 1] = nOut >= 2 ? m_out[1][size_t(j)] : m_out[0][size_t(j)];
        }
    }
}

QList<Vst3Param> Vst3Instance::parameters() const
{
    QList<Vst3Param> out;
    for (const platform::PluginControl &c : m_processor->controls()) {
        Vst3Param p;
        p.id = c.index;
        p.title = c.name;
        // Counts steps, not values: a toggle has 1, an integer control over 0..7 has 7, and 0
        // means continuous.
        p.stepCount = c.toggled ? 1 : c.integer ? int32_t(std::max(0.0f, c.high - c.low)) : 0;
        p.readOnly = c.output;
        out.append(p);
    }
    return out;
}

QString Vst3Instance::parameterText(uint32_t id, double normalised) const
{
    // These formats carry no texts of their own: stepped controls read as whole
    // numbers, the rest with two decimals.
    if (const platform::PluginControl *c = controlOf(*m_processor, id))
        return c->integer || c->toggled ? QString::number(qRound(plainValue(*c, normalised)))
                                        : QString::number(plainValue(*c, normalised), 'f', 2);
    // An unknown id has no range to map onto, so the normalised number itself is shown.
    return QString::number(normalised, 'f', 2);
}

// Reads what the processor holds now; a value from setParameter shows up after process has applied
// it. Unknown ids read as 0.
double Vst3Instance::controllerValue(uint32_t id) const
{
    const platform::PluginControl *c = controlOf(*m_processor, id);
    return c ? normalisedValue(*c, m_processor->control(id)) : 0.0;
}

void Vst3Instance::setControllerValue(uint32_t id, double normalised)
{
    // One object here: what the window shows is what runs.
    if (const platform::PluginControl *c = controlOf(*m_processor, id); c && !c->output)
        m_processor->setControl(id, plainValue(*c, normalised));
}

// Comes back empty when the GUI thread does not answer in time. The job holds its own references
// to the buffer and the processor, so finishing late does no harm.
QByteArray Vst3Instance::state() const
{
    auto bytes = std::make_shared<QByteArray>();
    std::shared_ptr<platform::PluginProcessor> processor = m_processor;
    if (!runOnGuiThread([bytes, processor] { *bytes = processor->state(); }, 30000))
        return {};
    return *bytes;
}

// Uses just the first state, as one object holds both sound and controls; an empty one leaves the
// plug-in as it is.
void Vst3Instance::setState(const QByteArray &component, const QByteArray &)
{
    if (component.isEmpty())
        return;
    std::shared_ptr<platform::PluginProcessor> processor = m_processor;
    runOnGuiThread([processor, component] { processor->setState(component); }, 30000);
}

// The handler captures this instance, so the view must not deliver edits once the instance is
// destroyed. The view reports plain values, which go to the processor unchanged and to
// onParameterEdited as 0..1.
std::unique_ptr<platform::PluginView> Vst3Instance::editorView()
{
    if (!m_withController)
        return nullptr;
    std::unique_ptr<platform::PluginView> view = m_processor->createX11View();
    if (view)
        view->onControlEdited = [this](uint32_t id, float value) {
            const platform::PluginControl *c = controlOf(*m_processor, id);
            if (!c || c->output)
                return;
            m_processor->setControl(id, value);
            if (onParameterEdited)
                onParameterEdited(id, normalisedValue(*c, value));
            // An editor's port write is a whole edit: these standards have no
            // gesture around it.
            if (onEditEnded)
                onEditEnded();
        };
    return view;
}

} // namespace editor
