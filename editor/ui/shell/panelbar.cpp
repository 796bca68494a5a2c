/*
 * Builds a dock's slim title bar, and a rail button that paints a small text in its corner. The
 * bar's buttons and its double-click act on the dock, and the dock's signals bring title and icon
 * up to date again, so a change made elsewhere shows too. A press stores its position and the
 * release measures from it, which tells a click from a drag. The bar folds nothing itself: its
 * user sets clickFunction and reports the state through setFoldedLook.
 */
#include "editor/ui/shell/panelbar.h"

#include "common/look.h"
#include "editor/catalog/namedicons.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace editor {

namespace {
// Horizontal plus vertical travel that ends a click: 2 across and 2 down (4) still clicks, 3 and 2
// (5) does not.
constexpr int kClickSlack = 5;
constexpr int kFlashMs = 700;
} // namespace

PanelBar::PanelBar(QDockWidget *dock)
    : m_dock(dock)
{
    setObjectName(QStringLiteral("panelBar"));
    // A QWidget subclass paints no style sheet background without this, so flash() would light
    // nothing.
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 1, 3, 1);
    layout->setSpacing(2);
    m_marker = new QLabel;
    m_marker->setObjectName(QStringLiteral("panelName"));
    m_marker->setFixedWidth(14);
    m_marker->hide();
    layout->addWidget(m_marker);
    auto *title = new QLabel(dock->windowTitle());
    title->setObjectName(QStringLiteral("panelName"));
    title->setFont(uiFont(12, 600, 0.3));
    connect(dock, &QDockWidget::windowTitleChanged, title, &QLabel::setText);
    layout->addWidget(title, 1);
    // barButton appends to the layout, so the layout must be set by now and the order of calls is
    // the order on screen.
    m_undock =
        barButton(QStringLiteral("undock"),
                  QCoreApplication::translate(
                      "QObject", "Take this window out of the program, or put it back (or double-click its bar)"));
    m_close = barButton(QStringLiteral("close"),
                        QCoreApplication::translate("QObject", "Close this window; Project > Windows opens it again"));
    // With the dock as context the connection ends when the dock goes, so the lambda never meets a
    // deleted one.
    connect(m_undock, &QToolButton::clicked, dock, [dock] { dock->setFloating(!dock->isFloating()); });
    connect(m_close, &QToolButton::clicked, dock, &QDockWidget::close);
    // The icon follows the dock's signal and not the click, so a double-click or a drag changes it
    // too.
    connect(dock, &QDockWidget::topLevelChanged, m_undock, [this](bool floating) {
        m_undock->setIcon(namedIcon(floating ? QStringLiteral("redock") : QStringLiteral("undock")));
    });
}

PanelBar::~PanelBar() = default;

void PanelBar::flash()
{
    if (!m_flashEnd) {
        m_flashEnd = new QTimer(this);
        m_flashEnd->setSingleShot(true);
        m_flashEnd->setInterval(kFlashMs);
        connect(m_flashEnd, &QTimer::timeout, this, [this] { setStyleSheet(QString()); });
    }
    // The selector names the bar, which keeps the border off the labels and buttons inside it.
    setStyleSheet(QStringLiteral("QWidget#panelBar { background: %1; border: 1px solid %2; "
                                 "border-top-left-radius: 8px; border-top-right-radius: 8px; }")
                      .arg(lookTokenValue(QStringLiteral("@raised")), lookTokenValue(QStringLiteral("@brass"))));
    // Starting a running timer begins its time again: a second flash after 400 ms keeps the bar
    // lit until 1100 ms.
    m_flashEnd->start();
}

QToolButton *PanelBar::barButton(const QString &icon, const QString &tip)
{
    auto *b = new QToolButton;
    b->setIcon(namedIcon(icon));
    b->setIconSize(QSize(13, 13));
    b->setFixedSize(22, 18);
    b->setToolTip(tip);
    b->setObjectName(QStringLiteral("flat"));
    b->setProperty("compact", true);
    b->setFocusPolicy(Qt::NoFocus);
    layout()->addWidget(b);
    return b;
}

void PanelBar::setFoldedLook(bool foldable, bool folded)
{
    m_foldable = foldable;
    m_marker->setText(folded ? QStringLiteral("\u25b8") : QStringLiteral("\u25be"));
    // markerHidden is read only here, so a change to it shows at the next call.
    m_marker->setVisible(foldable && !markerHidden);
    setCursor(foldable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setToolTip(foldable ? QCoreApplication::translate("QObject",
                                                      "Click to open this window here; the others fold to their names")
                        : QString());
}

void PanelBar::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->position().toPoint();
    // QWidget ignores the press, which lets it travel on to the dock, where dragging the panel
    // begins.
    QWidget::mousePressEvent(event);
}

void PanelBar::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint d = event->position().toPoint() - m_pressPos;
    if (event->button() == Qt::LeftButton && m_foldable && d.manhattanLength() < kClickSlack && clickFunction)
        clickFunction();
    QWidget::mouseReleaseEvent(event);
}

void PanelBar::mouseDoubleClickEvent(QMouseEvent *)
{
    // The event stops here; passed on, the dock's own double-click handling could toggle it back.
    m_dock->setFloating(!m_dock->isFloating());
}

RailKey::RailKey(const QString &iconName, const QString &toolTip, QWidget *parent)
    : QToolButton(parent)
{
    setIcon(namedIcon(iconName));
    setIconSize(QSize(20, 20));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setProperty("compact", true);
    setToolTip(toolTip);
    setFixedSize(38, 34);
    setFocusPolicy(Qt::NoFocus);
}

RailKey::~RailKey() = default;

void RailKey::paintEvent(QPaintEvent *event)
{
    // The button is painted first, so the key text lies on top of it.
    QToolButton::paintEvent(event);
    if (keyText.isEmpty())
        return;
    QPainter p(this);
    p.setFont(uiFont(9, 700));
    p.setPen(isChecked() ? LookColors::brass : QColor(130, 130, 138));
    p.drawText(rect().adjusted(0, 0, -3, -1), Qt::AlignRight | Qt::AlignBottom, keyText);
}

} // namespace editor
