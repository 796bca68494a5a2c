/*
 * Edits one weather layer's board in a dialog beside an animated preview. The window works on its
 * own copy, m_board: loadControls and showCity fill the controls from it, while commitBoard and
 * commitCity read the controls back into it and end in pushChanges, which refreshes the preview
 * and emits the whole board as JSON. Filling a combo or spin box fires the same signals as a
 * user's edit, so m_loading blocks the commits meanwhile. m_currentCity says which city the lower
 * controls hold; edits that reorder or replace the list set it to -1 first, then rebuild the list
 * and show a valid row again.
 */
#include "studio/graphics/weatherwindow.h"

#include "common/outsidetext.h"
#include "studio/graphics/weathermap.h"
#include "studio/graphics/weatherpainters.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr QSize kWindowSize{1040, 740};
constexpr QSize kPreviewSize{512, 288};
// 1000 / 40 gives the preview's 25 frames a second.
constexpr int kPreviewTickMs = 40;
constexpr int kListHeight = 132;

// Looks the text up under the "Weather" context, whereas tr() in this window would look under the
// window's own class name.
QString weatherText(const char *text)
{
    return QCoreApplication::translate("Weather", text);
}

// A city named Yerevan at 21 gives "Yerevan   21°". addItem in rebuildCityList and the in-place
// update in commitCity both use it, so a row reads the same whichever of them wrote it.
QString cityRowText(const WeatherBoard::City &c)
{
    return QStringLiteral("%1   %2\u00B0").arg(c.name).arg(c.temperature);
}

} // namespace

// Draws the symbol at time 0, so an animated condition gives the same still picture at each call.
QIcon weatherConditionIcon(int condition)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; without this fill the pixels around the symbol
    // would be garbage.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintWeatherIcon(p, QRectF(0, 0, 40, 40), condition, 0);
    // The painter has to let go of the image before it is converted to a pixmap.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

// ---------------------------------------------------------------- preview

WeatherPreview::WeatherPreview(QWidget *parent)
    : QWidget(parent),
      m_timer(new QTimer(this))
{
    setFixedSize(kPreviewSize);
    m_clock.start();
    // update() is overloaded, so qOverload<> picks the form without arguments. It only schedules a
    // repaint, which lets Qt merge ticks that arrive faster than the widget can paint.
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_timer->start(kPreviewTickMs);
}

WeatherPreview::~WeatherPreview() = default;

// Takes a copy, so later edits in the window show only after another call. The clock is left
// running and the animation does not jump while someone types; restartClock is the separate way
// back to time 0. The window passes -1 as the index when the cities play in turn.
void WeatherPreview::setBoard(const WeatherBoard &board, int cityIndex)
{
    m_board = board;
    m_city = cityIndex;
    update();
}

// Paints back to front: the grey ground, the silhouette, the board, then the frame, so that the
// board covers the figure as it would cover a presenter.
void WeatherPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient ground(r.topLeft(), r.bottomRight());
    ground.setColorAt(0, QColor(58, 66, 74));
    ground.setColorAt(1, QColor(30, 34, 40));
    p.fillRect(r, ground);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 90, 100));
    p.drawEllipse(QPointF(0.5 * width(), 0.42 * height()), 0.13 * height(), 0.15 * height());
    // The shoulders start at 0.58 * 288 = 167 and are 144 high, so they end near 311, below the
    // 288 pixel widget, and the lower edge cuts them off like a camera picture.
    p.drawRoundedRect(QRectF(0.36 * width(), 0.58 * height(), 0.28 * width(), 0.5 * height()), 0.1 * height(),
                      0.1 * height());
    m_board.paint(p, r, m_clock.elapsed(), m_city);
    p.setPen(QColor(255, 255, 255, 40));
    p.setBrush(Qt::NoBrush);
    // Half a pixel inwards puts the one-pixel line on the outermost pixels; on the bare rectangle
    // antialiasing would spread it over two rows and clip one of them.
    p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---------------------------------------------------------------- window

WeatherWindow::WeatherWindow(QWidget *parent)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("weatherWindow"));
    setWindowTitle(tr("Weather"));
    resize(kWindowSize);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(16);
    auto *left = new QVBoxLayout;
    m_preview = new WeatherPreview(this);
    left->addWidget(m_preview);
    m_inTurn = new QCheckBox(tr("Play the cities in turn"), this);
    m_inTurn->setObjectName(QStringLiteral("weatherInTurn"));
    left->addWidget(m_inTurn);
    left->addWidget(buildLook());
    left->addStretch(1);
    row->addLayout(left, 0);
    row->addWidget(buildCities(), 1);
    // Either change of the box starts the preview again from time 0, so a turn does not begin
    // somewhere in the middle.
    connect(m_inTurn, &QCheckBox::toggled, this, [this] {
        m_preview->restartClock();
        showInPreview();
    });
    // Has to come after buildLook and buildCities, because loadControls writes to the widgets they
    // create. m_currentCity is still -1 here, which makes it select the first city.
    m_board = WeatherBoard::makeDefault();
    loadControls();
}

WeatherWindow::~WeatherWindow() = default;

// Serves the current sky, the three day parts and the five forecast days. The row number is the
// condition itself: commitCity stores currentIndex() and showCity sets it back, so the entries
// must stay in condition order from 0 to 9.
QComboBox *WeatherWindow::makeSkyCombo()
{
    auto *combo = new QComboBox(this);
    combo->setIconSize(QSize(22, 22));
    for (int i = 0; i < 10; ++i)
        combo->addItem(weatherConditionIcon(i), weatherConditionName(i), i);
    // Connected after filling, since the first addItem moves the index from -1 to 0 and would
    // already call commitCity.
    connect(combo, &QComboBox::currentIndexChanged, this, &WeatherWindow::commitCity);
    return combo;
}

// Every temperature field comes from here and shares one range. QSpinBox clamps what it is given,
// so a loaded 150 would show as 140, and the next commitCity would store 140.
QSpinBox *WeatherWindow::makeTemperatureSpin()
{
    auto *spin = new QSpinBox(this);
    spin->setRange(-80, 140);
    spin->setSuffix(QStringLiteral("\u00B0"));
    connect(spin, &QSpinBox::valueChanged, this, &WeatherWindow::commitCity);
    return spin;
}

// Builds the controls that hold for the whole broadcast. The rows of the layout and background
// combos are the numbers kept in the board, so their order must not change on its own.
QWidget *WeatherWindow::buildLook()
{
    auto *box = new QGroupBox(tr("Look of the broadcast"), this);
    auto *form = new QFormLayout(box);
    m_layout = new QComboBox(box);
    m_layout->setObjectName(QStringLiteral("weatherLayout"));
    for (int i = 0; i < 4; ++i)
        m_layout->addItem(weatherLayoutName(i));
    form->addRow(tr("Layout"), m_layout);

    auto *mapRow = new QHBoxLayout;
    m_map = new QComboBox(box);
    m_map->setObjectName(QStringLiteral("weatherMap"));
    m_map->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    mapRow->addWidget(m_map, 1);
    m_mapCities = new QPushButton(tr("Put the cities of the map"), box);
    m_mapCities->setObjectName(QStringLiteral("weatherMapCities"));
    m_mapCities->setToolTip(tr("The main cities of this map take the place of the list; a city already in the list "
                               "keeps its weather"));
    mapRow->addWidget(m_mapCities);
    m_moreMaps = new QToolButton(box);
    m_moreMaps->setObjectName(QStringLiteral("weatherMoreMaps"));
    m_moreMaps->setText(tr("More maps"));
    m_moreMaps->setToolTip(tr("Armenia comes with the studio; the maps of other countries are bought in JORV "
                              "Marketplace"));
    m_moreMaps->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_moreMaps);
    // A starter that fails has its reason shown; a failure without a reason stays silent, and
    // without a starter the entry does nothing.
    menu->addAction(tr("Buy maps in JORV Marketplace..."), this, [this] {
        QString why;
        if (m_marketplace && !openMarketplace(&why) && !why.isEmpty())
            outsideTextMessage(this, QMessageBox::Information, tr("JORV Marketplace"), why);
    });
    menu->addAction(tr("Add a bought map (.jvpmap)..."), this, &WeatherWindow::pickMapPack);
    m_moreMaps->setMenu(menu);
    mapRow->addWidget(m_moreMaps);
    form->addRow(tr("Map"), mapRow);

    m_background = new QComboBox(box);
    for (int i = 0; i < 3; ++i)
        m_background->addItem(weatherBackgroundName(i));
    form->addRow(tr("Background"), m_background);
    m_accent = new QPushButton(box);
    m_accent->setObjectName(QStringLiteral("weatherAccent"));
    m_accent->setAutoDefault(false);
    form->addRow(tr("Accent"), m_accent);
    m_heading = new QLineEdit(box);
    m_heading->setPlaceholderText(weatherText("WEATHER"));
    form->addRow(tr("Heading"), m_heading);
    m_date = new QLineEdit(box);
    m_date->setPlaceholderText(tr("Empty: today's date"));
    form->addRow(tr("Date line"), m_date);
    m_units = new QComboBox(box);
    m_units->addItems({QStringLiteral("\u00B0C"), QStringLiteral("\u00B0F")});
    form->addRow(tr("Units"), m_units);
    m_seconds = new QSpinBox(box);
    m_seconds->setRange(2, 600);
    m_seconds->setSuffix(tr(" s"));
    form->addRow(tr("Each city on air"), m_seconds);
    m_days = new QSpinBox(box);
    m_days->setObjectName(QStringLiteral("weatherDays"));
    m_days->setRange(0, 5);
    form->addRow(tr("Days ahead"), m_days);
    m_parts = new QCheckBox(tr("Morning, afternoon and evening"), box);
    form->addRow(m_parts);

    // The connections come last on purpose. Filling a combo or moving the seconds from 0 to their
    // minimum of 2 emits a change, and commitBoard reads all these controls and the day rows,
    // which buildCities creates only later.
    connect(m_layout, &QComboBox::currentIndexChanged, this, &WeatherWindow::commitBoard);
    connect(m_background, &QComboBox::currentIndexChanged, this, &WeatherWindow::commitBoard);
    connect(m_units, &QComboBox::currentIndexChanged, this, &WeatherWindow::commitBoard);
    // textEdited reports typing only, not setText, so loading a board does not come back through
    // here. The combo and spin box signals do fire on loading and rely on m_loading.
    connect(m_heading, &QLineEdit::textEdited, this, &WeatherWindow::commitBoard);
    connect(m_date, &QLineEdit::textEdited, this, &WeatherWindow::commitBoard);
    connect(m_seconds, &QSpinBox::valueChanged, this, &WeatherWindow::commitBoard);
    connect(m_days, &QSpinBox::valueChanged, this, &WeatherWindow::commitBoard);
    connect(m_parts, &QCheckBox::toggled, this, &WeatherWindow::commitBoard);
    // activated comes only from a user's choice. fillMaps and addMapPack can therefore move the
    // index without calling chooseMap, and addMapPack has to store the map itself.
    connect(m_map, &QComboBox::activated, this, &WeatherWindow::chooseMap);
    connect(m_mapCities, &QPushButton::clicked, this, &WeatherWindow::putMapCities);
    connect(m_accent, &QPushButton::clicked, this, &WeatherWindow::pickAccent);
    return box;
}

// Builds the city list with its buttons above a box of three tabs that all edit the city selected
// in the list. commitCity reads the three tabs together, whichever one is in front.
QWidget *WeatherWindow::buildCities()
{
    auto *column = new QWidget(this);
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    auto *listBox = new QGroupBox(tr("Cities, in the order they go on air"), column);
    auto *lv = new QVBoxLayout(listBox);
    m_cities = new QListWidget(listBox);
    m_cities->setObjectName(QStringLiteral("weatherCities"));
    m_cities->setFixedHeight(kListHeight);
    lv->addWidget(m_cities);
    auto *buttons = new QHBoxLayout;
    // The slot parameter is generic so that one helper takes member functions as well as the
    // lambdas that pass a direction to moveCity.
    const auto button = [&](const char *name, const QString &text, auto slot) {
        auto *b = new QPushButton(text, listBox);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default, so without this Enter in a text field could
        // press one of these.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("weatherAddCity", tr("Add city"), &WeatherWindow::addCity);
    button("weatherRemoveCity", tr("Remove"), &WeatherWindow::removeCity);
    buttons->addStretch(1);
    QPushButton *up = button("weatherEarlier", QStringLiteral("\u2191"), [this] { moveCity(-1); });
    up->setToolTip(tr("Earlier in the turn"));
    up->setFixedWidth(36);
    QPushButton *down = button("weatherLater", QStringLiteral("\u2193"), [this] { moveCity(1); });
    down->setToolTip(tr("Later in the turn"));
    down->setFixedWidth(36);
    lv->addLayout(buttons);
    v->addWidget(listBox);
    // The list drives the editor: a new current row fills the tabs through showCity.
    // rebuildCityList silences this signal while it refills the list.
    connect(m_cities, &QListWidget::currentRowChanged, this, &WeatherWindow::showCity);

    m_cityBox = new QGroupBox(column);
    auto *cv = new QVBoxLayout(m_cityBox);
    auto *tabs = new QTabWidget(m_cityBox);
    cv->addWidget(tabs);

    auto *now = new QWidget(tabs);
    auto *form = new QFormLayout(now);
    m_name = new QLineEdit(now);
    m_name->setObjectName(QStringLiteral("weatherCityName"));
    connect(m_name, &QLineEdit::textEdited, this, &WeatherWindow::commitCity);
    form->addRow(tr("City"), m_name);
    m_sky = makeSkyCombo();
    form->addRow(tr("Sky"), m_sky);
    m_temperature = makeTemperatureSpin();
    m_temperature->setObjectName(QStringLiteral("weatherTemperature"));
    form->addRow(tr("Temperature"), m_temperature);
    auto *highLow = new QHBoxLayout;
    m_high = makeTemperatureSpin();
    m_low = makeTemperatureSpin();
    highLow->addWidget(new QLabel(QStringLiteral("\u2191"), now));
    highLow->addWidget(m_high, 1);
    highLow->addSpacing(10);
    highLow->addWidget(new QLabel(QStringLiteral("\u2193"), now));
    highLow->addWidget(m_low, 1);
    form->addRow(tr("Highest / lowest"), highLow);
    auto *air = new QHBoxLayout;
    m_humidity = new QSpinBox(now);
    m_humidity->setRange(0, 100);
    m_humidity->setSuffix(tr(" %"));
    m_wind = new QSpinBox(now);
    m_wind->setRange(0, 300);
    m_wind->setSuffix(weatherText(" km/h"));
    connect(m_humidity, &QSpinBox::valueChanged, this, &WeatherWindow::commitCity);
    connect(m_wind, &QSpinBox::valueChanged, this, &WeatherWindow::commitCity);
    air->addWidget(m_humidity, 1);
    air->addSpacing(10);
    air->addWidget(m_wind, 1);
    form->addRow(tr("Humidity / wind"), air);
    tabs->addTab(now, tr("Now"));

    auto *parts = new QWidget(tabs);
    auto *pg = new QGridLayout(parts);
    pg->addWidget(new QLabel(tr("Sky"), parts), 0, 1);
    pg->addWidget(new QLabel(tr("Temperature"), parts), 0, 2);
    // Grid row 0 holds the column titles, so part i sits in row i + 1.
    for (int i = 0; i < 3; ++i) {
        pg->addWidget(new QLabel(weatherPartName(i), parts), i + 1, 0);
        m_partRows[i] = {makeSkyCombo(), makeTemperatureSpin()};
        pg->addWidget(m_partRows[i].sky, i + 1, 1);
        pg->addWidget(m_partRows[i].temperature, i + 1, 2);
    }
    pg->setColumnStretch(1, 1);
    // Row 4 lies below the titles and the three parts; it takes the spare height and keeps them
    // together at the top.
    pg->setRowStretch(4, 1);
    tabs->addTab(parts, tr("Morning, afternoon, evening"));

    auto *days = new QWidget(tabs);
    auto *dg = new QGridLayout(days);
    dg->setHorizontalSpacing(8);
    dg->addWidget(new QLabel(tr("Day"), days), 0, 0);
    dg->addWidget(new QLabel(tr("Sky"), days), 0, 1);
    dg->addWidget(new QLabel(QStringLiteral("\u2191"), days), 0, 2, Qt::AlignHCenter);
    dg->addWidget(new QLabel(QStringLiteral("\u2193"), days), 0, 3, Qt::AlignHCenter);
    // All five rows exist from the start, whatever the board's number of days; enableDayRows greys
    // out the ones not in use.
    for (int i = 0; i < 5; ++i) {
        DayRow &d = m_dayRows[i];
        d.name = new QLineEdit(days);
        d.name->setObjectName(QStringLiteral("weatherDayName%1").arg(i));
        d.name->setPlaceholderText(weatherDayName(i, false));
        connect(d.name, &QLineEdit::textEdited, this, &WeatherWindow::commitCity);
        d.sky = makeSkyCombo();
        d.high = makeTemperatureSpin();
        d.low = makeTemperatureSpin();
        dg->addWidget(d.name, i + 1, 0);
        dg->addWidget(d.sky, i + 1, 1);
        dg->addWidget(d.high, i + 1, 2);
        dg->addWidget(d.low, i + 1, 3);
    }
    dg->setColumnStretch(0, 2);
    dg->setColumnStretch(1, 3);
    tabs->addTab(days, tr("Days ahead"));
    v->addWidget(m_cityBox, 1);

    auto *hint = new QLabel(tr("All the cities go out as one broadcast and take turns on air. Put a camera under the "
                               "weather in the scene, and choose the strip or the box, to show it over the presenter."),
                            column);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    v->addWidget(hint);
    auto *close = new QPushButton(tr("Close"), column);
    close->setAutoDefault(false);
    // Only hides the window. There is nothing to save or undo at this point, as each edit was
    // announced when it was made.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    v->addWidget(close, 0, Qt::AlignRight);
    return column;
}

// Replaces the working copy and the layer that later edits are announced for. It does not call
// pushChanges, so a city put into an empty board reaches the owner only with the next edit.
void WeatherWindow::setBoard(qint64 sourceId, const QString &boardText)
{
    m_sourceId = sourceId;
    m_board = WeatherBoard::fromJson(boardText);
    if (m_board.cities.isEmpty())
        m_board.cities.append(WeatherBoard::newCity(weatherText("Yerevan")));
    // The old index belongs to the previous board; -1 makes loadControls start at the first city.
    m_currentCity = -1;
    loadControls();
}

// Only the branch without a starter checks why for null; otherwise the pointer goes to the starter
// as it is.
bool WeatherWindow::openMarketplace(QString *why)
{
    if (!m_marketplace) {
        if (why)
            *why = tr("The marketplace is not part of this studio.");
        return false;
    }
    return m_marketplace(why);
}

// Asks the provider at each call instead of keeping the list, so a changed set of folders is seen
// the next time the maps are filled. Without a provider the list is empty.
QStringList WeatherWindow::mapsFolders() const
{
    return m_mapsFolders ? m_mapsFolders() : QStringList();
}

// -1 asks for all cities in turn. Otherwise the edited city is shown, or the first one while
// m_currentCity is -1.
void WeatherWindow::showInPreview()
{
    m_preview->setBoard(m_board, m_inTurn->isChecked() ? -1 : std::max(m_currentCity, 0));
}

// The last step of every edit. Source 0 means that no layer has been set yet; then only the
// preview changes and nothing is emitted.
void WeatherWindow::pushChanges()
{
    showInPreview();
    if (m_sourceId != 0)
        emit changed(m_sourceId, m_board.toJson());
}

void WeatherWindow::enableMapRow()
{
    const bool map = m_board.layout == int(WeatherLayout::Map);
    // The casts give the braces a single element type; three different widget classes would not
    // form a list.
    for (QWidget *w :
         {static_cast<QWidget *>(m_map), static_cast<QWidget *>(m_mapCities), static_cast<QWidget *>(m_moreMaps)})
        w->setEnabled(map);
}

// With 3 days ahead rows 0, 1 and 2 can be edited and rows 3 and 4 are grey. Grey rows keep their
// values and commitCity still stores them, so raising the number again brings the old forecast
// back.
void WeatherWindow::enableDayRows()
{
    for (int i = 0; i < 5; ++i)
        for (QWidget *w : {static_cast<QWidget *>(m_dayRows[i].name), static_cast<QWidget *>(m_dayRows[i].sky),
                           static_cast<QWidget *>(m_dayRows[i].high), static_cast<QWidget *>(m_dayRows[i].low)})
            w->setEnabled(i < m_board.days);
}

// Fills the board's controls under m_loading, then the list and the city. The flag is cleared
// before the second half because showCity sets and clears it on its own; a call inside the guarded
// part would end the guard too early.
void WeatherWindow::loadControls()
{
    m_loading = true;
    m_layout->setCurrentIndex(m_board.layout);
    fillMaps();
    enableMapRow();
    m_background->setCurrentIndex(m_board.background);
    m_accent->setText(m_board.accent.name(QColor::HexRgb).toUpper());
    // The button shows the accent as its own background, with black text above a lightness of 128
    // and white below: a grey of 200 gets black, one of 60 gets white.
    m_accent->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2;")
            .arg(m_board.accent.name(QColor::HexRgb),
                 m_board.accent.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white")));
    m_heading->setText(m_board.heading);
    m_date->setText(m_board.date);
    m_units->setCurrentIndex(m_board.fahrenheit ? 1 : 0);
    m_seconds->setValue(m_board.seconds);
    m_parts->setChecked(m_board.showParts);
    m_days->setValue(m_board.days);
    m_loading = false;
    const int r = m_currentCity;
    rebuildCityList();
    const int n = int(m_board.cities.size());
    m_cities->setCurrentRow(r >= 0 ? std::min(r, n - 1) : 0);
    // setCurrentRow emits nothing when the row stays the same, for instance after a new accent, so
    // the city is loaded explicitly.
    showCity(m_cities->currentRow());
}

// Each entry shows the local name, with a star for maps that come from a pack, and carries the
// lookup name as its data; the board stores the latter. Names that byName cannot load are left
// out.
void WeatherWindow::fillMaps()
{
    const bool blocked = m_map->blockSignals(true);
    m_map->clear();
    for (const QString &name : WeatherMap::available(mapsFolders())) {
        const auto map = WeatherMap::byName(name);
        if (!map)
            continue;
        m_map->addItem(map->localName() + (map->fromPack ? QStringLiteral("  \u2605") : QString()), name);
    }
    const int found = m_map->findData(m_board.map, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // When the board's map is not in the list the first entry is shown, but m_board.map keeps its
    // value until a map is chosen.
    m_map->setCurrentIndex(found >= 0 ? found : 0);
    m_map->blockSignals(blocked);
}

// Refills the list silently, because clearing it would otherwise send passing rows to showCity.
// The old row is kept as far as it still exists: row 3 in a list shrunk to 3 cities becomes 2. The
// editor is not touched, so callers must bring the wanted city up themselves.
void WeatherWindow::rebuildCityList()
{
    const bool blocked = m_cities->blockSignals(true);
    const int remembered = m_cities->currentRow();
    m_cities->clear();
    for (const WeatherBoard::City &c : std::as_const(m_board.cities))
        m_cities->addItem(new QListWidgetItem(weatherConditionIcon(c.condition), cityRowText(c)));
    m_cities->setCurrentRow(std::min(remembered, int(m_board.cities.size()) - 1));
    m_cities->blockSignals(blocked);
}

// Makes row the edited city and fills the three tabs. A row outside the list is ignored and the
// former city stays.
void WeatherWindow::showCity(int row)
{
    if (row < 0 || row >= m_board.cities.size())
        return;
    m_currentCity = row;
    // Without the guard the first control to change would call commitCity, which would write the
    // previous city's remaining values into this one.
    m_loading = true;
    const WeatherBoard::City &c = m_board.cities.at(row);
    m_cityBox->setTitle(c.name);
    m_name->setText(c.name);
    m_sky->setCurrentIndex(c.condition);
    m_temperature->setValue(c.temperature);
    m_high->setValue(c.high);
    m_low->setValue(c.low);
    m_humidity->setValue(c.humidity);
    m_wind->setValue(c.wind);
    for (int i = 0; i < 3; ++i) {
        m_partRows[i].sky->setCurrentIndex(c.parts[i].condition);
        m_partRows[i].temperature->setValue(c.parts[i].temperature);
    }
    for (int i = 0; i < 5; ++i) {
        m_dayRows[i].name->setText(c.forecast[i].name);
        m_dayRows[i].sky->setCurrentIndex(c.forecast[i].condition);
        m_dayRows[i].high->setValue(c.forecast[i].high);
        m_dayRows[i].low->setValue(c.forecast[i].low);
    }
    enableDayRows();
    m_loading = false;
    m_preview->setBoard(m_board, m_inTurn->isChecked() ? -1 : row);
}

// Stores all these controls at once, whichever changed. Accent and map are not read here;
// pickAccent, chooseMap and addMapPack write them directly.
void WeatherWindow::commitBoard()
{
    if (m_loading)
        return;
    m_board.layout = m_layout->currentIndex();
    enableMapRow();
    m_board.background = m_background->currentIndex();
    m_board.heading = m_heading->text();
    m_board.date = m_date->text();
    // Row 1 is °F. Only the flag is set; the temperatures keep their numbers.
    m_board.fahrenheit = m_units->currentIndex() == 1;
    m_board.seconds = m_seconds->value();
    m_board.showParts = m_parts->isChecked();
    m_board.days = m_days->value();
    enableDayRows();
    pushChanges();
}

// Writes every field of the three tabs into the current city. It relies on showCity having filled
// them for the same index, hence the check for -1, which marks a list being changed.
void WeatherWindow::commitCity()
{
    if (m_loading || m_currentCity < 0 || m_currentCity >= m_board.cities.size())
        return;
    WeatherBoard::City &c = m_board.cities[m_currentCity];
    c.name = m_name->text();
    c.condition = m_sky->currentIndex();
    c.temperature = m_temperature->value();
    c.high = m_high->value();
    c.low = m_low->value();
    c.humidity = m_humidity->value();
    c.wind = m_wind->value();
    // The braces fill the members by position, so the order here must follow the structs:
    // condition before temperature, and below it name, condition, high, low.
    for (int i = 0; i < 3; ++i)
        c.parts[i] = {m_partRows[i].sky->currentIndex(), m_partRows[i].temperature->value()};
    for (int i = 0; i < 5; ++i)
        c.forecast[i] = {m_dayRows[i].name->text(), m_dayRows[i].sky->currentIndex(), m_dayRows[i].high->value(),
                         m_dayRows[i].low->value()};
    m_cityBox->setTitle(c.name);
    // Changes the one row in place; rebuilding the list on every keystroke would be wasteful and
    // would disturb the selection.
    if (QListWidgetItem *item = m_cities->item(m_currentCity)) {
        item->setText(cityRowText(c));
        item->setIcon(weatherConditionIcon(c.condition));
    }
    pushChanges();
}

void WeatherWindow::chooseMap(int index)
{
    m_board.map = m_map->itemData(index).toString();
    pushChanges();
}

// Builds a new list from the map's main cities, in the map's order. With A at 25° and B in the
// list and A and C as main cities, the result is A still at 25° and C as a new city; B is dropped.
// An unknown map changes nothing.
void WeatherWindow::putMapCities()
{
    const auto map = WeatherMap::byName(m_board.map);
    if (!map)
        return;
    QList<WeatherBoard::City> list;
    for (const WeatherMap::City &place : map->cities) {
        if (!place.main)
            continue;
        WeatherBoard::City city = WeatherBoard::newCity(place.localName());
        for (const WeatherBoard::City &known : std::as_const(m_board.cities))
            if (WeatherMap::nameMatches(place, known.name)) {
                // Copies the whole entry, so the name keeps the user's spelling along with the
                // weather.
                city = known;
                break;
            }
        list.append(city);
    }
    m_board.cities = list;
    m_currentCity = -1;
    rebuildCityList();
    m_cities->setCurrentRow(0);
    // Row 0 may have been current already, in which case setCurrentRow is silent.
    showCity(0);
    pushChanges();
}

void WeatherWindow::addCity()
{
    m_board.cities.append(WeatherBoard::newCity(tr("New city")));
    rebuildCityList();
    // The new row lies past any row the rebuild could have kept, so this always signals and
    // showCity fills the name field before its text is selected below.
    m_cities->setCurrentRow(int(m_board.cities.size()) - 1);
    m_name->setFocus();
    m_name->selectAll();
    pushChanges();
}

// The last remaining city cannot be removed, which keeps the editor on a real entry.
void WeatherWindow::removeCity()
{
    if (m_currentCity < 0 || m_board.cities.size() < 2)
        return;
    const int removed = m_currentCity;
    m_board.cities.removeAt(removed);
    m_currentCity = -1;
    rebuildCityList();
    // The next city moves up into the gap; after the last one goes, the one before it is taken.
    // Removing row 3 of 4 gives min(3, 2) = 2. The rebuild has already landed there, so showCity
    // is called by hand.
    const int row = std::min(removed, int(m_board.cities.size()) - 1);
    m_cities->setCurrentRow(row);
    showCity(row);
    pushChanges();
}

// Swaps the city with its neighbour and follows it: row 2 with -1 goes to row 1. At either end the
// move is ignored and does not wrap round.
void WeatherWindow::moveCity(int delta)
{
    const int target = m_currentCity + delta;
    if (m_currentCity < 0 || target < 0 || target >= m_board.cities.size())
        return;
    m_board.cities.swapItemsAt(m_currentCity, target);
    m_currentCity = -1;
    rebuildCityList();
    m_cities->setCurrentRow(target);
    showCity(target);
    pushChanges();
}

void WeatherWindow::pickAccent()
{
    const QColor chosen = QColorDialog::getColor(m_board.accent, this, tr("Accent"));
    // Cancelling the dialog returns an invalid colour.
    if (!chosen.isValid())
        return;
    m_board.accent = chosen;
    // Repaints the accent button, so the board must hold the new colour before this call.
    loadControls();
    pushChanges();
}

void WeatherWindow::pickMapPack()
{
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Add a bought map"), QString(), tr("JORV map pack (*.jvpmap)"));
    if (file.isEmpty())
        return;
    QString why;
    if (!addMapPack(file, &why))
        outsideTextMessage(this, QMessageBox::Warning, tr("Add a bought map"), why);
}

// Installs into the last folder and refills the combo so that the new map can be found in it. When
// no entry matches the name the chosen map stays, and the call still succeeds because the pack is
// installed.
bool WeatherWindow::addMapPack(const QString &path, QString *why)
{
    const QStringList folders = mapsFolders();
    QString name;
    if (folders.isEmpty() || !WeatherMap::installPack(path, folders.last(), &name, why))
        return false;
    fillMaps();
    // Compares only the start of the text, since entries from a pack have a star after the name.
    for (int i = 0; i < m_map->count(); ++i)
        if (m_map->itemText(i).startsWith(name, Qt::CaseInsensitive)) {
            m_map->setCurrentIndex(i);
            m_board.map = m_map->itemData(i).toString();
            pushChanges();
            break;
        }
    return true;
}

// Reads the maps again whenever the window comes to the front, so a pack that arrived meanwhile
// appears. The event is also sent on losing focus, hence isActiveWindow; m_map is null until
// buildLook has run.
void WeatherWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_map)
        fillMaps();
}
