#pragma once

#include "studio/model/settingsstore.h"

#include <QHash>
#include <QVariant>

namespace testsupport {

// A settings table kept in memory, for models that store through SettingsStore.
class MemorySettings : public SettingsStore
{
public:
    QVariant setting(const QString &key, const QVariant &defaultValue = QVariant()) const override
    {
        return values.value(key, defaultValue);
    }
    void setSetting(const QString &key, const QVariant &value) override
    {
        values.insert(key, value);
        ++writes[key];
    }
    QHash<QString, QVariant> values;
    QHash<QString, int> writes; // how often each key was written
};

} // namespace testsupport
