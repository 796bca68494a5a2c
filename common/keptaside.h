#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Where a kept-aside copy goes: "<stem>-<yyyyMMdd-HHmmss>.<suffix>" in folder.
QString asidePath(const QString &folder, const QString &stem, const QString &suffix, const QDateTime &when);

// Bytes a store could not read, kept in a dated file in folder before its next
// save replaces them, so that nothing the user had is lost unseen. Returns the path written, or an
// empty string with *why set.
QString keepAside(const QString &folder, const QString &stem, const QString &suffix, const QDateTime &when,
                  const QByteArray &bytes, QString *why = nullptr);
