/*
 * Turns one source record into a form and, on request, the form back into a record. The
 * constructor creates the rows of all kinds at once, and followKind then shows those that the
 * chosen type's form section has. source() starts from a copy of the record it was given, so
 * fields without a widget pass through unchanged, and it takes the path from the row that the
 * chosen kind uses. The colour is kept in a member of its own, because the button merely displays
 * it.
 */
#include "studio/ui/graphics/sourcedialog.h"

#include "common/namelist.h"
#include "studio/engine/kinds/builtinsourcekinds.h"
#include "studio/model/sourcekind.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/widgets/sourceformsection.h"

#include <QCameraDevice>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMediaDevices>
#include <QPushButton>
#include <QScreen>

#include <cmath>

namespace {

// Rectangles are stored as fractions of the picture and edited as percent, so 0.25 reads as 25 %
// in the form.
constexpr double kPercent = 100;

QDoubleSpinBox *percentBox(QWidget *parent, const char *name, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The box clamps to its range, which ends at 99.99 by default, so the range must be set before
    // the value: a full width of 1.0 would otherwise show 99.99 instead of 100. Values below 0 and
    // above 100 let a layer reach outside the picture.
    box->setRange(-100, 200);
    box->setSuffix(QStringLiteral(" %"));
    box->setValue(value * kPercent);
    return box;
}

// The stored device keeps its entry while it is not connected, so the
// overlay still names it when the dialog is accepted.
void selectStored(QComboBox *box, const QString &stored)
{
    int at = box->findData(stored);
    // An empty id adds no entry, and the box then stays on the choice it has.
    if (at < 0 && !stored.isEmpty()) {
        box->addItem(SourceDialog::tr("%1 (not connected)").arg(stored), stored);
        at = box->count() - 1;
    }
    if (at >= 0)
        box->setCurrentIndex(at);
}

// Declared ahead because the constructor's Browse button asks it, while the definition stands
// further down.
bool kindHas(int kind, FormRow row);

} // namespace

QStringList SourceDialog::kindIds()
{
    return {QStringLiteral("test-pattern"), QStringLiteral("solid-color"), QStringLiteral("text"),
            QStringLiteral("image"),        QStringLiteral("camera"),      QStringLiteral("screen"),
            QStringLiteral("video-file")};
}

SourceDialog::SourceDialog(const Source &source, QWidget *parent)
    : QDialog(parent),
      m_source(source),
      m_color(source.color)
{
    // Must come before the type box is filled, which looks each kind up by its id and leaves out
    // one it does not find.
    registerBuiltinSourceKinds();
    setObjectName(QStringLiteral("sourceDialog"));
    setWindowTitle(tr("Source"));
    m_form = new QFormLayout(this);

    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("dialogType"));
    for (const QString &id : kindIds()) {
        const SourceKindInfo *info = SourceKinds::byId(id);
        // The stored number travels as item data, which followKind and source() read back; the
        // label serves for display and as the fallback name.
        if (info)
            m_type->addItem(SourceFormSections::typeLabel(info->stored), info->stored);
    }
    // A kind that is not offered gives -1, which becomes the first entry, so the box does not
    // start without a choice.
    m_type->setCurrentIndex(std::max(0, m_type->findData(source.kind)));
    m_form->addRow(tr("Type"), m_type);
    m_name = new QLineEdit(source.name, this);
    m_name->setObjectName(QStringLiteral("dialogName"));
    m_form->addRow(tr("Name"), m_name);
    m_left = percentBox(this, "dialogLeft", source.rect.x());
    m_top = percentBox(this, "dialogTop", source.rect.y());
    m_width = percentBox(this, "dialogWidth", source.rect.width());
    m_height = percentBox(this, "dialogHeight", source.rect.height());
    m_form->addRow(tr("Left"), m_left);
    m_form->addRow(tr("Top"), m_top);
    m_form->addRow(tr("Width"), m_width);
    m_form->addRow(tr("Height"), m_height);
    m_text = new QLineEdit(source.text, this);
    m_text->setObjectName(QStringLiteral("dialogText"));
    m_form->addRow(tr("Text"), m_text);
    m_textSize = new QDoubleSpinBox(this);
    // The box clamps here too: a record whose fontPct is 0 shows 1.
    m_textSize->setRange(1, 50);
    m_textSize->setSuffix(QStringLiteral(" %"));
    m_textSize->setValue(source.fontPct);
    m_form->addRow(tr("Text size"), m_textSize);
    m_colorButton = new QPushButton(this);
    m_colorButton->setObjectName(QStringLiteral("dialogColor"));
    // Push buttons in a dialog are auto-default, so Enter in a text field could press this one
    // instead of OK.
    m_colorButton->setAutoDefault(false);
    m_form->addRow(tr("Color"), m_colorButton);

    // A source's path means a file, a camera id or a display id depending on its kind, so it may
    // fill just the row of the stored kind; a camera id must not turn up as a file name.
    const SourceFormSection *section = SourceFormSections::forKind(source.kind);
    const bool fileKind = section && section->has(FormRow::File);
    m_fileRow = new QWidget(this);
    auto *fileLayout = new QHBoxLayout(m_fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    m_file = new QLineEdit(fileKind ? source.path : QString(), m_fileRow);
    m_file->setObjectName(QStringLiteral("dialogFile"));
    auto *browse = new QPushButton(tr("Browse..."), m_fileRow);
    browse->setAutoDefault(false);
    fileLayout->addWidget(m_file, 1);
    fileLayout->addWidget(browse);
    m_form->addRow(tr("File"), m_fileRow);

    m_camera = new QComboBox(this);
    m_camera->setObjectName(QStringLiteral("dialogCamera"));
    keepNamesShort(m_camera);
    for (const QCameraDevice &device : QMediaDevices::videoInputs())
        m_camera->addItem(device.description(), QString::fromUtf8(device.id()));
    // Runs after the connected devices are listed, so a stored one that is present is found and
    // not added a second time.
    if (section && section->has(FormRow::Camera))
        selectStored(m_camera, source.path);
    m_form->addRow(tr("Camera"), m_camera);
    m_display = new QComboBox(this);
    m_display->setObjectName(QStringLiteral("dialogDisplay"));
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (int i = 0; i < screens.size(); ++i) {
        // Qt reports the size in device-independent pixels, and the ratio turns it into physical
        // ones: 1536 × 864 at 1.25 is shown as 1920 × 1080.
        const double ratio = screens[i]->devicePixelRatio();
        m_display->addItem(tr("Display %1 (%2 × %3)")
                               .arg(i + 1)
                               .arg(std::lround(screens[i]->size().width() * ratio))
                               .arg(std::lround(screens[i]->size().height() * ratio)),
                           screenId(screens[i]));
    }
    if (section && section->has(FormRow::Display))
        selectStored(m_display, source.path);
    m_form->addRow(tr("Display"), m_display);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected once the box is filled and the rows exist, so filling it does not trigger
    // followKind; the call at the end of the constructor sets the first state.
    connect(m_type, &QComboBox::currentIndexChanged, this, &SourceDialog::followKind);
    connect(m_colorButton, &QPushButton::clicked, this, [this] {
        const QColor c = QColorDialog::getColor(m_color, this, tr("Color"), QColorDialog::ShowAlphaChannel);
        // A cancelled colour dialog returns an invalid colour, and the old one stays.
        if (c.isValid()) {
            m_color = c;
            updateColorButton();
        }
    });
    connect(browse, &QPushButton::clicked, this, [this] {
        // The kind is read at the click and not captured, since the type can change while the
        // dialog is open.
        const bool video = kindHas(m_type->currentData().toInt(), FormRow::VideoPage);
        const QString file = QFileDialog::getOpenFileName(
            this, tr("Choose file"), QString(),
            video ? tr("Videos (*.mp4 *.mov *.mkv *.avi *.webm *.ts)")
                  : tr("Images and animations (*.png *.jpg *.jpeg *.bmp *.gif *.apng *.mov *.webm)"));
        if (!file.isEmpty())
            m_file->setText(file);
    });
    updateColorButton();
    followKind();
}

namespace {

// The rows a kind shows, as the sources window's form shows them.
bool kindHas(int kind, FormRow row)
{
    const SourceFormSection *section = SourceFormSections::forKind(kind);
    return section && section->has(row);
}

} // namespace

// Hidden rows keep their contents, so changing the type and changing it back loses nothing that
// was typed.
void SourceDialog::followKind()
{
    const int kind = m_type->currentData().toInt();
    m_form->setRowVisible(m_text, kindHas(kind, FormRow::Text));
    m_form->setRowVisible(m_textSize, kindHas(kind, FormRow::TextSize));
    m_form->setRowVisible(m_colorButton, kindHas(kind, FormRow::Color));
    m_form->setRowVisible(m_fileRow, kindHas(kind, FormRow::File));
    m_form->setRowVisible(m_camera, kindHas(kind, FormRow::Camera));
    m_form->setRowVisible(m_display, kindHas(kind, FormRow::Display));
}

void SourceDialog::updateColorButton()
{
    m_colorButton->setText(m_color.name().toUpper());
    // name() leaves out the alpha, so the button shows the colour as opaque. Lightness runs from 0
    // to 255, and the text turns black above the middle to stay readable.
    m_colorButton->setStyleSheet(
        QStringLiteral("background-color: %1; color: %2;")
            .arg(m_color.name(), m_color.lightness() > 128 ? QStringLiteral("black") : QStringLiteral("white")));
}

Source SourceDialog::source() const
{
    Source s = m_source;
    s.kind = m_type->currentData().toInt();
    const QString name = m_name->text().trimmed();
    // A name made of blanks counts as empty and gives way to the type's label.
    s.name = name.isEmpty() ? m_type->currentText() : name;
    s.rect = QRectF(m_left->value() / kPercent, m_top->value() / kPercent, m_width->value() / kPercent,
                    m_height->value() / kPercent);
    s.text = m_text->text();
    s.fontPct = m_textSize->value();
    s.color = m_color;
    // The chosen kind decides here, not the one the record came with. A kind with none of the
    // three rows gets an empty path, so a file or device of the former kind does not stay behind.
    if (kindHas(s.kind, FormRow::File))
        s.path = m_file->text();
    else if (kindHas(s.kind, FormRow::Camera))
        s.path = m_camera->currentData().toString();
    else if (kindHas(s.kind, FormRow::Display))
        s.path = m_display->currentData().toString();
    else
        s.path.clear();
    return s;
}
