/*
 * Holds one reference picture, shows it with a caption and keeps the choice of how to compare it.
 * Pictures come in through setPicture(), either from outside or from openPictureFile() after the
 * user picks a file. The panel does not fetch program frames itself: its hold button only emits
 * holdRequested(). New pictures and mode choices are stored first and then announced with
 * changed(), so a listener can read the new state from the getters.
 */
#include "editor/ui/colour/referencepanel.h"

#include "common/flowlayout.h"
#include "common/look.h"
#include "editor/model/editorcontext.h"
#include "editor/ui/monitors/videoview.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace editor {

ReferencePanel::ReferencePanel(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    m_view = new VideoView;
    m_view->setObjectName(QStringLiteral("referenceView"));
    m_view->setPlaceholder(tr("Hold a frame of the program or open a picture to match colours and framing against."));
    layout->addWidget(m_view, 1);
    m_caption = new QLabel;
    m_caption->setObjectName(QStringLiteral("referenceCaption"));
    m_caption->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    layout->addWidget(m_caption);

    // The keys and the list wrap in a narrow panel.
    auto *row = new FlowLayout;
    auto *hold = new QPushButton(tr("Hold program frame"));
    hold->setObjectName(QStringLiteral("referenceHold"));
    hold->setFocusPolicy(Qt::TabFocus);
    connect(hold, &QPushButton::clicked, this, &ReferencePanel::holdRequested);
    auto *open = new QPushButton(tr("Open picture..."));
    open->setObjectName(QStringLiteral("referenceOpen"));
    open->setFocusPolicy(Qt::TabFocus);
    connect(open, &QPushButton::clicked, this, &ReferencePanel::openPicture);
    m_modes = new QComboBox;
    m_modes->setObjectName(QStringLiteral("referenceMode"));
    m_modes->setFocusPolicy(Qt::TabFocus);
    // The item's index is the compare mode itself, so the order must match the numbers of
    // compareMode().
    m_modes->addItems({tr("Show here only"), tr("Split with the program monitor"), tr("Over the program, half seen")});
    m_modes->setCurrentIndex(m_compareMode);
    // activated fires only on the user's choice, so setting the index from code does not call
    // setCompareMode() again.
    connect(m_modes, &QComboBox::activated, this, &ReferencePanel::setCompareMode);
    row->addWidget(hold);
    row->addWidget(open);
    row->addWidget(m_modes);
    layout->addLayout(row);
}

ReferencePanel::~ReferencePanel() = default;

void ReferencePanel::setPicture(const QImage &picture, const QString &timecode)
{
    m_picture = picture;
    m_timecode = timecode;
    // A null picture has no size to give the view, but it still replaces the held one and updates
    // the caption.
    if (!picture.isNull())
        m_view->setFrameSize(picture.size());
    m_view->setPicture(picture);
    m_caption->setText(tr("Reference: %1").arg(timecode));
    emit changed();
}

void ReferencePanel::setCompareMode(int mode)
{
    m_compareMode = mode;
    // Keeps the list silent while its index follows the mode; listeners hear of it through
    // changed() alone.
    const QSignalBlocker quiet(m_modes);
    m_modes->setCurrentIndex(mode);
    emit changed();
}

QString ReferencePanel::caption() const
{
    return m_caption->text();
}

void ReferencePanel::openPicture()
{
    const QString caption = tr("Reference picture");
    const QString filter = tr("Pictures (*.png *.jpg *.jpeg *.tif *.tiff *.bmp)");
    QString path;
    // The context's chooser is used when there is one, otherwise Qt's own dialog. value(0) turns
    // an empty list into an empty path, which is then ignored like a cancelled dialog.
    if (m_context && m_context->openFilesChooser())
        path = m_context->openFilesChooser()(this, caption, QString(), filter, false).value(0);
    else
        path = QFileDialog::getOpenFileName(this, caption, QString(), filter);
    if (!path.isEmpty())
        openPictureFile(path);
}

bool ReferencePanel::openPictureFile(const QString &path)
{
    // Only a regular file is read, so a FIFO or a device never blocks the window.
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QImageReader reader(path);
    // The limit must be set before read(). At four bytes a pixel, 8000 x 8000 takes about 244 MiB
    // and fits, while 10000 x 10000 needs about 381 MiB and comes back null.
    reader.setAllocationLimit(kPictureAllocationMiB);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    // The bare file name stands in for the timecode, so the caption reads like "Reference:
    // still.png".
    setPicture(picture, info.fileName());
    return true;
}

} // namespace editor
