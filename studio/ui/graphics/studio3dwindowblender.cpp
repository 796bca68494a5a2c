// Studios from Blender files: Blender runs the conversion script in the
// background, its progress is read line by line, and the result is read
// like any studio file.
#include "studio/ui/graphics/studio3dwindow.h"

#include "studio/graphics/studio3d/blenderimport.h"
#include "studio/graphics/studio3d/studiolibrary.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kError = QStringLiteral("#e8202e");
const QString kScript = QStringLiteral(":/studios/jorv_to_glb.py");

} // namespace

// Only starts the run and returns. Output lines, the end and the time limit come back through
// signals to readConversion(), conversionFinished() and cancelConversion(). A set m_blender means
// a run is under way, and a second call then changes nothing.
void Studio3DWindow::convertBlendFile(const QString &path)
{
    const QString blender = BlenderImport::findBlender();
    if (blender.isEmpty()) {
        setStatus(tr("This .blend file cannot be opened on this computer: save the studio as .glb and choose that "
                     "file."),
                  kError);
        return;
    }
    if (m_blender)
        return;
    // The script, the bake pictures and the output stay in a folder only this
    // user can enter; the studio is put in place only when the run succeeds.
    m_blenderDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/jorv-blender-XXXXXX"));
    if (!m_blenderDir->isValid()) {
        m_blenderDir.reset();
        setStatus(tr("The studio could not be prepared from this file: save it as .glb and choose that file."), kError);
        return;
    }
    QFile::setPermissions(m_blenderDir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString script = m_blenderDir->filePath(QStringLiteral("jorv_to_glb.py"));
    QFile::copy(kScript, script);
    // A file copied out of the Qt resources comes out read-only, so the owner gets the write right
    // back.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner);
    // completeBaseName() drops only the last suffix: "hall.v2.blend" gives "hall.v2.glb".
    const QString output = m_blenderDir->filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".glb"));
    const bool bake = m_bake->isChecked();

    m_bakeSteps = 0;
    m_bakedSteps = 0;
    m_blenderOutput = output;
    m_blender = new QProcess(this);
    m_blender->setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), m_blenderDir->path());
    m_blender->setProcessEnvironment(env);
    connect(m_blender, &QProcess::readyRead, this, &Studio3DWindow::readConversion);
    connect(m_blender, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        // The exit code means nothing after a crash or a kill, so -1 stands in for it and the run
        // cannot count as good.
        conversionFinished(status == QProcess::NormalExit ? exitCode : -1, m_blenderOutput);
    });
    connect(m_blender, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // finished() does not come for a process that never started, so the run is ended from
        // here. After a crash finished() does come, and that error is left to it.
        if (error == QProcess::FailedToStart)
            conversionFinished(-1, m_blenderOutput);
    });
    setStatus(bake ? tr("Preparing the studio and its light...") : tr("Preparing the studio..."), QString());
    m_conversionTimer.setSingleShot(true);
    // The timer is used again for each run. Without this, every run would add one more connection
    // to cancelConversion().
    m_conversionTimer.disconnect();
    connect(&m_conversionTimer, &QTimer::timeout, this, &Studio3DWindow::cancelConversion);
    m_conversionTimer.start(m_conversionLimitMs);
    m_blender->start(blender, BlenderImport::arguments(path, script, output, bake), QIODevice::ReadWrite);
}

void Studio3DWindow::cancelConversion()
{
    if (!m_blender)
        return;
    // The kill makes finished() arrive with a crash status, and conversionFinished() then clears
    // up as after any failed run.
    m_blender->kill();
}

void Studio3DWindow::readConversion()
{
    if (!m_blender)
        return;
    // Only whole lines are taken: half a line waits in the process until its end arrives.
    while (m_blender->canReadLine()) {
        const QString line = QString::fromUtf8(m_blender->readLine()).trimmed();
        BlenderImport::Progress progress{m_bakeSteps, m_bakedSteps};
        const bool baked = progress.read(line);
        m_bakeSteps = progress.steps;
        m_bakedSteps = progress.baked;
        if (baked)
            setStatus(tr("Baking the light: %1 of %2...").arg(m_bakedSteps).arg(m_bakeSteps), QString());
    }
}

void Studio3DWindow::conversionFinished(int exitCode, const QString &output)
{
    if (!m_blender)
        return;
    m_conversionTimer.stop();
    // Reads the lines that came in with the end. It has to run before m_blender is cleared, or
    // readConversion() would return at once.
    readConversion();
    m_blender->disconnect(this);
    // This can run inside a signal of the process itself, so the object is deleted later, from the
    // event loop.
    m_blender->deleteLater();
    m_blender = nullptr;
    QString placed;
    const QString folder = studiosFolder();
    const bool good = exitCode == 0 && QFileInfo(output).isFile() && QFileInfo(output).size() > 0 && !folder.isEmpty()
        && StudioLibrary::importFile(output, folder, &placed, nullptr);
    // The output lies in this folder, so it is removed only after importFile() has read it.
    m_blenderDir.reset();
    if (!good) {
        setStatus(tr("The studio could not be prepared from this file: save it as .glb and choose that file."), kError);
        return;
    }
    loadStudio(placed);
}
