// Text designs on the shown title: putting one on, saving it as a file and
// the one edit the design rows make.
#include "editor/ui/effects/effectcontrols.h"

#include "editor/library/mydesigns.h"
#include "editor/graphics/designs/textdesign.h"
#include "editor/model/editorcontext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QListWidget>
#include <QStandardPaths>

namespace editor {

namespace {

// Compared with the whole kind mask for equality, not tested as one bit in it.
constexpr int kTitleMask = 2;
const QString kMotionKind = QStringLiteral("motion");

bool hasKind(const TextDesign &d, const QString &kind)
{
    for (const DesignLayer &l : d.layers) {
        if (l.kind == kind)
            return true;
    }
    return false;
}

} // namespace

void EffectControls::applyTextDesignById(const QString &id)
{
    // Stays empty for an unknown id, and then nothing is applied and no message appears.
    std::optional<TextDesign> found;
    if (m_context && m_context->myDesigns())
        found = m_context->myDesigns()->find(id);
    else
        found = MyDesigns(QString()).find(id);
    if (found)
        applyTextDesign(*found);
}

void EffectControls::applyTextDesign(const TextDesign &chosen)
{
    TextDesign design = chosen;
    // Only the local copy loses its id, before the design goes either to the signal or into the
    // clip.
    design.id.clear();
    if (m_kindMask != kTitleMask || !pictureClip()) {
        emit designTitleRequested(TextDesign::toJson(design));
        return;
    }
    const bool done = editPicture(tr("Text design") + QStringLiteral(": ") + design.name, QString(), [&](Clip &c) {
        // A design without movement of its own keeps the title's.
        if (!hasKind(design, kMotionKind)) {
            // Must run before the clip's design is overwritten below, as the old layers are read
            // from it. Only the motion layers are taken, and they go last: a new design of two
            // layers without motion, put on a title with three layers of which one is motion, ends
            // with 2 + 1 = 3.
            for (const DesignLayer &l : TextDesign::fromJson(c.fx->design).layers) {
                if (l.kind == kMotionKind)
                    design.layers.append(l);
            }
        }
        c.fx->design = TextDesign::toJson(design);
        // A design that names no font leaves the title's font as it was.
        if (!design.font.isEmpty())
            c.fx->font = design.font;
        // The old index may lie past the end of the new layer list, so editing restarts at the
        // first layer.
        m_designLayer = 0;
        return true;
    });
    if (done)
        emit message(tr("Applied: %1").arg(design.name));
}

void EffectControls::saveTextDesign()
{
    const Clip *c = pictureClip();
    if (!c || c->fx->design.isEmpty()) {
        emit message(tr("This title has no design yet: add a layer first"));
        return;
    }
    const QString title = tr("Save the text design");
    TextDesign design = TextDesign::fromJson(c->fx->design);
    QString answer;
    if (!askText(title, tr("Name of the design:"), design.name.isEmpty() ? tr("My design") : design.name, &answer))
        return;
    const QString name = answer.trimmed();
    if (name.isEmpty())
        return;
    design.name = name;
    // The font is read from the title itself, so the saved file carries the one in use now, and
    // applying the design later sets it again.
    design.font = c->fx->font;
    const QString suffix = QLatin1String(TextDesign::kFileSuffix);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString target = askSaveFile(title, folder + QLatin1Char('/') + cleanFileName(name, tr("My design")) + suffix,
                                 tr("JORV text designs (*.jvbps)"));
    if (target.isEmpty())
        return;
    // The test ignores case, so a suffix typed in capitals is not doubled. It comes before the
    // write check, which must see the final path.
    if (!target.endsWith(suffix, Qt::CaseInsensitive))
        target += suffix;
    QString why;
    MyDesigns *mine = m_context ? m_context->myDesigns().get() : nullptr;
    // The write is tried only when the target passes the check; whichever step fails leaves its
    // reason in `why`.
    if (!isWritableTarget(target, &why)
        || !(mine ? mine->saveToMyDesigns(design, target, &why) : TextDesign::write(design, target, &why))) {
        warn(title, why);
        return;
    }
    // Runs only after the file is written, so a failed save leaves the project untouched. Only the
    // name key is replaced; the rest of the stored design stays.
    editPicture(tr("Text design") + QStringLiteral(": ") + name, QString(), [&name](Clip &clip) {
        clip.fx->design.insert(QStringLiteral("name"), name);
        return true;
    });
    emit message(tr("Saved %1: it is also in Presets under My designs").arg(QFileInfo(target).fileName()));
}

int EffectControls::designLayerCount() const
{
    // Found by object name at each call, so the list widget must keep this name or the count is 0.
    const auto *list = findChild<QListWidget *>(QStringLiteral("designLayers"));
    return list ? list->count() : 0;
}

bool EffectControls::editDesign(const std::function<void(TextDesign &)> &change, const QString &what,
                                const QString &mergeKey)
{
    // While a refresh fills the rows, their change signals must not come back as edits.
    if (m_filling)
        return false;
    return editPicture(what, mergeKey, [&](Clip &c) {
        TextDesign design = TextDesign::fromJson(c.fx->design);
        if (design.name.isEmpty())
            design.name = tr("My design");
        change(design);
        // A design left empty is stored as an empty object, the state saveTextDesign() takes as
        // having no design.
        const QJsonObject next = design.isEmpty() ? QJsonObject() : TextDesign::toJson(design);
        // Returning false here drops the edited copy, so no undo step or changed() signal follows.
        if (next == c.fx->design)
            return false;
        c.fx->design = next;
        return true;
    });
}

} // namespace editor
