/*
 * Builds the subtitle column of the editor and turns what the user does there into edits of one
 * subtitle track. The panel keeps its own copy of the project and an id of the current track;
 * track() looks that id up afresh, so pointers from it last only until the project copy is
 * replaced. Changes within a track go through editTrack, changes to the list of tracks through
 * commitCopy, and both store the new project before they send it out with its undo text. In the
 * other direction rebuildList takes a project and refills the widgets, with m_updating set so that
 * the signals this sets off are not taken for edits. Playhead moves arrive through setPlayhead,
 * and the keys that place or shift cues read the frame kept there.
 */
#include "editor/ui/panels/subtitlepanel.h"
#include "editor/ui/widgets/entrytip.h"

#include "common/flowlayout.h"
#include "common/look.h"
#include "editor/model/editorcontext.h"
#include "editor/subtitles/ebustl.h"
#include "editor/subtitles/subtitlecues.h"
#include "editor/subtitles/subtitlefiles.h"
#include "editor/model/parsetimecode.h"
#include "editor/ui/widgets/timecode.h"
#include "editor/ui/widgets/wrappingcheckbox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace editor {

namespace {

const QChar kMiddleDot(0x00B7);
const QString kPerMille = QStringLiteral(" ") + QChar(0x2030);

// Hours, minutes, seconds and frames, two digits each. At 25 frames a second frame 1537 is 61
// whole seconds and 12 frames over, so it reads 00:01:01:12. Hours are not wrapped at 24; a number
// above 99 simply grows wider.
QString cueTime(qint64 frames, int fps)
{
    // A rate of 0 would divide by zero below, so it counts as 1; a negative frame shows as zero
    // time.
    const qint64 rate = std::max(fps, 1);
    frames = std::max<qint64>(frames, 0);
    const qint64 seconds = frames / rate;
    return QStringLiteral("%1:%2:%3:%4")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % rate, 2, 10, QLatin1Char('0'));
}

// Data that no entry carries selects the first entry, so the first one has to be a sensible
// default. Setting the index from code does not emit activated, the signal the panel's plain lists
// are wired to, so this does not come back as an edit.
void selectData(QComboBox *box, const QVariant &data)
{
    const int i = box->findData(data);
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// The width a value needs to show whole: a list, its longest entry.
int wholeWidth(const QWidget *value)
{
    // The panel's lists are told to ask for just a few letters, so their own size hint says
    // nothing about how wide their entries are. Any other widget's hint already covers its full
    // contents.
    const auto *list = qobject_cast<const QComboBox *>(value);
    if (!list)
        return value->sizeHint().width();
    const QFontMetrics fm = list->fontMetrics();
    int words = 0;
    for (int i = 0; i < list->count(); ++i)
        words = std::max(words, fm.horizontalAdvance(list->itemText(i)));
    // The style adds the frame, the arrow and the padding around the widest entry, which differ
    // between styles. Only the width of the answer is used, so the height handed over need not be
    // exact.
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    const QSize content(words, std::max(fm.height(), 14) + 2);
    return list->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, list).width();
}

// A key whose words go on two lines where the column is narrower than they
// are on one, so the column can be as narrow as its longest half.
class WrappingKey : public QPushButton
{
public:
    WrappingKey(const QString &text, QWidget *parent)
        : QPushButton(text, parent),
          m_words(text)
    {
        // The width may shrink to minimumSizeHint, while the height is held to sizeHint, which
        // follows the text shown at the moment: one line or two.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The width comes from the unbroken words even while two lines are shown. Taken from text() it
    // would shrink as soon as the key wraps, and the key would no longer ask for the room to go
    // back to one line.
    QSize sizeHint() const override { return {keySize(m_words).width(), keySize(text()).height()}; }
    QSize minimumSizeHint() const override { return {keySize(twoLines()).width(), keySize(text()).height()}; }

protected:
    // The width picks between one line and two. A new text changes the height the key asks for, so
    // the layout runs again, but neither width hint depends on text(), so the second pass comes to
    // the same choice and the resizing ends.
    void resizeEvent(QResizeEvent *event) override
    {
        QPushButton::resizeEvent(event);
        const QString shown = keySize(m_words).width() <= width() ? m_words : twoLines();
        if (text() != shown)
            setText(shown);
    }

private:
    // As QPushButton measures itself, for any text.
    QSize keySize(const QString &text) const
    {
        // The style sheet's font and padding take effect when the widget is polished; measured
        // earlier, the size would belong to the default look.
        ensurePolished();
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = text;
        const QSize words = fontMetrics().size(Qt::TextShowMnemonic, text);
        option.rect.setSize(words);
        return style()->sizeFromContents(QStyle::CT_PushButton, &option, words, this);
    }
    // The words broken at the space that leaves the shorter longest line.
    QString twoLines() const
    {
        // Tries each space in turn and keeps the break whose wider half is narrowest. With letters
        // of equal width "First at the playhead" gives 15, 12 and 12 letters for its three breaks;
        // the comparison is strict, so the first of the equal ones wins: "First at" over "the
        // playhead". Words without a space come back unchanged.
        const QFontMetrics fm = fontMetrics();
        QString best = m_words;
        int bestWidth = fm.horizontalAdvance(m_words);
        for (int i = m_words.indexOf(u' '); i > 0; i = m_words.indexOf(u' ', i + 1)) {
            const int width = std::max(fm.horizontalAdvance(m_words.left(i)), fm.horizontalAdvance(m_words.mid(i + 1)));
            if (width < bestWidth) {
                bestWidth = width;
                best = m_words.left(i) + u'\n' + m_words.mid(i + 1);
            }
        }
        return best;
    }

    // The words without a line break. text() may hold the broken form, so measuring and breaking
    // start from here.
    QString m_words;
};

} // namespace

// The widgets are made and given their ranges and entries first and wired afterwards, so setting
// them up sends no edits. The last step fills them from the project, which needs all of them to
// exist.
SubtitlePanel::SubtitlePanel(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(6);
    // Marks a widget as useful only with a track to work on; rebuildList enables or disables the
    // whole list at once. The track list, New track, Speech to text and the preview box stay out
    // of it, since they work while the project has no subtitles.
    const auto bound = [this](QWidget *w) {
        m_trackBound.append(w);
        return w;
    };
    const auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };

    // Tracks.
    auto *trackRow = new FlowLayout;
    m_tracks = new QComboBox(this);
    named(m_tracks, "subtitleTracks");
    tipWithEntry(m_tracks, tr("Subtitle tracks of this sequence, one per language"));
    auto *newTrackButton = new WrappingKey(tr("New track"), this);
    named(newTrackButton, "subtitleNewTrack");
    auto *trackButton = new QPushButton(tr("Track..."), this);
    named(trackButton, "subtitleTrackMenu");
    auto *trackMenu = new QMenu(trackButton);
    connect(trackMenu->addAction(tr("Rename...")), &QAction::triggered, this, &SubtitlePanel::renameTrack);
    connect(trackMenu->addAction(tr("Duplicate (to translate)")), &QAction::triggered, this,
            &SubtitlePanel::duplicateTrack);
    connect(trackMenu->addAction(tr("Delete the track")), &QAction::triggered, this, &SubtitlePanel::deleteTrack);
    trackButton->setMenu(trackMenu);
    trackRow->addWidget(m_tracks);
    trackRow->addWidget(newTrackButton);
    trackRow->addWidget(bound(trackButton));
    column->addLayout(trackRow);

    auto *trackGrid = new QGridLayout;
    trackGrid->setHorizontalSpacing(6);
    trackGrid->setColumnStretch(1, 1);
    m_language = new QComboBox(this);
    named(m_language, "subtitleLanguage");
    // The entries follow the order of subtitleLanguages() and carry the language code as data.
    // askLanguage reads the names back by index, and rebuildList treats anything after this many
    // entries as an extra, so nothing else may be put in between.
    for (const SubtitleLanguage &l : subtitleLanguages())
        m_language->addItem(tr(qPrintable(l.name)) + QStringLiteral(" (%1)").arg(l.code), l.code);
    // Closed has to stay at index 0 and open at 1: rebuildList selects by index, while the handler
    // reads the entry's data.
    m_openClosed = new QComboBox(this);
    named(m_openClosed, "subtitleOpen");
    m_openClosed->addItem(tr("Closed captions (viewers turn them on)"), false);
    m_openClosed->addItem(tr("Open captions (burned into the picture)"), true);
    tipWithEntry(m_openClosed,
                 tr("Closed: written into the film as a subtitle stream in its language. Open: drawn on the picture "
                    "for everyone"));
    auto *previewRow = new WrappingCheckBox(tr("Show on the program monitor"), QStringLiteral("subtitlePreview"), this);
    m_preview = previewRow->box();
    m_preview->setChecked(true);
    previewRow->setTip(tr("Live caption preview: the chosen track is drawn over the program as it plays"));
    // The language list under its name, so a narrow column shows its entry whole.
    trackGrid->addWidget(new QLabel(tr("Language"), this), 0, 0, 1, 2);
    trackGrid->addWidget(bound(m_language), 1, 0, 1, 2);
    trackGrid->addWidget(bound(m_openClosed), 2, 0, 1, 2);
    trackGrid->addWidget(previewRow, 3, 0, 1, 2);
    column->addLayout(trackGrid);

    auto *fileRow = new FlowLayout;
    auto *speech = new WrappingKey(tr("Speech to text..."), this);
    named(speech, "subtitleSpeech");
    speech->setToolTip(tr("Automatic speech recognition: listens to the sequence's sound and writes it as a new "
                          "subtitle track, on this computer"));
    auto *importButton = new QPushButton(tr("Import..."), this);
    named(importButton, "subtitleImport");
    importButton->setToolTip(tr("Reads SubRip (.srt), WebVTT (.vtt) or EBU STL (.stl) into this track"));
    auto *exportButton = new QPushButton(tr("Export"), this);
    named(exportButton, "subtitleExport");
    auto *exportMenu = new QMenu(exportButton);
    // The second string is the kind that exportTrack gets, not a file extension: "teletext" is
    // written to an .stl file as well.
    const QList<QPair<QString, QString>> kinds = {
        {tr("SubRip (.srt)..."), QStringLiteral("srt")},
        {tr("WebVTT (.vtt)..."), QStringLiteral("vtt")},
        {tr("EBU STL, open subtitling (.stl)..."), QStringLiteral("stl")},
        {tr("EBU STL, teletext (.stl)..."), QStringLiteral("teletext")},
    };
    for (const auto &kind : kinds) {
        const QString id = kind.second;
        connect(exportMenu->addAction(kind.first), &QAction::triggered, this, [this, id] { exportTrack(id); });
    }
    exportButton->setMenu(exportMenu);
    fileRow->addWidget(speech);
    fileRow->addWidget(bound(importButton));
    fileRow->addWidget(bound(exportButton));
    column->addLayout(fileRow);

    // Cues.
    column->addWidget(sectionLabel(tr("Subtitles")));
    // fillCues and cellEdited count on this order of columns: 0 the start, 1 the end, 2 the text.
    m_table = new QTableWidget(0, 3, this);
    named(m_table, "subtitleCues");
    m_table->setHorizontalHeaderLabels({tr("Start"), tr("End"), tr("Text")});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(true);
    m_table->setMinimumHeight(170);
    m_table->setToolTip(tr("Double-click to change a time or the text; Shift+Enter makes a new line in the text"));
    column->addWidget(bound(m_table), 1);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    column->addWidget(m_status);

    // The keys go to rows of their own, then their words to two lines, in a narrow column.
    auto *cueGrid = new FlowLayout;
    auto *add = new WrappingKey(tr("Add at the playhead"), this);
    named(add, "subtitleAdd");
    auto *remove = new QPushButton(tr("Delete"), this);
    named(remove, "subtitleDelete");
    auto *startHereButton = new WrappingKey(tr("Start here"), this);
    named(startHereButton, "subtitleStartHere");
    startHereButton->setToolTip(tr("The chosen subtitle starts at the playhead"));
    auto *endHereButton = new WrappingKey(tr("End here"), this);
    named(endHereButton, "subtitleEndHere");
    endHereButton->setToolTip(tr("The chosen subtitle ends at the playhead"));
    m_cuePosition = new QComboBox(this);
    named(m_cuePosition, "subtitleCuePosition");
    // With -1 the cue has no place of its own and follows the track's style. The values 0 to 2
    // mean the same places as in the style's position list further down.
    m_cuePosition->addItem(tr("Track's place"), -1);
    m_cuePosition->addItem(tr("Bottom"), 0);
    m_cuePosition->addItem(tr("Top"), 1);
    m_cuePosition->addItem(tr("Middle"), 2);
    m_cuePosition->setToolTip(tr("Where this subtitle stands, for example at the top while a name strap is at the "
                                 "bottom"));
    cueGrid->addWidget(bound(add));
    cueGrid->addWidget(bound(remove));
    cueGrid->addWidget(bound(startHereButton));
    cueGrid->addWidget(bound(endHereButton));
    cueGrid->addWidget(bound(m_cuePosition));
    column->addLayout(cueGrid);

    // Timing.
    column->addWidget(sectionLabel(tr("Synchronization")));
    auto *syncGrid = new FlowLayout;
    m_offset = new QSpinBox(this);
    named(m_offset, "subtitleOffset");
    // Ten minutes either way, in milliseconds; moveAll turns the value into frames.
    m_offset->setRange(-600000, 600000);
    m_offset->setSingleStep(100);
    m_offset->setSuffix(QStringLiteral(" ms"));
    auto *moveAllButton = new WrappingKey(tr("Move all"), this);
    named(moveAllButton, "subtitleMoveAll");
    moveAllButton->setToolTip(tr("Every subtitle earlier (-) or later (+) by this much"));
    auto *firstButton = new WrappingKey(tr("First at the playhead"), this);
    named(firstButton, "subtitleFirstHere");
    firstButton->setToolTip(tr("Moves every subtitle so the first one starts at the playhead"));
    auto *stretchButton = new WrappingKey(tr("Last at the playhead (stretch)"), this);
    named(stretchButton, "subtitleStretch");
    stretchButton->setToolTip(tr("Keeps the first subtitle and stretches the rest so the last starts at the "
                                 "playhead: for subtitles made at another frame rate or that drift"));
    syncGrid->addWidget(bound(m_offset));
    syncGrid->addWidget(bound(moveAllButton));
    syncGrid->addWidget(bound(firstButton));
    syncGrid->addWidget(bound(stretchButton));
    column->addLayout(syncGrid);

    // Style.
    column->addWidget(sectionLabel(tr("Style and position")));
    // The box's own layout decides between names beside their values and
    // names above them, so the column only ever asks for the narrow one.
    m_styleBox = new QWidget(this);
    m_styleBox->setObjectName(QStringLiteral("subtitleStyle"));
    // Ignored keeps the box's size hint out of the column's width, so the wide arrangement does
    // not hold the panel wide. What stops it from shrinking too far is the minimum width set in
    // eventFilter.
    m_styleBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_styleBox->installEventFilter(this);
    m_styleGrid = new QGridLayout(m_styleBox);
    m_styleGrid->setContentsMargins(0, 0, 0, 0);
    m_styleGrid->setHorizontalSpacing(6);
    m_styleGrid->setVerticalSpacing(4);
    m_font = new QFontComboBox(this);
    named(m_font, "subtitleFont");
    m_size = new QSpinBox(this);
    named(m_size, "subtitleSize");
    // A stored size outside this range is shown at the nearest limit, but the stored value stays
    // until the user changes the field, because showStyle fills it with m_updating set. The margin
    // field behaves the same.
    m_size->setRange(20, 150);
    m_size->setSuffix(kPerMille);
    m_size->setToolTip(tr("Text height in thousandths of the picture's height"));
    m_colour = new QPushButton(tr("Colour..."), this);
    named(m_colour, "subtitleColour");
    m_outline = new QCheckBox(tr("Outline"), this);
    named(m_outline, "subtitleOutline");
    m_box = new QCheckBox(tr("Box behind"), this);
    named(m_box, "subtitleBox");
    m_position = new QComboBox(this);
    named(m_position, "subtitlePosition");
    m_position->addItem(tr("Bottom"), 0);
    m_position->addItem(tr("Top"), 1);
    m_position->addItem(tr("Middle"), 2);
    m_align = new QComboBox(this);
    named(m_align, "subtitleAlign");
    m_align->addItem(tr("Centred"), 0);
    m_align->addItem(tr("Left"), 1);
    m_align->addItem(tr("Right"), 2);
    m_margin = new QSpinBox(this);
    named(m_margin, "subtitleMargin");
    m_margin->setRange(0, 400);
    m_margin->setSuffix(kPerMille);
    m_margin->setToolTip(tr("Distance from the edge, in thousandths of the picture's height (title safe is 50)"));
    m_teletext = new QCheckBox(tr("Teletext look"), this);
    named(m_teletext, "subtitleTeletext");
    m_teletext->setToolTip(tr("Square letters on black boxes, as teletext subtitles (page 888) look"));
    m_appear = new QComboBox(this);
    named(m_appear, "subtitleAppear");
    const QStringList appearances = subtitleAppearanceName();
    // The index is also the value stored in the style: the handler saves the index itself and
    // showStyle looks it up as data, so the entries must keep the order of the names.
    for (int i = 0; i < appearances.size(); ++i)
        m_appear->addItem(appearances.at(i), i);
    m_appear->setToolTip(tr("How every subtitle of this track comes in and goes out: a soft edge sweeping across "
                            "the words, line after line, a fade or word by word. Seen where subtitles are drawn on "
                            "the picture"));
    m_appearLength = new QDoubleSpinBox(this);
    named(m_appearLength, "subtitleAppearLength");
    m_appearLength->setRange(0.1, 3.0);
    m_appearLength->setSingleStep(0.1);
    m_appearLength->setDecimals(1);
    m_appearLength->setSuffix(tr(" s"));
    m_appearLength->setToolTip(tr("How long coming in, and going out, takes"));
    // The list shows the font's name, so it needs no name beside it and
    // leaves the names' column to the shorter ones.
    m_font->setToolTip(tr("Font"));
    m_font->setAccessibleName(tr("Font"));
    const auto name = [this](const QString &text) { return new QLabel(text, m_styleBox); };
    // One entry for each row of the grid: its name or none, its values, and whether it spans the
    // full width. styleWidth and arrangeStyle work from this list alone, so a new style control is
    // added here. Rows without a name may hold one widget only, as the code that places them takes
    // just the first.
    m_styleRows = {
        {nullptr, {bound(m_font)}, true},
        {name(tr("Size")), {bound(m_size), bound(m_colour)}},
        // The check boxes on rows of their own, so that their words keep the room.
        {nullptr, {bound(m_outline)}},
        {nullptr, {bound(m_box)}},
        {name(tr("Position")), {bound(m_position), bound(m_align)}},
        {name(tr("Margin")), {bound(m_margin)}},
        {nullptr, {bound(m_teletext)}},
        {name(tr("Appear")), {bound(m_appear), bound(m_appearLength)}},
    };
    // Fills the grid for the first time as if there were no limit to the width, so with names
    // beside their values. The real width is known when the box is shown or resized, and
    // eventFilter arranges it again then.
    arrangeStyle(QWIDGETSIZE_MAX);
    column->addWidget(m_styleBox);
    // Lists as narrow as a few letters, their long entries elided, so the panel fits a narrow column.
    for (QComboBox *list : findChildren<QComboBox *>()) {
        // This reaches the font list and the track list too, since both are combo boxes; the lists
        // that need other rules get them in the lines that follow.
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(6);
    }
    // The style's lists stand two abreast beside their names: fewer letters still.
    for (QComboBox *list : {m_position, m_align, m_appear})
        list->setMinimumContentsLength(2);
    // The track and the cue's place take rows of their own before they cut
    // their words short; a track's name longer than the column is cut there.
    m_cuePosition->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_tracks->ensurePolished();
    // The minimum is taken while the six-letter rule is still in force and then stays as an
    // explicit width. The next line lets the list ask for its whole contents, yet a narrow column
    // can still press it down to this minimum.
    m_tracks->setMinimumWidth(m_tracks->minimumSizeHint().width());
    m_tracks->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // Wiring.
    connect(m_tracks, &QComboBox::activated, this, [this](int i) {
        currentTrack = m_tracks->itemData(i).toInt();
        rebuildList(m_project);
        emit previewChanged();
    });
    connect(newTrackButton, &QPushButton::clicked, this, &SubtitlePanel::newTrack);
    connect(m_preview, &QCheckBox::toggled, this, [this] { emit previewChanged(); });
    connect(m_language, &QComboBox::activated, this, [this](int i) {
        const QString code = m_language->itemData(i).toString();
        // Kept apart from the track so that newTrack can start in the language the user last
        // picked here.
        m_chosenLanguage = code;
        editTrack(tr("Subtitle language"), [code](SubtitleTrack &t) { t.language = code; });
    });
    connect(m_openClosed, &QComboBox::activated, this, [this](int i) {
        const bool open = m_openClosed->itemData(i).toBool();
        editTrack(open ? tr("Open captions") : tr("Closed captions"), [open](SubtitleTrack &t) { t.burnIn = open; });
    });
    connect(speech, &QPushButton::clicked, this, &SubtitlePanel::transcribeRequested);
    connect(importButton, &QPushButton::clicked, this, &SubtitlePanel::importFile);
    connect(m_table, &QTableWidget::cellChanged, this, &SubtitlePanel::cellEdited);
    // Wired to the mouse click and not to the change of the current cell: setPlayhead moves the
    // current row itself, and that must not send the playhead back to the start of the cue.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) {
        const SubtitleTrack *t = track();
        if (t && row >= 0 && row < t->cues.size())
            emit seekRequested(t->cues.at(row).start);
    });
    connect(m_table, &QTableWidget::currentCellChanged, this, [this] { showCuePosition(); });
    connect(add, &QPushButton::clicked, this, &SubtitlePanel::addCue);
    connect(remove, &QPushButton::clicked, this, &SubtitlePanel::deleteCue);
    connect(startHereButton, &QPushButton::clicked, this, &SubtitlePanel::startHere);
    connect(endHereButton, &QPushButton::clicked, this, &SubtitlePanel::endHere);
    // Activated comes from the user's choice alone, so no check of m_updating is needed. The row
    // found here stays right inside the edit, because editTrack works on a copy of the same track.
    connect(m_cuePosition, &QComboBox::activated, this, [this](int i) {
        const int row = currentCueRow();
        if (row < 0)
            return;
        const int position = m_cuePosition->itemData(i).toInt();
        editTrack(tr("Subtitle position"), [row, position](SubtitleTrack &t) {
            t.cues[row].position = position;
            t.cues[row].place = -1; // the chosen place, not the file's
        });
    });
    connect(moveAllButton, &QPushButton::clicked, this, &SubtitlePanel::moveAll);
    connect(firstButton, &QPushButton::clicked, this, &SubtitlePanel::firstAtPlayhead);
    connect(stretchButton, &QPushButton::clicked, this, &SubtitlePanel::stretchToPlayhead);
    connect(m_font, &QFontComboBox::currentFontChanged, this, [this](const QFont &font) {
        const QString family = font.family();
        editStyle(tr("Subtitle font"), [family](SubtitleStyle &s) { s.font = family; });
    });
    // A spin box reports each step, so the edit carries a merge key made of the field and the
    // track, such as "subSize/3" for track 3. The receiver can tell from it which steps belong
    // together, and steps on another track get another key.
    connect(m_size, &QSpinBox::valueChanged, this, [this](int v) {
        editStyle(
            tr("Subtitle size"), [v](SubtitleStyle &s) { s.size = v; }, QStringLiteral("subSize/%1").arg(currentTrack));
    });
    connect(m_margin, &QSpinBox::valueChanged, this, [this](int v) {
        editStyle(
            tr("Subtitle margin"), [v](SubtitleStyle &s) { s.margin = v; },
            QStringLiteral("subMargin/%1").arg(currentTrack));
    });
    connect(m_outline, &QCheckBox::toggled, this,
            [this](bool on) { editStyle(tr("Subtitle outline"), [on](SubtitleStyle &s) { s.outline = on; }); });
    connect(m_box, &QCheckBox::toggled, this,
            [this](bool on) { editStyle(tr("Subtitle box"), [on](SubtitleStyle &s) { s.box = on; }); });
    connect(m_teletext, &QCheckBox::toggled, this,
            [this](bool on) { editStyle(tr("Teletext look"), [on](SubtitleStyle &s) { s.teletext = on; }); });
    connect(m_position, &QComboBox::activated, this, [this](int i) {
        const int v = m_position->itemData(i).toInt();
        editStyle(tr("Subtitle position"), [v](SubtitleStyle &s) { s.position = v; });
    });
    connect(m_align, &QComboBox::activated, this, [this](int i) {
        const int v = m_align->itemData(i).toInt();
        editStyle(tr("Subtitle alignment"), [v](SubtitleStyle &s) { s.align = v; });
    });
    connect(m_appear, &QComboBox::activated, this,
            [this](int i) { editStyle(tr("Subtitles appear"), [i](SubtitleStyle &s) { s.appear = i; }); });
    connect(m_appearLength, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        // The field holds seconds and the style whole milliseconds, 1.1 s being 1100. Rounding
        // keeps a product that falls just under the whole number from losing a millisecond.
        const int ms = int(std::lround(v * 1000));
        editStyle(
            tr("Subtitles appear"), [ms](SubtitleStyle &s) { s.appearMs = ms; },
            QStringLiteral("subAppear/%1").arg(currentTrack));
    });
    connect(m_colour, &QPushButton::clicked, this, [this] {
        const SubtitleTrack *t = track();
        if (!t)
            return;
        // Other events run while the dialog is open and the project may be replaced meanwhile, so
        // the track pointer is not used after it; editStyle looks the track up again. Cancelling
        // gives an invalid colour, which changes nothing.
        const QColor c = QColorDialog::getColor(t->style.color, this, tr("Subtitle colour"));
        if (c.isValid())
            editStyle(tr("Subtitle colour"), [c](SubtitleStyle &s) { s.color = c; });
    });

    // Without any track this shows the hint in the track list and disables the widgets that need
    // one.
    rebuildList(m_project);
}

SubtitlePanel::~SubtitlePanel() = default;

// The least width of the style box in either arrangement, from the minimum sizes of its widgets.
// Say names need 60, pairs 40 and 40, rows without a name 90, the font 80, and the gap is 6: the
// values need max(86, 90) = 90, so the wide form takes 60 + 6 + 90 = 156 and the narrow one, with
// names above, 90.
int SubtitlePanel::styleWidth(bool narrow) const
{
    // What the grid gives a widget at the least, its own rule for each kind.
    const auto least = [](QWidget *w) { return QWidgetItem(w).minimumSize().width(); };
    int names = 0;
    int first = 0;
    int second = 0;
    int under = 0;
    int across = 0;
    for (const StyleRow &row : m_styleRows) {
        if (row.across)
            across = std::max(across, least(row.values.first()));
        else if (!row.name)
            under = std::max(under, least(row.values.first()));
        else {
            names = std::max(names, least(row.name));
            first = std::max(first, least(row.values.first()));
            if (row.values.size() > 1)
                second = std::max(second, least(row.values.at(1)));
        }
    }
    const int gap = m_styleGrid->horizontalSpacing();
    const int values = std::max(first + gap + second, under);
    return std::max(across, narrow ? std::max(names, values) : names + gap + values);
}

// Chooses the arrangement for a width and rebuilds the grid if it differs from the present one. It
// compares whole widths, as wholeWidth measures them, where styleWidth uses minimum ones: names go
// above before the lists beside them have to cut their words.
void SubtitlePanel::arrangeStyle(int width)
{
    // Wide: names in column 0, the values in 1 and 2. Narrow: the values in 0
    // and 1, each row under its name; a pair that would cut its words short
    // stands one under the other.
    const int gap = m_styleGrid->horizontalSpacing();
    int names = 0;
    int first = 0;
    int second = 0;
    for (const StyleRow &row : std::as_const(m_styleRows)) {
        if (row.name)
            names = std::max(names, row.name->sizeHint().width());
        if (row.name && row.values.size() > 1) {
            first = std::max(first, wholeWidth(row.values.at(0)));
            second = std::max(second, wholeWidth(row.values.at(1)));
        }
    }
    // Beside their names only while the pairs show their words whole there.
    const bool narrow = width < std::max(styleWidth(false), names + gap + first + gap + second);
    // The arrangement as a list of flags: first whether it is narrow, then for each row whether
    // its pair is stacked. Row r is therefore at r + 1, which the loop below relies on.
    QList<bool> shape{narrow};
    for (const StyleRow &row : std::as_const(m_styleRows))
        shape << (narrow && row.name && row.values.size() > 1
                  && wholeWidth(row.values.at(0)) + gap + wholeWidth(row.values.at(1)) > width);
    // Most resizes keep the arrangement, and stopping here spares the rebuilding. It also ends the
    // chain when a rebuilt grid causes a further resize.
    if (shape == m_styleShape)
        return;
    m_styleShape = shape;
    // Deleting a layout item does not delete its widget. The names and values stay children of the
    // box and are put into new cells below.
    while (QLayoutItem *item = m_styleGrid->takeAt(0))
        delete item;
    const int values = narrow ? 0 : 1;
    m_styleGrid->setColumnStretch(0, narrow ? 1 : 0);
    m_styleGrid->setColumnStretch(1, 1);
    m_styleGrid->setColumnStretch(2, narrow ? 0 : 1);
    // In the wide form the two value columns are held to the widest first and second value, so
    // pairs line up and show their words whole. The narrow form must clear these minimums, or it
    // could not get narrower.
    m_styleGrid->setColumnMinimumWidth(1, narrow ? 0 : first);
    m_styleGrid->setColumnMinimumWidth(2, narrow ? 0 : second);
    int line = 0;
    for (int r = 0; r < m_styleRows.size(); ++r) {
        const StyleRow &row = m_styleRows.at(r);
        if (row.across) {
            m_styleGrid->addWidget(row.values.first(), line++, 0, 1, narrow ? 2 : 3);
            continue;
        }
        if (!row.name) {
            // Spans both value columns: 1 and 2 in the wide form, 0 and 1 in the narrow one.
            m_styleGrid->addWidget(row.values.first(), line++, values, 1, 2);
            continue;
        }
        if (narrow)
            m_styleGrid->addWidget(row.name, line++, 0, 1, 2);
        else
            m_styleGrid->addWidget(row.name, line, 0);
        // A stacked pair uses up a grid line for each value inside the loop; a pair side by side
        // shares one line, which is counted after the loop.
        const bool stacked = shape.at(r + 1);
        for (int i = 0; i < row.values.size(); ++i) {
            if (stacked)
                m_styleGrid->addWidget(row.values.at(i), line++, 0, 1, 2);
            else
                m_styleGrid->addWidget(row.values.at(i), line, values + i);
        }
        if (!stacked)
            ++line;
    }
}

// The style box is a plain widget, so its events are watched from here. Besides its size, a new
// font or style changes all measured widths and calls for a new arrangement. The events are passed
// on, not consumed.
bool SubtitlePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_styleBox) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::StyleChange:
            m_styleBox->setMinimumWidth(styleWidth(true));
            arrangeStyle(m_styleBox->width());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Made without a parent; the layout the caller adds it to gives it one.
QLabel *SubtitlePanel::sectionLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(uiFont(12, 600));
    label->setContentsMargins(0, 6, 0, 0);
    return label;
}

// The pointer leads into m_project and is void once that is replaced, which each successful edit
// does, so it has to be fetched again after editTrack or commitCopy. Null means that no track has
// the current id, as in a project without subtitles.
const SubtitleTrack *SubtitlePanel::track() const
{
    for (const SubtitleTrack &t : m_project.subtitles) {
        if (t.id == currentTrack)
            return &t;
    }
    return nullptr;
}

// Buttons and icon are QMessageBox values passed as plain numbers, and so is the answer. Where the
// context supplies an asker it replaces the message box, and the icon is then not passed on.
int SubtitlePanel::ask(const QString &title, const QString &text, int buttons, int defaultButton, int icon)
{
    if (m_context && m_context->questionAsker())
        return m_context->questionAsker()(this, title, text, buttons, defaultButton);
    QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::StandardButtons(buttons), this);
    box.setDefaultButton(QMessageBox::StandardButton(defaultButton));
    return box.exec();
}

// Returns the code of the chosen language, or an empty string when the user cancels, which
// importFile takes as giving up the import.
QString SubtitlePanel::askLanguage(const QString &title, const QString &current)
{
    // The table's languages as the language list shows them.
    QStringList items;
    // Counts the table's languages and not the entries of the list, which may end with an extra
    // one that rebuildList added for a code outside the table.
    for (qsizetype i = 0; i < subtitleLanguages().size(); ++i)
        items << m_language->itemText(int(i));
    const int now = std::max(0, m_language->findData(current));
    const QString label = tr("The file does not say its language. Language of these subtitles:");
    int chosen = -1;
    if (m_context && m_context->itemAsker()) {
        chosen = m_context->itemAsker()(this, title, label, items, now);
    } else {
        bool ok = false;
        const QString text = QInputDialog::getItem(this, title, label, items, now, false, &ok);
        chosen = ok ? int(items.indexOf(text)) : -1;
    }
    // The index comes from outside when an asker is used, so it is checked against the entries
    // offered before it is used.
    return chosen >= 0 && chosen < items.size() ? m_language->itemData(chosen).toString() : QString();
}

// The way for every change within the current track. The change runs on a copy of the project at
// once, before this returns, so callers may hand over lambdas that capture by reference. Without a
// current track nothing happens. The widgets are not refilled here.
void SubtitlePanel::editTrack(const QString &what, const std::function<void(SubtitleTrack &)> &change,
                              const QString &mergeKey)
{
    Project copy = m_project;
    auto it = std::find_if(copy.subtitles.begin(), copy.subtitles.end(),
                           [this](const SubtitleTrack &t) { return t.id == currentTrack; });
    if (it == copy.subtitles.end())
        return;
    change(*it);
    // An edit that leaves the track equal to what it was is dropped, so a refused time or the same
    // value chosen again makes no undo step.
    const SubtitleTrack *before = track();
    if (before && *before == *it)
        return;
    // Stored before the signal goes out, so a receiver that calls back into the panel finds the
    // new project there.
    m_project = copy;
    emit changed(copy, what, mergeKey);
}

void SubtitlePanel::editStyle(const QString &what, const std::function<void(SubtitleStyle &)> &change,
                              const QString &mergeKey)
{
    // showStyle sets the spin boxes, check boxes and font list, and those report values set from
    // code as well. Without this check, showing a track would be sent out as edits to it.
    if (m_updating)
        return;
    editTrack(
        what, [&change](SubtitleTrack &t) { change(t.style); }, mergeKey);
}

// For edits that add or remove whole tracks. Unlike editTrack it does not compare, so it sends in
// any case. Callers set currentTrack first, so that receivers find it matching the new list.
void SubtitlePanel::commitCopy(const Project &copy, const QString &what)
{
    m_project = copy;
    emit changed(copy, what, QString());
}

// Takes over a project and shows it. If the current track is gone, the first one takes its place;
// with no tracks the old id remains and track() returns null.
void SubtitlePanel::rebuildList(const Project &project)
{
    m_project = project;
    const bool known = track() != nullptr;
    if (!known && !m_project.subtitles.isEmpty())
        currentTrack = m_project.subtitles.constFirst().id;
    // The old value is put back at the end rather than false: fillCues and showStyle do the same
    // within this call, and a plain false in them would lift the guard too early.
    const bool before = m_updating;
    m_updating = true;
    m_tracks->clear();
    for (const SubtitleTrack &t : std::as_const(m_project.subtitles)) {
        const QString open = t.burnIn ? QStringLiteral(" %1 ").arg(kMiddleDot) + tr("open") : QString();
        // A burned-in English track named Subtitles 1 reads "Subtitles 1 · EN · open"; a closed
        // one stops after EN. All parts are filled in by one call, so a percent sign in a track's
        // name is not taken for a place marker.
        m_tracks->addItem(QStringLiteral("%1 %4 %2%3").arg(t.name, t.language.toUpper(), open, kMiddleDot), t.id);
    }
    if (m_project.subtitles.isEmpty())
        m_tracks->addItem(tr("No subtitles yet: New track or Speech to text"), 0);
    selectData(m_tracks, currentTrack);
    const SubtitleTrack *t = track();
    for (QWidget *w : std::as_const(m_trackBound))
        w->setEnabled(t != nullptr);
    // A language outside the table (speech to text's "auto", a file's own
    // code) is shown as it is, never as the table's first language.
    const int tableLanguages = int(subtitleLanguages().size());
    // Drops the extra entry left by the track shown before; otherwise unknown codes would pile up
    // in the list as tracks are switched.
    while (m_language->count() > tableLanguages)
        m_language->removeItem(m_language->count() - 1);
    if (t && m_language->findData(t->language) < 0)
        m_language->addItem(t->language == QLatin1String("auto")
                                ? tr("Detected by the recognizer") + QStringLiteral(" (auto)")
                                : t->language,
                            t->language);
    if (t) {
        selectData(m_language, t->language);
        m_openClosed->setCurrentIndex(t->burnIn ? 1 : 0);
    }
    fillCues();
    showStyle();
    m_updating = before;
}

// Brings the table in line with the current track's cues. Existing items are kept and only texts
// that differ are set. Setting items makes the table report changed cells, which cellEdited
// ignores while m_updating is set.
void SubtitlePanel::fillCues()
{
    const int row = m_table->currentRow();
    const int col = m_table->currentColumn();
    const bool before = m_updating;
    m_updating = true;
    const SubtitleTrack *t = track();
    const QList<SubtitleCue> cues = t ? t->cues : QList<SubtitleCue>();
    const int fps = m_project.fps;
    m_table->setRowCount(int(cues.size()));
    qint64 onScreen = 0;
    for (int i = 0; i < cues.size(); ++i) {
        const SubtitleCue &c = cues.at(i);
        const QStringList cells = {cueTime(c.start, fps), cueTime(c.end, fps), c.text};
        for (int k = 0; k < 3; ++k) {
            QTableWidgetItem *item = m_table->item(i, k);
            if (!item)
                m_table->setItem(i, k, new QTableWidgetItem(cells.at(k)));
            else if (item->text() != cells.at(k))
                item->setText(cells.at(k));
        }
        // Adds up the lengths of the cues, so a stretch where two of them overlap counts twice.
        onScreen += c.end - c.start;
    }
    m_table->resizeRowsToContents();
    // The selection goes back to the same row number, not to the same cue: after a sort another
    // cue may stand there. If the list has become shorter than that, no row is restored here.
    if (row >= 0 && row < m_table->rowCount())
        m_table->setCurrentCell(row, col < 0 ? 0 : col);
    m_status->setText(t ? tr("%1 subtitles, %2 on screen").arg(cues.size()).arg(formatTimecode(onScreen, fps))
                        : QString());
    m_updating = before;
}

void SubtitlePanel::showStyle()
{
    const SubtitleTrack *t = track();
    // Without a track the fields show the default style, disabled by rebuildList.
    const SubtitleStyle style = t ? t->style : SubtitleStyle();
    const bool before = m_updating;
    m_updating = true;
    m_font->setCurrentFont(QFont(style.font));
    m_size->setValue(style.size);
    m_margin->setValue(style.margin);
    m_outline->setChecked(style.outline);
    m_box->setChecked(style.box);
    m_teletext->setChecked(style.teletext);
    selectData(m_appear, style.appear);
    selectData(m_position, style.position);
    selectData(m_align, style.align);
    m_appearLength->setValue(style.appearMs / 1000.0);
    m_colour->setStyleSheet(
        QStringLiteral("QPushButton { border-left: 14px solid %1; }").arg(style.color.name(QColor::HexRgb)));
    m_updating = before;
}

void SubtitlePanel::showCuePosition()
{
    const bool before = m_updating;
    m_updating = true;
    const int row = currentCueRow();
    // A row of 0 or more from currentCueRow implies that a track exists, so the pointer needs no
    // check of its own.
    selectData(m_cuePosition, row < 0 ? -1 : track()->cues.at(row).position);
    m_updating = before;
}

// The table can be behind the project between an edit and the next fillCues, so its row is checked
// against the cues themselves. The callers use -1 for "no cue chosen".
int SubtitlePanel::currentCueRow() const
{
    const SubtitleTrack *t = track();
    const int row = m_table->currentRow();
    return t && row >= 0 && row < t->cues.size() ? row : -1;
}

// The table reports a changed cell both when the user types and when fillCues writes; m_updating
// tells them apart. The row is taken as the cue's index, which holds because fillCues writes the
// cues in order.
void SubtitlePanel::cellEdited(int row, int column)
{
    if (m_updating)
        return;
    const SubtitleTrack *t = track();
    const QTableWidgetItem *item = m_table->item(row, column);
    if (!t || !item || row < 0 || row >= t->cues.size())
        return;
    const QString text = item->text();
    const int fps = m_project.fps;
    editTrack(tr("Subtitle text"), [&](SubtitleTrack &edited) {
        SubtitleCue &c = edited.cues[row];
        if (column == 2) {
            c.text = text.trimmed();
            return;
        }
        // A negative result means the text is no valid time. The cue is then left alone, editTrack
        // finds no difference and nothing is sent.
        const qint64 frame = parseTimecode(text, fps, column == 0 ? c.start : c.end);
        if (frame < 0)
            return;
        (column == 0 ? c.start : c.end) = frame;
        // Keeps the end after the start whichever of the two was typed. For a cue from 100 to 200
        // at 25 frames a second, an end of 50 becomes 125, and a start of 300 moves the end to
        // 325.
        if (c.end <= c.start)
            c.end = c.start + fps;
        // A new start may change the cue's place in the order, so the row number must not be used
        // for this cue afterwards.
        edited.sortCues();
    });
    // A refused time shows the stored value again.
    fillCues();
}

void SubtitlePanel::setPlayhead(qint64 frame)
{
    // Stored before the test for a track, as the keys that work at the playhead rely on it
    // whatever is shown.
    m_playhead = frame;
    const SubtitleTrack *t = track();
    if (!t)
        return;
    const int row = subtitleIndexAt(*t, frame);
    // Between cues the last row stays chosen. While the table has the focus the user is working in
    // it, and a playing film must not pull the selection away.
    if (row < 0 || row == m_table->currentRow() || m_table->hasFocus())
        return;
    const bool before = m_updating;
    m_updating = true;
    m_table->setCurrentCell(row, 2);
    m_updating = before;
}

// An id that the project does not have makes rebuildList fall back to the first track.
void SubtitlePanel::selectTrack(int trackId)
{
    currentTrack = trackId;
    rebuildList(m_project);
    emit previewChanged();
}

bool SubtitlePanel::previewOn() const
{
    return m_preview->isChecked();
}

void SubtitlePanel::addCue()
{
    if (!track())
        return;
    const qint64 start = m_playhead;
    const int fps = m_project.fps;
    editTrack(tr("Add subtitle"), [&](SubtitleTrack &t) {
        // Two seconds long, or up to the next cue if that comes sooner. At 25 frames a second a
        // cue added at 100 ends at 150; with another one starting at 130 it ends at 130. The lower
        // limit of one frame below keeps it from being empty.
        qint64 end = start + 2 * qint64(fps);
        for (const SubtitleCue &cue : std::as_const(t.cues)) {
            if (cue.start > start)
                end = std::min<qint64>(end, cue.start);
        }
        t.cues.append({start, std::max<qint64>(end, start + 1), tr("New subtitle"), -1});
        t.sortCues();
    });
    const SubtitleTrack *t = track();
    if (!t)
        return;
    // Sorting has put the new cue somewhere in the list, so it is found by its start, and its text
    // is opened for typing at once. The track was fetched again above because the edit replaced
    // the project.
    for (int i = 0; i < t->cues.size(); ++i) {
        if (t->cues.at(i).start == start) {
            m_table->setCurrentCell(i, 2);
            if (QTableWidgetItem *item = m_table->item(i, 2))
                m_table->editItem(item);
            break;
        }
    }
}

void SubtitlePanel::deleteCue()
{
    const int row = currentCueRow();
    if (row >= 0)
        editTrack(tr("Delete subtitle"), [row](SubtitleTrack &t) { t.cues.removeAt(row); });
}

void SubtitlePanel::startHere()
{
    const int row = currentCueRow();
    if (row < 0)
        return;
    const qint64 frame = m_playhead;
    editTrack(tr("Subtitle start"), [row, frame](SubtitleTrack &t) {
        SubtitleCue &c = t.cues[row];
        c.start = frame;
        // The end stays where it is unless the new start reaches it: a cue from 100 to 150 started
        // at 200 becomes 200 to 201.
        c.end = std::max<qint64>(c.end, c.start + 1);
        t.sortCues();
    });
}

void SubtitlePanel::endHere()
{
    const int row = currentCueRow();
    // A playhead at or before the cue's start would leave it without length, so the key does
    // nothing then. The start does not change, so no sorting is needed either.
    if (row < 0 || track()->cues.at(row).start >= m_playhead)
        return;
    const qint64 frame = m_playhead;
    editTrack(tr("Subtitle end"), [row, frame](SubtitleTrack &t) { t.cues[row].end = frame; });
}

void SubtitlePanel::moveAll()
{
    // Milliseconds to whole frames: 200 ms at 25 frames a second is 5 frames. An offset under half
    // a frame, such as 10 ms at that rate, comes to 0 and makes no edit.
    const qint64 delta = roundHalfAway(double(qint64(m_offset->value()) * qint64(m_project.fps)) / 1000.0);
    if (delta == 0)
        return;
    editTrack(tr("Move subtitles"), [delta](SubtitleTrack &t) { shiftCues(t.cues, delta); });
}

void SubtitlePanel::firstAtPlayhead()
{
    const SubtitleTrack *t = track();
    if (!t || t->cues.isEmpty())
        return;
    // Counts on the cues being in order, which the edits that can upset it restore with sortCues.
    // With the first cue at 50 and the playhead at 120 everything moves by 70 frames.
    const qint64 delta = m_playhead - t->cues.constFirst().start;
    editTrack(tr("Move subtitles"), [delta](SubtitleTrack &edited) { shiftCues(edited.cues, delta); });
}

void SubtitlePanel::stretchToPlayhead()
{
    const SubtitleTrack *t = track();
    // Stretching needs a second cue to move and a target after the first one's start, so that the
    // new span is longer than nothing. Otherwise the user is told where to put the playhead.
    if (!t || t->cues.size() < 2 || t->cues.constFirst().start >= m_playhead) {
        ask(tr("Synchronization"), tr("Put the playhead where the last subtitle should start, after the first one."),
            QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const qint64 from = t->cues.constFirst().start;
    const qint64 to = m_playhead;
    editTrack(tr("Stretch subtitles"), [from, to](SubtitleTrack &edited) { stretchCues(edited.cues, from, to); });
}

void SubtitlePanel::newTrack()
{
    Project copy = m_project;
    // The language the user chose last, else the interface's: a film made in
    // an English editor is not tagged Armenian.
    QString language = m_chosenLanguage;
    // Just the first two letters are taken, so an interface language written en_GB gives en; if
    // that property is empty too, English is used.
    if (language.isEmpty())
        language = qApp->property("uiLanguage").toString().left(2);
    if (language.isEmpty())
        language = QStringLiteral("en");
    // The number is the count of tracks plus one, so after a deletion a name may occur twice. The
    // id returned here is what tells tracks apart.
    currentTrack = copy.addSubtitleTrack(tr("Subtitles %1").arg(copy.subtitles.size() + 1), language);
    commitCopy(copy, tr("New subtitle track"));
}

void SubtitlePanel::renameTrack()
{
    const SubtitleTrack *t = track();
    if (!t)
        return;
    bool ok = false;
    const QString title = tr("Rename");
    const QString label = tr("Name");
    const QString name = m_context && m_context->textAsker()
        ? m_context->textAsker()(this, title, label, t->name, &ok)
        : QInputDialog::getText(this, title, label, QLineEdit::Normal, t->name, &ok);
    // A name of nothing but spaces counts as cancelling, so a track is not left without a name in
    // the list.
    if (!ok || name.trimmed().isEmpty())
        return;
    const QString trimmed = name.trimmed();
    editTrack(tr("Rename subtitles"), [trimmed](SubtitleTrack &edited) { edited.name = trimmed; });
}

void SubtitlePanel::duplicateTrack()
{
    const SubtitleTrack *t = track();
    if (!t)
        return;
    const SubtitleTrack source = *t;
    Project copy = m_project;
    const int id = copy.addSubtitleTrack(source.name + QLatin1Char(' ') + tr("copy"), source.language);
    // Fetched after the track was added, since adding to the list may move its entries. It points
    // into the copy, so it must be filled in before the copy is committed.
    SubtitleTrack *made = copy.subtitleTrack(id);
    made->burnIn = source.burnIn;
    made->style = source.style;
    made->cues = source.cues;
    currentTrack = id;
    commitCopy(copy, tr("Duplicate subtitles"));
}

void SubtitlePanel::deleteTrack()
{
    if (!track())
        return;
    Project copy = m_project;
    removeSubtitleTrack(copy, currentTrack);
    // The first remaining track becomes the current one; 0 is the id of the hint that the list
    // shows when none is left.
    currentTrack = copy.subtitles.isEmpty() ? 0 : copy.subtitles.constFirst().id;
    commitCopy(copy, tr("Delete subtitles"));
    emit previewChanged();
}

// Everything is asked and read before the single edit at the end, so cancelling any step up to
// there leaves the track as it was, and the import is undone as one step.
void SubtitlePanel::importFile()
{
    const SubtitleTrack *t = track();
    if (!t)
        return;
    const QString title = tr("Import subtitles");
    const QString filter = tr("Subtitles (*.srt *.vtt *.stl)");
    const QString path = m_context && m_context->openFilesChooser()
        ? m_context->openFilesChooser()(this, title, QString(), filter, false).value(0)
        : QFileDialog::getOpenFileName(this, title, QString(), filter);
    if (path.isEmpty())
        return;
    QList<SubtitleCue> read;
    QString why;
    // The text in why has two uses: the reason when reading fails, and a remark on the times when
    // it succeeds, shown after the import.
    if (!readSubtitleFile(path, m_project.fps, &read, &why)) {
        ask(title, why, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // An empty track is filled without a question. With cues in it, any answer other than Yes adds
    // the new ones.
    bool replace = true;
    if (!track()->cues.isEmpty()) {
        replace = ask(title, tr("Replace the subtitles of this track? (No adds them to it)"),
                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Question)
            == QMessageBox::Yes;
    }
    // The track takes the language of what fills it: the file's, where it
    // says it, else the one the user names; added cues join the track's.
    QString language = track()->language;
    if (replace) {
        language = subtitleLanguageOfFile(path);
        if (language.isEmpty())
            language = askLanguage(title, track()->language);
        // No language chosen gives up the whole import, and nothing has been changed so far.
        if (language.isEmpty())
            return;
    }
    editTrack(title, [&](SubtitleTrack &edited) {
        edited.language = language;
        if (replace)
            edited.cues.clear();
        // Read cues may fall between those already there, so the whole list is sorted afterwards.
        edited.cues.append(read);
        edited.sortCues();
    });
    // A read file may say how its times were taken.
    if (!why.isEmpty())
        ask(title, why, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information);
}

void SubtitlePanel::exportTrack(const QString &kind)
{
    const SubtitleTrack *t = track();
    if (!t || t->cues.isEmpty())
        return;
    // A copy of the track, as the file dialog lets other events run and a pointer into the project
    // might not outlast them.
    const SubtitleTrack source = *t;
    const QString extension = kind == QLatin1String("teletext") ? QStringLiteral("stl") : kind;
    const QString title = tr("Export subtitles");
    // For an English track named Subtitles 1 this suggests "Subtitles 1.en.srt".
    const QString suggested = source.name + QLatin1Char('.') + source.language + QLatin1Char('.') + extension;
    const QString filter = QStringLiteral("*.%1").arg(extension);
    const QString path = m_context && m_context->saveFileChooser()
        ? m_context->saveFileChooser()(this, title, suggested, filter)
        : QFileDialog::getSaveFileName(this, title, suggested, filter);
    if (path.isEmpty())
        return;
    const double rate = m_project.fps;
    // Counts the letters that could not be written; only the EBU STL writer gets it, so it stays 0
    // for the other kinds and the closing message is left out.
    int replaced = 0;
    QByteArray bytes;
    if (kind == QLatin1String("srt"))
        bytes = writeSrt(source.cues, rate).toUtf8();
    else if (kind == QLatin1String("vtt"))
        bytes = writeWebVtt(source.cues, rate).toUtf8();
    else
        bytes =
            writeEbuStl(source.cues, rate, source.name, source.language, kind == QLatin1String("teletext"), &replaced);
    // Written aside and put in place whole, so a failed export leaves the old file as it was.
    QSaveFile file(path);
    // The tests run in this order and stop at the first failure, so after a short write, as on a
    // full disk, commit is not reached and QSaveFile discards what it wrote aside.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ask(title, tr("The file could not be written."), QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    if (replaced > 0) {
        ask(title,
            tr("EBU STL holds only Latin and Cyrillic letters: %1 other letters were written as '?'. Use SRT or "
               "WebVTT for Armenian.")
                .arg(replaced),
            QMessageBox::Ok, QMessageBox::Ok);
    }
}

} // namespace editor
