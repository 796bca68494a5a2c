/*
 * Fills in the sources for overlays on the broadcast (a name title, a news strap and a QR code)
 * from the fields of a tabbed dialog, and hosts the subtitles panel beside them. An edit runs a
 * rebuild method that reads the widgets, writes the text, path, colour or rectangle of a source,
 * and emits titleChanged so listeners can read the new state. Going on or off air changes only the
 * source's visible flag, and for name titles also a leave timer and a take counter that cancels
 * outdated delayed takes. The m_loading flag silences the rebuilds while several widgets are
 * filled from code, so code that sets it must clear it and then rebuild. Saving and loading go
 * through one JSON object, which does not hold the on-air state.
 */
#include "studio/graphics/titleswindow.h"

#include "studio/graphics/subtitlespanel.h"
#include "studio/graphics/titles/newsstrap.h"
#include "studio/graphics/titles/titlelook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The label shows whole seconds, so four refreshes a second keep it at most about a quarter of a
// second behind the timer.
constexpr int kCountdownTickMs = 250;
// These three values are the combo box's item data and are saved as "position", so renumbering
// them would change the meaning of saved documents.
constexpr int kPositionBottom = 0;
constexpr int kPositionAboveTicker = 1;
constexpr int kPositionTop = 2;
const QString kOnAirStyle = QStringLiteral("background-color: #c62828; color: white; font-weight: bold;");
const QString kDefaultQrLink = QStringLiteral("https://www.youtube.com/@jorvnews");

// Plain text keeps any "<" or "&" in a translation from being read as markup. The label has no
// parent until a layout takes it.
QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The caption is black on light colours and white on dark ones. The default accent (214, 31, 44)
// has lightness (214 + 31) / 2 = 122, so it gets white. name() without a format leaves out the
// alpha, so the button shows the opaque colour.
void paintColorButton(QPushButton *button, const QColor &color)
{
    button->setText(color.name().toUpper());
    button->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                              .arg(color.name(), color.lightness() > 128 ? QStringLiteral("black")
                                                                         : QStringLiteral("white")));
}

// The on-air buttons are wired to clicked, which setChecked does not emit, so showing the state
// here cannot trigger another take.
void showOnAir(QPushButton *button, bool on)
{
    button->setChecked(on);
    button->setText(on ? TitlesWindow::tr("Take off air") : TitlesWindow::tr("Put on air"));
    button->setStyleSheet(on ? kOnAirStyle : QString());
}

// Buttons in a QDialog are auto-default unless told otherwise. Without this, Enter in a line edit
// could press one of them, for example the button that puts a title on air.
QPushButton *plainButton(const QString &text)
{
    auto *b = new QPushButton(text);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

// A new QImage holds undefined pixels, and the gradient fill covers the whole rectangle, so
// nothing random shows behind a preview.
QImage previewBackdrop(const QSize &size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient g(QPointF(0, 0), QPointF(size.width(), size.height()));
    g.setColorAt(0, QColor(72, 98, 124));
    g.setColorAt(1, QColor(128, 110, 88));
    p.fillRect(picture.rect(), g);
    return picture;
}

// Anything but a string with a valid colour name gives the fallback: a missing key, a number or a
// misspelt name. The #AARRGGBB form that toJson() writes is accepted, so alpha survives a save and
// load.
QColor colorOr(const QJsonValue &v, const QColor &fallback)
{
    const QString name = v.toString();
    return v.isString() && QColor::isValidColorName(name) ? QColor::fromString(name) : fallback;
}

// Line breaks and tabs count as spaces too, so text typed over several lines becomes one: "a", a
// blank line and "b" give "a b". The expression is static so that it is compiled once.
QString singleSpaced(const QString &text)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return QString(text).replace(spaces, QStringLiteral(" ")).trimmed();
}

} // namespace

// The order matters here. The source records are set first because building the strap and QR pages
// already writes to them, and the first rebuild of the name title waits until a person, a current
// index and a checked style exist.
TitlesWindow::TitlesWindow(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("titleswindow"));
    setWindowTitle(tr("Titles"));
    resize(1120, 640);
    m_titleSource.id = kTitleSourceId;
    m_titleSource.kind = int(SourceKind::NameTitle);
    m_titleSource.name = tr("Titles");
    m_titleSource.visible = false;
    m_strapSource.id = kStrapSourceId;
    m_strapSource.kind = int(SourceKind::TitleVariant);
    m_strapSource.name = tr("News strap");
    // The strap has a fixed place, in fractions of the picture: 0.03 to 0.97 across and 0.735 to
    // 0.955 down. Nothing in the dialog moves it.
    m_strapSource.rect = QRectF(0.03, 0.735, 0.94, 0.22);
    m_strapSource.visible = false;
    m_qrSource.id = kQrSourceId;
    m_qrSource.kind = int(SourceKind::QrCode);
    m_qrSource.name = tr("QR code");
    m_qrSource.color = Qt::black;
    m_qrSource.visible = false;

    m_leaveTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % late, which the countdown would show.
    m_leaveTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_leaveTimer, &QTimer::timeout, this, &TitlesWindow::leave);
    // This timer runs for the whole life of the window. It can start before the countdown label is
    // built because it fires only from the event loop, after the constructor has returned.
    m_countdownTimer.setInterval(kCountdownTickMs);
    connect(&m_countdownTimer, &QTimer::timeout, this, &TitlesWindow::countdown);
    m_countdownTimer.start();

    m_tabs = new QTabWidget;
    QWidget *strap = buildStrapPage();
    QWidget *names = buildNamesPage();
    m_subtitles = new SubtitlesPanel;
    // The panel's signal is passed straight on, so m_loading does not hold it back.
    connect(m_subtitles, &SubtitlesPanel::changed, this, &TitlesWindow::titleChanged);
    // The show...Page methods select tabs by number (0 strap, 2 subtitles, 3 QR code), so a change
    // in this order must be made there too.
    m_tabs->addTab(strap, tr("News strap"));
    m_tabs->addTab(names, tr("Names on screen"));
    m_tabs->addTab(m_subtitles, tr("Subtitles"));
    m_tabs->addTab(buildQrPage(), tr("QR code"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_tabs);
    m_tabs->setCurrentIndex(0);

    // From here on the list has at least one person: removePerson() refuses to take the last one
    // and load() puts this default into an empty list.
    m_people.append({tr("Name Surname"), tr("Title or position"), QString()});
    m_current = 0;
    refreshPeople();
    m_styleButtons[0]->setChecked(true);
    paintColorButtons();
    makeStylePreviews();
    rebuildTitleSource();
    showTitleState();
}

TitlesWindow::~TitlesWindow() = default;

// Starting values are set before the signals are connected, so storeEdits() does not run while
// some of the fields it reads are still missing.
QWidget *TitlesWindow::buildNamesPage()
{
    auto *page = new QWidget;
    auto *columns = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    left->addWidget(note(tr("Shown over Program in every scene. To keep a title inside one scene, add a Name title "
                            "source to that scene.")));
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    m_styleGroup = new QButtonGroup(this);
    m_styleGroup->setExclusive(true);
    for (int i = 0; i < TitleLook::kStyleCount; ++i) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The same size as the pictures made in makeStylePreviews(), so the icons are not scaled
        // down.
        b->setIconSize(QSize(196, 62));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The style names are kept in English in the looks; the key shows them in the user's language.
        b->setText(QStringLiteral("%1. %2").arg(i + 1).arg(
            QCoreApplication::translate("TitleLook", titleStyleName(i).toUtf8().constData())));
        // The button's id is the style index, which is what checkedId() later returns and what is
        // saved.
        m_styleGroup->addButton(b, i);
        m_styleButtons[size_t(i)] = b;
        // Four to a row: style index 6 goes to row 1, column 2.
        grid->addWidget(b, i / 4, i % 4);
    }
    // idClicked comes only from a click, not from setChecked(), so setStyle() can check a button
    // without calling itself again.
    connect(m_styleGroup, &QButtonGroup::idClicked, this, &TitlesWindow::setStyle);
    left->addLayout(grid);
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    m_titleOnAir = plainButton(tr("Put on air"));
    m_titleOnAir->setCheckable(true);
    m_titleOnAir->setFixedHeight(44);
    connect(m_titleOnAir, &QPushButton::clicked, this, &TitlesWindow::setTitleOnAir);
    right->addWidget(m_titleOnAir);
    m_countdown = new QLabel;
    m_countdown->setTextFormat(Qt::PlainText);
    right->addWidget(m_countdown);
    auto *peopleLabel = new QLabel(tr("People"));
    peopleLabel->setTextFormat(Qt::PlainText);
    right->addWidget(peopleLabel);
    m_peopleList = new QListWidget;
    m_peopleList->setToolTip(tr("Double-click a name to put it on air"));
    connect(m_peopleList, &QListWidget::currentRowChanged, this, &TitlesWindow::selectPerson);
    connect(m_peopleList, &QListWidget::itemDoubleClicked, this, [this] { doubleClickTake(); });
    right->addWidget(m_peopleList, 1);
    auto *row = new QHBoxLayout;
    QPushButton *add = plainButton(tr("Add"));
    QPushButton *remove = plainButton(tr("Remove"));
    connect(add, &QPushButton::clicked, this, &TitlesWindow::addDefaultPerson);
    connect(remove, &QPushButton::clicked, this, &TitlesWindow::removePerson);
    row->addWidget(add);
    row->addWidget(remove);
    right->addLayout(row);

    auto *form = new QFormLayout;
    form->setVerticalSpacing(5);
    // textEdited is emitted for the user's typing but not for setText(), so filling the fields
    // from a person does not write them back into the list.
    auto line = [this](const QString &placeholder) {
        auto *e = new QLineEdit;
        e->setMaxLength(kMaxText);
        e->setPlaceholderText(placeholder);
        connect(e, &QLineEdit::textEdited, this, &TitlesWindow::storeEdits);
        return e;
    };
    m_nameEdit = line(tr("Name Surname"));
    m_titleEdit = line(tr("Title or position"));
    m_tagEdit = line(tr("For example LIVE; empty for none"));
    form->addRow(tr("Name"), m_nameEdit);
    form->addRow(tr("Title"), m_titleEdit);
    form->addRow(tr("Tag"), m_tagEdit);
    m_accentButton = plainButton(QString());
    m_panelButton = plainButton(QString());
    m_inkButton = plainButton(QString());
    connect(m_accentButton, &QPushButton::clicked, this, [this] { chooseColor(&m_accent); });
    connect(m_panelButton, &QPushButton::clicked, this, [this] { chooseColor(&m_panel); });
    connect(m_inkButton, &QPushButton::clicked, this, [this] { chooseColor(&m_ink); });
    form->addRow(tr("Accent color"), m_accentButton);
    form->addRow(tr("Panel color"), m_panelButton);
    form->addRow(tr("Text color"), m_inkButton);
    m_position = new QComboBox;
    // The value travels as item data rather than as the row number, so the rows can be reordered
    // without changing saved documents.
    m_position->addItem(tr("Bottom left"), kPositionBottom);
    m_position->addItem(tr("Higher, above a ticker"), kPositionAboveTicker);
    m_position->addItem(tr("Top left"), kPositionTop);
    connect(m_position, &QComboBox::activated, this, &TitlesWindow::storeEdits);
    form->addRow(tr("Position"), m_position);
    m_height = new QDoubleSpinBox;
    m_height->setRange(6, 30);
    m_height->setSingleStep(0.5);
    m_height->setValue(13);
    m_height->setSuffix(QStringLiteral(" %"));
    // Unlike textEdited, valueChanged also fires when code sets the value. load() relies on
    // m_loading to make storeEdits() ignore that.
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &TitlesWindow::storeEdits);
    form->addRow(tr("Height"), m_height);
    m_hideAfter = new QSpinBox;
    m_hideAfter->setRange(0, 600);
    m_hideAfter->setValue(8);
    m_hideAfter->setSuffix(tr(" s"));
    // The special text replaces the number at the minimum, 0, which is the value for which putOn()
    // starts no timer.
    m_hideAfter->setSpecialValueText(tr("Stays until taken off"));
    connect(m_hideAfter, &QSpinBox::valueChanged, this, &TitlesWindow::storeEdits);
    form->addRow(tr("Hide after"), m_hideAfter);
    right->addLayout(form);

    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    return page;
}

// Every field must exist before rebuildStrapSource() reads them, so it is called only at the end,
// and starting texts and values are given before each signal is connected.
QWidget *TitlesWindow::buildStrapPage()
{
    auto *page = new QWidget;
    auto *columns = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    left->addWidget(note(tr("The news package of the channel across the bottom of the broadcast, over every scene: "
                            "logo with LIVE, a label, headlines that take turns, a running line and the clock.")));
    auto *grid = new QGridLayout;
    grid->setSpacing(6);
    m_strapGroup = new QButtonGroup(this);
    m_strapGroup->setExclusive(true);
    for (int i = 0; i < NewsStrap::kDesignCount; ++i) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The same size as the pictures made in makeDesignPreviews().
        b->setIconSize(QSize(360, 84));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        b->setText(QStringLiteral("%1. %2").arg(i + 1).arg(newsStrapDesignName(i)));
        m_strapGroup->addButton(b, i);
        m_strapButtons[size_t(i)] = b;
        grid->addWidget(b, i / 2, i % 2);
    }
    // Checked before the first rebuild, which asks the group for the design.
    m_strapButtons[0]->setChecked(true);
    connect(m_strapGroup, &QButtonGroup::idClicked, this, &TitlesWindow::setStrapDesign);
    left->addLayout(grid);
    left->addStretch(1);

    auto *right = new QVBoxLayout;
    m_strapOnAir = plainButton(tr("Put on air"));
    m_strapOnAir->setCheckable(true);
    m_strapOnAir->setFixedHeight(44);
    connect(m_strapOnAir, &QPushButton::clicked, this, &TitlesWindow::setStrapOnAir);
    right->addWidget(m_strapOnAir);
    auto *form = new QFormLayout;
    form->setVerticalSpacing(5);
    auto line = [this](const QString &text) {
        auto *e = new QLineEdit(text);
        e->setMaxLength(kMaxText);
        connect(e, &QLineEdit::textEdited, this, &TitlesWindow::rebuildStrapSource);
        return e;
    };
    m_label = line(tr("BREAKING NEWS"));
    form->addRow(tr("Label"), m_label);
    m_headlines = new QPlainTextEdit(tr("The main news of the day, in one line"));
    m_headlines->setFixedHeight(84);
    m_headlines->setPlaceholderText(tr("One headline per line; they take turns"));
    m_headlines->setTabChangesFocus(true);
    // QPlainTextEdit has no signal for typed changes alone, so textChanged also fires on
    // setPlainText(). Code that fills this field sets m_loading to avoid a rebuild from
    // half-filled fields.
    connect(m_headlines, &QPlainTextEdit::textChanged, this, &TitlesWindow::rebuildStrapSource);
    form->addRow(tr("Headlines"), m_headlines);
    m_running = new QPlainTextEdit(tr("Write the running line here"));
    m_running->setFixedHeight(56);
    m_running->setTabChangesFocus(true);
    connect(m_running, &QPlainTextEdit::textChanged, this, &TitlesWindow::rebuildStrapSource);
    form->addRow(tr("Running line"), m_running);
    m_channel = line(QStringLiteral("JORV NEWS"));
    m_channel->setToolTip(tr("Shown in the logo box when no logo picture is chosen"));
    form->addRow(tr("Channel name"), m_channel);
    auto *logoRow = new QHBoxLayout;
    m_logo = new QLineEdit;
    m_logo->setPlaceholderText(tr("No picture: the channel name is shown"));
    // The path is applied on Enter or when the field loses focus, so a half-typed path does not
    // reach the strap at each key press.
    connect(m_logo, &QLineEdit::editingFinished, this, &TitlesWindow::rebuildStrapSource);
    QPushButton *browse = plainButton(tr("Browse..."));
    connect(browse, &QPushButton::clicked, this, &TitlesWindow::chooseLogo);
    logoRow->addWidget(m_logo, 1);
    logoRow->addWidget(browse);
    form->addRow(tr("Logo"), logoRow);
    m_live = line(QStringLiteral("LIVE"));
    m_live->setToolTip(tr("Empty: no LIVE tag"));
    form->addRow(tr("LIVE tag"), m_live);
    // One above the other: side by side in the longer languages they widened
    // the window past a laptop's screen.
    auto *checks = new QVBoxLayout;
    checks->setSpacing(4);
    m_clock = new QCheckBox(tr("Show the clock"));
    m_clock->setChecked(true);
    m_date = new QCheckBox(tr("Show the date"));
    m_date->setToolTip(tr("The day and month, under the time"));
    connect(m_clock, &QCheckBox::toggled, this, &TitlesWindow::rebuildStrapSource);
    connect(m_date, &QCheckBox::toggled, this, &TitlesWindow::rebuildStrapSource);
    checks->addWidget(m_clock);
    checks->addWidget(m_date);
    form->addRow(QString(), checks);
    m_cycle = new QSpinBox;
    m_cycle->setRange(2, 600);
    m_cycle->setValue(8);
    m_cycle->setSuffix(tr(" s"));
    connect(m_cycle, &QSpinBox::valueChanged, this, &TitlesWindow::rebuildStrapSource);
    form->addRow(tr("Each headline"), m_cycle);
    m_speed = new QSpinBox;
    m_speed->setRange(20, 400);
    m_speed->setSingleStep(10);
    m_speed->setValue(100);
    m_speed->setSuffix(QStringLiteral(" %"));
    connect(m_speed, &QSpinBox::valueChanged, this, &TitlesWindow::rebuildStrapSource);
    form->addRow(tr("Running speed"), m_speed);
    m_strapAccentButton = plainButton(QString());
    connect(m_strapAccentButton, &QPushButton::clicked, this, &TitlesWindow::chooseStrapAccent);
    form->addRow(tr("Accent color"), m_strapAccentButton);
    right->addLayout(form);
    right->addStretch(1);
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);

    makeDesignPreviews();
    rebuildStrapSource();
    showStrapState();
    return page;
}

// The signals are connected after the starting values are in place, and one rebuild at the end
// fills the source from them.
QWidget *TitlesWindow::buildQrPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(note(tr("A QR code over the broadcast in every scene: viewers point a phone at it and open the "
                              "link. It comes in and goes away smoothly; the same button, the Program menu and a "
                              "shortcut put it on air and take it off.")));
    auto *form = new QFormLayout;
    m_qrLink = new QLineEdit(kDefaultQrLink);
    m_qrLink->setMaxLength(kMaxText);
    m_qrLink->setPlaceholderText(tr("Your channel, a website, a donation page..."));
    m_qrCaption = new QLineEdit;
    m_qrCaption->setMaxLength(kMaxText);
    m_qrCaption->setPlaceholderText(tr("For example: Subscribe"));
    m_qrCorner = new QComboBox;
    // rebuildQrSource() works from these row numbers and they are saved as "corner", so the order
    // of the items is part of the document format.
    m_qrCorner->addItems({tr("Top left"), tr("Top right"), tr("Bottom left"), tr("Bottom right")});
    m_qrCorner->setCurrentIndex(3);
    m_qrSize = new QSpinBox;
    m_qrSize->setRange(8, 60);
    m_qrSize->setValue(22);
    m_qrSize->setSuffix(QStringLiteral(" %"));
    m_qrSize->setToolTip(tr("The height of the code, a part of the picture's height. Phones read it from the screen "
                            "from about 15 %."));
    form->addRow(tr("Web address"), m_qrLink);
    form->addRow(tr("Text under it"), m_qrCaption);
    form->addRow(tr("Corner"), m_qrCorner);
    form->addRow(tr("Size"), m_qrSize);
    layout->addLayout(form);
    m_qrOnAir = plainButton(tr("Put on air"));
    m_qrOnAir->setCheckable(true);
    m_qrOnAir->setMinimumHeight(40);
    connect(m_qrOnAir, &QPushButton::clicked, this, &TitlesWindow::setQrOnAir);
    layout->addWidget(m_qrOnAir);
    layout->addStretch(1);
    connect(m_qrLink, &QLineEdit::textChanged, this, &TitlesWindow::rebuildQrSource);
    connect(m_qrCaption, &QLineEdit::textChanged, this, &TitlesWindow::rebuildQrSource);
    connect(m_qrCorner, &QComboBox::currentIndexChanged, this, &TitlesWindow::rebuildQrSource);
    connect(m_qrSize, &QSpinBox::valueChanged, this, &TitlesWindow::rebuildQrSource);
    rebuildQrSource();
    return page;
}

void TitlesWindow::showStrapPage()
{
    m_tabs->setCurrentIndex(0);
}

void TitlesWindow::showQrPage()
{
    m_tabs->setCurrentIndex(3);
}

void TitlesWindow::showSubtitlesPage()
{
    m_tabs->setCurrentIndex(2);
}

// -- name titles --

void TitlesWindow::rebuildTitleSource()
{
    // Writes the current person, style, colours and place into the name title's source. While
    // m_loading is set it does nothing, so whoever set the flag must call it again afterwards.
    if (m_loading)
        return;
    TitleLook look;
    // checkedId() is -1 when no button is checked, and that counts as style 0.
    look.style = std::max(0, m_styleGroup->checkedId());
    const bool valid = m_current >= 0 && m_current < m_people.size();
    // With no valid current row an empty person is used, so the source gets empty texts rather
    // than an index out of range.
    const Person p = valid ? m_people.at(m_current) : Person{};
    look.name = p.name.trimmed();
    look.title = p.title.trimmed();
    look.tag = p.tag.trimmed();
    look.panel = m_panel;
    look.ink = m_ink;
    // A tag makes the title 1.3 times as high. At 13 % the height is 0.13 without a tag and 0.169
    // with one.
    const double h = m_height->value() / 100 * (look.tag.isEmpty() ? 1.0 : 1.3);
    const int position = m_position->currentData().toInt();
    double y = 0.06;
    // The two lower positions fix the bottom edge, at 0.92 or 0.8 of the picture, so a higher
    // title grows upwards. With a height of 0.13 the top is at 0.79, or at 0.67 above a ticker.
    // The top position keeps the upper edge at 0.06 instead.
    if (position != kPositionTop)
        y = std::max(0.0, (position == kPositionAboveTicker ? 0.8 : 0.92) - h);
    m_titleSource.rect = QRectF(0.05, y, 0.9, h);
    // The first line is read back as the name and the rest as the title, so the line break is
    // added only when there is a title.
    m_titleSource.text = look.title.isEmpty() ? look.name : look.name + QLatin1Char('\n') + look.title;
    m_titleSource.color = m_accent;
    m_titleSource.path = look.key();
    emit titleChanged();
}

QString TitlesWindow::personRow(const Person &p) const
{
    return p.title.isEmpty() ? p.name : p.name + QStringLiteral("  \u2014  ") + p.title;
}

// Refills the list and the edit fields from m_people and m_current, so both must be up to date
// before the call.
void TitlesWindow::refreshPeople()
{
    {
        // Without the blocker, clearing and reselecting would call selectPerson(). That ends by
        // setting m_loading to false, which would end load()'s quiet period too early.
        const QSignalBlocker block(m_peopleList);
        m_peopleList->clear();
        for (const Person &p : std::as_const(m_people))
            m_peopleList->addItem(personRow(p));
        if (m_current >= 0 && m_current < m_people.size())
            m_peopleList->setCurrentRow(m_current);
    }
    if (m_current >= 0 && m_current < m_people.size()) {
        const Person &p = m_people.at(m_current);
        m_nameEdit->setText(p.name);
        m_titleEdit->setText(p.title);
        m_tagEdit->setText(p.tag);
    }
}

// Copies the fields into the current person and then rebuilds the source. Style, colour, position,
// height and hide-after changes come through here too. A new hide-after value does not touch a
// running timer, because only putOn() reads it.
void TitlesWindow::storeEdits()
{
    if (m_loading)
        return;
    if (m_current >= 0 && m_current < m_people.size()) {
        Person &p = m_people[m_current];
        p.name = m_nameEdit->text();
        p.title = m_titleEdit->text();
        p.tag = m_tagEdit->text();
        // Only this row's text is changed. Refilling the whole list would also reset the edit
        // fields, and with them the cursor, at each key press.
        if (QListWidgetItem *item = m_peopleList->item(m_current))
            item->setText(personRow(p));
    }
    rebuildTitleSource();
}

// A row of -1, which the list reports when it has no current item, leaves the last person chosen.
void TitlesWindow::selectPerson(int row)
{
    if (row < 0 || row >= m_people.size())
        return;
    m_current = row;
    m_loading = true;
    const Person &p = m_people.at(row);
    m_nameEdit->setText(p.name);
    m_titleEdit->setText(p.title);
    m_tagEdit->setText(p.tag);
    // m_loading is a plain flag, not a counter, so this method must not run inside another stretch
    // that relies on it.
    m_loading = false;
    rebuildTitleSource();
}

void TitlesWindow::addDefaultPerson()
{
    m_people.append({tr("Name Surname"), tr("Title or position"), QString()});
    m_current = int(m_people.size()) - 1;
    refreshPeople();
    rebuildTitleSource();
    m_nameEdit->setFocus();
    // The sample name is left selected, so the first key typed replaces it.
    m_nameEdit->selectAll();
}

void TitlesWindow::removePerson()
{
    if (m_people.size() < 2 || m_current < 0)
        return;
    // The take-off is announced while the source still holds the person being removed; only then
    // do the list and the source change.
    if (m_titleSource.visible) {
        takeOff();
        emit titleChanged();
    }
    m_people.removeAt(m_current);
    // The index stays where it is, so the next person moves into it, except at the end: with three
    // people and index 2, it becomes min(2, 1) = 1.
    m_current = std::min(m_current, int(m_people.size()) - 1);
    refreshPeople();
    rebuildTitleSource();
}

// Makes a person current, adding them if the name is new, but does not put them on air. An empty
// name is ignored. Names are compared without case or outer spaces, and the spelling already in
// the list is kept.
void TitlesWindow::setPerson(const QString &name, const QString &title)
{
    const QString n = name.trimmed().left(kMaxText);
    if (n.isEmpty())
        return;
    const QString t = title.trimmed().left(kMaxText);
    int chosen = -1;
    // The loop runs to the end, so with duplicate names the last one in the list is chosen.
    for (int i = 0; i < m_people.size(); ++i) {
        if (m_people.at(i).name.trimmed().compare(n, Qt::CaseInsensitive) == 0)
            chosen = i;
    }
    if (chosen >= 0) {
        // An empty title leaves the stored one alone, so a call with just a name cannot wipe it.
        if (!t.isEmpty())
            m_people[chosen].title = t;
    } else {
        m_people.append({n, t, QString()});
        chosen = int(m_people.size()) - 1;
    }
    // Someone else's title is taken off first. If the same person is already on air, the title
    // stays up and its text is updated in place.
    if (m_titleSource.visible && chosen != m_current) {
        takeOff();
        emit titleChanged();
    }
    m_current = chosen;
    refreshPeople();
    rebuildTitleSource();
}

// Always appends, even if the name is already in the list, and makes the new person current. Texts
// are cut to kMaxText but not trimmed.
void TitlesWindow::addPerson(const QString &name, const QString &title, const QString &tag)
{
    m_people.append({name.left(kMaxText), title.left(kMaxText), tag.left(kMaxText)});
    m_current = int(m_people.size()) - 1;
    refreshPeople();
    rebuildTitleSource();
}

// The match is exact, including case and spaces, and the first one wins, unlike the search in
// setPerson(). The result is -1 when there is none.
int TitlesWindow::indexOfPerson(const QString &name) const
{
    for (int i = 0; i < m_people.size(); ++i) {
        if (m_people.at(i).name == name)
            return i;
    }
    return -1;
}

QStringList TitlesWindow::names() const
{
    QStringList list;
    for (const Person &p : m_people)
        list << p.name;
    return list;
}

// Raising m_takeCount cancels any delayed take still waiting. This method does not emit
// titleChanged, so each caller does it once its own changes are done.
void TitlesWindow::takeOff()
{
    ++m_takeCount;
    m_titleSource.visible = false;
    m_leaveTimer.stop();
    m_countdown->clear();
    showTitleState();
}

// Leaves the signal to the caller, as takeOff() does. It also stops a timer left from an earlier
// take, so a title set to stay is not taken off by it.
void TitlesWindow::putOn()
{
    ++m_takeCount;
    m_titleSource.visible = true;
    m_leaveTimer.stop();
    // The timer runs one second longer than the chosen value: 8 gives 9000 ms, so the countdown
    // starts at 9. With 0 no timer runs and the title stays until it is taken off.
    if (m_hideAfter->value() > 0)
        m_leaveTimer.start((m_hideAfter->value() + 1) * 1000);
    m_countdown->clear();
    showTitleState();
}

void TitlesWindow::setTitleOnAir(bool on)
{
    if (on)
        putOn();
    else
        takeOff();
    emit titleChanged();
}

void TitlesWindow::toggleChosen()
{
    setTitleOnAir(!m_titleSource.visible);
}

// The index is not checked here, so callers must do it. The source is rebuilt before it becomes
// visible, so the previous person's text does not go on air with the new take. Taking the person
// already on air restarts the leave timer.
void TitlesWindow::takeNow(int index)
{
    m_current = index;
    refreshPeople();
    rebuildTitleSource();
    putOn();
    emit titleChanged();
}

void TitlesWindow::takePerson(int index)
{
    if (index < 0 || index >= m_people.size())
        return;
    // With another person on air the change has two steps: the old title leaves, and kSwitchMs
    // later the new one enters. m_current moves only in the second step, so the leaving title
    // keeps its own text.
    if (m_titleSource.visible && index != m_current) {
        takeOff();
        emit titleChanged();
        delayedTake(index);
        return;
    }
    takeNow(index);
}

// Call this after takeOff(), not before, since takeOff() raises the counter and would cancel the
// take. If the counter is 5 here and the user presses the on-air button during the wait, it
// becomes 6 and the delayed take is dropped. The range is checked again because the list may have
// become shorter meanwhile.
void TitlesWindow::delayedTake(int index)
{
    const quint64 count = m_takeCount;
    // With this window as the context object, the call is dropped if the window is destroyed
    // first.
    QTimer::singleShot(kSwitchMs, this, [this, index, count] {
        // A take or take-off since then has the last word.
        if (count != m_takeCount || index >= m_people.size())
            return;
        takeNow(index);
    });
}

void TitlesWindow::doubleClickTake()
{
    const int r = m_peopleList->currentRow();
    if (r < 0 || r >= m_people.size())
        return;
    if (!m_titleSource.visible || r == m_current) {
        takeNow(r);
        return;
    }
    takeOff();
    emit titleChanged();
    delayedTake(r);
}

void TitlesWindow::leave()
{
    takeOff();
    emit titleChanged();
}

// Rounds up, so 8001 ms left shows 9 and 8000 ms shows 8, and the label does not reach 0 while
// time remains. The result is -1 when no timed leave is pending.
int TitlesWindow::leavesInSeconds() const
{
    return m_leaveTimer.isActive() ? (m_leaveTimer.remainingTime() + 999) / 1000 : -1;
}

void TitlesWindow::countdown()
{
    if (m_leaveTimer.isActive())
        m_countdown->setText(tr("Leaves the air in %1 s").arg(leavesInSeconds()));
    else
        m_countdown->clear();
}

void TitlesWindow::showTitleState()
{
    showOnAir(m_titleOnAir, m_titleSource.visible);
}

// A number out of range goes to the nearest style: 25 picks index 19, and -3 picks index 0.
void TitlesWindow::setStyle(int n)
{
    m_styleButtons[size_t(std::clamp(n, 0, TitleLook::kStyleCount - 1))]->setChecked(true);
    storeEdits();
}

int TitlesWindow::style() const
{
    return std::max(0, m_styleGroup->checkedId());
}

void TitlesWindow::paintColorButtons()
{
    paintColorButton(m_accentButton, m_accent);
    paintColorButton(m_panelButton, m_panel);
    paintColorButton(m_inkButton, m_ink);
}

// The pointer names the member to change: accent, panel or ink. The dialog returns an invalid
// colour when cancelled, and then nothing changes. All the previews are redrawn because each one
// uses these colours.
void TitlesWindow::chooseColor(QColor *color)
{
    const QColor chosen = QColorDialog::getColor(*color, this, tr("Color"), QColorDialog::ShowAlphaChannel);
    if (!chosen.isValid())
        return;
    *color = chosen;
    paintColorButtons();
    makeStylePreviews();
    storeEdits();
}

void TitlesWindow::makeStylePreviews()
{
    for (int i = 0; i < TitleLook::kStyleCount; ++i) {
        QImage picture = previewBackdrop(QSize(196, 62));
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, true);
        TitleLook look;
        look.style = i;
        look.name = tr("Name Surname");
        look.title = tr("Title or position");
        look.accent = m_accent;
        look.panel = m_panel;
        look.ink = m_ink;
        // 60000 ms on air and a negative leave time draw the title long after its entrance and not
        // leaving. The rectangle leaves some backdrop visible around it in the 196 x 62 picture.
        look.paint(p, QRectF(8, 14, 180, 38), 60000, -1);
        // The painter must let go of the image before it is turned into a pixmap.
        p.end();
        m_styleButtons[size_t(i)]->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
}

// -- news strap --

int TitlesWindow::strapDesign() const
{
    return std::max(0, m_strapGroup->checkedId());
}

// One headline per line, trimmed and cut to kMaxText. Blank lines are dropped, so they take no
// turn on screen. The list may be empty.
QStringList TitlesWindow::headlines() const
{
    QStringList lines;
    for (const QString &line : m_headlines->toPlainText().split(QLatin1Char('\n'))) {
        const QString t = line.trimmed().left(kMaxText);
        if (!t.isEmpty())
            lines << t;
    }
    return lines;
}

// Packs all the strap's fields into one JSON text in the source's path. The accent travels apart
// from it, in the source's colour.
void TitlesWindow::rebuildStrapSource()
{
    if (m_loading)
        return;
    NewsStrap s;
    s.design = strapDesign();
    s.label = m_label->text().trimmed();
    s.lines = headlines();
    // Spaces are collapsed before the cut, so runs of them do not use up the allowed length.
    s.ticker = singleSpaced(m_running->toPlainText()).left(kMaxRunningText);
    s.channel = m_channel->text().trimmed();
    // The path is kept with forward slashes and turned back to the system's form only for display.
    s.logo = QDir::fromNativeSeparators(m_logo->text().trimmed());
    s.live = m_live->text().trimmed();
    s.clock = m_clock->isChecked();
    s.date = m_date->isChecked();
    s.cycle = m_cycle->value();
    s.speed = m_speed->value();
    m_strapSource.path = s.toJson();
    m_strapSource.color = m_strapAccent;
    paintColorButton(m_strapAccentButton, m_strapAccent);
    emit titleChanged();
}

// The strap has no leave timer, so it stays on air until this is called with false.
void TitlesWindow::setStrapOnAir(bool on)
{
    m_strapSource.visible = on;
    showStrapState();
    emit titleChanged();
}

void TitlesWindow::setStrapDesign(int n)
{
    m_strapButtons[size_t(std::clamp(n, 0, NewsStrap::kDesignCount - 1))]->setChecked(true);
    rebuildStrapSource();
}

// An empty label keeps the present one, but an empty list of lines does clear the headlines.
// m_loading holds back the signal from setPlainText(), so listeners get one change with both texts
// in place.
void TitlesWindow::setStrapText(const QString &label, const QStringList &lines)
{
    m_loading = true;
    if (!label.trimmed().isEmpty())
        m_label->setText(label.trimmed().left(kMaxText));
    m_headlines->setPlainText(lines.join(QLatin1Char('\n')));
    m_loading = false;
    rebuildStrapSource();
}

// Replaces all three texts, so unlike setStrapText() an empty label here clears the label.
void TitlesWindow::setStrap(const QString &label, const QStringList &lines, const QString &runningLine)
{
    m_loading = true;
    m_label->setText(label.left(kMaxText));
    m_headlines->setPlainText(lines.join(QLatin1Char('\n')));
    m_running->setPlainText(runningLine.left(kMaxRunningText));
    m_loading = false;
    rebuildStrapSource();
}

bool TitlesWindow::strapClock() const
{
    return m_clock->isChecked();
}

bool TitlesWindow::strapDate() const
{
    return m_date->isChecked();
}

// No rebuild is called here because the box's toggled signal does it. Setting the value it already
// has emits nothing and so changes nothing.
void TitlesWindow::setStrapClock(bool on)
{
    m_clock->setChecked(on);
}

void TitlesWindow::setStrapDate(bool on)
{
    m_date->setChecked(on);
}

void TitlesWindow::showStrapState()
{
    showOnAir(m_strapOnAir, m_strapSource.visible);
}

void TitlesWindow::chooseLogo()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Choose the logo"), QString(),
                                                      tr("Images (*.png *.jpg *.jpeg *.bmp *.webp)"));
    if (file.isEmpty())
        return;
    m_logo->setText(QDir::toNativeSeparators(file));
    // setText() does not emit editingFinished, so the rebuild must be called here.
    rebuildStrapSource();
}

// This dialog offers no alpha, in line with toJson(), which saves the strap's accent without it.
void TitlesWindow::chooseStrapAccent()
{
    const QColor chosen = QColorDialog::getColor(m_strapAccent, this, tr("Color"));
    if (!chosen.isValid())
        return;
    m_strapAccent = chosen;
    makeDesignPreviews();
    rebuildStrapSource();
}

void TitlesWindow::makeDesignPreviews()
{
    for (int i = 0; i < NewsStrap::kDesignCount; ++i) {
        QImage picture = previewBackdrop(QSize(360, 84));
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, true);
        NewsStrap s;
        s.design = i;
        s.label = tr("BREAKING NEWS");
        s.lines = {tr("The main news of the day, in one line")};
        s.ticker = tr("Write the running line here");
        s.accent = m_strapAccent;
        // Drawn as a strap one minute on air and not leaving, with an empty image in place of the
        // logo.
        paintNewsStrap(s, p, QRectF(4, 4, 352, 76), 60000, -1, QImage());
        p.end();
        m_strapButtons[size_t(i)]->setIcon(QIcon(QPixmap::fromImage(picture)));
    }
}

// -- QR code --

void TitlesWindow::rebuildQrSource()
{
    // Unlike the other two rebuilds, this one does its work even while m_loading is set; only the
    // signal at the end is held back.
    m_qrSource.text = m_qrLink->text().trimmed();
    m_qrSource.path = m_qrCaption->text().trimmed();
    const double s = m_qrSize->value() / 100.0;
    // 9 * 0.0625 is 9 / 16, which makes the code square on a 16:9 picture. At 22 % the width is
    // 0.12375 and the height 0.22, which on 1920 x 1080 is 237.6 pixels each way.
    const double w = s * 9 * 0.0625;
    // A caption adds a fifth to the height for the text: 0.22 becomes 0.264.
    const double h = m_qrSource.path.isEmpty() ? s : s * 1.2;
    const int corner = m_qrCorner->currentIndex();
    // Odd rows are the right-hand corners and the first two rows the top ones. The margins,
    // 0.028125 across and 0.05 down, are both 54 pixels on 1920 x 1080. At 22 % without a caption,
    // the bottom right corner gives x = 0.848125 and y = 0.73.
    const double x = corner == 1 || corner == 3 ? 0.971875 - w : 0.028125;
    const double y = corner == 0 || corner == 1 ? 0.05 : 0.95 - h;
    m_qrSource.rect = QRectF(x, y, w, h);
    showQrState();
    if (!m_loading)
        emit titleChanged();
}

void TitlesWindow::setQrOnAir(bool on)
{
    // With an empty link the request is refused. The state must still be shown afterwards, because
    // the click has already checked the button.
    m_qrSource.visible = on && !m_qrSource.text.isEmpty();
    showQrState();
    emit titleChanged();
}

void TitlesWindow::showQrState()
{
    showOnAir(m_qrOnAir, m_qrSource.visible);
}

// -- document --

QJsonObject TitlesWindow::toJson() const
{
    // Gathers what the dialog needs to fill itself again. The visible flags are left out, so a
    // saved document does not say what was on air.
    QJsonArray people;
    for (const Person &p : m_people)
        people.append(QJsonObject{{"name", p.name}, {"title", p.title}, {"tag", p.tag}});
    QJsonObject o;
    o.insert("people", people);
    o.insert("style", style());
    // HexArgb keeps the alpha that chooseColor() allows; the plain form would drop it.
    o.insert("accent", m_accent.name(QColor::HexArgb));
    o.insert("panel", m_panel.name(QColor::HexArgb));
    o.insert("ink", m_ink.name(QColor::HexArgb));
    o.insert("position", m_position->currentData().toInt());
    o.insert("height", m_height->value());
    o.insert("hideAfter", m_hideAfter->value());
    o.insert("current", m_current);
    // The strap is saved as the JSON text already in its source, so it has the values of the last
    // rebuild. load() reads it back through NewsStrap::fromJson().
    o.insert("strap", QJsonObject{{"path", m_strapSource.path}, {"accent", m_strapAccent.name()}});
    o.insert("subtitles", m_subtitles->toJson());
    o.insert("qr", QJsonObject{{"link", m_qrLink->text()},
                               {"caption", m_qrCaption->text()},
                               {"corner", m_qrCorner->currentIndex()},
                               {"size", m_qrSize->value()}});
    return o;
}

// An empty object leaves the dialog as it is. Otherwise missing keys get defaults, except that a
// missing strap or QR part keeps its present fields. What is on air is not changed here.
void TitlesWindow::load(const QJsonObject &titles)
{
    if (titles.isEmpty())
        return;
    // The setters below emit signals that would otherwise rebuild sources from a mix of old and
    // new values.
    m_loading = true;
    m_people.clear();
    for (const QJsonValue &v : titles.value("people").toArray()) {
        const QJsonObject p = v.toObject();
        m_people.append({p.value("name").toString().left(kMaxText), p.value("title").toString().left(kMaxText),
                         p.value("tag").toString().left(kMaxText)});
    }
    // Besides giving the user a row to edit, this keeps the clamp of m_current valid: with no
    // people its upper bound would be -1, below the lower one.
    if (m_people.isEmpty())
        m_people.append({tr("Name Surname"), tr("Title or position"), QString()});
    m_accent = colorOr(titles.value("accent"), QColor(214, 31, 44));
    m_panel = colorOr(titles.value("panel"), QColor(14, 20, 33));
    m_ink = colorOr(titles.value("ink"), QColor(Qt::white));
    m_styleButtons[size_t(std::clamp(titles.value("style").toInt(0), 0, TitleLook::kStyleCount - 1))]->setChecked(true);
    const int position = m_position->findData(titles.value("position").toInt(0));
    // findData() gives -1 for an unknown value, which then becomes the first item, bottom left.
    m_position->setCurrentIndex(std::max(0, position));
    // The spin box limits the number to its own range, so a stored 50 becomes 30.
    m_height->setValue(titles.value("height").toDouble(13));
    m_hideAfter->setValue(titles.value("hideAfter").toInt(8));
    m_current = std::clamp(titles.value("current").toInt(0), 0, int(m_people.size()) - 1);
    // Comes after m_current is set, since it selects that row and fills the fields from it.
    refreshPeople();
    paintColorButtons();
    makeStylePreviews();

    const QJsonObject strap = titles.value("strap").toObject();
    if (!strap.isEmpty()) {
        // Read before the strap itself because fromJson() is given this colour.
        m_strapAccent = colorOr(strap.value("accent"), m_strapAccent);
        const NewsStrap s = NewsStrap::fromJson(strap.value("path").toString(), m_strapAccent);
        m_strapButtons[size_t(s.design)]->setChecked(true);
        m_label->setText(s.label);
        m_headlines->setPlainText(s.lines.join(QLatin1Char('\n')));
        m_running->setPlainText(s.ticker);
        m_channel->setText(s.channel);
        m_logo->setText(QDir::toNativeSeparators(s.logo));
        m_live->setText(s.live);
        m_clock->setChecked(s.clock);
        m_date->setChecked(s.date);
        m_cycle->setValue(s.cycle);
        m_speed->setValue(s.speed);
        makeDesignPreviews();
    }
    m_subtitles->load(titles.value("subtitles").toObject());
    const QJsonObject qr = titles.value("qr").toObject();
    if (!qr.isEmpty()) {
        // m_loading does not stop rebuildQrSource() from working, so these signals are blocked to
        // keep it from running on half-loaded fields.
        const QSignalBlocker b1(m_qrLink);
        const QSignalBlocker b2(m_qrCaption);
        const QSignalBlocker b3(m_qrCorner);
        const QSignalBlocker b4(m_qrSize);
        // A missing link keeps the one in the field, while a link saved as empty does clear it.
        if (qr.contains("link"))
            m_qrLink->setText(qr.value("link").toString());
        m_qrCaption->setText(qr.value("caption").toString());
        m_qrCorner->setCurrentIndex(std::clamp(qr.value("corner").toInt(3), 0, 3));
        if (qr.contains("size"))
            m_qrSize->setValue(qr.value("size").toInt(m_qrSize->value()));
    }
    // The flag must be cleared before the rebuilds, or the strap and title ones would return at
    // once. Each of the three emits titleChanged, and only at the last one are all three sources
    // up to date.
    m_loading = false;
    rebuildQrSource();
    rebuildStrapSource();
    rebuildTitleSource();
}
