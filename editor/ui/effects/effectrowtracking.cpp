/*
 * Builds the panel row whose buttons start picture tracking, and runs each tracking job on a
 * worker thread. A click goes to runTrackAction, which gathers clip, mask and options into a job;
 * runTracking copies the project, starts the worker on the copy and polls its counters for the
 * progress bar. When the worker has ended, finishTracking merges its result into the panel's
 * project and commits it. m_tracking ties these steps together: it is set while a run goes on, and
 * a second run is refused until it is empty again.
 */
#include "editor/ui/effects/effectrow.h"

#include "common/outsidetext.h"
#include "editor/effects/trackeroperations.h"
#include "editor/model/editorcontext.h"
#include "editor/render/mediareader.h"
#include "editor/render/renderer.h"
#include "editor/ui/effects/effectcontrols.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <cmath>

namespace editor {

namespace {

// The context is spelled out because these are free functions without the panel's tr(). It must
// match the context in the QT_TRANSLATE_NOOP marks, or the lookup finds nothing and the source
// text is shown.
QString trPanel(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

constexpr int kTrackingOrder = 28;
constexpr int kShowAfterMs = 300;
// The progress window follows the worker at the rate the GUI must answer anyway.
constexpr int kProgressPollMs = 40;
// A zoom factor up to this, 0.05 % of enlargement, is not worth a message.
constexpr double kZoomShown = 1.0005;

// Text and tip arrive untranslated, marked at the call, and are translated here. The button has no
// parent until a layout places it.
QPushButton *trackButton(const char *name, const char *text, const char *tip)
{
    auto *b = new QPushButton(trPanel(text));
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedHeight(24);
    b->setFocusPolicy(Qt::TabFocus);
    b->setToolTip(trPanel(tip));
    return b;
}

// One key in any of the three is enough. Other parameters, scale among them, are not looked at, so
// their keys raise no question before steadying.
bool hasMotionKeys(const Clip &clip)
{
    return !clip.fx->param(PosX).keys.isEmpty() || !clip.fx->param(PosY).keys.isEmpty()
        || !clip.fx->param(Rotation).keys.isEmpty();
}

} // namespace

// The title is kept untranslated here, and the builder runs later with the panel it has to fill.
// runTrackAction finds the heading by the same words, so a change of the title has to be made in
// both places.
EffectRowGroup trackingRowGroup()
{
    return {kTrackingOrder, QT_TRANSLATE_NOOP("editor::EffectControls", "Tracking and stabilization"),
            EffectControls::kMediaBit, false, [](EffectControls &panel) {
                auto *row = new QWidget;
                row->setObjectName(QStringLiteral("trackingRow"));
                row->setFixedHeight(90);
                auto *v = new QVBoxLayout(row);
                v->setContentsMargins(24, 2, 0, 2);
                v->setSpacing(4);

                auto *line = new QHBoxLayout;
                QPushButton *steady = trackButton(
                    "trackSteady", QT_TRANSLATE_NOOP("editor::EffectControls", "Steady the shot"),
                    QT_TRANSLATE_NOOP("editor::EffectControls",
                                      "Video stabilization: two parts of the picture (or the two halves of the "
                                      "selected mask) are followed and the shake taken out by moving, turning and "
                                      "slightly enlarging the clip"));
                line->addWidget(steady, 1);
                auto *seconds = new QDoubleSpinBox;
                // runTrackAction finds the box by this name, and falls back to 1.0 when there is
                // none.
                seconds->setObjectName(QStringLiteral("steadySeconds"));
                seconds->setRange(0.0, 10.0);
                seconds->setDecimals(1);
                seconds->setSingleStep(0.5);
                seconds->setValue(1.0);
                seconds->setSuffix(QStringLiteral(" ") + trPanel("s"));
                seconds->setToolTip(trPanel("Smoothing: the camera's own movement kept over this many seconds; 0 "
                                            "locks the shot in place"));
                line->addWidget(seconds);
                v->addLayout(line);

                // The pointer can be used again: the row before it already belongs to the outer
                // layout.
                line = new QHBoxLayout;
                QPushButton *attach = trackButton(
                    "trackAttach", QT_TRANSLATE_NOOP("editor::EffectControls", "Attach above"),
                    QT_TRANSLATE_NOOP("editor::EffectControls",
                                      "Motion tracking: what is inside the selected mask is followed, and the clip on "
                                      "the track above moves with it"));
                QPushButton *pin = trackButton(
                    "trackPin", QT_TRANSLATE_NOOP("editor::EffectControls", "Pin above"),
                    QT_TRANSLATE_NOOP("editor::EffectControls",
                                      "Screen replacement: the four corners of the selected mask are followed and the "
                                      "clip on the track above pinned to them in perspective"));
                line->addWidget(attach);
                line->addWidget(pin);
                v->addLayout(line);

                line = new QHBoxLayout;
                QPushButton *planar = trackButton(
                    "trackPlanar", QT_TRANSLATE_NOOP("editor::EffectControls", "Planar track"),
                    QT_TRANSLATE_NOOP("editor::EffectControls",
                                      "Planar tracking: the selected mask follows a flat surface (it moves, turns, "
                                      "scales and leans with it), from the playhead to the end"));
                line->addWidget(planar);
                v->addLayout(line);

                // The words are what runTrackAction compares with. They are never shown, so they
                // must not be translated.
                const std::pair<QPushButton *, const char *> actions[] = {{steady, "steady"},
                                                                          {attach, "attach"},
                                                                          {pin, "pin"},
                                                                          {planar, "planar"}};
                for (const auto &[button, word] : actions)
                    QObject::connect(button, &QPushButton::clicked, &panel,
                                     [&panel, word = QString::fromLatin1(word)] { panel.runTrackAction(word); });
                panel.addRow(row);
            }};
}

// What one run shares with its worker: the worker writes only `work`, `ok`
// and `why` (read after it finished) and the counters.
struct EffectControls::TrackingRun
{
    QString what;
    // The project as it was when the run began. It stays unchanged, so that the merge can tell
    // what the job did from what was there before.
    Project snapshot;
    // The job's own copy, with media paths already resolved for reading.
    Project work;
    TrackingJob job;
    // Called on the GUI thread, and only after a result was merged and committed.
    std::function<void()> after;
    // Called on the worker thread at each progress report, before the counters move.
    std::function<void(int)> hold;
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    // Set on the GUI side and read by the worker, hence atomic.
    std::atomic<bool> stop{false};
    bool ok = false;
    QString why;
    // The panel owns the dialog and may delete it while the run lives on, so the run keeps only a
    // guarded pointer, which then reads as null.
    QPointer<QProgressDialog> dialog;
    QPointer<QProgressBar> bar;
    QFutureWatcher<void> *watcher = nullptr;
};

// An asker set in the context answers in place of the message box. Either way the result is a
// QMessageBox button value, which callers compare as a plain int.
int EffectControls::ask(const QString &title, const QString &text, int buttons, int defaultButton)
{
    if (m_context && m_context->questionAsker())
        return m_context->questionAsker()(this, title, text, buttons, defaultButton);
    return outsideTextMessage(this, QMessageBox::Question, title, text, QMessageBox::StandardButtons(buttons),
                              QMessageBox::StandardButton(defaultButton));
}

void EffectControls::runTrackAction(const QString &action)
{
    const Clip *clip = pictureClip();
    // An exact comparison, not a bit test: a selection that has the media bit together with others
    // is turned away too.
    if (!clip || m_kindMask != kMediaBit) {
        emit message(tr("Select a video clip first: tracking follows what is in its picture"));
        return;
    }
    setPage(1);
    updateTarget();
    const QString group = tr("Tracking and stabilization");
    if (headingOf(group))
        setGroupFolded(group, false);
    // The id goes into the jobs, not the pointer: a job works on its own copy of the project and
    // has to find the clip there.
    const int clipId = clip->id;
    const int masks = int(clip->fx->masks.size());

    if (action == QLatin1String("steady")) {
        // Steadying works without a mask, so an index out of range becomes -1 instead of an error.
        // With 2 masks, index 1 is passed on and index 2 turns into -1.
        const int mask = m_currentMask >= 0 && m_currentMask < masks ? m_currentMask : -1;
        SteadyOptions options;
        const auto *box = findChild<QDoubleSpinBox *>(QStringLiteral("steadySeconds"));
        options.smoothingSeconds = box ? box->value() : 1.0;
        const QString what = tr("Steady the shot");
        if (hasMotionKeys(*clip)) {
            const int answer = ask(what,
                                   tr("The clip already moves by position or rotation keys. Replace them with the "
                                      "steadying? No adds the steadying to the motion they hold."),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
            // Cancel, or closing the question, ends here before any run is started.
            if (answer != QMessageBox::Yes && answer != QMessageBox::No)
                return;
            options.replaceKeys = answer == QMessageBox::Yes;
        }
        // Shared because both functions outlive this call: the job writes the zoom on the worker
        // thread, and the message reads it after the worker has ended, so no lock is needed.
        auto zoom = std::make_shared<double>(1.0);
        runTracking(
            what,
            [clipId, mask, options, zoom](Project &p, const TrackProgress &progress, QString *why) {
                return trackSteady(p, clipId, mask, options, progress, why, zoom.get());
            },
            [this, zoom] {
                // A factor of 1.034 is shown as 3 %.
                if (*zoom > kZoomShown)
                    emit message(tr("The shot is steadied; it is enlarged %1% to hide the moving edges")
                                     .arg(std::lround((*zoom - 1) * 100)));
            });
        return;
    }
    // The actions from here on follow a mask, so without one the user is led to the Masks group.
    // Steadying has already returned above.
    if (masks == 0) {
        emit message(tr("Draw a mask around what should be followed first (Masks), then use it again"));
        openGroup(QStringLiteral("Masks"));
        return;
    }
    const int mask = m_currentMask;
    if (action == QLatin1String("attach") || action == QLatin1String("pin")) {
        // Looked up once, at the click. The run keeps this target even if the selection changes
        // meanwhile.
        const int target = clipAbove(m_project, clipId);
        if (action == QLatin1String("attach"))
            runTracking(tr("Attach the clip above"),
                        [clipId, mask, target](Project &p, const TrackProgress &progress, QString *why) {
                            return trackAttach(p, clipId, mask, target, progress, why);
                        });
        else
            runTracking(tr("Screen replacement"),
                        [clipId, mask, target](Project &p, const TrackProgress &progress, QString *why) {
                            return trackScreen(p, clipId, mask, target, progress, why);
                        });
    } else if (action == QLatin1String("planar")) {
        // Copied now, so moving the playhead during the run does not shift the start.
        const qint64 from = m_playhead;
        runTracking(tr("Planar track"), [clipId, mask, from](Project &p, const TrackProgress &progress, QString *why) {
            return trackMask(p, clipId, mask, from, 1, progress, why);
        });
    }
}

// Differs from the planar action in the function it calls and in taking a direction. The lambda
// reads locals only, so although it captures by [=], no pointer to the panel reaches the worker.
void EffectControls::trackSelectedMask(int direction)
{
    const int clipId = m_pictureClipId, mask = m_currentMask;
    const qint64 from = m_playhead;
    runTracking(tr("Track mask"), [=](Project &p, const TrackProgress &progress, QString *why) {
        return trackMaskThroughFile(p, clipId, mask, from, direction, progress, why);
    });
}

// True means that the run has started, not that it succeeded: the outcome comes later through
// trackingFinished. Must be called on the GUI thread, as it creates widgets.
bool EffectControls::runTracking(const QString &what, TrackingJob job, std::function<void()> after)
{
    if (m_tracking) {
        emit message(tr("A tracking run is going; wait for it or stop it first"));
        return false;
    }
    auto run = std::make_shared<TrackingRun>();
    run->what = what;
    run->snapshot = m_project;
    run->work = m_project;
    // The job reads the files the renderer would; only tracked parts are merged back.
    for (Media &m : run->work.media) {
        // Empty paths and those with a protocol prefix are left as they are. Only the work copy is
        // changed; the snapshot keeps the paths as stored.
        if (!m.path.isEmpty() && !hasProtocolPrefix(m.path))
            m.path = localMediaPath(m.path, m_mediaFolder);
    }
    run->job = std::move(job);
    run->after = std::move(after);
    run->hold = m_trackingHold;

    auto *dialog = new QProgressDialog(this);
    dialog->setObjectName(QStringLiteral("trackingProgress"));
    auto *bar = new QProgressBar(dialog);
    dialog->setBar(bar);
    dialog->setLabelText(what + QStringLiteral("..."));
    dialog->setCancelButtonText(tr("Stop"));
    dialog->setRange(0, 100);
    dialog->setWindowModality(Qt::WindowModal);
    // The dialog must not reset or close by itself at a full bar; finishTracking takes it down.
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    // Shown only when the run lasts that long; the bar is set directly, as
    // the dialog's own setValue would process events.
    dialog->setMinimumDuration(kShowAfterMs);
    // The weak pointer keeps this timer from holding the project copies of a run that has ended.
    // The comparison with m_tracking rules out a finished run, and a dialog already cancelled is
    // not brought up again.
    QTimer::singleShot(kShowAfterMs, dialog, [this, dialog, weak = std::weak_ptr<TrackingRun>(run)] {
        const auto running = weak.lock();
        if (running && running == m_tracking && !dialog->wasCanceled())
            dialog->show();
    });
    run->dialog = dialog;
    run->bar = bar;
    // Only raises the flag. The worker learns of it at its next progress report, and the run
    // counts as going on until then.
    connect(dialog, &QProgressDialog::canceled, this, [run] { run->stop = true; });
    auto *poll = new QTimer(dialog);
    poll->setInterval(kProgressPollMs);
    connect(poll, &QTimer::timeout, dialog, [run] {
        if (!run->bar)
            return;
        const int total = run->total.load();
        // Before the first report the total is 0, and a maximum of 0 would turn the bar into a
        // busy indicator; with 1 it is simply empty. The value is clamped because QProgressBar
        // ignores one out of range: done 260 of 250 shows as 250.
        run->bar->setMaximum(total < 2 ? 1 : total);
        run->bar->setValue(std::min(run->done.load(), run->bar->maximum()));
    });
    poll->start();

    run->watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture, so that a job which ends at once is still reported.
    connect(run->watcher, &QFutureWatcher<void>::finished, this, &EffectControls::finishTracking);
    m_tracking = run;
    // The worker holds the run, never the panel: the panel may go first.
    run->watcher->setFuture(QtConcurrent::run([run] {
        // Runs on the worker thread, so it touches no widget, just the run. Returning false asks
        // the job to stop.
        const TrackProgress progress = [run](int done, int total) {
            if (run->hold)
                run->hold(done);
            run->total = total;
            run->done = done;
            return !run->stop.load();
        };
        run->ok = run->job(run->work, progress, &run->why);
    }));
    return true;
}

// Null without a run, or when the dialog is already gone. During the first 300 ms the dialog
// exists but is still hidden.
QProgressDialog *EffectControls::trackingProgress() const
{
    return m_tracking ? m_tracking->dialog.data() : nullptr;
}

// Runs on the GUI thread once the worker has returned, so ok, why and work can be read without a
// lock.
void EffectControls::finishTracking()
{
    // The member is emptied before anything else, so that whatever is called below finds no run
    // going on and may start the next one.
    const std::shared_ptr<TrackingRun> run = std::move(m_tracking);
    m_tracking.reset();
    if (!run)
        return;
    run->watcher->deleteLater();
    if (run->dialog) {
        // Hidden at once, deleted from the event loop. The poll timer is a child of the dialog and
        // goes with it.
        run->dialog->hide();
        run->dialog->deleteLater();
    }
    // A failed run leaves the project untouched. Without a reason there is no warning, only the
    // signal.
    if (!run->ok) {
        if (!run->why.isEmpty())
            warn(run->what, run->why);
        emit trackingFinished(false);
        return;
    }
    // Starts from the project as it is now. Starting from the snapshot or the work copy would undo
    // edits made since the run began.
    Project next = m_project;
    QString why;
    if (!mergeTracked(next, run->snapshot, run->work, &why)) {
        if (!why.isEmpty())
            emit message(run->what + QStringLiteral(": ") + why);
        emit trackingFinished(false);
        return;
    }
    // Committed before the follow-up, whose message speaks of the finished result.
    commitEdit(next, run->what, QString());
    if (run->after)
        run->after();
    // A track that ended early keeps its frames and says where it stopped.
    if (!run->why.isEmpty())
        warn(run->what, run->why);
    // Sent last, so that listeners find the result already in place.
    emit trackingFinished(true);
}

// A request only: m_tracking stays set until the worker has returned and finishTracking has run,
// and new runs are refused until then.
void EffectControls::stopTracking()
{
    if (m_tracking)
        m_tracking->stop = true;
}

} // namespace editor
