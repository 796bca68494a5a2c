#include "editor/library/effectslibrary.h"

namespace editor {

namespace {

// One kind of library key: its prefix (or the whole key) and what using it
// emits with the rest after the first ":".
struct KeyKind
{
    const char *prefix;
    bool whole;
    void (*emitFor)(EffectsLibrary *library, const QString &key, const QString &rest);
};

int number(const QString &rest)
{
    return rest.toInt(); // 0 when it does not parse
}

// Tested in this order.
const KeyKind kKeyKinds[] = {
    {"preset:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->presetChosen(r); }},
    {"title:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->titleStyleChosen(number(r)); }},
    {"particles:", false,
     [](EffectsLibrary *l, const QString &, const QString &r) { emit l->particlesChosen(number(r)); }},
    {"camera", true, [](EffectsLibrary *l, const QString &, const QString &) { emit l->cameraChosen(); }},
    {"transition:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->transitionChosen(r); }},
    {"overlay:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->overlayChosen(number(r)); }},
    {"broadcast:", false,
     [](EffectsLibrary *l, const QString &, const QString &r) { emit l->broadcastChosen(number(r)); }},
    {"mg:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->motionChosen(number(r)); }},
    {"tool:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->toolChosen(number(r)); }},
    {"effect:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->videoEffectChosen(r); }},
    {"vtool:", false, [](EffectsLibrary *l, const QString &k, const QString &) { emit l->videoEffectChosen(k); }},
    {"threed:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->threeDChosen(r); }},
    {"track:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->trackChosen(r); }},
    {"pack:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->packChosen(r); }},
    {"design:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->designChosen(r); }},
    {"jvcode:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->designCodeChosen(r); }},
    {"jvscene:", false, [](EffectsLibrary *l, const QString &, const QString &r) { emit l->sceneChosen(r); }},
};

} // namespace

EffectsLibrary::EffectsLibrary(QWidget *parent, int mode)
    : QWidget(parent),
      m_mode(mode)
{
}

void EffectsLibrary::setPage(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    emit pageChanged(page == 1);
}

bool EffectsLibrary::activateItem(const QString &key)
{
    for (const KeyKind &kind : kKeyKinds) {
        const QLatin1String prefix(kind.prefix);
        if (kind.whole ? key == prefix : key.startsWith(prefix)) {
            kind.emitFor(this, key, key.section(QLatin1Char(':'), 1));
            return true;
        }
    }
    return false;
}

} // namespace editor
