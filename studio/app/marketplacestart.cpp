/*
 * Starts the marketplace program that lies beside the editor, or else the editor itself in
 * marketplace mode, both detached from this process. When neither starts, the caller gets a
 * translated sentence naming the folder that was searched.
 */
#include "studio/app/marketplacestart.h"

#include "studio/app/datafolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

bool openStudioMarketplace(QString *why)
{
    return openStudioMarketplace(editorExecutable(), why);
}

bool openStudioMarketplace(const QString &editorProgram, QString *why)
{
    const QFileInfo editor(editorProgram);
    const QString marketplace = editor.dir().filePath(QStringLiteral("JorvMarketplace"));
    if (QFileInfo::exists(marketplace)
        && QProcess::startDetached(marketplace, {QStringLiteral("--for"), QStringLiteral("live")}, QString()))
        return true;
    if (editor.exists() && QProcess::startDetached(editorProgram, {QStringLiteral("--marketplace")}, QString()))
        return true;
    // absolutePath leaves off the program name, so the sentence shows the folder.
    if (why)
        *why = QCoreApplication::translate("MainWindow", "JORV Editor was not found in %1. Reinstall JORV Tremola to add it.")
                   .arg(QDir::toNativeSeparators(editor.absolutePath()));
    return false;
}
