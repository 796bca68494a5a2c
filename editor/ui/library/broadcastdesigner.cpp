/*
 * Lets the user shape a broadcast graphic and watch it play. The input widgets, together with
 * m_colour, hold the template being edited: loadTemplate writes them, currentTemplate reads them
 * back, and refresh passes the result to the preview, which draws it through a temporary clip. The
 * timer moves the slider and the slider's signal calls seek, so playing and dragging share one
 * path. List rows carry a number that tells presets from the user's own templates, and changes to
 * the latter are undone in memory when the file cannot be written.
 */
#include "editor/ui/library/broadcastdesigner.h"

#include "editor/catalog/namedicons.h"
#include "editor/graphics/broadcast/broadcastdraw.h"
#include "editor/graphics/broadcast/broadcastkinds.h"
#include "editor/model/editorcontext.h"
#include "editor/model/project.h"
#include "editor/ui/monitors/aspectguides.h"

#include <QBoxLayout>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

// Header rows hold a non-empty section key, and template rows leave it unset. The list code tells
// the two apart by this, so a template row must never be given a key.
constexpr int kSectionKeyRole = Qt::UserRole + 1;
constexpr int kSectionTitleRole = Qt::UserRole + 2;
constexpr int kSectionCountRole = Qt::UserRole + 3;
const QString kMine = QStringLiteral("mine");

// Brings a kind from outside into the valid range: -1 becomes 0, and too large a number becomes
// the last kind. It needs at least one kind to exist, because std::clamp requires the upper bound
// not to be below the lower.
int clampKind(int kind)
{
    return std::clamp(kind, 0, broadcastKindCount() - 1);
}

// The prefix keeps preset sections apart from kMine in m_folded, where both sorts of key are
// stored.
QString sectionKey(int group)
{
    return QStringLiteral("section:%1").arg(group);
}

} // namespace

DesignerPreview::DesignerPreview(const QImage &picture, int fps, QWidget *parent)
    : QWidget(parent),
      m_picture(picture),
      m_fps(std::max(fps, 1))
{
    setMinimumSize(640, 360);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

DesignerPreview::~DesignerPreview() = default;

void DesignerPreview::setTemplate(const DesignerTemplate &t, double time)
{
    m_template = t;
    m_time = time;
    update();
}

// Fits by width first and falls back to the height when that is too tall. A 1000x500 widget gives
// 1000x562 at first, which does not fit, so the box becomes 888x500 at x = 56, y = 0.
QRect DesignerPreview::frameBox() const
{
    int w = width();
    int h = w * 9 / 16;
    if (height() < h) {
        h = height();
        w = h * 16 / 9;
    }
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void DesignerPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect box = frameBox();
    p.fillRect(rect(), QColor(6, 7, 8));
    if (!m_picture.isNull()) {
        p.drawImage(box, m_picture);
    } else {
        // Without a picture a checkerboard stands behind the graphic. The std::min calls trim the
        // last column and row, so no square is painted outside the box.
        constexpr int kSquare = 16;
        for (int y = 0; y < box.height(); y += kSquare)
            for (int x = 0; x < box.width(); x += kSquare)
                p.fillRect(QRect(box.left() + x, box.top() + y, std::min(kSquare, box.width() - x),
                                 std::min(kSquare, box.height() - y)),
                           ((x / kSquare + y / kSquare) % 2) ? QColor(40, 42, 48) : QColor(28, 30, 34));
    }
    // The graphic is drawn in device pixels to stay sharp on scaled screens. A box 640 wide at a
    // ratio of 1.5 gets an image 960 wide.
    const qreal ratio = devicePixelRatioF();
    QImage picture(std::max(1, int(std::lround(box.width() * ratio))),
                   std::max(1, int(std::lround(box.height() * ratio))), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    // drawBroadcast works on a clip, so a temporary one carries the template's values. Its length
    // is rounded to whole frames and is at least 1: 25 fps and 4.5 s give 112.5, hence 113.
    Clip clip;
    clip.length = std::max<int64_t>(1, std::llround(m_fps * m_template.seconds));
    clip.fx->overlay = m_template.kind;
    clip.fx->overlayColor = m_template.colour;
    clip.fx->font = m_template.font;
    clip.fx->text = m_template.text;
    // The time in seconds becomes a frame position, which may be fractional. The last argument is
    // the scale against a frame 1920 wide, so an image 960 wide is drawn at 0.5.
    drawBroadcast(picture, clip, m_fps * m_time, m_fps, picture.width() / 1920.0);
    // Set only after drawing, so that drawBroadcast paints in plain pixels. From here on the image
    // counts as box-sized in logical units and drawImage puts it exactly over the box.
    picture.setDevicePixelRatio(ratio);
    p.drawImage(box.topLeft(), picture);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1, Qt::DashLine));
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's right and
    // bottom edges; the adjustment takes that back.
    p.drawRect(titleSafeRect(QRectF(box)).adjusted(0, 0, -1, -1));
}

// The frame rate is raised to at least 1 because the timer interval and the frame-to-seconds sums
// divide by it. The widgets are created first, then the signals are connected, and only then is
// the list filled and a row chosen, since choosing a row loads a template through those signals.
BroadcastDesigner::BroadcastDesigner(const QString &templatesPath, const QImage &picture, int fps,
                                     std::shared_ptr<const EditorContext> context, QWidget *parent)
    : QDialog(parent),
      m_path(templatesPath),
      m_fps(std::max(fps, 1)),
      m_context(std::move(context))
{
    setWindowTitle(tr("Graphics template designer"));
    resize(1180, 680);
    m_mine = readBroadcastTemplates(m_path);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("templateList"));
    m_list->setFixedWidth(250);

    m_preview = new DesignerPreview(picture, m_fps);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_play = new QToolButton;
    m_play->setObjectName(QStringLiteral("play"));
    m_play->setIcon(namedIcon(QStringLiteral("pause")));
    m_play->setToolTip(tr("Play or stop the preview"));
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("position"));
    m_slider->setToolTip(tr("Move through the graphic"));
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("status"));
    m_time->setProperty("role", QStringLiteral("time"));
    m_time->setMinimumWidth(110);
    auto *transport = new QHBoxLayout;
    transport->addWidget(m_play);
    transport->addWidget(m_slider, 1);
    transport->addWidget(m_time);
    auto *previewColumn = new QVBoxLayout;
    previewColumn->addWidget(m_preview, 1);
    previewColumn->addLayout(transport);

    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("name"));
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("kind"));
    for (int k = 0; k < broadcastKindCount(); ++k)
        m_kind->addItem(broadcastKindName(k));
    m_kind->setMaxVisibleItems(25);
    m_colourButton = new QToolButton;
    m_colourButton->setObjectName(QStringLiteral("colour"));
    m_colourButton->setFixedSize(60, 22);
    m_colourButton->setToolTip(tr("Accent colour"));
    auto *own = new QToolButton;
    own->setObjectName(QStringLiteral("own"));
    own->setText(tr("Own"));
    own->setToolTip(tr("The kind's own colour"));
    auto *colourRow = new QHBoxLayout;
    colourRow->addWidget(m_colourButton);
    colourRow->addWidget(own);
    colourRow->addStretch();
    m_font = new QFontComboBox;
    m_font->setObjectName(QStringLiteral("font"));
    m_font->setCurrentFont(QFont(QStringLiteral("Arial")));
    // Where Arial is not installed the font box may show another family for it. Keeping that name
    // lets currentTemplate recognise the default font under either name.
    m_arialFamily = m_font->currentFont().family();
    m_length = new QDoubleSpinBox;
    m_length->setObjectName(QStringLiteral("length"));
    // The box limits whatever is set on it, so a template of 0.2 s loaded here reads back as 0.5
    // s.
    m_length->setRange(0.5, 36000);
    m_length->setDecimals(1);
    m_length->setSuffix(QLatin1Char(' ') + tr("s"));
    auto *form = new QFormLayout;
    form->addRow(tr("Name"), m_name);
    form->addRow(tr("Kind"), m_kind);
    form->addRow(tr("Colour"), colourRow);
    form->addRow(tr("Font"), m_font);
    form->addRow(tr("Length"), m_length);
    m_words = new QPlainTextEdit;
    m_words->setObjectName(QStringLiteral("words"));
    m_words->setToolTip(tr("One line each: the words of the graphic"));
    m_hint = new QLabel;
    m_hint->setObjectName(QStringLiteral("status"));
    m_hint->setProperty("role", QStringLiteral("hint"));
    m_hint->setWordWrap(true);
    auto *settings = new QWidget;
    settings->setFixedWidth(330);
    auto *settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addLayout(form);
    settingsLayout->addWidget(new QLabel(tr("Words")));
    settingsLayout->addWidget(m_words, 1);
    settingsLayout->addWidget(m_hint);

    auto *columns = new QHBoxLayout;
    columns->addWidget(m_list);
    columns->addLayout(previewColumn, 1);
    columns->addWidget(settings);

    auto *note = new QLabel(tr("The preview plays the graphic over the program picture as it is changed. "
                               "Templates are kept on this computer."));
    note->setObjectName(QStringLiteral("status"));
    auto *save = new QPushButton(tr("Save as template..."));
    save->setObjectName(QStringLiteral("save"));
    m_delete = new QPushButton(tr("Delete template"));
    m_delete->setObjectName(QStringLiteral("delete"));
    auto *close = new QPushButton(tr("Close"));
    close->setObjectName(QStringLiteral("close"));
    m_apply = new QPushButton(tr("Apply to the selected clip"));
    m_apply->setObjectName(QStringLiteral("apply"));
    auto *place = new QPushButton(tr("Place at the playhead"));
    place->setObjectName(QStringLiteral("primary"));
    place->setDefault(true);
    auto *buttons = new QHBoxLayout;
    // The order of this list is the order on screen. The stretch goes in just before Close, which
    // leaves saving and deleting at the left and pushes the closing buttons to the right.
    for (QPushButton *b : {save, m_delete, close, m_apply, place}) {
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 36);
        if (b == close)
            buttons->addStretch();
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(note);
    layout->addLayout(buttons);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("playTimer"));
    m_timer->setInterval(1000 / m_fps);
    // Each tick moves one frame on and wraps to 0 after the last. Nothing is drawn here: the
    // slider's valueChanged signal reaches seek, which updates the label and the preview.
    connect(m_timer, &QTimer::timeout, this, [this] {
        const int next = m_slider->value() + 1;
        m_slider->setValue(next > m_slider->maximum() ? 0 : next);
    });
    connect(m_play, &QToolButton::clicked, this, &BroadcastDesigner::togglePlay);
    connect(m_slider, &QSlider::valueChanged, this, &BroadcastDesigner::seek);
    // Clicks matter here only on headers, which fold or open. Template rows are loaded by the
    // currentRowChanged connection below, so moving through the list with the keyboard loads them
    // too.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QString key = item->data(kSectionKeyRole).toString();
        if (!key.isEmpty())
            toggleSection(key);
    });
    connect(m_list, &QListWidget::currentRowChanged, this, &BroadcastDesigner::selectRow);
    // activated is sent only when the user picks an entry, not on setCurrentIndex. Loading a
    // template therefore never runs kindChosen, which could replace the loaded words and length.
    connect(m_kind, &QComboBox::activated, this, &BroadcastDesigner::kindChosen);
    connect(m_colourButton, &QToolButton::clicked, this, &BroadcastDesigner::chooseColour);
    connect(own, &QToolButton::clicked, this, [this] {
        // An invalid colour means that the kind's own accent is used, so the graphic follows the
        // accent when the kind changes.
        m_colour = QColor();
        refresh();
    });
    connect(m_name, &QLineEdit::textChanged, this, &BroadcastDesigner::refresh);
    connect(m_font, &QFontComboBox::currentFontChanged, this, &BroadcastDesigner::refresh);
    connect(m_length, &QDoubleSpinBox::valueChanged, this, &BroadcastDesigner::refresh);
    connect(m_words, &QPlainTextEdit::textChanged, this, &BroadcastDesigner::refresh);
    connect(save, &QPushButton::clicked, this, &BroadcastDesigner::saveAsTemplate);
    connect(m_delete, &QPushButton::clicked, this, &BroadcastDesigner::deleteTemplate);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { done(3); });
    connect(place, &QPushButton::clicked, this, [this] { done(2); });

    m_delete->setEnabled(false);
    rebuildList(QString());
    // Row 0 is a section header, so row 1 is the first template. The change signal runs selectRow,
    // which loads it and sets the Delete button to match.
    m_list->setCurrentRow(1);
    m_timer->start();
}

BroadcastDesigner::~BroadcastDesigner() = default;

DesignerTemplate BroadcastDesigner::currentTemplate() const
{
    DesignerTemplate t;
    t.name = m_name->text().trimmed();
    t.kind = m_kind->currentIndex();
    t.colour = m_colour;
    const QString family = m_font->currentFont().family();
    t.font = family == QLatin1String("Arial") || family == m_arialFamily ? QString() : family;
    t.text = m_words->toPlainText();
    t.seconds = m_length->value();
    return t;
}

void BroadcastDesigner::loadTemplate(const DesignerTemplate &t)
{
    // Each setter below sends a change signal that leads to refresh. The flag holds those back, so
    // the preview is never given a mix of old and new values; the one refresh at the end does the
    // work.
    m_updating = true;
    const int kind = clampKind(t.kind);
    m_name->setText(t.name);
    m_kind->setCurrentIndex(kind);
    m_colour = t.colour;
    m_font->setCurrentFont(QFont(t.font.isEmpty() ? QStringLiteral("Arial") : t.font));
    // A length of zero or less counts as not given and is replaced by the kind's usual length.
    m_length->setValue(t.seconds > 0 ? t.seconds : broadcastSeconds(kind));
    m_words->setPlainText(t.text);
    m_updating = false;
    // Rewinding sends no signal when the slider is already at 0, so refresh is called in any case.
    m_slider->setValue(0);
    refresh();
}

// Shows settings that belong to no list row. With no current row, Delete has nothing to act on,
// and clicking the template that was current before counts as a change and loads it again.
void BroadcastDesigner::loadFromClip(const DesignerTemplate &t)
{
    m_list->blockSignals(true);
    m_list->clearSelection();
    m_list->setCurrentRow(-1);
    m_list->blockSignals(false);
    loadTemplate(t);
    m_delete->setEnabled(false);
}

void BroadcastDesigner::startWithKind(int kind, double time)
{
    // Playing stops so that the requested moment stays on show; the button's icon has to be
    // updated by hand, since the timer does not report its state.
    m_timer->stop();
    showPlaying();
    loadTemplate(makeDesignerTemplate(clampKind(kind), QString()));
    // This must follow loadTemplate, which rewinds the slider and sets its range from the new
    // length. At 25 fps, 2 s selects frame 50; a time past the end stops at the last frame.
    m_slider->setValue(int(std::llround(m_fps * time)));
}

void BroadcastDesigner::setApplyEnabled(bool enabled)
{
    m_apply->setEnabled(enabled);
    m_apply->setToolTip(enabled ? tr("Give these settings to the selected graphic on the timeline")
                                : tr("Select a broadcast graphic on the timeline first"));
}

// Brings everything that depends on the inputs up to date: colour button, placeholder, hint,
// slider range, time label and preview. It does nothing while m_updating is set, so code that sets
// the flag must call it afterwards.
void BroadcastDesigner::refresh()
{
    if (m_updating)
        return;
    const int kind = m_kind->currentIndex();
    const QColor shown = m_colour.isValid() ? m_colour : broadcastAccent(kind);
    m_colourButton->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid rgba(255,255,255,0.18); border-radius: 5px; }")
            .arg(shown.name()));
    m_words->setPlaceholderText(broadcastSampleText(kind, 0));
    m_hint->setText(broadcastHint(kind));
    const qint64 frames = std::llround(m_fps * m_length->value());
    // Frames count from 0, so 4 s at 25 fps is 100 frames with a maximum of 99. Shortening the
    // graphic can pull the slider back, which is why its value is read only after this line.
    m_slider->setMaximum(int(std::max<qint64>(0, frames - 1)));
    m_time->setText(timeText(m_slider->value()));
    m_preview->setTemplate(currentTemplate(), double(m_slider->value()) / m_fps);
}

// Gives the position and the whole length in seconds with one decimal: frame 50 at 25 fps in a 4 s
// graphic reads "2.0 / 4.0 s", with the unit translated.
QString BroadcastDesigner::timeText(int frame) const
{
    return QStringLiteral("%1 / %2 %3")
        .arg(double(frame) / m_fps, 0, 'f', 1)
        .arg(m_length->value(), 0, 'f', 1)
        .arg(tr("s"));
}

// The short path for a change of position alone. It runs on every played frame, so it leaves out
// the colour, hint and range work of refresh, none of which depends on the frame.
void BroadcastDesigner::seek(int frame)
{
    if (m_updating)
        return;
    m_time->setText(timeText(frame));
    m_preview->setTemplate(currentTemplate(), double(frame) / m_fps);
}

void BroadcastDesigner::togglePlay()
{
    if (m_timer->isActive())
        m_timer->stop();
    else
        m_timer->start();
    showPlaying();
}

// The icon shows what a click will do, not the present state: "pause" while the timer runs. Call
// it after the timer has been started or stopped.
void BroadcastDesigner::showPlaying()
{
    m_play->setIcon(namedIcon(m_timer->isActive() ? QStringLiteral("pause") : QStringLiteral("play")));
}

void BroadcastDesigner::kindChosen(int kind)
{
    const QString words = m_words->toPlainText();
    // Words count as untouched when they are empty or equal to the sample of any kind, not just
    // the previous one. The samples are requested for the present length cut to whole seconds, so
    // 7.5 asks for 7.
    bool untouched = words.isEmpty();
    for (int i = 0; i < broadcastKindCount() && !untouched; ++i)
        untouched = words == broadcastSampleText(i, int(m_length->value()));
    m_updating = true;
    if (untouched) {
        // The length goes first because the sample text is then requested for the new length.
        // Words the user has written stay as they are, and so does the length that goes with them.
        m_length->setValue(broadcastSeconds(kind));
        m_words->setPlainText(broadcastSampleText(kind, int(m_length->value())));
    }
    m_updating = false;
    refresh();
}

void BroadcastDesigner::chooseColour()
{
    const QColor start = m_colour.isValid() ? m_colour : broadcastAccent(m_kind->currentIndex());
    const QString title = tr("Accent colour");
    const QColor chosen =
        m_colourChooser ? m_colourChooser(this, start, title) : QColorDialog::getColor(start, this, title);
    // A cancelled dialog returns an invalid colour. Storing it would switch to the kind's own
    // accent, so the former choice is kept instead.
    if (chosen.isValid())
        m_colour = chosen;
    refresh();
}

void BroadcastDesigner::addSectionHeader(const QString &key, const QString &title, int count)
{
    auto *item = new QListWidgetItem;
    // Enabled without selectable: a header takes clicks for folding, but selectRow passes over it
    // and it never becomes the chosen template.
    item->setFlags(Qt::ItemIsEnabled);
    item->setData(kSectionKeyRole, key);
    // The plain title and count are kept on the item so that updateSectionHeader can write the
    // whole text again after a fold without counting rows.
    item->setData(kSectionTitleRole, title);
    item->setData(kSectionCountRole, count);
    item->setToolTip(tr("Click to fold or open this section"));
    QFont f = m_list->font();
    f.setWeight(QFont::Bold);
    f.setPointSizeF(f.pointSizeF() * 0.85);
    item->setFont(f);
    m_list->addItem(item);
    updateSectionHeader(item);
}

void BroadcastDesigner::updateSectionHeader(QListWidgetItem *item)
{
    const bool folded = m_folded.contains(item->data(kSectionKeyRole).toString());
    item->setText((folded ? QStringLiteral("\u25b8  ") : QStringLiteral("\u25be  "))
                  + item->data(kSectionTitleRole).toString().toUpper()
                  + QStringLiteral("  (%1)").arg(item->data(kSectionCountRole).toInt()));
}

// Fills the list with the user's templates and then the presets, each under section headers. A
// non-empty select names the user's template to make current; otherwise no row is current
// afterwards and the caller has to choose one.
void BroadcastDesigner::rebuildList(const QString &select)
{
    // Signals stay blocked to the end, so neither clearing nor choosing a row runs selectRow,
    // which would load a template over the values being edited.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    QListWidgetItem *remembered = nullptr;
    auto addRow = [&](const QString &name, int data, const QString &tip, bool folded) {
        const bool mine = data < 0;
        auto *item = new QListWidgetItem(name);
        item->setData(Qt::UserRole, data);
        item->setToolTip(tip);
        m_list->addItem(item);
        // Only the user's own rows are compared, since a preset may bear the same name. This must
        // come before setHidden, which keeps the found row visible even in a folded section.
        if (mine && !select.isEmpty() && name == select && !remembered)
            remembered = item;
        item->setHidden(folded && item != remembered);
    };
    const int groups = broadcastGroupCount();
    if (!m_mine.isEmpty()) {
        addSectionHeader(kMine, tr("My templates"), int(m_mine.size()));
        for (int g = 0; g < groups; ++g)
            for (int i = 0; i < m_mine.size(); ++i) {
                const DesignerTemplate &t = m_mine.at(i);
                // Rows are sorted by group while keeping their stored order within each. The clamp
                // files a template with an unknown group under the first or last one, so it is
                // still listed.
                if (std::clamp(broadcastGroup(t.kind), 0, groups - 1) != g)
                    continue;
                // The user's templates are numbered downwards from -1, leaving 0 and above to the
                // presets. Index 2 is stored as -3, and -1 - (-3) gives 2 again.
                addRow(t.name, -1 - i, broadcastGroupName(g) + QStringLiteral(" \u00b7 ") + broadcastKindName(t.kind),
                       m_folded.contains(kMine));
            }
    }
    const QList<DesignerTemplate> presets = designerPresets();
    for (int g = 0; g < groups; ++g) {
        QList<int> members;
        for (int i = 0; i < presets.size(); ++i)
            if (broadcastGroup(presets.at(i).kind) == g)
                members.append(i);
        // A group without presets gets no header, so the row after a header is always a template.
        // Choosing row 1 elsewhere relies on this.
        if (members.isEmpty())
            continue;
        addSectionHeader(sectionKey(g), broadcastGroupName(g), int(members.size()));
        for (int i : members)
            addRow(presets.at(i).name, i, broadcastKindName(presets.at(i).kind), m_folded.contains(sectionKey(g)));
    }
    if (remembered) {
        m_list->setCurrentItem(remembered);
        // selectRow does not run while signals are blocked, so Delete is enabled here; the
        // remembered row is always one of the user's.
        m_delete->setEnabled(true);
    }
}

void BroadcastDesigner::toggleSection(const QString &key)
{
    // remove reports whether the key was there, so the pair of lines flips the state: an open
    // section is added to the set, a folded one taken out.
    if (!m_folded.remove(key))
        m_folded.insert(key);
    const bool folded = m_folded.contains(key);
    bool inside = false;
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const QString itemKey = item->data(kSectionKeyRole).toString();
        if (!itemKey.isEmpty()) {
            // A row belongs to the nearest header above it, so the flag changes at each header and
            // holds for the rows that follow.
            inside = itemKey == key;
            if (inside)
                updateSectionHeader(item);
            continue;
        }
        // The selected or current row stays visible in a folded section, so the template being
        // worked on does not vanish from the list.
        if (inside)
            item->setHidden(folded && !item->isSelected() && m_list->currentItem() != item);
    }
}

void BroadcastDesigner::selectRow(int row)
{
    // item is null for row -1, which is what the list reports when nothing is current.
    QListWidgetItem *item = m_list->item(row);
    if (!item || !(item->flags() & Qt::ItemIsSelectable))
        return;
    const int index = item->data(Qt::UserRole).toInt();
    if (index >= 0) {
        // The stored number is an index into designerPresets, so this relies on the presets coming
        // in the same order as when the list was built.
        const QList<DesignerTemplate> presets = designerPresets();
        if (index < presets.size())
            loadTemplate(presets.at(index));
    } else if (-1 - index < m_mine.size()) {
        loadTemplate(m_mine.at(-1 - index));
    }
    m_delete->setEnabled(index < 0);
}

// Writes the whole list of the user's templates and tells the user if that fails. It does not
// restore m_mine: a caller must keep a copy and put it back when this returns false.
bool BroadcastDesigner::storeMine()
{
    if (writeBroadcastTemplates(m_path, m_mine))
        return true;
    const QString title = tr("Graphics template designer");
    const QString text = tr("My templates could not be saved.");
    if (m_context && m_context->questionAsker())
        m_context->questionAsker()(this, title, text, QMessageBox::Ok, QMessageBox::Ok);
    else
        QMessageBox::warning(this, title, text);
    return false;
}

void BroadcastDesigner::saveAsTemplate()
{
    const QString suggestion =
        m_name->text().trimmed().isEmpty() ? broadcastKindName(m_kind->currentIndex()) : m_name->text().trimmed();
    bool ok = false;
    const QString title = tr("Save as template");
    const QString label = tr("Template name");
    const QString answer = m_context && m_context->textAsker()
        ? m_context->textAsker()(this, title, label, suggestion, &ok)
        : QInputDialog::getText(this, title, label, QLineEdit::Normal, suggestion, &ok);
    const QString name = answer.trimmed();
    if (!ok || name.isEmpty())
        return;
    DesignerTemplate t = currentTemplate();
    t.name = name;
    const QList<DesignerTemplate> before = m_mine;
    const auto same =
        std::find_if(m_mine.begin(), m_mine.end(), [&](const DesignerTemplate &m) { return m.name == name; });
    // A template of exactly the same name, capitals included, is replaced in its place, so names
    // saved here do not pile up and the other indices stay valid.
    if (same != m_mine.end())
        *same = t;
    else
        m_mine.append(t);
    // A template the file does not hold would be gone at the next opening.
    if (!storeMine()) {
        m_mine = before;
        return;
    }
    rebuildList(name);
    // rebuildList loads nothing into the fields, so the name just given is put there separately.
    // The resulting textChanged signal also refreshes the preview.
    m_name->setText(name);
}

void BroadcastDesigner::deleteTemplate()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item || item->data(Qt::UserRole).toInt() >= 0 || !item->data(kSectionKeyRole).toString().isEmpty())
        return;
    const int i = -1 - item->data(Qt::UserRole).toInt();
    if (i >= m_mine.size())
        return;
    const QList<DesignerTemplate> before = m_mine;
    m_mine.removeAt(i);
    if (!storeMine()) {
        m_mine = before;
        return;
    }
    rebuildList(QString());
    // The rebuild leaves no row current, so this counts as a change and selectRow loads the first
    // template and sets Delete again.
    m_list->setCurrentRow(1);
}

int BroadcastDesigner::sectionCount() const
{
    int n = 0;
    for (int row = 0; row < m_list->count(); ++row)
        if (!m_list->item(row)->data(kSectionKeyRole).toString().isEmpty())
            ++n;
    return n;
}

// Lists the texts of a section's visible rows only, so a folded section gives at most the row that
// was kept in view. An unknown key gives an empty list.
QStringList BroadcastDesigner::sectionItems(const QString &key) const
{
    QStringList out;
    bool inside = false;
    for (int row = 0; row < m_list->count(); ++row) {
        const QListWidgetItem *item = m_list->item(row);
        const QString itemKey = item->data(kSectionKeyRole).toString();
        if (!itemKey.isEmpty())
            inside = itemKey == key;
        else if (inside && !item->isHidden())
            out.append(item->text());
    }
    return out;
}

} // namespace editor
