/*
 * Defines the logging categories the libraries write through and cuts a category's name down to
 * the short area word.
 */
#include "common/logcategories.h"

Q_LOGGING_CATEGORY(lcCommon, "jorv.common")
Q_LOGGING_CATEGORY(lcStudioApp, "jorv.studio.app")
Q_LOGGING_CATEGORY(lcStudioModel, "jorv.studio.model")
Q_LOGGING_CATEGORY(lcStudioAudio, "jorv.studio.audio")
Q_LOGGING_CATEGORY(lcStudioSources, "jorv.studio.sources")
Q_LOGGING_CATEGORY(lcStudioEngine, "jorv.studio.engine")
Q_LOGGING_CATEGORY(lcStudioUi, "jorv.studio.ui")
Q_LOGGING_CATEGORY(lcEditorApp, "jorv.editor.app")
Q_LOGGING_CATEGORY(lcEditorModel, "jorv.editor.model")
Q_LOGGING_CATEGORY(lcEditorCatalog, "jorv.editor.catalog")
Q_LOGGING_CATEGORY(lcEditorRender, "jorv.editor.render")
Q_LOGGING_CATEGORY(lcEditorUi, "jorv.editor.ui")
Q_LOGGING_CATEGORY(lcMarketplace, "jorv.marketplace")

QString logAreaOfCategory(const char *category)
{
    const QString name = QString::fromLatin1(category);
    if (!name.startsWith(QLatin1String("jorv.")))
        return name;
    // Index -1 counts from the right, so a name without a program part works too: "jorv.common"
    // gives "common".
    return name.section(QLatin1Char('.'), -1);
}
