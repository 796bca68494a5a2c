#include "studio/control/midioutput.h"

#include "platform/midisequencer.h"

#include <QStringView>

namespace {

struct LightValues
{
    int program;
    int preview;
    int off;
};

// By light mode 1..3; mode 0 lights nothing.
constexpr LightValues kLightModes[] = {{127, 0, 0}, {3, 1, 0}, {5, 21, 0}};

int sceneNumber(const QString &action, QLatin1String prefix)
{
    bool ok = false;
    const int n = QStringView(action).mid(prefix.size()).toInt(&ok);
    return ok ? n : 0;
}

} // namespace

MidiOutput::MidiOutput(QObject *parent)
    : QObject(parent),
      m_ports(std::make_unique<platform::MidiOutputPorts>())
{
    openAll();
}

MidiOutput::~MidiOutput()
{
    closeAll();
}

void MidiOutput::openAll()
{
    closeAll();
    m_deviceNames = m_ports->open();
}

void MidiOutput::closeAll()
{
    m_ports->close();
    m_deviceNames.clear();
}

void MidiOutput::send(int status, int data1, int data2)
{
    m_ports->send(std::uint8_t(status & 0xFF), std::uint8_t(data1 & 0x7F), std::uint8_t(data2 & 0x7F));
}

QList<MidiPadLight> midiPadLights(const QHash<QString, QString> &bindings, int mode, int program, int preview,
                                  QHash<QString, int> *lights, bool force)
{
    QList<MidiPadLight> out;
    if (mode < 1 || mode > 3)
        return out;
    const LightValues values = kLightModes[mode - 1];
    const QLatin1String programPrefix("scene.program.");
    const QLatin1String previewPrefix("scene.preview.");
    for (auto it = bindings.cbegin(); it != bindings.cend(); ++it) {
        const QString &action = it.key();
        const QString &control = it.value();
        const bool note = control.startsWith(QLatin1String("note:"));
        if (!note && !control.startsWith(QLatin1String("cc:")))
            continue;
        int value;
        if (action.startsWith(programPrefix)) {
            const int n = sceneNumber(action, programPrefix);
            // Where the Preview scene has its own preview pad, that pad shows it instead.
            if (n - 1 == program)
                value = values.program;
            else if (n - 1 == preview && !bindings.contains(previewPrefix + QString::number(n)))
                value = values.preview;
            else
                value = values.off;
        } else if (action.startsWith(previewPrefix)) {
            const int n = sceneNumber(action, previewPrefix);
            value = n - 1 == preview ? (mode == 1 ? 127 : values.preview) : values.off;
        } else {
            continue;
        }
        if (!force && lights->value(control, -1) == value)
            continue;
        lights->insert(control, value);
        const QStringList fields = control.split(QLatin1Char(':'));
        const int channel = fields.value(1).toInt();
        const int number = fields.value(2).toInt();
        out.append({(note ? 0x90 : 0xB0) + channel, number, value});
    }
    return out;
}
