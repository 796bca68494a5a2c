/*
 * Reads and writes design codes, the JSON recipe of a design clip. The path in is load, then
 * parse, then fromJson: load limits the file size, parse checks format and version, and fromJson
 * cuts the known fields to their limits. The path out is save, then toJson. The private m_rest
 * carries the whole object as read, so toJson can lay the known fields over it and hand back the
 * others as they came. load also edits the layers inside m_rest, since picture paths are kept
 * nowhere else.
 */
#include "editor/library/designcode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <algorithm>

namespace editor {

namespace {

constexpr int kMaxName = 120;
constexpr int kMaxKind = 20;
constexpr int kMaxWordKey = 20;
constexpr int kMaxWord = 200;
constexpr double kMinLength = 0.5;
constexpr double kMaxLength = 600.0;

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::DesignCode", text);
}

} // namespace

DesignCode DesignCode::fromJson(const QJsonObject &o)
{
    DesignCode c;
    // The whole object is kept, not only the unknown fields. A stale "name" or "words" in here
    // does no harm, because toJson overwrites each field this reader knows.
    c.m_rest = o;
    c.name = o.value(QStringLiteral("name")).toString().left(kMaxName);
    c.kind = o.value(QStringLiteral("kind")).toString(QStringLiteral("title")).left(kMaxKind);
    // A missing or non-numeric length gives 5.0; 0 becomes 0.5 and 900 becomes 600.
    c.length = std::clamp(o.value(QStringLiteral("length")).toDouble(5.0), kMinLength, kMaxLength);
    const QJsonObject words = o.value(QStringLiteral("words")).toObject();
    // The limit tests the size of the map, not the entries visited. Two keys alike in their first
    // 20 characters share one slot, and the later one wins.
    for (auto it = words.begin(); it != words.end() && c.words.size() < kMaxWords; ++it)
        c.words.insert(it.key().left(kMaxWordKey), it->toString().left(kMaxWord));
    return c;
}

QJsonObject DesignCode::toJson(const DesignCode &code)
{
    QJsonObject o = code.m_rest;
    o.insert(QStringLiteral("format"), QLatin1String(kFormat));
    o.insert(QStringLiteral("version"), kVersion);
    o.insert(QStringLiteral("name"), code.name);
    o.insert(QStringLiteral("kind"), code.kind);
    o.insert(QStringLiteral("length"), code.length);
    // Built afresh from the map, so a word removed from the map does not come back from m_rest.
    QJsonObject words;
    for (auto it = code.words.begin(); it != code.words.end(); ++it)
        words.insert(it.key(), it.value());
    o.insert(QStringLiteral("words"), words);
    if (!o.value(QStringLiteral("layers")).isArray())
        o.insert(QStringLiteral("layers"), QJsonArray());
    return o;
}

bool DesignCode::parse(const QByteArray &bytes, DesignCode *code, QString *why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject o = doc.object();
    if (doc.isObject() && o.value(QStringLiteral("format")).toString() == QLatin1String(kFormat)) {
        // A missing version counts as 1 and is accepted; 2 or more is refused before *code is
        // touched.
        if (o.value(QStringLiteral("version")).toInt(kVersion) >= 2) {
            if (why)
                *why = tr("This design code was made by a newer JORV Editor; update the editor to open it.");
            return false;
        }
        DesignCode read = fromJson(o);
        if (read.name.isEmpty())
            read.name = tr("Design");
        *code = read;
        return true;
    }
    if (why) {
        *why = error.error != QJsonParseError::NoError
            ? tr("This design code cannot be read: %1 (at character %2).").arg(error.errorString()).arg(error.offset)
            : tr("This is not an JORV design code (.jvcode).");
    }
    return false;
}

bool DesignCode::load(const QString &path, DesignCode *code, QString *why)
{
    QFile f(path);
    // isFile() keeps folders out, and the size is tested before anything is read into memory.
    if (!QFileInfo(path).isFile() || f.size() > kMaxFileBytes || !f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = tr("The file could not be read.");
        return false;
    }
    DesignCode read;
    if (!parse(f.read(kMaxFileBytes + 1), &read, why))
        return false;
    // Pictures named beside the file stay found wherever the clip is opened.
    const QDir folder = QFileInfo(path).absoluteDir();
    QJsonArray layers = read.m_rest.value(QStringLiteral("layers")).toArray();
    for (qsizetype i = 0; i < layers.size(); ++i) {
        QJsonObject layer = layers.at(i).toObject();
        const QString image = layer.value(QStringLiteral("image")).toString();
        // An entry that is no object turns into an empty one above, so its image is empty and it
        // is left as it is.
        if (image.isEmpty() || !QDir::isRelativePath(image) || !layers.at(i).isObject())
            continue;
        // With the file in /a/b, "../p.png" becomes "/a/p.png".
        layer.insert(QStringLiteral("image"), QDir::cleanPath(folder.absoluteFilePath(image)));
        layers[i] = layer;
    }
    if (read.m_rest.contains(QStringLiteral("layers")))
        read.m_rest.insert(QStringLiteral("layers"), layers);
    *code = read;
    return true;
}

bool DesignCode::save(const DesignCode &code, const QString &path, QString *why)
{
    const QByteArray bytes = QJsonDocument(toJson(code)).toJson(QJsonDocument::Indented);
    // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier file at
    // that path whole.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (why)
            *why = tr("The file could not be written: %1").arg(f.errorString());
        return false;
    }
    return true;
}

QString DesignCode::kindName(const QString &kind)
{
    if (kind == QLatin1String("intro"))
        return tr("Intro");
    if (kind == QLatin1String("lower"))
        return tr("Lower third");
    if (kind == QLatin1String("outro"))
        return tr("Ending");
    // Any other kind, "title" included, is shown as a title; the stored kind itself is not
    // changed.
    return tr("Title");
}

} // namespace editor
