// Project files, the recent files and the autosave.
#include "editor/ui/shell/filesarea.h"

#include "editor/app/performancesettings.h"
#include "editor/model/document.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/undoarea.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>

namespace editor {

namespace {
constexpr int kRecentLimit = 10;

// The kinds whose readers come with their own designers.
const char *const kDesignSuffixes[] = {"jvcode", "jvscene", "jvpxf", "jvbps"};

// Editors running at once on one data folder, each with its recovery copy.
constexpr int kMaxCopies = 16;

QString copyFile(const QString &dataFolder, int copy)
{
    return dataFolder
        + (copy == 1 ? QStringLiteral("/autosave.jorvedit") : QStringLiteral("/autosave-%1.jorvedit").arg(copy));
}

// The project file as the copy last saw it: a later write of it changes this.
QString stampOf(const QFileInfo &file)
{
    return QStringLiteral("%1 %2").arg(file.lastModified().toMSecsSinceEpoch()).arg(file.size());
}

QByteArray copyDigest(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QString when(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString copyKey(const QString &name, int copy)
{
    return QStringLiteral("autosave/") + name + (copy == 1 ? QString() : QStringLiteral("-%1").arg(copy));
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo one(a);
    const QFileInfo other(b);
    if (one.absoluteFilePath() == other.absoluteFilePath())
        return true;
    const QString canonical = one.canonicalFilePath();
    return !canonical.isEmpty() && canonical == other.canonicalFilePath();
}

} // namespace

// A crashed run's copy: its bytes, the project it was made from and whether
// it holds work that project's file lacks.
struct FilesArea::LeftCopy
{
    int copy = 0;
    QFileInfo file;
    QByteArray bytes;
    QString path;
    bool newer = true;
};

FilesArea::FilesArea(Services services, Host host)
    : m_services(std::move(services)),
      m_host(std::move(host))
{
    claimCopy();
}

FilesArea::~FilesArea() = default;

int FilesArea::autosaveIntervalMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("JORV_TEST_AUTOSAVE_MS", &ok);
    return ok && ms > 0 ? ms : kAutosaveMs;
}

void FilesArea::claimCopy()
{
    if (m_services.dataFolder.isEmpty())
        return;
    // A copy whose editor is gone (its lock left by a crash) waits to be
    // offered: its number is taken again only once it is gone.
    bool lockable = false;
    for (int n = 1; n <= kMaxCopies; ++n) {
        if (QFileInfo::exists(copyFile(m_services.dataFolder, n)))
            continue;
        auto lock = std::make_unique<QLockFile>(copyFile(m_services.dataFolder, n) + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (lock->tryLock(0)) {
            m_copy = n;
            m_copyLock = std::move(lock);
            m_wroteCopy = false;
            return;
        }
        lockable = lockable || lock->error() == QLockFile::LockFailedError;
    }
    // A folder where no lock can be made keeps the one copy.
    m_copy = lockable ? 0 : 1;
}

bool FilesArea::takeLeftCopy(int n, std::unique_ptr<QLockFile> *lock) const
{
    lock->reset();
    if (m_services.dataFolder.isEmpty() || !QFileInfo(copyFile(m_services.dataFolder, n)).isFile())
        return false;
    if (n == m_copy)
        return !m_wroteCopy;
    auto taken = std::make_unique<QLockFile>(copyFile(m_services.dataFolder, n) + QStringLiteral(".lock"));
    taken->setStaleLockTime(0);
    if (taken->tryLock(0)) {
        *lock = std::move(taken);
        return true;
    }
    // Held by a running editor; a folder that takes no locks has only left copies.
    return taken->error() != QLockFile::LockFailedError;
}

void FilesArea::dropCopy(int n)
{
    QFile::remove(copyFile(m_services.dataFolder, n));
    m_services.settings->remove(copyKey(QStringLiteral("copy"), n));
    m_services.settings->sync();
    if (n == m_copy)
        m_wroteCopy = false;
}

QString FilesArea::projectFolder() const
{
    return m_filePath.isEmpty() ? QString() : QFileInfo(m_filePath).absolutePath();
}

bool FilesArea::askSave()
{
    if (!m_services.undo->isModified())
        return true;
    const int answer = m_host.ask(QStringLiteral("JORV Editor"), tr("Save the changes to this project?"),
                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return save();
    return answer == QMessageBox::Discard;
}

bool FilesArea::save()
{
    if (m_filePath.isEmpty())
        return saveAs();
    if (m_host.mayWrite && !m_host.mayWrite(m_filePath))
        return false;
    QString why;
    if (!writeProjectFile(m_filePath, m_services.undo->project(), why)) {
        m_host.showStatus(tr("The project could not be saved to %1.").arg(QDir::toNativeSeparators(m_filePath)));
        return false;
    }
    // The file now holds all the work: a copy left from before it is older.
    if (m_copy)
        dropCopy(m_copy);
    rememberRecent(m_filePath);
    m_host.updateTitle(false);
    m_host.showStatus(tr("Saved the project"));
    return true;
}

bool FilesArea::saveAs()
{
    QSettings &settings = *m_services.settings;
    const QString folder = settings.value(QStringLiteral("lastProjectFolder"), QDir::homePath()).toString();
    const QString caption = tr("Save project");
    const QString filter = tr("JORV Editor (*.jorvedit)");
    const EditorContext &context = *m_services.context;
    QString path = context.saveFileChooser() ? context.saveFileChooser()(m_services.window, caption, folder, filter)
                                             : QFileDialog::getSaveFileName(m_services.window, caption, folder, filter);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".jorvedit");
    settings.setValue(QStringLiteral("lastProjectFolder"), QFileInfo(path).absolutePath());
    const QString before = m_filePath;
    m_filePath = path;
    if (save())
        return true;
    m_filePath = before;
    return false;
}

bool FilesArea::opensAsProject(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("jorvedit"), Qt::CaseInsensitive) == 0 || isDesignFile(path);
}

bool FilesArea::isDesignFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const char *s : kDesignSuffixes) {
        if (suffix == QLatin1String(s))
            return true;
    }
    return false;
}

// A project file by its name or its first character (projects are JSON), so
// that a damaged project is not called a foreign file.
static bool looksLikeProject(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("jorvedit"), Qt::CaseInsensitive) == 0)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    char first = 0;
    while (file.getChar(&first)) {
        if (!QChar::isSpace(uchar(first)))
            return first == '{';
    }
    return false;
}

bool FilesArea::openProject(const QString &path)
{
    const QFileInfo info(path);
    if (isDesignFile(path)) {
        QString status;
        const bool opened = m_host.openDesign && m_host.openDesign(path, &status);
        if (!status.isEmpty())
            m_host.showStatus(status);
        return opened;
    }
    // Work a crashed run left on this project comes first, however it is opened.
    for (int n = 1; n <= kMaxCopies; ++n) {
        std::unique_ptr<QLockFile> lock;
        if (!takeLeftCopy(n, &lock))
            continue;
        const LeftCopy left = readLeftCopy(n);
        if (left.path.isEmpty() || !samePath(left.path, info.absoluteFilePath()))
            continue;
        if (offerLeftCopy(left, std::move(lock), false) == Offered::Here) {
            rememberRecent(m_filePath);
            m_services.settings->setValue(QStringLiteral("lastProjectFolder"), info.absolutePath());
            return true;
        }
    }
    Project opened;
    QString why;
    DocumentReport report;
    if (!readProjectFile(path, opened, why, &report)) {
        const QString text = looksLikeProject(path)
                                 ? tr("The project could not be read.")
                                 : tr("%1 is not a JORV Editor project, and not a media file the editor can import.")
                                       .arg(info.fileName());
        m_host.showStatus(text);
        m_host.ask(QStringLiteral("JORV Editor"), text, QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    const QString keptOut = keepMedia(opened, info.absoluteFilePath());
    replaceProject(opened, info.absoluteFilePath());
    rememberRecent(m_filePath);
    m_services.settings->setValue(QStringLiteral("lastProjectFolder"), info.absolutePath());
    QStringList missing;
    for (const Media &m : std::as_const(m_services.undo->project().media)) {
        if (m.generator.isEmpty() && !m.path.isEmpty() && !QFileInfo::exists(m.path))
            missing.append(QFileInfo(m.path).fileName());
    }
    if (!keptOut.isEmpty())
        m_host.showStatus(keptOut);
    else if (!missing.isEmpty())
        m_host.showStatus(tr("%n media file(s) are missing or were moved: %1", nullptr, int(missing.size()))
                              .arg(missing.join(QStringLiteral(", "))));
    else if (report.hasWarning())
        m_host.showStatus(report.warning());
    return true;
}

QString FilesArea::keepMedia(Project &project, const QString &path) const
{
    return m_host.keepMedia && !path.isEmpty() ? m_host.keepMedia(project, path) : QString();
}

void FilesArea::replaceProject(const Project &project, const QString &path)
{
    m_services.undo->replace(project);
    m_filePath = path;
    m_host.leaveProject();
    m_host.updateTitle(false);
    m_host.projectChanged();
}

void FilesArea::rememberRecent(const QString &path)
{
    QSettings &settings = *m_services.settings;
    QStringList recent = settings.value(QStringLiteral("recent")).toStringList();
    recent.removeAll(path);
    recent.prepend(path);
    while (recent.size() > kRecentLimit)
        recent.removeLast();
    settings.setValue(QStringLiteral("recent"), recent);
}

QString FilesArea::autosavePath() const
{
    return m_copy ? copyFile(m_services.dataFolder, m_copy) : QString();
}

FilesArea::LeftCopy FilesArea::readLeftCopy(int n) const
{
    LeftCopy left;
    left.copy = n;
    left.file = QFileInfo(copyFile(m_services.dataFolder, n));
    QFile file(left.file.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return left;
    // One more byte than a project may have, so the reader refuses a larger one.
    left.bytes = file.read(MaxProjectDocumentBytes + 1);
    file.close();
    // The record may have been written by another editor since this one read its settings.
    m_services.settings->sync();
    const QSettings &settings = *m_services.settings;
    // What the copy was made from: its record names the project file and how
    // that file was then, and holds only for the copy it was written with; a
    // copy a former version left has only the path and its time to go by.
    const QString recordText = settings.value(copyKey(QStringLiteral("copy"), n)).toString();
    const QJsonObject record = QJsonDocument::fromJson(recordText.toUtf8()).object();
    if (recordText.isEmpty()) {
        left.path = settings.value(copyKey(QStringLiteral("path"), n)).toString();
        const QFileInfo saved(left.path);
        left.newer = left.path.isEmpty() || !saved.isFile() || left.file.lastModified() > saved.lastModified();
    } else if (record.value(QStringLiteral("digest")).toString() == QString::fromLatin1(copyDigest(left.bytes))) {
        left.path = record.value(QStringLiteral("path")).toString();
        const QString stamp = record.value(QStringLiteral("saved")).toString();
        left.newer = left.path.isEmpty() || !QFileInfo(left.path).isFile() || stamp.isEmpty()
            || stamp == stampOf(QFileInfo(left.path));
    }
    return left;
}

FilesArea::Offered FilesArea::offerLeftCopy(const LeftCopy &left, std::unique_ptr<QLockFile> lock, bool elsewhere)
{
    const QFileInfo saved(left.path);
    const bool both = !left.path.isEmpty() && saved.isFile();
    if (!left.newer) {
        // The file was written after the copy was made: it holds the later work.
        dropCopy(left.copy);
        m_host.showStatus(
            tr("The recovery copy from %1 was older than %2, saved at %3, which stays as it is")
                .arg(when(left.file.lastModified()), QDir::toNativeSeparators(left.path), when(saved.lastModified())));
        return Offered::Declined;
    }
    if (elsewhere) {
        // This window holds another recovered project: the copy goes, unlocked,
        // to an editor of its own, which offers it as this one did.
        lock.reset();
        const QString name = left.path.isEmpty() ? tr("an untitled project") : QDir::toNativeSeparators(left.path);
        if (!m_host.openInNewEditor || !m_host.openInNewEditor(left.path)) {
            m_host.showStatus(tr("Another recovery copy, of %1, is kept for the next start.").arg(name));
            return Offered::Declined;
        }
        m_host.showStatus(tr("Another editor closed without saving too: its recovery copy, of %1, is offered in a "
                             "new window.")
                              .arg(name));
        return Offered::Elsewhere;
    }
    const QString question = both
        ? tr("The editor closed without saving last time. Its recovery copy from %1 holds work newer than %2, saved "
             "at %3. Recover that copy?")
              .arg(when(left.file.lastModified()), QDir::toNativeSeparators(left.path), when(saved.lastModified()))
        : tr("The editor closed without saving last time. Its recovery copy is from %1. Recover that project?")
              .arg(when(left.file.lastModified()));
    const int answer =
        m_host.ask(QStringLiteral("JORV Editor"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes) {
        dropCopy(left.copy);
        return Offered::Declined;
    }
    Project recovered;
    QString why;
    if (!readProjectDocument(left.bytes, recovered, why)) {
        m_host.showStatus(tr("The project could not be opened: %1").arg(why));
        return Offered::Declined;
    }
    // The copy is this run's from now on: its autosaves go on where it lies.
    if (left.copy != m_copy) {
        if (m_copy && m_wroteCopy)
            dropCopy(m_copy);
        m_copy = left.copy;
        m_copyLock = std::move(lock);
    }
    m_wroteCopy = true;
    const QString keptOut = keepMedia(recovered, left.path);
    replaceProject(recovered, left.path);
    m_host.updateTitle(true);
    if (!keptOut.isEmpty())
        m_host.showStatus(keptOut);
    return Offered::Here;
}

void FilesArea::recoverAutosave()
{
    bool here = false;
    for (int n = 1; n <= kMaxCopies; ++n) {
        std::unique_ptr<QLockFile> lock;
        if (!takeLeftCopy(n, &lock))
            continue;
        const LeftCopy left = readLeftCopy(n);
        here = offerLeftCopy(left, std::move(lock), here) == Offered::Here || here;
    }
}

void FilesArea::autosave()
{
    if (!m_services.undo->isModified())
        return;
    if (!m_copy)
        claimCopy();
    if (!m_copy)
        return;
    const QByteArray bytes = m_services.undo->project().writeDocument();
    QSettings &settings = *m_services.settings;
    // The record goes first: a crash before the copy is complete leaves a
    // record that fits no copy, and an unplaced copy is never put under a path.
    const QFileInfo saved(m_filePath);
    const QJsonObject record{
        {QStringLiteral("digest"), QString::fromLatin1(copyDigest(bytes))},
        {QStringLiteral("path"), m_filePath},
        {QStringLiteral("saved"), !m_filePath.isEmpty() && saved.isFile() ? stampOf(saved) : QString()}};
    settings.setValue(copyKey(QStringLiteral("copy"), m_copy),
                      QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    settings.sync();
    // Written whole beside the old copy and swapped in only when complete,
    // so a crash mid-write keeps the last recovery copy.
    QSaveFile file(autosavePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(bytes);
    if (!file.commit())
        return;
    m_wroteCopy = true;
    settings.setValue(copyKey(QStringLiteral("path"), m_copy), m_filePath);
    settings.sync();
}

bool FilesArea::keepForEnd()
{
    m_endedBySystem = true;
    if (!m_services.undo->isModified())
        return false;
    autosave();
    return m_wroteCopy;
}

void FilesArea::recentMenu(QMenu *menu)
{
    menu->clear();
    const QStringList recent = m_services.settings->value(QStringLiteral("recent")).toStringList();
    for (const QString &path : recent) {
        menu->addAction(QDir::toNativeSeparators(path), m_services.window, [this, path] {
            if (askSave())
                openProject(path);
        });
    }
    if (recent.isEmpty())
        menu->addAction(tr("Nothing yet"))->setEnabled(false);
}

void FilesArea::warnLowDiskSpace()
{
    if (!m_services.context)
        return;
    const QString exportPath =
        m_services.settings->value(QStringLiteral("lastExportFolder")).toString() + QStringLiteral("/x");
    const QList<FolderSpace> entries = folderSizes(m_services.context->performance(), m_filePath, exportPath);
    const auto low = std::find_if(entries.cbegin(), entries.cend(), [](const FolderSpace &e) { return e.low; });
    if (low == entries.cend())
        return;
    const QString use = low->name == QLatin1String("cache") ? tr("the cache")
        : low->name == QLatin1String("project")             ? tr("the project")
                                                            : tr("exports");
    m_host.showStatus(tr("Little room left on %1 (%2, used for %3): %4 GB free")
                          .arg(low->root, QDir::toNativeSeparators(low->path), use)
                          .arg(double(low->freeMb) / 1024.0, 0, 'f', 1));
}

bool openInNewEditor(const QString &dataFolder, const QString &project)
{
    QStringList arguments{QStringLiteral("--data-dir"), dataFolder, QStringLiteral("--language"),
                          qApp->property("uiLanguage").toString()};
    if (!project.isEmpty())
        arguments.append(project);
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

} // namespace editor
