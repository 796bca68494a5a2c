/*
 * Runs the dialog that records several sources to separate files and shows a running timecode. The
 * tree of ticked sources and the folder field are kept in the database, and pressRecord() hands
 * both to the startIso hook. The recording itself happens behind the hooks: a press changes no
 * state here, and the window switches its look when setRecording() and setStopped() are called.
 * Between those two calls a timer drives tick(), and m_recording freezes the choices, the folder
 * and the key. refresh() brings the idle look back, so state changes are made before it is called.
 */
#include "studio/ui/onair/isowindow.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "common/openaddress.h"
#include "studio/app/database.h"
#include "studio/engine/isorecording.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QColor kRed(0xe8, 0x20, 0x2e);
const QColor kGreen(0x14, 0xc8, 0x5a);
constexpr qint64 kGiB = 1073741824;
// Milliseconds of recording time between two readings of the free disk space in tick().
constexpr qint64 kFreeRefreshMs = 2000;

QString timecodeSheet(const QColor &text)
{
    return QStringLiteral("QLabel#isoTimecode { background: %1; color: %2; border: 1px solid %3; border-radius: 4px; "
                          "padding: 10px 18px; }")
        .arg(LookColors::base.name(), text.name(), LookColors::line.name());
}

} // namespace

IsoWindow::IsoWindow(Database *database, QWidget *parent)
    : QDialog(parent),
      m_database(database)
{
    setObjectName(QStringLiteral("isoWindow"));
    setWindowTitle(tr("JORV ISO: record everything for montage"));
    resize(980, 640);

    auto *right = new QVBoxLayout;
    m_timecode = new QLabel(QStringLiteral("00:00:00:00"), this);
    m_timecode->setObjectName(QStringLiteral("isoTimecode"));
    m_timecode->setFont(uiFont(64, 700, 2));
    m_timecode->setAlignment(Qt::AlignCenter);
    m_timecode->setStyleSheet(timecodeSheet(LookColors::text));
    right->addWidget(m_timecode);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("isoState"));
    m_state->setFont(uiFont(15, 600, 1));
    m_state->setAlignment(Qt::AlignCenter);
    right->addWidget(m_state);
    m_free = new QLabel(this);
    m_free->setObjectName(QStringLiteral("isoFree"));
    m_free->setAlignment(Qt::AlignCenter);
    m_free->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    right->addWidget(m_free);
    right->addSpacing(8);
    m_record = new QPushButton(this);
    m_record->setObjectName(QStringLiteral("isoRec"));
    m_record->setMinimumHeight(64);
    m_record->setFont(uiFont(20, 700, 2));
    // In a QDialog, Enter in the folder field would press an auto-default button; with this off,
    // confirming a path cannot start a recording.
    m_record->setAutoDefault(false);
    right->addWidget(m_record);
    right->addSpacing(8);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(tr("Folder"), this));
    m_folder = new QLineEdit(m_database->setting(QStringLiteral("iso/folder"), QString()).toString(), this);
    m_folder->setObjectName(QStringLiteral("isoFolder"));
    folderRow->addWidget(m_folder, 1);
    m_choose = new QPushButton(tr("Choose..."), this);
    m_choose->setAutoDefault(false);
    folderRow->addWidget(m_choose);
    right->addLayout(folderRow);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("isoMessage"));
    m_message->setWordWrap(true);
    right->addWidget(m_message);
    m_open = new QPushButton(tr("Open the folder"), this);
    m_open->setObjectName(QStringLiteral("isoOpen"));
    m_open->setAutoDefault(false);
    m_open->hide();
    right->addWidget(m_open, 0, Qt::AlignLeft);
    right->addStretch(1);

    auto *left = new QVBoxLayout;
    auto *heading = new QLabel(tr("What is recorded, each to its own file"), this);
    heading->setFont(uiFont(13, 600));
    left->addWidget(heading);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("isoList"));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(true);
    left->addWidget(m_list, 1);

    auto *columns = new QHBoxLayout(this);
    columns->setSpacing(12);
    columns->addLayout(left, 5);
    columns->addLayout(right, 6);

    m_tick = new QTimer(this);
    m_tick->setInterval(kTickMs);
    connect(m_tick, &QTimer::timeout, this, &IsoWindow::tick);
    connect(m_list, &QTreeWidget::itemChanged, this, &IsoWindow::onItemChanged);
    // Emptying the field stores an empty path, and folder() then falls back to defaultFolder.
    connect(m_folder, &QLineEdit::editingFinished, this, [this] {
        m_database->setSetting(QStringLiteral("iso/folder"), m_folder->text().trimmed());
        refresh();
    });
    connect(m_choose, &QPushButton::clicked, this, &IsoWindow::chooseFolder);
    connect(m_record, &QPushButton::clicked, this, &IsoWindow::pressRecord);
    connect(m_open, &QPushButton::clicked, this, [this] { openAddress(QUrl::fromLocalFile(m_lastFolder), this); });
    // The tree is still empty here, so the key starts disabled with 0 files until setChoices()
    // fills the list.
    refresh();
}

// Rebuilds the tree from the sources on offer and ticks them from the stored choice. A call during
// a recording is ignored, so the list keeps showing what was there when it started.
void IsoWindow::setChoices(const QList<IsoChoice> &choices)
{
    if (m_recording)
        return;
    const QStringList stored = m_database->setting(QStringLiteral("iso/chosen"), QString())
                                   .toString()
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString headings[4] = {tr("The air (Program)"), tr("Cameras and inputs, clean"), tr("Scenes, as they look"),
                                 tr("Sound")};
    // Building the tree emits itemChanged for its items; without this flag onItemChanged() would
    // store a half-built choice over the saved one.
    m_updating = true;
    m_list->clear();
    QTreeWidgetItem *groups[4] = {};
    for (const IsoChoice &c : choices) {
        // A group number outside 0 to 3 lands in the nearest group, so 7 goes under Sound and the
        // array index stays in range.
        const int g = std::clamp(c.group, 0, 3);
        // A heading is made when its first source arrives, so a group with no sources shows none.
        // The headings therefore stand in order of first arrival, and a tree position need not
        // equal the group number.
        if (!groups[g]) {
            groups[g] = new QTreeWidgetItem(m_list, {headings[g]});
            groups[g]->setFlags(groups[g]->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            QFont bold = groups[g]->font(0);
            bold.setBold(true);
            groups[g]->setFont(0, bold);
            groups[g]->setExpanded(true);
        }
        auto *item = new QTreeWidgetItem(groups[g], {c.label});
        item->setData(0, Qt::UserRole, c.key);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // With nothing stored, everything but the scenes (group 2) starts ticked. Once a choice is
        // stored, a source whose key is not in it starts unticked.
        const bool ticked = stored.isEmpty() ? g != 2 : stored.contains(c.key);
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_updating = false;
    refresh();
}

void IsoWindow::onItemChanged(QTreeWidgetItem *item)
{
    // Check states set by code emit itemChanged as well; the flag makes those nested calls return
    // here.
    if (m_updating)
        return;
    m_updating = true;
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setCheckState(0, item->checkState(0));
    m_updating = false;
    storeChoice();
    refresh();
}

void IsoWindow::storeChoice()
{
    const QStringList keys = chosen();
    // An empty value means that no choice was ever stored and brings the default ticks back. The
    // "-" stands for "nothing ticked": setChoices() reads it as a one-entry list that matches no
    // ordinary key. Keys are joined by line breaks, so a key must not contain one.
    m_database->setSetting(QStringLiteral("iso/chosen"),
                           keys.isEmpty() ? QStringLiteral("-") : keys.join(QLatin1Char('\n')));
}

// The keys of the ticked sources in tree order; headings are walked through but never returned.
QStringList IsoWindow::chosen() const
{
    QStringList keys;
    for (int g = 0; g < m_list->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = m_list->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->checkState(0) == Qt::Checked)
                keys.append(group->child(i)->data(0, Qt::UserRole).toString());
    }
    return keys;
}

// The typed path wins over the default; the result is empty when neither is there.
QString IsoWindow::folder() const
{
    const QString typed = m_folder->text().trimmed();
    if (!typed.isEmpty())
        return typed;
    return defaultFolder ? defaultFolder() : QString();
}

void IsoWindow::chooseFolder()
{
    const QString chosenFolder = QFileDialog::getExistingDirectory(this, tr("Folder for the ISO recordings"), folder(),
                                                                   QFileDialog::ShowDirsOnly);
    if (chosenFolder.isEmpty())
        return;
    m_folder->setText(QDir::toNativeSeparators(chosenFolder));
    // setText() does not emit editingFinished, so the path has to be stored here too.
    m_database->setSetting(QStringLiteral("iso/folder"), m_folder->text());
    refresh();
}

void IsoWindow::showEvent(QShowEvent *event)
{
    // The constructor takes no hooks, so the default folder is asked for when the window is shown.
    if (m_folder->text().isEmpty() && defaultFolder)
        m_folder->setPlaceholderText(defaultFolder());
    refresh();
    QDialog::showEvent(event);
}

QString IsoWindow::freeSpaceText(qint64 bytes)
{
    // Below 1 GiB the text is in whole megabytes: 536870912 bytes give 512. From 1 GiB it has one
    // decimal: 1610612736 bytes give 1.5.
    if (bytes < kGiB)
        return tr("Free on the disk: %1").arg(megabytesText(double(bytes / 1048576), 0));
    return tr("Free on the disk: %1").arg(gigabytesText(double(bytes) / double(kGiB), 1));
}

// Hours, minutes and seconds, with the hours not wrapped at a day: 3725000 ms is 3725 s, which
// gives 01:02:05.
QString IsoWindow::runningText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

void IsoWindow::refresh()
{
    const int n = int(chosen().size());
    const QStorageInfo volume(folder());
    m_free->setText(volume.isValid() && volume.isReady() ? freeSpaceText(volume.bytesAvailable()) : QString());
    // During a recording just the free space above is brought up to date; going on would unlock
    // the controls and turn STOP back into REC.
    if (m_recording)
        return;
    m_state->setText(tr("Ready"));
    m_record->setText(tr("REC  \u00b7  %1 files").arg(n));
    m_record->setEnabled(n > 0);
    m_record->setStyleSheet(QStringLiteral("QPushButton#isoRec { background: %1; color: white; border-radius: 6px; "
                                           "}QPushButton#isoRec:hover { background: %2; }QPushButton#isoRec:disabled "
                                           "{ background: %3; color: %4; }")
                                .arg(kRed.darker(140).name(), kRed.darker(115).name(), LookColors::raised.name(),
                                     LookColors::muted.name()));
    m_timecode->setStyleSheet(timecodeSheet(LookColors::text));
    m_list->setEnabled(true);
    m_folder->setEnabled(true);
    m_choose->setEnabled(true);
}

void IsoWindow::pressRecord()
{
    if (m_recording) {
        const QString question = tr("Stop recording all files?");
        // The confirmStop hook, when set, answers in place of the message box.
        const bool yes = confirmStop
            ? confirmStop(question)
            : QMessageBox::question(this, tr("JORV ISO"), question, QMessageBox::Yes | QMessageBox::No)
                == QMessageBox::Yes;
        if (yes && stopIso)
            stopIso();
        return;
    }
    if (!startIso)
        return;
    m_message->setStyleSheet(QString());
    m_open->hide();
    QString why;
    // On failure the hook's reason is shown in red and the window stays idle.
    if (!startIso(chosen(), folder(), &why)) {
        m_message->setText(why);
        m_message->setStyleSheet(QStringLiteral("color: %1;").arg(kRed.name()));
    }
}

// Enters the recording look. startDelayMs holds the counter at the start timecode for that long
// after this call.
void IsoWindow::setRecording(const QString &startTimecode, int fps, int fileCount, qint64 startDelayMs)
{
    // Set before tick() below, which can call refresh(); that would otherwise put the idle look
    // back.
    m_recording = true;
    m_startDelayMs = startDelayMs;
    // Needed before the next line, which counts the start timecode in frames at this rate. A rate
    // below 1 is taken as 1.
    m_fps = std::max(fps, 1);
    m_startFrame = isoTimecodeFrame(startTimecode, m_fps);
    m_elapsed.restart();
    m_record->setText(tr("STOP  \u00b7  %1 files").arg(fileCount));
    m_record->setEnabled(true);
    m_record->setStyleSheet(
        QStringLiteral("QPushButton#isoRec { background: %1; color: white; border-radius: 6px; border: 2px solid "
                       "white; }")
            .arg(kRed.name()));
    m_timecode->setStyleSheet(timecodeSheet(kRed));
    m_list->setEnabled(false);
    m_folder->setEnabled(false);
    m_choose->setEnabled(false);
    m_message->setText(tr("Recording %1 files from %2, all with the same timecode.").arg(fileCount).arg(startTimecode));
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(kRed.name()));
    tick();
    m_tick->start();
}

void IsoWindow::tick()
{
    // With a delay of 300 ms, 100 ms elapsed gives 0 and 2780 ms gives 2480.
    const qint64 t = std::max<qint64>(0, m_elapsed.elapsed() - m_startDelayMs);
    // Multiplying first keeps the frames within a second: at 25 fps, 2480 ms gives 62 frames after
    // the start, while dividing first would give 50 and move once a second.
    m_timecode->setText(isoTimecodeText(m_fps * t / 1000 + m_startFrame, m_fps));
    m_state->setText(tr("Recording %1").arg(runningText(t)));
    // True for a tick that falls just after a multiple of two seconds, so the disk is asked about
    // that often and not on every tick. While t is held at 0 it is true each time.
    if (t % kFreeRefreshMs < kTickMs)
        refresh();
}

void IsoWindow::setStopped(const QString &folderPath, const QString &message, bool saved)
{
    // Cleared before refresh() below, which otherwise returns early and leaves the list and folder
    // locked.
    m_recording = false;
    m_tick->stop();
    // Kept apart from the folder field, which can be edited afterwards, so the open key leads to
    // the folder reported here. An empty path hides that key.
    m_lastFolder = folderPath;
    m_message->setText(message);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg((saved ? kGreen : kRed).name()));
    m_open->setVisible(!folderPath.isEmpty());
    refresh();
}
