/*
 * Builds the three lists that set how the shown picture clip is blended, matted and attached to a
 * parent clip. A choice is handed to editPicture as a small change to the clip, and the group's
 * refresh sets the lists from the clip again. Blend mode and matte are stored as list positions,
 * while the parent is stored as a clip id carried in the item data. The parent list depends on the
 * other clips of the project, so it is rebuilt at each refresh.
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/ui/effects/effectcontrols.h"
#include "editor/ui/effects/effectrowwidgets.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSet>

namespace editor {

namespace {

// The position in this table is the value stored in the clip's blend field, so reordering or
// inserting entries would change the mode of existing clips. The macro only marks the text;
// trPanel translates it at run time.
const char *const kBlendModes[] = {
    QT_TRANSLATE_NOOP("editor::EffectControls", "Normal"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Add"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Multiply"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Screen"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Overlay"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Darken"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Lighten"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Color dodge"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Color burn"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Hard light"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Soft light"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Difference"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Exclusion"),
};

// Stored by position like the blend modes, so the order has to stay as it is.
const char *const kMattes[] = {
    QT_TRANSLATE_NOOP("editor::EffectControls", "No matte"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Alpha matte (track above)"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Alpha matte, inverted"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Luma matte (track above)"),
    QT_TRANSLATE_NOOP("editor::EffectControls", "Luma matte, inverted"),
};

QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

template <size_t N>
QComboBox *chooser(const QString &name, const char *const (&items)[N])
{
    auto *box = new QComboBox;
    box->setObjectName(name);
    for (const char *item : items)
        box->addItem(trPanel(item));
    return box;
}

// Following parents from `from` never reaches `shown`, so no choice can close a loop.
bool chainAvoids(const Project &p, int32_t from, int32_t shown)
{
    // Remembers visited clips so that the walk ends even if the parents already form a loop that
    // does not contain `shown`. If clip 5 has parent 3 and clip 3 has parent 1, the walk from 5
    // meets 1, so 5 is not offered as a parent of 1.
    QSet<int32_t> met;
    for (const Clip *c = p.clip(from); c && !met.contains(c->id); c = p.clip(c->parent)) {
        if (c->id == shown)
            return false;
        met.insert(c->id);
    }
    return true;
}

void fillParents(QComboBox *box, const Project &p, const Clip &shown)
{
    box->clear();
    box->addItem(trPanel("None"), 0);
    for (const Clip &c : std::as_const(p.clips)) {
        const Track *t = p.track(c.track);
        const Media *m = p.mediaById(c.media);
        // Leaves out the clip itself, clips with no track or media, tracks of a kind other than 0,
        // and camera clips.
        if (c.id == shown.id || !t || t->kind != 0 || !m || m->generator == QLatin1String("camera"))
            continue;
        // Both ranges exclude their end: for a clip shown at 100 to 200, one that starts at 200
        // does not overlap and is not listed.
        if (!(c.start < shown.start + shown.length && shown.start < c.start + c.length))
            continue;
        if (!chainAvoids(p, c.id, shown.id))
            continue;
        box->addItem(QStringLiteral("%1 \u00B7 %2").arg(p.trackLabel(c.track), m->displayName()), c.id);
    }
    // findData gives -1 for a parent that is not listed, for example one that no longer overlaps.
    // The list then shows None, but the clip's stored parent is left unchanged.
    box->setCurrentIndex(std::max(0, box->findData(shown.parent)));
}

} // namespace

EffectRowGroup compositingRowGroup()
{
    return {19, QT_TRANSLATE_NOOP("editor::EffectControls", "Compositing"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                QComboBox *blend = chooser(QStringLiteral("blendMode"), kBlendModes);
                QComboBox *matte = chooser(QStringLiteral("trackMatte"), kMattes);
                auto *parent = new QComboBox;
                parent->setObjectName(QStringLiteral("parentClip"));
                panel.addRow(labelledRow(trPanel("Blend mode"), blend));
                panel.addRow(labelledRow(trPanel("Track matte"), matte));
                panel.addRow(labelledRow(trPanel("Parent"), parent));
                // activated is emitted only for a user's choice, not for setCurrentIndex, so the
                // refresh below cannot cause an edit.
                QObject::connect(blend, &QComboBox::activated, &panel, [&panel](int index) {
                    panel.editPicture(trPanel("Blend mode"), QString(), [index](Clip &c) {
                        c.fx->blend = index;
                        return true;
                    });
                });
                QObject::connect(matte, &QComboBox::activated, &panel, [&panel](int index) {
                    panel.editPicture(trPanel("Track matte"), QString(), [index](Clip &c) {
                        c.fx->matte = index;
                        return true;
                    });
                });
                QObject::connect(parent, &QComboBox::activated, &panel, [&panel, parent](int index) {
                    // The None entry carries 0, so choosing it clears the parent.
                    const int32_t id = parent->itemData(index).toInt();
                    panel.editPicture(trPanel("Parent"), QString(), [id](Clip &c) {
                        c.parent = id;
                        return true;
                    });
                });
                panel.addRefresh([&panel, blend, matte, parent] {
                    // Used without a null test, so this refresh must run only while a picture clip
                    // is shown.
                    const Clip *c = panel.pictureClip();
                    blend->setCurrentIndex(c->fx->blend);
                    matte->setCurrentIndex(c->fx->matte);
                    fillParents(parent, panel.project(), *c);
                });
            }};
}

} // namespace editor
