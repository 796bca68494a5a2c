/*
 * Carries a kind number and its settings unchanged, so that saving gives back exactly what was
 * loaded.
 */
#include "studio/workspace/keptcontent.h"

KeptContent::KeptContent(int kindNumber, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent),
      m_settings(settings)
{
    kind = kindNumber;
}

WorkspaceContent *makeKeptContent(int kind, WorkspaceStudio *, const QJsonObject &settings, QWidget *parent)
{
    return new KeptContent(kind, settings, parent);
}
