/*
 * Hosts LADSPA and LV2 effects behind one interface, from listing what a library holds to running
 * an instance. A format object turns a class id into a processor, which ties the control ports to
 * its own float array once and points the audio ports at the caller's buffers on each run. LADSPA
 * libraries go through a process-wide table, LV2 plug-ins through a single lilv world that also
 * numbers URIs. An LV2 processor can make an X11 editor, which reads the processor's values when
 * attached and reports edits through a callback, so the processor has to live longer than its
 * editor.
 */
#include "platform/pluginformat.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>

#include <ladspa.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// Listing puts this before the decimal UniqueID, instantiate skips its length and pluginFormatOf
// recognises it. UniqueID 1043 becomes "ladspa:1043".
constexpr char kLadspaPrefix[] = "ladspa:";

// Opened once and never closed: plug-in code may still be running or
// referenced (atexit handlers, threads) after its last instance goes.
LADSPA_Descriptor_Function openLadspa(const QString &path, QString *error)
{
    // Held through dlopen as well as the lookup, so two threads asking for the same library cannot
    // both miss the table and load it.
    static QMutex mutex;
    static QHash<QString, LADSPA_Descriptor_Function> table;
    // Different spellings of a path share one entry: "/a/../b/x.so" and "/b/x.so" give the same
    // key. Symbolic links are not resolved.
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QMutexLocker lock(&mutex);
    if (const auto it = table.constFind(key); it != table.constEnd())
        return it.value();
    // RTLD_NOW makes an unresolved function fail here instead of in the middle of audio.
    // RTLD_LOCAL keeps one plug-in's symbols from being picked up by libraries loaded later.
    void *handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // Errors are short keys, not sentences: "load" and "factory" here, "start" from
        // instantiate. A failure is not entered in the table, so the next call tries again.
        if (error)
            *error = QStringLiteral("load");
        return nullptr;
    }
    auto fn = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(handle, "ladspa_descriptor"));
    if (!fn) {
        if (error)
            *error = QStringLiteral("factory");
        return nullptr;
    }
    table.insert(key, fn);
    return fn;
}

// Direction is LADSPA_PORT_INPUT or LADSPA_PORT_OUTPUT. The && turns the bit tests into 0 or 1, so
// a matching port adds exactly one.
int audioPorts(const LADSPA_Descriptor *d, LADSPA_PortDescriptor direction)
{
    int n = 0;
    for (unsigned long p = 0; p < d->PortCount; ++p)
        n += LADSPA_IS_PORT_AUDIO(d->PortDescriptors[p]) && (d->PortDescriptors[p] & direction);
    return n;
}

// Turns a port's hints into a range and a default. The range has to be final first, because most
// defaults are points within it. With bounds 0 and 0.5, the sample-rate hint and a rate of 48000,
// the range is 0 to 24000 and DEFAULT_LOW gives 6000 on a linear scale.
PluginControl controlOf(const LADSPA_Descriptor *d, unsigned long p, double rate)
{
    PluginControl c;
    c.index = uint32_t(p);
    c.name = QString::fromUtf8(d->PortNames[p]);
    c.output = LADSPA_IS_PORT_OUTPUT(d->PortDescriptors[p]);
    const LADSPA_PortRangeHint &h = d->PortRangeHints[p];
    const auto hint = h.HintDescriptor;
    const double scale = LADSPA_IS_HINT_SAMPLE_RATE(hint) ? rate : 1.0;
    c.toggled = LADSPA_IS_HINT_TOGGLED(hint);
    c.integer = LADSPA_IS_HINT_INTEGER(hint);
    c.logarithmic = LADSPA_IS_HINT_LOGARITHMIC(hint);
    c.low = LADSPA_IS_HINT_BOUNDED_BELOW(hint) ? float(h.LowerBound * scale) : 0.0f;
    // With no upper bound the range is one unit wide, so a port bounded below at 10 runs from 10
    // to 11.
    c.high = LADSPA_IS_HINT_BOUNDED_ABOVE(hint) ? float(h.UpperBound * scale) : (c.toggled ? 1.0f : c.low + 1.0f);
    // A toggle runs from 0 to 1 whatever bounds came with it, so its MINIMUM and MAXIMUM defaults
    // are off and on.
    if (c.toggled) {
        c.low = 0;
        c.high = 1;
    }
    // A logarithm needs positive ends, so a logarithmic port starting at 0 is interpolated
    // linearly. For 20 to 20000 the middle is about 632 on the logarithmic scale and 10010 on the
    // linear one.
    const bool log = c.logarithmic && c.low > 0 && c.high > 0;
    const auto between = [&](double f) {
        return float(log ? std::exp(std::log(c.low) * (1 - f) + std::log(c.high) * f) : c.low * (1 - f) + c.high * f);
    };
    switch (hint & LADSPA_HINT_DEFAULT_MASK) {
    case LADSPA_HINT_DEFAULT_MINIMUM:
        c.defaultValue = c.low;
        break;
    case LADSPA_HINT_DEFAULT_LOW:
        c.defaultValue = between(0.25);
        break;
    case LADSPA_HINT_DEFAULT_MIDDLE:
        c.defaultValue = between(0.5);
        break;
    case LADSPA_HINT_DEFAULT_HIGH:
        c.defaultValue = between(0.75);
        break;
    case LADSPA_HINT_DEFAULT_MAXIMUM:
        c.defaultValue = c.high;
        break;
    // The fixed defaults from here on are plain port values and are not multiplied by the sample
    // rate.
    case LADSPA_HINT_DEFAULT_0:
        c.defaultValue = 0;
        break;
    case LADSPA_HINT_DEFAULT_1:
        c.defaultValue = 1;
        break;
    case LADSPA_HINT_DEFAULT_100:
        c.defaultValue = 100;
        break;
    case LADSPA_HINT_DEFAULT_440:
        c.defaultValue = 440;
        break;
    default:
        // Without a default hint the value nearest to 0 within the range is taken: 20 for 20 to
        // 20000, -10 for -60 to -10.
        c.defaultValue = std::clamp(0.0f, c.low, c.high);
        break;
    }
    // Interpolated defaults can fall between steps: DEFAULT_LOW on 1 to 4 gives 1.75, which
    // becomes 2.
    if (c.integer)
        c.defaultValue = std::round(c.defaultValue);
    return c;
}

// Owns one LADSPA instance from activation to cleanup. Control values pass through shared memory:
// the plug-in reads and writes the slots of m_values directly.
class LadspaProcessor final : public PluginProcessor
{
public:
    LadspaProcessor(const LADSPA_Descriptor *d, LADSPA_Handle h, double rate)
        : m_d(d),
          m_h(h),
          m_values(d->PortCount, 0.0f)
    {
        // m_values has a slot for each port, audio ports included, so a port number is also its
        // array index. The plug-in keeps the slot addresses, so the vector gets its full size
        // before this loop and must not be resized afterwards.
        for (unsigned long p = 0; p < d->PortCount; ++p) {
            const LADSPA_PortDescriptor pd = d->PortDescriptors[p];
            if (LADSPA_IS_PORT_CONTROL(pd)) {
                const PluginControl c = controlOf(d, p, rate);
                m_values[p] = c.defaultValue;
                m_controls.append(c);
                d->connect_port(h, p, &m_values[p]);
            } else if (LADSPA_IS_PORT_INPUT(pd)) {
                // Port order decides channel order: the first audio input found is channel 0.
                // Audio ports stay unconnected until run supplies buffers.
                m_inputs.push_back(p);
            } else {
                m_outputs.push_back(p);
            }
        }
        // Unused outputs still need somewhere to write.
        m_spare.assign(size_t(kMaxBlock), 0.0f);
        // LADSPA lets a plug-in leave activate and deactivate null, hence the tests here and in
        // the destructor.
        if (d->activate)
            d->activate(h);
    }

    ~LadspaProcessor() override
    {
        // Deactivation has to come before cleanup, which ends the handle's life. The members go
        // after this body, so the connected slots still exist during both calls.
        if (m_d->deactivate)
            m_d->deactivate(m_h);
        m_d->cleanup(m_h);
    }

    const QList<PluginControl> &controls() const override { return m_controls; }
    int inputChannels() const override { return int(m_inputs.size()); }
    int outputChannels() const override { return int(m_outputs.size()); }

    void setControl(uint32_t index, float value) override
    {
        // Audio ports and unknown indices are ignored. The value is stored as given, without
        // clamping, and the plug-in finds it in the connected slot on its next run.
        if (index < m_values.size() && LADSPA_IS_PORT_CONTROL(m_d->PortDescriptors[index]))
            m_values[index] = value;
    }

    // For an output control this is what the plug-in last wrote; an index past the last port reads
    // as 0.
    float control(uint32_t index) const override { return index < m_values.size() ? m_values[index] : 0.0f; }

    void run(const float *const *inputs, float *const *outputs, int frames) override
    {
        // Buffers are connected anew each time because the caller may pass different ones. Both
        // arrays need an entry for each channel reported by inputChannels and outputChannels. The
        // cast is there because connect_port takes a non-const pointer for either direction.
        for (size_t i = 0; i < m_inputs.size(); ++i)
            m_d->connect_port(m_h, m_inputs[i], const_cast<float *>(inputs[i]));
        for (size_t i = 0; i < m_outputs.size(); ++i)
            m_d->connect_port(m_h, m_outputs[i], outputs[i]);
        m_d->run(m_h, (unsigned long)frames);
    }

    QByteArray state() const override
    {
        // Keys are port numbers as text, so port 3 at 0.5 is saved as {"3":0.5}. Outputs are left
        // out because the plug-in computes them.
        QJsonObject o;
        for (const PluginControl &c : m_controls)
            if (!c.output)
                o.insert(QString::number(c.index), double(m_values[c.index]));
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }

    void setState(const QByteArray &state) override
    {
        // Text that does not parse gives an empty object, which changes nothing; a missing or
        // non-numeric entry keeps its present value. Clamping matters when the rate has changed: a
        // value of 24000 saved at 48000 becomes 22050 at 44100 if the port's upper bound is half
        // the rate.
        const QJsonObject o = QJsonDocument::fromJson(state).object();
        for (const PluginControl &c : std::as_const(m_controls))
            if (!c.output && o.value(QString::number(c.index)).isDouble())
                m_values[c.index] = std::clamp(float(o.value(QString::number(c.index)).toDouble()), c.low, c.high);
    }

private:
    // Belongs to the library, which stays open for the life of the process, so it is not freed
    // here.
    const LADSPA_Descriptor *m_d;
    LADSPA_Handle m_h;
    std::vector<float> m_values;
    QList<PluginControl> m_controls;
    std::vector<unsigned long> m_inputs, m_outputs;
    std::vector<float> m_spare;
};

} // namespace

// "Name <a@b>" and "Name, a@b" both come out as "Name"; text that is nothing but an address comes
// out empty.
QString makerName(const QString &maker)
{
    // Addresses in angle brackets or parentheses, then any bare one.
    static const QRegularExpression bracketed(QStringLiteral("[<(\\[][^<>()\\[\\]]*@[^<>()\\[\\]]*[>)\\]]"));
    // Has to run after the bracketed pattern. On "Name (mail a@b)" it would take only "a@b)" and
    // leave "(mail" behind.
    static const QRegularExpression bare(QStringLiteral("\\S+@\\S+"));
    QString name = maker;
    name.remove(bracketed).remove(bare);
    // Takes off the separator that stood before a removed address, such as the comma left in
    // "Name,".
    static const QRegularExpression trailing(QStringLiteral("[\\s,;:-]+$"));
    return name.simplified().remove(trailing);
}

namespace {

class LadspaFormat final : public PluginFormat
{
public:
    QString name() const override { return QStringLiteral("LADSPA"); }
    QStringList defaultFolders() const override
    {
        // A non-empty variable replaces the default folders instead of adding to them. Empty parts
        // are dropped, so "/a::/b" names two folders.
        const QString env = qEnvironmentVariable("LADSPA_PATH");
        if (!env.isEmpty())
            return env.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        return {QStringLiteral("/usr/lib/ladspa"), QStringLiteral("/usr/local/lib/ladspa"),
                QDir::homePath() + QStringLiteral("/.ladspa")};
    }

    // Judged by the file name alone. Whether the file really is a LADSPA library shows only when
    // openLadspa looks for its entry point.
    bool owns(const QString &path) const override { return path.endsWith(QLatin1String(".so")); }

    QList<PluginClassInfo> listClasses(const QString &path, QString *error) const override
    {
        QList<PluginClassInfo> out;
        const LADSPA_Descriptor_Function fn = openLadspa(path, error);
        if (!fn)
            return out;
        // The library has no count to ask for; the entry function answers null for the first index
        // past its last plug-in.
        for (unsigned long i = 0;; ++i) {
            const LADSPA_Descriptor *d = fn(i);
            if (!d)
                break;
            // A generator without sound in is an instrument, not an effect.
            if (audioPorts(d, LADSPA_PORT_INPUT) == 0 || audioPorts(d, LADSPA_PORT_OUTPUT) == 0)
                continue;
            // Same cleaning as the key in openLadspa, so the reported path leads back to the same
            // table entry.
            out.append({QDir::cleanPath(QFileInfo(path).absoluteFilePath()),
                        QLatin1String(kLadspaPrefix) + QString::number(d->UniqueID), QString::fromUtf8(d->Name),
                        makerName(QString::fromUtf8(d->Maker)), QStringLiteral("Fx")});
        }
        return out;
    }

    std::unique_ptr<PluginProcessor> instantiate(const QString &path, const QString &cid, double rate,
                                                 QString *error) const override
    {
        const LADSPA_Descriptor_Function fn = openLadspa(path, error);
        if (!fn)
            return nullptr;
        bool ok = false;
        // Skips the seven characters of "ladspa:" and reads the rest as a number. If that fails,
        // ok stays false, the loop is never entered and the error is "start".
        const unsigned long id = cid.mid(int(qstrlen(kLadspaPrefix))).toULong(&ok);
        for (unsigned long i = 0; ok; ++i) {
            const LADSPA_Descriptor *d = fn(i);
            if (!d)
                break;
            // Ids name a plug-in by UniqueID and not by its place in the library, so the
            // descriptors are searched again here.
            if (d->UniqueID != id)
                continue;
            // LADSPA takes a whole number of samples per second, so any fraction of the rate is
            // dropped.
            LADSPA_Handle h = d->instantiate(d, (unsigned long)rate);
            if (!h)
                break;
            // The processor takes over the handle and will clean it up.
            return std::make_unique<LadspaProcessor>(d, h, rate);
        }
        // Reached for an unreadable id, an id the library does not have, or a plug-in that refuses
        // to start. A library that fails to open has already returned with its own key.
        if (error)
            *error = QStringLiteral("start");
        return nullptr;
    }
};

// LV2 through lilv: one world for the process, loaded once and never freed.
struct Lv2World
{
    // Guards the two URI tables and is also taken around bundle loading. It is not recursive and
    // mapUri and unmapUri lock it, so nothing that may map a URI can be called while it is held.
    QMutex mutex;
    LilvWorld *world = nullptr;
    // The two tables mirror each other: the URI with number n sits at uriOf[n - 1]. Numbers start
    // at 1 because LV2 reserves 0 for no URI.
    QHash<QByteArray, LV2_URID> urids;
    QList<QByteArray> uriOf;
    // These members point at the object itself and at one another, so an Lv2World must stay at one
    // address and never be copied.
    LV2_URID_Map map{this, &Lv2World::mapUri};
    LV2_URID_Unmap unmap{this, &Lv2World::unmapUri};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
    // LV2 feature lists end with a null pointer.
    const LV2_Feature *features[3] = {&mapFeature, &unmapFeature, nullptr};

    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char *uri)
    {
        auto *w = static_cast<Lv2World *>(handle);
        QMutexLocker lock(&w->mutex);
        const QByteArray key(uri);
        if (const auto it = w->urids.constFind(key); it != w->urids.constEnd())
            return it.value();
        w->uriOf.append(key);
        // The size after appending is the new number, so the first URI gets 1 and the second 2; a
        // URI seen before returns earlier with its old number.
        const LV2_URID id = LV2_URID(w->uriOf.size());
        w->urids.insert(key, id);
        return id;
    }

    // Growth of the list moves the QByteArray objects but not the heap text they refer to, so
    // pointers already handed out stay valid. Zero and numbers not yet given out answer null.
    static const char *unmapUri(LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        auto *w = static_cast<Lv2World *>(handle);
        QMutexLocker lock(&w->mutex);
        // Entries are never removed, so the text stays where it is.
        return id >= 1 && id <= LV2_URID(w->uriOf.size()) ? w->uriOf.at(qsizetype(id) - 1).constData() : nullptr;
    }
};

Lv2World &lv2World()
{
    static Lv2World w;
    static std::once_flag once;
    // The first caller waits while lilv reads the descriptions of the installed bundles; threads
    // arriving meanwhile block until the world is complete.
    std::call_once(once, [] {
        w.world = lilv_world_new();
        lilv_world_load_all(w.world);
    });
    return w;
}

QString bundleOf(const LilvPlugin *p)
{
    const char *uri = lilv_node_as_uri(lilv_plugin_get_bundle_uri(p));
    char *path = lilv_file_uri_parse(uri, nullptr);
    const QString out = QDir::cleanPath(QString::fromUtf8(path));
    lilv_free(path);
    return out;
}

// Bundles outside LV2's own folders (the user's extra folders) are read in when first named.
void loadLv2Bundle(Lv2World &w, const QString &bundle)
{
    if (!QFileInfo(bundle).isDir())
        return;
    // lilv requires the trailing slash on a bundle URI, since names inside the bundle are resolved
    // against it. Full encoding turns characters such as spaces into valid URI text.
    const QString uri = QUrl::fromLocalFile(QDir::cleanPath(bundle) + QLatin1Char('/')).toString(QUrl::FullyEncoded);
    LilvNode *node = lilv_new_uri(w.world, uri.toUtf8().constData());
    lilv_world_load_bundle(w.world, node);
    lilv_node_free(node);
}

// Null when the world has no such plug-in. A result belongs to the world, so callers do not free
// it.
const LilvPlugin *findLv2(const QString &uri)
{
    Lv2World &w = lv2World();
    LilvNode *node = lilv_new_uri(w.world, uri.toUtf8().constData());
    const LilvPlugin *p = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w.world), node);
    lilv_node_free(node);
    return p;
}

// Names the state inside the text that lilv writes.
constexpr char kStateUri[] = "urn:jorv:plugin-state";

// UI libraries, like plug-in libraries, are opened once and never closed.
const LV2UI_Descriptor *openLv2Ui(const QString &binary, const QByteArray &uiUri)
{
    static QMutex mutex;
    static QHash<QString, LV2UI_DescriptorFunction> table;
    QMutexLocker lock(&mutex);
    // A binary not seen before gives a null pointer here. One that fails to open is not stored, so
    // it is tried again next time.
    LV2UI_DescriptorFunction fn = table.value(binary);
    if (!fn) {
        void *handle = dlopen(QFile::encodeName(binary).constData(), RTLD_NOW | RTLD_LOCAL);
        fn = handle ? reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(handle, "lv2ui_descriptor")) : nullptr;
        if (!fn)
            return nullptr;
        table.insert(binary, fn);
    }
    // One binary can hold several editors, so they are searched by URI. The null that ends the
    // list is also the answer for not found.
    for (uint32_t i = 0;; ++i) {
        const LV2UI_Descriptor *d = fn(i);
        if (!d || uiUri == d->URI)
            return d;
    }
}

// Unlike bundleOf, this keeps a trailing slash, so a file name can be appended directly to a
// bundle path.
QString pathOfUri(const LilvNode *uri)
{
    char *path = lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr);
    const QString out = QString::fromUtf8(path);
    lilv_free(path);
    return out;
}

// Named early because the view and the processor refer to each other; attach and write are defined
// after the processor, when its members are known.
class Lv2Processor;

// An LV2 editor for X11, made in the host's native window when attached.
class Lv2X11View final : public PluginView
{
public:
    Lv2X11View(Lv2Processor *owner, const LV2UI_Descriptor *descriptor, QByteArray pluginUri, QByteArray bundle)
        : m_owner(owner),
          m_descriptor(descriptor),
          m_pluginUri(std::move(pluginUri)),
          m_bundle(std::move(bundle))
    {
    }
    ~Lv2X11View() override { removed(); }

    // LV2 editors tell their size only once they exist.
    bool initialSize(int *, int *) const override { return false; }
    void setResizeHandler(std::function<bool(int, int)> handler) override { m_resizeHandler = std::move(handler); }
    bool attach(quintptr nativeWindow) override;
    void removed() override
    {
        // Can be called repeatedly: once the handle is null, cleanup is skipped. Clearing the
        // interfaces makes later idle and sizeChanged calls do nothing, and a new attach can build
        // the editor again.
        if (m_handle)
            m_descriptor->cleanup(m_handle);
        m_handle = nullptr;
        m_idle = nullptr;
        m_uiResize = nullptr;
    }
    void sizeChanged(int width, int height) override
    {
        if (m_handle && m_uiResize && m_uiResize->ui_resize)
            m_uiResize->ui_resize(m_uiResize->handle, width, height);
    }
    void idle() override
    {
        if (m_handle && m_idle)
            m_idle->idle(m_handle);
    }

private:
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void *buffer);
    // LV2 expects 0 for success, so an accepted size gives 0, while a refusal or an absent handler
    // gives 1.
    static int hostResize(LV2UI_Feature_Handle handle, int width, int height)
    {
        auto *view = static_cast<Lv2X11View *>(handle);
        return view->m_resizeHandler && view->m_resizeHandler(width, height) ? 0 : 1;
    }

    // Not owned; attach and write go through it, so it must still exist whenever the editor does.
    Lv2Processor *m_owner;
    const LV2UI_Descriptor *m_descriptor;
    QByteArray m_pluginUri, m_bundle;
    LV2UI_Handle m_handle = nullptr;
    LV2UI_Widget m_widget = nullptr;
    // Optional interfaces of the editor, null when it does not offer them or is not attached.
    const LV2UI_Idle_Interface *m_idle = nullptr;
    const LV2UI_Resize *m_uiResize = nullptr;
    // Carries this view's address to the plug-in, so the view must not move while the editor
    // exists.
    LV2UI_Resize m_hostResize{this, &Lv2X11View::hostResize};
    std::function<bool(int, int)> m_resizeHandler;
};

// Owns one activated lilv instance; the plug-in description belongs to the world. Controls work as
// in LadspaProcessor, through slots whose addresses the plug-in holds.
class Lv2Processor final : public PluginProcessor
{
public:
    Lv2Processor(const LilvPlugin *p, LilvInstance *instance, double rate)
        : m_plugin(p),
          m_instance(instance)
    {
        Lv2World &w = lv2World();
        LilvNode *audio = lilv_new_uri(w.world, LV2_CORE__AudioPort);
        LilvNode *control = lilv_new_uri(w.world, LV2_CORE__ControlPort);
        LilvNode *input = lilv_new_uri(w.world, LV2_CORE__InputPort);
        LilvNode *integer = lilv_new_uri(w.world, LV2_CORE__integer);
        LilvNode *toggled = lilv_new_uri(w.world, LV2_CORE__toggled);
        LilvNode *enumeration = lilv_new_uri(w.world, LV2_CORE__enumeration);
        LilvNode *logarithmic = lilv_new_uri(w.world, "http://lv2plug.in/ns/ext/port-props#logarithmic");
        LilvNode *sampleRate = lilv_new_uri(w.world, LV2_CORE__sampleRate);
        const uint32_t n = lilv_plugin_get_num_ports(p);
        std::vector<float> mins(n), maxs(n), defs(n);
        // lilv fills in NaN for a bound or default the plug-in does not state, which the tests
        // below rely on.
        lilv_plugin_get_port_ranges_float(p, mins.data(), maxs.data(), defs.data());
        // Sized before any address is handed out; resizing later would leave the plug-in with
        // dangling pointers.
        m_values.assign(n, 0.0f);
        for (uint32_t i = 0; i < n; ++i) {
            const LilvPort *port = lilv_plugin_get_port_by_index(p, i);
            const bool in = lilv_port_is_a(p, port, input);
            if (lilv_port_is_a(p, port, control)) {
                PluginControl c;
                c.index = i;
                // The caller has to free this node, while the symbol node read further down
                // belongs to the port and is not freed.
                LilvNode *name = lilv_port_get_name(p, port);
                c.name = QString::fromUtf8(lilv_node_as_string(name));
                lilv_node_free(name);
                // Ports marked sampleRate state their range as multiples of the rate: a maximum of
                // 0.5 means 24000 at 48000.
                const double scale = lilv_port_has_property(p, port, sampleRate) ? rate : 1.0;
                c.low = std::isnan(mins[i]) ? 0.0f : float(mins[i] * scale);
                // A port with a minimum of 0.5 and no maximum runs from 0.5 to 1.5, and with no
                // stated default it starts at 0.5.
                c.high = std::isnan(maxs[i]) ? c.low + 1.0f : float(maxs[i] * scale);
                c.defaultValue = std::isnan(defs[i]) ? c.low : float(defs[i] * scale);
                c.integer = lilv_port_has_property(p, port, integer) || lilv_port_has_property(p, port, enumeration);
                c.toggled = lilv_port_has_property(p, port, toggled);
                c.logarithmic = lilv_port_has_property(p, port, logarithmic);
                c.output = !in;
                m_values[i] = c.defaultValue;
                m_controls.append(c);
                // Saved LV2 state names ports by symbol, so the two state callbacks need the way
                // from symbol to index.
                m_symbols.insert(QByteArray(lilv_node_as_string(lilv_port_get_symbol(p, port))), i);
                lilv_instance_connect_port(instance, i, &m_values[i]);
            } else if (lilv_port_is_a(p, port, audio)) {
                (in ? m_inputs : m_outputs).push_back(i);
            } else {
                // Ports of other kinds are optional for the effects hosted here.
                lilv_instance_connect_port(instance, i, nullptr);
            }
        }
        for (LilvNode *node : {audio, control, input, integer, toggled, enumeration, logarithmic, sampleRate})
            lilv_node_free(node);
        // Uses the same map that lilv is given for state, so the type numbers compared in
        // setPortValue agree.
        m_floatType = w.map.map(w.map.handle, LV2_ATOM__Float);
        lilv_instance_activate(instance);
    }

    ~Lv2Processor() override
    {
        // Runs before the members are destroyed, so the control slots are still valid while the
        // plug-in shuts down.
        lilv_instance_deactivate(m_instance);
        lilv_instance_free(m_instance);
    }

    const QList<PluginControl> &controls() const override { return m_controls; }
    int inputChannels() const override { return int(m_inputs.size()); }
    int outputChannels() const override { return int(m_outputs.size()); }
    void setControl(uint32_t index, float value) override
    {
        // Outputs, audio ports and unknown indices have no input control and are ignored. As with
        // LADSPA, the value is not clamped here.
        if (const PluginControl *c = inputControl(index))
            m_values[c->index] = value;
    }
    float control(uint32_t index) const override { return index < m_values.size() ? m_values[index] : 0.0f; }
    void run(const float *const *inputs, float *const *outputs, int frames) override
    {
        for (size_t i = 0; i < m_inputs.size(); ++i)
            lilv_instance_connect_port(m_instance, m_inputs[i], const_cast<float *>(inputs[i]));
        for (size_t i = 0; i < m_outputs.size(); ++i)
            lilv_instance_connect_port(m_instance, m_outputs[i], outputs[i]);
        lilv_instance_run(m_instance, uint32_t(frames));
    }

    // The plug-in's own state with its control values, as lilv writes it.
    QByteArray state() const override
    {
        Lv2World &w = lv2World();
        // lilv collects the control values through portValue and asks the plug-in for any
        // properties of its own. The null directories mean no folder is named for files, and the
        // flags ask for plain, portable data.
        LilvState *st = lilv_state_new_from_instance(m_plugin, m_instance, &w.map, nullptr, nullptr, nullptr, nullptr,
                                                     &Lv2Processor::portValue, const_cast<Lv2Processor *>(this),
                                                     LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, w.features);
        if (!st)
            return {};
        char *text = lilv_state_to_string(w.world, &w.map, &w.unmap, st, kStateUri, nullptr);
        const QByteArray out(text ? text : "");
        lilv_free(text);
        lilv_state_free(st);
        return out;
    }

    void setState(const QByteArray &state) override
    {
        // Projects saved before the plug-in's own state was kept hold the control values as JSON.
        if (state.trimmed().startsWith('{')) {
            // A leading brace tells the JSON apart, since lilv writes Turtle text. Absent entries
            // keep their values, and onControlsChanged is not called on this path.
            const QJsonObject o = QJsonDocument::fromJson(state).object();
            for (const PluginControl &c : std::as_const(m_controls))
                if (!c.output && o.value(QString::number(c.index)).isDouble())
                    m_values[c.index] = std::clamp(float(o.value(QString::number(c.index)).toDouble()), c.low, c.high);
            return;
        }
        Lv2World &w = lv2World();
        LilvState *st = lilv_state_new_from_string(w.world, &w.map, state.constData());
        if (!st)
            return;
        // A copy to compare with, because the restore writes straight into m_values. The vector
        // itself stays in place, so the port connections hold.
        const std::vector<float> before = m_values;
        // Hands the plug-in its own properties and sends port values through setPortValue. LV2
        // does not allow an ordinary restore while the same instance is running, so callers must
        // keep this apart from run.
        lilv_state_restore(st, m_instance, &Lv2Processor::setPortValue, this, 0, w.features);
        lilv_state_free(st);
        if (m_values != before && onControlsChanged)
            onControlsChanged();
    }

    // Gives the first X11 editor that passes the tests, not yet attached, or null when none does.
    std::unique_ptr<PluginView> createX11View() override
    {
        Lv2World &w = lv2World();
        LilvNode *x11 = lilv_new_uri(w.world, LV2_UI__X11UI);
        LilvNode *required = lilv_new_uri(w.world, LV2_CORE__requiredFeature);
        std::unique_ptr<PluginView> view;
        LilvUIs *uis = lilv_plugin_get_uis(m_plugin);
        LILV_FOREACH(uis, it, uis)
        {
            const LilvUI *ui = lilv_uis_get(uis, it);
            if (!lilv_ui_is_a(ui, x11))
                continue;
            // An editor that needs something this host does not give is not shown.
            bool provided = true;
            LilvNodes *needs = lilv_world_find_nodes(w.world, lilv_ui_get_uri(ui), required, nullptr);
            LILV_FOREACH(nodes, n, needs)
            {
                // Has to stay in step with the features array in attach: a name added only here
                // would let through an editor that then starts without what it requires.
                static const QByteArrayList known{LV2_URID__map,  LV2_URID__unmap,       LV2_UI__parent,
                                                  LV2_UI__resize, LV2_UI__idleInterface, LV2_INSTANCE_ACCESS_URI};
                provided = provided && known.contains(QByteArray(lilv_node_as_uri(lilv_nodes_get(needs, n))));
            }
            lilv_nodes_free(needs);
            if (!provided)
                continue;
            const LV2UI_Descriptor *d =
                openLv2Ui(pathOfUri(lilv_ui_get_binary_uri(ui)), QByteArray(lilv_node_as_uri(lilv_ui_get_uri(ui))));
            if (!d || !d->instantiate || !d->cleanup)
                continue;
            // The view keeps a plain pointer to this processor and must be destroyed first.
            view = std::make_unique<Lv2X11View>(this, d, QByteArray(lilv_node_as_uri(lilv_plugin_get_uri(m_plugin))),
                                                pathOfUri(lilv_ui_get_bundle_uri(ui)).toUtf8());
            break;
        }
        lilv_uis_free(uis);
        lilv_node_free(x11);
        lilv_node_free(required);
        return view;
    }

    LilvInstance *instance() const { return m_instance; }

private:
    // Lets the view's write use inputControl to check port numbers.
    friend class Lv2X11View;

    // The pointer leads into m_controls, which does not change after construction. Outputs, audio
    // ports and unknown indices give null.
    const PluginControl *inputControl(uint32_t index) const
    {
        for (const PluginControl &c : m_controls)
            if (c.index == index && !c.output)
                return &c;
        return nullptr;
    }

    static const void *portValue(const char *symbol, void *self, uint32_t *size, uint32_t *type)
    {
        auto *p = static_cast<Lv2Processor *>(self);
        const auto it = p->m_symbols.constFind(QByteArray(symbol));
        // A null value with size and type 0 tells lilv there is nothing to save for this port,
        // which keeps outputs out of the state.
        if (it == p->m_symbols.constEnd() || !p->inputControl(it.value())) {
            *size = 0;
            *type = 0;
            return nullptr;
        }
        *size = sizeof(float);
        *type = p->m_floatType;
        return &p->m_values[it.value()];
    }

    static void setPortValue(const char *symbol, void *self, const void *value, uint32_t size, uint32_t type)
    {
        auto *p = static_cast<Lv2Processor *>(self);
        const auto it = p->m_symbols.constFind(QByteArray(symbol));
        // A value of another type or size is skipped, as is a symbol this plug-in does not have,
        // so a state from a differing set of ports restores what still matches.
        if (it == p->m_symbols.constEnd() || type != p->m_floatType || size != sizeof(float) || !value)
            return;
        if (const PluginControl *c = p->inputControl(it.value())) {
            const float v = *static_cast<const float *>(value);
            // Clamping does not stop NaN, so the finite test comes first. A stored 1.5 on a 0 to 1
            // port becomes 1.
            if (std::isfinite(v))
                p->m_values[c->index] = std::clamp(v, c->low, c->high);
        }
    }

    const LilvPlugin *m_plugin;
    LilvInstance *m_instance;
    std::vector<float> m_values;
    QList<PluginControl> m_controls;
    QHash<QByteArray, uint32_t> m_symbols;
    std::vector<uint32_t> m_inputs, m_outputs;
    LV2_URID m_floatType = 0;
};

bool Lv2X11View::attach(quintptr nativeWindow)
{
    // An editor that already exists stays where it is, whatever window is passed; to move it, call
    // removed first.
    if (m_handle)
        return true;
    Lv2World &w = lv2World();
    // The window id itself travels in the pointer field, not the address of a variable holding it.
    LV2_Feature parent{LV2_UI__parent, reinterpret_cast<void *>(nativeWindow)};
    LV2_Feature resize{LV2_UI__resize, &m_hostResize};
    LV2_Feature idle{LV2_UI__idleInterface, nullptr};
    // Gives the editor direct access to the running plug-in in the same process, one more reason
    // the instance must outlive it.
    LV2_Feature access{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(m_owner->instance())};
    // These structs last only for this call, whereas m_hostResize is a member because the editor
    // may ask for a new size at any time until it is cleaned up.
    const LV2_Feature *features[] = {&w.mapFeature, &w.unmapFeature, &parent, &resize, &idle, &access, nullptr};
    m_handle = m_descriptor->instantiate(m_descriptor, m_pluginUri.constData(), m_bundle.constData(),
                                         &Lv2X11View::write, this, &m_widget, features);
    // Nothing else has been set yet, so the view is still unattached and attach may be tried
    // again.
    if (!m_handle)
        return false;
    if (m_descriptor->extension_data) {
        m_idle = static_cast<const LV2UI_Idle_Interface *>(m_descriptor->extension_data(LV2_UI__idleInterface));
        m_uiResize = static_cast<const LV2UI_Resize *>(m_descriptor->extension_data(LV2_UI__resize));
    }
    // The editor starts from the values the plug-in holds.
    if (m_descriptor->port_event)
        for (const PluginControl &c : m_owner->controls()) {
            const float v = m_owner->control(c.index);
            // Protocol 0 with the size of a float means a plain control value. Output controls are
            // sent too.
            m_descriptor->port_event(m_handle, c.index, sizeof(float), 0, &v);
        }
    return true;
}

void Lv2X11View::write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void *buffer)
{
    // The controller is the view pointer that attach passed to instantiate.
    auto *view = static_cast<Lv2X11View *>(controller);
    // Only plain control values are understood; events for other ports are dropped.
    if (protocol != 0 || size != sizeof(float) || !buffer || !view->m_owner->inputControl(port))
        return;
    const float v = *static_cast<const float *>(buffer);
    if (!std::isfinite(v))
        return;
    // Only reports the edit. The plug-in's value stays as it was until someone calls setControl
    // with it.
    if (view->onControlEdited)
        view->onControlEdited(port, v);
}

// Here a library is a bundle folder and a class id is the plug-in's URI. The format has no state
// of its own; what it loads stays in the shared world.
class Lv2Format final : public PluginFormat
{
public:
    QString name() const override { return QStringLiteral("LV2"); }
    QStringList defaultFolders() const override
    {
        const QString env = qEnvironmentVariable("LV2_PATH");
        if (!env.isEmpty())
            return env.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        return {QDir::homePath() + QStringLiteral("/.lv2"), QStringLiteral("/usr/local/lib/lv2"),
                QStringLiteral("/usr/lib/lv2")};
    }

    bool owns(const QString &path) const override
    {
        // The folder test keeps out a plain file that merely ends in ".lv2".
        return path.endsWith(QLatin1String(".lv2")) && QFileInfo(path).isDir();
    }

    QList<PluginClassInfo> listClasses(const QString &path, QString *) const override
    {
        QList<PluginClassInfo> out;
        Lv2World &w = lv2World();
        // Covers the check and the load as one step; otherwise two threads could both find the
        // bundle missing and load it twice.
        QMutexLocker lock(&w.mutex);
        const QString bundle = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const LilvPlugins *loaded = lilv_world_get_all_plugins(w.world);
        bool known = false;
        LILV_FOREACH(plugins, it, loaded)
        known = known || bundleOf(lilv_plugins_get(loaded, it)) == bundle;
        // Loading a bundle again would replace plugins that running instances refer to.
        if (!known)
            loadLv2Bundle(w, bundle);
        LilvNode *audio = lilv_new_uri(w.world, LV2_CORE__AudioPort);
        LilvNode *input = lilv_new_uri(w.world, LV2_CORE__InputPort);
        LilvNode *output = lilv_new_uri(w.world, LV2_CORE__OutputPort);
        const LilvPlugins *all = lilv_world_get_all_plugins(w.world);
        LILV_FOREACH(plugins, it, all)
        {
            const LilvPlugin *p = lilv_plugins_get(all, it);
            // The world also holds the plug-ins of other bundles, so the list is narrowed to the
            // one asked for.
            if (bundleOf(p) != bundle)
                continue;
            // Instruments and generators (no sound in) are not effects.
            const QString kind =
                QString::fromUtf8(lilv_node_as_string(lilv_plugin_class_get_label(lilv_plugin_get_class(p))));
            // The class label catches instruments that do have an audio input; the port counts
            // catch the rest. The null argument ends the list of port classes.
            if (kind.contains(QLatin1String("Instrument"))
                || lilv_plugin_get_num_ports_of_class(p, audio, input, nullptr) == 0
                || lilv_plugin_get_num_ports_of_class(p, audio, output, nullptr) == 0)
                continue;
            LilvNode *name = lilv_plugin_get_name(p);
            // Null when no author is stated, which gives an empty vendor; freeing a null node does
            // nothing.
            LilvNode *author = lilv_plugin_get_author_name(p);
            out.append({bundle, QString::fromUtf8(lilv_node_as_uri(lilv_plugin_get_uri(p))),
                        QString::fromUtf8(lilv_node_as_string(name)),
                        author ? makerName(QString::fromUtf8(lilv_node_as_string(author))) : QString(), kind});
            lilv_node_free(name);
            lilv_node_free(author);
        }
        for (LilvNode *node : {audio, input, output})
            lilv_node_free(node);
        return out;
    }

    std::unique_ptr<PluginProcessor> instantiate(const QString &path, const QString &cid, double rate,
                                                 QString *error) const override
    {
        Lv2World &w = lv2World();
        // The world is asked first, so a bundle is read in only when its plug-in is missing from
        // it.
        const LilvPlugin *p = findLv2(cid);
        if (!p) {
            QMutexLocker lock(&w.mutex);
            loadLv2Bundle(w, path);
            // The mutex has to be free before the plug-in starts, because plug-ins map URIs while
            // instantiating and mapUri takes the same lock.
            lock.unlock();
            p = findLv2(cid);
        }
        LilvInstance *instance = p ? lilv_plugin_instantiate(p, rate, w.features) : nullptr;
        if (!instance) {
            // "load" means the plug-in was not found even after reading its bundle; "start" means
            // it was found but gave no instance.
            if (error)
                *error = p ? QStringLiteral("start") : QStringLiteral("load");
            return nullptr;
        }
        return std::make_unique<Lv2Processor>(p, instance, rate);
    }
};

} // namespace

const QList<const PluginFormat *> &pluginFormats()
{
    static const LadspaFormat ladspa;
    static const Lv2Format lv2;
    // The order matters: pluginFormatOf takes LADSPA from position 0 and LV2 from position 1. The
    // objects are static, so callers may keep the pointers.
    static const QList<const PluginFormat *> formats{&ladspa, &lv2};
    return formats;
}

// Looks only at the form of the id, without checking that such a plug-in exists; callers have to
// handle null for an id of neither form.
const PluginFormat *pluginFormatOf(const QString &cid)
{
    if (cid.startsWith(QLatin1String(kLadspaPrefix)))
        return pluginFormats().at(0);
    // An LV2 plug-in is named by its URI.
    if (cid.contains(QLatin1String("://")))
        return pluginFormats().at(1);
    return nullptr;
}

} // namespace platform
