#include "studio/workspace/multiviewcontent.h"

#include "studio/workspace/workspacestudio.h"

#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRefreshMs = 80;
constexpr int kGap = 3;
constexpr int kAreaGap = 4;
const QColor kBackground(4, 5, 8);
const QColor kCellFill(14, 17, 22);
const QColor kQuietFrame(60, 68, 82);
const QColor kProgramColour(225, 40, 45);
const QColor kPreviewColour(40, 190, 80);

int bottomColumns(int n, bool topEmpty, const QRect &r)
{
    if (topEmpty && n > 1)
        return std::max(1, int(std::ceil(std::sqrt(double(r.width()) * n / std::max(r.height(), 1) * 9 * 0.0625))));
    if (n <= 4)
        return std::max(n, 1);
    if (n <= 8)
        return 4;
    if (n <= 12)
        return 6;
    return 8;
}

void placeCells(QList<MultiviewCell> &cells, int c, const QRect &area)
{
    const int n = int(cells.size());
    if (n == 0 || area.isEmpty())
        return;
    const int rows = (n + c - 1) / c;
    const int w = (area.width() - kGap * c + kGap) / c;
    const int h = (area.height() - kGap * rows + kGap) / rows;
    for (int i = 0; i < n; ++i)
        cells[i].rect = QRect(area.left() + (i % c) * (w + kGap), area.top() + (i / c) * (h + kGap), w, h);
}

QRect frameRect(const QRect &cell)
{
    return cell.adjusted(1, 1, -2, -2);
}

} // namespace

MultiviewContent::MultiviewContent(WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
    : WorkspaceContent(parent),
      m_studio(studio)
{
    kind = 10;
    m_show = settings.value(QStringLiteral("show")).toString(QStringLiteral("all"));
    m_clock = settings.value(QStringLiteral("clock")).toBool(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &MultiviewContent::showMenu);
    setToolTip(tr("Right-click to choose what it shows"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

QJsonObject MultiviewContent::settings() const
{
    return {{QStringLiteral("show"), m_show}, {QStringLiteral("clock"), m_clock}};
}

void MultiviewContent::setActive(bool active)
{
    if (active)
        m_refresh.start();
    else
        m_refresh.stop();
}

void MultiviewContent::setShow(const QString &show)
{
    m_show = show;
    update();
    emit changed();
}

void MultiviewContent::setClock(bool on)
{
    m_clock = on;
    update();
    emit changed();
}

void MultiviewContent::showMenu(const QPoint &at)
{
    QMenu menu(this);
    const std::pair<QString, QString> entries[] = {
        {tr("Program, Preview and every input"), QStringLiteral("all")},
        {tr("Program and Preview"), QStringLiteral("pgmpvw")},
        {tr("Every input"), QStringLiteral("inputs")},
    };
    for (const auto &[text, value] : entries) {
        QAction *a = menu.addAction(text, this, [this, value = value] { setShow(value); });
        a->setCheckable(true);
        a->setChecked(m_show == value);
    }
    menu.addSeparator();
    QAction *clock = menu.addAction(tr("Clock"));
    clock->setCheckable(true);
    clock->setChecked(m_clock);
    connect(clock, &QAction::toggled, this, &MultiviewContent::setClock);
    menu.exec(mapToGlobal(at));
}

int MultiviewContent::labelPixelSize(int cellHeight)
{
    return std::clamp(cellHeight / 12, 10, 18);
}

QList<MultiviewCell> MultiviewContent::cells(QSize size) const
{
    QList<MultiviewCell> top;
    QList<MultiviewCell> bottom;
    if (m_show != QLatin1String("inputs")) {
        top.append({QStringLiteral("program"), tr("PROGRAM"), kProgramColour});
        top.append({QStringLiteral("preview"), tr("PREVIEW"), kPreviewColour});
    }
    if (m_show != QLatin1String("pgmpvw") && m_studio && m_studio->inputs)
        for (const WorkspaceStudio::Input &input : m_studio->inputs())
            bottom.append({input.captureId, input.name,
                           input.onProgram ? kProgramColour : input.onPreview ? kPreviewColour : QColor()});
    if (m_clock) {
        MultiviewCell clock;
        clock.isClock = true;
        (!bottom.isEmpty() || m_show != QLatin1String("pgmpvw") ? bottom : top).append(clock);
    }
    const QRect r = QRect(QPoint(0, 0), size).adjusted(3, 3, -3, -3);
    QRect topArea;
    QRect bottomArea;
    if (top.isEmpty()) {
        bottomArea = r;
    } else if (!bottom.isEmpty()) {
        topArea = r;
        topArea.setHeight(r.height() * 55 / 100);
        bottomArea = QRect(r.left(), topArea.bottom() + kAreaGap, r.width(), r.bottom() - topArea.bottom() - kAreaGap);
    } else {
        topArea = r;
    }
    placeCells(top, std::max(1, int(top.size())), topArea);
    placeCells(bottom, bottomColumns(int(bottom.size()), top.isEmpty(), r), bottomArea);
    return top + bottom;
}

void MultiviewContent::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    for (const MultiviewCell &cell : cells(size())) {
        if (cell.rect.isEmpty())
            continue;
        if (cell.isClock)
            paintClock(p, cell);
        else
            paintPicture(p, cell);
    }
}

void MultiviewContent::paintPicture(QPainter &p, const MultiviewCell &cell) const
{
    const QRect c = cell.rect;
    p.fillRect(c, kCellFill);
    const QImage picture = m_studio && m_studio->picture ? m_studio->picture(cell.key) : QImage();
    const QRect inner = c.adjusted(2, 2, -2, -2);
    if (picture.isNull()) {
        p.setPen(QColor(110, 118, 132));
        p.drawText(inner, Qt::AlignCenter, tr("No signal"));
    } else {
        QRect target(QPoint(0, 0), picture.size().scaled(inner.size(), Qt::KeepAspectRatio));
        target.moveCenter(inner.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(target, picture);
    }
    const bool tallied = cell.colour.isValid();
    p.setPen(QPen(tallied ? cell.colour : kQuietFrame, tallied ? 3 : 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frameRect(c));

    QFont font = p.font();
    const int size = labelPixelSize(c.height());
    font.setPixelSize(size);
    font.setWeight(QFont::Bold);
    p.setFont(font);
    const QRect strip(c.left() + 4, c.bottom() - size - 11, c.width() - 8, size + 8);
    const int boxWidth = std::min(p.fontMetrics().horizontalAdvance(cell.label) + 16, strip.width());
    const QRect box(strip.left() + (strip.width() - boxWidth) / 2, strip.top(), boxWidth, strip.height());
    p.fillRect(box, QColor(0, 0, 0, 170));
    if (tallied)
        p.fillRect(QRect(box.left(), box.top(), 4, box.height()), cell.colour);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, p.fontMetrics().elidedText(cell.label, Qt::ElideRight, box.width() - 10));
}

void MultiviewContent::paintClock(QPainter &p, const MultiviewCell &cell) const
{
    const QRect c = cell.rect;
    p.fillRect(c, kCellFill);
    p.setPen(QPen(kQuietFrame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frameRect(c));
    QFont font = p.font();
    font.setWeight(QFont::Normal);
    const int size = std::clamp(std::min(c.width() / 6, c.height() / 3), 12, 120);
    font.setPixelSize(size);
    p.setFont(font);
    p.setPen(QColor(235, 240, 248));
    const QDateTime now = QDateTime::currentDateTime();
    p.drawText(c.adjusted(0, 0, 0, -c.height() / 6), Qt::AlignCenter, now.toString(QStringLiteral("HH:mm:ss")));
    font.setPixelSize(std::max(size / 3, 10));
    p.setFont(font);
    p.setPen(QColor(150, 160, 175));
    p.drawText(QRect(QPoint(c.left(), c.top() + c.height() / 2), QPoint(c.right(), c.bottom() - 6)),
               Qt::AlignBottom | Qt::AlignHCenter, QLocale().toString(now.date(), QLocale::LongFormat));
}

WorkspaceContent *makeMultiviewContent(int, WorkspaceStudio *studio, const QJsonObject &settings, QWidget *parent)
{
    return new MultiviewContent(studio, settings, parent);
}
