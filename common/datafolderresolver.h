#pragma once

#include <QStandardPaths>
#include <QString>

#include <functional>

// How one program finds its data folder. The order is always the same: the
// command-line option, the environment variable, the folder beside the
// program when a probe file can be made there, the user's folder.
struct DataFolderPolicy
{
    QString environmentVariable; // empty: the program reads none
    QString besideName = QStringLiteral("data");
    bool besideMayBeLink = false; // whether a link in the program folder may stand for it
    QStandardPaths::StandardLocation userLocation = QStandardPaths::AppDataLocation;
    // The names the user's folder is made of; empty: the application's own.
    QString organizationName;
    QString applicationName;
    // Called with the folder beside the program when that one is chosen,
    // so older data can be taken over into it.
    std::function<void(const QString &folder)> takeOver;
};

class DataFolderResolver
{
public:
    explicit DataFolderResolver(DataFolderPolicy policy);

    // The data folder, created, absolute, clean and without a trailing
    // separator. Never fails: the user's folder is the last resort.
    QString resolve(const QString &option, const QString &programFolder) const;
    // The same for the running program's folder.
    QString resolve(const QString &option) const;

    // The user's folder of the policy (not created).
    QString userFolder() const;

    // True when a probe file can be created in the folder: made exclusively
    // (an existing name or a link there is never opened) and removed again.
    // A probe left by an earlier run that ended early is replaced.
    static bool isWritableFolder(const QString &folder);

    // The path made absolute against the working folder, cleaned, without a
    // trailing separator.
    static QString cleanAbsolute(const QString &path);

private:
    DataFolderPolicy m_policy;
};
