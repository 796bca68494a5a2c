// Project files, the recent files and the autosave.
#include "editor/ui/shell/filesarea.h"

#include "editor/app/performancesettings.h"
#include "editor/model/document.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/shell/undoarea.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QSaveFile>
#include <QSettings>

#include <algorithm>

namespace editor {

namespace {
constexpr int kRecentLimit = 10;

// The kinds whose readers come with their own designers.
const char *const kDesignSuffixes[] = {"jvcode", "jvscene", "jvpxf", "jvbps"};

} // namespace

FilesArea::FilesArea(Services services, Host host)
    : m_services(std::move(services)),
      m_host(std::move(host))
{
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
    QString why;
    if (!writeProjectFile(m_filePath, m_services.undo->project(), why)) {
        m_host.showStatus(tr("The project could not be saved to %1.").arg(QDir::toNativeSeparators(m_filePath)));
        return false;
    }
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
    replaceProject(opened, info.absoluteFilePath());
    rememberRecent(m_filePath);
    m_services.settings->setValue(QStringLiteral("lastProjectFolder"), info.absolutePath());
    QStringList missing;
    for (const Media &m : std::as_const(m_services.undo->project().media)) {
        if (m.generator.isEmpty() && !m.path.isEmpty() && !QFileInfo::exists(m.path))
            missing.append(QFileInfo(m.path).fileName());
    }
    if (!missing.isEmpty())
        m_host.showStatus(tr("%n media file(s) are missing or were moved: %1", nullptr, int(missing.size()))
                              .arg(missing.join(QStringLiteral(", "))));
    else if (report.hasWarning())
        m_host.showStatus(report.warning());
    return true;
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
    return m_services.dataFolder + QStringLiteral("/autosave.jorvedit");
}

void FilesArea::recoverAutosave()
{
    if (!QFileInfo::exists(autosavePath()))
        return;
    const int answer = m_host.ask(QStringLiteral("JORV Editor"),
                                  tr("The editor closed without saving last time. Recover that project?"),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes) {
        QFile::remove(autosavePath());
        return;
    }
    Project recovered;
    QString why;
    if (!readProjectFile(autosavePath(), recovered, why)) {
        m_host.showStatus(tr("The project could not be opened: %1").arg(why));
        return;
    }
    replaceProject(recovered, m_services.settings->value(QStringLiteral("autosave/path")).toString());
    m_host.updateTitle(true);
}

void FilesArea::autosave()
{
    if (!m_services.undo->isModified())
        return;
    // Written whole beside the old copy and swapped in only when complete,
    // so a crash mid-write keeps the last recovery copy and its path.
    QSaveFile file(autosavePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(m_services.undo->project().writeDocument());
    if (!file.commit())
        return;
    m_services.settings->setValue(QStringLiteral("autosave/path"), m_filePath);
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

} // namespace editor
