/*
 * Lists the registered transitions by family and plays the selected one in a loop between two
 * painted sample pictures, A and B. A style is known by its index in transitionRegistry(), which
 * its list item carries as data. Selecting an item runs styleChanged, which sets m_style and the
 * caption and rewinds m_clock; while the dialog is shown, a timer turns that clock into a progress
 * and draws the frame. Accepting emits the style with the duration.
 */
#include "studio/ui/scenes/transitionpicker.h"
#include "common/unittexts.h"

#include "common/look.h"
#include "common/toolwindow.h"
#include "studio/engine/transitionlibrary.h"
#include "studio/ui/widgets/previewwidget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kDurations[] = {250, 500, 1000, 2000, 3000};
// Has to stay one of kDurations: setDuration falls back to it, and without a match the box would
// be left with no entry selected.
constexpr int kDefaultDuration = 1000;
const QSize kPictureSize(640, 360);
// Marks the family rows. They carry no style index, and an absent Qt::UserRole reads as 0, the
// same as the first style, so selectStyle tests this role first.
constexpr int kHeaderRole = Qt::UserRole + 1;

QString translated(const char *text)
{
    return QCoreApplication::translate("TransitionStyle", text);
}

} // namespace

// The grid lines lie 40 pixels apart at any size, while the letter scales with the height: 190
// pixels at 360, 95 at 180.
QImage TransitionPicker::samplePicture(const QColor &top, const QColor &bottom, const QString &letter,
                                       const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(picture.rect(), g);
    p.setPen(QColor(255, 255, 255, 36));
    for (int x = 40; x < size.width(); x += 40)
        p.drawLine(x, 0, x, size.height());
    for (int y = 40; y < size.height(); y += 40)
        p.drawLine(0, y, size.width(), y);
    QFont f = p.font();
    f.setPixelSize(std::max(1, 190 * size.height() / 360));
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(QColor(255, 255, 255, 225));
    p.drawText(picture.rect(), Qt::AlignCenter, letter);
    return picture;
}

TransitionPicker::TransitionPicker(QWidget *parent)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("transitionPicker"));
    setWindowTitle(tr("Choose a transition"));
    resize(920, 560);
    m_a = samplePicture(QColor(20, 60, 160), QColor(10, 150, 200), QStringLiteral("A"), kPictureSize);
    m_b = samplePicture(QColor(190, 70, 20), QColor(230, 170, 40), QStringLiteral("B"), kPictureSize);
    m_out = QImage(kPictureSize, QImage::Format_RGB32);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("transitionSearch"));
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("transitionList"));
    m_list->setUniformItemSizes(true);

    const QList<TransitionStyle> &styles = transitionRegistry();
    QStringList families;
    for (const TransitionStyle &s : styles)
        if (!families.contains(QString::fromUtf8(s.family)))
            families << QString::fromUtf8(s.family);
    QFont bold = font();
    bold.setWeight(QFont::Bold);
    // Grouping makes a style's row differ from its index: the first family's header takes row 0,
    // so style 0 sits on row 1.
    for (const QString &family : std::as_const(families)) {
        auto *header = new QListWidgetItem(translated(family.toUtf8().constData()), m_list);
        // Without flags a header can't be selected or double-clicked, so the user can't make
        // styleChanged read one as a style.
        header->setFlags(Qt::NoItemFlags);
        header->setForeground(QColor(245, 166, 35));
        header->setFont(bold);
        header->setData(kHeaderRole, true);
        for (int i = 0; i < styles.size(); ++i)
            if (QString::fromUtf8(styles[i].family) == family) {
                auto *item = new QListWidgetItem(QStringLiteral("    ") + translated(styles[i].name), m_list);
                item->setData(Qt::UserRole, i);
            }
    }

    m_preview = new PreviewWidget(this);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("transitionName"));
    m_name->setFont(uiFont(18, 700, 1));
    m_name->setAlignment(Qt::AlignCenter);
    m_durations = new QComboBox(this);
    m_durations->setObjectName(QStringLiteral("transitionDuration"));
    for (const int ms : kDurations)
        m_durations->addItem(secondsText(ms / 1000.0, -1), ms);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    m_choose = new QPushButton(tr("Choose"), this);
    m_choose->setObjectName(QStringLiteral("transitionChoose"));
    for (QPushButton *b : {cancel, m_choose})
        b->setFixedSize(120, 36);
    m_choose->setDefault(true);

    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(12);
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(m_search);
    left->addWidget(m_list, 1);
    outer->addLayout(left, 2);
    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(m_preview, 1);
    right->addWidget(m_name);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("Duration"), this));
    row->addWidget(m_durations);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(m_choose);
    right->addLayout(row);
    outer->addLayout(right, 5);

    m_timer = new QTimer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &QTimer::timeout, this, &TransitionPicker::tick);
    connect(m_search, &QLineEdit::textChanged, this, &TransitionPicker::filter);
    connect(m_list, &QListWidget::currentItemChanged, this, [this] { styleChanged(); });
    connect(m_list, &QListWidget::itemDoubleClicked, m_choose, &QPushButton::click);
    // activated fires for the user's pick, not for setDuration; the loop then starts again at A
    // with the new length.
    connect(m_durations, &QComboBox::activated, this, [this] { m_clock.restart(); });
    // A double click and choose() end here too. The signal goes out before accept() closes the
    // dialog.
    connect(m_choose, &QPushButton::clicked, this, [this] {
        emit chosen(m_style, duration());
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    m_clock.start();
    setDuration(kDefaultDuration);
    // Comes after the connections, so that this first selection also fills m_style, the caption
    // and the preview through styleChanged.
    selectStyle(0);
}

int TransitionPicker::duration() const
{
    return m_durations->currentData().toInt();
}

// An unlisted length becomes the default, not the nearest entry: 750 gives 1000.
void TransitionPicker::setDuration(int ms)
{
    const int at = m_durations->findData(ms);
    m_durations->setCurrentIndex(at >= 0 ? at : m_durations->findData(kDefaultDuration));
}

void TransitionPicker::selectStyle(int style)
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (!item->data(kHeaderRole).toBool() && item->data(Qt::UserRole).toInt() == style) {
            m_list->setCurrentItem(item);
            m_list->scrollToItem(item, QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}

void TransitionPicker::styleChanged()
{
    QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    m_style = item->data(Qt::UserRole).toInt();
    const TransitionStyle &s = transitionRegistry().at(m_style);
    m_name->setText(QStringLiteral("%1  /  %2").arg(translated(s.family), translated(s.name)));
    m_clock.restart();
    showProgress(0);
}

// Accepts values outside 0 to 1, which loopProgress yields during its holds, and shows the plain
// pictures there without rendering.
void TransitionPicker::showProgress(double progress)
{
    if (progress <= 0) {
        m_preview->setImage(m_a);
    } else if (progress >= 1) {
        m_preview->setImage(m_b);
    } else {
        TransitionLibrary::renderTransition(m_style, m_out, m_a, m_b, progress);
        m_preview->setImage(m_out);
    }
}

// One round is kHoldA on A, the transition, then kHoldB on B. With 1000 ms, an elapsed time of
// kHoldA + 250 gives 0.25; before kHoldA the result is negative, and from kHoldA + 1000 it is 1 or
// more until the round wraps. The lower bound of 1 prevents a division by zero when no duration is
// selected.
double TransitionPicker::loopProgress(qint64 elapsedMs, int durationMs)
{
    const int d = std::max(1, durationMs);
    return double(elapsedMs % (d + kHoldA + kHoldB) - kHoldA) / d;
}

void TransitionPicker::tick()
{
    showProgress(loopProgress(m_clock.elapsed(), duration()));
}

// One pass is enough because each header precedes its family's rows. A matching header shows the
// whole family; otherwise the matching rows show, and their header with them.
void TransitionPicker::filter(const QString &text)
{
    const QString wanted = text.trimmed();
    const auto matches = [&wanted](const QListWidgetItem *item) {
        return wanted.isEmpty() || item->text().contains(wanted, Qt::CaseInsensitive);
    };
    QListWidgetItem *header = nullptr;
    bool headerMatches = false;
    bool anyShown = false;
    const auto closeHeader = [&] {
        if (header)
            header->setHidden(!anyShown);
    };
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        if (item->data(kHeaderRole).toBool()) {
            closeHeader();
            header = item;
            headerMatches = matches(item);
            anyShown = false;
            continue;
        }
        const bool shown = headerMatches || matches(item);
        item->setHidden(!shown);
        anyShown = anyShown || shown;
    }
    // The loop settles a header when it meets the next one, so the last family is settled here.
    closeHeader();
}

// Clearing the search first unhides the rows through filter, so the selected style can be scrolled
// into view.
void TransitionPicker::showFor(int style, int durationMs)
{
    m_search->clear();
    setDuration(durationMs);
    selectStyle(style);
    showToolWindow(this);
    m_list->setFocus();
}

void TransitionPicker::choose(int style, int durationMs)
{
    selectStyle(style);
    setDuration(durationMs);
    m_choose->click();
}

// selectStyle may reset the preview to A through styleChanged, so the wanted progress is drawn
// after it. The result shows the whole dialog, and the selection stays changed.
QPixmap TransitionPicker::previewPixmap(int style, double progress)
{
    selectStyle(style);
    showProgress(progress);
    return grab();
}

// Leaves the dialog's selection and preview alone. The given picture sets the size of the result
// and becomes the buffer drawn into; a null one comes back as it is.
QImage TransitionPicker::previewPixmap(QImage picture, int style, double position)
{
    if (picture.isNull())
        return picture;
    const QSize size = picture.size();
    const QImage a = m_a.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = m_b.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture = picture.convertToFormat(QImage::Format_RGB32);
    if (position <= 0)
        picture = a;
    else if (position >= 1)
        picture = b;
    else
        TransitionLibrary::renderTransition(style, picture, a, b, position);
    return picture;
}

// Each showing starts at A, and the timer runs from here until hideEvent stops it.
void TransitionPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_clock.restart();
    m_timer->start();
}

void TransitionPicker::hideEvent(QHideEvent *event)
{
    m_timer->stop();
    QDialog::hideEvent(event);
}
