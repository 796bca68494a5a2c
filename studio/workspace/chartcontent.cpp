/*
 * Records the studio's readings once a second while the panel is active, and draws the chosen
 * ones. Each timer tick runs through sample to sampleAt, which replaces m_current, extends
 * m_history and asks the canvas to repaint. The canvas hands its painting back to paintCanvas,
 * which picks bars, drawn from m_current, or lines, drawn from m_history. What is drawn follows
 * m_series and the two lists in the head row, and a user's change there both repaints and emits
 * changed.
 */
#include "studio/workspace/chartcontent.h"

#include "studio/workspace/workspacestudio.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTickMs = 1000;
// One hour, as long as the longest choice in kMinutes. A longer choice there would need a longer
// history here, or its left part would stay empty.
constexpr qint64 kHistoryMs = 3600000;
// Equal to the number of colours in kPalette, because seriesColour uses it as the palette's
// length. Raising it without adding colours would read past the array.
constexpr int kMaxSeries = 8;
constexpr int kMinutes[] = {1, 5, 15, 60};
const QColor kPalette[] = {{80, 160, 255}, {255, 140, 50}, {80, 210, 120}, {235, 80, 90},
                           {190, 120, 250}, {240, 210, 70}, {70, 210, 220}, {220, 220, 230}};
const QColor kBackground(10, 13, 18);

QColor seriesColour(int i)
{
    // The remainder keeps the index inside the palette: 8 takes colour 0 again.
    return kPalette[i % kMaxSeries];
}

} // namespace

class ChartContent::Canvas : public QWidget
{
public:
    explicit Canvas(ChartContent *content)
        : QWidget(content),
          m_content(content)
    {
        // Qt then skips clearing the background, which holds only because paintCanvas fills the
        // whole area before drawing.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        m_content->paintCanvas(p, rect());
    }

private:
    ChartContent *m_content;
};

ChartContent::ChartContent(WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent),
      m_studio(studio)
{
    kind = 16;
    QVBoxLayout *column = flatColumn(this);
    QHBoxLayout *head = headRow(this, column);
    m_valuesButton = new QToolButton(this);
    m_valuesButton->setText(tr("Values ▾"));
    m_valuesButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_valuesButton);
    // Filled at each opening, since the names come from the live readings and may differ from one
    // opening to the next.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillValuesMenu(menu); });
    m_valuesButton->setMenu(menu);
    head->addWidget(m_valuesButton);
    m_modeList = new QComboBox(this);
    m_modeList->addItems({tr("Line over time"), tr("Bars now")});
    head->addWidget(m_modeList);
    m_minutesList = new QComboBox(this);
    for (int minutes : kMinutes)
        m_minutesList->addItem(tr("%n min", nullptr, minutes), minutes);
    head->addWidget(m_minutesList);
    head->addStretch();
    m_canvas = new Canvas(this);
    column->addWidget(m_canvas, 1);

    for (const QJsonValue &v : settings.value(QStringLiteral("series")).toArray())
        m_series.append(v.toString());
    m_modeList->setCurrentIndex(settings.value(QStringLiteral("mode")).toString() == QLatin1String("bars") ? 1 : 0);
    // A missing number becomes 5. One that is not among the choices, such as 7, gives -1 from
    // findData, and the next line turns that into the first entry, 1 minute.
    const int index = m_minutesList->findData(settings.value(QStringLiteral("minutes")).toInt(5));
    m_minutesList->setCurrentIndex(std::max(index, 0));
    // QComboBox emits activated only for a user's choice, so restoring the indexes above reports
    // no change.
    for (QComboBox *list : {m_modeList, m_minutesList})
        connect(list, &QComboBox::activated, this, [this] {
            m_canvas->update();
            emit changed();
        });
    m_tick.setInterval(kTickMs);
    // The timer is only prepared here; setActive starts it.
    connect(&m_tick, &QTimer::timeout, this, &ChartContent::sample);
}

// The minutes are saved as a number and the mode as a word, not as list positions, so the minutes
// can be reordered without changing what saved settings mean.
QJsonObject ChartContent::settings() const
{
    return {{QStringLiteral("series"), QJsonArray::fromStringList(m_series)},
            {QStringLiteral("mode"), m_modeList->currentIndex() == 1 ? QStringLiteral("bars") : QStringLiteral("line")},
            {QStringLiteral("minutes"), m_minutesList->currentData().toInt()}};
}

// Stopping keeps the history. After a pause the lines join the last old sample to the first new
// one with a straight stroke.
void ChartContent::setActive(bool active)
{
    if (!active) {
        m_tick.stop();
        return;
    }
    // Samples at once, so the panel does not wait a second for its first fresh values.
    sample();
    m_tick.start();
}

QString ChartContent::title() const
{
    return m_series.isEmpty() ? kindName(kind) : kindName(kind) + QStringLiteral(": ") + m_series.join(QStringLiteral(", "));
}

void ChartContent::fillValuesMenu(QMenu *menu)
{
    menu->clear();
    const QMap<QString, double> readings =
        m_studio && m_studio->readings ? m_studio->readings() : QMap<QString, double>();
    if (readings.isEmpty()) {
        menu->addAction(tr("No live numbers yet"))->setEnabled(false);
        return;
    }
    QString group;
    bool first = true;
    // QMap yields its keys sorted, so names with the same part before the first dot stand
    // together: a.x and a.y share a group, and b.x after them gets a separator.
    for (auto it = readings.cbegin(); it != readings.cend(); ++it) {
        const QString name = it.key();
        const QString itsGroup = name.section(QLatin1Char('.'), 0, 0);
        if (!first && itsGroup != group)
            menu->addSeparator();
        first = false;
        group = itsGroup;
        QAction *a = menu->addAction(name);
        a->setCheckable(true);
        // Set before the connection below, or ticking the already chosen names would run
        // toggleSeries while the menu is being built.
        a->setChecked(m_series.contains(name));
        connect(a, &QAction::toggled, this, [this, name](bool on) { toggleSeries(name, on); });
    }
}

// A name beyond the eighth is not added, and the menu, refilled from m_series, shows it unticked
// at its next opening. Colours go by position, so removing a name shifts the colours of those
// after it.
void ChartContent::toggleSeries(const QString &name, bool on)
{
    if (on) {
        if (!m_series.contains(name) && m_series.size() < kMaxSeries)
            m_series.append(name);
    } else {
        m_series.removeAll(name);
    }
    m_canvas->update();
    emit changed();
}

void ChartContent::sample()
{
    sampleAt(QDateTime::currentMSecsSinceEpoch());
}

// Records every reading and not only the chosen ones, so a name ticked later shows its past
// straight away.
void ChartContent::sampleAt(qint64 nowMs)
{
    m_current = m_studio && m_studio->readings ? m_studio->readings() : QMap<QString, double>();
    for (auto it = m_current.cbegin(); it != m_current.cend(); ++it) {
        QList<Sample> &samples = m_history[it.key()];
        samples.append({nowMs, it.value()});
        // Trims from the front only, which relies on samples being appended in time order. A
        // sample exactly one hour old stays.
        while (!samples.isEmpty() && samples.first().ms < nowMs - kHistoryMs)
            samples.removeFirst();
    }
    m_canvas->update();
}

// One scale serves all chosen names together. Values from 10 to 20 get a margin of 0.8, so the
// bottom is 9.2 and the span 11.6.
QPair<double, double> ChartContent::lineScale(qint64 nowMs) const
{
    const qint64 start = nowMs - qint64(m_minutesList->currentData().toInt()) * 60000;
    bool any = false;
    double hi = 0;
    double lo = 0;
    for (const QString &name : m_series)
        for (const Sample &s : m_history.value(name))
            if (s.ms >= start) {
                // The first sample found sets both ends; starting from 0 would force zero into
                // every scale.
                hi = any ? std::max(hi, s.value) : s.value;
                lo = any ? std::min(lo, s.value) : s.value;
                any = true;
            }
    if (!any) {
        hi = 1;
        lo = 0;
    }
    // Equal values would give a span of zero, by which paintLines divides. A steady 5 becomes 4 to
    // 6, and hi must be set before lo is lowered.
    if (hi - lo < 1e-9) {
        hi = lo + 1;
        lo = lo - 1;
    }
    const double margin = (hi - lo) * 0.08;
    return {lo - margin, (hi + margin) - (lo - margin)};
}

QStringList ChartContent::gridLabels(double bottom, double span)
{
    QStringList out;
    // A bottom of 9.2 and a span of 11.6 give 9.2, 12.1, 15, 17.9 and 20.8. paintLines draws its
    // five grid lines at the same quarters.
    for (int k = 0; k <= 4; ++k)
        out.append(QLocale().toString(bottom + k * span * 0.25, 'g', 4));
    return out;
}

void ChartContent::paintCanvas(QPainter &p, const QRect &area) const
{
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, kBackground);
    if (m_series.isEmpty()) {
        p.setPen(QColor(140, 150, 168));
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap,
                   tr("Choose the values to show: live data fields, the poll, the sound and the processor"));
        return;
    }
    // The left margin holds the grid labels and the top one the legend of paintLines.
    const QRect plot = area.adjusted(48, 26, -12, -22);
    if (m_modeList->currentIndex() == 1)
        paintBars(p, area, plot);
    else
        paintLines(p, plot);
}

// Bars are measured against the largest current value. A name without a reading counts as 0; a
// negative value gets no length, but its number is still written.
void ChartContent::paintBars(QPainter &p, const QRect &area, const QRect &plot) const
{
    double top = 0;
    for (const QString &name : m_series)
        top = std::max(top, m_current.value(name, 0));
    // Avoids a division by zero when no value is above 0.
    if (top <= 0)
        top = 1;
    const int n = std::max(int(m_series.size()), 1);
    // With a plot 240 high and eight names, each row is 240 / 8 - 6 = 24 high and its bar 8. Few
    // names stop at 36, so the rows gather at the top.
    const int h = std::min(plot.height() / n - 6, 36);
    const int barHeight = std::max(h - 16, 4);
    for (int i = 0; i < m_series.size(); ++i) {
        const double v = m_current.value(m_series[i], 0);
        const QRect row(area.left() + 8, plot.top() + i * (h + 6), area.width() - 16, h);
        p.setPen(QColor(200, 208, 220));
        p.drawText(QRect(row.left(), row.top(), row.width(), 14), Qt::AlignLeft | Qt::AlignVCenter, m_series[i]);
        // The 70 pixels held back leave room for the number after the longest bar.
        const QRect bar(row.left(), row.top() + 15, int((row.width() - 70) * std::max(v, 0.0) / top), barHeight);
        p.fillRect(bar, seriesColour(i));
        p.drawText(QRect(bar.right() + 6, bar.top() - 2, 70, barHeight + 4), Qt::AlignLeft | Qt::AlignVCenter,
                   QLocale().toString(v, 'g', 6));
    }
}

void ChartContent::paintLines(QPainter &p, const QRect &plot) const
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 window = qint64(m_minutesList->currentData().toInt()) * 60000;
    const qint64 start = now - window;
    const auto [bottom, span] = lineScale(now);
    const QStringList labels = gridLabels(bottom, span);
    for (int k = 0; k <= 4; ++k) {
        // Counted up from the bottom, since widget coordinates grow downwards while labels[0] is
        // the lowest value.
        const int y = plot.bottom() - int(k * plot.height() * 0.25);
        p.setPen(QPen(QColor(50, 58, 72), 1, Qt::DashLine));
        p.drawLine(plot.left(), y, plot.right(), y);
        p.setPen(QColor(130, 140, 156));
        p.drawText(QRect(0, y - 7, plot.left() - 6, 14), Qt::AlignRight | Qt::AlignVCenter, labels[k]);
    }
    int legendX = plot.left();
    for (int i = 0; i < m_series.size(); ++i) {
        QPainterPath path;
        bool first = true;
        for (const Sample &s : m_history.value(m_series[i])) {
            if (s.ms < start)
                continue;
            // In a 5 minute window a sample one minute old lies at 240000 / 300000, four fifths of
            // the way across. Its height is its share of the span above bottom.
            const QPointF point(plot.left() + double(s.ms - start) * plot.width() / window,
                                plot.bottom() - (s.value - bottom) * plot.height() / span);
            first ? path.moveTo(point) : path.lineTo(point);
            first = false;
        }
        p.setPen(QPen(seriesColour(i), 2, Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        const QString legend = m_series[i] + QLatin1Char(' ') + QLocale().toString(m_current.value(m_series[i], 0), 'g', 5);
        p.drawText(QRect(legendX, 4, 400, 16), Qt::AlignLeft | Qt::AlignVCenter, legend);
        // Moves on by the width of the text drawn, so the next name follows without overlapping.
        legendX += p.fontMetrics().horizontalAdvance(legend) + 16;
    }
}

WorkspaceContent *makeChartContent(int, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
{
    return new ChartContent(studio, settings, parent);
}
