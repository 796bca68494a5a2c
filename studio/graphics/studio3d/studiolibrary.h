#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QString>
#include <QStringList>

// The studios one can choose: the ready-made ones carried as resources, then
// the user's own ".glb" files in the studios folder.
class StudioLibrary
{
    Q_DECLARE_TR_FUNCTIONS(Studio3DWindow)
public:
    static constexpr int kIconWidth = 224;
    static constexpr int kIconHeight = 126;

    struct BuiltIn
    {
        const char *file;
        const char *description;
        const char *shortLabel;
    };
    static const QList<BuiltIn> &builtIns();
    static QString builtInPath(const BuiltIn &row);
    static QString firstStudioPath();

    // "studios" in the data folder, made (with its parents) on every call;
    // empty without a data folder.
    static QString studiosFolder(const QString &dataFolder);
    // The built-in paths in table order, then the folder's ".glb" files by
    // name without regard to case.
    static QStringList paths(const QString &dataFolder);

    // The library text and the name scenes of the studio carry.
    static QString displayName(const QString &path);
    static QString shortName(const QString &path);

    // The studio seen from its first camera at icon size, kept per path and
    // modification time; null for a model that cannot be read. Safe from any thread.
    static QImage iconImage(const QString &path);

    // Copies a studio file into the folder under its own name through a
    // ".part" file renamed over the old one, so a failed copy leaves the
    // studio of that name as it was. *target gets the new path.
    static bool importFile(const QString &source, const QString &folder, QString *target, QString *why);
};

inline QString studioDisplayName(const QString &path)
{
    return StudioLibrary::displayName(path);
}
inline QString studioShortName(const QString &path)
{
    return StudioLibrary::shortName(path);
}

// The readable name of a court node: its sport word, or the text after the prefix.
QString courtDisplayName(const QString &nodeName);
// The readable name of a part node: side words kept as "left"/"right", numbers dropped.
QString partLabel(const QString &nodeName);
