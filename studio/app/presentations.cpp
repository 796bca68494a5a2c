/*
 * Runs two external programs one after the other, without blocking, to get from a presentation to
 * slide pictures. The start launches the office step; when its process ends, stepEnded checks the
 * PDF and launches the page step through the same run. m_step tells stepEnded which of the two has
 * just ended, and m_process holds the one now running. Success and failure both end in finish,
 * which emits the signal at most once.
 */
#include "studio/app/presentations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PresentationConverter", text);
}

QString officeMissing()
{
    return tr("LibreOffice is not installed (its converter soffice was not found). Install LibreOffice Impress "
              "(the package libreoffice-impress).");
}

QString pagesMissing()
{
    return tr("pdftoppm was not found. Install it (the package poppler-utils).");
}

} // namespace

PresentationConverter::PresentationConverter(const QString &presentation, const QString &slideFolder, QObject *parent)
    : QObject(parent),
      m_presentation(presentation),
      m_folder(slideFolder)
{
}

PresentationConverter::~PresentationConverter()
{
    // Disconnecting comes before the kill, so that the end of the process does not call stepEnded
    // on an object being destroyed. The wait is limited to one second.
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished(1000);
    }
}

void PresentationConverter::setPrograms(const QString &office, const QString &pdfToPictures)
{
    m_office = office;
    m_pdfToPictures = pdfToPictures;
}

void PresentationConverter::start()
{
    // The profile lies inside the slide folder; stepEnded removes it once the office process has
    // ended.
    const QString profile = QDir(m_folder).filePath(QStringLiteral(".office-profile"));
    m_step = QStringLiteral("office");
    run(m_office,
        {QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
         QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
         QDir::toNativeSeparators(m_folder), QDir::toNativeSeparators(m_presentation)},
        officeMissing());
}

bool PresentationConverter::run(const QString &program, const QStringList &arguments, const QString &missing)
{
    // An absolute path is taken as it is; any other name is looked up on the search path, which
    // gives an empty string when nothing is found.
    const QString found = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
    if (found.isEmpty() || !QFileInfo(found).isExecutable()) {
        finish(missing);
        return false;
    }
    m_process = new QProcess(this);
    m_process->setProgram(found);
    m_process->setArguments(arguments);
    // Nothing reads what they print.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this, [this](int code) { stepEnded(code); });
    // A process that failed to start never emits finished, so the conversion has to end here.
    // Other errors, such as a crash, still reach stepEnded.
    connect(m_process, &QProcess::errorOccurred, this, [this, program](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(tr("%1 could not start: %2").arg(program, m_process ? m_process->errorString() : QString()));
    });
    m_process->start(QIODevice::ReadOnly);
    return true;
}

void PresentationConverter::stepEnded(int exitCode)
{
    QProcess *process = m_process;
    m_process = nullptr;
    // Deleted later, since this runs inside the process's own signal.
    if (process)
        process->deleteLater();
    if (m_done)
        return;
    if (m_step == QLatin1String("office")) {
        QDir(QDir(m_folder).filePath(QStringLiteral(".office-profile"))).removeRecursively();
        // Only the last suffix is replaced: "talk.v2.odp" gives "talk.v2.pdf".
        const QString pdf =
            QDir(m_folder).filePath(QFileInfo(m_presentation).completeBaseName() + QStringLiteral(".pdf"));
        // An exit code of 0 is not enough; the PDF must also be there.
        if (exitCode != 0 || !QFileInfo::exists(pdf)) {
            finish(tr("LibreOffice could not convert the presentation (exit code %1).").arg(exitCode));
            return;
        }
        m_step = QStringLiteral("pages");
        run(m_pdfToPictures,
            {QStringLiteral("-png"), QStringLiteral("-scale-to-x"), QString::number(kSlideWidth),
             QStringLiteral("-scale-to-y"), QString::number(kSlideHeight), QDir::toNativeSeparators(pdf),
             QDir::toNativeSeparators(QDir(m_folder).filePath(QStringLiteral("slide")))},
            pagesMissing());
        return;
    }
    // The PDF goes whether or not the pages were drawn.
    QFile::remove(QDir(m_folder).filePath(QFileInfo(m_presentation).completeBaseName() + QStringLiteral(".pdf")));
    finish(exitCode == 0 ? QString() : tr("pdftoppm could not draw the slides (exit code %1).").arg(exitCode));
}

void PresentationConverter::finish(const QString &failure)
{
    if (m_done)
        return;
    m_done = true;
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    // Set before the signal, so that a slot can read failure() and finds running() false.
    m_failure = failure;
    emit finished();
}
