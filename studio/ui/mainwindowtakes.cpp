// Takes by word: the take words, the library style, stingers, Fade to Black and the T-bar.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/engine/liveengine.h"
#include "studio/sources/capturehub.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/transitionsarea.h"

#include <QListWidget>
#include <QTimer>

#include <algorithm>

namespace {

struct TakeWord
{
    const char *word;
    int kind; // the engine's transition kind; -1 cuts
    int stingerSlot;
};

constexpr TakeWord kTakeWords[] = {
    {"cut", -1, -1}, {"fade", 0, -1}, {"move", 1, -1}, {"stinger1", 2, 0}, {"stinger2", 2, 1},
};

} // namespace

bool MainWindow::takeByWord(const QString &word, int durationMs)
{
    if (word.startsWith(QLatin1String("style:"))) {
        bool ok = false;
        const int style = word.mid(6).toInt(&ok);
        if (!ok)
            return false;
        m_transitions->setLibrarySlot(0, style, durationMs);
        return m_transitions->takeLibrary(0);
    }
    if (word == QLatin1String("stinger"))
        return m_transitions->playStinger(0);
    if (word == QLatin1String("ftb")) {
        m_transitions->setFadeToBlackKey(true);
        return true;
    }
    if (word == QLatin1String("tbar")) {
        m_transitions->moveTbar(500);
        if (!m_transitions->manualTake())
            return false;
        // Half way at once, the rest after the length.
        QTimer::singleShot(std::max(0, durationMs), this, [this] {
            if (!m_transitions->manualTake())
                m_transitions->moveTbar(1);
            if (m_transitions->manualTake())
                m_engine->setTransitionPosition(1.0);
        });
        return true;
    }
    for (const TakeWord &w : kTakeWords)
        if (word.compare(QLatin1String(w.word), Qt::CaseInsensitive) == 0)
            return w.kind < 0 ? m_sceneState->cutToProgram()
                              : m_sceneState->takeWithTransition(w.kind, durationMs, w.stingerSlot);
    return false;
}
