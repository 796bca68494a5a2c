/*
 * Builds the Motion group: a row for each of six motion parameters, then one with the curved path
 * switch, the graph editor button and the two motion blur boxes. A change by the user goes through
 * panel.editPicture into the clip's fx, and the refresh given to panel.addRefresh copies the clip
 * back into the widgets. That copying fires the same change signals as a user does, so the
 * handlers that edit the clip return early while panel.isFilling() is true.
 */
#include "editor/ui/effects/effectrow.h"

#include "editor/catalog/namedicons.h"
#include "editor/ui/effects/effectcontrols.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace editor {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("editor::EffectControls", text);
}

// Curved path, the graph editor and motion blur, below the keyframe rows.
QWidget *motionRow(EffectControls &panel)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("motionPathRow"));
    row->setFixedHeight(60);
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(24, 1, 4, 1);
    v->setSpacing(2);
    auto *first = new QHBoxLayout;
    auto *curved = new QCheckBox(tr("Curved motion path"));
    curved->setObjectName(QStringLiteral("curvedPath"));
    curved->setFocusPolicy(Qt::TabFocus);
    curved->setToolTip(tr("The position travels a smooth curve through its keyframes instead of straight lines (the "
                          "path is drawn on the program monitor, where its points can be dragged)"));
    auto *graph = new QToolButton;
    graph->setObjectName(QStringLiteral("graphEditor"));
    graph->setIcon(namedIcon(QStringLiteral("graph")));
    // Its icon alone, so that the row's words keep their room in every language.
    graph->setAccessibleName(tr("Graph editor"));
    graph->setToolButtonStyle(Qt::ToolButtonIconOnly);
    graph->setFocusPolicy(Qt::TabFocus);
    graph->setToolTip(tr("Curves of the keyframes: value and speed, Bezier handles, easing and loops (Ctrl+Alt+E)"));
    first->addWidget(curved);
    first->addStretch(1);
    first->addWidget(graph);
    v->addLayout(first);
    auto *second = new QHBoxLayout;
    auto *angle = new QSpinBox;
    angle->setObjectName(QStringLiteral("motionBlur"));
    angle->setRange(0, 720);
    angle->setSingleStep(45);
    angle->setSuffix(QStringLiteral("°"));
    // The text replaces the lowest value of the range, so 0 reads "Off". With another minimum the
    // word would move to that angle.
    angle->setSpecialValueText(tr("Off"));
    angle->setToolTip(tr("Shutter angle: 180° is the film look, 360° a whole frame of blur. Only moving layers blur"));
    auto *samples = new QSpinBox;
    samples->setObjectName(QStringLiteral("blurSamples"));
    samples->setRange(2, 32);
    samples->setToolTip(tr("Pictures mixed for the blur: more is smoother and slower"));
    second->addWidget(new QLabel(tr("Motion blur")));
    second->addWidget(angle);
    second->addWidget(new QLabel(tr("Samples")));
    second->addWidget(samples);
    second->addStretch(1);
    v->addLayout(second);

    QObject::connect(curved, &QCheckBox::toggled, &panel, [&panel](bool on) {
        if (panel.isFilling())
            return;
        panel.editPicture(tr("Curved motion path"), QString(), [on](Clip &c) {
            c.fx->curvedPath = on;
            return true;
        });
    });
    QObject::connect(graph, &QToolButton::clicked, &panel, [&panel] { emit panel.graphRequested(PosX); });
    // Both boxes are read whichever changed; one drag is one step per clip.
    const auto blur = [&panel, angle, samples] {
        // A refresh sets the angle while the samples box still holds its previous number. Without
        // this return, going from a clip with 8 samples to one with 16 and another angle would
        // write the 8 into the second clip.
        if (panel.isFilling())
            return;
        // Not reached while the panel fills, which is why the refresh sets the enabled state
        // itself.
        samples->setEnabled(angle->value() > 0);
        const int a = angle->value();
        const int n = samples->value();
        // Both boxes use one key, such as "blur/7" for clip 7, and the id in it keeps the changes
        // of two clips apart.
        panel.editPicture(tr("Motion blur"), QStringLiteral("blur/%1").arg(panel.pictureClipId()), [a, n](Clip &c) {
            c.fx->motionBlur = a;
            c.fx->blurSamples = n;
            return true;
        });
    };
    QObject::connect(angle, qOverload<int>(&QSpinBox::valueChanged), &panel, blur);
    QObject::connect(samples, qOverload<int>(&QSpinBox::valueChanged), &panel, blur);
    panel.addRefresh([&panel, curved, angle, samples] {
        // The pointer is used at once, so this refresh may run only while the panel has a picture
        // clip.
        const Clip &c = *panel.pictureClip();
        curved->setChecked(c.fx->curvedPath);
        angle->setValue(c.fx->motionBlur);
        samples->setValue(c.fx->blurSamples);
        samples->setEnabled(c.fx->motionBlur > 0);
    });
    return row;
}

} // namespace

// Position, scale, rotation and anchor, then the motion path row.
EffectRowGroup motionRowGroup()
{
    // The title is only marked for translation here and stays the source text in the group.
    return {13, QT_TRANSLATE_NOOP("editor::EffectControls", "Motion"), EffectControls::kCommonMask, false,
            [](EffectControls &panel) {
                for (int id : {PosX, PosY, Scale, Rotation, AnchorX, AnchorY})
                    panel.addRow(panel.paramRow(id));
                panel.addRow(motionRow(panel));
            }};
}

} // namespace editor
