#pragma once

#include <QString>
#include <QVariant>

// The studio's key/value settings as the engines see them: the database keeps
// them, tests may keep them in memory, and no engine needs SQL to read one.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;
    virtual QVariant setting(const QString &key, const QVariant &defaultValue = QVariant()) const = 0;
    virtual void setSetting(const QString &key, const QVariant &value) = 0;
};
