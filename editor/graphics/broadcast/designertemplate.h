#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The broadcast designer's template: what a broadcast-graphic clip takes
// from the designer, plus a name; and the user's own templates' file.
namespace editor {

struct DesignerTemplate
{
    QString name;
    int kind = 0;
    QColor colour; // invalid: the kind's own accent
    QString font;  // empty: the default family
    QString text;  // empty: the kind's sample text
    double seconds = 0;

    bool operator==(const DesignerTemplate &o) const = default;
};

// The template of a kind, named after the kind when the name is empty.
DesignerTemplate makeDesignerTemplate(int kind, const QString &name);
// The 29 built-in templates: one per kind, then five variants.
QList<DesignerTemplate> designerPresets();

// My templates of the file, in file order; empty when it does not read.
QList<DesignerTemplate> readBroadcastTemplates(const QString &path);
// Writes the whole list; false when it was not written (the old file stays).
bool writeBroadcastTemplates(const QString &path, const QList<DesignerTemplate> &templates);

} // namespace editor
