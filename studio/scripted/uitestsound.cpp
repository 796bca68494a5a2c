// The scripted commands of the studio's sound: a test signal for the sound
// measurement page, mix snapshots and their scenes, channel gains and their
// report, the master's even level, voice levels for the director, the
// surround format and pans, the AI audio key and the automatic director.
#include "studio/scripted/uitestcommands.h"
#include "studio/scripted/uitestsignal.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/audio/surround.h"
#include "studio/diagnostics/audiosignalspage.h"
#include "studio/diagnostics/diagnosticswindow.h"
#include "studio/ui/automation/automationarea.h"
#include "studio/ui/automation/directorwindow.h"
#include "studio/ui/shell/mainwindow.h"
#include "studio/ui/sound/audiomixerpanel.h"
#include "studio/ui/sound/mixertoolswindow.h"
#include "studio/ui/sound/sounddeskarea.h"
#include "studio/ui/sound/surroundwindow.h"
#include "studio/ui/workspace/toolwindowsarea.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Group = UiTestCommands::Group;

constexpr int kDirectorMinSeconds = 2;
constexpr int kKeysGap = 8;

void feedSound(MainWindow &w, const QString &value)
{
    auto *diagnostics = w.findChild<DiagnosticsWindow *>();
    AudioSignalsPage *page = diagnostics ? diagnostics->soundPage() : nullptr;
    if (!page)
        return;
    std::vector<float> block;
    for (int b = 0; b < uiTestSignalBlocks(uiNumber(value)); ++b) {
        uiTestSignalBlock(b, block);
        page->feed(block.data(), kUiTestSignalFrames);
    }
}

void gainReport(MainWindow &w, const QString &value)
{
    UiReport report(value);
    if (!report.isOpen())
        return;
    const QHash<QString, SoundDeskArea::ChannelState> gains = w.soundDesk()->channelGains();
    // Key order, as the stored table keeps them, so reports compare.
    QStringList keys = gains.keys();
    keys.sort();
    for (const QString &key : keys) {
        const SoundDeskArea::ChannelState &state = gains[key];
        report << key << " " << state.db;
        if (state.muted)
            report << " muted";
        report.end();
    }
}

void surroundPan(MainWindow &w, const QString &value)
{
    SurroundWindow *surround = w.soundDesk()->surroundWindow();
    if (!surround)
        return;
    const UiFields f(value);
    SurroundPan pan;
    pan.x = f.real(1);
    pan.y = f.real(2);
    pan.w = f.has(3) ? f.real(3) : 30.0;
    pan.l = f.real(4);
    pan.s = f.has(5) ? f.number(5) : -1;
    if (f.text(0) != QLatin1String("*")) {
        surround->setPan(f.text(0), pan);
        return;
    }
    for (const SoundDeskArea::MixerChannel &c : w.soundDesk()->mixerChannels())
        surround->setPan(c.key, pan);
}

void director(MainWindow &w, const QString &value)
{
    const UiFields f(value);
    QJsonArray rules;
    for (int i = 2; i < f.count(); ++i) {
        const QString field = f.text(i);
        const qsizetype colon = field.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        bool ok = false;
        const int row = field.mid(colon + 1).toInt(&ok);
        const qint64 scene = ok ? uiRowScene(w, row) : 0;
        if (scene != 0)
            rules.append(
                QJsonObject{{QStringLiteral("c"), field.left(colon)}, {QStringLiteral("s"), QString::number(scene)}});
    }
    Database *db = w.toolWindows()->services().database;
    if (db) {
        db->setSetting(QStringLiteral("director/rules"),
                       QString::fromUtf8(QJsonDocument(rules).toJson(QJsonDocument::Compact)));
        db->setSetting(QStringLiteral("director/wide"), uiRowScene(w, f.number(1)));
        db->setSetting(QStringLiteral("director/min"), kDirectorMinSeconds);
    }
    DirectorWindow *window = w.automation()->directorWindow();
    if (!window)
        return;
    window->reload();
    window->setMode(f.number(0));
    w.openToolWindow(window);
}

void directorKeys(MainWindow &w, const QString &value)
{
    auto *onOff = w.findChild<QPushButton *>(QStringLiteral("directorOnOff"));
    auto *key = w.findChild<QPushButton *>(QStringLiteral("directorKey"));
    if (!onOff || !key)
        return;
    const QPixmap first = onOff->grab();
    const QPixmap second = key->grab();
    QImage sheet(first.width() + kKeysGap + second.width(), first.height(), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::black);
    {
        QPainter p(&sheet);
        p.drawPixmap(0, 0, first);
        p.drawPixmap(first.width() + kKeysGap, 0, second);
    }
    saveUiPicture(sheet, value);
}

QPushButton *aiAudioKey(MainWindow &w)
{
    return w.findChild<QPushButton *>(QStringLiteral("aiAudioKey"));
}

} // namespace

int uiTestSignalBlocks(int seconds)
{
    return seconds > 0 ? seconds * 10 : 0;
}

void uiTestSignalBlock(int block, std::vector<float> &samples)
{
    constexpr double kStep = 6264.3357512580415 / 48000.0; // 997 Hz at 48 kHz
    constexpr double kLevel = 0.1;                         // -20 dB full scale
    constexpr int kBurstBlock = 50;
    constexpr int kBurstSamples = 400;
    constexpr int kDropBlock = 80;
    constexpr int kDropFirst = 1000;
    constexpr int kDropSamples = 480;
    samples.resize(size_t(kUiTestSignalFrames) * 2);
    const qint64 first = qint64(block) * kUiTestSignalFrames;
    for (int i = 0; i < kUiTestSignalFrames; ++i) {
        const double sine = std::sin(double(first + i) * kStep);
        float v = float(sine * kLevel);
        if (block == kBurstBlock && i < kBurstSamples)
            v = sine > 0 ? 1.0f : -1.0f;
        if (block == kDropBlock && i >= kDropFirst && i < kDropFirst + kDropSamples)
            v = 0.0f;
        samples[size_t(i) * 2] = v;
        samples[size_t(i) * 2 + 1] = v;
    }
}

void addUiTestSoundCommands(UiTestCommands &table)
{
    table.add(Group::Chained2, QStringLiteral("soundfeed="), feedSound);
    table.add(Group::Chained2, QStringLiteral("mixsave="), [](MainWindow &w, const QString &value) {
        if (MixerToolsWindow *tools = w.soundDesk()->mixerTools())
            tools->saveSnapshot(value);
    });
    table.add(Group::Chained2, QStringLiteral("mixrecall="), [](MainWindow &w, const QString &value) {
        if (MixerToolsWindow *tools = w.soundDesk()->mixerTools())
            tools->recallSnapshot(value);
    });
    table.add(Group::Chained2, QStringLiteral("mixbind="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        MixerToolsWindow *tools = w.soundDesk()->mixerTools();
        const qint64 scene = uiRowScene(w, f.number(0));
        if (tools && scene != 0)
            tools->bindSceneSnapshot(scene, f.text(1));
    });
    table.add(Group::Chained2, QStringLiteral("mixlevel="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        const QString key = f.text(0);
        w.soundDesk()->setChannelGain(key, f.real(1), w.soundDesk()->channelGains().value(key).muted);
    });
    table.add(Group::Chained2, QStringLiteral("mixpic="), [](MainWindow &w, const QString &value) {
        MixerToolsWindow *tools = w.soundDesk()->mixerTools();
        if (!tools)
            return;
        const UiFields f(value);
        w.openToolWindow(tools);
        tools->showTab(f.number(0));
        saveUiWindowPicture(tools, f.text(1));
    });
    table.add(Group::Chained2, QStringLiteral("gainreport="), gainReport);
    table.add(Group::Chained2, QStringLiteral("masterpic="), [](MainWindow &w, const QString &value) {
        QWidget *master = w.toolWindows()->window(QStringLiteral("masterControl"));
        if (!master)
            return;
        w.openToolWindow(master);
        saveUiWindowPicture(master, value);
    });

    table.add(Group::Chained2, QStringLiteral("asrunsave="), [](MainWindow &w, const QString &value) {
        w.toolWindows()->runWindowCommand(QStringLiteral("asrunsave=") + value);
    });

    table.add(Group::Chained3, QStringLiteral("masterauto="), [](MainWindow &w, const QString &value) {
        if (AudioMixerPanel *panel = w.soundDesk()->mixerPanel())
            emit panel->masterLevelChanged(uiFlag(value));
    });
    table.add(Group::Chained3, QStringLiteral("voice="), [](MainWindow &w, const QString &value) {
        const UiFields f(value);
        w.automation()->setTestVoiceLevel(f.text(0), float(f.real(1)));
    });
    table.add(Group::Chained3, QStringLiteral("surround="), [](MainWindow &w, const QString &value) {
        SurroundWindow *surround = w.soundDesk()->surroundWindow();
        if (!surround)
            return;
        const UiFields f(value);
        surround->setFormat(f.number(0)); // refused on air; the record box is set all the same
        if (f.has(1))
            if (auto *record = surround->findChild<QCheckBox *>(QStringLiteral("surroundRecord")))
                record->setChecked(f.text(1) == QLatin1String("1"));
    });
    table.add(Group::Chained3, QStringLiteral("surpan="), surroundPan);
    table.add(Group::Chained3, QStringLiteral("surwin="), [](MainWindow &w, const QString &value) {
        if (SurroundWindow *surround = w.soundDesk()->surroundWindow()) {
            w.openToolWindow(surround);
            saveUiWindowPicture(surround, value);
        }
    });
    table.add(Group::Chained3, QStringLiteral("surassign"), [](MainWindow &w, const QString &) {
        if (SurroundWindow *surround = w.soundDesk()->surroundWindow())
            logEvent(LogLevel::Info, QStringLiteral("audio"),
                     QStringLiteral("Surround: %1 device channels assigned").arg(surround->assignDeviceChannels()));
    });
    table.add(Group::Chained3, QStringLiteral("aiaudio"), [](MainWindow &w, const QString &) {
        if (QPushButton *key = aiAudioKey(w))
            key->click();
    });
    table.add(Group::Chained3, QStringLiteral("aikey="),
              [](MainWindow &w, const QString &value) { saveUiWindowPicture(aiAudioKey(w), value); });
    table.add(Group::Chained3, QStringLiteral("syspanel="), [](MainWindow &w, const QString &value) {
        if (QPushButton *key = aiAudioKey(w))
            saveUiWindowPicture(key->parentWidget(), value);
    });
    table.add(Group::Chained3, QStringLiteral("director="), director);
    table.add(Group::Chained3, QStringLiteral("dironoff"), [](MainWindow &w, const QString &) {
        if (auto *button = w.findChild<QPushButton *>(QStringLiteral("directorOnOff")))
            button->click();
    });
    table.add(Group::Chained3, QStringLiteral("dirkeys="), directorKeys);
    table.add(Group::Chained3, QStringLiteral("dirwin="), [](MainWindow &w, const QString &value) {
        DirectorWindow *window = w.automation()->directorWindow();
        if (!window)
            return;
        w.openToolWindow(window);
        QCoreApplication::processEvents();
        saveUiWindowPicture(window, value);
    });
}
