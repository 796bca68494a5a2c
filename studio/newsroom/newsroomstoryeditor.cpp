// The story editor's people and planned time, its video and graphics, its
// kept versions and its live update lines.
#include "studio/newsroom/newsroomwindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Three hours, in seconds.
constexpr int kMaxPlanned = 10800;

QLineEdit *lineField(QWidget *parent, const char *name, const QString &placeholder = QString())
{
    auto *f = new QLineEdit(parent);
    f->setObjectName(QLatin1String(name));
    f->setPlaceholderText(placeholder);
    return f;
}

} // namespace

// Adds rows to the story page and then three more tabs. The tab widget must already hold exactly
// that one page, because loadStoryExtras later renames the live updates tab by its index 3, and
// m_videoStatus must already exist, since it is only placed here. Most inputs lead to saveStory,
// while buttons that change the record directly finish with loadStory to show the result.
void NewsroomWindow::buildStoryExtras(QTabWidget *tabs, QFormLayout *storyForm)
{
    QWidget *storyPage = tabs->widget(0);
    // Editable, so somebody outside the staff list can be entered. currentTextChanged also fires
    // when code sets the text, as fillStaffChooser does, not just on typing.
    const auto staffChooser = [this, storyPage](const char *name) {
        auto *c = new QComboBox(storyPage);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        connect(c, &QComboBox::currentTextChanged, this, &NewsroomWindow::saveStory);
        return c;
    };
    m_reporter = staffChooser("storyReporter");
    m_storyEditor = staffChooser("storyEditorName");
    m_videoEditor = staffChooser("storyVideoEditor");
    storyForm->addRow(tr("Journalist"), m_reporter);
    storyForm->addRow(tr("Editor"), m_storyEditor);
    storyForm->addRow(tr("Video editor"), m_videoEditor);
    m_planned = new QSpinBox(storyPage);
    m_planned->setObjectName(QStringLiteral("storyPlanned"));
    m_planned->setRange(0, kMaxPlanned);
    m_planned->setSuffix(tr(" s"));
    m_planned->setToolTip(tr("For live shots, calls and breaks: how long it is planned to take"));
    connect(m_planned, &QSpinBox::valueChanged, this, &NewsroomWindow::saveStory);
    storyForm->addRow(tr("Planned"), m_planned);

    // Made without a parent; addTab below hands the page to the tab widget, which then owns it.
    // The other two pages work the same way.
    auto *video = new QWidget;
    auto *form = new QFormLayout(video);
    m_videoFile = lineField(video, "storyVideoFile");
    m_videoFile->setReadOnly(true);
    QPushButton *choose = makeButton(tr("Choose..."));
    connect(choose, &QPushButton::clicked, this, &NewsroomWindow::chooseVideo);
    QPushButton *remove = makeButton(tr("Remove"));
    remove->setObjectName(QStringLiteral("removeVideo"));
    // Clears only the story's link and the stored length; the file itself and the video status are
    // left as they are.
    connect(remove, &QPushButton::clicked, this, [this] {
        News::Story *s = openStory();
        if (!s)
            return;
        s->video.clear();
        s->videoMs = 0;
        m_newsroom->storyEdited(s, m_newsroom->myName(), false);
        loadStory();
    });
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_videoFile, 1);
    fileRow->addWidget(choose);
    fileRow->addWidget(remove);
    form->addRow(tr("Video file"), fileRow);
    m_videoLength = new QLabel(video);
    m_videoLength->setObjectName(QStringLiteral("storyVideoLength"));
    form->addRow(tr("Length"), m_videoLength);
    form->addRow(tr("Video"), m_videoStatus);
    m_inCue = lineField(video, "storyInCue", tr("The first words of the package or sound bite"));
    m_outCue = lineField(video, "storyOutCue", tr("Its last words, so the anchor knows when it ends"));
    form->addRow(tr("In words"), m_inCue);
    form->addRow(tr("Out words"), m_outCue);
    m_graphicChooser = new QComboBox(video);
    m_graphicChooser->setObjectName(QStringLiteral("storyGraphic"));
    // activated comes only from a choice by the user. Refilling the list or setting it back to its
    // first line therefore does not apply a graphic.
    connect(m_graphicChooser, &QComboBox::activated, this, &NewsroomWindow::applyGraphic);
    form->addRow(tr("From the graphics list"), m_graphicChooser);
    m_lowerName = lineField(video, "storyLowerName");
    m_lowerTitle = lineField(video, "storyLowerTitle");
    form->addRow(tr("Name"), m_lowerName);
    form->addRow(tr("Title"), m_lowerTitle);
    QPushButton *title = makeButton(tr("Name title ready in Titles"));
    title->setObjectName(QStringLiteral("nameTitleReady"));
    // The callback may be unset, so it is tested before the call. A name is required, but the
    // title may be blank.
    connect(title, &QPushButton::clicked, this, [this] {
        if (nameTitle && !m_lowerName->text().trimmed().isEmpty())
            nameTitle(m_lowerName->text().trimmed(), m_lowerTitle->text().trimmed());
    });
    form->addRow(title);
    m_headline = lineField(video, "storyHeadline", tr("A line for the news strap"));
    form->addRow(tr("Headline"), m_headline);
    QPushButton *strap = makeButton(tr("Headline to the strap"));
    strap->setObjectName(QStringLiteral("headlineToStrap"));
    connect(strap, &QPushButton::clicked, this, [this] {
        if (strapHeadlines && !m_headline->text().trimmed().isEmpty())
            strapHeadlines({m_headline->text().trimmed()});
    });
    form->addRow(strap);
    m_scene = new QComboBox(video);
    m_scene->setObjectName(QStringLiteral("storyScene"));
    connect(m_scene, &QComboBox::currentIndexChanged, this, &NewsroomWindow::saveStory);
    form->addRow(tr("Scene"), m_scene);
    // textEdited fires for typing but not for setText, so loading a story into these fields does
    // not save it back. Code that fills them itself has to call saveStory, as applyGraphic does.
    for (QLineEdit *f : {m_inCue, m_outCue, m_lowerName, m_lowerTitle, m_headline})
        connect(f, &QLineEdit::textEdited, this, &NewsroomWindow::saveStory);
    tabs->addTab(video, tr("Video and graphics"));

    auto *versions = new QWidget;
    auto *vv = new QVBoxLayout(versions);
    vv->addWidget(new QLabel(tr("Every change of the words is kept, with who made it and when."), versions));
    m_versions = new QListWidget(versions);
    m_versions->setObjectName(QStringLiteral("storyVersions"));
    // Also fires with row -1 when the list is emptied, which makes showVersion clear the text.
    connect(m_versions, &QListWidget::currentRowChanged, this, &NewsroomWindow::showVersion);
    vv->addWidget(m_versions, 1);
    m_versionText = new QPlainTextEdit(versions);
    m_versionText->setObjectName(QStringLiteral("storyVersionText"));
    m_versionText->setReadOnly(true);
    vv->addWidget(m_versionText, 2);
    QPushButton *back = makeButton(tr("Bring back this version"));
    back->setObjectName(QStringLiteral("bringBackVersion"));
    connect(back, &QPushButton::clicked, this, [this] {
        News::Story *s = openStory();
        if (!s)
            return;
        // The list shows the newest version first, while the story keeps the oldest first. With 5
        // versions, row 0 is index 4 and row 4 is index 0. With nothing selected the row is -1 and
        // the index would be 5, which the checks below turn away.
        const int index = int(s->versions.size()) - m_versions->currentRow() - 1;
        if (m_versions->currentRow() >= 0 && index >= 0 && index < s->versions.size())
            m_newsroom->restoreVersion(s, index, m_newsroom->myName());
        loadStory();
    });
    vv->addWidget(back);
    tabs->addTab(versions, tr("Versions"));

    auto *updates = new QWidget;
    auto *uv = new QVBoxLayout(updates);
    uv->addWidget(
        new QLabel(tr("Correspondents send lines from their page; they also appear in the prompter."), updates));
    m_updates = new QListWidget(updates);
    m_updates->setObjectName(QStringLiteral("storyUpdates"));
    m_updates->setWordWrap(true);
    uv->addWidget(m_updates, 1);
    auto *addRow = new QHBoxLayout;
    m_updateLine = lineField(updates, "storyUpdateLine", tr("A new line as the story develops"));
    connect(m_updateLine, &QLineEdit::returnPressed, this, &NewsroomWindow::addLiveUpdate);
    QPushButton *add = makeButton(tr("Add"));
    connect(add, &QPushButton::clicked, this, &NewsroomWindow::addLiveUpdate);
    addRow->addWidget(m_updateLine, 1);
    addRow->addWidget(add);
    uv->addLayout(addRow);
    auto *latest = new QHBoxLayout;
    QPushButton *toStrap = makeButton(tr("Latest to the strap"));
    // Updates are appended, so last() is the newest. It must not be called on an empty list, hence
    // the check.
    connect(toStrap, &QPushButton::clicked, this, [this] {
        const News::Story *s = openStory();
        if (s && strapHeadlines && !s->updates.isEmpty())
            strapHeadlines({s->updates.last().text});
    });
    QPushButton *toTicker = makeButton(tr("Latest to the ticker"));
    toTicker->setObjectName(QStringLiteral("latestToTicker"));
    connect(toTicker, &QPushButton::clicked, this, [this] {
        const News::Story *s = openStory();
        if (s && tickerText && !s->updates.isEmpty())
            tickerText(s->updates.last().text);
    });
    latest->addWidget(toStrap);
    latest->addWidget(toTicker);
    latest->addStretch(1);
    uv->addLayout(latest);
    tabs->addTab(updates, tr("Live updates"));
}

// The empty first entry lets the user take a person off the story. A name that is not on the staff
// list still shows, because the choosers are editable and accept any text.
void NewsroomWindow::fillStaffChooser(QComboBox *chooser, const QString &text)
{
    chooser->clear();
    chooser->addItem(QString());
    for (const News::Person &p : m_newsroom->staff())
        chooser->addItem(p.name);
    chooser->setCurrentText(text);
}

// Fills the extra tabs from the story, or blanks them when s is null. Fields with the keyboard
// focus are passed over, so a refresh while somebody types does not replace their words; lists and
// read-only fields are rebuilt each time.
void NewsroomWindow::loadStoryExtras(const News::Story *s)
{
    // Equal text is not set again, since setText would move the cursor and drop the undo history
    // for nothing.
    const auto setText = [](QLineEdit *field, const QString &text) {
        if (!field->hasFocus() && field->text() != text)
            field->setText(text);
    };
    setText(m_inCue, s ? s->inCue : QString());
    setText(m_outCue, s ? s->outCue : QString());
    setText(m_lowerName, s ? s->lowerName : QString());
    setText(m_lowerTitle, s ? s->lowerTitle : QString());
    setText(m_headline, s ? s->headline : QString());
    for (auto [chooser, text] :
         {std::pair{m_reporter, s ? s->reporter : QString()}, std::pair{m_storyEditor, s ? s->editor : QString()},
          std::pair{m_videoEditor, s ? s->videoEditor : QString()}})
        if (!chooser->hasFocus())
            fillStaffChooser(chooser, text);
    if (!m_planned->hasFocus())
        m_planned->setValue(s ? s->planned : 0);
    m_videoFile->setText(s ? QDir::toNativeSeparators(s->video) : QString());
    // Whole seconds, rounded down: 95400 ms is shown as 95 s. A length of 0 or less shows the
    // dash.
    m_videoLength->setText(s && s->videoMs > 0 ? formatDuration(int(s->videoMs / 1000)) : QStringLiteral("—"));
    // The first entry is a prompt with an empty id, which applyGraphic takes as no choice. The
    // others carry the graphic's id, because two graphics may have the same label.
    m_graphicChooser->clear();
    m_graphicChooser->addItem(tr("Choose a saved title or headline..."), QString());
    for (const News::Graphic &g : m_newsroom->graphics())
        m_graphicChooser->addItem(g.kind == QLatin1String("headline")
                                      ? QStringLiteral("▤ %1").arg(g.line1)
                                      : QStringLiteral("◧ %1 — %2").arg(g.line1, g.line2),
                                  g.id);
    m_scene->clear();
    m_scene->addItem(tr("(no scene)"), QString());
    const QStringList scenes = sceneNames ? sceneNames() : QStringList();
    for (const QString &name : scenes)
        m_scene->addItem(name, name);
    // A scene missing from the current list is added for this story. Otherwise the chooser would
    // fall back to "(no scene)", and the next takeStoryExtras would store that in its place.
    if (s && !s->scene.isEmpty() && !scenes.contains(s->scene))
        m_scene->addItem(s->scene, s->scene);
    // findData gives -1 when nothing matches; max turns that into the "(no scene)" entry.
    m_scene->setCurrentIndex(std::max(0, m_scene->findData(s ? s->scene : QString())));

    // Clearing the list loses the selection, so the row is remembered. It counts from the newest
    // version: row 0 stays on the newest even after another version has been added, while any
    // other row then shows a later version than before.
    const int versionRow = m_versions->currentRow();
    m_versions->clear();
    if (s)
        for (qsizetype i = s->versions.size() - 1; i >= 0; --i) {
            const News::Version &v = s->versions[i];
            m_versions->addItem(QStringLiteral("%1   %2   %3   %4")
                                    .arg(QDateTime::fromMSecsSinceEpoch(v.at).toString(QStringLiteral("dd.MM HH:mm")),
                                         v.by, Newsroom::statusLabel(v.status),
                                         tr("%1 words").arg(Newsroom::wordCount(v.script))));
        }
    // A remembered row beyond the end, as when the story now shown has fewer versions, is left
    // unselected.
    if (versionRow >= 0 && versionRow < m_versions->count())
        m_versions->setCurrentRow(versionRow);
    m_updates->clear();
    if (s)
        for (const News::Update &u : s->updates)
            m_updates->addItem(
                QStringLiteral("%1  %2:  %3")
                    .arg(QDateTime::fromMSecsSinceEpoch(u.at).toString(QStringLiteral("HH:mm")), u.by, u.text));
    // Updates are listed oldest first, so the newest is at the bottom.
    m_updates->scrollToBottom();
    // The cast is unchecked: m_editor has to be the tab widget that buildStoryExtras filled.
    auto *tabs = static_cast<QTabWidget *>(m_editor);
    // Index 3 is the live updates page: the story page is 0, and video, versions and updates were
    // added after it in that order.
    tabs->setTabText(3,
                     s && !s->updates.isEmpty() ? tr("Live updates (%1)").arg(s->updates.size()) : tr("Live updates"));
}

// The way back from loadStoryExtras, from the fields into the story; s must not be null. Names are
// trimmed because the journalists' page compares them whole, and a trailing space would cost a
// person their story. Video file, versions and updates are absent since their own buttons write
// them.
void NewsroomWindow::takeStoryExtras(News::Story *s) const
{
    s->reporter = m_reporter->currentText().trimmed();
    s->editor = m_storyEditor->currentText().trimmed();
    s->videoEditor = m_videoEditor->currentText().trimmed();
    s->planned = m_planned->value();
    s->inCue = m_inCue->text();
    s->outCue = m_outCue->text();
    s->lowerName = m_lowerName->text();
    s->lowerTitle = m_lowerTitle->text();
    s->headline = m_headline->text();
    // Taken from the entry's data, not its label, so "(no scene)" is stored as an empty string.
    s->scene = m_scene->currentData().toString();
}

void NewsroomWindow::chooseVideo()
{
    News::Story *s = openStory();
    if (!s)
        return;
    const QString path =
        QFileDialog::getOpenFileName(this, tr("The story's video"), QFileInfo(s->video).absolutePath(),
                                     QStringLiteral(
                                         "Video (*.mp4 *.mov *.mkv *.mxf *.avi *.ts *.webm);;All files (*)"));
    // The dialog was cancelled; the story keeps the video it had.
    if (path.isEmpty())
        return;
    // Kept so the story can be found again after addClip. Pointers into the newsroom's lists
    // should not be relied on across calls that may change them.
    const QString id = s->id;
    s->video = path;
    s->videoMs = Newsroom::mediaLengthMs(path);
    // Only "none" and "wanted" move on to "ready"; any other status was set for a reason this
    // choice does not settle, and stays.
    if (s->videoStatus == QLatin1String("none") || s->videoStatus == QLatin1String("wanted"))
        s->videoStatus = QStringLiteral("ready");
    // The clip is filed with the show's name as its tags, or with none when no show is open.
    const News::Rundown *show = openShow();
    m_newsroom->addClip(path, s->slug, show ? show->name : QString(), s->slug);
    m_newsroom->storyEdited(m_newsroom->findStory(id), m_newsroom->myName(), false);
    loadStory();
}

// Looks the graphic up by the id stored in the entry, so a graphic that has gone from the list
// changes nothing.
void NewsroomWindow::applyGraphic(int index)
{
    const QString id = m_graphicChooser->itemData(index).toString();
    for (const News::Graphic &g : m_newsroom->graphics())
        if (!id.isEmpty() && g.id == id) {
            // A headline fills only the headline field; any other kind fills name and title
            // together, replacing both.
            if (g.kind == QLatin1String("headline")) {
                m_headline->setText(g.line1);
            } else {
                m_lowerName->setText(g.line1);
                m_lowerTitle->setText(g.line2);
            }
            // setText does not emit textEdited, so without this call the new texts would stand in
            // the fields but not in the story. The loop ends right after it and does not touch the
            // graphics list again.
            saveStory();
            break;
        }
    // Back to the prompt, so the chooser reads as an action and not as a stored setting of the
    // story.
    m_graphicChooser->setCurrentIndex(0);
}

// Turns the row into an index as the bring-back button does: with 5 versions, row 1 shows index 3.
// No story, no row or a row out of range empties the text.
void NewsroomWindow::showVersion(int row)
{
    const News::Story *s = openStory();
    const int index = s ? int(s->versions.size()) - row - 1 : -1;
    if (!s || row < 0 || index < 0 || index >= s->versions.size()) {
        m_versionText->clear();
        return;
    }
    // Slug, an empty line, then the script, for reading only; restoring works on the stored
    // version and not on this text.
    m_versionText->setPlainText(s->versions[index].slug + QStringLiteral("\n\n") + s->versions[index].script);
}

// Serves both the Enter key and the Add button. A line of blanks is ignored and stays in the
// field.
void NewsroomWindow::addLiveUpdate()
{
    News::Story *s = openStory();
    if (!s || m_updateLine->text().trimmed().isEmpty())
        return;
    m_newsroom->addUpdate(s, m_updateLine->text(), m_newsroom->myName());
    // Emptied once the line is handed over, so pressing Enter again does not add it twice.
    m_updateLine->clear();
    loadStory();
}
