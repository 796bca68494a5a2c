#include "platform/pluginformat.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <ladspa.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

constexpr char kLadspaPrefix[] = "ladspa:";

// Opened once and never closed: plug-in code may still be running or
// referenced (atexit handlers, threads) after its last instance goes.
LADSPA_Descriptor_Function openLadspa(const QString &path, QString *error)
{
    static QMutex mutex;
    static QHash<QString, LADSPA_Descriptor_Function> table;
    const QString key = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QMutexLocker lock(&mutex);
    if (const auto it = table.constFind(key); it != table.constEnd())
        return it.value();
    void *handle = dlopen(QFile::encodeName(key).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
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

int audioPorts(const LADSPA_Descriptor *d, LADSPA_PortDescriptor direction)
{
    int n = 0;
    for (unsigned long p = 0; p < d->PortCount; ++p)
        n += LADSPA_IS_PORT_AUDIO(d->PortDescriptors[p]) && (d->PortDescriptors[p] & direction);
    return n;
}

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
    c.high = LADSPA_IS_HINT_BOUNDED_ABOVE(hint) ? float(h.UpperBound * scale) : (c.toggled ? 1.0f : c.low + 1.0f);
    if (c.toggled) {
        c.low = 0;
        c.high = 1;
    }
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
        c.defaultValue = std::clamp(0.0f, c.low, c.high);
        break;
    }
    if (c.integer)
        c.defaultValue = std::round(c.defaultValue);
    return c;
}

class LadspaProcessor final : public PluginProcessor
{
public:
    LadspaProcessor(const LADSPA_Descriptor *d, LADSPA_Handle h, double rate)
        : m_d(d),
          m_h(h),
          m_values(d->PortCount, 0.0f)
    {
        for (unsigned long p = 0; p < d->PortCount; ++p) {
            const LADSPA_PortDescriptor pd = d->PortDescriptors[p];
            if (LADSPA_IS_PORT_CONTROL(pd)) {
                const PluginControl c = controlOf(d, p, rate);
                m_values[p] = c.defaultValue;
                m_controls.append(c);
                d->connect_port(h, p, &m_values[p]);
            } else if (LADSPA_IS_PORT_INPUT(pd)) {
                m_inputs.push_back(p);
            } else {
                m_outputs.push_back(p);
            }
        }
        // Unused outputs still need somewhere to write.
        m_spare.assign(size_t(kMaxBlock), 0.0f);
        if (d->activate)
            d->activate(h);
    }

    ~LadspaProcessor() override
    {
        if (m_d->deactivate)
            m_d->deactivate(m_h);
        m_d->cleanup(m_h);
    }

    const QList<PluginControl> &controls() const override { return m_controls; }
    int inputChannels() const override { return int(m_inputs.size()); }
    int outputChannels() const override { return int(m_outputs.size()); }

    void setControl(uint32_t index, float value) override
    {
        if (index < m_values.size() && LADSPA_IS_PORT_CONTROL(m_d->PortDescriptors[index]))
            m_values[index] = value;
    }

    float control(uint32_t index) const override { return index < m_values.size() ? m_values[index] : 0.0f; }

    void run(const float *const *inputs, float *const *outputs, int frames) override
    {
        for (size_t i = 0; i < m_inputs.size(); ++i)
            m_d->connect_port(m_h, m_inputs[i], const_cast<float *>(inputs[i]));
        for (size_t i = 0; i < m_outputs.size(); ++i)
            m_d->connect_port(m_h, m_outputs[i], outputs[i]);
        m_d->run(m_h, (unsigned long)frames);
    }

    QByteArray state() const override
    {
        QJsonObject o;
        for (const PluginControl &c : m_controls)
            if (!c.output)
                o.insert(QString::number(c.index), double(m_values[c.index]));
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }

    void setState(const QByteArray &state) override
    {
        const QJsonObject o = QJsonDocument::fromJson(state).object();
        for (const PluginControl &c : std::as_const(m_controls))
            if (!c.output && o.value(QString::number(c.index)).isDouble())
                m_values[c.index] = std::clamp(float(o.value(QString::number(c.index)).toDouble()), c.low, c.high);
    }

private:
    const LADSPA_Descriptor *m_d;
    LADSPA_Handle m_h;
    std::vector<float> m_values;
    QList<PluginControl> m_controls;
    std::vector<unsigned long> m_inputs, m_outputs;
    std::vector<float> m_spare;
};

class LadspaFormat final : public PluginFormat
{
public:
    QStringList defaultFolders() const override
    {
        const QString env = qEnvironmentVariable("LADSPA_PATH");
        if (!env.isEmpty())
            return env.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        return {QStringLiteral("/usr/lib/ladspa"), QStringLiteral("/usr/local/lib/ladspa"),
                QDir::homePath() + QStringLiteral("/.ladspa")};
    }

    bool owns(const QString &path) const override { return path.endsWith(QLatin1String(".so")); }

    QList<PluginClassInfo> listClasses(const QString &path, QString *error) const override
    {
        QList<PluginClassInfo> out;
        const LADSPA_Descriptor_Function fn = openLadspa(path, error);
        if (!fn)
            return out;
        for (unsigned long i = 0;; ++i) {
            const LADSPA_Descriptor *d = fn(i);
            if (!d)
                break;
            // A generator without sound in is an instrument, not an effect.
            if (audioPorts(d, LADSPA_PORT_INPUT) == 0 || audioPorts(d, LADSPA_PORT_OUTPUT) == 0)
                continue;
            out.append({QDir::cleanPath(QFileInfo(path).absoluteFilePath()),
                        QLatin1String(kLadspaPrefix) + QString::number(d->UniqueID), QString::fromUtf8(d->Name),
                        QString::fromUtf8(d->Maker), QStringLiteral("Fx")});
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
        const unsigned long id = cid.mid(int(qstrlen(kLadspaPrefix))).toULong(&ok);
        for (unsigned long i = 0; ok; ++i) {
            const LADSPA_Descriptor *d = fn(i);
            if (!d)
                break;
            if (d->UniqueID != id)
                continue;
            LADSPA_Handle h = d->instantiate(d, (unsigned long)rate);
            if (!h)
                break;
            return std::make_unique<LadspaProcessor>(d, h, rate);
        }
        if (error)
            *error = QStringLiteral("start");
        return nullptr;
    }
};

} // namespace

const QList<const PluginFormat *> &pluginFormats()
{
    static const LadspaFormat ladspa;
    static const QList<const PluginFormat *> formats{&ladspa};
    return formats;
}

const PluginFormat *pluginFormatOf(const QString &cid)
{
    return cid.startsWith(QLatin1String(kLadspaPrefix)) ? pluginFormats().first() : nullptr;
}

} // namespace platform
