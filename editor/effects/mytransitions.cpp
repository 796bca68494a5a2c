/*
 * Keeps the user's saved transitions as one JSON array on disk and as a cached list in memory. The
 * public methods take the mutex and leave the work to the Locked ones, which expect it held; the
 * mutex is not recursive, so a Locked method must not call a public one. The file is read on the
 * first use after setFile. Each edit copies the cached list, changes the copy and passes it to
 * saveLocked, which writes the whole file anew.
 */
#include "editor/effects/mytransitions.h"

#include "common/openfailure.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

namespace editor {

namespace {

const QLatin1String kCustomPrefix("custom:");

QString groupLabel()
{
    // The macro only marks the text for the translation tools, so the entry holds the untranslated
    // source text.
    return QStringLiteral(QT_TRANSLATE_NOOP("editor::Transitions", "My transitions"));
}

TransitionEntry entryFrom(const QJsonObject &o)
{
    // Missing or wrongly typed fields come out as empty values rather than errors; keeps() then
    // decides whether the entry counts.
    TransitionEntry e;
    e.id = o.value(QLatin1String("id")).toString();
    e.transition = Transition::fromJson(o.value(QLatin1String("transition")).toObject());
    // The name inside the transition wins over the outer one, and both are then made the same.
    const QString name = e.transition.name.isEmpty() ? o.value(QLatin1String("name")).toString() : e.transition.name;
    e.name = name;
    e.transition.name = name;
    e.group = groupLabel();
    return e;
}

// Any id the file holds is the entry's: one written by another copy of the
// editor, an older one or by hand is kept, and saved back as it came.
bool keeps(const TransitionEntry &e)
{
    // Tested on load and again before a write, so an entry failing it reaches neither the cached
    // list nor the file.
    return !e.id.isEmpty() && !e.transition.kind.isEmpty();
}

} // namespace

void MyTransitionsStore::setFile(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_path = path;
    // An empty optional means not read yet, unlike a list that was read and holds nothing.
    m_list.reset();
    m_error.clear();
    m_keepFile = false;
    ++m_revision;
}

QString MyTransitionsStore::file() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

// Stays empty after setFile until something makes the list be read.
QString MyTransitionsStore::error() const
{
    QMutexLocker lock(&m_mutex);
    return m_error;
}

QList<TransitionEntry> MyTransitionsStore::entries()
{
    QMutexLocker lock(&m_mutex);
    return entriesLocked();
}

QList<TransitionEntry> MyTransitionsStore::entriesLocked()
{
    if (m_list)
        return *m_list;
    // Set before anything can fail, so a missing or bad file gives an empty list and is not tried
    // again on every call.
    m_list.emplace();
    if (m_path.isEmpty())
        return *m_list;
    const QFileInfo info(m_path);
    if (!info.exists())
        return *m_list;

    QString problem;
    QJsonDocument doc;
    QFile f(m_path);
    if (!info.isFile()) {
        problem = QCoreApplication::translate("editor::Transitions", "%1 is not a regular file.").arg(m_path);
    } else if (info.size() > kMaxFileBytes) {
        problem = QCoreApplication::translate("editor::Transitions", "%1 is larger than 4 MiB.").arg(m_path);
    } else if (!f.open(QIODevice::ReadOnly)) {
        problem = QCoreApplication::translate("editor::Transitions", "%1 cannot be read: %2")
                      .arg(m_path, OpenFailure::reason(f, OpenFailure::Way::Read));
    } else {
        QJsonParseError parse;
        // The size was taken before opening; this bounds the read even if the file has grown
        // since.
        doc = QJsonDocument::fromJson(f.read(kMaxFileBytes + 1), &parse);
        f.close();
        if (parse.error != QJsonParseError::NoError)
            problem = QCoreApplication::translate("editor::Transitions", "%1 is not valid JSON: %2")
                          .arg(m_path, parse.errorString());
        else if (!doc.isArray())
            problem = QCoreApplication::translate("editor::Transitions", "%1 does not hold a list.").arg(m_path);
    }
    if (!problem.isEmpty()) {
        // Set aside so the next save starts afresh without losing what the user had.
        const QString aside = m_path + QStringLiteral(".bad");
        // QFile::rename does not replace an existing file, so an earlier set-aside copy has to go
        // first.
        QFile::remove(aside);
        if (info.isFile() && QFile::rename(m_path, aside)) {
            problem += QLatin1Char(' ')
                + QCoreApplication::translate("editor::Transitions", "It was moved to %1.").arg(aside);
        } else {
            m_keepFile = true;
        }
        m_error = problem;
        return *m_list;
    }
    for (const QJsonValue &v : doc.array()) {
        // An array element that is no object becomes an empty one, and is skipped for want of an
        // id.
        const TransitionEntry e = entryFrom(v.toObject());
        if (!keeps(e))
            continue;
        // Only usable entries count: with 1000 kept, the next usable one sets the error and ends
        // the loop.
        if (m_list->size() >= kMaxEntries) {
            m_error = QCoreApplication::translate("editor::Transitions", "%1 holds more than %2 transitions; the rest were left out.")
                          .arg(m_path)
                          .arg(kMaxEntries);
            break;
        }
        m_list->append(e);
    }
    return *m_list;
}

bool MyTransitionsStore::save(const QList<TransitionEntry> &list, QString *why)
{
    QMutexLocker lock(&m_mutex);
    return saveLocked(list, why);
}

bool MyTransitionsStore::saveLocked(QList<TransitionEntry> list, QString *why)
{
    // Done before the count below, so unusable entries do not use up the limit.
    list.removeIf([](const TransitionEntry &e) { return !keeps(e); });
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    QString problem;
    QByteArray bytes;
    if (list.size() > kMaxEntries) {
        problem = QCoreApplication::translate("editor::Transitions", "At most %1 transitions can be kept.").arg(kMaxEntries);
    } else {
        QJsonArray array;
        for (const TransitionEntry &e : std::as_const(list)) {
            QJsonObject o;
            o.insert(QStringLiteral("id"), e.id);
            o.insert(QStringLiteral("name"), e.name);
            o.insert(QStringLiteral("transition"), Transition::toJson(e.transition));
            array.append(o);
        }
        bytes = QJsonDocument(array).toJson(QJsonDocument::Indented);
        // Measured on the finished text, indentation included, with the same limit as the read, so
        // a file written here is not refused for its size later.
        if (bytes.size() > kMaxFileBytes)
            problem = QCoreApplication::translate("editor::Transitions", "The transitions take more than 4 MiB.");
    }
    if (problem.isEmpty()) {
        if (m_path.isEmpty()) {
            problem = QCoreApplication::translate("editor::Transitions", "No file is set for My transitions.");
        } else if (m_keepFile) {
            problem = QCoreApplication::translate("editor::Transitions", "%1 could not be read or set aside, so it is not replaced.")
                          .arg(m_path);
        } else {
            // QSaveFile writes to a temporary file and replaces the real one on commit, so a
            // failed write leaves the old contents in place.
            QSaveFile f(m_path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
                problem = QCoreApplication::translate("editor::Transitions", "%1 cannot be written: %2")
                              .arg(m_path, OpenFailure::reason(f, OpenFailure::Way::Write));
        }
    }
    // A failed write still updates memory, but a list over the limit does not: adding to 1000
    // entries makes 1001, and the cached 1000 stay.
    if (list.size() <= kMaxEntries)
        m_list = list;
    ++m_revision;
    return problem.isEmpty() ? true : fail(problem);
}

bool MyTransitionsStore::add(const QString &name, const Transition &transition, QString *why)
{
    QMutexLocker lock(&m_mutex);
    // Loads the file first if need be, so the new entry joins the stored ones instead of replacing
    // them.
    QList<TransitionEntry> list = entriesLocked();
    TransitionEntry e;
    e.id = kCustomPrefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.name = name;
    e.transition = transition;
    e.transition.name = name;
    list.append(e);
    return saveLocked(list, why);
}

bool MyTransitionsStore::remove(const QString &id, QString *why)
{
    QMutexLocker lock(&m_mutex);
    QList<TransitionEntry> list = entriesLocked();
    // An id that matches nothing still leads to a save, and the result tells only whether that
    // save worked.
    list.removeIf([&id](const TransitionEntry &e) { return e.id == id; });
    return saveLocked(list, why);
}

bool MyTransitionsStore::rename(const QString &id, const QString &name, QString *why)
{
    QMutexLocker lock(&m_mutex);
    QList<TransitionEntry> list = entriesLocked();
    const auto entry = std::find_if(list.begin(), list.end(), [&id](const TransitionEntry &e) { return e.id == id; });
    if (entry == list.end())
        return false;
    entry->name = name;
    // Both names change together, since entryFrom prefers the transition's own on the next load.
    entry->transition.name = name;
    entry->nameParts.clear();
    return saveLocked(list, why);
}

namespace Transitions {

QString defaultId()
{
    return QStringLiteral("zoomIn-0-10");
}

} // namespace Transitions

} // namespace editor
