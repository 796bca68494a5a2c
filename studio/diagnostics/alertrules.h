#pragma once

#include <QList>
#include <QString>

#include <array>

// The eleven kinds of alert, each with a rule the operator can switch off
// and, for six of them, a limit; kept in monitoring.json.
enum class AlertKind {
    Dropped,
    Peak,
    Signal,
    Stream,
    Record,
    Heat,
    Disk,
    Load,
    Loudness,
    Silence,
    Picture,
};
constexpr int kAlertKinds = 11;

struct AlertRule
{
    bool on = true;
    double limit = 0;
};

// One row of the rule table: the stored key, the translatable words and the
// limit's spin box (no unit: no limit).
struct AlertKindInfo
{
    const char *key;
    const char *label;
    const char *ruleText;
    const char *unit; // null without a limit
    double minimum, maximum, step;
    int decimals;
    double defaultLimit;
    bool severe; // listed in red and logged as an error
};
const std::array<AlertKindInfo, kAlertKinds> &alertKinds();

struct AlertSettings
{
    std::array<AlertRule, kAlertKinds> rules;
    bool beep = true;
    bool show = true;
};
AlertSettings defaultAlertSettings();
// Reads over what is given member by member; a missing or malformed file keeps it all.
void loadAlertSettings(const QString &path, AlertSettings *settings);
// Replaces the file in one step; false when it could not be written.
bool saveAlertSettings(const QString &path, const AlertSettings &settings);

// The dropped share of the encoder's last seconds from its kept {dropped, frames} totals.
struct DropPair
{
    qint64 dropped = 0;
    qint64 frames = 0;
};
struct DropShare
{
    qint64 dropped = 0;
    double percent = 0;
};
DropShare recentDropShare(const QList<DropPair> &history);
