/*
 * Lists the studios on offer, built-in resources first and then the files of a folder, and gives
 * each a name and an icon. The path is the identity throughout: it decides whether the texts come
 * from the table or from the file name, and icons are cached under it. Importing copies a file
 * beside its target, swaps it in and then drops the cached model. Two free functions turn node
 * names of a model into readable labels.
 */
#include "studio/graphics/studio3d/studiolibrary.h"

#include "common/boundedread.h"
#include "studio/graphics/studio3d/modelcache.h"
#include "studio/graphics/studio3d/software.h"
#include "studio/graphics/studio3d/view.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <cstdio>

namespace {

const QString kBuiltInPrefix = QStringLiteral(":/studios/");

// Compares whole paths, so a user's file named like a built-in one is not taken for it. The
// pointer goes into a static table and stays valid; null means the path is not a built-in one.
const StudioLibrary::BuiltIn *builtInOf(const QString &path)
{
    for (const StudioLibrary::BuiltIn &row : StudioLibrary::builtIns())
        if (path == StudioLibrary::builtInPath(row))
            return &row;
    return nullptr;
}

struct CachedIcon
{
    QDateTime modified;
    QImage image;
};

QMutex g_iconMutex;
QHash<QString, CachedIcon> g_icons;

QImage drawIcon(const QString &path)
{
    QString why;
    const auto model = Studio3D::loadModel(path, &why);
    if (!model)
        return {};
    const QSize size(StudioLibrary::kIconWidth, StudioLibrary::kIconHeight);
    const double aspect = double(size.width()) / size.height();
    Studio3D::View view;
    // A model without cameras is seen through viewAt's default one, with an untouched Setup at
    // time 0.
    if (!model->cameras.isEmpty())
        view = Studio3D::cameraView(*model, model->cameras.first().name, 1, 0.5, 0.5, aspect);
    else
        view = Studio3D::viewAt(*model, Studio3D::Setup(), 1, 0.5, 0.5, aspect, 0, 0);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    std::vector<float> depth;
    Studio3D::renderSoftware(*model, view.viewProjection.constData(), size, {}, out, depth);
    return out;
}

} // namespace

const QList<StudioLibrary::BuiltIn> &StudioLibrary::builtIns()
{
    // Row order is the order on offer, and firstStudioPath needs at least one row. QT_TR_NOOP only
    // marks the texts; tr() translates them when a name is asked for.
    static const QList<BuiltIn> rows{
        {"JORV News Studio", QT_TR_NOOP("JORV News studio (ready-made)"), QT_TR_NOOP("JORV News")},
        {"JORV Talk Show Studio", QT_TR_NOOP("Talk show: two guests facing each other (ready-made)"),
         QT_TR_NOOP("Talk show")},
        {"JORV Link Studio", QT_TR_NOOP("Live link: the presenter talks with someone on a big screen (ready-made)"),
         QT_TR_NOOP("Live link")},
        {"JORV Morning Studio", QT_TR_NOOP("Morning news, with a desk (ready-made)"), QT_TR_NOOP("Morning news")},
        {"JORV Evening Studio", QT_TR_NOOP("Evening news, with a desk (ready-made)"), QT_TR_NOOP("Evening news")},
        {"JORV Stage Studio", QT_TR_NOOP("Stage, presenter standing (ready-made)"), QT_TR_NOOP("Stage")},
        {"JORV Info Wall Studio", QT_TR_NOOP("Screen wall, presenter standing (ready-made)"),
         QT_TR_NOOP("Screen wall")},
        {"JORV Sport Studio", QT_TR_NOOP("Sport, two standing at a table (ready-made)"), QT_TR_NOOP("Sport")},
        {"JORV Court Studio",
         QT_TR_NOOP("Sport arena: a court before a glass desk for two, a giant screen (ready-made)"),
         QT_TR_NOOP("Sport arena")},
        {"JORV Match Studio", QT_TR_NOOP("Sports event: stadium screen, desk for two, analysis screen (ready-made)"),
         QT_TR_NOOP("Match day")},
        {"JORV Game Arena", QT_TR_NOOP("Live gaming: two players, the game on a giant screen (ready-made)"),
         QT_TR_NOOP("Game arena")},
        {"JORV Gaming Room", QT_TR_NOOP("Blogger: game room (ready-made)"), QT_TR_NOOP("Game room")},
        {"JORV Podcast Room", QT_TR_NOOP("Blogger: podcast for two (ready-made)"), QT_TR_NOOP("Podcast")},
        {"JORV Home Room", QT_TR_NOOP("Blogger: cosy room (ready-made)"), QT_TR_NOOP("Cosy room")},
        {"JORV Tech Room", QT_TR_NOOP("Blogger: tech desk (ready-made)"), QT_TR_NOOP("Tech desk")},
    };
    return rows;
}

QString StudioLibrary::builtInPath(const BuiltIn &row)
{
    // The row "JORV News Studio" becomes ":/studios/JORV News Studio.glb", a path into the Qt
    // resources.
    return kBuiltInPrefix + QString::fromLatin1(row.file) + QStringLiteral(".glb");
}

QString StudioLibrary::firstStudioPath()
{
    return builtInPath(builtIns().first());
}

QString StudioLibrary::studiosFolder(const QString &dataFolder)
{
    if (dataFolder.isEmpty())
        return {};
    const QString folder = QDir(dataFolder).filePath(QStringLiteral("studios"));
    QDir().mkpath(folder);
    return folder;
}

QStringList StudioLibrary::paths(const QString &dataFolder)
{
    QStringList out;
    for (const BuiltIn &row : builtIns())
        out.append(builtInPath(row));
    const QString path = studiosFolder(dataFolder);
    const QDir folder(path);
    // The empty path is tested by itself because QDir takes it as the working directory, which
    // would pass exists().
    if (path.isEmpty() || !folder.exists())
        return out;
    for (const QFileInfo &file : folderFiles(path, {QStringLiteral("*.glb")}))
        out.append(folder.filePath(file.fileName()));
    return out;
}

QString StudioLibrary::displayName(const QString &path)
{
    if (const BuiltIn *row = builtInOf(path))
        return tr(row->description);
    // Only the last suffix goes: "My.Set.glb" becomes "My.Set".
    return QFileInfo(path).completeBaseName();
}

QString StudioLibrary::shortName(const QString &path)
{
    if (const BuiltIn *row = builtInOf(path))
        return tr(row->shortLabel);
    return QFileInfo(path).completeBaseName();
}

QImage StudioLibrary::iconImage(const QString &path)
{
    // Read before drawing: if the file is replaced meanwhile, the icon is stored under the old
    // time and the next call draws it again.
    const QDateTime modified = QFileInfo(path).lastModified();
    {
        QMutexLocker lock(&g_iconMutex);
        const auto it = g_icons.constFind(path);
        if (it != g_icons.constEnd() && it->modified == modified)
            return it->image;
    }
    // Drawn without the lock, so a slow studio does not hold up icons already cached. Two threads
    // may draw the same icon; the later insert stays. A null image is kept too, so an unreadable
    // file is not tried again until its time changes.
    const QImage image = drawIcon(path);
    QMutexLocker lock(&g_iconMutex);
    g_icons.insert(path, CachedIcon{modified, image});
    return image;
}

bool StudioLibrary::importFile(const QString &source, const QString &folder, QString *target, QString *why)
{
    const QString to = QDir(folder).filePath(QFileInfo(source).fileName());
    // Kept in the target's folder, since a rename works only within one file system. The ending
    // also keeps it out of the "*.glb" list.
    const QString part = to + QStringLiteral(".part");
    // QFile::copy refuses an existing target, so a leftover of an earlier attempt goes first.
    QFile::remove(part);
    if (!QFile::copy(source, part)) {
        QFile::remove(part);
        if (why)
            *why = tr("The file could not be copied into the studios folder.");
        return false;
    }
    // QFile::copy carries the source's permissions over; without this a private or read-only
    // source would pass them on to the studio.
    QFile(part).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // rename(2) replaces the old file in one step, so a reader sees the old
    // studio or the new one, never a half-written file.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
        QFile::remove(part);
        if (why)
            *why = tr("The file could not be copied into the studios folder.");
        return false;
    }
    // Done after the rename; any earlier, a reader could load the old file into the cache again.
    Studio3D::forgetModel(to);
    if (target)
        *target = to;
    return true;
}

QString courtDisplayName(const QString &nodeName)
{
    static const QString kPrefixText = QStringLiteral("JORV_Court_");
    // The prefix is cut by length alone, so the name must start with it. "JORV_Court_Tennis.001"
    // leaves "Tennis.001", and "tennis" is looked up.
    const QString rest = nodeName.mid(kPrefixText.size());
    const QString word = rest.section(QLatin1Char('.'), 0, 0).toLower();
    static const struct
    {
        const char *word;
        const char *name;
    } kSports[] = {{"basketball", QT_TRANSLATE_NOOP("Studio3DWindow", "Basketball")},
                   {"tennis", QT_TRANSLATE_NOOP("Studio3DWindow", "Tennis")},
                   {"volleyball", QT_TRANSLATE_NOOP("Studio3DWindow", "Volleyball")},
                   {"football", QT_TRANSLATE_NOOP("Studio3DWindow", "Football")},
                   {"handball", QT_TRANSLATE_NOOP("Studio3DWindow", "Handball")},
                   {"hockey", QT_TRANSLATE_NOOP("Studio3DWindow", "Hockey")}};
    for (const auto &sport : kSports)
        if (word == QLatin1String(sport.word))
            return QCoreApplication::translate("Studio3DWindow", sport.name);
    // An unknown sport keeps its case and any text after the dot.
    return rest;
}

QString partLabel(const QString &nodeName)
{
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    QStringList words =
        QString(nodeName).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QStringList taken;
    // Strips side words, "x" and numbers from the end only, up to the first other word.
    // "Lamp_L_02" leaves "Lamp", with L and 02 taken in their old order, and becomes "Lamp left".
    while (!words.isEmpty()) {
        const QString &last = words.last();
        if (last == QLatin1String("L") || last == QLatin1String("R") || last == QLatin1String("x")
            || number.match(last).hasMatch())
            taken.prepend(words.takeLast());
        else
            break;
    }
    // A name made only of such words, like "L_2", is returned whole rather than as an empty label.
    if (words.isEmpty())
        return nodeName;
    // Looked up at run time; without a translation, translate() returns the words unchanged.
    QString label = QCoreApplication::translate("Studio3DWindow", words.join(QLatin1Char(' ')).toUtf8().constData());
    for (const QString &w : std::as_const(taken)) {
        if (w == QLatin1String("L"))
            label += QLatin1Char(' ') + QCoreApplication::translate("Studio3DWindow", "left");
        else if (w == QLatin1String("R"))
            label += QLatin1Char(' ') + QCoreApplication::translate("Studio3DWindow", "right");
    }
    return label.simplified();
}
