/*
 * Plays a list of files through one QMediaPlayer, with either a picture or a large countdown above
 * the list. The list widget is the store: each item carries its full path under Qt::UserRole, and
 * m_current is the row last selected. Playing a file takes two steps, selectFile to load it and
 * startPlaying to check the sound output and begin; the buttons, a double-click, added files and
 * the end of a file all use them. settings() reads everything back from the widgets and m_current.
 */
#include "studio/workspace/mediacontent.h"

#include "common/namelist.h"
#include "studio/workspace/pictureview.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSink>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMediaDevices>
#include <QMimeData>
#include <QSlider>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace {

constexpr int kVideoKind = 4;
constexpr int kDefaultVolume = 80;
constexpr int kVideoListHeight = 70;
constexpr int kVolumeWidth = 70;
constexpr int kDeviceWidth = 150;
const QColor kMissingFile(200, 90, 80);

} // namespace

MediaContent::MediaContent(int kindNumber, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent)
{
    kind = kindNumber;
    // Any other kind is treated as sound. Only video gets m_view and only sound gets m_remaining,
    // so later code tests these pointers before using them.
    const bool video = kind == kVideoKind;
    setAcceptDrops(true);
    QVBoxLayout *column = flatColumn(this);
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    if (video) {
        m_view = new PictureView(this);
        m_view->message = tr("Open a video file, or drop one here");
        column->addWidget(m_view, 1);
        m_sink = new QVideoSink(this);
        m_player->setVideoOutput(m_sink);
        connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame &frame) {
            // An invalid frame carries no picture; skipping it leaves the last one on show.
            if (!frame.isValid())
                return;
            m_view->image = frame.toImage();
            m_view->update();
        });
    } else {
        m_remaining = new QLabel(QStringLiteral("00:00"), this);
        m_remaining->setAlignment(Qt::AlignCenter);
        m_remaining->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: 300; color: #e6ecf5; padding: 6px;"));
        column->addWidget(m_remaining);
    }
    m_list = new QListWidget(this);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setToolTip(tr("Double-click to play. Drag to change the order. Delete removes."));
    // The list has the keyboard focus when Delete is pressed, so the key is caught in eventFilter
    // and not in keyPressEvent.
    m_list->installEventFilter(this);
    if (video) {
        m_list->setMaximumHeight(kVideoListHeight);
        // Starts hidden, in step with the unchecked list button below.
        m_list->hide();
    }
    column->addWidget(m_list, video ? 0 : 1);

    QHBoxLayout *row = headRow(this, column);
    auto add = [this, row](const QString &text, const QString &tip) {
        QToolButton *b = smallToolButton(text, tip);
        b->setParent(this);
        row->addWidget(b);
        return b;
    };
    if (video) {
        QToolButton *listButton = add(QStringLiteral("☰"), tr("The list of files"));
        listButton->setCheckable(true);
        connect(listButton, &QToolButton::toggled, m_list, &QWidget::setVisible);
    }
    connect(add(QStringLiteral("📂"), tr("Add files")), &QToolButton::clicked, this, [this, video] {
        // Opens in the folder of the last file in the list, or in the user's films or music folder
        // when the list is empty. A cancelled dialog returns no names, which addFiles ignores.
        QString folder = m_list->count() > 0
            ? QFileInfo(m_list->item(m_list->count() - 1)->data(Qt::UserRole).toString()).absolutePath()
            : QStandardPaths::writableLocation(video ? QStandardPaths::MoviesLocation : QStandardPaths::MusicLocation);
        addFiles(QFileDialog::getOpenFileNames(
            this, tr("Add files"), folder,
            video ? tr("Video (*.mp4 *.mov *.mkv *.avi *.webm *.mxf *.ts *.m4v);;All files (*)")
                  : tr("Sound (*.wav *.mp3 *.aac *.m4a *.flac *.ogg *.opus *.aif *.aiff);;All files (*)")));
    });
    connect(add(QStringLiteral("⏮"), tr("Previous")), &QToolButton::clicked, this, &MediaContent::previous);
    m_playButton = add(QStringLiteral("▶"), tr("Play or pause (Space)"));
    connect(m_playButton, &QToolButton::clicked, this, &MediaContent::playOrPause);
    connect(add(QStringLiteral("⏹"), tr("Stop")), &QToolButton::clicked, m_player, &QMediaPlayer::stop);
    connect(add(QStringLiteral("⏭"), tr("Next")), &QToolButton::clicked, this, &MediaContent::next);
    m_loopButton = add(QStringLiteral("🔁"), tr("Play again from the start"));
    m_loopButton->setCheckable(true);
    m_position = new QSlider(Qt::Horizontal, this);
    row->addWidget(m_position, 1);
    m_time = new QLabel(QStringLiteral("00:00 / 00:00"), this);
    m_time->setStyleSheet(QStringLiteral("color: #9aa6b8;"));
    row->addWidget(m_time);
    m_volume = new QSlider(Qt::Horizontal, this);
    m_volume->setRange(0, 100);
    m_volume->setFixedWidth(kVolumeWidth);
    m_volume->setToolTip(tr("Volume"));
    row->addWidget(m_volume);
    m_device = new QComboBox(this);
    keepNamesShort(m_device);
    m_device->setMaximumWidth(kDeviceWidth);
    m_device->setToolTip(tr("Where the sound is heard"));
    row->addWidget(m_device);

    // The slider counts in milliseconds, so its values pass to and from the player without
    // conversion.
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) { m_position->setRange(0, int(ms)); });
    connect(m_player, &QMediaPlayer::positionChanged, this, &MediaContent::showPosition);
    // sliderMoved comes only from the user's dragging. With valueChanged, each setValue in
    // showPosition would make the player seek.
    connect(m_position, &QSlider::sliderMoved, m_player, [this](int value) { m_player->setPosition(value); });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        m_playButton->setText(state == QMediaPlayer::PlayingState ? QStringLiteral("⏸") : QStringLiteral("▶"));
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia)
            atEnd();
        else if (status == QMediaPlayer::InvalidMedia && m_view) {
            m_view->message = tr("This file cannot be played");
            m_view->update();
        }
    });
    // The FFmpeg back end reports a file it cannot open as an error rather than as invalid media.
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error) {
        if (error != QMediaPlayer::NoError && m_view) {
            m_view->message = tr("This file cannot be played");
            m_view->update();
        }
    });
    // The saved settings, before any change is reported.
    m_loopButton->setChecked(settings.value(QStringLiteral("loop")).toBool());
    const int volume = std::clamp(settings.value(QStringLiteral("volume")).toInt(kDefaultVolume), 0, 100);
    // The slider's handler is connected further down, so the output's volume has to be set by hand
    // here. The output takes 0 to 1: a saved 80 becomes 0.8.
    m_volume->setValue(volume);
    m_output->setVolume(volume / 100.0);
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    // settings() writes the device id as UTF-8 text; this turns it back into bytes to compare with
    // the ids.
    const QByteArray saved = settings.value(QStringLiteral("device")).toString().toUtf8();
    int chosen = -1;
    for (int i = 0; i < outputs.size(); ++i) {
        m_device->addItem(outputs[i].description(), outputs[i].id());
        if (!saved.isEmpty() && outputs[i].id() == saved)
            chosen = i;
    }
    // A saved device that is present wins. Otherwise the system's default is looked up by its
    // description, and failing that the first entry is taken.
    if (chosen >= 0)
        m_device->setCurrentIndex(chosen);
    else
        m_device->setCurrentIndex(std::max(m_device->findText(QMediaDevices::defaultAudioOutput().description()), 0));
    // Has to follow the filling of m_device, since it reads the chosen id from there.
    followOutputs();
    // The object exists only to deliver the signal when outputs come or go; this panel owns it.
    connect(new QMediaDevices(this), &QMediaDevices::audioOutputsChanged, this, &MediaContent::followOutputs);
    // The items are made here and not through addFiles, which would start playing the first file
    // and report a change.
    const QJsonArray files = settings.value(QStringLiteral("files")).toArray();
    for (const QJsonValue &f : files) {
        const QString path = f.toString();
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), m_list);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
        if (!QFileInfo::exists(path))
            item->setForeground(kMissingFile);
    }
    // Keeps the saved row inside the list: 7 with three files becomes 2, and an empty list gives
    // 0.
    m_current = std::clamp(settings.value(QStringLiteral("index")).toInt(), 0, std::max(m_list->count() - 1, 0));
    if (m_list->count() > 0) {
        // selectFile emits changed, which must not count as a user's change while loading. Only
        // this panel's signals are held back; the player's still arrive.
        const QSignalBlocker quiet(this);
        selectFile(m_current);
    }

    // From here on the handlers report changes. Connected any earlier, they would have reported
    // the restored values too.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        m_output->setVolume(value / 100.0);
        emit changed();
    });
    connect(m_device, &QComboBox::activated, this, [this] {
        followOutputs();
        emit changed();
    });
    connect(m_loopButton, &QToolButton::toggled, this, &WorkspaceContent::changed);
    connect(m_list->model(), &QAbstractItemModel::rowsMoved, this, &WorkspaceContent::changed);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        selectFile(m_list->row(item));
        startPlaying();
    });
}

// Qt's player writes to an output it could not open, which ends the
// program; with no output there, or the chosen one gone, it plays silently.
void MediaContent::followOutputs()
{
    // Asked for anew at each call, because a device listed in m_device may have been unplugged
    // since the list was filled.
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    const QByteArray chosen = m_device->currentData().toByteArray();
    const auto found =
        std::find_if(outputs.cbegin(), outputs.cend(), [&chosen](const QAudioDevice &d) { return d.id() == chosen; });
    // Falls back to the default output without touching the choice in m_device, so the chosen
    // device is used again once it returns.
    const QAudioDevice device = found != outputs.cend() ? *found : QMediaDevices::defaultAudioOutput();
    if (device.isNull() || outputs.isEmpty()) {
        m_player->setAudioOutput(nullptr);
        return;
    }
    if (m_output->device() != device)
        m_output->setDevice(device);
    // Also attaches the output again after an earlier call, or a failed trial in startPlaying, had
    // taken it away.
    m_player->setAudioOutput(m_output);
}

QJsonObject MediaContent::settings() const
{
    QJsonArray files;
    // Read in the order shown, so an order made by dragging is the one saved.
    for (int i = 0; i < m_list->count(); ++i)
        files.append(m_list->item(i)->data(Qt::UserRole).toString());
    return {{QStringLiteral("files"), files},
            {QStringLiteral("index"), m_current},
            {QStringLiteral("loop"), m_loopButton->isChecked()},
            {QStringLiteral("volume"), m_volume->value()},
            {QStringLiteral("device"), QString::fromUtf8(m_device->currentData().toByteArray())}};
}

// Becoming active again does not resume; the user starts playback.
void MediaContent::setActive(bool active)
{
    if (!active)
        m_player->pause();
}

QString MediaContent::title() const
{
    // item returns null for a row outside the list, as when it is empty, and the title is then the
    // kind's name alone.
    if (QListWidgetItem *item = m_list->item(m_current))
        return kindName(kind) + QStringLiteral(": ") + item->text();
    return kindName(kind);
}

// 65000 gives 01:05 and 3725000 gives 1:02:05; hours appear only from 3600 seconds. Negative times
// show as 00:00, which covers a position beyond a duration that is not known yet.
QString MediaContent::timeText(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(ms / 1000, 0);
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60, 2, 10, QLatin1Char('0')).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString MediaContent::timeLabelText() const
{
    return m_time->text();
}

QString MediaContent::remainingText() const
{
    return m_remaining ? m_remaining->text() : QString();
}

void MediaContent::showPosition(qint64 ms)
{
    // While the user holds the handle the player does not move it, or it would jump back under the
    // mouse.
    if (!m_position->isSliderDown())
        m_position->setValue(int(ms));
    m_time->setText(timeText(ms) + QStringLiteral(" / ") + timeText(m_player->duration()));
    if (m_remaining)
        m_remaining->setText(timeText(m_player->duration() - ms));
}

// Loads a file without starting it; callers that want sound or picture call startPlaying next. A
// row outside the list is ignored, so callers may pass 0 for an empty list.
void MediaContent::selectFile(int index)
{
    if (index < 0 || index >= m_list->count())
        return;
    m_current = index;
    m_list->setCurrentRow(index);
    // Goes over all rows, so the previously bold one returns to normal.
    for (int i = 0; i < m_list->count(); ++i) {
        QFont font = m_list->item(i)->font();
        font.setWeight(i == index ? QFont::Bold : QFont::Normal);
        m_list->item(i)->setFont(font);
    }
    // Cleared before the source is set, so that a failure reported for the new file is not wiped
    // away.
    if (m_view && !m_view->message.isEmpty()) {
        m_view->message.clear();
        m_view->update();
    }
    m_player->setSource(QUrl::fromLocalFile(m_list->item(index)->data(Qt::UserRole).toString()));
    emit changed();
}

void MediaContent::playOrPause()
{
    if (m_player->playbackState() == QMediaPlayer::PlayingState) {
        m_player->pause();
        return;
    }
    // Nothing loaded yet: the current row is loaded first, or the key press is ignored if there is
    // no such row.
    if (m_player->source().isEmpty()) {
        if (m_current < 0 || m_current >= m_list->count())
            return;
        selectFile(m_current);
    }
    startPlaying();
}

// The same for an output that is there but does not open now (its sound
// server busy or restarting): it is tried just before the player opens its own.
void MediaContent::startPlaying()
{
    // Attaches the output again if the last trial removed it, so each start gets a new chance of
    // sound.
    followOutputs();
    if (m_player->audioOutput()) {
        // start returns null when the device cannot be opened. The trial is stopped before play,
        // so it does not hold the device while the player opens it.
        QAudioSink trial(m_output->device(), m_output->device().preferredFormat());
        const bool opens = trial.start() != nullptr && trial.error() == QAudio::NoError;
        trial.stop();
        if (!opens)
            m_player->setAudioOutput(nullptr);
    }
    m_player->play();
}

void MediaContent::previous()
{
    // On the first file the index stays 0. With an empty list selectFile does nothing, and the
    // check below keeps the player from starting.
    selectFile(std::max(m_current - 1, 0));
    if (m_list->count() > 0)
        startPlaying();
}

// Stops at the last file even when the loop button is on; only atEnd goes round to the start.
void MediaContent::next()
{
    if (m_current + 1 >= m_list->count())
        return;
    selectFile(m_current + 1);
    startPlaying();
}

// Runs when a file has played to its end. With three files and m_current 2, next is 3, past the
// list: with the loop on it becomes 0, otherwise playback ends there.
void MediaContent::atEnd()
{
    const bool loop = m_loopButton->isChecked();
    if (loop && m_list->count() == 1) {
        selectFile(0);
        startPlaying();
        return;
    }
    int next = m_current + 1;
    if (next >= m_list->count()) {
        if (!loop || m_list->count() == 0)
            return;
        next = 0;
    }
    selectFile(next);
    startPlaying();
}

// Files added to an empty list start playing at once; added to a filled one they only join its end
// and leave playback alone.
void MediaContent::addFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const bool wasEmpty = m_list->count() == 0;
    for (const QString &path : paths) {
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), m_list);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
        // Missing files are listed in red rather than dropped, so their paths stay in the
        // settings.
        if (!QFileInfo::exists(path))
            item->setForeground(kMissingFile);
    }
    if (wasEmpty && m_list->count() > 0) {
        selectFile(0);
        startPlaying();
    }
    emit changed();
}

void MediaContent::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        playOrPause();
        return;
    }
    // Other keys go on to the base class, which lets them travel up to the parent.
    QWidget::keyPressEvent(event);
}

void MediaContent::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts whatever holds URLs; dropEvent then picks out the local files. A drop with none
    // gives addFiles an empty list, and nothing changes.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MediaContent::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    addFiles(paths);
}

bool MediaContent::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        // Deleting a QListWidgetItem also takes it out of its list, and deleting null, when no row
        // is current, does nothing.
        delete m_list->currentItem();
        emit changed();
        // Ends the handling of the key here, so the list does not see it as well.
        return true;
    }
    return WorkspaceContent::eventFilter(watched, event);
}

WorkspaceContent *makeMediaContent(int kind, WorkspaceStudio *, const QJsonObject &settings, QWidget *parent)
{
    return new MediaContent(kind, settings, parent);
}
