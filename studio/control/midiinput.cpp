#include "studio/control/midiinput.h"

#include "platform/midisequencer.h"

#include <QMetaObject>
#include <QPointer>

MidiInput::MidiInput(QObject *parent)
    : QObject(parent),
      m_ports(std::make_unique<platform::MidiInputPorts>())
{
    openAll();
}

MidiInput::~MidiInput()
{
    closeAll();
}

void MidiInput::openAll()
{
    closeAll();
    // The reader thread only posts; a call still queued when this object goes is dropped.
    m_deviceNames = m_ports->open([this](int status, int data1, int data2) {
        QMetaObject::invokeMethod(
            this, [this, status, data1, data2] { controlId(status, data1, data2); }, Qt::QueuedConnection);
    });
}

void MidiInput::closeAll()
{
    m_ports->close();
    m_deviceNames.clear();
}

void MidiInput::controlId(int status, int data1, int data2)
{
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x90:
        if (data2 > 0) // a note on at velocity 0 is a release, which fires nothing
            emit received(QStringLiteral("note:%1:%2").arg(channel).arg(data1), data2);
        break;
    case 0xB0:
        emit received(QStringLiteral("cc:%1:%2").arg(channel).arg(data1), data2);
        break;
    case 0xC0: {
        const QString id = QStringLiteral("pc:%1:%2").arg(channel).arg(data1);
        emit received(id, 127);
        emit received(id, 0);
        break;
    }
    case 0xE0:
        emit received(QStringLiteral("bend:%1").arg(channel), data2);
        break;
    default:
        break;
    }
}
