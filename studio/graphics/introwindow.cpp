/*
 * Runs the dialog where a list of intros and outros is edited, previewed and chosen for the air.
 * The data lives in m_items, with m_current as the row being edited and m_playingIndex as the row
 * on air. selectIntro copies an item into the editor widgets; edits come back through refreshItem,
 * which rewrites the item, its list text and the preview, then saves. While code rather than the
 * user fills those widgets, m_loading must be true, or half-loaded values would be written back.
 * Nothing is played here: playRequested and stopRequested carry the wish out, and setPlayingIndex
 * brings the on-air state back in.
 */
#include "studio/graphics/introwindow.h"

#include "studio/app/database.h"
#include "studio/graphics/introgallery.h"
#include "studio/graphics/intropreview.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kGalleryPictureMs = 1500;
const char *const kHint = QT_TRANSLATE_NOOP("IntroWindow", "Double-click an intro, or press Play on air.");
const QString kGrey = QStringLiteral("color: #9aa0a6;");
const QString kOnAirText = QStringLiteral("color: #ff6b6b; font-weight: bold;");

// The position in this table is the style number, so 7 is "VFX: Particles"; moving an entry
// changes what a stored style number means. QT_TRANSLATE_NOOP only marks the text, and
// animationName translates it when it is asked for.
const char *const kStyleNames[] = {
    QT_TRANSLATE_NOOP("IntroWindow", "Curtain"),
    QT_TRANSLATE_NOOP("IntroWindow", "Bars"),
    QT_TRANSLATE_NOOP("IntroWindow", "Circle"),
    QT_TRANSLATE_NOOP("IntroWindow", "Zoom"),
    QT_TRANSLATE_NOOP("IntroWindow", "Opening lines"),
    QT_TRANSLATE_NOOP("IntroWindow", "Diagonal sweep"),
    QT_TRANSLATE_NOOP("IntroWindow", "Video file"),
    QT_TRANSLATE_NOOP("IntroWindow", "VFX: Particles"),
    QT_TRANSLATE_NOOP("IntroWindow", "VFX: Light leak and flare"),
    QT_TRANSLATE_NOOP("IntroWindow", "VFX: Digital glitch"),
    QT_TRANSLATE_NOOP("IntroWindow", "VFX: Shatter"),
    QT_TRANSLATE_NOOP("IntroWindow", "VFX: Ink spread"),
    QT_TRANSLATE_NOOP("IntroWindow", "VFX: Energy burst"),
    QT_TRANSLATE_NOOP("IntroWindow", "Venetian blinds"),
    QT_TRANSLATE_NOOP("IntroWindow", "Corner split"),
    QT_TRANSLATE_NOOP("IntroWindow", "Clock wipe"),
    QT_TRANSLATE_NOOP("IntroWindow", "Diamond"),
    QT_TRANSLATE_NOOP("IntroWindow", "Checkerboard"),
    QT_TRANSLATE_NOOP("IntroWindow", "Pixel mosaic"),
    QT_TRANSLATE_NOOP("IntroWindow", "Slide in"),
    QT_TRANSLATE_NOOP("IntroWindow", "3D: Flip"),
    QT_TRANSLATE_NOOP("IntroWindow", "3D: Cube turn"),
    QT_TRANSLATE_NOOP("IntroWindow", "Spiral tiles"),
    QT_TRANSLATE_NOOP("IntroWindow", "Wave"),
    QT_TRANSLATE_NOOP("IntroWindow", "Star"),
    QT_TRANSLATE_NOOP("IntroWindow", "Film countdown 3-2-1"),
    QT_TRANSLATE_NOOP("IntroWindow", "Neon sign"),
    QT_TRANSLATE_NOOP("IntroWindow", "Typewriter"),
    QT_TRANSLATE_NOOP("IntroWindow", "Split slide"),
    QT_TRANSLATE_NOOP("IntroWindow", "3D: Tile flip"),
    QT_TRANSLATE_NOOP("IntroWindow", "Sunburst"),
    QT_TRANSLATE_NOOP("IntroWindow", "Torn paper"),
    QT_TRANSLATE_NOOP("IntroWindow", "VFX: Bokeh lights"),
    QT_TRANSLATE_NOOP("IntroWindow", "Breaking news"),
};
// Stops the build when a name is added or dropped without kKindCount following, since
// animationName uses that count as its bound for indexing the table.
static_assert(std::size(kStyleNames) == IntroWindow::kKindCount);

const char *const kAfterNames[] = {
    QT_TRANSLATE_NOOP("IntroWindow", "Stay on the same scene"),
    QT_TRANSLATE_NOOP("IntroWindow", "Cut to Preview"),
    QT_TRANSLATE_NOOP("IntroWindow", "Fade to Preview"),
    QT_TRANSLATE_NOOP("IntroWindow", "Move to Preview"),
    QT_TRANSLATE_NOOP("IntroWindow", "Stinger 1 to Preview"),
    QT_TRANSLATE_NOOP("IntroWindow", "Stinger 2 to Preview"),
};

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(kGrey);
    return label;
}

// Text width plus 40 pixels for the button's edges, but not under least: with least 180, a text of
// 100 gives 180 and a longer translation of 170 gives 210.
int minimumButtonWidth(const QPushButton *button, int least)
{
    return std::max(button->fontMetrics().horizontalAdvance(button->text()) + 40, least);
}

// Looks an entry up by its stored number, not its row. findData gives -1 for a number that is not
// in the box, and the max turns that into the first row, so the box is not left without a choice.
void selectData(QComboBox *box, int value)
{
    box->setCurrentIndex(std::max(box->findData(value), 0));
}

} // namespace

// Gives an empty string for a style outside the table, so a caller can pass an unchecked number.
QString IntroWindow::animationName(int style)
{
    if (style < 0 || style >= kKindCount)
        return {};
    return QCoreApplication::translate("IntroWindow", kStyleNames[style]);
}

// Any number outside 1 to kLastAfter falls back to entry 0, "Stay on the same scene"; -3, for
// instance, reads the same as 0.
QString IntroWindow::afterText(int action)
{
    return QCoreApplication::translate("IntroWindow",
                                       kAfterNames[action >= 1 && action <= IntroItem::kLastAfter ? action : 0]);
}

IntroWindow::IntroWindow(Database *database, QWidget *parent)
    : QDialog(parent),
      m_database(database)
{
    setObjectName(QStringLiteral("introwindow"));
    setWindowTitle(tr("Intro / Outro"));
    resize(1120, 760);

    // Left: the list and its buttons.
    m_list = new QListWidget(this);
    m_list->setFixedWidth(230);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *newButton = new QPushButton(tr("New"), this);
    auto *duplicateButton = new QPushButton(tr("Duplicate"), this);
    auto *deleteButton = new QPushButton(tr("Delete"), this);
    auto *listButtons = new QHBoxLayout;
    for (QPushButton *b : {newButton, duplicateButton, deleteButton})
        listButtons->addWidget(b);
    auto *left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addLayout(listButtons);

    // Right: the preview, the editor and the play row.
    m_preview = new IntroPreview(this);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    m_name = new QLineEdit(this);
    m_kind = new QComboBox(this);
    m_kind->addItems({tr("Intro (opening)"), tr("Outro (closing)")});
    m_title = new QLineEdit(this);
    m_subtitle = new QLineEdit(this);
    m_style = new QComboBox(this);
    // Each entry carries its style number as data, because rows and styles drift apart: separators
    // take up rows too. Style 13 sits in row 14, after the 13 entries before it that are not
    // "Video file"... in fact after 12 animations and 2 separators.
    const auto addStyles = [this](int from, int to) {
        for (int s = from; s <= to; ++s)
            m_style->addItem(animationName(s), s);
    };
    addStyles(0, 5);
    m_style->insertSeparator(m_style->count());
    addStyles(7, 12);
    m_style->insertSeparator(m_style->count());
    addStyles(13, IntroItem::kLastStyle);
    addStyles(IntroPlay::kVideoKind, IntroPlay::kVideoKind);
    m_galleryButton = new QPushButton(tr("Gallery"), this);
    m_galleryButton->setObjectName(QStringLiteral("introGalleryButton"));
    m_galleryButton->setToolTip(tr("See every animation playing and choose one"));
    auto *styleRow = new QHBoxLayout;
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->setSpacing(4);
    styleRow->addWidget(m_style, 1);
    styleRow->addWidget(m_galleryButton);
    m_length = new QDoubleSpinBox(this);
    m_length->setRange(IntroItem::kShortestMs / 1000.0, IntroItem::kLongestMs / 1000.0);
    m_length->setDecimals(1);
    m_length->setSingleStep(0.5);
    m_length->setSuffix(tr(" s"));
    auto *colourRow = new QHBoxLayout;
    colourRow->setContentsMargins(0, 0, 0, 0);
    colourRow->setSpacing(4);
    const QString colourNames[] = {tr("Background"), tr("Second colour"), tr("Accent"), tr("Text")};
    for (int i = 0; i < 4; ++i) {
        m_colours[i] = new QToolButton(this);
        m_colours[i]->setText(colourNames[i]);
        m_colours[i]->setToolTip(colourNames[i]);
        m_colours[i]->setMinimumHeight(30);
        m_colours[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        colourRow->addWidget(m_colours[i]);
        connect(m_colours[i], &QToolButton::clicked, this, [this, i] { chooseColour(i); });
    }
    const QString pictures = tr("Pictures (*.png *.jpg *.jpeg *.bmp *.webp)");
    m_logoRow = pathRow(m_logo, pictures);
    m_imageRow = pathRow(m_image, pictures);
    m_mediaRow =
        pathRow(m_media, tr("Music and video (*.mp3 *.wav *.m4a *.aac *.ogg *.flac *.mp4 *.mov *.mkv *.webm *.avi)"));
    m_mediaCaption = caption(tr("Music"), this);
    m_hold = new QCheckBox(tr("Stay on air until Stop"), this);
    m_hold->setToolTip(tr("The card waits on air until you press Stop, then opens onto the live picture"));
    m_quiet = new QCheckBox(tr("Turn the scenes' sound down while it plays"), this);
    m_quiet->setToolTip(tr("The microphones stay as they are"));
    m_after = new QComboBox(this);
    // Added from 0 without gaps, so here the row equals the action number; the handler for m_kind
    // below relies on that when it sets rows 0 and 2.
    for (int a = 0; a <= IntroItem::kLastAfter; ++a)
        m_after->addItem(afterText(a), a);
    m_after->setToolTip(tr("When the intro ends, the scene in Preview goes on air by this transition"));

    grid->addWidget(caption(tr("Name"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(caption(tr("Kind"), this), 0, 2);
    grid->addWidget(m_kind, 0, 3);
    grid->addWidget(caption(tr("Title"), this), 1, 0);
    grid->addWidget(m_title, 1, 1);
    grid->addWidget(caption(tr("Animation"), this), 1, 2);
    grid->addLayout(styleRow, 1, 3);
    grid->addWidget(caption(tr("Subtitle"), this), 2, 0);
    grid->addWidget(m_subtitle, 2, 1);
    grid->addWidget(caption(tr("Length"), this), 2, 2);
    grid->addWidget(m_length, 2, 3);
    grid->addWidget(caption(tr("Colours"), this), 3, 0);
    grid->addLayout(colourRow, 3, 1);
    grid->addWidget(caption(tr("Logo"), this), 3, 2);
    grid->addWidget(m_logoRow, 3, 3);
    grid->addWidget(caption(tr("Picture behind"), this), 4, 0);
    grid->addWidget(m_imageRow, 4, 1);
    grid->addWidget(m_mediaCaption, 4, 2);
    grid->addWidget(m_mediaRow, 4, 3);
    grid->addWidget(m_hold, 5, 1);
    grid->addWidget(m_quiet, 5, 3);
    grid->addWidget(caption(tr("After it"), this), 6, 0);
    grid->addWidget(m_after, 6, 1);

    m_status = new QLabel(tr(kHint), this);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(kGrey);
    m_play = new QPushButton(tr("Play on air"), this);
    m_play->setFixedHeight(48);
    m_play->setStyleSheet(
        QStringLiteral("QPushButton { background-color: #b3261e; color: white; font-weight: bold; font-size: 15px; }"));
    m_play->setMinimumWidth(minimumButtonWidth(m_play, 180));
    m_stop = new QPushButton(tr("Stop"), this);
    m_stop->setFixedHeight(48);
    m_stop->setEnabled(false);
    m_stop->setMinimumWidth(minimumButtonWidth(m_stop, 120));
    // Push buttons in a QDialog are auto-default, so Return in a text field would press one of
    // them, possibly Play on air. This has to run after the last button is created, as
    // findChildren sees only those that exist by now.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    auto *playRow = new QHBoxLayout;
    playRow->addWidget(m_status, 1);
    playRow->addWidget(m_play);
    playRow->addWidget(m_stop);
    auto *right = new QVBoxLayout;
    right->addWidget(m_preview, 1);
    right->addLayout(grid);
    right->addLayout(playRow);
    auto *columns = new QHBoxLayout(this);
    columns->addLayout(left);
    columns->addLayout(right, 1);

    m_list->setObjectName(QStringLiteral("introList"));
    m_name->setObjectName(QStringLiteral("introName"));
    m_kind->setObjectName(QStringLiteral("introKind"));
    m_style->setObjectName(QStringLiteral("introStyle"));
    m_title->setObjectName(QStringLiteral("introTitle"));
    m_subtitle->setObjectName(QStringLiteral("introSubtitle"));
    m_length->setObjectName(QStringLiteral("introLength"));
    m_hold->setObjectName(QStringLiteral("introHold"));
    m_quiet->setObjectName(QStringLiteral("introQuiet"));
    m_after->setObjectName(QStringLiteral("introAfter"));
    m_status->setObjectName(QStringLiteral("introStatus"));
    m_play->setObjectName(QStringLiteral("introPlay"));
    m_stop->setObjectName(QStringLiteral("introStop"));
    m_mediaCaption->setObjectName(QStringLiteral("introMediaCaption"));
    m_logo->setObjectName(QStringLiteral("introLogo"));
    m_image->setObjectName(QStringLiteral("introImage"));
    m_media->setObjectName(QStringLiteral("introMedia"));
    connect(m_list, &QListWidget::currentRowChanged, this, &IntroWindow::selectIntro);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_list->currentRow() >= 0)
            emit playRequested(m_list->currentRow());
    });
    connect(m_list, &QWidget::customContextMenuRequested, this, &IntroWindow::showContextMenu);
    connect(newButton, &QPushButton::clicked, this, &IntroWindow::newIntro);
    connect(duplicateButton, &QPushButton::clicked, this, [this] { duplicateIntro(); });
    connect(deleteButton, &QPushButton::clicked, this, [this] { deleteIntro(m_current); });
    connect(m_galleryButton, &QPushButton::clicked, this, &IntroWindow::openGallery);
    // Only asks for the intro to be played. The list, the status text and Stop change when
    // setPlayingIndex is called.
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_current >= 0 && m_current < m_items.size())
            emit playRequested(m_current);
    });
    connect(m_stop, &QPushButton::clicked, this, &IntroWindow::stopRequested);
    // textEdited fires for typing but not for setText, so filling these fields in selectIntro does
    // not come back here. The boxes below also signal changes made by code, which is why
    // refreshItem checks m_loading.
    for (QLineEdit *e : {m_name, m_title, m_subtitle})
        connect(e, &QLineEdit::textEdited, this, &IntroWindow::refreshItem);
    for (QComboBox *b : {m_kind, m_style, m_after})
        connect(b, &QComboBox::currentIndexChanged, this, &IntroWindow::refreshItem);
    // Records that the length was really moved by the user. The box rounds what it shows, so an
    // item of 2340 ms appears as 2.3 and would turn into 2300 if refreshItem stored the box's
    // value every time.
    connect(m_length, &QDoubleSpinBox::valueChanged, this, [this] {
        if (!m_loading)
            m_lengthEdited = true;
        refreshItem();
    });
    for (QCheckBox *c : {m_hold, m_quiet})
        connect(c, &QCheckBox::toggled, this, &IntroWindow::refreshItem);
    // activated is sent only for a choice by the user, so loading an item keeps its own settings.
    // An outro gets the hold box ticked and stays on its scene; an intro gets it cleared and row
    // 2, "Fade to Preview". m_loading holds back the signals of both widgets so that one
    // refreshItem stores them together.
    connect(m_kind, &QComboBox::activated, this, [this](int index) {
        const bool outro = index == 1;
        m_loading = true;
        m_hold->setChecked(outro);
        m_after->setCurrentIndex(outro ? 0 : 2);
        m_loading = false;
        refreshItem();
    });

    // Without a database the list starts empty. The connections above must be in place first,
    // since choosing row 0 below loads the editor through currentRowChanged.
    if (m_database)
        m_items = IntroItem::loadList(*m_database, m_database->folder());
    rebuildList();
    // An empty list has no row to change to, so selectIntro(-1) is called directly to grey out the
    // editor.
    if (!m_items.isEmpty())
        m_list->setCurrentRow(0);
    else
        selectIntro(-1);
}

// Builds a read-only path field with its choose and remove buttons, and hands the new field back
// through the reference, so m_logo, m_image and m_media are set by this call. The row widget is
// returned for the layout and for enabling all three parts at once.
QWidget *IntroWindow::pathRow(QLineEdit *&field, const QString &filter)
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    field = new QLineEdit(row);
    field->setReadOnly(true);
    field->setPlaceholderText(tr("None"));
    auto *choose = new QToolButton(row);
    choose->setText(tr("Choose..."));
    auto *remove = new QToolButton(row);
    remove->setText(QStringLiteral("\u00D7"));
    // Greyed with nothing chosen: there is nothing to remove, and the tip says so.
    const auto showRemovable = [remove](const QString &path) {
        remove->setEnabled(!path.isEmpty());
        remove->setToolTip(path.isEmpty() ? tr("Nothing to remove: no file is chosen") : tr("Remove"));
    };
    // The field starts empty and sends no textChanged for that, so the first state is set by hand.
    // After this the signal covers setText as well, and selectIntro needs no extra step for the
    // button.
    showRemovable(QString());
    connect(field, &QLineEdit::textChanged, remove, showRemovable);
    layout->addWidget(field, 1);
    layout->addWidget(choose);
    layout->addWidget(remove);
    // The handlers outlive this call, so they capture a copy of the pointer rather than the
    // reference parameter.
    QLineEdit *edit = field;
    connect(choose, &QToolButton::clicked, this, [this, edit, filter] {
        // The dialog opens in the folder of the present file: "/clips/logo.png" starts it in
        // "/clips". An empty start leaves the folder to Qt.
        const QString start = edit->text().isEmpty() ? QString() : QFileInfo(edit->text()).absolutePath();
        const QString path = QFileDialog::getOpenFileName(this, tr("Choose a file"), start, filter);
        // An empty path means the dialog was cancelled, and the earlier file is kept.
        if (path.isEmpty())
            return;
        edit->setText(path);
        edit->setToolTip(path);
        // setText does not send textEdited, and these fields are not connected to refreshItem, so
        // the change must be stored by an explicit call.
        refreshItem();
    });
    connect(remove, &QToolButton::clicked, this, [this, edit] {
        edit->clear();
        edit->setToolTip(QString());
        refreshItem();
    });
    return row;
}

// Writes the colour straight into the item, because the editor has no widget that refreshItem
// could read it from.
void IntroWindow::chooseColour(int which)
{
    if (m_current < 0 || m_current >= m_items.size())
        return;
    IntroItem &item = m_items[m_current];
    // The order must match the buttons' captions in the constructor and the array in
    // refreshColourButtons: background, second colour, accent, text. Pointers are used so that the
    // same entry gives the starting colour and receives the new one.
    QColor *fields[] = {&item.bg, &item.bg2, &item.accent, &item.text};
    const QColor chosen = QColorDialog::getColor(*fields[which], this, m_colours[which]->toolTip());
    // Cancelling the colour dialog returns an invalid colour, and the item stays as it was.
    if (!chosen.isValid())
        return;
    *fields[which] = chosen;
    refreshItem();
}

// Two lines: the name, then kind and animation. All three values go into one arg call, which
// replaces them in a single pass; a name that itself contains "%2" is therefore shown as typed.
QString IntroWindow::entryText(const IntroItem &item) const
{
    return QStringLiteral("%1\n%2  \u00B7  %3")
        .arg(item.name, item.kind == IntroItem::Kind::Outro ? tr("Outro") : tr("Intro"), animationName(item.style));
}

// Recreates the rows from m_items and marks the one on air, without reloading the editor. Callers
// that change m_current have to call selectIntro themselves.
void IntroWindow::rebuildList()
{
    // clear() changes the current row, which would run selectIntro(-1) and lose m_current before
    // the end of this method puts the selection back.
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto *entry = new QListWidgetItem(entryText(m_items[i]), m_list);
        entry->setSizeHint(QSize(entry->sizeHint().width(), 46));
        if (i == m_playingIndex) {
            entry->setBackground(QColor(0x96, 0x1E, 0x1E));
            entry->setForeground(Qt::white);
        }
    }
    if (m_current >= 0 && m_current < m_items.size())
        m_list->setCurrentRow(m_current);
}

// Makes a row current and loads it into the editor. A row outside the list, such as -1, is kept in
// m_current as well, so the other methods check the range before they use it.
void IntroWindow::selectIntro(int row)
{
    m_current = row;
    const bool valid = row >= 0 && row < m_items.size();
    QWidget *editor[] = {m_name,     m_kind,       m_style,      m_title,      m_subtitle,  m_logoRow,
                         m_imageRow, m_mediaRow,   m_length,     m_hold,       m_quiet,     m_after,
                         m_play,     m_colours[0], m_colours[1], m_colours[2], m_colours[3]};
    // Enables everything first; the refreshItem call at the end then greys the fields that a video
    // does not use. In the other order a video's title and colours would become editable.
    for (QWidget *w : editor)
        w->setEnabled(valid);
    if (!valid)
        return;
    const IntroItem &item = m_items[row];
    // The setters below send change signals one by one. Without this flag the first of them would
    // make refreshItem overwrite the item with values still left from the previous one.
    m_loading = true;
    m_name->setText(item.name);
    m_kind->setCurrentIndex(item.kind == IntroItem::Kind::Outro ? 1 : 0);
    selectData(m_style, item.style);
    m_title->setText(item.title);
    m_subtitle->setText(item.subtitle);
    for (const auto &[edit, path] :
         {std::pair{m_logo, item.logo}, std::pair{m_image, item.image}, std::pair{m_media, item.media}}) {
        edit->setText(path);
        edit->setToolTip(path);
    }
    m_length->setValue(item.ms / 1000.0);
    // From here on the stored length is kept until the user moves the box.
    m_lengthEdited = false;
    m_hold->setChecked(item.hold);
    m_quiet->setChecked(item.quiet);
    selectData(m_after, item.after);
    m_loading = false;
    // The handlers were held back while loading, so this one call updates the greyed fields,
    // colour buttons and preview for the new item. It also saves, so selecting a row emits changed
    // too.
    refreshItem();
}

// The one way from the editor widgets back into the current item. It reads all the fields
// whichever one changed, apart from the colours, which chooseColour has already stored.
void IntroWindow::refreshItem()
{
    if (m_loading || m_current < 0 || m_current >= m_items.size())
        return;
    IntroItem &item = m_items[m_current];
    const QString name = m_name->text().trimmed();
    // A name of blanks only is stored as "Intro", so the list entry does not lose its first line.
    // The field itself is left as typed, which lets the user clear it and write a new name.
    item.name = name.isEmpty() ? tr("Intro") : name;
    item.kind = m_kind->currentIndex() == 1 ? IntroItem::Kind::Outro : IntroItem::Kind::Intro;
    item.style = m_style->currentData().toInt();
    item.title = m_title->text();
    item.subtitle = m_subtitle->text();
    item.logo = m_logo->text();
    item.image = m_image->text();
    item.media = m_media->text();
    // The box shows tenths of a second: a length it has not been moved from
    // stays exactly as stored.
    if (m_lengthEdited)
        item.ms = int(std::lround(m_length->value() * 1000));
    item.hold = m_hold->isChecked();
    item.quiet = m_quiet->isChecked();
    item.after = m_after->currentData().toInt();
    // A video brings its own picture and length, so the card's text, pictures, colours and length
    // are greyed out. Their values remain in the item and are usable again when another animation
    // is chosen.
    const bool video = item.style == IntroPlay::kVideoKind;
    m_mediaCaption->setText(video ? tr("Video") : tr("Music"));
    m_length->setEnabled(!video);
    m_length->setToolTip(video ? tr("A video intro lasts as long as its video") : QString());
    for (QWidget *w : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_subtitle), m_logoRow, m_imageRow,
                       static_cast<QWidget *>(m_colours[0]), static_cast<QWidget *>(m_colours[1]),
                       static_cast<QWidget *>(m_colours[2]), static_cast<QWidget *>(m_colours[3])})
        w->setEnabled(!video);
    refreshColourButtons();
    // Only this entry's text is replaced; rebuilding the whole list for each typed letter is not
    // needed.
    if (QListWidgetItem *entry = m_list->item(m_current))
        entry->setText(entryText(item));
    m_preview->showItem(item);
    saveItems();
}

// Paints each button in the colour it stands for, with a caption that stays readable on it.
// Lightness runs from 0 to 255 and is the mean of the largest and smallest channel: #b3261e gives
// about 104 and white text, #9aa0a6 gives 160 and black.
void IntroWindow::refreshColourButtons()
{
    if (m_current < 0 || m_current >= m_items.size())
        return;
    const IntroItem &item = m_items[m_current];
    const QColor colours[] = {item.bg, item.bg2, item.accent, item.text};
    for (int i = 0; i < 4; ++i)
        m_colours[i]->setStyleSheet(
            QStringLiteral("QToolButton { background-color: %1; color: %2; border: 1px solid #3a3d44; "
                           "border-radius: 3px; padding: 2px 6px; }")
                .arg(colours[i].name(),
                     colours[i].lightness() <= 140 ? QStringLiteral("#ffffff") : QStringLiteral("#000000")));
}

// Writes the whole list, not just one item. changed is emitted even when there is no database to
// write to.
void IntroWindow::saveItems()
{
    if (m_database)
        IntroItem::saveList(*m_database, m_items);
    emit changed();
}

// Shared end of the new, duplicate and add actions: the item goes last and becomes the one being
// edited.
void IntroWindow::appendAndSelect(const IntroItem &item)
{
    m_items.append(item);
    m_current = int(m_items.size()) - 1;
    rebuildList();
    m_list->setCurrentRow(m_current);
    // rebuildList has already selected the row with signals blocked, so setCurrentRow may find
    // nothing to change and send no signal. The editor is therefore loaded directly.
    selectIntro(m_current);
    saveItems();
}

// Replaces the whole list and starts editing at its first item, or at none when it is empty.
void IntroWindow::setItems(const QList<IntroItem> &items)
{
    m_items = items;
    m_current = m_items.isEmpty() ? -1 : 0;
    rebuildList();
    selectIntro(m_current);
    // Needed for an empty list: selectIntro(-1) returns before it reaches refreshItem, so nothing
    // else would store that the list is now empty.
    saveItems();
}

void IntroWindow::newIntro()
{
    IntroItem item;
    item.name = tr("New intro");
    item.title = tr("Title");
    item.subtitle = tr("Subtitle");
    appendAndSelect(item);
}

void IntroWindow::duplicateIntro(int row)
{
    // -2 stands for the current intro. It is kept apart from -1, which means no row and is turned
    // away by the check below.
    if (row == -2)
        row = m_current;
    if (row < 0 || row >= m_items.size())
        return;
    IntroItem copy = m_items[row];
    copy.name = tr("%1 (copy)").arg(copy.name);
    appendAndSelect(copy);
}

void IntroWindow::addIntro(int style, const QString &title)
{
    IntroItem item;
    item.style = std::clamp(style, 0, IntroItem::kLastStyle);
    item.name = animationName(style);
    item.title = title;
    item.subtitle = tr("Subtitle");
    appendAndSelect(item);
}

void IntroWindow::deleteIntro(int row)
{
    // The intro on air cannot be removed; the context menu greys its Delete entry by the same
    // test.
    if (row < 0 || row >= m_items.size() || row == m_playingIndex)
        return;
    m_items.removeAt(row);
    // Rows below the removed one move up by one, and the on-air mark has to move with them:
    // playing 3 and deleting 1 gives 2.
    if (m_playingIndex > row)
        --m_playingIndex;
    // The next item slides into the freed row and is selected; after deleting the last one it is
    // the new last. With three items, deleting row 2 gives min(2, 1) = 1, and deleting the only
    // item gives -1.
    m_current = std::min(row, int(m_items.size()) - 1);
    rebuildList();
    m_list->setCurrentRow(m_current);
    selectIntro(m_current);
    saveItems();
}

// Shows what is on air; a negative index means nothing is. Stop is enabled only while something
// plays. The name is copied into the status text now, so renaming the intro while it plays does
// not change that text.
void IntroWindow::setPlayingIndex(int index)
{
    m_playingIndex = index;
    m_stop->setEnabled(index >= 0);
    m_stop->setStyleSheet(
        index >= 0 ? QStringLiteral("QPushButton { background-color: #1f8a4c; color: white; font-weight: bold; }")
                   : QString());
    if (index >= 0 && index < m_items.size()) {
        m_status->setText(tr("ON AIR  %1").arg(m_items[index].name));
        m_status->setStyleSheet(kOnAirText);
    } else {
        // An index beyond the list still counts as on air: there is no name to show, so the hint
        // is used, but in the on-air colour and with Stop enabled.
        m_status->setText(tr(kHint));
        m_status->setStyleSheet(index < 0 ? kGrey : kOnAirText);
    }
    rebuildList();
}

void IntroWindow::showContextMenu(const QPoint &at)
{
    QMenu menu(this);
    // The entries act on the list's current row, taken once here and copied into the handlers.
    // With no current row the menu offers only New.
    const int row = m_list->currentRow();
    if (row >= 0 && row < m_items.size()) {
        connect(menu.addAction(tr("Play on air")), &QAction::triggered, this, [this, row] { emit playRequested(row); });
        if (m_playingIndex >= 0)
            connect(menu.addAction(tr("Stop")), &QAction::triggered, this, &IntroWindow::stopRequested);
        menu.addSeparator();
        connect(menu.addAction(tr("Duplicate")), &QAction::triggered, this, [this, row] { duplicateIntro(row); });
        QAction *remove = menu.addAction(tr("Delete"));
        remove->setEnabled(row != m_playingIndex);
        connect(remove, &QAction::triggered, this, [this, row] { deleteIntro(row); });
        menu.addSeparator();
    }
    connect(menu.addAction(tr("New")), &QAction::triggered, this, &IntroWindow::newIntro);
    // The position arrives relative to the viewport, as usual for Qt's scrolling views, so it is
    // the viewport that maps it to the screen. exec blocks until the menu closes, which keeps the
    // local menu alive for its handlers.
    menu.exec(m_list->viewport()->mapToGlobal(at));
}

// Lets the user pick an animation from a modal gallery that shows the current item, or a default
// one when none is selected. Only the style comes back.
void IntroWindow::openGallery()
{
    IntroItem item = m_current >= 0 && m_current < m_items.size() ? m_items[m_current] : IntroItem();
    item.style = m_style->currentData().toInt();
    IntroGallery gallery(item, this);
    gallery.resize(1040, std::min(height() - 60, 640));
    const int x = (width() - gallery.width()) / 2;
    // Places the gallery 8 pixels above its button, but at least 10 below the window's top. With a
    // height of 640, a button at 660 gives 12, while one at 600 would give -48 and so gets 10.
    const int y = std::max(m_galleryButton->mapTo(this, QPoint(0, 0)).y() - gallery.height() - 8, 10);
    gallery.move(mapToGlobal(QPoint(x, y)));
    // Setting the box is enough to store the choice: its currentIndexChanged runs refreshItem.
    // Choosing the style already set changes nothing and sends no signal.
    if (gallery.exec() == QDialog::Accepted && gallery.chosenStyle() >= 0)
        selectData(m_style, gallery.chosenStyle());
}

// Opens the gallery as a window of its own and returns at once. It deletes itself when closed, so
// a caller that keeps the pointer should hold it in a QPointer.
IntroGallery *IntroWindow::showGallery()
{
    const IntroItem item = m_current >= 0 && m_current < m_items.size() ? m_items[m_current] : IntroItem();
    auto *gallery = new IntroGallery(item, this);
    gallery->setWindowFlags(Qt::Window);
    gallery->setAttribute(Qt::WA_DeleteOnClose);
    gallery->resize(1040, 640);
    gallery->show();
    return gallery;
}

// Saves a picture of the gallery to path after 1.5 seconds, time in which the event loop can show
// and paint it. The call itself returns before the picture exists.
void IntroWindow::showGallery(const QString &path)
{
    // The user may close the gallery during the wait, which deletes it; the QPointer then reads
    // null and the timer does nothing.
    QPointer<IntroGallery> gallery = showGallery();
    QTimer::singleShot(kGalleryPictureMs, this, [gallery, path] {
        if (!gallery)
            return;
        gallery->grab().save(path);
        gallery->deleteLater();
    });
}
