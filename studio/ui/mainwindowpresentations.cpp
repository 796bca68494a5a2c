// A presentation turned into slide pictures in the background and added as
// a slideshow to the scene that was selected when it began.
#include "studio/ui/mainwindow.h"

#include "studio/app/database.h"
#include "studio/app/presentations.h"
#include "studio/model/studiocontext.h"
#include "studio/ui/sourcelooks.h"
#include "studio/ui/sourceswindow.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>

// Asks for a presentation, has it converted in the background and adds the resulting pictures as a
// slideshow source. Everything after the start happens in the handler of the converter's finished
// signal, which gets the scene id, folder and name through its captures. If no pictures came out,
// the folder is removed and the user is told how to do it by hand.
void MainWindow::addPresentation()
{
    const Scene *scene = m_sceneState->selectedScene();
    if (!scene)
        return;
    // Kept as an id because the selection can change during the file dialog and the conversion.
    const qint64 sceneId = scene->id;
    const QString file = askOpenFile(tr("Choose a presentation"), tr("Presentations (*.pptx *.ppt *.ppsx *.pps)"));
    if (file.isEmpty())
        return;
    const QString base = QFileInfo(file).completeBaseName();
    // The milliseconds keep two conversions of one file apart: talk.pptx at 5000 goes to
    // slides/talk-5000.
    const QString folder =
        QDir(m_database->folder())
            .filePath(QStringLiteral("slides/%1-%2").arg(base).arg(m_context->clock().localNow().toMSecsSinceEpoch()));
    if (!QDir().mkpath(folder))
        return;

    auto *converter = new PresentationConverter(file, folder, this);
    // The range 0 to 0 shows activity without a percentage.
    auto *busy = new QProgressDialog(tr("The office suite is turning the slides into pictures..."), QString(), 0, 0,
                                     m_sourcesWindow);
    busy->setObjectName(QStringLiteral("presentationBusy"));
    busy->setCancelButton(nullptr);
    busy->setWindowModality(Qt::WindowModal);
    busy->setMinimumDuration(0);
    busy->show();
    // The dialog belongs to the sources window and can be destroyed with it; the guarded pointer
    // then reads null.
    const QPointer<QProgressDialog> dialog(busy);
    connect(converter, &PresentationConverter::finished, this, [this, converter, dialog, folder, sceneId, base] {
        converter->deleteLater();
        if (dialog)
            dialog->deleteLater();
        // Success is judged by the pictures in the folder; one is enough.
        if (!Slides::list(folder).isEmpty()) {
            Source slides;
            slides.kind = int(SourceKind::Slideshow);
            slides.name = base;
            slides.path = folder;
            slides.text = QStringLiteral("0"); // slides change only by hand
            m_database->addSource(sceneId, slides);
            contentEnding(0);
            return;
        }
        QDir(folder).removeRecursively();
        const QString failure = converter->failure();
        tellContent(true, tr("Presentation"),
                    tr("The slides could not be turned into pictures.%1\n\nWithout it: in your presentation program, "
                       "save the slides as pictures (PNG) into a folder, then add a Slideshow from that folder and set "
                       "Each picture to By hand.")
                        .arg(failure.isEmpty() ? QString() : QLatin1Char(' ') + failure));
    });
    // Started last, so that finished cannot be emitted before its handler is connected.
    converter->start();
}
