// The user guide, the feature list, the about box and the system requirements.
#include "editor/ui/editorwindow.h"

#include "editor/ui/featurelist.h"
#include "editor/ui/helpwindows.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace editor {

// Returns the text of the guide page, not a path; an empty string means that no page could be
// read.
QString EditorWindow::manualPath() const
{
    const QString program = m_programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_programFolder;
    const QString language = qApp->property("uiLanguage").toString();
    QStringList codes;
    // The language of the interface comes first and English is the fallback, listed once if it is
    // both.
    if (!language.isEmpty())
        codes << language;
    if (language != QLatin1String("en"))
        codes << QStringLiteral("en");
    // Language goes before folder. With "de" both folders are tried for de.html before either is
    // tried for en.html.
    for (const QString &code : std::as_const(codes)) {
        for (const char *folder : {"/manual/", "/../docs/manual/"}) {
            QFile f(program + QLatin1String(folder) + code + QStringLiteral(".html"));
            if (f.open(QIODevice::ReadOnly))
                return QString::fromUtf8(f.readAll());
        }
    }
    return {};
}

void EditorWindow::showUserGuide()
{
    // The list is made once and then reused, so the guide is read only at the first opening; a
    // failed read is tried again next time.
    if (!m_featureList) {
        const QString guide = manualPath();
        if (guide.isEmpty()) {
            showStatus(tr("The user guide is not beside the program; it comes with the installed editor"));
            return;
        }
        m_featureList = new FeatureList(guide, this);
        connect(m_featureList, &FeatureList::guideRequested, this,
                [this](const QString &section) { openUserGuide(section); });
    }
    m_featureList->show();
    m_featureList->raise();
    m_featureList->activateWindow();
}

void EditorWindow::openUserGuide(const QString &section)
{
    const QString guide = manualPath();
    if (guide.isEmpty()) {
        showStatus(tr("The user guide is not beside the program; it comes with the installed editor"));
        return;
    }
    // Lives on the stack, which works because exec() below returns only after the window is
    // closed. That call also runs the event loop in which the timer fires.
    UserGuideWindow window(guide, this);
    // Scrolled once the window has its size, so the heading lands at the top.
    if (!section.isEmpty())
        QTimer::singleShot(0, &window, [&window, section] { window.showSection(section); });
    window.exec();
}

void EditorWindow::showAbout()
{
    const QString version =
        m_context->programVersion().isEmpty() ? QCoreApplication::applicationVersion() : m_context->programVersion();
    AboutDialog about(version, this);
    connect(&about, &AboutDialog::featuresRequested, this, [this, &about] {
        // Closed first, as the modal box would otherwise block the feature list that opens next.
        about.accept();
        showUserGuide();
    });
    connect(&about, &AboutDialog::noticesRequested, this,
            [this] { openBesideProgram(QStringLiteral("THIRD-PARTY-NOTICES.txt")); });
    about.exec();
}

void EditorWindow::showSystemRequirements()
{
    // The measurement is made for the project's folder, or for the data folder while the project
    // is untitled.
    const QString folder = m_files->filePath().isEmpty() ? m_dataFolder : QFileInfo(m_files->filePath()).absolutePath();
    SystemRequirementsDialog dialog(measureMachine(folder), this);
    dialog.exec();
}

} // namespace editor
