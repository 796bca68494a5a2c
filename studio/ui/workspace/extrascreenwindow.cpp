/*
 * Runs a top-level window that shows a placeholder label, one fixed content widget, or a tab
 * widget with pages lent to it. The first addPage replaces the placeholder with tabs and the
 * removal of the last page brings it back, so m_tabs is null while there are no pages. Closing a
 * tab or the window only emits a signal; a page stays until removePage is called. An event filter
 * on each page turns show and hide calls made elsewhere into tab changes.
 */
#include "studio/ui/workspace/extrascreenwindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

ExtraScreenWindow::ExtraScreenWindow(int number)
    : QWidget(nullptr, Qt::Window),
      m_number(number)
{
    setObjectName(QStringLiteral("screen%1").arg(number));
    setWindowTitle(tr("JORV Tremola - Screen %1").arg(number));
    // An extra screen left open does not count as a last window, so it does not keep the program
    // running once the others are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(960, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    showPlaceholder();
}

ExtraScreenWindow::~ExtraScreenWindow() = default;

void ExtraScreenWindow::showPlaceholder()
{
    auto *label = new QLabel(m_number == 3 ? tr("Screen 3\n\nRight-click here to bring a window or a panel of the "
                                                "program to this screen.")
                                           : tr("Screen %1").arg(m_number),
                             this);
    label->setObjectName(QStringLiteral("screenPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #5a5c62; font-size: 22px; font-weight: bold;"));
    label->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(label, &QWidget::customContextMenuRequested, this,
            [this, label](const QPoint &at) { emit addMenuRequested(label->mapToGlobal(at)); });
    layout()->addWidget(label);
    m_placeholder = label;
}

void ExtraScreenWindow::setContent(QWidget *content)
{
    // Deleting the label also takes it out of the layout, and deleting null does nothing. The
    // layout then makes the content a child of this window.
    delete m_placeholder;
    m_placeholder = nullptr;
    layout()->addWidget(content);
}

bool ExtraScreenWindow::hasPage(QWidget *page) const
{
    return m_tabs && m_tabs->indexOf(page) >= 0;
}

void ExtraScreenWindow::addPage(QWidget *page, const QString &title)
{
    // A page already here only comes to the front: it gets no second tab, and its tab keeps the
    // old title.
    if (hasPage(page)) {
        m_tabs->setCurrentWidget(page);
        return;
    }
    if (!m_tabs) {
        delete m_placeholder;
        m_placeholder = nullptr;
        m_tabs = new QTabWidget(this);
        m_tabs->setTabsClosable(true);
        m_tabs->setMovable(true);
        m_tabs->setDocumentMode(true);
        m_tabs->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
        // QTabWidget only reports the click on a tab's cross. The page goes out as a pointer
        // because an index changes when tabs are moved.
        connect(m_tabs, &QTabWidget::tabCloseRequested, this, [this](int index) {
            if (QWidget *w = m_tabs->widget(index))
                emit pageReturnRequested(w);
        });
        connect(m_tabs->tabBar(), &QWidget::customContextMenuRequested, this,
                [this](const QPoint &at) { tabMenu(at)->exec(m_tabs->tabBar()->mapToGlobal(at)); });
        auto *plus = new QToolButton(m_tabs);
        plus->setText(QStringLiteral("+"));
        plus->setAutoRaise(true);
        plus->setToolTip(tr("Bring another window or panel to this screen"));
        connect(plus, &QToolButton::clicked, this,
                [this, plus] { emit addMenuRequested(plus->mapToGlobal(QPoint(0, plus->height()))); });
        m_tabs->setCornerWidget(plus, Qt::TopRightCorner);
        layout()->addWidget(m_tabs);
    }
    page->installEventFilter(this);
    m_tabs->setCurrentIndex(m_tabs->addTab(page, title));
}

void ExtraScreenWindow::removePage(QWidget *page)
{
    if (!hasPage(page))
        return;
    // The filter goes first, so the hide caused by the removal does not reach eventFilter.
    page->removeEventFilter(this);
    m_tabs->removeTab(m_tabs->indexOf(page));
    // removeTab leaves the page a child of the tab widget's stack. Without this line, deleting the
    // tabs below would delete the page with them.
    page->setParent(nullptr);
    if (m_tabs->count() == 0) {
        layout()->removeWidget(m_tabs);
        m_tabs->hide();
        // The call may come from a signal of these very tabs, such as tabCloseRequested, so they
        // are deleted only once control is back in the event loop.
        m_tabs->deleteLater();
        m_tabs = nullptr;
        showPlaceholder();
    }
}

void ExtraScreenWindow::showPage(QWidget *page)
{
    if (hasPage(page))
        m_tabs->setCurrentWidget(page);
}

QMenu *ExtraScreenWindow::tabMenu(const QPoint &at)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A point beside the tabs gives -1, and the menu then has only the general entry.
    const int index = m_tabs ? m_tabs->tabBar()->tabAt(at) : -1;
    if (index >= 0) {
        QWidget *page = m_tabs->widget(index);
        menu->addAction(tr("Back to its own place"), this, [this, page] { emit pageReturnRequested(page); });
    }
    const QPoint global = m_tabs ? m_tabs->tabBar()->mapToGlobal(at) : mapToGlobal(at);
    menu->addAction(tr("Bring another window here..."), this, [this, global] { emit addMenuRequested(global); });
    return menu;
}

bool ExtraScreenWindow::eventFilter(QObject *watched, QEvent *event)
{
    auto *page = qobject_cast<QWidget *>(watched);
    // Spontaneous events come from the window system, for example when the window is minimised,
    // and are no wish of the program to show or hide a page.
    if (page && !event->spontaneous() && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        const bool show = event->type() == QEvent::Show;
        // The filter runs in the middle of the show or hide, perhaps during a tab change. A step
        // later the current tab and the visibility are settled, and a page that has left meanwhile
        // is dropped by hasPage, which only compares pointers.
        QTimer::singleShot(0, this, [this, page, show] {
            if (!hasPage(page))
                return;
            const bool current = m_tabs->currentWidget() == page;
            // Showing a page behind another brings its tab forward. For the page already in front,
            // the signal is sent only while the window itself is not visible.
            if (show && !current) {
                m_tabs->setCurrentWidget(page);
                emit pageShown(page);
            } else if (show && !isVisible()) {
                emit pageShown(page);
            } else if (!show && isVisible() && current && page->isHidden()) {
                // Hiding the front page would leave its tab blank, so it is shown again. A page
                // hidden by a tab change is no longer current and stays hidden.
                page->show();
            }
        });
    }
    return QWidget::eventFilter(watched, event);
}

void ExtraScreenWindow::closeEvent(QCloseEvent *event)
{
    // The signal goes out before the window hides, with the pages still in their tabs, so the
    // receiver can take them out.
    emit closed();
    event->accept();
}
