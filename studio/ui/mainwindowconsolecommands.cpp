// The audio console as the interface test drives it: routes, bus devices,
// levels, knobs, buttons, a picture of the console and the bus report.
#include "studio/ui/mainwindow.h"

#include "studio/audio/audiocapture.h"
#include "studio/audio/audiofxsettings.h"
#include "studio/ui/audioconsole.h"

#include <QFile>
#include <QTextStream>
#include <QToolButton>

#include <algorithm>

namespace {

// The console's commands with the number of parts after "=".
struct ConsoleCommand
{
    const char *name;
    int parts;
};
constexpr ConsoleCommand kConsoleCommands[] = {
    {"route=", 2}, {"bus=", 2}, {"chlevel=", 2}, {"fxknob=", 3}, {"click=", 1}, {"console=", 1}, {"busreport=", 1},
};

} // namespace

bool MainWindow::runConsoleCommand(const QString &command)
{
    const qsizetype equals = command.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    const QString name = command.left(equals + 1);
    const auto known = std::find_if(std::begin(kConsoleCommands), std::end(kConsoleCommands),
                                    [&name](const ConsoleCommand &c) { return name == QLatin1String(c.name); });
    if (known == std::end(kConsoleCommands))
        return false;
    const QStringList parts = command.mid(equals + 1).split(QLatin1Char(','));
    // A wrong count still counts as handled, so the interpreter looks no further.
    if (parts.size() != known->parts || !m_console)
        return true;

    if (name == QLatin1String("route=")) {
        const QStringList buses = parts[1].split(QLatin1Char('|'));
        for (const char *bus : {"PGM", "A", "B"})
            if (auto *button = m_console->findChild<QToolButton *>(
                    QStringLiteral("route:%1:%2").arg(parts[0], QLatin1String(bus))))
                button->setChecked(buses.contains(QLatin1String(bus)));
    } else if (name == QLatin1String("bus=")) {
        emit m_console->busDeviceChosen(parts[0].toInt(), parts[1] == QLatin1String("off") ? QString() : parts[1]);
    } else if (name == QLatin1String("chlevel=")) {
        const double db = parts[1].toDouble();
        setChannelGain(parts[0], db, false);
        m_console->setChannel(parts[0], db, false);
    } else if (name == QLatin1String("fxknob=")) {
        m_console->setKnob(parts[0], parts[1], parts[2].toInt());
    } else if (name == QLatin1String("click=")) {
        if (auto *button = m_console->findChild<QToolButton *>(parts[0]))
            button->toggle();
    } else if (name == QLatin1String("console=")) {
        m_console->show();
        m_console->grab().save(parts[0]);
    } else {
        QFile file(parts[0]);
        if (file.open(QIODevice::WriteOnly | QIODevice::Text))
            file.write(busReport().toUtf8());
    }
    return true;
}

QString MainWindow::busReport() const
{
    QString report;
    QTextStream out(&report);
    for (int bus = 0; bus < 2; ++bus)
        out << busId(bus) << " running=" << (m_audio->busPlaying(bus) ? 1 : 0) << " played=" << m_audio->busFrames(bus)
            << '\n';
    // The peaks in key order, so two reports of one run compare line by line.
    QStringList keys = m_loudestLevels.keys();
    keys.sort();
    for (const QString &key : std::as_const(keys))
        out << "peak " << key << " = " << m_loudestLevels.value(key) << '\n';
    return report;
}
