#include "studio/diagnostics/alertrules.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

const std::array<AlertKindInfo, kAlertKinds> &alertKinds()
{
    static const std::array<AlertKindInfo, kAlertKinds> kinds = {{
        {"dropped", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Dropped frames"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when more frames are dropped than"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "% in 10 s"), 0.1, 50, 0.5, 1, 1.0, false},
        {"peak", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Sound too loud"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when the sound on air goes above"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "dB"), -20, 0, 0.5, 1, -1.0, false},
        {"signal", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Signal lost"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when an input sends no picture for"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "s"), 1, 60, 1, 0, 2, true},
        {"stream", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Broadcast failure"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when a destination or the whole broadcast is lost"), nullptr, 0, 0, 0,
         0, 0, true},
        {"record", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Recording failure"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when a recording fails"), nullptr, 0, 0, 0, 0, 0, true},
        {"heat", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Overheating"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when the computer or graphics card is hotter than"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "°C"), 50, 110, 1, 0, 85, false},
        {"disk", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Little disk space"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when the recording disk has less free than"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "GB"), 1, 1000, 5, 0, 20, false},
        {"load", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Processor overloaded"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when the processor stays above"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "% for 10 s"), 50, 100, 1, 0, 90, false},
        {"loudness", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Loudness off target"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow",
                           "when the broadcast stays 3 LU or more off the loudness target (Sound signal page)"),
         nullptr, 0, 0, 0, 0, 0, false},
        {"silence", QT_TRANSLATE_NOOP("DiagnosticsWindow", "No sound on air"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when the broadcast has no sound for 2 seconds"), nullptr, 0, 0, 0, 0,
         0, false},
        {"picture", QT_TRANSLATE_NOOP("DiagnosticsWindow", "Black or frozen picture"),
         QT_TRANSLATE_NOOP("DiagnosticsWindow", "when a picture on Program or Preview is black or does not move"),
         nullptr, 0, 0, 0, 0, 0, false},
    }};
    return kinds;
}

AlertSettings defaultAlertSettings()
{
    AlertSettings s;
    for (int k = 0; k < kAlertKinds; ++k)
        s.rules[k] = {true, alertKinds()[k].defaultLimit};
    return s;
}

void loadAlertSettings(const QString &path, AlertSettings *settings)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonObject rules = root.value(QLatin1String("rules")).toObject();
    for (int k = 0; k < kAlertKinds; ++k) {
        const QJsonObject rule = rules.value(QLatin1String(alertKinds()[k].key)).toObject();
        if (rule.isEmpty())
            continue;
        AlertRule &r = settings->rules[k];
        r.on = rule.value(QLatin1String("on")).toBool(r.on);
        r.limit = rule.value(QLatin1String("limit")).toDouble(r.limit);
    }
    settings->beep = root.value(QLatin1String("beep")).toBool(settings->beep);
    settings->show = root.value(QLatin1String("show")).toBool(settings->show);
}

bool saveAlertSettings(const QString &path, const AlertSettings &settings)
{
    QJsonObject rules;
    for (int k = 0; k < kAlertKinds; ++k)
        rules.insert(QLatin1String(alertKinds()[k].key),
                     QJsonObject{{QStringLiteral("on"), settings.rules[k].on},
                                 {QStringLiteral("limit"), settings.rules[k].limit}});
    const QJsonObject root{{QStringLiteral("rules"), rules},
                           {QStringLiteral("beep"), settings.beep},
                           {QStringLiteral("show"), settings.show}};
    QSaveFile file(path); // a failed write leaves the old rules whole
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

DropShare recentDropShare(const QList<DropPair> &history)
{
    DropShare s;
    if (history.size() < 2)
        return s;
    s.dropped = history.last().dropped - history.first().dropped;
    const qint64 n = (history.last().frames - history.first().frames) + s.dropped;
    s.percent = n < 1 ? 0.0 : 100.0 * double(s.dropped) / double(n);
    return s;
}
